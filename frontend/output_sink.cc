#include "frontend/output_sink.h"

#include <cerrno>

#include "frontend/io.h"

namespace kernova::frontend {
namespace {

// Large enough that a write costs little per byte, small enough that the
// output's share of memory stays flat whatever the summary's size.
constexpr std::size_t kChunk = std::size_t{1} << 16;

// The character that starts `bytes` and its length in bytes; U+FFFD and 1
// for a byte that starts no valid UTF-8 character.
std::pair<char32_t, std::size_t> decode_utf8(std::string_view bytes) {
  constexpr std::pair<char32_t, std::size_t> kBad{0xFFFD, 1};
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t code = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return kBad;
  }
  if (bytes.size() < length) return kBad;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return kBad;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kBad;
  return {code, length};
}

}  // namespace

bool is_utf8(std::string_view bytes) {
  while (!bytes.empty()) {
    // A bad byte decodes as one byte; a good one of its length is ASCII.
    const std::size_t length = decode_utf8(bytes).second;
    if (length == 1 && static_cast<unsigned char>(bytes.front()) >= 0x80) return false;
    bytes.remove_prefix(length);
  }
  return true;
}

Sink::Sink(Charset from, Charset to) : from_(from), to_(to) {
  buffer_.reserve(kChunk + 8);
  if (to_ == Charset::kUtf16Le || to_ == Charset::kUtf16Be) append_utf16(0xFEFF);
}

void Sink::append_utf16(char32_t code) {
  const auto unit = [this](char32_t value) {
    const char high = static_cast<char>(value >> 8);
    const char low = static_cast<char>(value & 0xFF);
    if (to_ == Charset::kUtf16Le) {
      buffer_ += low;
      buffer_ += high;
    } else {
      buffer_ += high;
      buffer_ += low;
    }
  };
  if (code < 0x10000) {
    unit(code);
  } else {
    code -= 0x10000;
    unit(0xD800 + (code >> 10));
    unit(0xDC00 + (code & 0x3FF));
  }
}

void Sink::put(std::string_view bytes) {
  if (from_ == to_) {
    // No conversion: whole slices of the chunk's size.
    while (!bytes.empty()) {
      const std::size_t room = kChunk > buffer_.size() ? kChunk - buffer_.size() : 0;
      const std::size_t take = std::min(room, bytes.size());
      buffer_.append(bytes.substr(0, take));
      bytes.remove_prefix(take);
      if (buffer_.size() >= kChunk) flush();
    }
    return;
  }
  while (!bytes.empty()) {
    if (from_ == Charset::kLatin1 && to_ == Charset::kUtf8) {
      // ISO 8859-1 to UTF-8: a run of ASCII bytes goes over whole, and
      // most text is such runs.
      const std::size_t room = kChunk > buffer_.size() ? kChunk - buffer_.size() : 0;
      std::size_t ascii = 0;
      while (ascii < bytes.size() && ascii < room && static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
      buffer_.append(bytes.substr(0, ascii));
      bytes.remove_prefix(ascii);
      if (!bytes.empty() && static_cast<unsigned char>(bytes.front()) >= 0x80 && buffer_.size() < kChunk) {
        const unsigned char byte = static_cast<unsigned char>(bytes.front());
        bytes.remove_prefix(1);
        buffer_ += static_cast<char>(0xC0 | (byte >> 6));
        buffer_ += static_cast<char>(0x80 | (byte & 0x3F));
      }
    } else if (from_ == Charset::kLatin1) {
      const unsigned char byte = static_cast<unsigned char>(bytes.front());
      bytes.remove_prefix(1);
      append_utf16(byte);
    } else {
      const auto [code, length] = decode_utf8(bytes);
      bytes.remove_prefix(length);
      append_utf16(code);
    }
    if (buffer_.size() >= kChunk) flush();
  }
}

void Sink::put_converted(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kChunk) flush();
  if (bytes.size() >= kChunk) {
    deliver(bytes);
  } else {
    buffer_.append(bytes);
  }
}

void Sink::flush() {
  if (buffer_.empty()) return;
  deliver(buffer_);
  buffer_.clear();
}

void StreamSink::deliver(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) {
    throw stream_failure("write", "standard output", errno);
  }
}

void StreamSink::finish() {
  flush();
  if (std::fflush(out_) != 0) throw stream_failure("write", "standard output", errno);
}

FileSink::FileSink(const std::string& name, base::Naming naming, Charset from, Charset to) : Sink(from, to) {
  try {
    file_ = std::make_unique<base::OutputFile>(name, naming);
  } catch (const Error& error) {
    throw file_failure(error);
  }
}

// Without finish() the new file is removed and the target stays as it was.
FileSink::~FileSink() = default;

void FileSink::deliver(std::string_view bytes) {
  try {
    file_->write(bytes);
  } catch (const Error& error) {
    throw file_failure(error);
  }
}

void FileSink::finish() {
  flush();
  try {
    file_->commit();
  } catch (const Error& error) {
    throw file_failure(error);
  }
}

}  // namespace kernova::frontend
