// A buffer of bytes that grows without copying them.
#ifndef KERNOVA_BASE_PAGE_BUFFER_H_
#define KERNOVA_BASE_PAGE_BUFFER_H_

#include <cstddef>

namespace kernova::base {

// Bytes in pages of their own. Growing asks the system to move the pages
// to a larger stretch of addresses, where a string or vector would copy
// its bytes into new room: the bytes are never held twice, so a buffer
// that grows to hold one line of tens of megabytes takes that line's size
// and no more. Pages never written take no memory.
class PageBuffer {
 public:
  PageBuffer() = default;
  PageBuffer(PageBuffer&& other) noexcept : data_(other.data_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.capacity_ = 0;
  }
  PageBuffer& operator=(PageBuffer&& other) noexcept;
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;
  ~PageBuffer() { release(); }

  char* data() const { return data_; }
  // Whole pages: at least what reserve() asked for.
  std::size_t capacity() const { return capacity_; }
  // Room for `bytes` bytes at least; the bytes held stay as they are.
  // Throws std::bad_alloc when the system gives no room.
  void reserve(std::size_t bytes);

 private:
  void release();

  char* data_ = nullptr;
  std::size_t capacity_ = 0;
};

}  // namespace kernova::base

#endif  // KERNOVA_BASE_PAGE_BUFFER_H_
