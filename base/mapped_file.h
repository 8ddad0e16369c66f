// A large input file read by mapping it into memory: its bytes are the
// system's cached pages themselves, neither copied nor given fresh memory.
#ifndef KERNOVA_BASE_MAPPED_FILE_H_
#define KERNOVA_BASE_MAPPED_FILE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/posix_file.h"

namespace kernova::base {

// A regular file's bytes mapped read-only. Should the file shrink while it
// is mapped, its pages past the new end read as zeros instead of stopping
// the program with a bus error, and changed() then tells so: the bytes are
// no longer the file's, and a caller must not use what it made of them.
// At most a few dozen files are mapped at once; map() gives nothing beyond.
class MappedFile {
 public:
  // The file `name` whole, when it is a regular file of `from_bytes` bytes
  // or more that can be mapped; nothing otherwise (the caller reads it as
  // it would any file: any error is then told there).
  static std::optional<MappedFile> map(const std::string& name, std::size_t from_bytes);
  // The same for a file already open as `file`, which the mapping takes
  // over; given nothing, the caller keeps `file`, open where it was.
  static std::optional<MappedFile> map(FileDescriptor& file, const std::string& name, std::size_t from_bytes);

  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile() { unmap(); }

  std::string_view bytes() const { return {data_, size_}; }
  // Gives the pages back, then reads the file from its start into a string
  // of its own, as base::read_file does (and throws as it does): the bytes
  // are then never held twice. The file is read through the descriptor
  // the mapping was made from, whatever its name names now.
  std::string read_instead();
  // True when the file shrank below what was mapped while it was mapped,
  // up to now (or up to unmap()).
  bool changed() const;
  // Gives the memory back; bytes() is then empty. Returns changed() as it
  // was at the last moment.
  bool unmap();

 private:
  MappedFile(const char* data, std::size_t size, std::size_t guard, FileDescriptor file, std::string name)
      : data_(data), size_(size), guard_(guard), file_(std::move(file)), name_(std::move(name)) {}

  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t guard_ = 0;  // the slot that watches the mapping
  bool changed_ = false;   // told by the slot when it was given up
  FileDescriptor file_{-1};  // kept for read_instead
  std::string name_;
};

}  // namespace kernova::base

#endif  // KERNOVA_BASE_MAPPED_FILE_H_
