// Work shared by a few threads, as --each does it.
#ifndef KERNOVA_FRONTEND_PARALLEL_H_
#define KERNOVA_FRONTEND_PARALLEL_H_

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

namespace kernova::frontend {

// Runs `work` on the calling thread and on up to `threads - 1` more, and
// returns when every one has returned; `work` takes its share itself (for
// example from an atomic counter). When no more threads can be started,
// the ones there are do the work: the result is the same.
template <typename Work>
void run_in_threads(std::size_t threads, Work& work) {
  std::vector<std::jthread> pool;
  try {
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(std::ref(work));
  } catch (const std::system_error&) {
    // No more threads to be had.
  }
  work();
}

// Calls `each(begin, end)` for blocks of consecutive indices that cover
// every index below `count`, on up to `threads` threads; fewer threads for a
// small count, as starting one costs more than a few hundred short calls.
// `each` must be safe to call at once for different blocks, and must not
// throw.
template <typename Each>
void for_each_block(std::size_t count, unsigned threads, const Each& each) {
  constexpr std::size_t kBlock = 64;
  constexpr std::size_t kPerThread = 256;
  const std::size_t used =
      std::min<std::size_t>(std::max(threads, 1u), (count + kPerThread - 1) / kPerThread);
  if (used <= 1) {
    if (count > 0) each(std::size_t{0}, count);
    return;
  }
  std::atomic<std::size_t> next{0};
  auto work = [&]() {
    for (;;) {
      const std::size_t begin = next.fetch_add(kBlock);
      if (begin >= count) return;
      each(begin, std::min(count, begin + kBlock));
    }
  };
  run_in_threads(used, work);
}

}  // namespace kernova::frontend

#endif  // KERNOVA_FRONTEND_PARALLEL_H_
