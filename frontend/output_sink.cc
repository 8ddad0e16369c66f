#include "frontend/output_sink.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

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

// Room past a chunk: a UTF-16 surrogate pair is the longest character
// written before the buffer is checked.
constexpr std::size_t kSlack = 8;

Sink::Sink(Charset from, Charset to, bool continued)
    : from_(from), to_(to), buffer_(std::make_unique_for_overwrite<char[]>(kChunk + kSlack)) {
  if (!continued && (to_ == Charset::kUtf16Le || to_ == Charset::kUtf16Be)) append_utf16(0xFEFF);
}

void Sink::append_utf16(char32_t code) {
  const auto unit = [this](char32_t value) {
    const char high = static_cast<char>(value >> 8);
    const char low = static_cast<char>(value & 0xFF);
    buffer_[used_++] = to_ == Charset::kUtf16Le ? low : high;
    buffer_[used_++] = to_ == Charset::kUtf16Le ? high : low;
  };
  if (code < 0x10000) {
    unit(code);
  } else {
    code -= 0x10000;
    unit(0xD800 + (code >> 10));
    unit(0xDC00 + (code & 0x3FF));
  }
}

void Sink::put(char byte) {
  // Most single bytes are punctuation that stays as it is: an ASCII byte
  // is the same in ISO 8859-1 and UTF-8.
  if (from_ == to_ ||
      (from_ == Charset::kLatin1 && to_ == Charset::kUtf8 && static_cast<unsigned char>(byte) < 0x80)) {
    buffer_[used_++] = byte;
    if (used_ >= kChunk) flush();
    return;
  }
  put(std::string_view(&byte, 1));
}

void Sink::put(std::string_view bytes) {
  if (from_ == to_) {
    // No conversion: whole slices of the chunk's size.
    while (!bytes.empty()) {
      const std::size_t room = kChunk > used_ ? kChunk - used_ : 0;
      const std::size_t take = std::min(room, bytes.size());
      std::memcpy(buffer_.get() + used_, bytes.data(), take);
      used_ += take;
      bytes.remove_prefix(take);
      if (used_ >= kChunk) flush();
    }
    return;
  }
  if (from_ == Charset::kLatin1 && to_ == Charset::kUtf8) {
    // ISO 8859-1 to UTF-8: each piece small enough that its bytes fit the
    // buffer even if all of them take two, so that nothing is checked
    // inside the loop; text is mostly runs of ASCII, copied whole.
    while (!bytes.empty()) {
      if (kChunk - used_ < 2) flush();
      const std::string_view piece = bytes.substr(0, (kChunk - used_) / 2);
      bytes.remove_prefix(piece.size());
      char* out = buffer_.get() + used_;
      for (std::size_t i = 0; i < piece.size();) {
        std::size_t ascii = i;
        for (std::uint64_t word; ascii + 8 <= piece.size(); ascii += 8) {
          std::memcpy(&word, piece.data() + ascii, 8);
          if (word & 0x8080808080808080ull) break;
        }
        while (ascii < piece.size() && static_cast<unsigned char>(piece[ascii]) < 0x80) ++ascii;
        std::memcpy(out, piece.data() + i, ascii - i);
        out += ascii - i;
        if (ascii == piece.size()) break;
        const auto byte = static_cast<unsigned char>(piece[ascii]);
        *out++ = static_cast<char>(0xC0 | (byte >> 6));
        *out++ = static_cast<char>(0x80 | (byte & 0x3F));
        i = ascii + 1;
      }
      used_ = static_cast<std::size_t>(out - buffer_.get());
      if (used_ >= kChunk) flush();
    }
    return;
  }
  while (!bytes.empty()) {
    if (from_ == Charset::kLatin1) {
      const unsigned char byte = static_cast<unsigned char>(bytes.front());
      bytes.remove_prefix(1);
      append_utf16(byte);
    } else {
      const auto [code, length] = decode_utf8(bytes);
      bytes.remove_prefix(length);
      append_utf16(code);
    }
    if (used_ >= kChunk) flush();
  }
}

void Sink::put_converted(std::string_view bytes) {
  if (used_ + bytes.size() > kChunk) flush();
  if (bytes.size() >= kChunk) {
    deliver(bytes);
  } else {
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }
}

void Sink::flush() {
  if (used_ == 0) return;
  deliver(std::string_view(buffer_.get(), used_));
  used_ = 0;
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
