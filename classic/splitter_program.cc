#include "classic/splitter_program.h"

#include <exception>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "base/error.h"
#include "base/files.h"
#include "splitter/splitter.h"

namespace kernova::classic {
namespace {

constexpr std::size_t kReadSize = 1 << 20;
// Whole lines are split a block at a time, two halves at once.
constexpr std::size_t kBlockSize = 4 << 20;

// Reads an input a block of whole lines at a time, CR LF pairs joined.
class BlockReader {
 public:
  BlockReader(int fd, const std::string& filename) : fd_(fd), filename_(filename), chunk_(kReadSize, '\0') {}

  // Appends to `block` (which holds no line feed) until it holds
  // kBlockSize bytes or more and a line feed, or the input has ended: then
  // returns true. Throws Error("read", ...).
  bool fill(std::string& block) {
    bool has_feed = false;
    for (;;) {
      const ssize_t got = read_some(fd_, chunk_.data(), chunk_.size());
      if (got < 0) throw Error("read", filename_, "");
      if (got == 0) return true;
      const std::string_view piece =
          joiner_.joined(std::string_view(chunk_.data(), static_cast<std::size_t>(got)), text_);
      has_feed = has_feed || piece.find('\n') != std::string_view::npos;
      block += piece;
      if (block.size() >= kBlockSize && has_feed) return false;
    }
  }
  // Once the input has ended: appends what the joiner held back.
  void finish(std::string& block) {
    text_.clear();
    joiner_.finish(text_);
    block += text_;
  }

 private:
  int fd_;
  const std::string& filename_;
  base::CrLfJoiner joiner_;
  std::string chunk_;
  std::string text_;
};

Failure file_failure(const Error& error) {
  return Failure("\tERROR: can not " + error.action() + " file " + error.name() + "\n");
}

}  // namespace

void split_file(const ClassicEdition& edition, const std::string& filename) {
  try {
    FileDescriptor input = base::open_input(filename);
    const std::string output_name = filename + ".seg";
    if (base::same_file(filename, output_name)) {
      throw Failure("\tERROR: sentence file " + output_name + " would overwrite its input\n");
    }
    base::OutputFile output(output_name);
    BlockReader reader(input.get(), filename);
    std::string block;
    bool ended = reader.fill(block);
    std::string next;
    std::string out;
    std::string written;  // split, not yet written
    while (!ended) {
      // The block's whole lines are split while the next block is read
      // and the last one's sentences written, on a thread of their own
      // (or, with none to be had, before). A failure is reported as the
      // first in the order of one thread doing it all: writing the last
      // sentences, splitting, writing these, reading on.
      const std::size_t lines_end = block.rfind('\n') + 1;
      next.assign(block, lines_end);
      block.resize(lines_end);
      std::exception_ptr write_failure;
      std::exception_ptr read_failure;
      std::exception_ptr split_failure;
      bool next_ended = false;
      auto write_and_read = [&] {
        try {
          output.write(written);
        } catch (...) {
          write_failure = std::current_exception();
          return;
        }
        try {
          next_ended = reader.fill(next);
        } catch (...) {
          read_failure = std::current_exception();
        }
      };
      std::thread worker;
      try {
        worker = std::thread(write_and_read);
      } catch (const std::system_error&) {
        write_and_read();
      }
      try {
        splitter::segment_lines(edition.language, block, out);
      } catch (...) {
        split_failure = std::current_exception();
      }
      if (worker.joinable()) worker.join();
      if (write_failure) std::rethrow_exception(write_failure);
      if (split_failure) std::rethrow_exception(split_failure);
      written.swap(out);
      out.clear();
      if (read_failure) {
        output.write(written);
        std::rethrow_exception(read_failure);
      }
      block.swap(next);
      ended = next_ended;
    }
    output.write(written);
    reader.finish(block);
    // The whole lines of what is left split on both threads, as a block.
    const std::size_t lines_end = block.rfind('\n') + 1;
    splitter::segment_lines(edition.language, std::string_view(block).substr(0, lines_end), out);
    splitter::Segmenter segmenter(edition.language);
    segmenter.feed(std::string_view(block).substr(lines_end), out);
    segmenter.finish(out);
    output.write(out);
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
