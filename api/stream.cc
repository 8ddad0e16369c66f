// TextProbe and SentenceStream: the automatic choices and the splitting of
// a text that comes in pieces.
//
// The stream splits the text in units of whole lines (kParagraphs: of whole
// paragraphs, each ending with a blank line). The splitter never looks
// across a line end, and unwrapping never joins across a blank line, so
// the units split as the whole text does.
#include <algorithm>
#include <optional>
#include <string>

#include "api/languages.h"
#include "api/splitting.h"
#include "api/text_codec.h"
#include "api/text_traits.h"
#include "kernova/kernova.hpp"

namespace kernova::api {
namespace {

// A text's first bytes are kept until there are this many, which tells
// every byte-order mark.
constexpr std::size_t kStartBytes = 3;

bool is_automatic(const ReadOptions& options) {
  return options.encoding == Encoding::kAutomatic || options.language == Language::kAutomatic ||
         (!options.unwrap && options.wrap == Wrap::kAuto);
}

// Finds the complete lines of a buffer that grows at its end and loses
// whole lines at its start, looking at each byte once (a line longer than
// many pieces is not searched again with every piece).
class LineFinder {
 public:
  // The end of the line that starts at `from`, or npos while it is not
  // complete.
  std::size_t end_of_line(std::string_view buffer, std::size_t from, Form form) {
    const std::size_t end = line_end_after(buffer, std::max(from, searched_), form);
    if (end != std::string_view::npos) {
      searched_ = end;
    } else {
      // A UTF-16 buffer starts at a code unit: so does every even place.
      searched_ =
          form == Form::kUtf16Le || form == Form::kUtf16Be ? buffer.size() & ~std::size_t{1} : buffer.size();
    }
    return end;
  }
  // The buffer's first `size` bytes are gone.
  void dropped(std::size_t size) { searched_ -= size; }

 private:
  std::size_t searched_ = 0;  // no line end lies between the line asked about and here
};

InputInfo info_of(const Reading& reading, Wrap wrap) {
  return InputInfo{.encoding = encoding_of(reading.form), .wrap = wrap, .byte_order_mark = reading.mark > 0};
}

}  // namespace

struct TextProbe::State {
  ReadOptions options;
  std::string pending;             // bytes of the line not yet complete
  std::size_t offset = 0;          // of pending[0] in the text
  bool started = false;            // the start of the text is behind
  std::optional<Reading> reading;  // empty: ISO 8859-1 or UTF-8, not yet known
  // [0]: the reading chosen, or ISO 8859-1 while undecided; [1]: UTF-8
  // while undecided and the text so far is valid UTF-8.
  WrapJudge judges[2];
  LanguageCounter counters[2];
  bool utf8_valid = true;
  bool high_byte = false;
  std::size_t utf8_mark = 0;  // undecided: a UTF-8 mark starts the text
  LineFinder finder;

  void look_at(std::string_view reading_bytes, int which) {
    judges[which].add_line(reading_bytes);
    if (options.language == Language::kAutomatic && !counters[which].full()) {
      counters[which].add_text(reading_bytes);
    }
  }

  void line(std::string_view bytes) {
    if (reading) {
      look_at(decode_as(bytes, reading->form, offset).text, 0);
      return;
    }
    look_at(bytes, 0);  // ISO 8859-1 text is its own reading (CRs are blanks)
    if (!utf8_valid) return;
    std::string_view utf8_bytes = bytes;
    if (utf8_mark > 0 && offset == 0) utf8_bytes.remove_prefix(utf8_mark);
    bool high = false;
    for (char c : bytes) high = high || static_cast<unsigned char>(c) >= 0x80;
    if (!high) {
      look_at(utf8_bytes, 1);
      return;
    }
    high_byte = true;
    if (first_invalid_utf8(utf8_bytes)) {
      utf8_valid = false;
      return;
    }
    look_at(decode_as(utf8_bytes, Form::kUtf8).text, 1);
  }

  void start() {
    started = true;
    reading = reading_by_start(pending, options.encoding);
    if (reading) {
      pending.erase(0, reading->mark);
      offset = reading->mark;
    } else {
      utf8_mark = utf8_mark_size(pending);
    }
  }

  Form form() const { return reading ? reading->form : Form::kLatin1; }

  void lines() {
    std::size_t from = 0;
    for (;;) {
      const std::size_t end = finder.end_of_line(pending, from, form());
      if (end == std::string::npos) break;
      line(std::string_view(pending).substr(from, end - from));
      offset += end - from;
      from = end;
    }
    pending.erase(0, from);
    finder.dropped(from);
  }
};

TextProbe::TextProbe(const ReadOptions& options) : state_(std::make_unique<State>()) {
  state_->options = options;
}
TextProbe::~TextProbe() = default;
TextProbe::TextProbe(TextProbe&&) noexcept = default;
TextProbe& TextProbe::operator=(TextProbe&&) noexcept = default;

void TextProbe::feed(std::string_view bytes) {
  State& s = *state_;
  s.pending.append(bytes);
  if (!s.started) {
    if (s.pending.size() < kStartBytes) return;
    s.start();
  }
  s.lines();
}

ReadOptions TextProbe::finish() {
  State& s = *state_;
  if (!s.started) s.start();
  s.lines();
  if (!s.pending.empty()) {
    s.line(s.pending);
    s.offset += s.pending.size();
    s.pending.clear();
  }
  int which = 0;
  ReadOptions decided = s.options;
  if (s.reading) {
    decided.encoding = encoding_of(s.reading->form);
  } else if (s.utf8_valid && s.high_byte) {
    decided.encoding = Encoding::kUtf8;
    which = 1;
  } else {
    decided.encoding = Encoding::kLatin1;
  }
  if (s.options.unwrap) {
    decided.wrap = Wrap::kParagraphs;
  } else if (s.options.wrap == Wrap::kAuto) {
    decided.wrap = s.judges[which].hard_wrapped() ? Wrap::kParagraphs : Wrap::kLines;
  }
  decided.unwrap = false;
  if (s.options.language == Language::kAutomatic) decided.language = s.counters[which].language();
  return decided;
}

struct SentenceStream::State {
  ReadOptions options;
  bool automatic = false;  // the whole text is kept until finish()
  std::string buffer;      // bytes not yet split
  std::size_t offset = 0;  // of buffer[0] in the text
  bool started = false;
  Reading reading;
  Wrap wrap = Wrap::kLines;
  bool spent = false;

  void describe(Sentences& out) const {
    out.encoding = reading.form == Form::kLatin1 ? Encoding::kLatin1 : Encoding::kUtf8;
    out.language = options.language;
    out.wrap = wrap;
    out.input = info_of(reading, wrap);
  }

  void start() {
    started = true;
    reading = *reading_by_start(buffer, options.encoding);
    buffer.erase(0, reading.mark);
    offset = reading.mark;
    wrap = options.unwrap ? Wrap::kParagraphs : options.wrap;
  }

  // Splits buffer[0, end) and drops it.
  void split_unit(std::size_t end, Sentences& out) {
    const std::string_view unit = std::string_view(buffer).substr(0, end);
    const language::Language& words = entry_of(options.language).words();
    SourceWalker walker(unit, reading.form);
    if (reading.form == Form::kLatin1 && wrap == Wrap::kLines && unit.find('\r') == std::string_view::npos) {
      // Nothing to decode: the splitter reads the bytes themselves.
      split_reading(words, unit, nullptr, walker, offset, out);
    } else {
      DecodedText decoded = decode_as(unit, reading.form, offset);
      if (wrap == Wrap::kParagraphs) unwrap_lines(decoded.text);
      split_decoded(words, decoded, walker, offset, out);
    }
    buffer.erase(0, end);
    offset += end;
    finder.dropped(end);
    line_start -= end;
    units_end = 0;
  }

  // Moves `units_end` to the end of the last unit that the buffer holds
  // whole: a line, or (kParagraphs) the lines up to a blank one.
  void find_units() {
    for (;;) {
      const std::size_t end = finder.end_of_line(buffer, line_start, reading.form);
      if (end == std::string::npos) return;
      if (wrap == Wrap::kLines ||
          is_blank_line_in(std::string_view(buffer).substr(line_start, end - line_start), reading.form)) {
        units_end = end;
      }
      line_start = end;
    }
  }

  LineFinder finder;
  std::size_t line_start = 0;  // of the first line not yet complete
  std::size_t units_end = 0;
};

SentenceStream::SentenceStream(const ReadOptions& options) : state_(std::make_unique<State>()) {
  state_->options = options;
  state_->automatic = is_automatic(options);
}
SentenceStream::~SentenceStream() = default;
SentenceStream::SentenceStream(SentenceStream&&) noexcept = default;
SentenceStream& SentenceStream::operator=(SentenceStream&&) noexcept = default;

void SentenceStream::feed(std::string_view bytes, Sentences& out) {
  State& s = *state_;
  if (s.spent) throw Error("the text could not be read before");
  s.buffer.append(bytes);
  if (s.automatic) return;
  try {
    if (!s.started) {
      if (s.buffer.size() < kStartBytes) return;
      s.start();
    }
    s.describe(out);
    s.find_units();
    if (s.units_end > 0) s.split_unit(s.units_end, out);
  } catch (...) {
    s.spent = true;
    throw;
  }
}

void SentenceStream::finish(Sentences& out) {
  State& s = *state_;
  if (s.spent) throw Error("the text could not be read before");
  s.spent = true;
  if (s.automatic) {
    Sentences whole = split(s.buffer, s.options);
    std::string().swap(s.buffer);
    out.encoding = whole.encoding;
    out.language = whole.language;
    out.wrap = whole.wrap;
    out.input = whole.input;
    for (std::size_t i = 0; i < whole.sentences.size(); ++i) {
      out.sentences.push_back(std::move(whole.sentences[i]));
      out.offsets.push_back(whole.offsets[i]);
    }
    return;
  }
  if (!s.started) s.start();
  s.describe(out);
  s.split_unit(s.buffer.size(), out);
}

}  // namespace kernova::api
