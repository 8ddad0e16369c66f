// The summarizing method, in memory: sentence files in, every sentence with
// its score and its place in the extract out. No file is touched and no
// state outlives a call, so calls may run side by side.
#ifndef KERNOVA_SUMMARIZER_SUMMARIZE_H_
#define KERNOVA_SUMMARIZER_SUMMARIZE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/line_feed.h"
#include "summarizer/edition.h"
#include "summarizer/sentence_file.h"

namespace kernova::summarizer {

// Memory ran out while the sentences were compared with the query. A
// std::bad_alloc like any other; the programs that word this case apart
// can tell it by its type.
class QueryOutOfMemory : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return "out of memory comparing sentences with the query"; }
};

struct SummaryOptions {
  // The query, as one text; without one the gist sentence is the sentence
  // whose words are the most frequent of the input.
  std::optional<std::string> query;
  // Below 1: the share of the input's words to leave out. From 1 up: the
  // number of words the extract may hold. Negative: the extract is the gist
  // sentence alone. NaN counts as 0.
  float compression_rate = 0.0f;
  // Option -is: stopwords are removed inside every sentence before scoring,
  // and the extract shows the condensed sentences.
  bool remove_stopwords = false;
  // Option -ak: a sentence scores the average of its words' frequencies
  // instead of their sum.
  bool average_scores = false;
  // When set, the most words the extract may hold (0 or more), in place of
  // the size that the compression rate gives; the rate is then not used.
  std::optional<std::int32_t> size_extract;
  // When set, the most sentences the extract may hold, words unlimited.
  // The centroid method stops its choice there; the classic method leaves
  // it to its caller.
  std::optional<std::uint64_t> max_sentences;
};

// One sentence of a Summary, as Summary::sentences() spells it out.
struct Sentence {
  // The sentence as loaded, or condensed with -is. Views bytes owned by the
  // Summary that holds the sentence.
  std::string_view text;
  // Words of the sentence as loaded, stopwords included (with -is too).
  std::int64_t number_of_words = 0;
  float score = 0.0f;
  bool selected = false;  // part of the extract
  bool gist = false;      // the gist sentence (always selected)
};

// The numbers of every sentence, one array each, so that an input of many
// short sentences costs 6 bytes a sentence here: the score, the words (a
// byte: a count from 255 up, seldom met, is kept aside, exactly) and the
// marks.
class SentenceColumns {
 public:
  std::size_t size() const { return scores_.size(); }
  bool empty() const { return scores_.empty(); }
  // Room for `count` sentences in all, taken at once.
  void reserve(std::size_t count);
  // Appends a sentence of `words` words, score 0, not selected.
  void add(std::int64_t words);
  // Appends the sentences of `other`, in order; `other` is left empty.
  // Its pages are given back as they are copied: the sentences are not
  // held twice.
  void append(SentenceColumns& other);

  std::int64_t words(std::size_t i) const {
    return words_[i] != kManyWords ? words_[i] : many_words(i);
  }
  float score(std::size_t i) const { return scores_[i]; }
  void set_score(std::size_t i, float score) { scores_[i] = score; }
  std::span<float> scores() { return scores_; }
  std::span<const float> scores() const { return scores_; }
  bool selected(std::size_t i) const { return (marks_[i] & kSelected) != 0; }
  // The first selected sentence from `from` on, before `end`; `end` when
  // there is none.
  std::size_t next_selected(std::size_t from, std::size_t end) const {
    while (from < end && !selected(from)) ++from;
    return from;
  }
  void set_selected(std::size_t i, bool selected) {
    marks_[i] = static_cast<std::uint8_t>(selected ? marks_[i] | kSelected : marks_[i] & ~kSelected);
  }
  bool gist(std::size_t i) const { return (marks_[i] & kGist) != 0; }
  // Marks sentence i as the gist sentence, and selects it.
  void set_gist(std::size_t i) { marks_[i] |= kGist | kSelected; }

 private:
  static constexpr std::uint8_t kManyWords = UINT8_MAX;
  static constexpr std::uint8_t kSelected = 1;
  static constexpr std::uint8_t kGist = 2;
  std::int64_t many_words(std::size_t i) const;

  std::vector<float> scores_;
  std::vector<std::uint8_t> words_;
  std::vector<std::uint8_t> marks_;
  // The sentences of kManyWords words or more, by index.
  std::vector<std::pair<std::size_t, std::int64_t>> many_;
};

// Reads the line of a sentence file that starts at `pos` (after the line
// feeds, blanks and tabs there, with `skip_blanks`) into `line`, and moves
// `pos` past its line feed; false, with `pos` at the end, when no line is
// left. A sentence file's first line keeps its blanks; the others do not.
inline bool next_line(std::string_view file, std::size_t& pos, bool skip_blanks, std::string_view& line) {
  const char* const data = file.data();
  const std::size_t size = file.size();
  if (skip_blanks) {
    while (pos < size && (data[pos] == ' ' || data[pos] == '\t' || data[pos] == '\n')) ++pos;
  }
  if (pos >= size) return false;
  const std::size_t end = base::line_feed_at_or_after(file, pos);
  line = std::string_view(data + pos, end - pos);
  pos = end + 1;
  return true;
}

// The sentences' texts, read in order from the sentence files that hold
// them: each non-empty line as `load` takes it (blanks and tabs opening a
// line dropped but on a file's first line), or, in condensed files, every
// line; with `condense_with`, each such line condensed as it is read. A
// text views the bytes of a file held in memory, valid as long as the
// file; one read from an open file, or condensed here, is valid until the
// next call.
class SentenceTexts {
 public:
  SentenceTexts(std::span<const SentenceFile> files, bool condensed,
                const language::Language* condense_with = nullptr)
      : files_(files), condensed_(condensed), condense_with_(condense_with) {}
  // The next sentence's text; false after the last.
  bool next(std::string_view& text);
  // The last text next() made as it was read, before condensing it with
  // `condense_with` (the text itself when not), valid as long as that.
  std::string_view read_text() const { return read_text_; }
  // Passes over the next sentence without making its text; false after
  // the last.
  bool skip();
  // Passes over the next `count` sentences, as many calls of skip() would:
  // the number passed, fewer than `count` only at the end.
  std::size_t skip(std::size_t count);
  // Goes on from byte `byte` of file `file`, where a line begins that is
  // not the file's first (unless `byte` is 0).
  void start_at(std::size_t file, std::uint64_t byte);

 private:
  bool read(std::string_view& line);

  std::span<const SentenceFile> files_;
  bool condensed_;
  const language::Language* condense_with_;
  std::size_t file_ = 0;
  bool file_open_ = false;  // blocks_ reads files_[file_]
  bool file_start_ = true;
  LineBlocks blocks_;
  std::string_view block_;
  std::size_t pos_ = 0;
  std::string condensed_text_;
  std::string_view read_text_;
};

// The outcome of one summarizing run. Move-only, so that the texts it
// hands out stay where they are.
struct Summary {
  Summary() = default;
  Summary(Summary&&) = default;
  Summary& operator=(Summary&&) = default;
  Summary(const Summary&) = delete;
  Summary& operator=(const Summary&) = delete;

  // The numbers of every sentence of every input, in input order.
  SentenceColumns columns;
  // Index of the gist sentence; empty only when there is no sentence.
  std::optional<std::size_t> gist_sentence;
  // The average score (before the gist sentence's raise for a query); 0
  // when there is no sentence.
  float threshold = 0.0f;
  // The most words the extract may hold (the gist sentence may exceed it).
  std::int32_t size_extract = 0;
  // Words of the whole input, stopwords included.
  std::int64_t size_text = 0;
  // Stems of the gist sentence's non-stopword words, each once, in order
  // of first occurrence.
  std::vector<std::string> gist_stems;

  // The sentence files the texts are read from: as loaded, or with -is
  // one line per sentence holding its condensed text (`condensed`, always
  // held in memory). With -is on open files they stay as loaded and their
  // sentences are condensed when read back, with the stopwords of
  // `condense_with`.
  std::vector<SentenceFile> storage;
  bool condensed = false;
  const language::Language* condense_with = nullptr;
  // When the sentences were loaded in two halves and the files are read
  // back as loaded: the first sentence of the second half, and the file
  // and byte where its text begins, for reading the halves side by side;
  // second_half is 0 otherwise.
  std::size_t second_half = 0;
  std::size_t second_half_file = 0;
  std::uint64_t second_half_byte = 0;

  std::size_t size() const { return columns.size(); }
  // The sentences' texts in order (SentenceTexts tells how long each lasts).
  SentenceTexts texts() const { return SentenceTexts(storage, condensed, condense_with); }
  // Every sentence spelt out (32 bytes each): for small inputs and tests,
  // whose sentence files are held in memory (the texts view them).
  std::vector<Sentence> sentences() const;
};

// Summarizes the texts whose sentence files (the splitter's output: one
// sentence per line, each ended by a line feed) are `sentence_files`, in
// order, as one input. A line feed ends a line; every other byte, CR and
// NUL included, belongs to the sentence. Empty lines give no sentence, and
// blanks and tabs at the start of a line are dropped except on the first
// line of each file. Fails only when memory runs out: std::bad_alloc
// (QueryOutOfMemory while comparing sentences with the query). Cost and
// memory grow linearly with the input; the summary keeps the sentence
// files' bytes (or, with -is, the condensed sentences' in their place).
Summary summarize(const Edition& edition, std::vector<std::string> sentence_files,
                  const SummaryOptions& options);
// The same for sentence files that may be open files, each read a block at
// a time, never held whole; the summary keeps them, and with -is, when any
// is open, condenses the sentences only as they are read back.
Summary summarize_files(const Edition& edition, std::vector<SentenceFile> sentence_files,
                        const SummaryOptions& options);
// Whether summarize_files, with -is, condenses the sentences of
// `sentence_files` as they are read back (then SentenceTexts::read_text
// gives each as loaded) rather than in memory beforehand.
bool condensed_as_read(std::span<const SentenceFile> sentence_files);

// The extract as a file holds it: each selected sentence followed by a
// line feed, in input order.
std::string extract_text(const Summary& summary);

// The same bytes handed to `write` in order, a piece at a time, so that
// they are never all held at once; only those of a summary's second half,
// read on a second thread meanwhile (see Summary::second_half), wait in
// memory for the first.
void write_extract(const Summary& summary, const std::function<void(std::string_view)>& write);

}  // namespace kernova::summarizer

#endif  // KERNOVA_SUMMARIZER_SUMMARIZE_H_
