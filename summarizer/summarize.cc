#include "summarizer/summarize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "base/huge_pages.h"
#include "base/side_by_side.h"
#include "summarizer/method.h"

namespace kernova::summarizer {

void SentenceColumns::reserve(std::size_t count) {
  scores_.reserve(count);
  words_.reserve(count);
  marks_.reserve(count);
  base::prefer_huge_pages_for(scores_);
  base::prefer_huge_pages_for(words_);
  base::prefer_huge_pages_for(marks_);
}

void SentenceColumns::add(std::int64_t words) {
  if (static_cast<std::uint64_t>(words) >= kManyWords) {
    many_.emplace_back(scores_.size(), words);
    words_.push_back(kManyWords);
  } else {
    words_.push_back(static_cast<std::uint8_t>(words));
  }
  scores_.push_back(0.0f);
  marks_.push_back(0);
}

namespace {

// Appends `from` to `to` a huge page's worth at a time, giving back the
// pages of `from` copied; `from` is then only to be destroyed.
template <typename T>
void append_giving_back(std::vector<T>& to, std::vector<T>& from) {
  constexpr std::size_t kStep = base::FrontRelease::kHugePage / sizeof(T);
  base::FrontRelease copied(from.data(), from.size() * sizeof(T));
  for (std::size_t at = 0; at < from.size(); at += kStep) {
    const std::size_t end = std::min(from.size(), at + kStep);
    to.insert(to.end(), from.begin() + static_cast<std::ptrdiff_t>(at),
              from.begin() + static_cast<std::ptrdiff_t>(end));
    copied.upto(end * sizeof(T));
  }
}

}  // namespace

void SentenceColumns::append(SentenceColumns& other) {
  for (const auto& [index, words] : other.many_) many_.emplace_back(scores_.size() + index, words);
  append_giving_back(scores_, other.scores_);
  append_giving_back(words_, other.words_);
  append_giving_back(marks_, other.marks_);
  other = SentenceColumns();
}

std::int64_t SentenceColumns::many_words(std::size_t i) const {
  const auto found = std::lower_bound(many_.begin(), many_.end(), std::pair<std::size_t, std::int64_t>(i, 0));
  return found->second;
}

bool SentenceTexts::next(std::string_view& text) {
  if (!read(text)) return false;
  read_text_ = text;
  if (condense_with_ != nullptr) {
    method::condense(*condense_with_, text, condensed_text_);
    text = condensed_text_;
  }
  return true;
}

bool SentenceTexts::skip() {
  std::string_view text;
  return read(text);
}

std::size_t SentenceTexts::skip(std::size_t count) {
  std::size_t passed = 0;
  while (passed < count) {
    // Lines of a block that open with a byte of text are passed over here,
    // a line feed search each: most lines of a sentence file are such.
    // Anything else (a line opening with blanks, a file's first line, the
    // end of a block, a condensed file) takes the way of skip().
    if (!condensed_ && !file_start_) {
      const char* const data = block_.data();
      const std::size_t size = block_.size();
      while (passed < count && pos_ < size) {
        const char c = data[pos_];
        if (c == '\n') {
          ++pos_;
          continue;
        }
        if (c == ' ' || c == '\t') break;
        pos_ = base::line_feed_at_or_after(block_, pos_ + 1) + 1;
        ++passed;
      }
      if (passed == count) break;
    }
    if (!skip()) break;
    ++passed;
  }
  return passed;
}

void SentenceTexts::start_at(std::size_t file, std::uint64_t byte) {
  file_ = file;
  file_open_ = file_ < files_.size();
  if (file_open_) blocks_.reset(files_[file_], byte, files_[file_].size());
  block_ = {};
  pos_ = 0;
  file_start_ = byte == 0;
}

bool SentenceTexts::read(std::string_view& text) {
  while (file_ < files_.size()) {
    if (!file_open_) {
      blocks_.reset(files_[file_], 0, files_[file_].size());
      block_ = {};
      pos_ = 0;
      file_start_ = true;
      file_open_ = true;
    }
    // Blocks end after a line feed: a line never spans two, and only the
    // file's first line keeps its blanks.
    while (next_line(block_, pos_, !condensed_ && !file_start_, text)) {
      file_start_ = false;
      // A condensed file holds a line for every sentence, empty or not.
      if (condensed_ || !text.empty()) return true;
    }
    if (blocks_.next(block_)) {
      pos_ = 0;
      continue;
    }
    ++file_;
    file_open_ = false;
  }
  return false;
}

std::vector<Sentence> Summary::sentences() const {
  std::vector<Sentence> sentences;
  sentences.reserve(size());
  SentenceTexts reader = texts();
  std::string_view text;
  for (std::size_t i = 0; i < size() && reader.next(text); ++i) {
    sentences.push_back(Sentence{.text = text,
                                 .number_of_words = columns.words(i),
                                 .score = columns.score(i),
                                 .selected = columns.selected(i),
                                 .gist = columns.gist(i)});
  }
  return sentences;
}

namespace {

// Replaces each sentence file of `storage` with its sentences condensed,
// one line each, held in memory; `is_stopword` tells the stopwords.
template <typename IsStopword>
void condense_files(std::vector<SentenceFile>& storage, IsStopword&& is_stopword) {
  std::string condensed;
  for (SentenceFile& file : storage) {
    // Condensing nearly always shortens a sentence: the room of the file
    // is enough, and only the pages written are taken.
    std::string lines;
    lines.reserve(static_cast<std::size_t>(file.size()));
    SentenceTexts reader(std::span<const SentenceFile>(&file, 1), false);
    std::string_view text;
    while (reader.next(text)) {
      method::condense_with(text, condensed, is_stopword);
      lines += condensed;
      lines += '\n';
    }
    file = SentenceFile(std::move(lines));
  }
}

}  // namespace

Summary summarize(const Edition& edition, std::vector<std::string> sentence_files,
                  const SummaryOptions& options) {
  return summarize_files(edition, in_memory(std::move(sentence_files)), options);
}

bool condensed_as_read(std::span<const SentenceFile> sentence_files) {
  return !std::all_of(sentence_files.begin(), sentence_files.end(),
                      [](const SentenceFile& file) { return file.in_memory(); });
}

Summary summarize_files(const Edition& edition, std::vector<SentenceFile> sentence_files,
                        const SummaryOptions& options) {
  using namespace method;
  // A size limit given directly stands in for a rate of 0 (no share left
  // out), whose size it then replaces.
  const float rate =
      options.size_extract || std::isnan(options.compression_rate) ? 0.0f : options.compression_rate;

  Summary summary;
  summary.storage = std::move(sentence_files);
  Vocabulary vocabulary(edition);
  Corpus corpus;
  load_all(summary.storage, vocabulary, corpus);
  SentenceColumns& sentences = corpus.sentences;

  if (options.remove_stopwords) {
    // Sentences held in memory are condensed in memory, where the texts a
    // summary hands out may be viewed as long as it lives. Those of open
    // files are condensed as they are read back, the unselected never.
    if (!condensed_as_read(summary.storage)) {
      // Every word is in the vocabulary, with its stopword mark.
      condense_files(summary.storage,
                     [&vocabulary](std::string_view word) { return vocabulary.word(word).stopword; });
      summary.condensed = true;
    } else {
      summary.condense_with = &edition.language;
    }
  }
  if (!summary.condensed) {
    summary.second_half = corpus.second_half;
    summary.second_half_file = corpus.second_half_file;
    summary.second_half_byte = corpus.second_half_byte;
  }

  std::vector<std::uint32_t> ids;
  std::span<float> scores = sentences.scores();
  // Each sentence's score is its own: the halves are scored side by side.
  for_halves(corpus, [&](std::size_t begin, std::size_t end, StemReader reader) {
    std::vector<std::uint32_t> stems;
    for (std::size_t i = begin; i < end; ++i) {
      scores[i] = sentence_score(reader.next(stems), corpus.frequency, options.average_scores);
    }
  });
  // Of the cosines only the best matters: they are not kept.
  BestCosine best;
  if (options.query) {
    try {
      const QueryVector query(*options.query, vocabulary);
      CosineScratch scratch(vocabulary.stem_count());
      StemReader reader(corpus);
      for (std::size_t i = 0; i < sentences.size(); ++i) best.add(cosine(query, reader.next(ids), scratch));
    } catch (const std::bad_alloc&) {
      throw QueryOutOfMemory();
    }
  }
  const Ranking ranking = rank_by(scores, best);
  summary.threshold = ranking.threshold;
  summary.size_text = corpus.size_text;
  summary.size_extract = options.size_extract ? std::max<std::int32_t>(*options.size_extract, 0)
                                              : extract_size(corpus.size_text, rate);

  std::vector<std::uint8_t> gist_stem(vocabulary.stem_count(), 0);
  if (ranking.gist) {
    sentences.set_gist(*ranking.gist);
    for (std::uint32_t stem : stems_at(corpus, *ranking.gist, ids)) {
      if (gist_stem[stem]) continue;
      gist_stem[stem] = 1;
      summary.gist_stems.emplace_back(vocabulary.stem(stem));
    }
  }
  if (!(rate < 0.0f)) {
    mark(sentences, corpus, gist_stem, summary.threshold, rate);
    trim(sentences, summary.size_extract);
  }
  // The gist sentence stays, even above the size limit.
  if (ranking.gist) sentences.set_selected(*ranking.gist, true);

  summary.gist_sentence = ranking.gist;
  summary.columns = std::move(sentences);
  return summary;
}

namespace {

// Hands `add` the selected sentences of [begin, end) in order, `reader` at
// sentence `begin`.
template <typename Add>
void for_selected(const Summary& summary, std::size_t begin, std::size_t end, SentenceTexts& reader,
                  Add&& add) {
  std::string_view sentence;
  for (std::size_t i = begin; i < end; ++i) {
    // The sentences up to the next selected one are passed over at once.
    const std::size_t selected = summary.columns.next_selected(i, end);
    if (reader.skip(selected - i) != selected - i || selected == end) break;
    if (!reader.next(sentence)) break;
    add(sentence);
    i = selected;
  }
}

// Gathers sentences, each followed by a line feed, into pieces of about
// kPiece bytes for `write`; a sentence that long goes on its own, as it
// lies in the sentence file's block.
class ExtractPieces {
 public:
  explicit ExtractPieces(const std::function<void(std::string_view)>& write) : write_(write) {}
  void add(std::string_view sentence) {
    if (sentence.size() >= kPiece) {
      flush();
      write_(sentence);
    } else {
      piece_ += sentence;
    }
    piece_ += '\n';
    if (piece_.size() >= kPiece) flush();
  }
  void flush() {
    if (!piece_.empty()) write_(piece_);
    piece_.clear();
  }

 private:
  static constexpr std::size_t kPiece = std::size_t{1} << 20;
  const std::function<void(std::string_view)>& write_;
  std::string piece_;
};

}  // namespace

std::string extract_text(const Summary& summary) {
  std::string text;
  write_extract(summary, [&text](std::string_view bytes) { text += bytes; });
  return text;
}

void write_extract(const Summary& summary, const std::function<void(std::string_view)>& write) {
  SentenceTexts reader = summary.texts();
  ExtractPieces pieces(write);
  const auto add = [&pieces](std::string_view sentence) { pieces.add(sentence); };
  const std::size_t middle = summary.second_half;
  if (middle == 0 || middle >= summary.size()) {
    for_selected(summary, 0, summary.size(), reader, add);
    pieces.flush();
    return;
  }
  // Each half read by its own thread, from where its text begins; the
  // second's sentences wait in memory for the first's.
  std::string second;
  base::side_by_side([&] { for_selected(summary, 0, middle, reader, add); },
                     [&] {
                       SentenceTexts second_reader = summary.texts();
                       second_reader.start_at(summary.second_half_file, summary.second_half_byte);
                       for_selected(summary, middle, summary.size(), second_reader,
                                    [&second](std::string_view sentence) {
                                      second += sentence;
                                      second += '\n';
                                    });
                     });
  pieces.flush();
  if (!second.empty()) write(second);
}

}  // namespace kernova::summarizer
