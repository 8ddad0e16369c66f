// Kernova's library interface: sentence splitting, stemming and extractive
// summaries of English and Portuguese plain text, in ISO 8859-1, UTF-8 or
// UTF-16.
//
// This header is the whole public interface; link the library `kernova`
// (CMake: find_package(Kernova) and the target kernova::kernova;
// pkg-config: kernova). It needs C++20.
//
// Text handling. A text is bytes. ISO 8859-1 (Latin-1) text is used as it
// is. A UTF-8 or UTF-16 text is handled as its ISO 8859-1 form would be:
// each character up to U+00FF stands for that byte, the typographic quotes
// stand for straight ones (U+201C U+201D U+201E U+00AB U+00BB for '"',
// U+2018 U+2019 U+201A for '\''), and every other character is a non-word
// character that no sentence rule looks at. Every character comes back
// unchanged in the results. Results are in ISO 8859-1 when every text was
// read as ISO 8859-1, else in UTF-8.
//
// Errors. Every call reports a failure by throwing kernova::api::Error;
// running out of memory throws std::bad_alloc. No call prints anything,
// touches a file or keeps state between calls (but for the text that a
// TextProbe or SentenceStream object holds): calls may run side by side in
// several threads, each object used by one thread at a time.
#ifndef KERNOVA_KERNOVA_HPP_
#define KERNOVA_KERNOVA_HPP_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// What the shared library exports: this header's declarations and nothing
// else.
#if defined(__GNUC__)
#define KERNOVA_API __attribute__((visibility("default")))
#else
#define KERNOVA_API
#endif

namespace kernova::api {

// A failure of a call. what() is one line without a line end, for example
// "not valid UTF-8 (byte 17)".
class KERNOVA_API Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message, std::optional<std::size_t> input = std::nullopt)
      : std::runtime_error(message), input_(input) {}
  // For `summarize`: the index of the text at fault, when one is.
  std::optional<std::size_t> input() const { return input_; }

 private:
  std::optional<std::size_t> input_;
};

enum class Language {
  kEnglish,
  kPortuguese,
  // Chosen from the text(s) as `detect_language` does. Only in options:
  // results always name the language used.
  kAutomatic,
};

// A language the library knows: its code ("en") and its English name.
struct LanguageInfo {
  Language language = Language::kEnglish;
  std::string_view code;
  std::string_view name;
};

// Every real language the library knows (not kAutomatic), in a fixed
// order.
KERNOVA_API std::span<const LanguageInfo> languages();

// A byte-order mark is the first character of a text when it starts with
// the bytes EF BB BF (UTF-8), FF FE (UTF-16 little-endian) or FE FF
// (UTF-16 big-endian). It is never part of the text read.
enum class Encoding {
  // A text that starts with a UTF-16 byte-order mark is read as UTF-16. A
  // text that is valid UTF-8 and holds a byte above 0x7F is read as UTF-8
  // (a UTF-8 byte-order mark dropped), any other as ISO 8859-1.
  kAutomatic,
  // Every byte is a character, a leading EF BB BF included. A text that
  // starts with a UTF-16 byte-order mark is refused (Error): no ISO 8859-1
  // text starts with "\xFF\xFE" or "\xFE\xFF", and reading UTF-16 as
  // bytes would put a NUL between all its letters.
  kLatin1,
  // The text must be valid UTF-8 (a byte-order mark is dropped); Error
  // otherwise, with a message of its own for a UTF-16 byte-order mark.
  kUtf8,
  // UTF-16 by its byte-order mark, little- or big-endian; Error without
  // one, for a lone surrogate or an odd number of bytes.
  kUtf16,
};

// Which language `texts`, taken together, are written in: the one with
// more of their words as evidence. A word that is a stopword (of the
// summarizer's lists) of one language alone counts for that language; a
// word that is neither's or both's stopword counts for Portuguese when it
// holds an a or o with tilde. Counting stops after 5000 such words, in
// the texts' order. No evidence or a tie gives kEnglish. The texts are
// read as `encoding` says; a text that cannot be read so throws Error
// (with its index in input()). Never returns kAutomatic.
KERNOVA_API Language detect_language(std::span<const std::string_view> texts,
                                     Encoding encoding = Encoding::kAutomatic);

// What to do with the line ends inside a paragraph. The splitter ends a
// sentence at every line end that is left.
enum class Wrap {
  // Every line end stays.
  kLines,
  // Joins the lines that a hard-wrapped text breaks inside a paragraph: a
  // line end between two lines that both hold a non-blank character
  // becomes a blank. A line end next to a blank line stays, so a blank
  // line still ends the paragraph.
  kParagraphs,
  // kParagraphs when the text looks hard-wrapped, else kLines; decided for
  // each text on its own. A line runs on into the next when it does not end
  // a sentence or clause (its last mark, closing quotes and brackets aside,
  // is none of . ! ? : ;) and the next line, indented no deeper, starts
  // with a small letter (opening quotes and brackets aside). A text looks
  // hard-wrapped when at least 2 of its lines run on, and more than half of
  // its lines that are followed by a line of text indented no deeper do.
  // So e-mails, books and man pages (whose headings are followed by deeper
  // lines) are joined, while one paragraph or sentence per line, lists,
  // poems with a capital at the start of each line, and short texts keep
  // their lines.
  kAuto,
};

// How a text is read before it is cut into sentences.
struct ReadOptions {
  Language language = Language::kEnglish;
  Encoding encoding = Encoding::kAutomatic;
  // Kept for older callers: true means `wrap` kParagraphs, whatever `wrap`
  // says.
  bool unwrap = false;
  Wrap wrap = Wrap::kLines;
};

// How a text was read.
struct InputInfo {
  Encoding encoding = Encoding::kLatin1;  // as read: kLatin1, kUtf8 or kUtf16
  Wrap wrap = Wrap::kLines;               // as applied: kLines or kParagraphs
  bool byte_order_mark = false;           // the text started with one
};

// Where a sentence's source lies in its text as given: the bytes
// [offset, offset + length) of the text passed in, before any decoding,
// byte-order mark, CR LF joining or unwrapping. They hold the sentence
// and, for a sentence that ends at a line end, nothing of that line end.
struct SourceSpan {
  std::size_t offset = 0;
  std::size_t length = 0;
};

// The sentences of one text.
struct Sentences {
  // The sentences' encoding: kLatin1 for ISO 8859-1 text, else kUtf8 (a
  // UTF-16 text's sentences are given in UTF-8).
  Encoding encoding = Encoding::kLatin1;
  // One entry per line of the sentence file: each sentence without its line
  // end and without the blanks in front of it. A text whose last line
  // holds only blanks ends with one empty entry, as the sentence file does.
  std::vector<std::string> sentences;
  // For each entry of `sentences`, its source (an empty last entry: an
  // empty span where the blanks it stands for start).
  std::vector<SourceSpan> offsets;
  Language language = Language::kEnglish;  // the one used
  Wrap wrap = Wrap::kLines;                // as applied: kLines or kParagraphs
  InputInfo input;                         // how the text was read
};

// Cuts `text` into sentences. A CR LF pair is one line end. With
// ISO 8859-1 text and Wrap::kLines the sentences, each followed by a line
// end, are byte for byte the sentence file that the splitter programs
// (CLAVER_En, CLAVER_Por) write. Throws Error when the text cannot be read
// in the encoding asked for.
KERNOVA_API Sentences split(std::string_view text, const ReadOptions& options = {});

// What reading a whole text decides, learnt from its bytes fed in pieces:
// the encoding (kAutomatic), the wrap (kAuto) and the language
// (kAutomatic), as `split` decides them for the same text. Memory stays
// bounded by the longest line. For a text that cannot be re-read, a
// SentenceStream with automatic options buffers it instead.
class KERNOVA_API TextProbe {
 public:
  explicit TextProbe(const ReadOptions& options = {});
  ~TextProbe();
  TextProbe(TextProbe&&) noexcept;
  TextProbe& operator=(TextProbe&&) noexcept;

  // The text's next bytes.
  void feed(std::string_view bytes);
  // Ends the text and returns `options` with every automatic choice made
  // (and `unwrap` folded into `wrap`). Throws Error when the text cannot be
  // read as `options.encoding` asks.
  ReadOptions finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Cuts a text that comes in pieces into sentences, as `split` cuts the
// whole: the text's bytes are fed in pieces of any size, and each call
// appends the sentences it completes (with their sources, offsets counted
// from the text's first byte) to `out`. With the encoding, wrap and
// language given (none automatic), memory stays bounded by the longest
// line (kParagraphs: the longest paragraph); with any of them automatic
// the whole text is kept until finish(), which decides them as `split`
// does. `out.encoding`, `out.language`, `out.wrap` and `out.input` are set
// by every call once known (at once without automatic options).
class KERNOVA_API SentenceStream {
 public:
  explicit SentenceStream(const ReadOptions& options = {});
  ~SentenceStream();
  SentenceStream(SentenceStream&&) noexcept;
  SentenceStream& operator=(SentenceStream&&) noexcept;

  // The text's next bytes. Throws Error when they cannot be read in the
  // encoding asked for (the stream is then spent).
  void feed(std::string_view bytes, Sentences& out);
  // Ends the text: appends what is left. Call it once, last.
  void finish(Sentences& out);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The stem of one word, in ISO 8859-1 bytes and any letter case, by the
// stemmer of `language` (kAutomatic: Error, as one word tells no language;
// use detect_language on the text first).
KERNOVA_API std::string stem(std::string_view word, Language language);

// The same, replacing the content of `out` (whose storage is reused).
KERNOVA_API void stem(std::string_view word, Language language, std::string& out);

// Every word of `text` replaced by its stem by the stemmer of `language`,
// the bytes between words kept as they are, replacing the content of `out`.
// A word is a maximal run of the letters the splitter and the summarizer
// count: ASCII letters and digits, '-', '_', the accented letters of
// ISO 8859-1, 'ª' and '°'. `encoding` says how `text` is read: kAutomatic
// as UTF-8 when it is valid UTF-8 and not ASCII, else as ISO 8859-1; no
// byte-order mark is looked for (`text` may be one line of many), and
// kUtf16 is refused. A UTF-8 text is stemmed in its ISO 8859-1 form and its
// stems come back in UTF-8, and a character beyond ISO 8859-1 is no letter:
// it ends a word and comes back unchanged. Throws Error when kUtf8 is asked
// for and `text` is not valid UTF-8, for kUtf16, or when `language` is
// kAutomatic.
KERNOVA_API void stem_words(std::string_view text, Language language, Encoding encoding, std::string& out);

// The size of the extract, in one of three forms.
//
// As the summarizer programs' compression rate: below 1 the share of the
// input's words left out, from 1 up the largest number of words, negative
// for the gist sentence alone.
struct Rate {
  float value = 0.0f;
};
// At most numerator / denominator times the input's words, rounded down,
// computed exactly (0 < numerator <= denominator).
struct Share {
  std::uint64_t numerator = 1;
  std::uint64_t denominator = 1;
};
// At most this many words (0 or more).
struct MaxWords {
  std::int64_t words = 0;
};
// At most this many sentences (0 or more; negative is an Error), with no
// limit on words. kClassic: of the sentences the method selects, the gist
// sentence and the highest-scored others (of equal scores, the earlier)
// up to N, kept in text order. kCentroid: its greedy choice stops at N
// sentences, its position weight taking N / (sentences) as the share.
struct MaxSentences {
  std::int64_t sentences = 0;
};
using Length = std::variant<Rate, Share, MaxWords, MaxSentences>;

// The summarizing method.
enum class Method {
  // The summarizer programs' method: the sentences that score above the
  // average and share a stem with the gist sentence, trimmed to the size.
  kClassic,
  // Sentences early in their text (the shorter the extract, the more that
  // counts), central to the input (close to its centroid, high in a
  // PageRank over the sentences' similarities) and new to the extract,
  // chosen until they hold the size's words: the last one chosen may cross
  // it (a strict ceiling would leave words unused). No condensing or
  // averaging. Better than kClassic on news texts.
  kCentroid,
};

// The best method we have.
inline constexpr Method kBestMethod = Method::kCentroid;

// In every form the gist sentence (for kCentroid, the best sentence) stays
// in the extract even when it alone holds more words (or, with 0
// sentences, more sentences) than the size allows.
struct SummaryOptions {
  ReadOptions read;
  Method method = Method::kClassic;
  // Rate{0}: no share left out, so the extract is every sentence the method
  // selects.
  Length length = Rate{};
  // Sentences are ranked against this text; read like the texts (with
  // kAutomatic, by its own bytes).
  std::optional<std::string> query;
  // Stopwords are removed inside every sentence before scoring, and the
  // results show the condensed sentences.
  bool condense = false;
  // A sentence scores the average frequency of its words instead of the sum.
  bool average = false;
};

struct SentenceResult {
  // The sentence (condensed with `condense`), in the summary's encoding.
  // It views bytes that the Summary holding it keeps alive (`storage`).
  std::string_view text;
  std::size_t input = 0;  // index of the text it comes from
  std::int64_t words = 0;
  float score = 0.0f;
  bool selected = false;  // part of the extract
  bool gist = false;      // the gist sentence (always selected)
  // Where the sentence lies in its text as given (see SourceSpan); for a
  // condensed sentence, the whole sentence it was condensed from.
  std::size_t offset = 0;
  std::size_t length = 0;
};

struct Summary {
  // kUtf8 when any text was read as UTF-8 (ISO 8859-1 texts then appear
  // in UTF-8 too), else kLatin1.
  Encoding encoding = Encoding::kLatin1;
  // Every sentence of every text, in order.
  std::vector<SentenceResult> sentences;
  std::optional<std::size_t> gist_sentence;  // empty only without sentences
  float threshold = 0.0f;                    // the average score
  std::int64_t size_text = 0;                // words of all the texts
  std::int64_t size_extract = 0;             // the most words the extract may hold
  // Stems of the gist sentence's words that are not stopwords, each once,
  // in the summary's encoding.
  std::vector<std::string> gist_stems;
  Language language = Language::kEnglish;  // the one used, for all texts
  std::vector<InputInfo> inputs;           // how each text was read
  // Owns the bytes behind the sentences' texts, shared by copies of the
  // Summary, so copying or moving it keeps every text valid.
  std::shared_ptr<const void> storage;
};

// One summary of `texts` taken together, in order. The wrap is decided
// for each text, the language (kAutomatic) for all of them together. With
// ISO 8859-1 texts, Wrap::kLines and Rate{r}, the selected sentences are
// those that the summarizer programs (Kernova_En, Kernova_Por) write for
// the same files, query and options at compression rate r. Throws Error
// (with the text's index in input()) when a text or the query cannot be
// read in the encoding asked for, when a Share is not in (0, 1], when
// MaxSentences is negative, or when kCentroid is asked to condense or
// average.
KERNOVA_API Summary summarize(std::span<const std::string_view> texts, const SummaryOptions& options = {});

// The extract: each selected sentence followed by a line end, in order.
KERNOVA_API std::string extract(const Summary& summary);

// ROUGE (C.-Y. Lin, 2004) of a candidate summary against a reference.
// Tokens are maximal runs of word characters, lower-cased; the texts are
// UTF-8, and a byte that starts no valid UTF-8 sequence stands for the ISO
// 8859-1 character of the same code. ROUGE-N counts the n-grams the two
// share, each at most as often as in either; ROUGE-L takes the longest
// common subsequence of the two token lists as wholes. Recall divides by
// the reference's count, precision by the candidate's, F is their harmonic
// mean (0 when both are 0).
struct RougeScore {
  double recall = 0.0;
  double precision = 0.0;
  double f = 0.0;
};
struct RougeScores {
  RougeScore rouge1;
  RougeScore rouge2;
  RougeScore rouge_l;
};
struct RougeOptions {
  // Tokens made only of ISO 8859-1 characters are stemmed by this
  // language's stemmer.
  std::optional<Language> stem;
  // The candidate is cut to its first `words` tokens.
  std::optional<std::size_t> words;
};

// Cost: linear in the texts for ROUGE-1 and ROUGE-2, the product of the two
// token counts for ROUGE-L.
KERNOVA_API RougeScores rouge(std::string_view candidate, std::string_view reference,
                              const RougeOptions& options = {});

// Each figure averaged over `scores` (all 0 for none).
KERNOVA_API RougeScores average(std::span<const RougeScores> scores);

}  // namespace kernova::api

#endif  // KERNOVA_KERNOVA_HPP_
