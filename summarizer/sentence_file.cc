#include "summarizer/sentence_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "language/language.h"

namespace kernova::summarizer {

SentenceFile::SentenceFile(FileDescriptor file, std::uint64_t size, std::size_t block_bytes)
    : file_(std::make_unique<FileDescriptor>(std::move(file))),
      size_(size),
      block_bytes_(std::max<std::size_t>(block_bytes, 1)) {}

SentenceFile::SentenceFile(std::shared_ptr<const FileDescriptor> file, std::uint64_t begin, std::uint64_t size,
                           std::size_t block_bytes)
    : file_(std::move(file)), begin_(begin), size_(size), block_bytes_(std::max<std::size_t>(block_bytes, 1)) {}

std::vector<SentenceFile> in_memory(std::vector<std::string> files) {
  std::vector<SentenceFile> held;
  held.reserve(files.size());
  for (std::string& file : files) held.emplace_back(std::move(file));
  return held;
}

FileDescriptor unnamed_temporary_file() {
  const char* folder = std::getenv("TMPDIR");
  if (folder == nullptr || *folder == '\0') folder = "/tmp";
  // O_EXCL: the file can never be given a name afterwards.
  return FileDescriptor(::open(folder, O_TMPFILE | O_EXCL | O_RDWR | O_CLOEXEC, 0600));
}

void LineBlocks::reset(const SentenceFile& file, std::uint64_t begin, std::uint64_t end, bool parts) {
  file_ = &file;
  end_ = std::min(end, file.size());
  at_ = std::min(begin, end_);
  parts_ = parts;
  goes_on_ = false;
}

bool LineBlocks::next(std::string_view& block) {
  goes_on_ = false;
  if (file_ == nullptr || at_ >= end_) return false;
  if (file_->in_memory()) {
    block = file_->bytes().substr(static_cast<std::size_t>(at_), static_cast<std::size_t>(end_ - at_));
    at_ = end_;
    return true;
  }
  if (capacity_ < file_->block_bytes_) {
    buffer_.reserve(file_->block_bytes_);
    capacity_ = file_->block_bytes_;
  }
  // The block is read afresh from its first byte: the part of a line that
  // ended the previous read is read again rather than moved.
  std::size_t filled = 0;
  std::size_t searched = 0;  // of those, the bytes known to hold no line feed
  for (;;) {
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(capacity_, end_ - at_));
    const ssize_t got = read_at(file_->file_->get(), buffer_.data() + filled, wanted - filled,
                                static_cast<off_t>(file_->begin_ + at_ + filled));
    if (got < 0 || filled + static_cast<std::size_t>(got) < wanted) {
      // The file is shorter than it was, or no longer reads: it ends here.
      filled += got < 0 ? 0 : static_cast<std::size_t>(got);
      end_ = at_ + filled;
      if (filled == 0) return false;
      block = std::string_view(buffer_.data(), filled);
      at_ = end_;
      return true;
    }
    filled = wanted;
    if (at_ + filled == end_) {
      block = std::string_view(buffer_.data(), filled);
      at_ = end_;
      return true;
    }
    if (const void* feed = ::memrchr(buffer_.data() + searched, '\n', filled - searched)) {
      const std::size_t size = static_cast<std::size_t>(static_cast<const char*>(feed) - buffer_.data()) + 1;
      block = std::string_view(buffer_.data(), size);
      at_ += size;
      return true;
    }
    if (parts_) {
      // The line is handed out up to its last byte read that ends no word;
      // the rest is read again with the next part.
      std::size_t cut = filled;
      while (cut > 0 && language::is_letter(buffer_.data()[cut - 1])) --cut;
      if (cut > 0) {
        block = std::string_view(buffer_.data(), cut);
        at_ += cut;
        goes_on_ = true;
        return true;
      }
    }
    searched = filled;
    // One line fills the buffer: it grows, keeping what was read, up to
    // what is left of the stretch at most.
    capacity_ = static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t{capacity_} * 2, end_ - at_));
    buffer_.reserve(capacity_);
  }
}

}  // namespace kernova::summarizer
