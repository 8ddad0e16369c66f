// Where the summarizer finds a sentence file's bytes: held in memory, or in
// a file kept open and read a block of whole lines at a time, so that a
// large input never needs its sentence file in memory whole.
#ifndef KERNOVA_SUMMARIZER_SENTENCE_FILE_H_
#define KERNOVA_SUMMARIZER_SENTENCE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/page_buffer.h"
#include "base/posix_file.h"

namespace kernova::summarizer {

// The bytes of one sentence file. Move-only: an open file has one owner.
class SentenceFile {
 public:
  // The bytes a file is read in at a time, unless it is given others.
  static constexpr std::size_t kBlockBytes = std::size_t{256} << 10;

  // The file whose bytes are `bytes`.
  explicit SentenceFile(std::string bytes) : bytes_(std::move(bytes)), size_(bytes_.size()) {}
  // The first `size` bytes of the open file `file`, read `block_bytes`
  // (at least 1) at a time; a line longer than that is read whole all the
  // same. Whatever another process does to the file meanwhile, reading it
  // never goes past `size` bytes, nor fails: bytes that are gone end the
  // file early.
  SentenceFile(FileDescriptor file, std::uint64_t size, std::size_t block_bytes = kBlockBytes);
  // The `size` bytes from byte `begin` of the open file `file`, which other
  // sentence files may share (each reads only its own stretch), read as
  // above.
  SentenceFile(std::shared_ptr<const FileDescriptor> file, std::uint64_t begin, std::uint64_t size,
               std::size_t block_bytes = kBlockBytes);

  SentenceFile(SentenceFile&&) = default;
  SentenceFile& operator=(SentenceFile&&) = default;
  SentenceFile(const SentenceFile&) = delete;
  SentenceFile& operator=(const SentenceFile&) = delete;

  std::uint64_t size() const { return size_; }
  bool in_memory() const { return file_ == nullptr; }
  // The number of sentences the file holds (its lines that hold more than
  // the blanks and tabs opening them; the first line's blanks count), when
  // the maker knows it: loading then need not count them. A wrong count
  // costs only time and memory, never a different result.
  void set_sentence_count(std::size_t count) { sentence_count_ = count; }
  std::optional<std::size_t> sentence_count() const { return sentence_count_; }
  // The bytes of a file held in memory (empty for an open file).
  std::string_view bytes() const { return bytes_; }

 private:
  friend class LineBlocks;
  std::string bytes_;
  std::shared_ptr<const FileDescriptor> file_;
  std::uint64_t begin_ = 0;  // of the stretch in `file_`
  std::uint64_t size_ = 0;
  std::size_t block_bytes_ = kBlockBytes;
  std::optional<std::size_t> sentence_count_;
};

// Each of `files` held in memory, in order.
std::vector<SentenceFile> in_memory(std::vector<std::string> files);

// A new file with no name in the folder for temporary files ($TMPDIR when
// set, else /tmp), open for reading and writing: it is gone once its last
// descriptor is closed, however the process ends, and never seen by
// another. The descriptor is -1 when no such file can be made there.
FileDescriptor unnamed_temporary_file();

// Reads a stretch of a sentence file as blocks of whole lines: each block
// ends just after a line feed, or where the stretch ends. A file in memory
// gives the whole stretch as one block, which views its bytes; an open
// file gives blocks that view this reader's buffer, valid until the next
// call. The buffer is kept from stretch to stretch.
class LineBlocks {
 public:
  // Starts on bytes [begin, end) of `file`, which must outlive the reading.
  // With `parts`, a line longer than the buffer of an open file is handed
  // out in parts rather than held whole: each part but the last ends just
  // after a byte that is not a letter (so that no word is cut), and
  // line_goes_on() tells that the line goes on in the next block. A line
  // with no such byte in the buffer grows it, as any line does otherwise.
  void reset(const SentenceFile& file, std::uint64_t begin, std::uint64_t end, bool parts = false);
  // The next block; false when the stretch is done.
  bool next(std::string_view& block);
  // The block last handed out is the part of a line that goes on in the
  // next block (never when reset without `parts`).
  bool line_goes_on() const { return goes_on_; }

 private:
  const SentenceFile* file_ = nullptr;
  std::uint64_t at_ = 0;
  std::uint64_t end_ = 0;
  bool parts_ = false;
  bool goes_on_ = false;
  base::PageBuffer buffer_;
  std::size_t capacity_ = 0;  // of the blocks read: the buffer may hold more
};

}  // namespace kernova::summarizer

#endif  // KERNOVA_SUMMARIZER_SENTENCE_FILE_H_
