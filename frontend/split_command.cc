#include "frontend/split_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "base/files.h"
#include "frontend/formats.h"
#include "frontend/io.h"
#include "frontend/output_sink.h"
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
// put in place once complete; in the encoding --output-encoding asks.
class SentenceSink {
 public:
  SentenceSink(const SplitOptions& options, std::FILE* out) : options_(options), out_(out) {}

  // Writes the sentences in `sentences`, each with a line end, and empties
  // it. The output is opened at the first call, once the sentences'
  // encoding is known; `start` is the text's first bytes (read by then),
  // which tell a UTF-16 text's byte order.
  void take(api::Sentences& sentences, std::string_view start) {
    if (!sink_) open(sentences, start);
    for (std::string& sentence : sentences.sentences) {
      sink_->put(sentence);
      sink_->put('\n');
      std::string().swap(sentence);
    }
    sentences.sentences.clear();
    sentences.offsets.clear();
  }

  void finish() { sink_->finish(); }

 private:
  void open(const api::Sentences& sentences, std::string_view start) {
    const Charset from = sentences.encoding == api::Encoding::kLatin1 ? Charset::kLatin1 : Charset::kUtf8;
    const Charset to = options_.output_encoding == OutputEncoding::kInput
                           ? input_charset(sentences.input, start)
                           : Charset::kUtf8;
    if (options_.output.empty()) {
      sink_ = std::make_unique<StreamSink>(out_, from, to);
    } else {
      sink_ = std::make_unique<FileSink>(options_.output, base::Naming::kUser, from, to);
    }
  }

  const SplitOptions& options_;
  std::FILE* out_;
  std::unique_ptr<Sink> sink_;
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
    SentenceSink sink(options, out);
    api::SentenceStream stream(read);
    api::Sentences sentences;
    std::string start;  // the text's first two bytes
    while (source.next(piece)) {
      if (start.size() < 2) start += piece.substr(0, 2 - start.size());
      stream.feed(piece, sentences);
      sink.take(sentences, start);
    }
    stream.finish(sentences);
    sink.take(sentences, start);
    if (options.verbose) {
      std::fputs(reading_note(options.file, sentences.language, sentences.input, options.read, false).c_str(),
                 stderr);
    }
    sink.finish();
  } catch (const api::Error& error) {
    throw Failure("kernova: " + display_name(options.file) + ": " + error.what() + "\n");
  }
}

}  // namespace kernova::frontend
