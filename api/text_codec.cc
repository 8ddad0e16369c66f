#include "api/text_codec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/side_by_side.h"
#include "base/utf8.h"

namespace kernova::api {
namespace {

constexpr bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at bytes[i], or 0 when none
// starts there. Follows the table of well-formed sequences: no overlong
// form, no surrogate, nothing above U+10FFFF.
std::size_t sequence_length(std::string_view bytes, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char c = at(i);
  const std::size_t left = bytes.size() - i;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return left >= 2 && is_continuation(at(i + 1)) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (left < 3) return 0;
    const unsigned char second = at(i + 1);
    const unsigned char low = c == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = c == 0xED ? 0x9F : 0xBF;
    return second >= low && second <= high && is_continuation(at(i + 2)) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (left < 4) return 0;
    const unsigned char second = at(i + 1);
    const unsigned char low = c == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = c == 0xF4 ? 0x8F : 0xBF;
    return second >= low && second <= high && is_continuation(at(i + 2)) && is_continuation(at(i + 3)) ? 4
                                                                                                       : 0;
  }
  return 0;
}

// The code point of the valid sequence of `length` bytes at bytes[i].
char32_t code_point_at(std::string_view bytes, std::size_t i, std::size_t length) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[i + k]); };
  switch (length) {
    case 1:
      return at(0);
    case 2:
      return (char32_t{at(0) & 0x1Fu} << 6) | (at(1) & 0x3Fu);
    case 3:
      return (char32_t{at(0) & 0x0Fu} << 12) | (char32_t{at(1) & 0x3Fu} << 6) | (at(2) & 0x3Fu);
    default:
      return (char32_t{at(0) & 0x07u} << 18) | (char32_t{at(1) & 0x3Fu} << 12) |
             (char32_t{at(2) & 0x3Fu} << 6) | (at(3) & 0x3Fu);
  }
}

// The two bytes at bytes[i] are a valid sequence of two (U+0080 to
// U+07FF), the form of every letter of ISO 8859-1 beyond ASCII: the
// common case, told without the full table.
bool two_byte_sequence_at(std::string_view bytes, std::size_t i) {
  const auto c = static_cast<unsigned char>(bytes[i]);
  return c >= 0xC2 && c <= 0xDF && i + 1 < bytes.size() &&
         is_continuation(static_cast<unsigned char>(bytes[i + 1]));
}

// Passes over ASCII from bytes[i], sixteen (or eight) bytes at a time: an
// index at or before the first byte above ASCII, past every group of bytes
// found to be ASCII (at most a few bytes before the text's end are left).
std::size_t skip_ascii(std::string_view bytes, std::size_t i) {
#if defined(__SSE2__)
  for (; i + 16 <= bytes.size(); i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(chunk));
    if (high != 0) return i + static_cast<std::size_t>(__builtin_ctz(high));
  }
#endif
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, bytes.data() + i, sizeof eight);
    if (eight & 0x8080808080808080ull) break;
  }
  return i;
}

bool is_line_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The end of the run of plain bytes (ASCII but CR: one character each,
// read as themselves) from bytes[i], looked for up to `limit` at most.
// Eight bytes at a time: most of most texts is plain.
std::size_t plain_run_end(std::string_view bytes, std::size_t i, std::size_t limit) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  for (; i + 8 <= limit; i += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, bytes.data() + i, sizeof eight);
    const std::uint64_t cr = eight ^ (kOnes * '\r');  // a zero byte where a CR is
    if (((cr - kOnes) & ~cr & kHigh) != 0 || (eight & kHigh) != 0) break;
  }
  while (i < limit && static_cast<unsigned char>(bytes[i]) < 0x80 && bytes[i] != '\r') ++i;
  return i;
}

// Moves the first and the last sizeof(Word) of `n` bytes (at most twice
// as many) from `from` to `to`, loading both words before either store:
// the ranges may overlap.
template <typename Word>
inline void move_two_words(char* to, const char* from, std::size_t n) {
  Word head;
  Word tail;
  std::memcpy(&head, from, sizeof head);
  std::memcpy(&tail, from + n - sizeof tail, sizeof tail);
  std::memcpy(to, &head, sizeof head);
  std::memcpy(to + n - sizeof tail, &tail, sizeof tail);
}

// Moves `n` bytes, fewer than 16, from `from` to `to` (they may overlap),
// in words rather than by a call, which costs more than so short a copy.
inline void move_short(char* to, const char* from, std::size_t n) {
  if (n >= 8) {
    move_two_words<std::uint64_t>(to, from, n);
  } else if (n >= 4) {
    move_two_words<std::uint32_t>(to, from, n);
  } else {
    char bytes[3];
    for (std::size_t k = 0; k < n; ++k) bytes[k] = from[k];
    for (std::size_t k = 0; k < n; ++k) to[k] = bytes[k];
  }
}

// Moves the run of plain bytes from data[i] (up to `limit` at most) to
// `dest`, which lies at or before data + i, and returns the run's end. The
// bytes are looked at and moved sixteen at a time; a store never reaches
// bytes not yet read, as `dest` is behind them.
std::size_t move_plain_run(char* data, std::size_t i, std::size_t limit, char* dest) {
  const std::size_t start = i;
  const bool moving = dest != data + i;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  for (; i + 16 <= limit; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    // The top bit of a byte above ASCII is set, and so is every bit of a CR.
    const auto stops =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(chunk, _mm_cmpeq_epi8(chunk, cr))));
    if (stops != 0) {
      const auto plain = static_cast<std::size_t>(__builtin_ctz(stops));
      if (moving) move_short(dest + (i - start), data + i, plain);
      return i + plain;
    }
    if (moving) _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + (i - start)), chunk);
  }
#endif
  const std::size_t end = plain_run_end(std::string_view(data, limit), i, limit);
  if (moving) std::memmove(dest + (i - start), data + i, end - i);
  return end;
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

std::optional<Form> utf16_mark(std::string_view bytes) {
  if (bytes.starts_with(kUtf16LeMark)) return Form::kUtf16Le;
  if (bytes.starts_with(kUtf16BeMark)) return Form::kUtf16Be;
  return std::nullopt;
}

// The stand-in byte of a code point beyond ASCII read from UTF-8 or
// UTF-16, or 0 when the code point is its own ISO 8859-1 byte.
char stand_in_for(char32_t c) {
  switch (c) {
    case 0x201C:  // left double quotation mark
    case 0x201D:  // right double quotation mark
    case 0x201E:  // double low-9 quotation mark
    case 0x00AB:  // left-pointing double angle quotation mark
    case 0x00BB:  // right-pointing double angle quotation mark
      return '"';
    case 0x2018:  // left single quotation mark
    case 0x2019:  // right single quotation mark
    case 0x201A:  // single low-9 quotation mark
      return '\'';
    default:
      return c <= 0xFF ? '\0' : kStandIn;
  }
}

// Adds code point `c`, read from `size` bytes, to the decoded text.
void add_code_point(char32_t c, DecodedText& decoded) {
  const char stand_in = c < 0x80 ? '\0' : stand_in_for(c);
  if (stand_in == '\0') {
    decoded.text += static_cast<char>(c);
    return;
  }
  decoded.stand_ins.emplace_back(decoded.text.size(), c);
  decoded.text += stand_in;
}

// The stand-in for `position`, if that position holds one.
const StandIn* stand_in_at(const DecodedText& decoded, std::size_t position) {
  auto found = std::lower_bound(decoded.stand_ins.begin(), decoded.stand_ins.end(), position,
                                [](const StandIn& s, std::size_t p) { return s.position() < p; });
  if (found == decoded.stand_ins.end() || found->position() != position) return nullptr;
  return &*found;
}

void append_byte_utf8(unsigned char c, std::string& out) { base::append_utf8(c, out); }

std::uint16_t unit_at(std::string_view bytes, std::size_t i, Form form) {
  const auto first = static_cast<unsigned char>(bytes[i]);
  const auto second = static_cast<unsigned char>(bytes[i + 1]);
  return form == Form::kUtf16Le ? static_cast<std::uint16_t>(first | (second << 8))
                                : static_cast<std::uint16_t>((first << 8) | second);
}

Error utf16_error(std::size_t byte) {
  return Error("not valid UTF-16 (byte " + std::to_string(byte + 1) + ")");
}

// Decodes the UTF-8 bytes data[from, to) into data itself from `out` on
// (`out` at most `from`): no character takes more bytes decoded than read,
// so what is written never overtakes what is still to read. The stand-ins
// and shifts go to `decoded` at positions counted from `out`; `base` is
// added to the byte numbers of messages. Returns the bytes written.
std::size_t decode_utf8_run(char* data, std::size_t from, std::size_t to, std::size_t out, std::size_t base,
                            DecodedText& decoded) {
  const std::string_view bytes(data, to);
  char* const target = data + out;
  std::size_t i = from;
  std::size_t written = 0;
  while (i < to) {
    const std::size_t plain_end = move_plain_run(data, i, to, target + written);
    written += plain_end - i;
    i = plain_end;
    if (i == to) break;
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      if (c == '\r' && i + 1 < to && bytes[i + 1] == '\n') {
        decoded.shifts.add(written, 1);
        target[written++] = '\n';
        i += 2;
        continue;
      }
      target[written++] = static_cast<char>(c);
      ++i;
      continue;
    }
    const std::size_t length = two_byte_sequence_at(bytes, i) ? 2 : sequence_length(bytes, i);
    if (length == 0) throw Error("not valid UTF-8 (byte " + std::to_string(base + i + 1) + ")");
    const char32_t code_point = code_point_at(bytes, i, length);
    char byte = stand_in_for(code_point);
    if (byte == '\0') {
      byte = static_cast<char>(code_point);
    } else {
      // A valid sequence is the code point's only UTF-8 form: the code
      // point gives its bytes back.
      decoded.stand_ins.emplace_back(written, code_point);
    }
    decoded.shifts.add(written, length - 1);
    target[written++] = byte;
    i += length;
  }
  return written;
}

// Joins each CR LF pair of data[from, to) to its LF, written from `out`
// on (`out` at most `from`); the shifts go to `decoded` at positions
// counted from `out`. Returns the bytes written.
std::size_t join_crlf_run(char* data, std::size_t from, std::size_t to, std::size_t out, DecodedText& decoded) {
  char* const target = data + out;
  std::size_t i = from;
  std::size_t written = 0;
  while (i < to) {
    const void* cr = std::memchr(data + i, '\r', to - i);
    const std::size_t end = cr == nullptr ? to : static_cast<std::size_t>(static_cast<const char*>(cr) - data);
    if (out + written != i) std::memmove(target + written, data + i, end - i);
    written += end - i;
    i = end;
    if (i == to) break;
    if (i + 1 < to && data[i + 1] == '\n') {
      decoded.shifts.add(written, 1);
      ++i;  // the LF is the line end
    }
    target[written++] = data[i++];
  }
  return written;
}

// Decodes decoded.text from `from` on into itself, from its start, with
// run(data, from, to, out, into), which decodes data[from, to) to data from
// `out` on, notes what it finds in `into` and returns the bytes written. A
// large text is decoded in two runs of whole lines on two threads (no
// sequence and no CR LF pair crosses a line end), the second then moved up
// to the first.
template <typename Run>
void decode_in_two_runs(std::size_t from, DecodedText& decoded, const Run& run) {
  std::string& text = decoded.text;
  char* const data = text.data();
  const std::size_t size = text.size();
  const std::size_t cut = two_runs_cut(text, from);
  if (cut == size) {
    text.resize(run(data, from, size, 0, decoded));
    return;
  }
  DecodedText later;
  std::size_t sizes[2] = {0, 0};
  std::exception_ptr failures[2];
  base::side_by_side(
      [&] {
        try {
          sizes[0] = run(data, from, cut, 0, decoded);
        } catch (...) {
          failures[0] = std::current_exception();
        }
      },
      [&] {
        try {
          sizes[1] = run(data, cut, size, cut, later);
        } catch (...) {
          failures[1] = std::current_exception();
        }
      });
  // The fault met first in the text is the one told.
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  std::memmove(data + sizes[0], data + cut, sizes[1]);
  text.resize(sizes[0] + sizes[1]);
  decoded.stand_ins.reserve(decoded.stand_ins.size() + later.stand_ins.size());
  for (const StandIn stand_in : later.stand_ins) decoded.stand_ins.push_back(stand_in.moved(sizes[0]));
  decoded.shifts.append(later.shifts, sizes[0]);
}

// Decodes decoded.text, bytes in `form` from `from` on, in place.
void decode_in_place_as(Form form, std::size_t from, std::size_t base, DecodedText& decoded) {
  decoded.reading.form = form;
  decoded.utf8 = form != Form::kLatin1;
  if (form == Form::kLatin1) {
    decode_in_two_runs(from, decoded, join_crlf_run);
  } else {
    decode_in_two_runs(from, decoded,
                       [base](char* data, std::size_t run_from, std::size_t to, std::size_t out,
                              DecodedText& into) { return decode_utf8_run(data, run_from, to, out, base, into); });
  }
}

void decode_utf16(std::string_view bytes, Form form, std::size_t base, DecodedText& decoded) {
  decoded.text.reserve(bytes.size() / 2);
  std::size_t i = 0;
  while (i + 1 < bytes.size()) {
    const std::uint16_t unit = unit_at(bytes, i, form);
    if (unit >= 0xDC00 && unit <= 0xDFFF) throw utf16_error(base + i);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 3 >= bytes.size()) throw utf16_error(base + i);
      const std::uint16_t low = unit_at(bytes, i + 2, form);
      if (low < 0xDC00 || low > 0xDFFF) throw utf16_error(base + i);
      add_code_point(0x10000 + ((char32_t{unit} - 0xD800) << 10) + (low - 0xDC00), decoded);
      i += 4;
      continue;
    }
    if (unit == '\r' && i + 3 < bytes.size() && unit_at(bytes, i + 2, form) == '\n') {
      i += 2;  // the LF follows as the line end
      continue;
    }
    add_code_point(unit, decoded);
    i += 2;
  }
  if (i < bytes.size()) throw utf16_error(base + i);
}

}  // namespace

std::optional<std::size_t> first_invalid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Runs of ASCII, the most of most texts, sixteen bytes at a time.
    i = skip_ascii(bytes, i);
    if (i == bytes.size()) break;
    const std::size_t length = two_byte_sequence_at(bytes, i) ? 2 : sequence_length(bytes, i);
    if (length == 0) return i;
    i += length;
  }
  return std::nullopt;
}

namespace {

// choose_reading, the bytes scanned by `scan()` when the choice needs it.
template <typename Scan>
Reading choose_reading_after(std::string_view bytes, Encoding encoding, Scan&& scan) {
  const std::optional<Form> utf16 = utf16_mark(bytes);
  switch (encoding) {
    case Encoding::kLatin1:
      if (utf16) throw Error("UTF-16 text (it starts with a byte-order mark), not ISO 8859-1");
      return Reading{Form::kLatin1, 0};
    case Encoding::kUtf8:
      if (utf16) throw Error("UTF-16 text (it starts with a byte-order mark), not UTF-8");
      if (auto invalid = scan().invalid) {
        throw Error("not valid UTF-8 (byte " + std::to_string(*invalid + 1) + ")");
      }
      return Reading{Form::kUtf8, utf8_mark_size(bytes)};
    case Encoding::kUtf16:
      if (!utf16) throw Error("no UTF-16 byte-order mark (FF FE or FE FF) at the start");
      return Reading{*utf16, 2};
    case Encoding::kAutomatic:
      break;
  }
  if (utf16) return Reading{*utf16, 2};
  const ByteScan found = scan();
  if (found.high && !found.invalid) return Reading{Form::kUtf8, utf8_mark_size(bytes)};
  return Reading{Form::kLatin1, 0};
}

}  // namespace

Reading choose_reading(std::string_view bytes, Encoding encoding) {
  return choose_reading_after(bytes, encoding, [bytes] { return scan_bytes(bytes); });
}

Reading choose_reading(std::string_view bytes, Encoding encoding, const ByteScan& scan) {
  return choose_reading_after(bytes, encoding, [&scan] { return scan; });
}

ByteScan scan_bytes(std::string_view bytes) {
  ByteScan scan;
  // Most texts are ASCII, read eight bytes at a time; the check for UTF-8
  // starts at the first byte above it, where a sequence starts.
  const std::size_t group = skip_ascii(bytes, 0);
  const auto high = std::find_if(bytes.begin() + static_cast<std::ptrdiff_t>(group), bytes.end(),
                                 [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (high == bytes.end()) return scan;
  scan.high = true;
  const auto first_high = static_cast<std::size_t>(high - bytes.begin());
  if (const auto invalid = first_invalid_utf8(bytes.substr(first_high))) scan.invalid = first_high + *invalid;
  return scan;
}

ByteScan join_scans(const ByteScan& first, const ByteScan& second, std::size_t cut) {
  ByteScan joined;
  joined.high = first.high || second.high;
  if (first.invalid) {
    joined.invalid = first.invalid;
  } else if (second.invalid) {
    joined.invalid = cut + *second.invalid;
  }
  return joined;
}

std::optional<Reading> reading_by_start(std::string_view start, Encoding encoding) {
  const std::optional<Form> utf16 = utf16_mark(start);
  switch (encoding) {
    case Encoding::kLatin1:
    case Encoding::kUtf16:
      return choose_reading(start.substr(0, 2), encoding);
    case Encoding::kUtf8:
      if (utf16) throw Error("UTF-16 text (it starts with a byte-order mark), not UTF-8");
      return Reading{Form::kUtf8, utf8_mark_size(start)};
    case Encoding::kAutomatic:
      break;
  }
  if (utf16) return Reading{*utf16, 2};
  return std::nullopt;
}

std::size_t utf8_mark_size(std::string_view bytes) {
  return bytes.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;
}

std::size_t line_end_after(std::string_view bytes, std::size_t from, Form form) {
  if (form == Form::kLatin1 || form == Form::kUtf8) {
    const std::size_t end = bytes.find('\n', from);
    return end == std::string_view::npos ? end : end + 1;
  }
  for (std::size_t i = from; i + 1 < bytes.size(); i += 2) {
    if (unit_at(bytes, i, form) == '\n') return i + 2;
  }
  return std::string_view::npos;
}

bool is_blank_line_in(std::string_view line, Form form) {
  if (form == Form::kLatin1 || form == Form::kUtf8) return is_blank_line(line);
  for (std::size_t i = 0; i + 1 < line.size(); i += 2) {
    const std::uint16_t unit = unit_at(line, i, form);
    if (unit != ' ' && unit != '\t' && unit != '\r' && unit != '\n') return false;
  }
  return true;
}

Encoding encoding_of(Form form) {
  switch (form) {
    case Form::kLatin1:
      return Encoding::kLatin1;
    case Form::kUtf8:
      return Encoding::kUtf8;
    case Form::kUtf16Le:
    case Form::kUtf16Be:
      break;
  }
  return Encoding::kUtf16;
}

bool reads_as_utf8(std::string_view bytes, Encoding encoding) {
  return choose_reading(bytes, encoding).form != Form::kLatin1;
}

DecodedText decode_as(std::string_view bytes, Form form, std::size_t base) {
  DecodedText decoded;
  if (form == Form::kUtf16Le || form == Form::kUtf16Be) {
    decoded.reading.form = form;
    decoded.utf8 = true;
    decode_utf16(bytes, form, base, decoded);
    return decoded;
  }
  decoded.text.assign(bytes);
  decode_in_place_as(form, 0, base, decoded);
  return decoded;
}

DecodedText decode_in_place(std::string&& bytes, const Reading& reading) {
  if (reading.form != Form::kLatin1 && reading.form != Form::kUtf8) {
    throw Error("internal error: only ISO 8859-1 and UTF-8 are decoded in place");
  }
  DecodedText decoded;
  decoded.text = std::move(bytes);
  decode_in_place_as(reading.form, reading.mark, 0, decoded);
  decoded.reading = reading;
  return decoded;
}

DecodedText decode(std::string_view bytes, Encoding encoding) {
  return decode(bytes, choose_reading(bytes, encoding));
}

DecodedText decode(std::string_view bytes, const Reading& reading) {
  DecodedText decoded = decode_as(bytes.substr(reading.mark), reading.form, reading.mark);
  decoded.reading = reading;
  return decoded;
}

namespace {

// What unwrapping a run of whole lines leaves for the line before it: the
// '\n' that ends its last line when that line holds text, and whether its
// first line does.
struct UnwrapEnds {
  std::size_t pending = std::string::npos;
  bool first_line_has_text = false;
};

// Unwraps text[from, to) as if no line came before it.
UnwrapEnds unwrap_run(char* text, std::size_t from, std::size_t to) {
  UnwrapEnds ends;
  // `line_has_text`: the line that the next '\n' ends holds a non-blank.
  bool line_has_text = false;
  bool first_line = true;
  std::size_t pending = std::string::npos;  // a '\n' after a line with text
  for (std::size_t i = from; i < to; ++i) {
    const char c = text[i];
    if (c == '\n') {
      pending = line_has_text ? i : std::string::npos;
      line_has_text = false;
      first_line = false;
    } else if (!is_line_blank(c)) {
      if (!line_has_text && pending != std::string::npos) text[pending] = ' ';
      pending = std::string::npos;
      line_has_text = true;
      if (first_line) ends.first_line_has_text = true;
      // Nothing up to the line's end changes anything more.
      const void* end = std::memchr(text + i + 1, '\n', to - i - 1);
      i = (end == nullptr ? to : static_cast<std::size_t>(static_cast<const char*>(end) - text)) - 1;
    }
  }
  ends.pending = pending;
  return ends;
}

}  // namespace

void unwrap_lines(std::string& text) {
  char* const data = text.data();
  const std::size_t cut = two_runs_cut(text);
  if (cut == text.size()) {
    unwrap_run(data, 0, text.size());
    return;
  }
  // Two runs of whole lines side by side; the '\n' between them joins
  // the lines around it when both hold text.
  UnwrapEnds first;
  UnwrapEnds second;
  base::side_by_side([&] { first = unwrap_run(data, 0, cut); }, [&] { second = unwrap_run(data, cut, text.size()); });
  if (first.pending != std::string::npos && second.first_line_has_text) data[first.pending] = ' ';
}

bool is_blank_line(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c == '\n' || is_line_blank(c); });
}

void append_utf8(std::string_view latin1, std::string& out) {
  for (char c : latin1) append_byte_utf8(static_cast<unsigned char>(c), out);
}

void append_original(const DecodedText& decoded, std::size_t begin, std::size_t size, std::string& out) {
  append_original(decoded, begin, std::string_view(decoded.text).substr(begin, size), out);
}

void append_original(const DecodedText& decoded, std::size_t begin, std::string_view piece, std::string& out) {
  if (!decoded.utf8) {
    out.append(piece);
    return;
  }
  auto next = std::lower_bound(decoded.stand_ins.begin(), decoded.stand_ins.end(), begin,
                               [](const StandIn& s, std::size_t p) { return s.position() < p; });
  for (std::size_t k = 0; k < piece.size(); ++k) {
    // ASCII before the next stand-in is its own UTF-8: written in runs.
    const std::size_t stop =
        next == decoded.stand_ins.end() ? piece.size() : std::min(piece.size(), next->position() - begin);
    std::size_t run = k;
    while (run < stop && static_cast<unsigned char>(piece[run]) < 0x80) ++run;
    out.append(piece.data() + k, run - k);
    k = run;
    if (k == piece.size()) break;
    if (next != decoded.stand_ins.end() && next->position() == begin + k) {
      base::append_utf8(next->code_point(), out);
      ++next;
    } else {
      append_byte_utf8(static_cast<unsigned char>(piece[k]), out);
    }
  }
}

void append_original(const DecodedText& decoded, std::size_t begin, std::string_view piece, std::string_view bytes,
                     std::span<const std::size_t> sources, std::string& out) {
  if (!decoded.utf8) {
    out.append(bytes);
    return;
  }
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    const std::size_t source = sources[k];
    const StandIn* stand_in = source != static_cast<std::size_t>(-1) && source < piece.size() && piece[source] == bytes[k]
                                  ? stand_in_at(decoded, begin + source)
                                  : nullptr;
    if (stand_in != nullptr) {
      base::append_utf8(stand_in->code_point(), out);
    } else {
      append_byte_utf8(static_cast<unsigned char>(bytes[k]), out);
    }
  }
}

SourceWalker::SourceWalker(std::string_view bytes, Form form, std::size_t mark)
    : bytes_(bytes), form_(form), at_(mark) {
  identity_ = form == Form::kLatin1 && std::memchr(bytes.data(), '\r', bytes.size()) == nullptr;
}

SourceWalker::SourceWalker(const DecodedText& decoded, std::size_t from) : at_(decoded.reading.mark) {
  if (decoded.reading.form != Form::kLatin1 && decoded.reading.form != Form::kUtf8) {
    throw Error("internal error: a UTF-16 text is walked by its bytes");
  }
  // The shifts before the mark are all below `from`: the walk would pass
  // them all before its first answer.
  const SourceShifts::Mark mark = decoded.shifts.mark_before(from);
  shifted_ = mark.extra;
  shifts_.emplace(decoded.shifts, mark);
  more_shifts_ = shifts_->next(shift_position_, shift_extra_);
}

std::size_t SourceWalker::char_size(std::size_t at) const {
  const std::size_t left = bytes_.size() - at;
  switch (form_) {
    case Form::kLatin1:
      return left >= 2 && bytes_[at] == '\r' && bytes_[at + 1] == '\n' ? 2 : 1;
    case Form::kUtf8: {
      if (left >= 2 && bytes_[at] == '\r' && bytes_[at + 1] == '\n') return 2;
      const std::size_t length = sequence_length(bytes_, at);
      return length == 0 ? 1 : length;
    }
    case Form::kUtf16Le:
    case Form::kUtf16Be:
      break;
  }
  if (left < 2) return left;
  const std::uint16_t unit = unit_at(bytes_, at, form_);
  if (unit >= 0xD800 && unit <= 0xDBFF && left >= 4) return 4;
  if (unit == '\r' && left >= 4 && unit_at(bytes_, at + 2, form_) == '\n') return 4;
  return 2;
}

std::size_t SourceWalker::source_of(std::size_t position) {
  if (identity_) return at_ + position;
  if (shifts_) {
    // The characters before `position` that took more than a byte.
    while (more_shifts_ && shift_position_ < position) {
      shifted_ += shift_extra_;
      more_shifts_ = shifts_->next(shift_position_, shift_extra_);
    }
    return at_ + position + shifted_;
  }
  const bool bytewise = form_ == Form::kLatin1 || form_ == Form::kUtf8;
  while (position_ < position && at_ < bytes_.size()) {
    if (bytewise) {
      // Plain bytes are a character each: passed over in runs.
      const std::size_t limit = std::min(bytes_.size(), at_ + (position - position_));
      const std::size_t run = plain_run_end(bytes_, at_, limit) - at_;
      at_ += run;
      position_ += run;
      if (position_ == position || at_ == bytes_.size()) break;
    }
    at_ += char_size(at_);
    ++position_;
  }
  return at_;
}

std::size_t two_runs_cut(std::string_view text, std::size_t from) {
  if (text.size() - from < kTwoRunsFrom) return text.size();
  const std::size_t feed = text.find('\n', from + (text.size() - from) / 2);
  return feed == std::string_view::npos ? text.size() : feed + 1;
}

}  // namespace kernova::api
