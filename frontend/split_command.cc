#include "frontend/split_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

#include "base/files.h"
#include "frontend/io.h"
#include "kernova/kernova.hpp"

namespace kernova::frontend {
namespace {

constexpr std::size_t kPiece = std::size_t{1} << 16;

bool is_standard_input(const std::string& name) { return name.empty() || name == "-"; }

std::string display_name(const std::string& name) {
  return is_standard_input(name) ? std::string("standard input") : name;
}

// The text's bytes, in pieces: a named file, or standard input. A regular
// file can be read again from its start; anything else is kept whole, to
// be read again, when `keep_input`.
class TextSource {
 public:
  TextSource(const std::string& name, std::FILE* in, bool keep_input) : name_(name), in_(in) {
    if (is_standard_input(name)) {
      // Standard input redirected from a regular file is read again from
      // where it started.
      struct stat info;
      if (::fstat(::fileno(in), &info) == 0 && S_ISREG(info.st_mode)) {
        input_start_ = std::ftell(in);
        rereadable_ = input_start_ >= 0;
      }
      if (keep_input && !rereadable_) {
        kept_ = read_input(name, in);
        rereadable_ = true;
      }
      return;
    }
    try {
      file_.emplace(base::open_file(name));
    } catch (const Error& error) {
      throw file_failure(error);
    }
    struct stat info;
    rereadable_ = ::fstat(file_->get(), &info) == 0 && S_ISREG(info.st_mode);
    if (!rereadable_ && keep_input) {
      // A pipe or a device is read once: keep what it gives.
      std::string whole;
      std::string buffer;
      while (next(buffer)) whole += buffer;
      kept_ = std::move(whole);
      rereadable_ = true;
    }
  }

  bool rereadable() const { return rereadable_; }

  // The next piece into `buffer`; false at the end.
  bool next(std::string& buffer) {
    if (kept_) {
      buffer.assign(std::string_view(*kept_).substr(std::min(kept_at_, kept_->size()), kPiece));
      kept_at_ += buffer.size();
      return !buffer.empty();
    }
    buffer.resize(kPiece);
    if (!file_) {
      const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in_);
      if (got == 0 && std::ferror(in_)) throw stream_failure("read", "standard input", errno);
      buffer.resize(got);
      return got > 0;
    }
    const ssize_t got = read_some(file_->get(), buffer.data(), buffer.size());
    if (got < 0) throw stream_failure("read", name_, errno);
    buffer.resize(static_cast<std::size_t>(got));
    return got > 0;
  }

  void rewind() {
    if (kept_) {
      kept_at_ = 0;
    } else if (!file_) {
      if (std::fseek(in_, input_start_, SEEK_SET) != 0) throw stream_failure("read", "standard input", errno);
    } else if (::lseek(file_->get(), 0, SEEK_SET) != 0) {
      throw stream_failure("read", name_, errno);
    }
  }

 private:
  std::string name_;
  std::FILE* in_;
  std::optional<FileDescriptor> file_;
  std::optional<std::string> kept_;  // standard input, kept whole
  std::size_t kept_at_ = 0;
  long input_start_ = 0;  // where a regular standard input started
  bool rereadable_ = false;
};

// Where the sentences go: standard output as they come, or the -o file,
// put in place once complete.
class SentenceSink {
 public:
  SentenceSink(const std::string& output, std::FILE* out) : out_(out) {
    if (output.empty()) return;
    try {
      file_.emplace(output, base::Naming::kUser);
    } catch (const Error& error) {
      throw file_failure(error);
    }
  }

  // Writes the sentences in `sentences`, each with a line end, and empties
  // it. A sentence's string goes as soon as it is copied, and the copies
  // are written a piece at a time, so that a long line is not held thrice.
  void take(api::Sentences& sentences) {
    for (std::string& sentence : sentences.sentences) {
      bytes_ += sentence;
      bytes_ += '\n';
      std::string().swap(sentence);
      if (bytes_.size() >= kPiece) write_bytes();
    }
    write_bytes();
    sentences.sentences.clear();
    sentences.offsets.clear();
  }

  void finish() {
    if (!file_) {
      write_output({}, out_);  // flushes, and reports a failed write
      return;
    }
    try {
      file_->commit();
    } catch (const Error& error) {
      throw file_failure(error);
    }
  }

 private:
  void write_bytes() {
    if (bytes_.empty()) return;
    if (!file_) {
      if (std::fwrite(bytes_.data(), 1, bytes_.size(), out_) != bytes_.size()) {
        throw stream_failure("write", "standard output", errno);
      }
    } else {
      try {
        file_->write(bytes_);
      } catch (const Error& error) {
        throw file_failure(error);
      }
    }
    bytes_.clear();
  }

  std::FILE* out_;
  std::optional<base::OutputFile> file_;
  std::string bytes_;
};

bool is_automatic(const api::ReadOptions& read) {
  return read.encoding == api::Encoding::kAutomatic || read.language == api::Language::kAutomatic ||
         (!read.unwrap && read.wrap == api::Wrap::kAuto);
}

}  // namespace

void run_split(const SplitOptions& options, std::FILE* in, std::FILE* out) {
  if (!options.output.empty() && !is_standard_input(options.file) &&
      base::same_file(options.file, options.output)) {
    throw Failure("kernova: " + options.output + " would overwrite an input\n");
  }
  // Choices left to the text need it read twice: standard input (or a
  // pipe) is kept whole for that, a named regular file read again.
  TextSource source(options.file, in, is_automatic(options.read));
  std::string piece;
  try {
    api::ReadOptions read = options.read;
    if (is_automatic(read) && source.rereadable()) {
      // A first reading makes the choices, so that the second streams.
      api::TextProbe probe(read);
      while (source.next(piece)) probe.feed(piece);
      read = probe.finish();
      source.rewind();
    }
    SentenceSink sink(options.output, out);
    api::SentenceStream stream(read);
    api::Sentences sentences;
    while (source.next(piece)) {
      stream.feed(piece, sentences);
      sink.take(sentences);
    }
    stream.finish(sentences);
    sink.take(sentences);
    sink.finish();
  } catch (const api::Error& error) {
    throw Failure("kernova: " + display_name(options.file) + ": " + error.what() + "\n");
  }
}

}  // namespace kernova::frontend
