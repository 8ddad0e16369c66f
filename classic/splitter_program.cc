#include "classic/splitter_program.h"

#include <sys/types.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "base/error.h"
#include "base/files.h"
#include "base/page_buffer.h"
#include "splitter/splitter.h"

namespace kernova::classic {
namespace {

// The file is read this much at a time, and split a block of whole lines
// of at least this size at a time: small enough that the two threads start
// early and end together, large enough that handing blocks over costs
// nothing to speak of.
constexpr std::size_t kReadSize = 1 << 20;
// A block's sentences are written as they come once they reach this size,
// well above a block's of lines of ordinary length: only a line of
// megabytes, which is a block alone, has its sentences written so.
constexpr std::size_t kEarlyWriteBytes = 4 * kReadSize;

Failure file_failure(const Error& error) {
  return Failure("\tERROR: can not " + error.action() + " file " + error.name() + "\n");
}

// Splits a file on two threads, each taking the next block of whole lines
// when it is free: reading (the file's bytes are read by one thread at a
// time, in order) overlaps splitting, and each block's sentences are
// written in the blocks' order as soon as those before are. No rule looks
// across a line end, so blocks cut after one split as the whole does.
class BlockSplitter {
 public:
  BlockSplitter(const language::Language& language, int input, const std::string& filename,
                base::OutputFile& output)
      : language_(language), input_(input), filename_(filename), output_(output) {}

  // Splits the whole file into `output`. A failure is thrown once both
  // threads have stopped: the one a single thread reading, splitting and
  // writing block after block would have met first.
  void run() {
    std::thread other;
    try {
      other = std::thread([this] { work(); });
    } catch (const std::system_error&) {
      // No second thread: this one does it all, which comes out the same.
    }
    work();
    if (other.joinable()) other.join();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  // A block read: its number in the file's order, and whether it ends
  // the file.
  struct Block {
    std::uint64_t number = 0;
    bool last = false;
  };

  // Where a failure of block `number` falls in the order of one thread's
  // work: its reading, its splitting, then its writing.
  enum Step : std::uint64_t { kRead = 0, kSplit = 1, kWrite = 2 };
  static std::uint64_t order_of(std::uint64_t number, Step step) { return number * 3 + step; }

  // A block's bytes. A line of many megabytes grows it without copying
  // what it holds (see base::PageBuffer), so that such a line takes its
  // size once.
  class BlockBytes {
   public:
    // Never a null pointer, which the C library's functions may not be
    // given even for no bytes.
    std::string_view view() const {
      return size_ == 0 ? std::string_view("", 0) : std::string_view(room_.data(), size_);
    }
    std::size_t size() const { return size_; }
    void clear() { size_ = 0; }
    void resize_down(std::size_t size) { size_ = size; }
    void append(std::string_view bytes) {
      if (bytes.empty()) return;
      if (bytes.size() > room_.capacity() - size_)
        room_.reserve(std::max(room_.capacity() * 2, size_ + bytes.size()));
      std::memcpy(room_.data() + size_, bytes.data(), bytes.size());
      size_ += bytes.size();
    }

   private:
    base::PageBuffer room_;
    std::size_t size_ = 0;
  };

  // Thrown through the splitting of a block whose sentences must not be
  // written: a failure came before them.
  struct Stopped {};

  // Writes the sentences of block `number` split so far as soon as the
  // blocks before it are written: a line of many megabytes then never has
  // all its sentences held at once. A single thread would have written
  // them while splitting the block, and a failure is ordered so.
  class EarlyWrites final : public splitter::OutputDrain {
   public:
    EarlyWrites(BlockSplitter& splitter, std::uint64_t number) : splitter_(splitter), number_(number) {}
    void drain(std::string& out) override {
      splitter_.write_early(number_, out);
      out.clear();
    }
    void drain_sentence(std::string_view sentence) override { splitter_.write_early(number_, sentence); }

   private:
    BlockSplitter& splitter_;
    std::uint64_t number_;
  };

  void write_early(std::uint64_t number, std::string_view bytes) {
    std::unique_lock lock(state_mutex_);
    const std::uint64_t order = order_of(number, kSplit);
    written_changed_.wait(lock, [&] { return written_ == number || failed_at_ < order; });
    if (failed_at_ < order) throw Stopped{};
    try {
      output_.write(bytes);
    } catch (...) {
      fail_locked(order, std::current_exception());
      throw Stopped{};
    }
  }

  void work() {
    BlockBytes block;
    std::string out;
    for (;;) {
      Block taken;
      {
        std::lock_guard lock(read_mutex_);
        if (stopped_before(order_of(next_number_, kRead)) || read_all_) return;
        taken.number = next_number_++;
        try {
          taken.last = read_block(block);
        } catch (...) {
          fail(order_of(taken.number, kRead), std::current_exception());
          return;
        }
      }
      try {
        splitter::Segmenter segmenter(language_);
        EarlyWrites early(*this, taken.number);
        segmenter.drain_into(early, kEarlyWriteBytes);
        if (taken.last) {
          segmenter.finish_with(block.view(), out);
        } else {
          segmenter.feed(block.view(), out);
        }
      } catch (const Stopped&) {
        return;
      } catch (...) {
        fail(order_of(taken.number, kSplit), std::current_exception());
        return;
      }
      std::unique_lock lock(state_mutex_);
      const std::uint64_t write_order = order_of(taken.number, kWrite);
      written_changed_.wait(lock, [&] { return written_ == taken.number || failed_at_ < write_order; });
      if (failed_at_ < write_order) return;
      try {
        output_.write(out);
      } catch (...) {
        fail_locked(write_order, std::current_exception());
        return;
      }
      ++written_;
      written_changed_.notify_all();
      lock.unlock();
      out.clear();
      if (taken.last) return;
    }
  }

  // Reads the next block into `block` (under read_mutex_): the line begun
  // at the end of the last one, then at least kReadSize bytes more, as far
  // as the last line end read; a line longer than that is read whole.
  // True when the block ends the file (with whatever is left, ended by a
  // line end or not). A CR LF pair becomes one line end.
  bool read_block(BlockBytes& block) {
    block.clear();
    block.append(carried_);
    carried_.clear();
    std::size_t lines_end = 0;  // the block carried holds no line end
    for (;;) {
      const ssize_t got = read_some(input_, chunk_.data(), chunk_.size());
      if (got < 0) throw Error("read", filename_, "");
      if (got == 0) {
        joined_.clear();
        joiner_.finish(joined_);
        block.append(joined_);
        read_all_ = true;
        return true;
      }
      const std::size_t before = block.size();
      block.append(joiner_.joined(std::string_view(chunk_.data(), static_cast<std::size_t>(got)), joined_));
      // Only the bytes just read are searched: a long line costs no more.
      const std::string_view bytes = block.view();
      const void* feed = ::memrchr(bytes.data() + before, '\n', bytes.size() - before);
      if (feed != nullptr)
        lines_end = static_cast<std::size_t>(static_cast<const char*>(feed) - bytes.data()) + 1;
      if (lines_end > 0 && bytes.size() >= kReadSize) {
        carried_.assign(bytes.substr(lines_end));
        block.resize_down(lines_end);
        return false;
      }
    }
  }

  // Whether a failure came at or before `order`.
  bool stopped_before(std::uint64_t order) {
    std::lock_guard lock(state_mutex_);
    return failed_at_ <= order;
  }

  void fail(std::uint64_t order, std::exception_ptr failure) {
    std::lock_guard lock(state_mutex_);
    fail_locked(order, std::move(failure));
  }

  void fail_locked(std::uint64_t order, std::exception_ptr failure) {
    if (order < failed_at_) {
      failed_at_ = order;
      failure_ = std::move(failure);
    }
    written_changed_.notify_all();
  }

  const language::Language& language_;
  const int input_;
  const std::string& filename_;
  base::OutputFile& output_;

  // The reading, one thread at a time.
  std::mutex read_mutex_;
  std::string chunk_ = std::string(kReadSize, '\0');
  std::string joined_;
  std::string carried_;  // the line the last block read began
  base::CrLfJoiner joiner_;
  std::uint64_t next_number_ = 0;
  bool read_all_ = false;

  // The writing, in order, and the first failure.
  std::mutex state_mutex_;
  std::condition_variable written_changed_;
  std::uint64_t written_ = 0;  // blocks written
  std::uint64_t failed_at_ = UINT64_MAX;
  std::exception_ptr failure_;
};

}  // namespace

void split_file(const ClassicEdition& edition, const std::string& filename) {
  try {
    FileDescriptor input = base::open_input(filename);
    const std::string output_name = filename + ".seg";
    if (base::same_file(filename, output_name)) {
      throw Failure("\tERROR: sentence file " + output_name + " would overwrite its input\n");
    }
    base::OutputFile output(output_name);
    BlockSplitter(edition.language, input.get(), filename, output).run();
    output.commit();
  } catch (const Error& error) {
    throw file_failure(error);
  }
}

std::optional<std::string> parse_splitter_line(std::span<char* const> argv) {
  if (argv.size() < 2) return std::nullopt;
  return std::string(argv[1]);
}

Outcome run_splitter(const ClassicEdition& edition, const std::optional<std::string>& input) {
  try {
    if (!input) {
      return {1,
              "\tERROR: no input file given (usage: " + std::string(edition.splitter_program) + " file)\n"};
    }
    split_file(edition, *input);
    return {};
  } catch (const Failure& failure) {
    return {1, failure.what()};
  } catch (const std::bad_alloc&) {
    return {1, std::string(kOutOfMemory)};
  }
}

}  // namespace kernova::classic
