// Large buffers backed by huge pages, where the kernel grants them on
// request: a buffer of tens of megabytes then costs a few dozen page
// faults instead of thousands.
#ifndef KERNOVA_BASE_HUGE_PAGES_H_
#define KERNOVA_BASE_HUGE_PAGES_H_

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace kernova::base {

// Asks for huge pages under the whole huge pages that lie inside
// [data, data + size). Call it before the buffer is first written: pages
// already there stay as they are. Only a hint; nothing changes when the
// kernel declines.
inline void prefer_huge_pages(const void* data, std::size_t size) {
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const auto from = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (from + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (from + size) & ~(kHugePage - 1);
  if (size >= kHugePage && begin < end) {
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  }
}

// The same for the room a vector has reserved.
template <typename Vector>
void prefer_huge_pages_for(const Vector& vector) {
  prefer_huge_pages(vector.data(), vector.capacity() * sizeof(*vector.data()));
}

// An allocator that asks for huge pages under every large block it hands
// out, before anything is written there: for a container that grows by
// reallocating, whose copies would otherwise land on small pages.
template <typename T>
struct HugePageAllocator {
  using value_type = T;
  HugePageAllocator() = default;
  template <typename U>
  HugePageAllocator(const HugePageAllocator<U>&) {}  // NOLINT: converting, as allocators are

  T* allocate(std::size_t n) {
    T* block = std::allocator<T>().allocate(n);
    prefer_huge_pages(block, n * sizeof(T));
    return block;
  }
  void deallocate(T* block, std::size_t n) { std::allocator<T>().deallocate(block, n); }
  template <typename U>
  bool operator==(const HugePageAllocator<U>&) const {
    return true;
  }
};

// An allocator for containers that are written whole once made (a hash
// table's slots, all cleared): a block of a huge page or more begins on a
// huge page's bound, so that all of it but its tail can be in huge pages.
// A block that began anywhere would have up to a huge page at its front on
// small pages, each a page fault. Not for a container filled little by
// little: the huge page it begins in would be taken whole at once.
template <typename T>
struct FilledHugePageAllocator {
  using value_type = T;
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;

  FilledHugePageAllocator() = default;
  template <typename U>
  FilledHugePageAllocator(const FilledHugePageAllocator<U>&) {}  // NOLINT: converting, as allocators are

  T* allocate(std::size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kHugePage) return std::allocator<T>().allocate(n);
    T* block = static_cast<T*>(::operator new(bytes, std::align_val_t{kHugePage}));
    prefer_huge_pages(block, bytes);
    return block;
  }
  void deallocate(T* block, std::size_t n) {
    if (n * sizeof(T) < kHugePage) {
      std::allocator<T>().deallocate(block, n);
    } else {
      ::operator delete(block, std::align_val_t{kHugePage});
    }
  }
  template <typename U>
  bool operator==(const FilledHugePageAllocator<U>&) const {
    return true;
  }
};

// Gives back to the system, as the bytes of a stretch of memory are read
// from its front, the whole pages read so far; what the pages held is then
// only freed.
class FrontRelease {
 public:
  // Whole huge pages: part of one would be kept until the system splits
  // it, which it does only when memory runs short.
  static constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  // Memory that is not asked for huge pages has pages of this size at least.
  static constexpr std::uintptr_t kSmallPage = std::uintptr_t{4} << 10;

  // `page`: the size of the pages given back, a power of 2.
  FrontRelease(const void* begin, std::size_t bytes, std::uintptr_t page = kHugePage)
      : page_(page),
        begin_(reinterpret_cast<std::uintptr_t>(begin)),
        end_(begin_ + bytes),
        done_((begin_ + page_ - 1) & ~(page_ - 1)) {}

  // The first `bytes` bytes have been read.
  void upto(std::size_t bytes) {
    const std::uintptr_t until = std::min(begin_ + bytes, end_) & ~(page_ - 1);
    if (until <= done_) return;
    ::madvise(reinterpret_cast<void*>(done_), until - done_, MADV_DONTNEED);
    done_ = until;
  }

 private:
  std::uintptr_t page_;
  std::uintptr_t begin_;
  std::uintptr_t end_;
  std::uintptr_t done_;  // pages below are given back
};

}  // namespace kernova::base

#endif  // KERNOVA_BASE_HUGE_PAGES_H_
