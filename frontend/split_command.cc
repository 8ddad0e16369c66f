#include "frontend/split_command.h"

#include <sys/stat.h>
#include <unistd.h>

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

// The text's bytes, in pieces: a named file (which can be read again from
// its start when it is a regular file), or standard input.
class TextSource {
 public:
  TextSource(const std::string& name, std::FILE* in) : name_(name), in_(in) {
    if (is_standard_input(name)) return;
    try {
      file_.emplace(base::open_file(name));
    } catch (const Error& error) {
      throw file_failure(error);
    }
    struct stat info;
    rereadable_ = ::fstat(file_->get(), &info) == 0 && S_ISREG(info.st_mode);
  }

  bool rereadable() const { return rereadable_; }

  // The next piece into `buffer`; false at the end.
  bool next(std::string& buffer) {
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
    if (::lseek(file_->get(), 0, SEEK_SET) != 0) throw stream_failure("read", name_, errno);
  }

 private:
  std::string name_;
  std::FILE* in_;
  std::optional<FileDescriptor> file_;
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
  TextSource source(options.file, in);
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
