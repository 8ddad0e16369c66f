#include "summarizer/method.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <exception>
#include <iterator>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/huge_pages.h"
#include "base/side_by_side.h"

namespace kernova::summarizer::method {
namespace {

// A float counter that is raised by 1 at a time stops growing at 2^24,
// where adding 1 no longer changes it. Counts are kept as integers and
// shown as such a counter would show them.
constexpr std::uint32_t kFloatCountLimit = 1u << 24;

float as_float_count(std::uint64_t count) {
  return static_cast<float>(std::min<std::uint64_t>(count, kFloatCountLimit));
}

constexpr std::size_t kArenaBlock = 64 * 1024;

// Byte equality of two strings of the same size, from sizeof(Word) to
// 2 * sizeof(Word) bytes: their first and last Words, which overlap.
template <typename Word>
bool same_ends(const char* a, const char* b, std::size_t size) {
  Word a1, a2, b1, b2;
  std::memcpy(&a1, a, sizeof(Word));
  std::memcpy(&b1, b, sizeof(Word));
  std::memcpy(&a2, a + size - sizeof(Word), sizeof(Word));
  std::memcpy(&b2, b + size - sizeof(Word), sizeof(Word));
  return ((a1 ^ b1) | (a2 ^ b2)) == 0;
}

// Byte equality of two strings of the same size, inline for short words.
bool same_bytes(const char* a, const char* b, std::size_t size) {
  if (size > 16) return std::memcmp(a, b, size) == 0;
  if (size >= 8) return same_ends<std::uint64_t>(a, b, size);
  if (size >= 4) return same_ends<std::uint32_t>(a, b, size);
  for (std::size_t i = 0; i < size; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The stems a thread has made, kept for the next texts the thread loads
// (`kernova summarize --each` loads thousands of small texts, which share
// most of their words): a stem is a function of the word and the stemmer
// alone, so a text's stems are what stemming it alone gives. Bounded, so
// that one large text does not keep a second copy of its vocabulary: the
// first 8 192 words (about 0.7 MB) hold the common words of 5 000 small
// texts of licence prose, and add under 2 MB to the peak of a 50 MB text
// loaded on two threads.
constexpr std::size_t kMostCachedStems = std::size_t{1} << 13;

class StemCache {
 public:
  // The stem of `word` (whose StringIndex hash is `hash`) by `stem`; it
  // lasts until the next call, in `scratch` when it is made anew.
  std::string_view stem_of(void (*stem)(std::string_view, std::string&), std::string_view word,
                           std::uint64_t hash, std::string& scratch) {
    if (stem != stem_) {
      // Another stemmer: start again (a thread rarely switches).
      *this = StemCache();
      stem_ = stem;
    }
    const std::uint32_t id = words_.find(word, hash);
    if (id != StringIndex::kMissing) return stems_[id];
    stem(word, scratch);
    if (words_.size() < kMostWords) {
      words_.add(arena_.store(word), hash);
      stems_.push_back(arena_.store(scratch));
    }
    return scratch;
  }

 private:
  static constexpr std::size_t kMostWords = kMostCachedStems;
  void (*stem_)(std::string_view, std::string&) = nullptr;
  Arena arena_;
  StringIndex words_;
  std::vector<std::string_view> stems_;
};

thread_local StemCache stem_cache;

}  // namespace

std::string_view Arena::store(std::string_view bytes) {
  if (bytes.empty()) return {};
  char* at;
  if (bytes.size() > kArenaBlock / 4) {
    // A long string gets a block of its own; the current block stays open.
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(bytes.size()));
    bytes_ += bytes.size();
    at = blocks_.back().get();
  } else {
    if (bytes.size() > left_) {
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(kArenaBlock));
      bytes_ += kArenaBlock;
      free_ = blocks_.back().get();
      left_ = kArenaBlock;
    }
    at = free_;
    free_ += bytes.size();
    left_ -= bytes.size();
  }
  std::memcpy(at, bytes.data(), bytes.size());
  return {at, bytes.size()};
}

void Arena::adopt(Arena& other) {
  for (std::unique_ptr<char[]>& block : other.blocks_) blocks_.push_back(std::move(block));
  other.blocks_.clear();
  bytes_ += other.bytes_;
  other.bytes_ = 0;
  other.free_ = nullptr;
  other.left_ = 0;
}

std::uint32_t StringIndex::find_long(const Probe& probe, std::size_t& free_slot) const {
  const std::size_t mask = slots_.size() - 1;
  const Slot& wanted = probe.wanted_;
  const std::string_view key = probe.key_;
  const std::size_t size = key.size();
  for (std::size_t i = probe.hash_ & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.id_plus_one == 0) {
      free_slot = i;
      return kMissing;
    }
    if (slot.tag != wanted.tag) continue;
    // Equal tags hold equal sizes below kLongKey.
    const std::uint32_t id = slot.id_plus_one - 1;
    if ((size < kLongKey || long_key_size(id) == size) &&
        same_bytes(reinterpret_cast<const char*>(slot.head), key.data(), size)) {
      return id;
    }
  }
}

std::size_t StringIndex::first_free(std::uint64_t hash) const {
  if (slots_.empty()) return 0;
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].id_plus_one != 0) i = (i + 1) & mask;
  return i;
}

std::uint32_t StringIndex::add(std::string_view key, std::uint64_t hash) {
  return add_at(Probe(key, hash), key, first_free(hash));
}

std::uint32_t StringIndex::add_at(const Probe& probe, std::string_view key, std::size_t free_slot) {
  // Three slots in four at most are used: the tags keep probing cheap. The
  // first table holds the words of a small text (a few hundred) without
  // growing: a summary of many small texts makes one for each. A table that
  // grows has the key's free slot elsewhere.
  if ((size() + 1) * 4 > slots_.size() * 3) {
    grow(std::max<std::size_t>(512, slots_.size() * 2));
    free_slot = first_free(probe.hash_);
  }
  const auto id = static_cast<std::uint32_t>(size());
  if (key.size() >= kLongKey) long_keys_.emplace_back(id, key.size());
  key_sizes_.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(key.size(), kLongKey)));
  key_data_.push_back(key.data());
  // A long key's slot points to the bytes kept, not to those looked for.
  slots_[free_slot] = key.size() > sizeof(Slot::head) ? slot_for(key, probe.hash_) : probe.wanted_;
  slots_[free_slot].id_plus_one = id + 1;
  return id;
}

std::uint32_t StringIndex::find_or_store(std::string_view key, std::uint64_t hash, Arena& arena) {
  const Probe probe(key, hash);
  std::size_t free_slot;
  std::uint32_t id = find(probe, free_slot);
  if (id == kMissing) id = add_at(probe, arena.store(key), free_slot);
  // 2^31 keys would take far more memory than is to be had before.
  if (id > UINT32_MAX >> 1) throw std::bad_alloc();
  return id;
}

void StringIndex::reserve(std::size_t keys) {
  std::size_t slots = 512;
  while (keys * 4 > slots * 3) slots *= 2;
  if (slots > slots_.size()) grow(slots);
  key_data_.reserve(keys);
  key_sizes_.reserve(keys);
}

std::size_t StringIndex::bytes() const {
  return slots_.capacity() * sizeof(Slot) + key_data_.capacity() * sizeof(const char*) +
         key_sizes_.capacity() + long_keys_.capacity() * sizeof(long_keys_[0]);
}

std::size_t StringIndex::long_key_size(std::uint32_t id) const {
  const auto found =
      std::lower_bound(long_keys_.begin(), long_keys_.end(), std::pair<std::uint32_t, std::size_t>(id, 0));
  return found->second;
}

void StringIndex::grow(std::size_t slot_count) {
  std::vector<Slot, base::FilledHugePageAllocator<Slot>> slots(slot_count);
  const std::size_t mask = slots.size() - 1;
  for (std::uint32_t id = 0; id < size(); ++id) {
    const std::string_view key_bytes = key(id);
    const std::uint64_t h = hash(key_bytes);
    std::size_t i = h & mask;
    while (slots[i].id_plus_one != 0) i = (i + 1) & mask;
    slots[i] = slot_for(key_bytes, h);
    slots[i].id_plus_one = static_cast<std::uint32_t>(id + 1);
  }
  slots_ = std::move(slots);
}

void Vocabulary::reserve(std::size_t words) {
  // Up to this many words (those of some 250 KB of text) an input takes
  // the shared table, whose lookups cost less than building tables of its
  // own; a larger one would fill it with words no other input may meet.
  constexpr std::size_t kMostSharedWords = std::size_t{1} << 12;
  if (tables_ == Tables::kUndecided && words > kMostSharedWords) tables_ = Tables::kOwn;
  // A small input's tables are most likely the shared ones.
  if (tables_ != Tables::kOwn) return;
  words_.reserve(words);
  word_info_.reserve(words);
  // A large vocabulary has about two words to a stem (a dictionary's): room
  // for half as many stems as that spares the stems' table most of the
  // growths that rehash its stems again and again, at little cost in memory
  // to a text of few words.
  stems_.reserve(words / 4);
}

void Vocabulary::keep_own_tables() {
  if (shared()) throw std::logic_error("keep_own_tables: the vocabulary shares a table already");
  tables_ = Tables::kOwn;
}

Vocabulary::Word Vocabulary::word(std::string_view word) {
  if (use_shared()) {
    Word info;
    shared_words(std::span<const std::string_view>(&word, 1), std::span<Word>(&info, 1));
    return info;
  }
  return find_or_add(StringIndex::Probe(word, StringIndex::hash(word)));
}

void Vocabulary::words(std::span<const std::string_view> words, std::span<Word> out) {
  if (use_shared()) {
    shared_words(words, out);
    return;
  }
  probes_.clear();
  // Passes that each ask memory for what the next one reads: the slots,
  // the long words' bytes, then the known words' records; only the words
  // still missing then (new ones, each added the first time it comes) take
  // the full way. A word's probe is made once for all of them.
  for (const std::string_view word : words) {
    probes_.emplace_back(word, StringIndex::hash(word));
    words_.prefetch(probes_.back().hash());
  }
  for (const StringIndex::Probe& probe : probes_) words_.prefetch_key(probe);
  ids_.resize(words.size());
  std::size_t missing = 0;
  for (std::size_t k = 0; k < words.size(); ++k) {
    ids_[k] = words_.find(probes_[k]);
    if (ids_[k] != StringIndex::kMissing) {
      __builtin_prefetch(&word_info_[ids_[k]]);
    } else {
      ++missing;
    }
  }
  // Most batches of a long text hold no new word.
  if (missing != 0) {
    new_words_.clear();
    new_stems_.clear();
    for (std::size_t k = 0; k < words.size(); ++k) {
      if (ids_[k] == StringIndex::kMissing) ids_[k] = add_word(probes_[k]);
    }
    number_new_stems();
  }
  for (std::size_t k = 0; k < words.size(); ++k) out[k] = info_of(word_info_[ids_[k]]);
}

Vocabulary::Word Vocabulary::find_or_add(const StringIndex::Probe& probe) {
  new_words_.clear();
  new_stems_.clear();
  const std::uint32_t id = add_word(probe);
  number_new_stems();
  return info_of(word_info_[id]);
}

std::uint32_t Vocabulary::add_word(const StringIndex::Probe& probe) {
  // One search finds the word or where it goes (a word new to the batch
  // may have come earlier in it).
  std::size_t free_slot;
  const std::uint32_t id = words_.find(probe, free_slot);
  if (id != StringIndex::kMissing) return id;

  const std::string_view word = probe.key();
  // The thread's stem cache holds the first words it met, the common ones,
  // which come early in a text: a vocabulary of as many words has met
  // most of them, and a word new to it is seldom there (in the only text
  // a thread loads, never). It is stemmed without a search that misses.
  std::string_view stem_bytes;
  if (words_.size() < kMostCachedStems) {
    stem_bytes = stem_cache.stem_of(edition_.stem, word, probe.hash(), scratch_);
  } else {
    edition_.stem(word, scratch_);
    stem_bytes = scratch_;
  }
  new_stems_.append(stem_bytes);
  const std::uint32_t added = words_.add_at(probe, arena_.store(word), free_slot);
  new_words_.push_back(NewWord{added, new_stems_.size(), 0});
  word_info_.push_back(language::stopword_folded(edition_.language, word) ? 1u : 0u);
  return added;
}

void Vocabulary::number_new_stems() {
  // The slot of a new word's stem is seldom one looked at lately: the
  // slots are all asked for before the first search.
  std::size_t begin = 0;
  for (NewWord& added : new_words_) {
    added.stem_hash = StringIndex::hash(std::string_view(new_stems_).substr(begin, added.stem_end - begin));
    stems_.prefetch(added.stem_hash);
    begin = added.stem_end;
  }
  begin = 0;
  for (const NewWord& added : new_words_) {
    const std::string_view stem = std::string_view(new_stems_).substr(begin, added.stem_end - begin);
    word_info_[added.id] |= stems_.find_or_store(stem, added.stem_hash, arena_) << 1;
    begin = added.stem_end;
  }
}

namespace {

// A stretch of a sentence file that one thread loads: whole lines, or the
// file's unended last line.
struct Piece {
  const SentenceFile* file;
  std::uint64_t begin;
  std::uint64_t end;
  std::size_t index;  // the file's
};

struct LineCount {
  std::size_t sentences = 0;  // non-empty lines once the blanks that open them go
};

// Counts the lines of `bytes` into `count`; the first keeps its blanks
// when `file_start`.
void count_lines(std::string_view bytes, bool file_start, LineCount& count) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  bool first_line = file_start;
  while (p < end) {
    const void* feed = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    const char* const line_end = feed ? static_cast<const char*>(feed) : end;
    const char* text = p;
    if (!first_line) {
      while (text < line_end && (*text == ' ' || *text == '\t')) ++text;
    }
    if (line_end > text) ++count.sentences;
    first_line = false;
    p = line_end + 1;
  }
}

// Where the second half of all the bytes begins: just after the first line
// feed at or past their middle, in file `file` at `at`; at the end of that
// file when none follows there. `file` is the number of files when there
// are no bytes.
struct Cut {
  std::size_t file = 0;
  std::uint64_t at = 0;
};

Cut find_cut(std::span<const SentenceFile> files, std::uint64_t total) {
  const std::uint64_t middle = total / 2;
  std::uint64_t before = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const SentenceFile& file = files[i];
    if (before + file.size() > middle) {
      // Blocks end just after a line feed, or where the file ends (or
      // ends early): the first block from the middle on holds the cut.
      LineBlocks blocks;
      blocks.reset(file, middle - before, file.size());
      std::string_view block;
      if (!blocks.next(block)) return Cut{i, file.size()};
      const std::size_t feed = block.find('\n');
      const std::size_t cut = feed == std::string_view::npos ? block.size() : feed + 1;
      return Cut{i, middle - before + cut};
    }
    before += file.size();
  }
  return Cut{files.size(), 0};
}

// The line feeds in `bytes`.
std::size_t count_feeds(std::string_view bytes) {
  std::size_t feeds = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Each byte of `found` counts the feeds in its lane, up to 255 blocks of
  // 16 bytes; then its bytes are summed.
  const __m128i feed = _mm_set1_epi8('\n');
  while (i + 16 <= bytes.size()) {
    __m128i found = _mm_setzero_si128();
    for (int blocks = 0; blocks < 255 && i + 16 <= bytes.size(); ++blocks, i += 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
      found = _mm_sub_epi8(found, _mm_cmpeq_epi8(chunk, feed));
    }
    const __m128i sums = _mm_sad_epu8(found, _mm_setzero_si128());
    feeds += static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
#endif
  for (; i < bytes.size(); ++i) feeds += bytes[i] == '\n' ? 1 : 0;
  return feeds;
}

// Counts the lines of `pieces` into `count`. Unless `exact`, every line
// counts as a sentence, blank or not: the count is then one that loading
// never exceeds, made by counting line feeds alone.
void count_pieces(std::span<const Piece> pieces, LineCount& count, bool exact) {
  LineBlocks blocks;
  for (const Piece& piece : pieces) {
    // Feeds alone are counted in a long line's parts too.
    blocks.reset(*piece.file, piece.begin, piece.end, !exact);
    bool file_start = piece.begin == 0;
    for (std::string_view block; blocks.next(block);) {
      if (exact) {
        count_lines(block, file_start, count);
      } else {
        const std::size_t feeds = count_feeds(block);
        const bool unended = !block.empty() && block.back() != '\n' && !blocks.line_goes_on();
        count.sentences += feeds + (unended ? 1 : 0);
      }
      file_start = false;
    }
  }
}

// Counts the lines of the halves `first` and `second` into `halves`, on
// two threads when `two_threads`. A file whose sentences are known is not
// read, but for the one the cut falls in, which is read on the shorter
// side of the cut (the count of the other is what is left). Known files
// count a line feed a sentence.
void count_halves(std::span<const Piece> first, std::span<const Piece> second, bool two_threads,
                  LineCount (&halves)[2]) {
  const auto whole = [](const Piece& piece) { return piece.begin == 0 && piece.end >= piece.file->size(); };
  const auto known = [](const Piece& piece) { return piece.file->sentence_count().has_value(); };
  std::vector<Piece> unknown[2];
  const std::span<const Piece> pieces[2] = {first, second};
  for (std::size_t h = 0; h < 2; ++h) {
    for (const Piece& piece : pieces[h]) {
      if (!known(piece)) {
        unknown[h].push_back(piece);
      } else if (whole(piece)) {
        halves[h].sentences += *piece.file->sentence_count();
      }
    }
  }
  // The file cut in two, when its sentences are known: the first half's
  // last piece and the second's first.
  LineCount part;
  const Piece* counted = nullptr;
  std::size_t rest = 0;  // the half whose part is what is left
  if (!first.empty() && !second.empty() && first.back().file == second.front().file && known(first.back())) {
    const auto size = [](const Piece& piece) { return piece.end - piece.begin; };
    const bool first_shorter = size(first.back()) <= size(second.front());
    counted = first_shorter ? &first.back() : &second.front();
    rest = first_shorter ? 1 : 0;
  }
  // Files whose sentences are not known are only reserved for: at most as
  // many as their lines. The part of a known file counted is taken from
  // its known count, and counted exactly.
  const auto count_half = [&](std::size_t h) {
    count_pieces(unknown[h], halves[h], false);
    if (counted != nullptr && rest != h) count_pieces(std::span<const Piece>(counted, 1), part, true);
  };
  if (two_threads && (!unknown[0].empty() || !unknown[1].empty())) {
    base::side_by_side([&] { count_half(0); }, [&] { count_half(1); });
  } else {
    count_half(0);
    count_half(1);
  }
  if (counted != nullptr) {
    const std::size_t all = *counted->file->sentence_count();
    const std::size_t left = all - std::min(all, part.sentences);
    halves[1 - rest].sentences += part.sentences;
    halves[rest].sentences += left;
  }
}

// Room for exactly `sentences` more sentences, for the stems of the words
// in `bytes` more bytes of sentence files, and for the frequencies of
// `stems` stems in all.
void reserve_for(Corpus& corpus, std::size_t sentences, std::size_t bytes, std::size_t stems) {
  corpus.sentences.reserve(corpus.sentences.size() + sentences);
  // The frequencies grow a batch at a time: room made at once spares them
  // the copies of growing (the pages never used are never taken).
  corpus.frequency.reserve(stems);
  // Two words are at least one byte apart, and three bytes hold any of the
  // first two million stems; each sentence adds its count. Only the pages
  // written are taken.
  corpus.stems.reserve(corpus.stems.size() + 3 * (bytes / 2 + 1) + sentences);
  base::prefer_huge_pages_for(corpus.stems);
}

// The words of a batch looked up into `infos`; the frequencies are made
// room for once a batch, up to its largest stem id (the room they take in
// the end is the same).
[[gnu::always_inline]] inline void look_up(std::span<const std::string_view> words,
                                           std::vector<Vocabulary::Word>& infos, Vocabulary& vocabulary,
                                           Corpus& corpus) {
  infos.resize(words.size());
  vocabulary.words(words, infos);
  std::uint32_t largest_stem = 0;
  for (const Vocabulary::Word& info : infos) largest_stem = std::max(largest_stem, info.stem);
  if (!infos.empty() && largest_stem >= corpus.frequency.size()) {
    corpus.frequency.resize(largest_stem + 1, 0);
  }
}

// A line longer than this is loaded by load_long_line.
constexpr std::size_t kLongLineBytes = std::size_t{1} << 16;

// Loads one sentence, as load_lines would, from parts of it that each end
// where no word goes on, a few thousand words at a time: a text with no
// sentence end for megabytes makes a sentence of millions of words, whose
// lookups all at once would take many times the text's size, and whose
// bytes need not be held at once either. Its stems are written after room
// for the largest count, and moved up to the count once it is known.
class LongSentence {
 public:
  LongSentence(Vocabulary& vocabulary, Corpus& corpus)
      : vocabulary_(vocabulary), corpus_(corpus), head_(corpus.stems.size()) {
    words_.reserve(kChunkWords);
    corpus_.stems.resize(head_ + kMostNumberBytes);
  }

  // The next part of the sentence, which ends after a byte that is not a
  // letter, or where the sentence ends.
  void add(std::string_view part) {
    for_each_word(part, [this](std::string_view word) {
      words_.push_back(word);
      if (words_.size() == kChunkWords) load_words();
    });
    // The words view `part`: they are loaded before it goes.
    load_words();
  }

  // The sentence is whole: its count goes in front of its stems.
  void finish() {
    std::uint8_t number[kMostNumberBytes];
    const auto number_size = static_cast<std::size_t>(Corpus::put(kept_stems_, number) - number);
    std::uint8_t* const data = corpus_.stems.data() + head_;
    const std::size_t stem_bytes = corpus_.stems.size() - head_ - kMostNumberBytes;
    std::memmove(data + number_size, data + kMostNumberBytes, stem_bytes);
    std::memcpy(data, number, number_size);
    corpus_.stems.resize(head_ + number_size + stem_bytes);
    corpus_.sentences.add(count_);
    corpus_.size_text += count_;
  }

 private:
  static constexpr std::size_t kChunkWords = 4096;
  static constexpr std::size_t kMostNumberBytes = 10;

  void load_words() {
    if (words_.empty()) return;
    look_up(words_, infos_, vocabulary_, corpus_);
    const std::size_t used = corpus_.stems.size();
    corpus_.stems.resize(used + kMostNumberBytes * infos_.size());
    std::uint8_t* at = corpus_.stems.data() + used;
    for (const Vocabulary::Word& info : infos_) {
      ++corpus_.frequency[info.stem];
      if (info.stopword) continue;
      at = Corpus::put(info.stem, at);
      ++kept_stems_;
    }
    corpus_.stems.resize(static_cast<std::size_t>(at - corpus_.stems.data()));
    count_ += static_cast<std::int64_t>(words_.size());
    words_.clear();
  }

  Vocabulary& vocabulary_;
  Corpus& corpus_;
  const std::size_t head_;  // where the count goes
  std::vector<std::string_view> words_;
  std::vector<Vocabulary::Word> infos_;
  std::int64_t count_ = 0;
  std::uint64_t kept_stems_ = 0;
};

// Loads `line`, one sentence held whole, as load_lines would.
[[gnu::noinline]] void load_long_line(std::string_view line, Vocabulary& vocabulary, Corpus& corpus) {
  LongSentence sentence(vocabulary, corpus);
  sentence.add(line);
  sentence.finish();
}

// Loads the lines of `text`; the first keeps its blanks when `file_start`.
// A stretch that does not open its file follows a line end, where the
// blanks of the next line go as they do after any line end.
void load_lines(std::string_view text, bool file_start, Vocabulary& vocabulary, Corpus& corpus) {
  // Lines are read in batches of some dozens of words (or of lines, when
  // they hold none), whose lookups then overlap their waits for memory.
  constexpr std::size_t kBatchWords = 64;
  struct Line {
    std::string_view text;
    std::size_t words_end;  // its words end there in the batch
  };
  // The batch's room is the thread's, kept from one call to the next
  // (unless a long line made it large): a run of small texts would
  // otherwise allocate it again for each.
  struct Batch {
    std::vector<Line> lines;
    std::vector<std::string_view> words;
    std::vector<Vocabulary::Word> infos;
    std::vector<std::uint8_t> encoded;
  };
  // Taken here and given back at the end (the loops below work on local
  // vectors, which nothing else may change).
  thread_local Batch kept;
  std::vector<Line> lines = std::move(kept.lines);
  std::vector<std::string_view> words = std::move(kept.words);
  std::vector<Vocabulary::Word> infos = std::move(kept.infos);
  // The batch's stems as Corpus::stems holds them, appended there at once.
  std::vector<std::uint8_t> encoded = std::move(kept.encoded);
  constexpr std::size_t kMostNumberBytes = 10;
  std::size_t pos = 0;
  bool first_line = file_start;
  std::string_view line;
  while (pos < text.size()) {
    lines.clear();
    words.clear();
    // Blank lines and the blanks and tabs that open a line are not part of
    // any sentence; the first line of a file keeps its blanks.
    std::string_view long_line;
    while (words.size() < kBatchWords && lines.size() < kBatchWords && next_line(text, pos, !first_line, line)) {
      first_line = false;
      if (line.size() > kLongLineBytes) {
        // Loaded on its own once the lines before it are.
        long_line = line;
        break;
      }
      for_each_word(line, [&words](std::string_view word) { words.push_back(word); });
      lines.push_back(Line{line, words.size()});
    }
    look_up(words, infos, vocabulary, corpus);
    // Read through a pointer of its own, the frequencies are not read
    // again from the corpus after every store.
    std::int64_t* const frequency = corpus.frequency.data();
    for (const Vocabulary::Word& info : infos) __builtin_prefetch(&frequency[info.stem]);

    encoded.resize(std::max(encoded.size(), kMostNumberBytes * (lines.size() + words.size())));
    std::uint8_t* at = encoded.data();
    std::size_t k = 0;
    for (const Line& line : lines) {
      // A line's words are passed over twice: to count them into the
      // frequencies and count its stems, then to write the stems after
      // their count.
      const std::size_t begin = k;
      std::size_t kept_stems = 0;
      for (; k < line.words_end; ++k) {
        const Vocabulary::Word info = infos[k];
        ++frequency[info.stem];
        kept_stems += info.stopword ? 0 : 1;
      }
      // An empty line holds no word.
      if (!line.text.empty()) {
        const auto count = static_cast<std::int64_t>(k - begin);
        corpus.sentences.add(count);
        at = Corpus::put(kept_stems, at);
        for (std::size_t w = begin; w < k; ++w) {
          if (!infos[w].stopword) at = Corpus::put(infos[w].stem, at);
        }
        corpus.size_text += count;
      }
    }
    corpus.stems.insert(corpus.stems.end(), encoded.data(), at);
    if (!long_line.empty()) load_long_line(long_line, vocabulary, corpus);
  }
  // A line of many words makes room that is not kept.
  constexpr std::size_t kMostKept = 1024;
  if (words.capacity() <= kMostKept && encoded.size() <= kMostNumberBytes * 2 * kMostKept) {
    kept = Batch{std::move(lines), std::move(words), std::move(infos), std::move(encoded)};
  }
}

// Where a sentence's stems begin in a corpus being loaded (`sentence`
// sentences before it, `byte` bytes of stems): noted now and then, so that
// the stems can be read from there.
struct StemMark {
  std::size_t sentence;
  std::size_t byte;
};

// Loads `piece`, a block at a time through `blocks`. With `marks`, notes
// a mark after every block, and loads a block held in memory (the whole
// stretch) in parts of whole lines of about as many bytes as a file's.
void load_piece(const Piece& piece, LineBlocks& blocks, Vocabulary& vocabulary, Corpus& corpus,
                std::vector<StemMark>* marks = nullptr) {
  blocks.reset(*piece.file, piece.begin, piece.end, true);
  bool file_start = piece.begin == 0;
  // A line too long for the reader's buffer comes in parts: the sentence
  // it holds is loaded part by part. Until its first byte that is not a
  // blank or a tab, it is not yet known to hold a sentence: a line of
  // blanks is passed over as next_line passes over it (but the first line
  // of a file, which keeps its blanks).
  std::optional<LongSentence> long_sentence;
  bool in_long_line = false;
  for (std::string_view block; blocks.next(block);) {
    if (!in_long_line && blocks.line_goes_on()) {
      in_long_line = true;
      if (file_start) long_sentence.emplace(vocabulary, corpus);
      file_start = false;
    }
    if (in_long_line) {
      const std::size_t feed = blocks.line_goes_on() ? std::string_view::npos : block.find('\n');
      const std::string_view part = block.substr(0, feed);
      if (!long_sentence && part.find_first_not_of(" \t") != std::string_view::npos) {
        long_sentence.emplace(vocabulary, corpus);
      }
      if (long_sentence) long_sentence->add(part);
      if (blocks.line_goes_on()) continue;
      if (long_sentence) long_sentence->finish();
      long_sentence.reset();
      in_long_line = false;
      block.remove_prefix(feed == std::string_view::npos ? block.size() : feed + 1);
      if (marks != nullptr) marks->push_back(StemMark{corpus.sentences.size(), corpus.stems.size()});
    }
    while (!block.empty()) {
      // A part that ends just after a line feed is loaded as a block of a
      // file is: the next part's first line is not its file's.
      std::size_t size = block.size();
      if (marks != nullptr && size > SentenceFile::kBlockBytes) {
        const std::size_t feed = block.find('\n', SentenceFile::kBlockBytes);
        if (feed != std::string_view::npos) size = feed + 1;
      }
      load_lines(block.substr(0, size), file_start, vocabulary, corpus);
      file_start = false;
      block.remove_prefix(size);
      if (marks != nullptr) marks->push_back(StemMark{corpus.sentences.size(), corpus.stems.size()});
    }
  }
}

// The new numbers of stem ids, as Corpus::put writes them, for remap_stems:
// a number's bytes in the low three bytes of its code, their count in the
// high byte. Made only for numbers of three bytes or fewer (below 2^21),
// on a machine that stores numbers' low bytes first; empty otherwise.
std::vector<std::uint32_t> remap_codes(std::span<const std::uint32_t> ids, std::size_t stem_count) {
  constexpr std::size_t kMostCoded = std::size_t{1} << 21;
  if constexpr (std::endian::native != std::endian::little) return {};
  if (stem_count > kMostCoded) return {};
  std::vector<std::uint32_t> codes(ids.size());
  for (std::size_t id = 0; id < ids.size(); ++id) {
    std::uint8_t bytes[4] = {};
    const std::uint8_t* const end = Corpus::put(ids[id], bytes);
    std::uint32_t code;
    std::memcpy(&code, bytes, sizeof(code));
    codes[id] = code | static_cast<std::uint32_t>(end - bytes) << 24;
  }
  return codes;
}

// Appends to `out` the stems of the `count` sentences of `from` whose stems
// begin at byte `begin` and end at `end`, the stem ids becoming `ids` of
// them (`codes`: their remap_codes, or none); gives back the pages of those
// bytes as they are read.
void remap_stems(const Corpus& from, std::size_t begin, std::size_t end, std::size_t count,
                 std::span<const std::uint32_t> ids, std::span<const std::uint32_t> codes,
                 std::vector<std::uint8_t>& out) {
  constexpr std::size_t kStep = 1 << 15;  // sentences between two releases
  base::FrontRelease stem_bytes(from.stems.data() + begin, end - begin);
  constexpr std::size_t kMostBytes = 10;  // of a number
  StemReader reader(from, begin);
  // Each number is read, renumbered and written at once, through a buffer
  // copied out some dozens of bytes at a time.
  std::uint8_t buffer[256];
  std::uint8_t* at = buffer;
  const auto put = [&](std::uint64_t number) {
    if (at > std::end(buffer) - kMostBytes) {
      out.insert(out.end(), buffer, at);
      at = buffer;
    }
    at = Corpus::put(number, at);
  };
  // With codes, an id of up to three bytes is read from four bytes at once
  // and its new number written as four bytes, of which those that belong
  // to it are kept: the ids of a large vocabulary take one to three bytes
  // each, in no order a loop a byte could predict. The four bytes read may
  // run past the sentence's stems, but not past `from`'s.
  const std::uint8_t* const data = from.stems.data();
  // The positions from which four bytes can be read.
  const std::size_t readable = from.stems.size() < sizeof(std::uint32_t) ? 0 : from.stems.size() - 3;
  const auto put_remapped = [&] {
    const std::size_t position = static_cast<std::size_t>(reader.position() - data);
    std::uint32_t word = 0;
    if (position < readable) std::memcpy(&word, data + position, sizeof(word));
    // The bytes among the first three that end a number (high bit clear).
    const std::uint32_t ends = ~word & 0x00808080u;
    if (position >= readable || ends == 0) {
      put(ids[reader.next_id()]);
      return;
    }
    const int size = __builtin_ctz(ends) / 8 + 1;
    const std::uint32_t id = ((word & 0x7Fu) | (word >> 1 & 0x3F80u) | (word >> 2 & 0x1FC000u)) &
                             ((std::uint32_t{1} << (7 * size)) - 1);
    reader.pass(static_cast<std::size_t>(size));
    if (at > std::end(buffer) - kMostBytes) {
      out.insert(out.end(), buffer, at);
      at = buffer;
    }
    const std::uint32_t code = codes[id];
    std::memcpy(at, &code, sizeof(code));
    at += code >> 24;
  };
  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t stems = reader.next_count();
    put(stems);
    if (codes.empty()) {
      for (; stems > 0; --stems) put(ids[reader.next_id()]);
    } else {
      for (; stems > 0; --stems) put_remapped();
    }
    if (i % kStep == 0) {
      stem_bytes.upto(static_cast<std::size_t>(reader.position() - (from.stems.data() + begin)));
    }
  }
  out.insert(out.end(), buffer, at);
}

// Moves the stems and frequencies of `from`, whose `count` sentences'
// records have been moved to `to` already, to the end of `to`, the stem ids
// of `from` becoming `ids` of them; `stem_count` is the number of stems
// after, `marks` those noted while `from` was loaded. The stems from the
// mark nearest the middle on are rewritten on a second thread, aside, then
// copied; that thread also moves the frequencies. `from`'s stem pages are
// given back as they are read, and those set aside as they are copied, so
// that the stems never take their full room twice; `from` is then only to
// be destroyed.
void append(Corpus& to, Corpus& from, std::size_t count, std::span<const std::uint32_t> ids,
            std::size_t stem_count, std::span<const StemMark> marks) {
  StemMark cut{count, from.stems.size()};
  const auto off_middle = [count](std::size_t sentence) {
    return sentence > count / 2 ? sentence - count / 2 : count / 2 - sentence;
  };
  for (const StemMark& mark : marks) {
    if (mark.sentence > 0 && mark.sentence < count && off_middle(mark.sentence) < off_middle(cut.sentence)) {
      cut = mark;
    }
  }
  // A stem id takes no more bytes there than the largest one here, and at
  // least one byte before: room reserved but never written is not taken.
  std::size_t id_bytes = 1;
  for (std::size_t largest = stem_count; largest >= 0x80; largest >>= 7) ++id_bytes;
  std::vector<std::uint8_t> aside;
  aside.reserve((from.stems.size() - cut.byte) * id_bytes);
  const std::vector<std::uint32_t> codes = remap_codes(ids, stem_count);
  const auto first = [&] { remap_stems(from, 0, cut.byte, cut.sentence, ids, codes, to.stems); };
  const auto second = [&] {
    remap_stems(from, cut.byte, from.stems.size(), count - cut.sentence, ids, codes, aside);
    to.frequency.resize(stem_count, 0);
    for (std::size_t id = 0; id < from.frequency.size(); ++id) to.frequency[ids[id]] += from.frequency[id];
  };
  base::side_by_side(first, second);
  // The stems set aside are not in huge pages: given back in small steps,
  // they take little room beside their copy.
  constexpr std::size_t kCopyStep = std::size_t{256} << 10;
  base::FrontRelease aside_bytes(aside.data(), aside.size(), base::FrontRelease::kSmallPage);
  for (std::size_t at = 0; at < aside.size(); at += kCopyStep) {
    const std::size_t size = std::min(kCopyStep, aside.size() - at);
    to.stems.insert(to.stems.end(), aside.begin() + static_cast<std::ptrdiff_t>(at),
                    aside.begin() + static_cast<std::ptrdiff_t>(at + size));
    aside_bytes.upto(at + size);
  }
  to.size_text += from.size_text;
}

}  // namespace

void load(std::string_view sentence_file, Vocabulary& vocabulary, Corpus& corpus) {
  load_lines(sentence_file, true, vocabulary, corpus);
}

std::vector<std::size_t> load_all(std::span<const SentenceFile> sentence_files, Vocabulary& vocabulary,
                                  Corpus& corpus) {
  // Below this the second thread costs more than it saves. Lines of a
  // few bytes are loaded on two threads too: reading their words costs
  // more than moving the second half's sentence records afterwards.
  constexpr std::size_t kTwoThreadsFrom = std::size_t{1} << 20;
  std::uint64_t total = 0;
  for (const SentenceFile& file : sentence_files) total += file.size();
  const Cut cut = find_cut(sentence_files, total);

  std::vector<Piece> first;
  std::vector<Piece> second;
  std::uint64_t second_bytes = 0;
  for (std::size_t i = 0; i < sentence_files.size(); ++i) {
    const std::uint64_t size = sentence_files[i].size();
    if (i < cut.file) {
      first.push_back(Piece{&sentence_files[i], 0, size, i});
    } else if (i > cut.file) {
      second.push_back(Piece{&sentence_files[i], 0, size, i});
      second_bytes += size;
    } else {
      first.push_back(Piece{&sentence_files[i], 0, cut.at, i});
      if (cut.at < size) second.push_back(Piece{&sentence_files[i], cut.at, size, i});
      second_bytes += size - std::min(cut.at, size);
    }
  }

  LineCount halves[2];
  count_halves(first, second, total >= kTwoThreadsFrom, halves);
  const bool two_threads = total >= kTwoThreadsFrom && base::second_thread_allowed();
  if (!two_threads) {
    first.clear();
    second.clear();
    second_bytes = 0;
    for (std::size_t i = 0; i < sentence_files.size(); ++i) {
      first.push_back(Piece{&sentence_files[i], 0, sentence_files[i].size(), i});
    }
  }

  std::vector<std::size_t> ends(sentence_files.size(), 0);
  // Distinct words seldom come closer than one in this many bytes of a
  // large input: reserving room for them spares the table of words its
  // growth, when old and new tables are both held and every word is
  // hashed again. A text of fewer words leaves part of the room unused;
  // the reserve stops at a table of 8 MB (512 Ki slots), beyond which the
  // table grows as it needs. Loaded in two halves, each half's vocabulary
  // is given half that room: the two then take what one table for the
  // whole would, and a half that needs more grows its own.
  constexpr std::size_t kBytesPerDistinctWord = 64;
  constexpr std::size_t kMostWordsReserved = std::size_t{3} << 17;
  auto words_in = [](std::uint64_t bytes) {
    return static_cast<std::size_t>(std::min(bytes / kBytesPerDistinctWord, std::uint64_t{kMostWordsReserved}));
  };
  // A stem is a word's: no more stems than words.
  reserve_for(corpus, halves[0].sentences + halves[1].sentences, static_cast<std::size_t>(total), words_in(total));
  auto load_pieces = [&vocabulary, &corpus, &ends](std::span<const Piece> pieces) {
    LineBlocks blocks;
    for (const Piece& piece : pieces) {
      load_piece(piece, blocks, vocabulary, corpus);
      ends[piece.index] = corpus.sentences.size();
    }
  };

  std::thread worker;
  Vocabulary second_vocabulary(vocabulary.edition());
  Corpus second_corpus;
  std::vector<std::size_t> second_ends(second.size());
  std::vector<StemMark> second_marks;
  std::exception_ptr failure;
  if (!second.empty()) {
    // The halves' stems are joined from tables of their own; the second
    // vocabulary is made here but filled and left on the worker's thread.
    vocabulary.keep_own_tables();
    second_vocabulary.keep_own_tables();
    try {
      worker = std::thread([&] {
        try {
          reserve_for(second_corpus, halves[1].sentences, static_cast<std::size_t>(second_bytes),
                      words_in(second_bytes));
          second_vocabulary.reserve(words_in(total) / 2);
          LineBlocks blocks;
          for (std::size_t k = 0; k < second.size(); ++k) {
            load_piece(second[k], blocks, second_vocabulary, second_corpus, &second_marks);
            second_ends[k] = second_corpus.sentences.size();
          }
        } catch (...) {
          failure = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      // No second thread: this one loads the second half after the first,
      // which comes out the same.
      first.insert(first.end(), second.begin(), second.end());
      second.clear();
    }
  }
  try {
    vocabulary.reserve(second.empty() ? words_in(total) : words_in(total) / 2);
    load_pieces(first);
  } catch (...) {
    if (worker.joinable()) worker.join();
    throw;
  }
  if (!worker.joinable()) return ends;
  worker.join();
  if (failure) std::rethrow_exception(failure);

  const std::size_t first_sentences = corpus.sentences.size();
  const std::size_t first_stems = corpus.stems.size();
  // The stems are taken one by one on this thread, while the other moves
  // the second half's sentence records, which the ids do not change.
  const std::size_t second_sentences = second_corpus.sentences.size();
  std::vector<std::uint32_t> ids;
  base::side_by_side([&] { ids = vocabulary.take_stems(second_vocabulary); },
                     [&] { corpus.sentences.append(second_corpus.sentences); });
  append(corpus, second_corpus, second_sentences, ids, vocabulary.stem_count(), second_marks);
  if (corpus.sentences.size() > first_sentences && first_sentences > 0) {
    corpus.second_half = first_sentences;
    corpus.second_half_stems = first_stems;
    corpus.second_half_file = second.front().index;
    corpus.second_half_byte = second.front().begin;
  }
  for (std::size_t k = 0; k < second.size(); ++k) ends[second[k].index] = first_sentences + second_ends[k];
  return ends;
}

void condense(const language::Language& language, std::string_view sentence, std::string& out) {
  condense_with(sentence, out,
                [&language](std::string_view word) { return language::stopword_folded(language, word); });
}

float sentence_score(std::span<const std::uint32_t> stems, std::span<const std::int64_t> frequency,
                     bool average) {
  float score = 0.0f;
  for (std::uint32_t stem : stems) score += static_cast<float>(frequency[stem]);
  if (average) score = stems.empty() ? 0.0f : score / static_cast<float>(stems.size());
  return score;
}

QueryVector::QueryVector(std::string_view query, Vocabulary& vocabulary) {
  std::vector<std::uint64_t> counts;
  for_each_word(query, [&](std::string_view word) {
    const Vocabulary::Word info = vocabulary.word(word);
    if (info.stopword) return;
    if (info.stem >= term_of_stem_.size()) term_of_stem_.resize(info.stem + 1, -1);
    std::int32_t& term = term_of_stem_[info.stem];
    if (term < 0) {
      term = static_cast<std::int32_t>(counts.size());
      counts.push_back(0);
    }
    ++counts[static_cast<std::size_t>(term)];
  });
  float sum = 0.0f;
  for (std::uint64_t count : counts) {
    const float c = as_float_count(count);
    counts_.push_back(c);
    sum += c * c;
  }
  length_ = std::sqrt(sum);
}

float cosine(const QueryVector& query, std::span<const std::uint32_t> stems, CosineScratch& scratch) {
  std::vector<std::uint32_t>& count = scratch.count_;
  std::vector<std::uint32_t>& seen = scratch.seen_;
  std::vector<std::pair<std::int32_t, std::uint32_t>>& shared = scratch.shared_;
  for (std::uint32_t stem : stems) {
    std::uint32_t& c = count[stem];
    if (c == 0) seen.push_back(stem);
    if (c < kFloatCountLimit) ++c;
  }
  // The sums run over the query's terms first, in the query's order, then
  // over the sentence's other stems in order of first occurrence. Terms
  // that one side lacks add 0 and can be left out.
  shared.clear();
  for (std::uint32_t stem : seen) {
    const std::int32_t term = query.term_of(stem);
    if (term >= 0) shared.emplace_back(term, stem);
  }
  std::sort(shared.begin(), shared.end());
  float dot_product = 0.0f;
  float sentence_length = 0.0f;
  for (const auto& [term, stem] : shared) {
    const float in_sentence = as_float_count(count[stem]);
    dot_product += in_sentence * query.count(term);
    sentence_length += in_sentence * in_sentence;
  }
  for (std::uint32_t stem : seen) {
    if (query.term_of(stem) < 0) {
      const float in_sentence = as_float_count(count[stem]);
      sentence_length += in_sentence * in_sentence;
    }
    count[stem] = 0;
  }
  seen.clear();

  sentence_length = std::sqrt(sentence_length);
  const float query_length = query.length();
  if (query_length == 0.0f || sentence_length == 0.0f) return 0.0f;
  const long double lengths =
      static_cast<long double>(sentence_length) * static_cast<long double>(query_length);
  const long double quotient = static_cast<long double>(dot_product) / lengths;
  return static_cast<float>(quotient);
}

float cosine(const Edition& edition, std::string_view query, std::string_view sentence) {
  Vocabulary vocabulary(edition);
  const QueryVector query_vector(query, vocabulary);
  std::vector<std::uint32_t> stems;
  for_each_word(sentence, [&](std::string_view word) {
    const Vocabulary::Word info = vocabulary.word(word);
    if (!info.stopword) stems.push_back(info.stem);
  });
  CosineScratch scratch(vocabulary.stem_count());
  return cosine(query_vector, stems, scratch);
}

Ranking rank(std::span<float> scores, std::span<const float> cosines) {
  BestCosine best;
  for (float cosine : cosines) best.add(cosine);
  return rank_by(scores, best);
}

Ranking rank_by(std::span<float> scores, const BestCosine& best) {
  Ranking ranking;
  ranking.gist = best.sentence();
  if (scores.empty()) return ranking;
  // A query that matches no sentence counts as no query.
  const bool by_query = ranking.gist.has_value();
  if (!by_query) ranking.gist = 0;
  float highest = 0.0f;
  float sum = 0.0f;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    if (!by_query && scores[i] > scores[*ranking.gist]) ranking.gist = i;
    if (scores[i] > highest) highest = scores[i];
    sum += scores[i];
  }
  ranking.threshold = sum / static_cast<float>(scores.size());
  if (by_query) scores[*ranking.gist] = highest + 1.0f;
  return ranking;
}

std::int32_t extract_size(std::int64_t size_text, float rate) {
  if (std::isnan(rate)) rate = 0.0f;
  long double size;
  if (rate < 1.0f) {
    const long double t = static_cast<float>(size_text);
    const long double left_out = t * static_cast<long double>(rate);
    size = t - left_out;
  } else {
    size = rate;
  }
  // Only an empty text at rate -inf gives NaN (0 times infinity).
  if (std::isnan(size)) return 0;
  if (size >= static_cast<long double>(INT32_MAX)) return INT32_MAX;
  return static_cast<std::int32_t>(size);
}

std::span<const std::uint32_t> stems_at(const Corpus& corpus, std::size_t sentence,
                                        std::vector<std::uint32_t>& ids) {
  StemReader reader(corpus);
  for (std::size_t i = 0; i < sentence; ++i) reader.skip();
  return reader.next(ids);
}

void mark(SentenceColumns& sentences, const Corpus& corpus, std::span<const std::uint8_t> gist_stem,
          float threshold, float rate) {
  if (rate < 0.0f) return;
  for_halves(corpus, [&](std::size_t begin, std::size_t end, StemReader reader) {
    std::vector<std::uint32_t> ids;
    for (std::size_t i = begin; i < end; ++i) {
      if (sentences.selected(i) || !(sentences.score(i) > threshold)) {
        reader.skip();
        continue;
      }
      for (std::uint32_t stem : reader.next(ids)) {
        if (gist_stem[stem]) {
          sentences.set_selected(i, true);
          break;
        }
      }
    }
  });
}

void trim(SentenceColumns& sentences, std::int64_t size_extract) {
  // Each selected sentence with its score beside it: the heap below then
  // compares within one array instead of reading the scores at random.
  struct Selected {
    float score;
    std::size_t index;
  };
  std::int64_t words = 0;
  std::vector<Selected> selected;
  for (std::size_t i = 0; i < sentences.size(); ++i) {
    if (!sentences.selected(i)) continue;
    words += sentences.words(i);
    selected.push_back(Selected{sentences.score(i), i});
  }
  if (words <= size_extract) return;
  // A heap whose top is the next sentence to drop: the lowest score, and of
  // equal scores the last in input order. Dropping one changes nothing for
  // the others, so the drops come in the order of repeated searches.
  auto dropped_later = [](const Selected& a, const Selected& b) {
    if (a.score != b.score) return a.score > b.score;
    return a.index < b.index;
  };
  std::make_heap(selected.begin(), selected.end(), dropped_later);
  while (words > size_extract && !selected.empty()) {
    std::pop_heap(selected.begin(), selected.end(), dropped_later);
    const std::size_t dropped = selected.back().index;
    selected.pop_back();
    sentences.set_selected(dropped, false);
    words -= sentences.words(dropped);
  }
}

}  // namespace kernova::summarizer::method
