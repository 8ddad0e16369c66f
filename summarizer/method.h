// The steps of the summarizing method, one function each, as `summarize`
// runs them: loading, condensation, scoring, query similarity, the gist
// sentence and the threshold, the extract size, selection and trimming.
//
// Numbers follow one rule throughout: scores, the threshold and the
// similarity sums are single-precision floats rounded at every step, in the
// order the sentences and words come; the extract size and the cosine's
// quotient are computed in extended precision (long double).
#ifndef KERNOVA_SUMMARIZER_METHOD_H_
#define KERNOVA_SUMMARIZER_METHOD_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/huge_pages.h"
#include "base/side_by_side.h"
#include "language/language.h"
#include "language/word_hash.h"
#include "summarizer/edition.h"
#include "summarizer/sentence_file.h"
#include "summarizer/summarize.h"

namespace kernova::summarizer::method {

// Calls `on_word(word)` for every word of `text`, in order. A word is a
// maximal run of bytes for which language::is_letter holds, of any length.
template <typename OnWord>
void for_each_word(std::string_view text, OnWord&& on_word) {
  // The bytes are classified 64 at a time into a mask (16 at once where
  // they are there to be read), whose words' ends are then found by
  // counting zeros: a test a byte, whose outcome changes at every word's
  // two ends, would be mispredicted about twice a word.
  constexpr std::size_t kChunk = 64;
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t start = 0;  // of the word open, when `open`
  bool open = false;
  for (std::size_t base = 0; base < size; base += kChunk) {
    const std::size_t count = std::min(kChunk, size - base);
    std::uint64_t letters = 0;
    if (count >= 16) {
      for (std::size_t k = 0; k + 16 <= count; k += 16) {
        letters |= std::uint64_t{language::letter_bits16(data + base + k)} << k;
      }
      // A stretch that is not a multiple of 16 bytes has its last 16 read
      // again, overlapping those read above; a whole chunk has none left.
      if (count % 16 != 0) {
        letters |= std::uint64_t{language::letter_bits16(data + base + count - 16)} << (count - 16);
      }
    } else {
      for (std::size_t k = 0; k < count; ++k) {
        letters |= std::uint64_t{language::is_letter(data[base + k])} << k;
      }
    }
    // Bit k is set where byte k begins or ends a word: where it is a
    // letter and the byte before is not, or the other way round.
    std::uint64_t edges = letters ^ (letters << 1 | std::uint64_t{open});
    if (count < kChunk) edges &= (std::uint64_t{1} << count) - 1;
    for (; edges != 0; edges &= edges - 1) {
      const std::size_t at = base + static_cast<std::size_t>(__builtin_ctzll(edges));
      if (open) on_word(text.substr(start, at - start));
      start = at;
      open = !open;
    }
  }
  if (open) on_word(text.substr(start, size - start));
}

// Copies of strings that stay where they are until the arena dies; the
// arena may be moved.
class Arena {
 public:
  std::string_view store(std::string_view bytes);
  // Hands the blocks over (to a Summary that keeps views into them).
  std::vector<std::unique_ptr<char[]>> release() { return std::move(blocks_); }
  // Takes over `other`'s blocks: what it stored stays where it is, now
  // owned by this arena.
  void adopt(Arena& other);
  // The bytes of the blocks allocated.
  std::size_t bytes() const { return bytes_; }

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t bytes_ = 0;
  char* free_ = nullptr;
  std::size_t left_ = 0;
};

// A hash index of distinct strings, each given the next id (0, 1, ...).
// Keys are not copied: they must stay valid as long as the index.
//
// A slot keeps a key of eight bytes or fewer whole, and a longer key's
// address, beside its size and part of its hash: a short key is found, or
// known to be missing, from the slot alone, and a longer one is compared
// with the bytes the slot points to, without first looking its id up.
class StringIndex {
 private:
  struct Slot {
    std::uint64_t head = 0;         // a short key's bytes, zeros after its end; a longer key's address
    std::uint32_t tag = 0;          // hash bits above the index's, and the size
    std::uint32_t id_plus_one = 0;  // 0: the slot is free
  };

 public:
  static constexpr std::uint32_t kMissing = UINT32_MAX;

  // What the slots are compared with in a search for a key: made once for
  // a key that several calls below look for.
  class Probe {
   public:
    [[gnu::always_inline]] Probe(std::string_view key, std::uint64_t hash);
    std::string_view key() const { return key_; }
    std::uint64_t hash() const { return hash_; }

   private:
    friend class StringIndex;
    std::string_view key_;
    std::uint64_t hash_;
    Slot wanted_;
  };

  static std::uint64_t hash(std::string_view key) { return hash_word(key); }
  std::uint32_t find(std::string_view key, std::uint64_t hash) const { return find(Probe(key, hash)); }
  [[gnu::always_inline]] std::uint32_t find(const Probe& probe) const;
  // As find, and when the key is missing, sets `free_slot` to where the
  // search ended, for add_at.
  [[gnu::always_inline]] std::uint32_t find(const Probe& probe, std::size_t& free_slot) const;
  // `key` must not be in the index yet.
  std::uint32_t add(std::string_view key, std::uint64_t hash);
  // The id of `key`, added when missing, its bytes then stored in `arena`
  // (which must live as long as the index).
  std::uint32_t find_or_store(std::string_view key, std::uint64_t hash, Arena& arena);
  // Adds the key `probe` looked for, stored at `key` (the same bytes), in
  // `free_slot` from the find that missed it; no key may have been added
  // since that find.
  std::uint32_t add_at(const Probe& probe, std::string_view key, std::size_t free_slot);
  // Room for `keys` keys in all without growing.
  void reserve(std::size_t keys);
  // Asks memory for the slot where a search for `hash` begins.
  void prefetch(std::uint64_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  }
  // A key longer than a slot's head is compared with the bytes of the
  // key whose slot matches it: asks memory for the bytes of the key found
  // where a search for `probe`'s key begins, when its slot matches (best
  // once that slot has come, see prefetch). Forced inline: a call to it,
  // which returns nothing and writes nothing, the compiler takes for one
  // without effect, and drops.
  [[gnu::always_inline]] void prefetch_key(const Probe& probe) const {
    if (probe.key_.size() <= sizeof(Slot::head) || slots_.empty()) return;
    const Slot& slot = slots_[probe.hash_ & (slots_.size() - 1)];
    if (slot.id_plus_one == 0 || slot.tag != probe.wanted_.tag) return;
    __builtin_prefetch(reinterpret_cast<const char*>(slot.head));
  }
  std::string_view key(std::uint32_t id) const {
    const std::size_t size = key_sizes_[id] != kLongKey ? key_sizes_[id] : long_key_size(id);
    return {key_data_[id], size};
  }
  std::size_t size() const { return key_data_.size(); }
  // The memory the index takes, its keys' bytes left out.
  std::size_t bytes() const;

 private:
  // Keys are kept as their first byte's address and their size, one byte
  // for most (9 bytes a key, where a view takes 16); a size from kLongKey
  // up is kept aside, by id.
  static constexpr std::uint8_t kLongKey = 255;
  [[gnu::always_inline]] static Slot slot_for(std::string_view key, std::uint64_t hash);
  // The first free slot from where a search for `hash` begins (0 in an
  // empty index).
  std::size_t first_free(std::uint64_t hash) const;
  void grow(std::size_t slots);
  std::size_t long_key_size(std::uint32_t id) const;
  // find for a key longer than the head.
  [[gnu::noinline]] std::uint32_t find_long(const Probe& probe, std::size_t& free_slot) const;

  std::vector<Slot, base::FilledHugePageAllocator<Slot>> slots_;
  std::vector<const char*, base::HugePageAllocator<const char*>> key_data_;
  std::vector<std::uint8_t> key_sizes_;
  std::vector<std::pair<std::uint32_t, std::size_t>> long_keys_;  // in id order
};

// The index's lookups, inline: they run for every word of a text, and are
// kept inline (always_inline) however large the loops that call them grow.
inline StringIndex::Slot StringIndex::slot_for(std::string_view key, std::uint64_t hash) {
  Slot slot;
  // A short key's bytes, zeros after its end; a longer key's address.
  if (key.size() > sizeof(Slot::head)) {
    slot.head = reinterpret_cast<std::uintptr_t>(key.data());
  } else {
    slot.head = language::short_word_bits(key.data(), key.size());
  }
  // The low byte holds the size (255 for any size from 255 up), so that two
  // keys of eight bytes or fewer are equal when their slots' heads and tags
  // are, and a short key's slot never matches a longer key's tag.
  const auto size_byte = static_cast<std::uint32_t>(std::min<std::size_t>(key.size(), 255));
  slot.tag = (static_cast<std::uint32_t>(hash >> 32) & ~0xFFu) | size_byte;
  return slot;
}

inline StringIndex::Probe::Probe(std::string_view key, std::uint64_t hash)
    : key_(key), hash_(hash), wanted_(slot_for(key, hash)) {}

inline std::uint32_t StringIndex::find(const Probe& probe) const {
  std::size_t free_slot;
  return find(probe, free_slot);
}

inline std::uint32_t StringIndex::find(const Probe& probe, std::size_t& free_slot) const {
  if (slots_.empty()) {
    free_slot = 0;
    return kMissing;
  }
  // A key of eight bytes or fewer is found from the slots alone, in a loop
  // that calls nothing (and so saves no registers): most words are such.
  if (probe.key_.size() > sizeof(Slot::head)) return find_long(probe, free_slot);
  const std::size_t mask = slots_.size() - 1;
  const Slot& wanted = probe.wanted_;
  for (std::size_t i = probe.hash_ & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.id_plus_one == 0) {
      free_slot = i;
      return kMissing;
    }
    if (slot.tag == wanted.tag && slot.head == wanted.head) return slot.id_plus_one - 1;
  }
}

class WordCache;

// A thread's shared table of words is started again, once no vocabulary
// uses it, when it takes more than this many bytes.
inline constexpr std::size_t kMostSharedTableBytes = std::size_t{8} << 20;
// The memory the calling thread's shared tables take now.
std::size_t shared_table_bytes();

// The words and stems of one run. Each distinct word (as spelt, case
// included) is stemmed and looked up in the stopword list once; each
// distinct stem gets an id, in the order of the words that first have it.
//
// A small input (see `reserve`) keeps its words in a table its thread
// shares with the small inputs it loaded before (`kernova summarize
// --each`, a script summarizing text after text): words met there before
// are neither stemmed nor looked up again, and the tables are not built
// anew. Its ids and stems are still those of this run alone. Such a
// vocabulary is used and destroyed on the thread that made it.
class Vocabulary {
 public:
  struct Word {
    std::uint32_t stem;
    bool stopword;
  };

  explicit Vocabulary(const Edition& edition) : edition_(edition) {}
  ~Vocabulary();
  Vocabulary(const Vocabulary&) = delete;
  Vocabulary& operator=(const Vocabulary&) = delete;

  // Room for `words` distinct words before the table of words grows:
  // growing rehashes every word in it. Called before the first word, it
  // also chooses the tables: a vocabulary that may hold more words than a
  // small input has its own (as does one whose thread's shared table is in
  // use by another vocabulary); one never reserved shares its thread's.
  void reserve(std::size_t words);
  // Makes the vocabulary keep tables of its own, whatever it reserves (for
  // one used on another thread than its maker's); before the first word.
  void keep_own_tables();

  const Edition& edition() const { return edition_; }
  Word word(std::string_view word);
  // word(words[k]) into out[k] for every k, in order (out as long as words).
  void words(std::span<const std::string_view> words, std::span<Word> out);
  std::string_view stem(std::uint32_t id) const { return shared() ? shared_stems_[id] : stems_.key(id); }
  std::size_t stem_count() const { return shared() ? shared_stems_.size() : stems_.size(); }

  // Gives this vocabulary the stems of `other` that it lacks, in the order
  // of their ids there, and returns each of other's stem ids' id here.
  // When `other` read the words that follow those this one read, the ids
  // come out as one vocabulary reading all the words would have given
  // them. `other`'s words are not taken: a word read again is stemmed
  // again, to the same stem. `other` is left without words or stems. Both
  // must have their own tables (reserved for more than a small input's
  // words); std::logic_error otherwise.
  std::vector<std::uint32_t> take_stems(Vocabulary& other);

 private:
  enum class Tables : std::uint8_t { kUndecided, kShared, kOwn };

  const Edition& edition_;
  Tables tables_ = Tables::kUndecided;
  Arena arena_;
  StringIndex words_;
  // Each word's Word in four bytes: the stem id times 2, plus 1 for a
  // stopword.
  std::vector<std::uint32_t, base::HugePageAllocator<std::uint32_t>> word_info_;
  StringIndex stems_;
  std::string scratch_;
  std::vector<std::uint64_t> hashes_;  // work space of words()
  std::vector<StringIndex::Probe> probes_;
  std::vector<std::uint32_t> ids_;
  // The words a batch added, whose stems (one after another in
  // new_stems_) are yet to be numbered, in order.
  struct NewWord {
    std::uint32_t id;
    std::size_t stem_end;
    std::uint64_t stem_hash;
  };
  std::vector<NewWord> new_words_;
  std::string new_stems_;
  // With a shared table: the table, this run's number there, and each stem
  // id's stem (its bytes kept by the table).
  WordCache* cache_ = nullptr;
  std::uint32_t run_ = 0;
  std::vector<std::string_view> shared_stems_;

  bool shared() const { return tables_ == Tables::kShared; }
  // Chooses the tables when that is not done yet; true for a shared one.
  bool use_shared();
  Word shared_word(std::string_view word, std::uint64_t hash);
  // words() with the shared table (word() too, for one word).
  void shared_words(std::span<const std::string_view> words, std::span<Word> out);
  Word find_or_add(const StringIndex::Probe& probe);
  // The id of the word `probe` looks for; a new word is added, stemmed and
  // noted in new_words_, its Word's stem left 0 until number_new_stems.
  std::uint32_t add_word(const StringIndex::Probe& probe);
  // Gives the words noted in new_words_ their stems' ids, in order.
  void number_new_stems();
  static Word info_of(std::uint32_t packed) { return Word{packed >> 1, (packed & 1) != 0}; }
};

// The loaded input: the sentences' numbers, and for each sentence the stem
// ids of its non-stopword words in text order (all the later steps need of
// its words; removing stopwords with -is leaves them unchanged), and every
// stem's frequency over all words of the input, stopwords included.
//
// Each sentence's stems are stored as their count followed by the ids, all
// variable-length numbers, seven bits to a byte (the high bit set on every
// byte but the last): ids count distinct stems in order of first use, so
// the frequent ones are small and most take one or two bytes instead of
// four, and a sentence without stems takes one byte. The steps read them
// sentence after sentence (StemReader).
struct Corpus {
  SentenceColumns sentences;
  std::vector<std::uint8_t> stems;
  std::vector<std::int64_t> frequency;
  std::int64_t size_text = 0;
  // When the input was loaded in two halves: the first sentence of the
  // second, and where its stems begin in `stems` (for steps that then run
  // on two threads, see for_halves); 0 otherwise.
  std::size_t second_half = 0;
  std::size_t second_half_stems = 0;
  // And where its first line is in the sentence files: file, byte.
  std::size_t second_half_file = 0;
  std::uint64_t second_half_byte = 0;

  // Appends the stems of the next sentence.
  void add_stems(std::span<const std::uint32_t> ids) { put_stems(ids, stems); }

  // Appends the count of `ids` and the ids to `out`, as `stems` holds them.
  static void put_stems(std::span<const std::uint32_t> ids, std::vector<std::uint8_t>& out) {
    // Written to a buffer first, and from there some dozens of bytes at a
    // time: a push_back a byte costs more than the encoding.
    constexpr std::size_t kMostBytes = 10;  // of a number
    std::uint8_t buffer[128];
    std::uint8_t* at = put(ids.size(), buffer);
    for (std::uint32_t id : ids) {
      if (at > std::end(buffer) - kMostBytes) {
        out.insert(out.end(), buffer, at);
        at = buffer;
      }
      at = put(id, at);
    }
    out.insert(out.end(), buffer, at);
  }
  // Writes `value` at `at`; returns the end of what it wrote.
  static std::uint8_t* put(std::uint64_t value, std::uint8_t* at) {
    while (value >= 0x80) {
      *at++ = static_cast<std::uint8_t>(value | 0x80);
      value >>= 7;
    }
    *at++ = static_cast<std::uint8_t>(value);
    return at;
  }
};

// Reads the sentences' stems from the first sentence on.
class StemReader {
 public:
  explicit StemReader(const Corpus& corpus) : at_(corpus.stems.data()) {}
  // From the sentence whose stems begin at `offset` in corpus.stems on.
  StemReader(const Corpus& corpus, std::size_t offset) : at_(corpus.stems.data() + offset) {}

  // The stem ids of the next sentence, decoded into `ids` (which is
  // overwritten); the span views `ids`.
  std::span<const std::uint32_t> next(std::vector<std::uint32_t>& ids) {
    const std::uint64_t count = get();
    ids.resize(static_cast<std::size_t>(count));
    for (std::uint32_t& id : ids) id = static_cast<std::uint32_t>(get());
    return ids;
  }
  // The next sentence's stems one at a time, for a step that need not keep
  // them: their number, then each id.
  std::uint64_t next_count() { return get(); }
  std::uint32_t next_id() { return static_cast<std::uint32_t>(get()); }
  // Passes over the next sentence.
  void skip() {
    for (std::uint64_t count = get(); count > 0; --count) get();
  }
  // Passes over `bytes` bytes, the whole of numbers read elsewhere.
  void pass(std::size_t bytes) { at_ += bytes; }
  // Where the next sentence's stems begin (or, amid one, its next number).
  const std::uint8_t* position() const { return at_; }

 private:
  std::uint64_t get() {
    std::uint64_t value = 0;
    int shift = 0;
    while (*at_ & 0x80) {
      value |= static_cast<std::uint64_t>(*at_++ & 0x7F) << shift;
      shift += 7;
    }
    return value | static_cast<std::uint64_t>(*at_++) << shift;
  }
  const std::uint8_t* at_;
};

// Runs `step(begin, end, reader)` for the sentences [begin, end), `reader`
// at sentence `begin`: for the two halves of a corpus loaded in two, the
// second on a thread of its own (or, with none to be had, after the
// first), else once for all. A step may change only its own sentences'
// entries. An exception of either step is thrown here once both are done.
template <typename Step>
void for_halves(const Corpus& corpus, Step&& step) {
  const std::size_t count = corpus.sentences.size();
  const std::size_t middle = corpus.second_half;
  if (middle == 0 || middle >= count) {
    step(std::size_t{0}, count, StemReader(corpus));
    return;
  }
  base::side_by_side([&] { step(std::size_t{0}, middle, StemReader(corpus)); },
                     [&] { step(middle, count, StemReader(corpus, corpus.second_half_stems)); });
}

// The stems of sentence `sentence`, read from the first sentence on (cost:
// the stems before it); as StemReader::next.
std::span<const std::uint32_t> stems_at(const Corpus& corpus, std::size_t sentence,
                                        std::vector<std::uint32_t>& ids);

// Appends the sentences of one sentence file to `corpus` (their texts are
// read again from the file: Summary::texts).
void load(std::string_view sentence_file, Vocabulary& vocabulary, Corpus& corpus);

// Counts the sentences (the lines of a file whose sentences are not known:
// no fewer) and reserves room for them and for their stems (so that
// loading never moves what it has loaded; only pages that are used are
// touched) and loads every file of `sentence_files` in order,
// as `load` does one after another, into an empty `vocabulary` and `corpus`
// (stem ids included: they come out the same). A large input is loaded in
// two halves on two threads, then joined; with no second thread to be had
// the calling one loads it all. An open file is read a block at a time (a
// pass to count, then each half by its own thread). Returns, for each
// file, the number of sentences loaded up to its end.
std::vector<std::size_t> load_all(std::span<const SentenceFile> sentence_files, Vocabulary& vocabulary,
                                  Corpus& corpus);

namespace internal {
// The condensation of `sentence` into `out` (emptied first): `copy(from,
// size)` appends sentence[from, from + size) to `out`, `insert_blank()`
// appends a blank of the condensation's own.
template <typename IsStopword, typename Copy, typename InsertBlank>
void condense(std::string_view sentence, std::string& out, IsStopword&& is_stopword, Copy&& copy,
              InsertBlank&& insert_blank) {
  out.clear();
  std::size_t word_start = 0;
  std::size_t word_size = 0;
  for (std::size_t i = 0; i < sentence.size(); ++i) {
    const char c = sentence[i];
    if (language::is_letter(c)) {
      if (word_size == 0) word_start = i;
      ++word_size;
      continue;
    }
    if (word_size == 0) continue;  // a non-word byte that follows no word goes
    if (!is_stopword(sentence.substr(word_start, word_size))) copy(word_start, word_size);
    if (c == ' ') {
      if (!out.empty() && out.back() != ' ') copy(i, 1);
    } else {
      copy(i, 1);
      insert_blank();
    }
    word_size = 0;
  }
  if (word_size > 0 && !is_stopword(sentence.substr(word_start, word_size))) copy(word_start, word_size);
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
}
}  // namespace internal

// `sentence` without its stopwords, into `out`. A word is followed by what
// ended it: one blank for a blank (never doubled, never leading), or a
// punctuation mark (any other byte) and a blank, even after a removed
// stopword; other non-word bytes go. The first letter a-z becomes a capital.
// `is_stopword(word)` tells the stopwords.
template <typename IsStopword>
void condense_with(std::string_view sentence, std::string& out, IsStopword&& is_stopword) {
  internal::condense(
      sentence, out, is_stopword,
      [&](std::size_t from, std::size_t size) { out.append(sentence.substr(from, size)); },
      [&]() { out += ' '; });
}

// `condense_with`, telling also where each byte of `out` came from:
// `sources[k]` is the index in `sentence` of the byte copied to `out[k]`,
// or kInserted for a blank the condensation put in. Gives the same `out`.
inline constexpr std::size_t kInserted = static_cast<std::size_t>(-1);
template <typename IsStopword>
void condense_with_sources(std::string_view sentence, std::string& out, std::vector<std::size_t>& sources,
                           IsStopword&& is_stopword) {
  sources.clear();
  internal::condense(
      sentence, out, is_stopword,
      [&](std::size_t from, std::size_t size) {
        out.append(sentence.substr(from, size));
        for (std::size_t k = 0; k < size; ++k) sources.push_back(from + k);
      },
      [&]() {
        out += ' ';
        sources.push_back(kInserted);
      });
}

// The same with the stopwords of `language`.
void condense(const language::Language& language, std::string_view sentence, std::string& out);

// The sum of the frequencies of a sentence's non-stopword stems, in order;
// with `average`, divided by their number (0 for none).
float sentence_score(std::span<const std::uint32_t> stems, std::span<const std::int64_t> frequency,
                     bool average);

// A query's stems with their counts, in order of first occurrence.
class QueryVector {
 public:
  QueryVector(std::string_view query, Vocabulary& vocabulary);

  // Stems of the vocabulary added after the query was read are never
  // query terms.
  std::int32_t term_of(std::uint32_t stem) const {
    return stem < term_of_stem_.size() ? term_of_stem_[stem] : -1;
  }
  float count(std::int32_t term) const { return counts_[static_cast<std::size_t>(term)]; }
  float length() const { return length_; }

 private:
  std::vector<float> counts_;
  std::vector<std::int32_t> term_of_stem_;  // -1: not a query term
  float length_ = 0.0f;
};

// Work space of `cosine`, reused from sentence to sentence.
class CosineScratch {
 public:
  explicit CosineScratch(std::size_t stem_count) : count_(stem_count, 0) {}

 private:
  friend float cosine(const QueryVector&, std::span<const std::uint32_t>, CosineScratch&);
  std::vector<std::uint32_t> count_;
  std::vector<std::uint32_t> seen_;
  std::vector<std::pair<std::int32_t, std::uint32_t>> shared_;
};

// The cosine between the query's and a sentence's stem-count vectors, in
// [0, 1]; 0 when either has no stem. `stems` are the sentence's non-stopword
// stems, all below the scratch's stem count.
float cosine(const QueryVector& query, std::span<const std::uint32_t> stems, CosineScratch& scratch);

// The same for two texts, the query first.
float cosine(const Edition& edition, std::string_view query, std::string_view sentence);

struct Ranking {
  std::optional<std::size_t> gist;
  float threshold = 0.0f;
};

// Chooses the gist sentence: with cosines (one per sentence; none without
// a query), the first sentence with the greatest positive cosine, whose
// score then becomes the highest score plus 1; otherwise, or when no cosine
// is positive, the first sentence with the highest score. The threshold is
// the average score before that raise (0 for no sentence).
Ranking rank(std::span<float> scores, std::span<const float> cosines);

// Picks out, of cosines given one at a time in sentence order, the one the
// gist sentence is chosen by: the first of the greatest positive ones.
class BestCosine {
 public:
  void add(float cosine) {
    if (cosine > 0.0f && (!best_ || cosine > value_)) {
      best_ = count_;
      value_ = cosine;
    }
    ++count_;
  }
  // The sentence of that cosine; empty when no cosine is positive.
  std::optional<std::size_t> sentence() const { return best_; }

 private:
  std::size_t count_ = 0;
  std::optional<std::size_t> best_;
  float value_ = 0.0f;
};

// `rank` for the cosines that `best` has seen, without their array.
Ranking rank_by(std::span<float> scores, const BestCosine& best);

// The most words an extract may hold for `size_text` words at `rate`: below
// 1 the rate is the share left out (t - t * rate in extended precision,
// truncated), else the rate itself truncated. NaN counts as 0; the result
// is at most INT32_MAX.
std::int32_t extract_size(std::int64_t size_text, float rate);

// Selects every sentence that scores above `threshold` and holds a
// non-stopword word with a gist stem. Nothing is selected for a negative
// rate.
void mark(SentenceColumns& sentences, const Corpus& corpus, std::span<const std::uint8_t> gist_stem,
          float threshold, float rate);

// While the selected sentences hold more than `size_extract` words, drops
// the selected sentence with the lowest score (the last of equals).
void trim(SentenceColumns& sentences, std::int64_t size_extract);

}  // namespace kernova::summarizer::method

#endif  // KERNOVA_SUMMARIZER_METHOD_H_
