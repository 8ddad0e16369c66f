// Two pieces of work on the two cores of a machine, where there are two.
#ifndef KERNOVA_BASE_SIDE_BY_SIDE_H_
#define KERNOVA_BASE_SIDE_BY_SIDE_H_

#include <exception>
#include <system_error>
#include <thread>

namespace kernova::base {

// Runs `second()` on a new thread while `first()` runs on this one, and
// returns when both are done; with no thread to be had, runs `second()`
// after `first()` here. The two must not touch the same data but to read
// it. An exception of either is thrown here, the first's first, once both
// have ended.
template <typename First, typename Second>
void side_by_side(First&& first, Second&& second) {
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
