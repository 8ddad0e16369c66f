// Reading texts in ISO 8859-1, UTF-8 or UTF-16 into the bytes the splitter
// and the summarizer work on, writing pieces of them back in the text's
// own characters, and finding where a piece came from in the bytes given.
//
// A UTF-8 or UTF-16 text is decoded to ISO 8859-1: characters up to U+00FF
// become that byte, the typographic quotes become the straight quote they
// act as, and every other character becomes the stand-in byte 0x80, which
// is not a word byte and which no sentence rule looks at. The replaced
// characters are remembered by position (a genuine U+0080 decodes to 0x80
// as well), so that a piece of the decoded text can be written back, in
// UTF-8, with the original characters in place.
#ifndef KERNOVA_API_TEXT_CODEC_H_
#define KERNOVA_API_TEXT_CODEC_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kernova/kernova.hpp"

namespace kernova::api {

inline constexpr char kStandIn = '\x80';

// Texts of this many bytes or more are worked on in two runs of whole
// lines on two threads: below it a second thread costs more than it saves.
inline constexpr std::size_t kTwoRunsFrom = std::size_t{1} << 20;

// Where text[from, end) is cut into two runs of whole lines: after the
// first line end at or past its middle. text.size() when it holds fewer
// than kTwoRunsFrom bytes or no line end there (one run).
std::size_t two_runs_cut(std::string_view text, std::size_t from = 0);

// How the bytes of a text are read once the choice is made.
enum class Form {
  kLatin1,
  kUtf8,
  kUtf16Le,
  kUtf16Be,
};

// What `encoding` makes of `bytes`: the form and the byte-order mark's
// size (0 when there is none or it is read as text). Throws Error with the
// reason when the text cannot be read so: "not valid UTF-8 (byte N)" (N
// from 1), "UTF-16 text (it starts with a byte-order mark)" for kLatin1
// and kUtf8, "no UTF-16 byte-order mark" for kUtf16.
struct Reading {
  Form form = Form::kLatin1;
  std::size_t mark = 0;
};
Reading choose_reading(std::string_view bytes, Encoding encoding);

// What choose_reading needs to know of a text's bytes beyond its start.
struct ByteScan {
  bool high = false;                   // a byte above ASCII
  std::optional<std::size_t> invalid;  // the first byte that begins no valid UTF-8 sequence
};

// Scans `bytes`.
ByteScan scan_bytes(std::string_view bytes);

// The scan of a text whose bytes before `cut` were scanned as `first` and
// the rest as `second`; the byte before `cut` must be ASCII (a line end,
// say): no UTF-8 sequence crosses it.
ByteScan join_scans(const ByteScan& first, const ByteScan& second, std::size_t cut);

// choose_reading of `bytes` whose scan is `scan`.
Reading choose_reading(std::string_view bytes, Encoding encoding, const ByteScan& scan);

// The same, told from the first bytes of a text alone (at least 3, or the
// whole of a shorter text): the text is not checked. With kAutomatic and no
// UTF-16 byte-order mark the choice needs the whole text: nothing.
std::optional<Reading> reading_by_start(std::string_view start, Encoding encoding);

// The size of a UTF-8 byte-order mark at the start of `bytes` (0 or 3).
std::size_t utf8_mark_size(std::string_view bytes);

// The end of the line that starts at `from`, or npos when it is not
// complete.
std::size_t line_end_after(std::string_view bytes, std::size_t from, Form form);

// True when the line (in `form`, with or without its line end) holds only
// blanks, tabs and CRs.
bool is_blank_line_in(std::string_view line, Form form);

// The public name of a form.
Encoding encoding_of(Form form);

// A character that ISO 8859-1 cannot hold, or a typographic quote: its
// position in the decoded text and its code point, in 8 bytes (a text full
// of them has one for every character).
class StandIn {
 public:
  StandIn(std::uint64_t position, char32_t code_point) : bits_(position << kPointBits | code_point) {}
  std::uint64_t position() const { return bits_ >> kPointBits; }
  char32_t code_point() const { return static_cast<char32_t>(bits_ & ((std::uint64_t{1} << kPointBits) - 1)); }
  // The same character at `shift` positions further on.
  StandIn moved(std::uint64_t shift) const { return StandIn(bits_ + (shift << kPointBits)); }

 private:
  static constexpr int kPointBits = 21;  // up to U+10FFFF
  explicit StandIn(std::uint64_t bits) : bits_(bits) {}
  std::uint64_t bits_;
};

// Where a text decoded from ISO 8859-1 or UTF-8 is shorter than its bytes:
// each character read from more than one byte (a CR LF pair, a UTF-8
// sequence), by its position in the decoded text and the bytes it took
// beyond one. Kept as variable-length numbers of seven bits a byte, one a
// character (most texts have few such characters between two others).
class SourceShifts {
 public:
  // Where reading may start without reading what comes before: the offset
  // of a shift's number, the position of the shift before it (0 for none)
  // and the bytes beyond one of all the characters before it.
  struct Mark {
    std::size_t at = 0;
    std::size_t position = 0;
    std::size_t extra = 0;
  };

  // The character at `position` (above every position added before) took
  // 1 + `extra` bytes, `extra` from 1 to 3.
  void add(std::size_t position, std::size_t extra) {
    if (count_ % kMarkEvery == 0 && count_ != 0) marks_.push_back(Mark{bytes_.size(), last_, extra_});
    ++count_;
    extra_ += extra;
    std::size_t value = (position - last_) << 2 | extra;
    last_ = position;
    while (value >= 0x80) {
      bytes_.push_back(static_cast<std::uint8_t>(value | 0x80));
      value >>= 7;
    }
    bytes_.push_back(static_cast<std::uint8_t>(value));
  }

  // Adds the shifts of `later`, those of the text decoded after this
  // one's `size` decoded bytes.
  void append(const SourceShifts& later, std::size_t size) {
    Reader reader(later);
    std::size_t position = 0;
    std::size_t extra = 0;
    if (!reader.next(position, extra)) return;
    // The first is noted again, from this text's last; the others follow
    // as they are, and so do their marks, moved by what comes before.
    const std::size_t extra_before = extra_;
    add(size + position, extra);
    const std::size_t moved_at = bytes_.size();
    bytes_.insert(bytes_.end(), later.bytes_.begin() + static_cast<std::ptrdiff_t>(reader.at_),
                  later.bytes_.end());
    for (const Mark& mark : later.marks_) {
      if (mark.at < reader.at_) continue;
      marks_.push_back(Mark{moved_at + (mark.at - reader.at_), size + mark.position, extra_before + mark.extra});
    }
    last_ = size + later.last_;
    count_ += later.count_ - 1;
    extra_ = extra_before + later.extra_;
  }

  // Reads the shifts in order.
  class Reader {
   public:
    explicit Reader(const SourceShifts& shifts) : bytes_(shifts.bytes_) {}
    // From `mark` on: the shifts of characters after its position.
    Reader(const SourceShifts& shifts, const Mark& mark)
        : bytes_(shifts.bytes_), at_(mark.at), position_(mark.position) {}
    // The next shift, or false after the last.
    bool next(std::size_t& position, std::size_t& extra) {
      if (at_ == bytes_.size()) return false;
      std::size_t value = 0;
      for (int shift = 0;; shift += 7) {
        const std::uint8_t byte = bytes_[at_++];
        value |= std::size_t{byte & 0x7Fu} << shift;
        if (byte < 0x80) break;
      }
      position_ += value >> 2;
      position = position_;
      extra = value & 3;
      return true;
    }

   private:
    friend class SourceShifts;
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    std::size_t position_ = 0;
  };

  // The last mark whose shifts before it are all at positions below
  // `position`; the start (nothing before it) when there is none.
  Mark mark_before(std::size_t position) const {
    const auto after = std::partition_point(marks_.begin(), marks_.end(),
                                            [position](const Mark& mark) { return mark.position < position; });
    return after == marks_.begin() ? Mark{} : *(after - 1);
  }

 private:
  // A mark every so many shifts: a reader that starts in the middle of a
  // long text then reads no more than these before its first.
  static constexpr std::size_t kMarkEvery = 4096;

  std::vector<std::uint8_t> bytes_;
  std::size_t last_ = 0;
  std::size_t count_ = 0;
  std::size_t extra_ = 0;
  std::vector<Mark> marks_;
};

struct DecodedText {
  std::string text;  // ISO 8859-1 bytes; each CR LF pair is one '\n'
  Reading reading;
  // False for ISO 8859-1: the text is written back as it is.
  bool utf8 = false;
  std::vector<StandIn> stand_ins;  // in order of position
  // Kept for ISO 8859-1 and UTF-8 (after any byte-order mark), not for
  // UTF-16.
  SourceShifts shifts;
};

// The index of the first byte that does not begin a valid UTF-8 sequence
// (overlong forms, surrogates and code points above U+10FFFF are invalid),
// or nothing when all of `bytes` is valid.
std::optional<std::size_t> first_invalid_utf8(std::string_view bytes);

// True when `encoding` (kAutomatic resolved by the bytes) reads `bytes`
// as UTF-8 or UTF-16. Throws like `choose_reading`.
bool reads_as_utf8(std::string_view bytes, Encoding encoding);

// Decodes `bytes` as `encoding` asks; throws like `choose_reading`, and
// Error("not valid UTF-16 (byte N)") for a lone surrogate or an odd byte.
DecodedText decode(std::string_view bytes, Encoding encoding);

// Decodes `bytes` as `reading` (of choose_reading) says.
DecodedText decode(std::string_view bytes, const Reading& reading);

// Decodes `bytes` in the form given, from its first byte (no byte-order
// mark is looked for). `base` is added to the byte numbers of messages.
DecodedText decode_as(std::string_view bytes, Form form, std::size_t base = 0);

// Decodes `bytes` as `reading` says (ISO 8859-1 or UTF-8, not UTF-16) in
// their own memory: decoding never lengthens a text, so a large text needs
// no second copy. Throws like `decode`; `bytes` are then lost.
DecodedText decode_in_place(std::string&& bytes, const Reading& reading);

// Joins the lines of a hard-wrapped text in place: a '\n' between two
// lines that both hold a byte other than ' ', '\t' and '\r' becomes ' '.
void unwrap_lines(std::string& text);

// True when a line holds only ' ', '\t' and '\r' (and its line end).
bool is_blank_line(std::string_view line);

// Appends ISO 8859-1 bytes as UTF-8.
void append_utf8(std::string_view latin1, std::string& out);

// Appends decoded.text[begin, begin + size) in the text's own characters.
void append_original(const DecodedText& decoded, std::size_t begin, std::size_t size, std::string& out);

// The same for `piece`, the bytes at `begin` in the decoded text, which
// need not be held any more: only the stand-ins are read from `decoded`.
void append_original(const DecodedText& decoded, std::size_t begin, std::string_view piece, std::string& out);

// Appends `bytes`, made from `piece`, the bytes at `begin` in the decoded
// text (which need not be held any more): `sources[k]` is the position in
// `piece` that bytes[k] was copied from, or -1 (size_t) for a byte that was
// put in. Only a copied stand-in becomes its original again.
void append_original(const DecodedText& decoded, std::size_t begin, std::string_view piece, std::string_view bytes,
                     std::span<const std::size_t> sources, std::string& out);

// Finds, for positions of a decoded text taken in increasing order, where
// the character at each lies in the bytes it was decoded from (a CR LF
// pair's '\n' at its CR; the text's end at the bytes' end). Each byte is
// stepped over once.
class SourceWalker {
 public:
  // `bytes` from their first byte on, in `form`, after any byte-order mark
  // (positions then count from `mark`).
  SourceWalker(std::string_view bytes, Form form, std::size_t mark = 0);
  // The bytes that `decoded` (ISO 8859-1 or UTF-8) was decoded from, told
  // by its shifts alone: the bytes themselves may be gone. The positions
  // asked for are to be `from` or above.
  explicit SourceWalker(const DecodedText& decoded, std::size_t from = 0);

  // The byte offset of decoded position `position` (not below the last one
  // asked for).
  std::size_t source_of(std::size_t position);

 private:
  std::size_t char_size(std::size_t at) const;

  std::string_view bytes_;
  Form form_ = Form::kLatin1;
  std::size_t at_ = 0;        // byte offset of the character at `position_`
  std::size_t position_ = 0;  // decoded position
  bool identity_ = false;     // one byte per character
  // Walking the shifts: the next one not yet passed, and the sum of the
  // bytes beyond one of those passed.
  std::optional<SourceShifts::Reader> shifts_;
  bool more_shifts_ = false;
  std::size_t shift_position_ = 0;
  std::size_t shift_extra_ = 0;
  std::size_t shifted_ = 0;
};

}  // namespace kernova::api

#endif  // KERNOVA_API_TEXT_CODEC_H_
