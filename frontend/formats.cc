/*
 * Writes a summary's sentences and facts as plain text, TSV, indented JSON, one-line JSON Lines or
 * HTML, and holds the helpers these formats share. Sentence rows are made by callbacks handed to
 * write_rows_in_blocks or write_selected_rows with TwoThreads; each builds a row in a RowBytes and
 * puts it to a Sink, which turns bytes from the summary's charset into the one output_charset
 * chose. JsonWriter keeps a stack of open levels to place commas, line breaks and indentation,
 * while sentence rows bypass it with keys made ahead by sentence_keys. BlockHandoff is a bounded,
 * locked queue of byte blocks between a giving thread and a taking one.
 */
#include "frontend/formats.h"

#include <sched.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "frontend/html_format.h"

#ifndef KERNOVA_VERSION
#error "KERNOVA_VERSION must be defined by the build"
#endif

namespace kernova::frontend {
namespace {

// Backslash, tab, CR and LF become two-character escapes so a field never breaks its column or
// row; the runs between them go out whole, e.g. "a", a tab, "b" is put as "a", backslash-t, "b".
void put_tsv_field(std::string_view text, Sink& sink) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* escaped = nullptr;
    switch (text[i]) {
      case '\\':
        escaped = "\\\\";
        break;
      case '\t':
        escaped = "\\t";
        break;
      case '\r':
        escaped = "\\r";
        break;
      case '\n':
        escaped = "\\n";
        break;
      default:
        continue;
    }
    sink.put(text.substr(start, i - start));
    sink.put(escaped);
    start = i + 1;
  }
  sink.put(text.substr(start));
}

void write_text(const api::SummaryWalk& summary, const TwoThreads& two, Sink& sink) {
  // Only the extract is shown: the others are passed over.
  write_selected_rows(summary, {.places = false, .unselected_texts = false}, two, sink, [](std::size_t) {
    // Each selected sentence's text goes out unescaped on a line of its own, so a sentence holding
    // a line break spans lines.
    return [](std::size_t, const api::SentenceResult& sentence, Sink& out) {
      out.put(sentence.text);
      out.put('\n');
    };
  });
}

void write_tsv(const api::SummaryWalk& summary, const TwoThreads& two, Sink& sink) {
  // The seven header columns match each row's fields in order.
  sink.put("index\tinput\twords\tscore\tselected\tgist\tsentence\n");
  write_rows_in_blocks(summary, {.places = false}, two, sink, [](std::size_t) {
    // Each call of the outer lambda makes a row writer with its own RowBytes, which gathers the
    // numeric fields until put_to; the text is then escaped straight into `out`.
    return [row = RowBytes()](std::size_t i, const api::SentenceResult& s, Sink& out) mutable {
      row.number(i);
      row.add('\t');
      row.number(s.input);
      row.add('\t');
      row.number(s.words);
      row.add('\t');
      row.score(s.score, false);
      row.add(s.selected ? "\t1\t" : "\t0\t");
      row.add(s.gist ? "1\t" : "0\t");
      row.put_to(out);
      put_tsv_field(s.text, out);
      out.put('\n');
    };
  });
}

// kOnes has 0x01 in every byte and kHigh 0x80 in every byte, for tests on eight bytes at once.
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHigh = kOnes * 0x80;

// Whether any of the eight bytes of `x` needs an escape in a JSON string:
// a byte below 0x20 or equal to '"' or '\\' (the usual tests for a zero
// byte and a byte below a bound, exact for telling whether there is one).
bool any_to_escape(std::uint64_t x) {
  const auto zero_byte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  // Exclusive-or with a repeated quote or backslash turns those bytes to zero for zero_byte. A
  // byte of 0x80 or more is never flagged, since ~x clears its high bit; such bytes need no
  // escape.
  return (((x - kOnes * 0x20) & ~x & kHigh) | zero_byte(x ^ (kOnes * '"')) | zero_byte(x ^ (kOnes * '\\'))) != 0;
}

// A JSON object written member by member, on several indented lines or
// (for jsonl) on one.
class JsonWriter {
 public:
  JsonWriter(Sink& sink, bool pretty) : sink_(sink), pretty_(pretty), utf8_out_(sink.to() == Charset::kUtf8) {
    // Deeper than any object written.
    levels_.reserve(8);
  }

  // The name of the next member (with its separator from the last one),
  // put in one piece after the line break of a broken level.
  void key(std::string_view name) {
    char text[40];
    // A long name is put in pieces through ascii instead of through the buffer.
    if (name.size() + 5 > sizeof text) {
      next_item();
      ascii("\"");
      ascii(name);
      ascii(pretty_ ? "\": " : "\":");
      return;
    }
    std::size_t used = 0;
    const std::string_view separator = next_separator();
    // In a broken level of pretty output the comma ends the previous line and the name starts the
    // next, indented: "a": 1, then a line break and blanks before "b": .
    if (levels_.back().broken && pretty_) {
      if (!separator.empty()) ascii(separator);
      newline();
    } else if (!separator.empty()) {
      // (An empty view may hold no address, which memcpy must not get.)
      std::memcpy(text, separator.data(), separator.size());
      used = separator.size();
    }
    text[used++] = '"';
    if (!name.empty()) std::memcpy(text + used, name.data(), name.size());
    used += name.size();
    text[used++] = '"';
    text[used++] = ':';
    if (pretty_) text[used++] = ' ';
    ascii(std::string_view(text, used));
  }
  // The bytes go to the sink as they are, unquoted; write_json uses it for context.id.
  void raw(std::string_view value) { sink_.put(value); }
  // ASCII text such as a number or null, the same in every encoding but
  // UTF-16 (which JSON is never written in).
  void ascii(std::string_view value) {
    if (utf8_out_) {
      sink_.put_converted(value);
    } else {
      sink_.put(value);
    }
  }
  // Text in the summary's encoding.
  void string(std::string_view value) { put_json_string(value, sink_); }
  // Text from elsewhere (names, the query, the version).
  void outside_string(std::string_view value) { put_json_string(valid_utf8(value), sink_, true); }
  void boolean(bool value) { ascii(value ? "true" : "false"); }
  void number(std::int64_t value) { put_number(value); }
  void size(std::size_t value) { put_number(value); }

  // An object or an array; `broken` puts its items on lines of their own
  // when pretty.
  void open(char bracket, bool broken) {
    ascii(std::string_view(&bracket, 1));
    // A new level starts with `first` set, so its first item gets no separator.
    levels_.push_back({broken, true});
  }
  void close(char bracket) {
    const Level level = levels_.back();
    levels_.pop_back();
    // After pop_back, newline indents to the enclosing level, so the bracket lines up with the
    // line that opened it; a level with no item closes at once, as [] or {}.
    if (level.broken && pretty_ && !level.first) newline();
    ascii(std::string_view(&bracket, 1));
  }
  // Notes that the innermost array got items written beside this writer.
  void items_written() { levels_.back().first = false; }
  // The blanks that indent an item of the innermost array.
  std::size_t item_indent() const { return 2 * levels_.size(); }
  bool pretty() const { return pretty_; }

  // Before an array's item.
  void next_item() {
    // Takes and clears the level's first flag, as key does, so every item after the first gets a
    // comma.
    const std::string_view separator = next_separator();
    if (!separator.empty()) ascii(separator);
    if (levels_.back().broken && pretty_) newline();
  }

 private:
  struct Level {
    bool broken;
    bool first;
  };
  // What comes between the innermost level's last item and the next (none
  // before its first), but for a line break.
  std::string_view next_separator() {
    Level& level = levels_.back();
    const bool first = level.first;
    level.first = false;
    if (first) return {};
    return pretty_ && !level.broken ? ", " : ",";
  }
  void newline() {
    ascii("\n");
    constexpr std::string_view kSpaces = "                                ";
    // Put in chunks of at most 32 blanks from kSpaces, so any depth works.
    for (std::size_t indent = 2 * levels_.size(); indent > 0;) {
      const std::size_t take = std::min(indent, kSpaces.size());
      ascii(kSpaces.substr(0, take));
      indent -= take;
    }
  }
  template <typename Number>
  void put_number(Number value) {
    // The digits std::to_string gives, without a string to hold them.
    char digits[24];
    const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    ascii(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }

  Sink& sink_;
  bool pretty_;
  bool utf8_out_;  // the sink writes UTF-8
  std::vector<Level> levels_;
};

void write_options(const SummarizeOptions& options, JsonWriter& json) {
  const api::SummaryOptions& summary = options.summary;
  json.open('{', false);
  // The order must match the alternatives of summary.length: only the key at the variant's index
  // gets a value, the other three null.
  const char* const kLengths[] = {"rate", "keep", "words", "sentences"};
  for (std::size_t i = 0; i < std::size(kLengths); ++i) {
    json.key(kLengths[i]);
    if (summary.length.index() != i) {
      json.ascii("null");
    } else if (const auto* rate = std::get_if<api::Rate>(&summary.length)) {
      json.ascii(float_text(rate->value, true));
    } else if (const auto* share = std::get_if<api::Share>(&summary.length)) {
      // A share is written as the float of its fraction, e.g. 1/4 as 0.25.
      json.ascii(float_text(
          static_cast<float>(static_cast<double>(share->numerator) / static_cast<double>(share->denominator)),
          true));
    } else if (const auto* words = std::get_if<api::MaxWords>(&summary.length)) {
      json.number(words->words);
    } else if (const auto* sentences = std::get_if<api::MaxSentences>(&summary.length)) {
      json.number(sentences->sentences);
    }
  }
  json.key("query");
  if (summary.query) {
    json.outside_string(*summary.query);
  } else {
    json.ascii("null");
  }
  json.key("condense");
  json.boolean(summary.condense);
  json.key("average");
  json.boolean(summary.average);
  json.key("language");
  json.string(language_code(summary.read.language));
  json.key("wrap");
  // An unwrap request is reported as paragraphs whatever wrap was set.
  json.string(wrap_name(summary.read.unwrap ? api::Wrap::kParagraphs : summary.read.wrap));
  json.key("encoding");
  json.string(encoding_name(summary.read.encoding));
  json.key("output_encoding");
  json.string(options.output_encoding == OutputEncoding::kInput ? "input" : "utf8");
  json.close('}');
}

// Each sentence's object as JsonWriter writes it, its members up to the
// text made in place: what comes before each value, made once for a
// thread's runs of one layout (JSON's, indented by `indent`, or JSON
// Lines') and kept.
struct SentenceKeys {
  std::string first_start;  // before the index of the first sentence
  std::string start;        // before that of the others
  std::array<std::string, 8> members;
};

// One cache per thread and per layout, reused while the indent matches and made anew when it
// changes; a returned reference stays good until a call on the same thread with the same layout
// and another indent.
const SentenceKeys& sentence_keys(bool pretty, std::size_t indent) {
  thread_local std::optional<std::pair<std::size_t, SentenceKeys>> made[2];
  auto& keys = made[pretty ? 1 : 0];
  if (keys && keys->first == indent) return keys->second;
  const std::string colon = pretty ? "\": " : "\":";
  // Made aside, so that a failure leaves nothing half made.
  SentenceKeys to_make;
  // Pretty rows start on a new line: for indent 4 the first start is a line break, four blanks and
  // {"index": , and `start` puts a comma before that.
  if (pretty) {
    to_make.first_start.assign(1, '\n');
    to_make.first_start.append(indent, ' ');
  }
  to_make.first_start += "{\"index";
  to_make.first_start += colon;
  to_make.start = "," + to_make.first_start;
  constexpr std::string_view kMembers[] = {"input", "offset",   "length", "words",
                                           "score", "selected", "gist",   "text"};
  for (std::size_t k = 0; k < to_make.members.size(); ++k) {
    std::string& member = to_make.members[k];
    // Each member key carries the comma before it, and a blank after it when pretty.
    member = pretty ? ", \"" : ",\"";
    member += kMembers[k];
    member += colon;
  }
  return keys.emplace(indent, std::move(to_make)).second;
}

void write_json(const api::SummaryWalk& summary, const FormatContext& context, bool pretty,
                const TwoThreads& two, Sink& sink) {
  JsonWriter json(sink, pretty);
  json.open('{', true);
  // context.id goes in unquoted via raw, so it must already be a JSON value.
  if (context.id) {
    json.key("id");
    json.raw(*context.id);
  }
  json.key("version");
  json.string(KERNOVA_VERSION);
  json.key("method");
  json.string(method_name(context.options.summary.method));
  json.key("language");
  json.string(language_code(summary.language));
  json.key("options");
  // The text from options_json is made through a UTF-8 to UTF-8 sink and put as already converted,
  // so it serves only a UTF-8 sink; otherwise the options are written anew.
  if (context.options_json.empty() || sink.to() != Charset::kUtf8) {
    write_options(context.options, json);
  } else {
    sink.put_converted(context.options_json);
  }
  json.key("inputs");
  json.open('[', true);
  for (std::size_t i = 0; i < context.names.size(); ++i) {
    json.next_item();
    json.open('{', false);
    json.key("name");
    json.outside_string(context.names[i]);
    if (context.line) {
      json.key("line");
      json.size(*context.line);
    }
    // Every name gets an object, but encoding, wrap and bom only when the summary has an InputInfo
    // at that index.
    if (i < summary.inputs.size()) {
      const api::InputInfo& input = summary.inputs[i];
      json.key("encoding");
      json.string(encoding_name(input.encoding));
      json.key("wrap");
      json.string(wrap_name(input.wrap));
      json.key("bom");
      json.boolean(input.byte_order_mark);
    }
    json.close('}');
  }
  json.close(']');
  json.key("encoding");
  // Any encoding other than UTF-8 is reported as latin1.
  json.string(summary.encoding == api::Encoding::kUtf8 ? "utf8" : "latin1");
  json.key("threshold");
  json.ascii(float_text(summary.threshold, true));
  json.key("size_text");
  json.number(summary.size_text);
  json.key("size_extract");
  json.number(summary.size_extract);
  json.key("extract_words");
  json.number(summary.extract_words());
  json.key("gist_stems");
  json.open('[', false);
  for (const std::string& stem : summary.gist_stems) {
    json.next_item();
    json.string(stem);
  }
  json.close(']');
  json.key("sentences");
  json.open('[', true);
  // Made for the indent of this array's items, so the rows line up with JsonWriter's own layout.
  const SentenceKeys& keys = sentence_keys(json.pretty(), json.item_indent());
  const std::string& first_start = keys.first_start;
  const std::string& start = keys.start;
  const auto& members = keys.members;
  // Rows go into the sink outside JsonWriter, started by first_start for index 0 and by start
  // after it, e.g. compact rows read {"index":0,"input":...}.
  write_rows_in_blocks(summary, {}, two, sink, [&](std::size_t) {
    return [&, row = RowBytes()](std::size_t i, const api::SentenceResult& s, Sink& out) mutable {
      row.add(i > 0 ? start : first_start);
      row.number(i);
      row.add(members[0]);
      row.number(s.input);
      row.add(members[1]);
      row.number(s.offset);
      row.add(members[2]);
      row.number(s.length);
      row.add(members[3]);
      row.number(s.words);
      row.add(members[4]);
      row.score(s.score, true);
      row.add(members[5]);
      row.add(s.selected ? std::string_view("true") : std::string_view("false"));
      row.add(members[6]);
      row.add(s.gist ? std::string_view("true") : std::string_view("false"));
      row.add(members[7]);
      row.put_to(out);
      put_json_string(s.text, out);
      out.put('}');
    };
  });
  // Tells the writer the array holds rows, so the closing bracket gets its own line when pretty.
  if (summary.size() > 0) json.items_written();
  json.close(']');
  json.close('}');
  // The line end closes the indented document, or ends the single line of a JSON Lines record.
  sink.put('\n');
}

}  // namespace

// Pretty only for kJson. write_options opens an unbroken object, so the text stays on one line and
// only its separators differ between layouts.
std::string options_json(const SummarizeOptions& options, OutputFormat format) {
  StringSink sink(Charset::kUtf8, Charset::kUtf8);
  JsonWriter json(sink, format == OutputFormat::kJson);
  write_options(options, json);
  return sink.take();
}

std::string_view method_name(api::Method method) {
  // Any method but centroid is named classic.
  return method == api::Method::kCentroid ? "centroid" : "classic";
}

std::string_view language_code(api::Language language) {
  for (const api::LanguageInfo& info : api::languages()) {
    if (info.language == language) return info.code;
  }
  // A language not listed by api::languages() is named auto.
  return "auto";
}

std::string_view encoding_name(api::Encoding encoding) {
  switch (encoding) {
    case api::Encoding::kAutomatic:
      return "auto";
    case api::Encoding::kLatin1:
      return "latin1";
    case api::Encoding::kUtf8:
      return "utf8";
    case api::Encoding::kUtf16:
      return "utf16";
  }
  // Reached only for a value outside the enumerators; the same holds for wrap_name's last return.
  return "auto";
}

std::string_view wrap_name(api::Wrap wrap) {
  switch (wrap) {
    case api::Wrap::kLines:
      return "lines";
    case api::Wrap::kParagraphs:
      return "paragraphs";
    case api::Wrap::kAuto:
      return "auto";
  }
  return "lines";
}

// The shortest form that reads back as the same float; JSON gets null for infinities and NaN,
// which it cannot hold, while other output keeps to_chars' text.
std::string float_text(float value, bool json) {
  if (json && !std::isfinite(value)) return "null";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

void RowBytes::score(float value, bool json) {
  if (json && !std::isfinite(value)) {
    add("null");
  } else if (value >= 0.0f && value < 100000.0f && value == static_cast<float>(static_cast<int>(value)) &&
             !std::signbit(value)) {
    // The classic method's scores are mostly whole numbers. Below 100000
    // the shortest form of one is its digits (no exponent is shorter):
    // written so, without the search for the shortest form.
    number(static_cast<int>(value));
  } else {
    ended_at(std::to_chars(bytes_ + size_, bytes_ + kRoom, value).ptr);
  }
}

bool BlockHandoff::give(std::string bytes) {
  std::unique_lock lock(mutex_);
  // Waits while kMostHeld blocks are queued, which bounds the memory held, and gives up with false
  // once stop was called.
  changed_.wait(lock, [this] { return stopped_ || blocks_.size() < kMostHeld; });
  if (stopped_) return false;
  blocks_.push_back(std::move(bytes));
  changed_.notify_all();
  return true;
}

bool BlockHandoff::take(std::string& bytes) {
  std::unique_lock lock(mutex_);
  // A failure ends the wait, but blocks still queued are taken first; false comes only when none
  // is left and a failure was recorded.
  changed_.wait(lock, [this] { return !blocks_.empty() || failure_; });
  if (blocks_.empty()) return false;
  bytes = std::move(blocks_.front());
  blocks_.pop_front();
  changed_.notify_all();
  return true;
}

void BlockHandoff::stop() {
  const std::lock_guard lock(mutex_);
  stopped_ = true;
  // Wakes a giver waiting for room so it returns false.
  changed_.notify_all();
}

void BlockHandoff::fail(std::exception_ptr failure) {
  const std::lock_guard lock(mutex_);
  failure_ = std::move(failure);
  // Wakes a taker waiting on an empty queue.
  changed_.notify_all();
}

void BlockHandoff::rethrow_failure() {
  const std::lock_guard lock(mutex_);
  // Throws on the calling thread the exception recorded by fail, if any.
  if (failure_) std::rethrow_exception(failure_);
}

bool several_processors() {
  cpu_set_t set;
  // When the affinity cannot be read, several processors are assumed.
  return ::sched_getaffinity(0, sizeof set, &set) != 0 || CPU_COUNT(&set) > 1;
}

Charset summary_charset(const api::SummaryWalk& summary) {
  return summary.encoding == api::Encoding::kUtf8 ? Charset::kUtf8 : Charset::kLatin1;
}

Charset output_charset(const api::SummaryWalk& summary, const FormatContext& context) {
  const OutputFormat format = context.options.format;
  const bool plain = format == OutputFormat::kText || format == OutputFormat::kTsv;
  // JSON, JSON Lines and HTML are always UTF-8; text and TSV follow the inputs only with
  // --output-encoding input.
  if (!plain || context.options.output_encoding == OutputEncoding::kUtf8) return Charset::kUtf8;
  if (summary.encoding != api::Encoding::kUtf8) return Charset::kLatin1;
  // UTF-16 when every input was, in one byte order (its byte-order mark's).
  std::optional<Charset> utf16;
  // E.g. two inputs both starting FF FE give UTF-16 LE; one LE and one BE, any UTF-8 or Latin-1
  // input, a missing text, or no input at all give UTF-8.
  for (std::size_t i = 0; i < summary.inputs.size(); ++i) {
    if (i >= context.texts.size()) return Charset::kUtf8;
    const Charset order = input_charset(summary.inputs[i], context.texts[i]);
    if (order == Charset::kUtf8 || order == Charset::kLatin1 || (utf16 && *utf16 != order))
      return Charset::kUtf8;
    utf16 = order;
  }
  return utf16.value_or(Charset::kUtf8);
}

Charset input_charset(const api::InputInfo& input, std::string_view start) {
  if (input.encoding == api::Encoding::kLatin1) return Charset::kLatin1;
  // The byte order is read from the mark's first byte: FF means little-endian, anything else
  // big-endian; fewer than two bytes give UTF-8.
  if (input.encoding != api::Encoding::kUtf16 || start.size() < 2) return Charset::kUtf8;
  return start[0] == '\xFF' ? Charset::kUtf16Le : Charset::kUtf16Be;
}

std::string reading_note(const std::string& name, api::Language language, const api::InputInfo& input,
                         const api::ReadOptions& asked, bool several) {
  // An empty name or "-" is standard input. A file read with every setting automatic gives e.g.
  // "kernova: a.txt: language CODE (chosen), wrap lines (chosen), encoding utf8 (chosen)".
  std::string note = "kernova: " + (name.empty() || name == "-" ? std::string("standard input") : name) +
                     ": language " + std::string(language_code(language));
  if (asked.language == api::Language::kAutomatic) {
    note += several ? " (chosen from all the texts)" : " (chosen)";
  }
  // Any wrap but paragraphs is told as lines.
  note += input.wrap == api::Wrap::kParagraphs ? ", wrap paragraphs" : ", wrap lines";
  if (asked.wrap == api::Wrap::kAuto && !asked.unwrap) note += " (chosen)";
  note += ", encoding " + std::string(encoding_name(input.encoding));
  if (asked.encoding == api::Encoding::kAutomatic) note += " (chosen)";
  if (input.byte_order_mark) note += ", after a byte-order mark";
  return note + "\n";
}

void write_summary(const api::SummaryWalk& summary, OutputFormat format, const FormatContext& context,
                   Sink& sink, const TwoThreads& two) {
  switch (format) {
    case OutputFormat::kText:
      write_text(summary, two, sink);
      break;
    case OutputFormat::kTsv:
      write_tsv(summary, two, sink);
      break;
    case OutputFormat::kJson:
      // JSON is indented; JSON Lines is the same document on one line.
      write_json(summary, context, true, two, sink);
      break;
    case OutputFormat::kJsonl:
      write_json(summary, context, false, two, sink);
      break;
    case OutputFormat::kHtml:
      write_html(summary, context, two, sink);
      break;
  }
}

void write_summary_to(const api::SummaryWalk& summary, const FormatContext& context, const std::string& output,
                      base::Naming naming, std::FILE* out) {
  const Charset from = summary_charset(summary);
  const Charset to = output_charset(summary, context);
  // An empty output name means the given stream; either sink gets finish once everything is
  // written.
  if (output.empty()) {
    StreamSink sink(out, from, to);
    write_summary(summary, context.options.format, context, sink);
    sink.finish();
  } else {
    FileSink sink(output, naming, from, to);
    write_summary(summary, context.options.format, context, sink);
    sink.finish();
  }
}

void put_json_string(std::string_view text, Sink& sink, bool converted) {
  // A short text of plain ASCII (a stem, a name of an option's value) is
  // the same bytes in the sink's encoding, UTF-16 aside: put at once with
  // its quotes, told plain eight bytes at a time (padded with blanks).
  if (constexpr std::size_t kShort = 30;
      text.size() <= kShort && (sink.to() == Charset::kUtf8 || sink.to() == Charset::kLatin1)) {
    // One byte for the opening quote, up to 30 of text, and eight blanks so the last eight-byte
    // read stays in the buffer; the closing quote then overwrites the first blank.
    char quoted[1 + kShort + 8];
    const std::uint64_t blanks = kOnes * ' ';
    if (!text.empty()) std::memcpy(quoted + 1, text.data(), text.size());
    std::memcpy(quoted + 1 + text.size(), &blanks, sizeof blanks);
    bool plain = true;
    for (std::size_t i = 0; i < text.size() && plain; i += 8) {
      std::uint64_t x;
      std::memcpy(&x, quoted + 1 + i, sizeof x);
      // Plain means every byte below 0x80 and none to escape; such ASCII is the same bytes in
      // UTF-8 and Latin-1, so it goes out as already converted.
      plain = (x & kHigh) == 0 && !any_to_escape(x);
    }
    if (plain) {
      quoted[0] = '"';
      quoted[text.size() + 1] = '"';
      sink.put_converted(std::string_view(quoted, text.size() + 2));
      return;
    }
  }
  constexpr char kHex[] = "0123456789abcdef";
  const auto put = [&](std::string_view bytes) {
    if (converted) {
      sink.put_converted(bytes);
    } else {
      sink.put(bytes);
    }
  };
  sink.put('"');
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Skips eight bytes at a time while none needs an escape, then checks byte by byte.
    for (std::uint64_t x; i + 8 <= text.size(); i += 8) {
      std::memcpy(&x, text.data() + i, sizeof x);
      if (any_to_escape(x)) break;
    }
    if (i == text.size()) break;
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    // Bytes of 0x80 and over stay in the run: JSON needs no escape for them.
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
    // The run before the byte goes out through put, converted or not as asked; the escape itself
    // is ASCII.
    put(text.substr(start, i - start));
    start = i + 1;
    switch (byte) {
      case '"':
        sink.put("\\\"");
        break;
      case '\\':
        sink.put("\\\\");
        break;
      case '\n':
        sink.put("\\n");
        break;
      case '\r':
        sink.put("\\r");
        break;
      case '\t':
        sink.put("\\t");
        break;
      default: {
        const char escape[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
        sink.put(std::string_view(escape, sizeof escape));
      }
    }
  }
  put(text.substr(start));
  sink.put('"');
}

// Text that is not valid UTF-8 is read whole as Latin-1, one character a byte, e.g. a lone 0xE9
// becomes C3 A9.
std::string valid_utf8(std::string_view text) {
  if (is_utf8(text)) return std::string(text);
  StringSink sink(Charset::kLatin1, Charset::kUtf8);
  sink.put(text);
  return sink.bytes();
}

// The quoted JSON string in UTF-8, with `text` read as UTF-8 or as Latin-1 as `utf8` says.
std::string json_string(std::string_view text, bool utf8) {
  StringSink sink(utf8 ? Charset::kUtf8 : Charset::kLatin1, Charset::kUtf8);
  put_json_string(text, sink);
  return sink.bytes();
}

}  // namespace kernova::frontend
