/*
 * Grows a PageBuffer's anonymous private pages in place or by moving them with mremap, and gives
 * them back with munmap on release or move-assignment.
 */
#include "base/page_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <new>

namespace kernova::base {

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept {
  if (this != &other) {
    // The pages held are unmapped before the other's are taken, so none leak.
    release();
    data_ = other.data_;
    capacity_ = other.capacity_;
    other.data_ = nullptr;
    other.capacity_ = 0;
  }
  return *this;
}

void PageBuffer::reserve(std::size_t bytes) {
  if (bytes <= capacity_) return;
  static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // Stops the round-up below from wrapping past the largest size_t.
  if (bytes > static_cast<std::size_t>(-1) - page) throw std::bad_alloc();
  // Rounds up to whole pages: with 4096-byte pages, 5000 bytes gives 8192.
  const std::size_t size = (bytes + page - 1) / page * page;
  void* const moved = data_ == nullptr
                          ? ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                          : ::mremap(data_, capacity_, size, MREMAP_MAYMOVE);
  if (moved == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<char*>(moved);
  capacity_ = size;
}

void PageBuffer::release() {
  if (data_ != nullptr) ::munmap(data_, capacity_);
  data_ = nullptr;
  capacity_ = 0;
}

}  // namespace kernova::base
