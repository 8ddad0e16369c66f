// The library interface (include/kernova/kernova.hpp) over the splitter, the
// stemmers and the summarizer.
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

#include "api/languages.h"
#include "api/splitting.h"
#include "api/summary_walk.h"
#include "api/text_codec.h"
#include "api/text_traits.h"
#include "base/lines.h"
#include "base/side_by_side.h"
#include "centroid/centroid.h"
#include "kernova/kernova.hpp"
#include "language/language.h"
#include "rouge/rouge.h"
#include "splitter/splitter.h"
#include "summarizer/method.h"
#include "summarizer/sentence_file.h"
#include "summarizer/summarize.h"

namespace kernova::api {
namespace {

// Applies to `decoded` the wrap `options` ask for (kAuto decided by the
// text); `info` tells what was done.
DecodedText read_text(DecodedText decoded, const ReadOptions& options, InputInfo& info) {
  info.encoding = encoding_of(decoded.reading.form);
  info.byte_order_mark = decoded.reading.mark > 0;
  info.wrap = resolve_wrap(options, decoded.text);
  if (info.wrap == Wrap::kParagraphs) unwrap_lines(decoded.text);
  return decoded;
}

DecodedText read_text(std::string_view bytes, const Reading& reading, const ReadOptions& options,
                      InputInfo& info) {
  return read_text(decode(bytes, reading), options, info);
}

DecodedText read_text(std::string_view bytes, const ReadOptions& options, InputInfo& info) {
  return read_text(bytes, choose_reading(bytes, options.encoding), options, info);
}

// What reading a text takes from its bytes before anything else: how they
// are read, and whether a CR is among them.
struct BytesLook {
  Reading reading;
  bool cr = false;
};

// Looks at `text` read as `encoding` asks; a large text's two halves on two
// threads. Throws like choose_reading.
BytesLook look_at_bytes(std::string_view text, Encoding encoding) {
  const bool scanned =
      encoding == Encoding::kUtf8 || (encoding == Encoding::kAutomatic && !reading_by_start(text, encoding));
  if (text.size() < kTwoRunsFrom || !scanned) {
    return BytesLook{choose_reading(text, encoding), text.find('\r') != std::string_view::npos};
  }
  // Cut after a line end: no UTF-8 sequence crosses it.
  const std::size_t cut = two_runs_cut(text);
  ByteScan scans[2];
  bool crs[2] = {false, false};
  const auto look = [&](std::size_t half, std::string_view bytes) {
    scans[half] = scan_bytes(bytes);
    crs[half] = bytes.find('\r') != std::string_view::npos;
  };
  base::side_by_side([&] { look(0, text.substr(0, cut)); }, [&] { look(1, text.substr(cut)); });
  return BytesLook{choose_reading(text, encoding, join_scans(scans[0], scans[1], cut)), crs[0] || crs[1]};
}

// Where a line of the sentence file lies in the decoded text.
struct Piece {
  std::size_t begin = 0;
  std::size_t size = 0;
};

// Every line of `sentence_file` is a piece of `text` in order, with only
// blanks, tabs and line ends between them (the splitter drops those in
// front of a sentence and adds nothing but line ends): calls
// `on_line(piece)` for each line, in order.
template <typename OnLine>
void locate_lines(std::string_view text, std::string_view sentence_file, OnLine&& on_line) {
  std::size_t cursor = 0;
  std::size_t line_start = 0;
  while (line_start < sentence_file.size()) {
    const std::size_t line_end = std::min(sentence_file.find('\n', line_start), sentence_file.size());
    const std::size_t size = line_end - line_start;
    if (size > 0) {
      while (cursor < text.size() && (text[cursor] == ' ' || text[cursor] == '\t' || text[cursor] == '\n')) {
        ++cursor;
      }
    }
    if (text.substr(cursor, size) != sentence_file.substr(line_start, size)) {
      throw Error("internal error: a sentence is not a piece of its text");
    }
    on_line(Piece{cursor, size});
    cursor += size;
    line_start = line_end + 1;
  }
}

std::int64_t count_words(std::string_view sentence_file) {
  std::int64_t words = 0;
  summarizer::method::for_each_word(sentence_file, [&words](std::string_view) { ++words; });
  return words;
}

// floor(words * numerator / denominator), exactly, at most INT32_MAX.
std::int32_t share_of(std::int64_t words, const Share& share) {
  if (share.denominator == 0 || share.numerator == 0 || share.numerator > share.denominator) {
    throw Error("the share of words kept must be above 0 and at most 1");
  }
  __extension__ using Wide = unsigned __int128;
  const Wide size =
      static_cast<Wide>(static_cast<std::uint64_t>(words)) * share.numerator / share.denominator;
  return static_cast<std::int32_t>(std::min<Wide>(size, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t words_limit(std::int64_t words) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(words, 0, std::numeric_limits<std::int32_t>::max()));
}

// The query as the summarizer reads it: ISO 8859-1, characters beyond it
// as non-word bytes.
std::string read_query(const std::string& query, Encoding encoding) {
  try {
    return decode(query, encoding).text;
  } catch (const Error& error) {
    throw Error(std::string("the query is ") + error.what());
  }
}

// Converts a text the summary keeps as ISO 8859-1 to the summary's encoding.
std::string in_encoding(std::string_view latin1, bool utf8) {
  if (!utf8) return std::string(latin1);
  std::string out;
  append_utf8(latin1, out);
  return out;
}

// The texts as the splitter reads them (step 1 of `summarize`).
struct ReadTexts {
  std::vector<DecodedText> decoded;
  // What the splitter reads of each text: the decoded copy, or the text
  // itself when reading changes nothing (ISO 8859-1 without CR, lines
  // kept).
  std::vector<std::string_view> readings;
  std::vector<InputInfo> inputs;
  std::vector<bool> as_is;  // the reading is the text itself
  bool utf8 = false;        // some text was read as UTF-8 or UTF-16
};

// The walker from places in the reading of text `i` to places in its bytes,
// for places from `from` on.
SourceWalker walker_of(const ReadTexts& read, std::span<const std::string_view> texts, std::size_t i,
                       std::size_t from = 0) {
  if (read.as_is[i]) return SourceWalker(texts[i], Form::kLatin1);
  const DecodedText& decoded = read.decoded[i];
  if (decoded.reading.form == Form::kLatin1 || decoded.reading.form == Form::kUtf8) {
    return SourceWalker(decoded, from);
  }
  return SourceWalker(texts[i], decoded.reading.form, decoded.reading.mark);
}

// With `owned` (the texts `texts` view), a large text that reading
// changes is decoded in its own string, which is then the reading's:
// `texts[i]` no longer holds its bytes. `in_place` allows that (the gaps
// between sentences are then not read from the texts).
ReadTexts read_texts(std::span<const std::string_view> texts, std::vector<OwnedText>* owned, bool in_place,
                     const ReadOptions& options) {
  ReadTexts read;
  read.decoded.resize(texts.size());
  read.readings.resize(texts.size());
  read.inputs.resize(texts.size());
  read.as_is.resize(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    try {
      const BytesLook look = look_at_bytes(texts[i], options.encoding);
      const bool as_is =
          look.reading.form == Form::kLatin1 && !look.cr && resolve_wrap(options, texts[i]) == Wrap::kLines;
      read.as_is[i] = as_is;
      if (as_is) {
        read.readings[i] = texts[i];
        read.inputs[i] = InputInfo{};
      } else if (in_place && owned != nullptr && texts[i].size() >= kTwoRunsFrom &&
                 (*owned)[i].view().data() == texts[i].data() && (*owned)[i].view().size() == texts[i].size() &&
                 (look.reading.form == Form::kLatin1 || look.reading.form == Form::kUtf8)) {
        read.decoded[i] = read_text(decode_in_place((*owned)[i].take_string(i), look.reading), options, read.inputs[i]);
        read.readings[i] = read.decoded[i].text;
      } else {
        read.decoded[i] = read_text(texts[i], look.reading, options, read.inputs[i]);
        read.readings[i] = read.decoded[i].text;
      }
    } catch (const Error& error) {
      throw Error(error.what(), i);
    }
  }
  read.utf8 =
      std::any_of(read.decoded.begin(), read.decoded.end(), [](const DecodedText& d) { return d.utf8; });
  if (read.utf8) {
    // The sentences are written back from the decoded texts: every text
    // needs its own.
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (read.as_is[i]) {
        // Read as it is: ISO 8859-1 from its first byte.
        read.decoded[i] = read_text(texts[i], Reading{}, options, read.inputs[i]);
        read.readings[i] = read.decoded[i].text;
        read.as_is[i] = false;
      }
    }
  }
  return read;
}

// Places of sentences in their texts, in order, kept small for texts of
// many short sentences: each as its distance from the end of the one
// before in its text and its length, two variable-length numbers of seven
// bits a byte (". " takes two bytes), in blocks that are filled one after
// another, so that the log never moves to grow. The blocks double from
// 4 KiB up to 1 MiB: a summary of a few sentences keeps little.
class SpanLog {
 public:
  void add(SourceSpan span) {
    const std::uint64_t gap = span.offset - end_;
    if ((gap | span.length) < 0x80 && block_size_ - used_ >= 2) {
      // The usual place, two bytes in the room there is: put at once.
      std::uint8_t* const at = blocks_.back().get() + used_;
      at[0] = static_cast<std::uint8_t>(gap);
      at[1] = static_cast<std::uint8_t>(span.length);
      used_ += 2;
    } else {
      put(gap);
      put(span.length);
    }
    end_ = span.offset + span.length;
  }
  // The next text's sentences follow.
  void next_text() { end_ = 0; }
  // Adds the places of `other`, a log of later places of the same text
  // begun as a log of its own: the first is written again, as a distance
  // from the last place here, and the others' bytes are copied as they are.
  void append(const SpanLog& other) {
    if (other.blocks_.empty()) return;
    Reader reader(other);
    add(reader.next());
    std::size_t block = reader.block_;
    std::size_t at = reader.at_;
    for (std::size_t size = reader.block_size_; block < other.blocks_.size(); size = next_block_size(size)) {
      const std::size_t used = block + 1 == other.blocks_.size() ? other.used_ : size;
      put_bytes(other.blocks_[block].get() + at, used - at);
      ++block;
      at = 0;
    }
    end_ = other.end_;
  }

  class Reader {
   public:
    explicit Reader(const SpanLog& log) : log_(log) {}
    SourceSpan next() {
      const std::size_t offset = end_ + get();
      const std::size_t length = get();
      end_ = offset + length;
      return SourceSpan{offset, length};
    }
    void next_text() { end_ = 0; }

   private:
    friend class SpanLog;
    std::size_t get() {
      std::uint64_t value = 0;
      for (int shift = 0;; shift += 7) {
        if (at_ == block_size_) {
          ++block_;
          block_size_ = next_block_size(block_size_);
          at_ = 0;
        }
        const std::uint8_t byte = log_.blocks_[block_][at_++];
        value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80)) return static_cast<std::size_t>(value);
      }
    }
    const SpanLog& log_;
    std::size_t block_ = 0;
    std::size_t block_size_ = kFirstBlock;
    std::size_t at_ = 0;  // in the block
    std::size_t end_ = 0;
  };

 private:
  static constexpr std::size_t kFirstBlock = std::size_t{4} << 10;
  static std::size_t next_block_size(std::size_t size) { return std::min(2 * size, std::size_t{1} << 20); }

  void put(std::uint64_t value) {
    while (value >= 0x80) {
      put_byte(static_cast<std::uint8_t>(value | 0x80));
      value >>= 7;
    }
    put_byte(static_cast<std::uint8_t>(value));
  }
  void put_byte(std::uint8_t byte) {
    if (used_ == block_size_) {
      block_size_ = blocks_.empty() ? kFirstBlock : next_block_size(block_size_);
      blocks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(block_size_));
      used_ = 0;
    }
    blocks_.back()[used_++] = byte;
  }
  void put_bytes(const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
      if (used_ == block_size_) {
        put_byte(*bytes++);
        --size;
        continue;
      }
      const std::size_t take = std::min(size, block_size_ - used_);
      std::memcpy(blocks_.back().get() + used_, bytes, take);
      used_ += take;
      bytes += take;
      size -= take;
    }
  }
  std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
  std::size_t block_size_ = 0;  // of the last block
  std::size_t used_ = 0;        // of the last block
  std::size_t end_ = 0;
};

// The texts cut into sentences (step 2 of `summarize`): the sentence
// files, how many non-empty lines (sentences) they hold, and where each
// sentence lies in the bytes given. A UTF-8 run also keeps each
// sentence's place in its decoded text, to write it back.
struct SplitTexts {
  std::vector<std::string> sentence_files;
  // In place of `sentence_files` when they were spooled: a text's sentence
  // file may come in two stretches, one of each thread that split it.
  std::vector<summarizer::SentenceFile> spooled;
  std::vector<std::size_t> sentence_ends;  // per text: the sentences up to its end
  SpanLog spans;                           // per sentence
  SpanLog decoded_spans;                   // per sentence, UTF-8 runs only
  std::int64_t words = 0;                  // counted only when `count_words_too`
  std::vector<Gap> gaps;                   // per sentence, when asked for
};

// Notes in `gaps` the gap in front of each sentence of one text, given
// the sentences' places in turn.
class GapNotes {
 public:
  GapNotes(std::string_view text, std::vector<Gap>* gaps) : text_(text), gaps_(gaps) {}
  void add(SourceSpan place) {
    if (gaps_ == nullptr) return;
    gaps_->push_back(first_ ? Gap::kBlanks : gap_of(text_.substr(end_, place.offset - end_)));
    first_ = false;
    end_ = place.offset + place.length;
  }

 private:
  std::string_view text_;
  std::vector<Gap>* gaps_;
  bool first_ = true;
  std::size_t end_ = 0;
};

// With `owned` (the texts `texts` view), each text is given back once
// its sentences are located: nothing reads it afterwards.
SplitTexts split_texts(const language::Language& language, std::span<const std::string_view> texts,
                       std::vector<OwnedText>* owned, ReadTexts& read, bool count_words_too, Gaps gaps) {
  SplitTexts split;
  split.sentence_files.reserve(read.readings.size());
  std::size_t sentences = 0;
  for (std::size_t i = 0; i < read.readings.size(); ++i) {
    std::string file = splitter::segment_text(language, read.readings[i]);
    SourceWalker walker = walker_of(read, texts, i);
    split.spans.next_text();
    split.decoded_spans.next_text();
    GapNotes notes(texts[i], gaps == Gaps::kKept ? &split.gaps : nullptr);
    locate_lines(read.readings[i], file, [&](const Piece& piece) {
      if (piece.size == 0) return;
      const std::size_t offset = walker.source_of(piece.begin);
      const SourceSpan span{offset, walker.source_of(piece.begin + piece.size) - offset};
      split.spans.add(span);
      notes.add(span);
      if (read.utf8) split.decoded_spans.add(SourceSpan{piece.begin, piece.size});
      ++sentences;
    });
    split.sentence_ends.push_back(sentences);
    if (owned != nullptr) (*owned)[i].release(i);
    if (!read.utf8) {
      // ISO 8859-1 sentences are written as the summarizer keeps them: the
      // decoded copy can go.
      std::string().swap(read.decoded[i].text);
      read.readings[i] = {};
    }
    if (count_words_too) split.words += count_words(file);
    split.sentence_files.push_back(std::move(file));
  }
  if (!read.utf8) {
    // Nothing more is read from the decoded texts: with many small texts
    // their records are worth giving back before summarizing.
    std::vector<DecodedText>().swap(read.decoded);
    std::vector<std::string_view>().swap(read.readings);
  }
  return split;
}

// Sentence-file bytes written one after another to an unnamed temporary
// file, by one thread.
struct SpoolStream {
  std::shared_ptr<const FileDescriptor> file;
  std::uint64_t size = 0;  // bytes written so far
};

// A spool file could not be written.
struct SpoolFailure {};

// What splitting a stretch of a text gave: where its sentence-file bytes
// lie in the stream's file, and its sentences' places in the text read.
struct StretchSplit {
  std::uint64_t begin = 0;
  std::uint64_t size = 0;
  SpanLog places;
  SpanLog sources;  // the places in the text's own bytes, for a decoded text
  std::size_t sentences = 0;
  std::int64_t words = 0;  // counted only when asked to
};

// Splits reading[from, to), whole lines (or up to the text's end, when
// `last`), a piece of about `piece_bytes` at a time, writing each piece's
// sentences to `stream` as soon as they are located. The sentences are
// those segment_text gives: no rule looks across a line end. Throws
// SpoolFailure when a write fails.
void spool_stretch(const language::Language& language, std::string_view reading, std::size_t from,
                   std::size_t to, bool last, std::size_t piece_bytes, bool count_words_too,
                   SpoolStream& stream, StretchSplit& out) {
  splitter::Segmenter segmenter(language);
  std::string file;
  // The sentences' places, from `from` on, as places in the text read.
  struct Places final : splitter::PlaceSink {
    Places(std::size_t from, StretchSplit& out) : from(from), out(out) {}
    void add(splitter::Place place) override {
      out.places.add(SourceSpan{from + place.offset, place.length});
      ++out.sentences;
    }
    std::size_t from;
    StretchSplit& out;
  } places(from, out);
  // Writes the sentences split so far, whole ones, and empties `file`.
  struct Writes final : splitter::OutputDrain {
    Writes(bool count_words_too, SpoolStream& stream, StretchSplit& out)
        : count_words_too(count_words_too), stream(stream), out(out) {}
    void drain(std::string& file) override {
      if (count_words_too) out.words += count_words(file);
      if (!write_all(stream.file->get(), file)) throw SpoolFailure{};
      stream.size += file.size();
      out.size += file.size();
      file.clear();
    }
    void drain_sentence(std::string_view sentence) override {
      if (count_words_too) out.words += count_words(sentence);
      if (!write_all(stream.file->get(), sentence)) throw SpoolFailure{};
      stream.size += sentence.size();
      out.size += sentence.size();
    }
    bool count_words_too;
    SpoolStream& stream;
    StretchSplit& out;
  } writes(count_words_too, stream, out);
  // A piece's sentences hold its bytes, less some blanks, plus a line end
  // each. Those of a line longer than a piece are written as they come,
  // a piece's worth at a time.
  const std::size_t piece_size = std::max<std::size_t>(piece_bytes, 1);
  file.reserve(std::min(to - from, piece_size) + piece_size / 8 + 16);
  segmenter.drain_into(writes, piece_size);
  out.begin = stream.size;
  std::size_t at = from;
  do {
    std::size_t end = to;
    if (to - at > piece_size) {
      const std::size_t feed = reading.find('\n', at + piece_size - 1);
      if (feed < to) end = feed + 1;
    }
    if (last && end == to) {
      segmenter.finish_with(reading.substr(at, end - at), file, places);
    } else {
      segmenter.feed(reading.substr(at, end - at), file, places);
    }
    writes.drain(file);
    at = end;
  } while (at < to);
}

// Step 2 of `summarize` with the sentence files spooled: each text split
// as it is read, a large one in two stretches on two threads, and the
// texts given back (with `owned`) once all are split. Nothing when a
// spool file cannot be made or written: the texts are then all there.
std::optional<SplitTexts> spool_texts(const language::Language& language, std::span<const std::string_view> texts,
                                      std::vector<OwnedText>* owned, ReadTexts& read, bool count_words_too,
                                      std::size_t piece_bytes, Gaps gaps) {
  SpoolStream streams[2];
  for (SpoolStream& stream : streams) {
    FileDescriptor file = summarizer::unnamed_temporary_file();
    if (file.get() < 0) return std::nullopt;
    stream.file = std::make_shared<const FileDescriptor>(std::move(file));
  }
  SplitTexts split;
  std::size_t sentences = 0;
  try {
    for (std::size_t i = 0; i < read.readings.size(); ++i) {
      const std::string_view reading = read.readings[i];
      // The halves are cut after a line end, as segment_lines cuts them.
      const std::size_t cut = two_runs_cut(reading);
      StretchSplit halves[2];
      // The places in a decoded text, as places in the text's own bytes,
      // each half's on its own thread; the second half's walk starts near
      // the cut, not at the text's start.
      const auto find_sources = [&](StretchSplit& half, std::size_t from) {
        if (read.as_is[i]) return;
        SourceWalker walker = walker_of(read, texts, i, from);
        SpanLog::Reader places(half.places);
        for (std::size_t k = 0; k < half.sentences; ++k) {
          const SourceSpan place = places.next();
          const std::size_t offset = walker.source_of(place.offset);
          half.sources.add(SourceSpan{offset, walker.source_of(place.offset + place.length) - offset});
        }
      };
      const auto first = [&] {
        spool_stretch(language, reading, 0, cut, cut == reading.size(), piece_bytes, count_words_too, streams[0],
                      halves[0]);
        find_sources(halves[0], 0);
      };
      if (cut == reading.size()) {
        first();
      } else {
        base::side_by_side(first, [&] {
          spool_stretch(language, reading, cut, reading.size(), true, piece_bytes, count_words_too, streams[1],
                        halves[1]);
          find_sources(halves[1], cut);
        });
      }
      split.spans.next_text();
      split.decoded_spans.next_text();
      GapNotes notes(texts[i], gaps == Gaps::kKept ? &split.gaps : nullptr);
      for (std::size_t h = 0; h < 2; ++h) {
        const StretchSplit& half = halves[h];
        if (h == 0 || half.size > 0) {
          split.spooled.emplace_back(streams[h].file, half.begin, half.size)
              .set_sentence_count(half.sentences);
        }
        sentences += half.sentences;
        split.words += half.words;
        // UTF-8 sentences are written back from their places in the
        // decoded text.
        if (read.utf8) split.decoded_spans.append(half.places);
        // In a text read as it is, places in it are places in its bytes.
        const SpanLog& sources = read.as_is[i] ? half.places : half.sources;
        split.spans.append(sources);
        if (gaps == Gaps::kKept) {
          SpanLog::Reader spans(sources);
          for (std::size_t k = 0; k < half.sentences; ++k) notes.add(spans.next());
        }
      }
      split.sentence_ends.push_back(sentences);
    }
  } catch (const SpoolFailure&) {
    return std::nullopt;
  }
  if (owned != nullptr) {
    for (std::size_t i = 0; i < owned->size(); ++i) (*owned)[i].release(i);
  }
  if (!read.utf8) {
    std::vector<DecodedText>().swap(read.decoded);
    std::vector<std::string_view>().swap(read.readings);
  }
  return split;
}

// The method's options for `options` (step 3 of `summarize`); `words` is
// the input's number of words, needed for a Share only.
summarizer::SummaryOptions method_options(const SummaryOptions& options, std::int64_t words) {
  summarizer::SummaryOptions method;
  if (options.query) {
    // A query is typed, not read from a file: it has no byte-order mark.
    const Encoding encoding =
        options.read.encoding == Encoding::kUtf16 ? Encoding::kAutomatic : options.read.encoding;
    method.query = read_query(*options.query, encoding);
  }
  method.remove_stopwords = options.condense;
  method.average_scores = options.average;
  if (const Rate* rate = std::get_if<Rate>(&options.length)) {
    method.compression_rate = rate->value;
  } else if (const Share* share = std::get_if<Share>(&options.length)) {
    method.size_extract = share_of(words, *share);
  } else if (const MaxWords* words = std::get_if<MaxWords>(&options.length)) {
    method.size_extract = words_limit(words->words);
  } else {
    const std::int64_t sentences = std::get<MaxSentences>(options.length).sentences;
    if (sentences < 0) throw Error("the number of sentences must not be negative");
    method.max_sentences = static_cast<std::uint64_t>(sentences);
  }
  return method;
}

// MaxSentences for the classic method: of the sentences it selected, the
// gist sentence and the highest-scored others stay, up to `limit`.
void keep_best_sentences(summarizer::SentenceColumns& sentences, std::uint64_t limit) {
  std::vector<std::size_t> others;
  for (std::size_t i = 0; i < sentences.size(); ++i) {
    if (sentences.selected(i) && !sentences.gist(i)) others.push_back(i);
  }
  const std::uint64_t room = limit > 0 ? limit - 1 : 0;
  if (others.size() <= room) return;
  // Higher score first; of equal scores, the earlier sentence.
  std::stable_sort(others.begin(), others.end(),
                   [&sentences](std::size_t a, std::size_t b) { return sentences.score(a) > sentences.score(b); });
  for (std::size_t k = static_cast<std::size_t>(room); k < others.size(); ++k) {
    sentences.set_selected(others[k], false);
  }
}

// Appends the UTF-8 text of `sentence`, which comes from `piece` of
// `text`, to `out`. A condensed sentence keeps some of the bytes of the
// loaded one, `loaded` (read from the decoded text when empty);
// condensing that again tells which.
void append_utf8_sentence(const language::Language& language, const DecodedText& text, SourceSpan piece,
                          std::string_view sentence, bool condensed, std::string_view loaded, std::string& out) {
  if (!text.utf8) {
    // An ISO 8859-1 text among UTF-8 ones: its bytes become characters.
    append_utf8(sentence, out);
    return;
  }
  if (!condensed) {
    // The sentence is the piece of the decoded text, which may be gone.
    if (sentence.size() != piece.length) throw Error("internal error: a sentence does not match its place");
    append_original(text, piece.offset, sentence, out);
    return;
  }
  auto is_stopword = [&language](std::string_view word) { return language::stopword_folded(language, word); };
  if (loaded.empty()) loaded = std::string_view(text.text).substr(piece.offset, piece.length);
  if (loaded.size() != piece.length) throw Error("internal error: a sentence does not match its place");
  std::string again;
  std::vector<std::size_t> sources;
  summarizer::method::condense_with_sources(loaded, again, sources, is_stopword);
  if (again != sentence) throw Error("internal error: a condensed sentence does not match");
  append_original(text, piece.offset, loaded, again, sources, out);
}

}  // namespace

Language choose_language(Language language, std::span<const std::string_view> texts) {
  if (language != Language::kAutomatic) return language;
  LanguageCounter counter;
  for (std::size_t i = 0; i < texts.size() && !counter.full(); ++i) counter.add_text(texts[i]);
  return counter.language();
}

Sentences split(std::string_view text, const ReadOptions& options) {
  Sentences result;
  DecodedText decoded = read_text(text, options, result.input);
  result.wrap = result.input.wrap;
  result.encoding = decoded.utf8 ? Encoding::kUtf8 : Encoding::kLatin1;
  const std::string_view reading = decoded.text;
  result.language = choose_language(options.language, std::span(&reading, 1));
  SourceWalker walker(text, decoded.reading.form, decoded.reading.mark);
  split_decoded(entry_of(result.language).words(), decoded, walker, 0, result);
  return result;
}

void split_decoded(const language::Language& language, const DecodedText& decoded, SourceWalker& walker,
                   std::size_t base, Sentences& out) {
  split_reading(language, decoded.text, &decoded, walker, base, out);
}

void split_reading(const language::Language& language, std::string_view text, const DecodedText* decoded,
                   SourceWalker& walker, std::size_t base, Sentences& out) {
  const std::string sentence_file = splitter::segment_text(language, text);
  std::size_t previous_end = 0;
  locate_lines(text, sentence_file, [&](Piece piece) {
    if (piece.size == 0) {
      // Only the blanks at the end of the last line make an empty sentence:
      // its source is where they start, after that line's last sentence.
      const std::size_t line_end = text.rfind('\n');
      piece.begin = std::max(line_end == std::string::npos ? 0 : line_end + 1, previous_end);
    }
    previous_end = piece.begin + piece.size;
    std::string sentence;
    if (decoded != nullptr) {
      append_original(*decoded, piece.begin, piece.size, sentence);
    } else {
      sentence.assign(text.substr(piece.begin, piece.size));
    }
    out.sentences.push_back(std::move(sentence));
    const std::size_t offset = walker.source_of(piece.begin);
    out.offsets.push_back(SourceSpan{base + offset, walker.source_of(piece.begin + piece.size) - offset});
  });
}

Language detect_language(std::span<const std::string_view> texts, Encoding encoding) {
  // Whole lines decoded a piece at a time: no copy of a whole text, and
  // the counting stops when it has enough words.
  constexpr std::size_t kPiece = std::size_t{64} << 10;
  LanguageCounter counter;
  for (std::size_t i = 0; i < texts.size() && !counter.full(); ++i) {
    try {
      const std::string_view text = texts[i];
      const Reading reading = choose_reading(text, encoding);
      if (reading.form == Form::kLatin1) {
        counter.add_text(text);
        continue;
      }
      // UTF-8 was checked whole by choose_reading; UTF-16 is checked as it
      // is decoded, so its pieces are decoded to the end even when no more
      // words are needed, and any fault in it is told as before.
      const bool utf16 = reading.form != Form::kUtf8;
      for (std::size_t from = reading.mark; from < text.size() && (utf16 || !counter.full());) {
        std::size_t end = text.size();
        if (text.size() - from > kPiece) end = std::min(line_end_after(text, from + kPiece, reading.form), end);
        const DecodedText piece = decode_as(text.substr(from, end - from), reading.form, from);
        if (!counter.full()) counter.add_text(piece.text);
        from = end;
      }
    } catch (const Error& error) {
      throw Error(error.what(), i);
    }
  }
  return counter.language();
}

void stem(std::string_view word, Language language, std::string& out) {
  if (language == Language::kAutomatic) throw Error("a word's stem needs its language");
  entry_of(language).stem(word, out);
}

std::string stem(std::string_view word, Language language) {
  std::string out;
  stem(word, language, out);
  return out;
}

struct SummaryWalk::State {
  summarizer::Summary method;
  std::vector<std::size_t> sentence_ends;  // per text: the sentences up to its end
  SpanLog spans;
  // UTF-8 runs: the decoded texts and the sentences' places there.
  bool utf8 = false;
  std::vector<DecodedText> decoded;
  SpanLog decoded_spans;
  const language::Language* language = nullptr;
  bool condensed = false;
  std::vector<Gap> gaps;  // when kept
};

struct SummaryWalk::Cursor::Place {
  Place(const State& state, CursorNeeds needs)
      : state(state),
        needs(needs),
        texts(state.method.texts()),
        spans(state.spans),
        decoded_spans(state.decoded_spans) {}

  // Moves to the text of sentence `index`, the next one.
  void enter(std::size_t sentence) {
    while (sentence >= state.sentence_ends[input]) {
      ++input;
      spans.next_text();
      decoded_spans.next_text();
    }
  }

  // Passes over the sentences up to `end`, their texts too when `texts`
  // (else the texts are read from there on already).
  void pass_to(std::size_t end, bool texts_too) {
    if (end <= index) return;
    if (texts_too) texts.skip(end - index);
    if (!needs.places && !state.utf8) {
      // No place is read: next() finds its sentence's text by itself.
      index = end;
      return;
    }
    for (; index < end; ++index) {
      enter(index);
      if (needs.places) spans.next();
      if (state.utf8) decoded_spans.next();
    }
  }

  const State& state;
  CursorNeeds needs;
  summarizer::SentenceTexts texts;
  SpanLog::Reader spans;
  SpanLog::Reader decoded_spans;
  std::size_t index = 0;
  std::size_t input = 0;
  std::string utf8_text;
};

SummaryWalk::Cursor::Cursor(std::unique_ptr<Place> place) : place_(std::move(place)) {}
SummaryWalk::Cursor::~Cursor() = default;
SummaryWalk::Cursor::Cursor(Cursor&&) noexcept = default;
SummaryWalk::Cursor& SummaryWalk::Cursor::operator=(Cursor&&) noexcept = default;

bool SummaryWalk::Cursor::next(SentenceResult& sentence) {
  Place& at = *place_;
  const State& state = at.state;
  const summarizer::SentenceColumns& columns = state.method.columns;
  const std::size_t i = at.index;
  if (i >= columns.size()) return false;
  const bool selected = columns.selected(i);
  // A text not wanted is passed over: neither condensed nor written back
  // as UTF-8.
  const bool wanted = selected || at.needs.unselected_texts;
  std::string_view text;
  if (wanted ? !at.texts.next(text) : !at.texts.skip()) return false;
  at.enter(i);
  const SourceSpan span = at.needs.places ? at.spans.next() : SourceSpan{};
  if (state.utf8) {
    // UTF-8 sentences are written back from their decoded texts.
    const SourceSpan decoded = at.decoded_spans.next();
    if (wanted) {
      at.utf8_text.clear();
      // Sentences condensed as they are read back come with their loaded
      // text; the decoded texts are gone then.
      const std::string_view loaded =
          state.condensed && state.method.condense_with != nullptr ? at.texts.read_text() : std::string_view();
      append_utf8_sentence(*state.language, state.decoded[at.input], decoded, text, state.condensed, loaded,
                           at.utf8_text);
      text = at.utf8_text;
    }
  }
  sentence = SentenceResult{.text = text,
                            .input = at.input,
                            .words = columns.words(i),
                            .score = columns.score(i),
                            .selected = selected,
                            .gist = columns.gist(i),
                            .offset = span.offset,
                            .length = span.length};
  ++at.index;
  return true;
}

void SummaryWalk::Cursor::pass(std::size_t count) {
  place_->pass_to(std::min(place_->index + count, place_->state.method.columns.size()), true);
}

bool SummaryWalk::Cursor::next_selected(SentenceResult& sentence, std::size_t end) {
  Place& at = *place_;
  const summarizer::SentenceColumns& columns = at.state.method.columns;
  end = std::min(end, columns.size());
  const std::size_t found = columns.next_selected(at.index, end);
  at.pass_to(found, true);
  return found < end && next(sentence);
}

std::size_t SummaryWalk::Cursor::position() const { return place_->index; }

SummaryWalk::Cursor SummaryWalk::sentences(std::size_t first, CursorNeeds needs) const {
  auto place = std::make_unique<Cursor::Place>(*state_, needs);
  first = std::min(first, size());
  const summarizer::Summary& method = state_->method;
  const bool jump = first != 0 && first == split_point();
  if (jump) place->texts.start_at(method.second_half_file, method.second_half_byte);
  // The places are numbers of varying length, read one after another from
  // the first: the cursor passes over those before `first`.
  place->pass_to(first, !jump);
  return Cursor(std::move(place));
}

std::size_t SummaryWalk::split_point() const {
  const std::size_t second_half = state_->method.second_half;
  return second_half < size() ? second_half : 0;
}

std::size_t SummaryWalk::input_of(std::size_t sentence) const {
  const std::vector<std::size_t>& ends = state_->sentence_ends;
  return static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), sentence) - ends.begin());
}

std::size_t SummaryWalk::size() const { return state_->method.size(); }

std::span<const float> SummaryWalk::scores() const { return state_->method.columns.scores(); }

Gap SummaryWalk::gap_before(std::size_t sentence) const {
  return sentence < state_->gaps.size() ? state_->gaps[sentence] : Gap::kBlanks;
}

std::size_t SummaryWalk::selected_count() const {
  const summarizer::SentenceColumns& columns = state_->method.columns;
  std::size_t selected = 0;
  for (std::size_t i = 0; i < columns.size(); ++i) selected += columns.selected(i) ? 1 : 0;
  return selected;
}

std::int64_t SummaryWalk::extract_words() const {
  const summarizer::SentenceColumns& columns = state_->method.columns;
  std::int64_t words = 0;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns.selected(i)) words += columns.words(i);
  }
  return words;
}

SummaryWalk SummaryWalk::make(std::span<const std::string_view> texts, std::vector<OwnedText>* owned,
                              const SummaryOptions& options, const Spooling& spooling, Gaps gaps) {
  if (options.method == Method::kCentroid && (options.condense || options.average)) {
    throw Error("the centroid method neither condenses nor averages");
  }
  ReadTexts read = read_texts(texts, owned, gaps == Gaps::kDropped, options.read);
  const Language language = choose_language(options.read.language, read.readings);
  const LanguageEntry& entry = entry_of(language);
  // Only a share needs the number of words before summarizing.
  const bool count_words_too = std::holds_alternative<Share>(options.length);
  std::optional<SplitTexts> spooled;
  if (options.method == Method::kClassic) {
    std::uint64_t bytes = 0;
    for (const std::string_view reading : read.readings) bytes += reading.size();
    if (bytes >= spooling.from_bytes) {
      spooled = spool_texts(entry.words(), texts, owned, read, count_words_too, spooling.piece_bytes, gaps);
    }
  }
  SplitTexts split =
      spooled ? std::move(*spooled) : split_texts(entry.words(), texts, owned, read, count_words_too, gaps);
  if (read.utf8 && (!options.condense || summarizer::condensed_as_read(split.spooled))) {
    // Whole sentences are written back from their own bytes and the
    // stand-ins, as are condensed ones from the sentences they are made of
    // as those are read back: the decoded texts can go before summarizing.
    for (DecodedText& decoded : read.decoded) std::string().swap(decoded.text);
    std::vector<std::string_view>().swap(read.readings);
  }
  const summarizer::SummaryOptions method = method_options(options, split.words);
  auto state = std::make_shared<SummaryWalk::State>();
  if (spooled) {
    state->method = summarizer::summarize_files(entry.edition(), std::move(split.spooled), method);
  } else {
    state->method = options.method == Method::kCentroid
                        ? centroid::summarize(entry.edition(), std::move(split.sentence_files), method)
                        : summarizer::summarize(entry.edition(), std::move(split.sentence_files), method);
  }
  summarizer::Summary& summary = state->method;
  if (options.method == Method::kClassic && method.max_sentences) {
    keep_best_sentences(summary.columns, *method.max_sentences);
  }
  if (summary.size() != (split.sentence_ends.empty() ? 0 : split.sentence_ends.back())) {
    throw Error("internal error: the sentences do not match their texts");
  }
  state->sentence_ends = std::move(split.sentence_ends);
  state->spans = std::move(split.spans);
  state->gaps = std::move(split.gaps);
  state->utf8 = read.utf8;
  if (read.utf8) {
    state->decoded = std::move(read.decoded);
    state->decoded_spans = std::move(split.decoded_spans);
  }
  state->language = &entry.words();
  state->condensed = options.condense;

  SummaryWalk walk;
  walk.encoding = read.utf8 ? Encoding::kUtf8 : Encoding::kLatin1;
  walk.gist_sentence = summary.gist_sentence;
  walk.threshold = summary.threshold;
  walk.size_text = summary.size_text;
  walk.size_extract = summary.size_extract;
  if (read.utf8) {
    walk.gist_stems.reserve(summary.gist_stems.size());
    for (const std::string& gist_stem : summary.gist_stems) {
      walk.gist_stems.push_back(in_encoding(gist_stem, true));
    }
  } else {
    // ISO 8859-1 stems are the summary's as they are; nothing reads the
    // method's copy after this.
    walk.gist_stems = std::move(summary.gist_stems);
  }
  walk.language = language;
  walk.inputs = std::move(read.inputs);
  walk.state_ = std::move(state);
  return walk;
}

Gap gap_of(std::string_view gap) {
  bool line_end = false;
  bool blank_since = false;  // only blanks since the last line end
  for (const char c : gap) {
    if (c == '\n') {
      if (line_end && blank_since) return Gap::kBlankLine;
      line_end = true;
      blank_since = true;
    } else if (c != ' ' && c != '\t' && c != '\r' && c != '\0') {
      blank_since = false;
    }
  }
  return line_end ? Gap::kLineEnd : Gap::kBlanks;
}

SummaryWalk summarize_walk(std::span<const std::string_view> texts, const SummaryOptions& options,
                           const Spooling& spooling) {
  return SummaryWalk::make(texts, nullptr, options, spooling, Gaps::kDropped);
}

SummaryWalk summarize_walk(std::vector<OwnedText> texts, const SummaryOptions& options,
                           const Spooling& spooling, Gaps gaps) {
  std::vector<std::string_view> views;
  views.reserve(texts.size());
  for (const OwnedText& text : texts) views.push_back(text.view());
  return SummaryWalk::make(views, &texts, options, spooling, gaps);
}

SummaryWalk summarize_walk(std::vector<std::string> texts, const SummaryOptions& options,
                           const Spooling& spooling, Gaps gaps) {
  std::vector<OwnedText> owned;
  owned.reserve(texts.size());
  for (std::string& text : texts) owned.emplace_back(std::move(text));
  return summarize_walk(std::move(owned), options, spooling, gaps);
}

namespace {
constexpr char kChangedWhileRead[] = "the file shrank, or failed, while it was being read";
}  // namespace

std::string OwnedText::take_string(std::size_t input) {
  if (!file_) return std::move(bytes_);
  // Read again rather than copied: the mapped pages and their copy would
  // be held at once.
  const bool changed = file_->changed();
  std::string bytes = file_->read_instead();
  file_.reset();
  if (changed) throw Error(kChangedWhileRead, input);
  return bytes;
}

void OwnedText::release(std::size_t input) {
  std::string().swap(bytes_);
  if (!file_) return;
  const bool changed = file_->unmap();
  file_.reset();
  if (changed) throw Error(kChangedWhileRead, input);
}

Summary summarize(std::span<const std::string_view> texts, const SummaryOptions& options) {
  SummaryWalk walk = summarize_walk(texts, options);
  Summary result;
  result.encoding = walk.encoding;
  result.gist_sentence = walk.gist_sentence;
  result.threshold = walk.threshold;
  result.size_text = walk.size_text;
  result.size_extract = walk.size_extract;
  result.gist_stems = std::move(walk.gist_stems);
  result.language = walk.language;
  result.inputs = std::move(walk.inputs);
  result.sentences.reserve(walk.size());
  SummaryWalk::Cursor cursor = walk.sentences();
  SentenceResult sentence;
  if (!walk.state_->utf8) {
    // ISO 8859-1 sentences are viewed where the summarizer keeps them.
    while (cursor.next(sentence)) result.sentences.push_back(sentence);
    result.storage = walk.state_;
    return result;
  }
  // UTF-8 sentences are written one after another into one string, and
  // viewed once it is complete.
  auto utf8_texts = std::make_shared<std::string>();
  std::vector<std::size_t> ends;
  ends.reserve(walk.size());
  while (cursor.next(sentence)) {
    result.sentences.push_back(sentence);
    *utf8_texts += sentence.text;
    ends.push_back(utf8_texts->size());
  }
  std::size_t begin = 0;
  for (std::size_t i = 0; i < result.sentences.size(); ++i) {
    result.sentences[i].text = std::string_view(*utf8_texts).substr(begin, ends[i] - begin);
    begin = ends[i];
  }
  result.storage = std::move(utf8_texts);
  return result;
}

std::string extract(const Summary& summary) { return base::selected_lines(summary.sentences); }

}  // namespace kernova::api
