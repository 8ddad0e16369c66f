// Where `kernova summarize` writes a formatted summary: standard output or a
// file, in chunks as the formats produce them, so that no output is ever held
// whole in memory; and the conversion of the summary's bytes to the
// encoding the output is written in.
#ifndef KERNOVA_FRONTEND_OUTPUT_SINK_H_
#define KERNOVA_FRONTEND_OUTPUT_SINK_H_

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "base/files.h"

namespace kernova::frontend {

// The encoding of an output's bytes.
enum class Charset { kLatin1, kUtf8, kUtf16Le, kUtf16Be };

// True when `bytes` is valid UTF-8 (no overlong form, no surrogate).
bool is_utf8(std::string_view bytes);

// Takes bytes in the summary's encoding (`from`: kLatin1 or kUtf8) and
// hands them on in `to`, through a buffer of a fixed size. A kUtf16 output
// starts with its byte-order mark, unless the sink takes the bytes that
// follow others (`continued`). Bytes from kUtf8 must come in whole
// characters per put(); a byte that starts no valid UTF-8 character becomes
// U+FFFD in a UTF-16 output. kUtf8 to kLatin1 is not offered.
class Sink {
 public:
  Sink(Charset from, Charset to, bool continued = false);
  virtual ~Sink() = default;
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  void put(std::string_view bytes);
  void put(char byte);
  // Appends bytes that are in the output's encoding already.
  void put_converted(std::string_view bytes);

  // Hands on what the buffer holds. Throws Failure (frontend/io.h) when
  // the bytes cannot be written.
  void flush();

  // Writes the rest and makes the output whole: for a file, puts it in
  // place. Nothing is in place before finish() returns.
  virtual void finish() { flush(); }

  Charset from() const { return from_; }
  // For outputs that hold several summaries (jsonl): the next bytes put()
  // come in `from`.
  void set_from(Charset from) { from_ = from; }
  Charset to() const { return to_; }

 protected:
  virtual void deliver(std::string_view bytes) = 0;

 private:
  void append_utf16(char32_t code);

  Charset from_;
  Charset to_;
  // Bytes waiting to be delivered: up to a chunk, and room past it for
  // the longest character a conversion writes at once.
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

// Writes to a stream such as standard output, flushed at finish().
class StreamSink final : public Sink {
 public:
  StreamSink(std::FILE* out, Charset from, Charset to) : Sink(from, to), out_(out) {}
  void finish() override;

 private:
  void deliver(std::string_view bytes) override;
  std::FILE* out_;
};

// Writes to a new file put in place by finish() (base::OutputFile): whole
// or not at all.
class FileSink final : public Sink {
 public:
  // Throws Failure when the file cannot be made.
  FileSink(const std::string& name, base::Naming naming, Charset from, Charset to);
  ~FileSink() override;
  void finish() override;

 private:
  void deliver(std::string_view bytes) override;
  std::unique_ptr<base::OutputFile> file_;
};

// Collects the bytes in a string, for a piece of output made ahead of its
// turn.
class StringSink final : public Sink {
 public:
  StringSink(Charset from, Charset to, bool continued = false) : Sink(from, to, continued) {}
  // Everything put so far.
  const std::string& bytes() {
    flush();
    return bytes_;
  }
  // Everything put so far, handed over; the sink is empty after.
  std::string take() {
    flush();
    std::string bytes = std::move(bytes_);
    bytes_.clear();
    return bytes;
  }
  // The bytes collected so far, but for up to a buffer's worth not yet
  // handed on.
  std::size_t held() const { return bytes_.size(); }
  // Makes room for `bytes` in all at once: collecting that many then never
  // moves the bytes held (a string grows by copying itself to a new
  // place, twice as large, holding both meanwhile).
  void reserve(std::size_t bytes) { bytes_.reserve(bytes); }

 private:
  void deliver(std::string_view bytes) override { bytes_ += bytes; }
  std::string bytes_;
};

}  // namespace kernova::frontend

#endif  // KERNOVA_FRONTEND_OUTPUT_SINK_H_
