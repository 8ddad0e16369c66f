// Work shared by a few threads, as --each does it.
#ifndef KERNOVA_FRONTEND_PARALLEL_H_
#define KERNOVA_FRONTEND_PARALLEL_H_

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

}  // namespace kernova::frontend

#endif  // KERNOVA_FRONTEND_PARALLEL_H_
