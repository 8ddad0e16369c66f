// The library interface (include/kernova/kernova.hpp) over the splitter, the
// stemmers and the summarizer.
#include <algorithm>
#include <limits>
#include <memory>

#include "api/languages.h"
#include "api/splitting.h"
#include "api/text_codec.h"
#include "api/text_traits.h"
#include "base/lines.h"
#include "centroid/centroid.h"
#include "kernova/kernova.hpp"
#include "language/language.h"
#include "rouge/rouge.h"
#include "splitter/splitter.h"
#include "summarizer/method.h"
#include "summarizer/summarize.h"

namespace kernova::api {
namespace {

// Decodes `bytes` and applies the wrap `options` ask for (kAuto decided by
// the text); `info` tells what was done.
DecodedText read_text(std::string_view bytes, const ReadOptions& options, InputInfo& info) {
  DecodedText decoded = decode(bytes, options.encoding);
  info.encoding = encoding_of(decoded.reading.form);
  info.byte_order_mark = decoded.reading.mark > 0;
  info.wrap = resolve_wrap(options, decoded.text);
  if (info.wrap == Wrap::kParagraphs) unwrap_lines(decoded.text);
  return decoded;
}

// Where a line of the sentence file lies in the decoded text.
struct Piece {
  std::size_t begin = 0;
  std::size_t size = 0;
};

// Every line of `sentence_file` is a piece of `text` in order, with only
// blanks, tabs and line ends between them (the splitter drops those in
// front of a sentence and adds nothing but line ends).
std::vector<Piece> locate_lines(std::string_view text, std::string_view sentence_file) {
  std::vector<Piece> pieces;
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
    pieces.push_back(Piece{cursor, size});
    cursor += size;
    line_start = line_end + 1;
  }
  return pieces;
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
  bool utf8 = false;  // some text was read as UTF-8 or UTF-16
};

ReadTexts read_texts(std::span<const std::string_view> texts, const ReadOptions& options) {
  ReadTexts read;
  read.decoded.resize(texts.size());
  read.readings.resize(texts.size());
  read.inputs.resize(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    try {
      const bool as_is = choose_reading(texts[i], options.encoding).form == Form::kLatin1 &&
                         texts[i].find('\r') == std::string_view::npos &&
                         resolve_wrap(options, texts[i]) == Wrap::kLines;
      if (as_is) {
        read.readings[i] = texts[i];
        read.inputs[i] = InputInfo{};
      } else {
        read.decoded[i] = read_text(texts[i], options, read.inputs[i]);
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
      if (read.readings[i].data() == texts[i].data()) {
        read.decoded[i] = read_text(texts[i], options, read.inputs[i]);
        read.readings[i] = read.decoded[i].text;
      }
    }
  }
  return read;
}

// Where a sentence the method will see comes from.
struct Origin {
  std::size_t input;
  Piece piece;
};

// The sources of the sentences, in order, kept small for texts of many
// short sentences: each as its distance from the end of the one before in
// its text and its length, in 32 bits when they fit (else a marker and 64).
class SpanLog {
 public:
  void add(SourceSpan span) {
    put(span.offset - end_);
    put(span.length);
    end_ = span.offset + span.length;
  }
  // The next text's sentences follow.
  void next_text() { end_ = 0; }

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
    std::size_t get() {
      const std::uint32_t value = log_.values_[at_++];
      if (value != kWide) return value;
      const std::uint64_t low = log_.values_[at_++];
      const std::uint64_t high = log_.values_[at_++];
      return static_cast<std::size_t>(low | (high << 32));
    }
    const SpanLog& log_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
  };

 private:
  static constexpr std::uint32_t kWide = 0xFFFFFFFF;
  void put(std::size_t value) {
    if (value < kWide) {
      values_.push_back(static_cast<std::uint32_t>(value));
      return;
    }
    const auto wide = static_cast<std::uint64_t>(value);
    values_.insert(values_.end(),
                   {kWide, static_cast<std::uint32_t>(wide), static_cast<std::uint32_t>(wide >> 32)});
  }
  std::vector<std::uint32_t> values_;
  std::size_t end_ = 0;
};

// The texts cut into sentences (step 2 of `summarize`): the sentence
// files, how many non-empty lines (sentences) they hold, and where each
// sentence lies in the bytes given. A UTF-8 run also keeps each
// sentence's place in its decoded text, to write it back.
struct SplitTexts {
  std::vector<std::string> sentence_files;
  std::vector<std::size_t> sentence_ends;  // per text: the sentences up to its end
  SpanLog spans;                           // per sentence
  std::vector<Origin> origins;             // UTF-8 runs only
  std::int64_t words = 0;                  // counted only when `count_words_too`
};

SplitTexts split_texts(const language::Language& language, std::span<const std::string_view> texts,
                       ReadTexts& read, bool count_words_too) {
  SplitTexts split;
  split.sentence_files.reserve(read.readings.size());
  for (std::size_t i = 0; i < read.readings.size(); ++i) {
    std::string file = splitter::segment_text(language, read.readings[i]);
    const Reading reading = read.readings[i].data() == texts[i].data() ? Reading{} : read.decoded[i].reading;
    SourceWalker walker(texts[i], reading.form, reading.mark);
    std::size_t sentences = split.sentence_ends.empty() ? 0 : split.sentence_ends.back();
    split.spans.next_text();
    for (const Piece& piece : locate_lines(read.readings[i], file)) {
      if (piece.size == 0) continue;
      const std::size_t offset = walker.source_of(piece.begin);
      split.spans.add(SourceSpan{offset, walker.source_of(piece.begin + piece.size) - offset});
      if (read.utf8) split.origins.push_back(Origin{i, piece});
      ++sentences;
    }
    split.sentence_ends.push_back(sentences);
    if (!read.utf8) {
      // ISO 8859-1 sentences are written as the summarizer keeps them: the
      // decoded copy can go.
      std::string().swap(read.decoded[i].text);
      read.readings[i] = {};
    }
    if (count_words_too) split.words += count_words(file);
    split.sentence_files.push_back(std::move(file));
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
void keep_best_sentences(summarizer::Summary& summary, std::uint64_t limit) {
  std::vector<std::size_t> others;
  for (std::size_t i = 0; i < summary.sentences.size(); ++i) {
    if (summary.sentences[i].selected && !summary.sentences[i].gist) others.push_back(i);
  }
  const std::uint64_t room = limit > 0 ? limit - 1 : 0;
  if (others.size() <= room) return;
  // Higher score first; of equal scores, the earlier sentence.
  std::stable_sort(others.begin(), others.end(), [&summary](std::size_t a, std::size_t b) {
    return summary.sentences[a].score > summary.sentences[b].score;
  });
  for (std::size_t k = static_cast<std::size_t>(room); k < others.size(); ++k) {
    summary.sentences[others[k]].selected = false;
  }
}

// Appends the UTF-8 text of `sentence`, which comes from `origin`, to
// `out`. A condensed sentence keeps some of the bytes of the loaded one;
// condensing it again tells which.
void append_utf8_sentence(const language::Language& language, const ReadTexts& read, const Origin& origin,
                          std::string_view sentence, bool condensed, std::string& out) {
  const DecodedText& text = read.decoded[origin.input];
  if (!text.utf8) {
    // An ISO 8859-1 text among UTF-8 ones: its bytes become characters.
    append_utf8(sentence, out);
    return;
  }
  if (!condensed) {
    append_original(text, origin.piece.begin, origin.piece.size, out);
    return;
  }
  auto is_stopword = [&language](std::string_view word) { return language::stopword_folded(language, word); };
  const std::string_view loaded = std::string_view(text.text).substr(origin.piece.begin, origin.piece.size);
  std::string again;
  std::vector<std::size_t> sources;
  summarizer::method::condense_with_sources(loaded, again, sources, is_stopword);
  if (again != sentence) throw Error("internal error: a condensed sentence does not match");
  for (std::size_t& source : sources) {
    if (source != summarizer::method::kInserted) source += origin.piece.begin;
  }
  append_original(text, again, sources, out);
}

// The result for the method's summary (step 4 of `summarize`).
Summary build_result(summarizer::Summary summary, const language::Language& language, ReadTexts& read,
                     const SplitTexts& split, bool condensed) {
  if (summary.sentences.size() != (split.sentence_ends.empty() ? 0 : split.sentence_ends.back())) {
    throw Error("internal error: the sentences do not match their texts");
  }
  Summary result;
  result.encoding = read.utf8 ? Encoding::kUtf8 : Encoding::kLatin1;
  result.gist_sentence = summary.gist_sentence;
  result.threshold = summary.threshold;
  result.size_text = summary.size_text;
  result.size_extract = summary.size_extract;
  result.inputs = std::move(read.inputs);
  for (const std::string& gist_stem : summary.gist_stems) {
    result.gist_stems.push_back(in_encoding(gist_stem, read.utf8));
  }
  result.sentences.reserve(summary.sentences.size());
  std::size_t input = 0;
  SpanLog::Reader spans(split.spans);
  for (std::size_t i = 0; i < summary.sentences.size(); ++i) {
    while (i >= split.sentence_ends[input]) {
      ++input;
      spans.next_text();
    }
    const summarizer::Sentence& sentence = summary.sentences[i];
    const SourceSpan span = spans.next();
    result.sentences.push_back(SentenceResult{.text = sentence.text,
                                              .input = input,
                                              .words = sentence.number_of_words,
                                              .score = sentence.score,
                                              .selected = sentence.selected,
                                              .gist = sentence.gist,
                                              .offset = span.offset,
                                              .length = span.length});
  }
  if (!read.utf8) {
    // ISO 8859-1 sentences are viewed where the summarizer keeps them.
    result.storage = std::make_shared<summarizer::Summary>(std::move(summary));
    return result;
  }
  // UTF-8 sentences are written one after another into one string, and
  // viewed once it is complete.
  auto utf8_texts = std::make_shared<std::string>();
  std::vector<std::size_t> ends;
  ends.reserve(summary.sentences.size());
  for (std::size_t i = 0; i < summary.sentences.size(); ++i) {
    append_utf8_sentence(language, read, split.origins[i], summary.sentences[i].text, condensed, *utf8_texts);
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
  for (Piece piece : locate_lines(text, sentence_file)) {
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
  }
}

Language detect_language(std::span<const std::string_view> texts, Encoding encoding) {
  LanguageCounter counter;
  for (std::size_t i = 0; i < texts.size() && !counter.full(); ++i) {
    try {
      if (choose_reading(texts[i], encoding).form == Form::kLatin1) {
        counter.add_text(texts[i]);
      } else {
        counter.add_text(decode(texts[i], encoding).text);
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

Summary summarize(std::span<const std::string_view> texts, const SummaryOptions& options) {
  if (options.method == Method::kCentroid && (options.condense || options.average)) {
    throw Error("the centroid method neither condenses nor averages");
  }
  ReadTexts read = read_texts(texts, options.read);
  const Language language = choose_language(options.read.language, read.readings);
  const LanguageEntry& entry = entry_of(language);
  // Only a share needs the number of words before summarizing.
  SplitTexts split = split_texts(entry.words(), texts, read, std::holds_alternative<Share>(options.length));
  const summarizer::SummaryOptions method = method_options(options, split.words);
  summarizer::Summary summary =
      options.method == Method::kCentroid
          ? centroid::summarize(entry.edition(), std::move(split.sentence_files), method)
          : summarizer::summarize(entry.edition(), std::move(split.sentence_files), method);
  if (options.method == Method::kClassic && method.max_sentences) {
    keep_best_sentences(summary, *method.max_sentences);
  }
  Summary result = build_result(std::move(summary), entry.words(), read, split, options.condense);
  result.language = language;
  return result;
}

std::string extract(const Summary& summary) { return base::selected_lines(summary.sentences); }

}  // namespace kernova::api
