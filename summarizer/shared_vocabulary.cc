// The tables of words that a thread's small inputs share (see Vocabulary).
// Kept apart from the loading's source, whose lookups the compiler inlines
// only while that file's code stays within its bounds for inlining.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "language/language.h"
#include "summarizer/method.h"

namespace kernova::summarizer::method {

// A thread's table of the words of the small inputs it loaded, shared from
// one input to the next: a word's stem and stopword mark depend on the
// word and the edition alone. Each distinct stem has a number here; the
// input being loaded maps it to its own stem id through `stem_runs_`,
// which tells whether the current run has met the stem yet without being
// cleared between runs.
class WordCache {
 public:
  bool serves(const Edition& edition) const {
    return stem_ == edition.stem && language_ == &edition.language;
  }
  bool empty() const { return words_.size() == 0; }
  bool in_use() const { return in_use_; }
  std::uint64_t last_use() const { return last_use_; }

  // Starts a run of `edition`, `use` its rank among the thread's runs;
  // returns the run's number. Starts the table again when it holds
  // another edition's words, is larger than kMostBytes, or was left
  // incomplete by a failure.
  std::uint32_t start_run(const Edition& edition, std::uint64_t use) {
    if (!serves(edition) || broken_ || bytes() > kMostBytes) {
      *this = WordCache();
      stem_ = edition.stem;
      language_ = &edition.language;
    }
    if (++run_ == 0) {
      // The numbers went round: no stem may look met by the new run.
      std::fill(stem_runs_.begin(), stem_runs_.end(), 0);
      run_ = 1;
    }
    in_use_ = true;
    last_use_ = use;
    return run_;
  }
  void end_run() { in_use_ = false; }

  // The storage of a run's lists (its stems, its words' hashes), handed
  // from one run to the next so that a small input's lists do not grow
  // from nothing: taken empty, given back at the run's end. Storage
  // larger than a small input's is not kept.
  void take_spare(std::vector<std::string_view>& stems, std::vector<std::uint64_t>& hashes) {
    stems = std::move(spare_stems_);
    hashes = std::move(spare_hashes_);
    stems.clear();
    hashes.clear();
  }
  void give_spare(std::vector<std::string_view>& stems, std::vector<std::uint64_t>& hashes) {
    if (stems.capacity() <= kMostSpare) spare_stems_ = std::move(stems);
    if (hashes.capacity() <= kMostSpare) spare_hashes_ = std::move(hashes);
  }

  void prefetch(std::uint64_t hash) const { words_.prefetch(hash); }

  // The stem number of `word` (whose hash is `hash`) times 2, plus 1 for
  // a stopword; the word is stemmed (into `scratch`) when new here.
  // Inline in the loop over a text's words, which most often find theirs.
  [[gnu::always_inline]] std::uint32_t entry(std::string_view word, std::uint64_t hash,
                                             std::string& scratch) {
    const StringIndex::Probe probe(word, hash);
    std::size_t free_slot;
    const std::uint32_t id = words_.find(probe, free_slot);
    if (id != StringIndex::kMissing) return word_info_[id];
    return add_missing(probe, free_slot, scratch);
  }
  std::string_view stem(std::uint32_t number) const { return stems_.key(number); }
  // The run that last met stem `number` (high half) and the stem's id in
  // it (low half).
  std::uint64_t& stem_run(std::uint32_t number) { return stem_runs_[number]; }

  // Bounds the table for a long-lived process that summarizes texts of
  // ever new words: about 60 000 words.
  static constexpr std::size_t kMostBytes = kMostSharedTableBytes;
  std::size_t bytes() const {
    return words_.bytes() + stems_.bytes() + arena_.bytes() + word_info_.capacity() * sizeof(std::uint32_t) +
           stem_runs_.capacity() * sizeof(std::uint64_t);
  }

 private:
  // add, noting a failure.
  [[gnu::noinline]] std::uint32_t add_missing(const StringIndex::Probe& probe, std::size_t free_slot,
                                              std::string& scratch) {
    try {
      return add(probe, free_slot, scratch);
    } catch (...) {
      // The tables may no longer agree with one another.
      broken_ = true;
      throw;
    }
  }
  // Adds the word `probe` missed at `free_slot`.
  std::uint32_t add(const StringIndex::Probe& probe, std::size_t free_slot, std::string& scratch) {
    const std::string_view word = probe.key();
    stem_(word, scratch);
    const std::uint32_t stem = stems_.find_or_store(scratch, StringIndex::hash(scratch), arena_);
    if (stem == stem_runs_.size()) stem_runs_.push_back(0);
    const std::uint32_t packed = stem << 1 | (language::stopword_folded(*language_, word) ? 1u : 0u);
    word_info_.push_back(packed);
    words_.add_at(probe, arena_.store(word), free_slot);
    return packed;
  }

  void (*stem_)(std::string_view, std::string&) = nullptr;
  const language::Language* language_ = nullptr;
  Arena arena_;
  StringIndex words_;
  std::vector<std::uint32_t> word_info_;  // as Vocabulary's, with stem numbers
  StringIndex stems_;
  std::vector<std::uint64_t> stem_runs_;
  static constexpr std::size_t kMostSpare = std::size_t{1} << 14;
  std::vector<std::string_view> spare_stems_;
  std::vector<std::uint64_t> spare_hashes_;
  std::uint32_t run_ = 0;
  std::uint64_t last_use_ = 0;
  bool in_use_ = false;
  bool broken_ = false;
};

namespace {

// One table for each edition a thread summarizes in (texts of both
// languages may come in turn).
struct ThreadCaches {
  WordCache caches[2];
  std::uint64_t uses = 0;
};
thread_local ThreadCaches thread_caches;

}  // namespace

std::size_t shared_table_bytes() {
  std::size_t bytes = 0;
  for (const WordCache& cache : thread_caches.caches) bytes += cache.bytes();
  return bytes;
}

Vocabulary::~Vocabulary() {
  if (cache_) {
    cache_->give_spare(shared_stems_, hashes_);
    cache_->end_run();
  }
}

bool Vocabulary::use_shared() {
  if (tables_ != Tables::kUndecided) return shared();
  ThreadCaches& thread = thread_caches;
  // The table of this edition, else an empty one, else the one used least
  // lately; none when both are in use.
  WordCache* chosen = nullptr;
  for (WordCache& cache : thread.caches) {
    if (!cache.in_use() && cache.serves(edition_)) chosen = &cache;
  }
  for (WordCache& cache : thread.caches) {
    if (!chosen && !cache.in_use() && cache.empty()) chosen = &cache;
  }
  for (WordCache& cache : thread.caches) {
    if (!cache.in_use() &&
        (!chosen || (!chosen->serves(edition_) && cache.last_use() < chosen->last_use()))) {
      chosen = &cache;
    }
  }
  if (!chosen) {
    tables_ = Tables::kOwn;
    return false;
  }
  run_ = chosen->start_run(edition_, ++thread.uses);
  chosen->take_spare(shared_stems_, hashes_);
  cache_ = chosen;
  tables_ = Tables::kShared;
  return true;
}

// Inline in shared_words, its only caller.
[[gnu::always_inline]] inline Vocabulary::Word Vocabulary::shared_word(std::string_view word,
                                                                       std::uint64_t hash) {
  const std::uint32_t packed = cache_->entry(word, hash, scratch_);
  const std::uint32_t number = packed >> 1;
  std::uint64_t& stem_run = cache_->stem_run(number);
  if (stem_run >> 32 != run_) {
    const auto id = static_cast<std::uint32_t>(shared_stems_.size());
    shared_stems_.push_back(cache_->stem(number));
    stem_run = std::uint64_t{run_} << 32 | id;
  }
  return Word{static_cast<std::uint32_t>(stem_run), (packed & 1) != 0};
}

void Vocabulary::shared_words(std::span<const std::string_view> words, std::span<Word> out) {
  hashes_.resize(words.size());
  for (std::size_t k = 0; k < words.size(); ++k) {
    hashes_[k] = StringIndex::hash(words[k]);
    cache_->prefetch(hashes_[k]);
  }
  for (std::size_t k = 0; k < words.size(); ++k) out[k] = shared_word(words[k], hashes_[k]);
}

}  // namespace kernova::summarizer::method
