// Two pieces of work on the two cores of a machine, where there are two.
#ifndef KERNOVA_BASE_SIDE_BY_SIDE_H_
#define KERNOVA_BASE_SIDE_BY_SIDE_H_

#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

namespace kernova::base {

// Whether the process may hand work to a second thread: to side_by_side and
// to the few places that start one of their own. A program given one core
// (kernova --jobs 1) says no, and all its work is done on the threads it
// starts itself; what comes out is the same.
inline std::atomic<bool> second_thread_allowed_flag{true};
inline void allow_second_thread(bool allowed) {
  second_thread_allowed_flag.store(allowed, std::memory_order_relaxed);
}
inline bool second_thread_allowed() { return second_thread_allowed_flag.load(std::memory_order_relaxed); }

// Runs `second()` on a new thread while `first()` runs on this one, and
// returns when both are done; with no thread to be had (or none allowed),
// runs `second()` after `first()` here. The two must not touch the same
// data but to read it. An exception of either is thrown here, the first's
// first, once both have ended.
template <typename First, typename Second>
void side_by_side(First&& first, Second&& second) {
  if (!second_thread_allowed()) {
    first();
    second();
    return;
  }
  std::exception_ptr failure;
  std::thread other;
  try {
    other = std::thread([&] {
      try {
        second();
      } catch (...) {
        failure = std::current_exception();
      }
    });
  } catch (const std::system_error&) {
    first();
    second();
    return;
  }
  try {
    first();
  } catch (...) {
    other.join();
    throw;
  }
  other.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace kernova::base

#endif  // KERNOVA_BASE_SIDE_BY_SIDE_H_
