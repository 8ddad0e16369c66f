// Character classes, case folding and the word lists of the two editions.
//
// Text is ISO 8859-1: one byte is one character. Nothing here consults the
// C locale; bytes are classified as unsigned values with the tables below.
#ifndef KERNOVA_LANGUAGE_LANGUAGE_H_
#define KERNOVA_LANGUAGE_LANGUAGE_H_

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kernova::language {

namespace internal {
constexpr std::array<bool, 256> make_letter_table() {
  std::array<bool, 256> table{};
  auto set = [&table](int first, int last) {
    for (int c = first; c <= last; ++c) table[static_cast<std::size_t>(c)] = true;
  };
  set('a', 'z');
  set('A', 'Z');
  set('0', '9');
  set('-', '-');
  set('_', '_');
  // Latin-1 small letters, without the dividing sign and the Nordic letters.
  set(0xE0, 0xE4);
  set(0xE7, 0xEF);
  set(0xF1, 0xF6);
  set(0xF9, 0xFC);
  // Latin-1 capitals, likewise.
  set(0xC0, 0xC4);
  set(0xC7, 0xCF);
  set(0xD1, 0xD6);
  set(0xD9, 0xDC);
  set(0xAA, 0xAA);  // feminine ordinal sign
  set(0xB0, 0xB0);  // degree sign (the masculine ordinal 0xBA is not a letter)
  return table;
}
inline constexpr std::array<bool, 256> kLetterTable = make_letter_table();
}  // namespace internal

// True when the byte `c` belongs to a word: ASCII letters and digits, '-',
// '_', the accented Latin-1 letters of Portuguese and French, 'ª' and '°'.
// A word is a maximal run of such bytes, everywhere in the system.
constexpr bool letter(unsigned char c) { return internal::kLetterTable[c]; }

// `letter` for a byte held as a plain char, whatever its signedness.
constexpr bool is_letter(char c) { return letter(static_cast<unsigned char>(c)); }

namespace internal {
// The letters as ranges of bytes: those of `kFoldedLetters` once bit 5 is
// set (which makes 'A'-'Z' 'a'-'z' and a Latin-1 capital its small
// letter), and those of `kPlainLetters` as they are.
struct ByteRange {
  unsigned char first;
  unsigned char last;
};
inline constexpr ByteRange kFoldedLetters[] = {
    {'a', 'z'}, {0xE0, 0xE4}, {0xE7, 0xEF}, {0xF1, 0xF6}, {0xF9, 0xFC}};
inline constexpr ByteRange kPlainLetters[] = {{'0', '9'}, {'-', '-'}, {'_', '_'}, {0xAA, 0xAA}, {0xB0, 0xB0}};
// The same for the bytes below 0x80 alone: most runs of 16 bytes in most
// texts hold no other bytes, and these fewer ranges cost less.
inline constexpr ByteRange kAsciiFoldedLetters[] = {{'a', 'z'}};
inline constexpr ByteRange kAsciiPlainLetters[] = {{'0', '9'}, {'-', '-'}, {'_', '_'}};
template <std::size_t kFolded, std::size_t kPlain>
constexpr bool letter_by_ranges(unsigned char c, const ByteRange (&folded)[kFolded],
                                const ByteRange (&plain)[kPlain]) {
  const auto in = [](unsigned char byte, ByteRange range) {
    return byte >= range.first && byte <= range.last;
  };
  for (const ByteRange range : folded) {
    if (in(static_cast<unsigned char>(c | 0x20), range)) return true;
  }
  for (const ByteRange range : plain) {
    if (in(c, range)) return true;
  }
  return false;
}
constexpr bool ranges_match_table() {
  for (std::size_t c = 0; c < kLetterTable.size(); ++c) {
    const auto byte = static_cast<unsigned char>(c);
    if (letter_by_ranges(byte, kFoldedLetters, kPlainLetters) != kLetterTable[c]) return false;
    if (c < 0x80 && letter_by_ranges(byte, kAsciiFoldedLetters, kAsciiPlainLetters) != kLetterTable[c]) {
      return false;
    }
  }
  return true;
}
static_assert(ranges_match_table(), "the letters' ranges must be the table's letters");
}  // namespace internal

// Bit k set when p[k] is a letter, for k from 0 to 15: all 16 bytes at `p`
// are read.
inline std::uint32_t letter_bits16(const char* p) {
#if defined(__SSE2__)
  // Each range compared at once over the 16 bytes: b is in [first, last]
  // when b - first, wrapping, is at most last - first (a range of one
  // byte takes one comparison).
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i folded = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
  const auto in = [](__m128i v, internal::ByteRange range) {
    if (range.first == range.last) return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(range.first)));
    const __m128i offset = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(range.first)));
    const __m128i span = _mm_set1_epi8(static_cast<char>(range.last - range.first));
    return _mm_cmpeq_epi8(_mm_min_epu8(offset, span), offset);
  };
  __m128i found = _mm_setzero_si128();
  if (_mm_movemask_epi8(bytes) == 0) {
    for (const internal::ByteRange range : internal::kAsciiFoldedLetters) {
      found = _mm_or_si128(found, in(folded, range));
    }
    for (const internal::ByteRange range : internal::kAsciiPlainLetters) {
      found = _mm_or_si128(found, in(bytes, range));
    }
    return static_cast<std::uint32_t>(_mm_movemask_epi8(found));
  }
  for (const internal::ByteRange range : internal::kFoldedLetters) {
    found = _mm_or_si128(found, in(folded, range));
  }
  for (const internal::ByteRange range : internal::kPlainLetters) {
    found = _mm_or_si128(found, in(bytes, range));
  }
  return static_cast<std::uint32_t>(_mm_movemask_epi8(found));
#else
  std::uint32_t bits = 0;
  for (int k = 0; k < 16; ++k) bits |= std::uint32_t{is_letter(p[k])} << k;
  return bits;
#endif
}

// True for '0' to '9' only.
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The bytes of `p` as a number, for a `size` of at most 8: the first in the
// lowest byte on a little-endian machine, zeros above the last. Made from
// loads of fixed sizes (two that overlap cover any size between them),
// which compile to plain moves where a copy of `size` bytes would not; no
// byte past the word is read. Forced inline: it sits in the hot loops of
// the lookups, whose callers would otherwise lose other inlined calls.
[[gnu::always_inline]] inline std::uint64_t short_word_bits(const char* p, std::size_t size) {
  if (size == 8) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  if (size >= 4) {
    std::uint32_t first, last;
    std::memcpy(&first, p, sizeof first);
    std::memcpy(&last, p + size - 4, sizeof last);
    return first | std::uint64_t{last} << (8 * (size - 4));
  }
  const auto byte = [p](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i); };
  return size == 0 ? 0 : byte(0) | byte(size / 2) | byte(size - 1);
}

// Folds 'A' to 'Z' to 'a' to 'z'; every other byte, accented capitals
// included, comes back unchanged.
constexpr char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// The high bit of each of the eight bytes of `bytes` whose value is from
// `first` to `last` (both below 0x80). A byte below 0x80 plus 0x80 - first
// reaches the high bit from `first` on, plus 0x80 - last - 1 past `last`;
// neither carries into the next byte.
constexpr std::uint64_t bytes_between(std::uint64_t bytes, char first, char last) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = kOnes * 0x80;
  const std::uint64_t low_bits = bytes & ~kHigh;
  const std::uint64_t from_first = low_bits + kOnes * static_cast<std::uint64_t>(0x80 - first);
  const std::uint64_t past_last = low_bits + kOnes * static_cast<std::uint64_t>(0x80 - last - 1);
  return from_first & ~past_last & ~bytes & kHigh;
}

// The case-folded copy of `word` (same length; only ASCII capitals change).
std::string lowercase(std::string_view word);

// Folds `word` into `out`, replacing its content. Reuses `out`'s storage.
void lowercase(std::string_view word, std::string& out);

// A fixed set of words, looked up by exact byte comparison: an open hash
// table that holds each entry of up to 15 bytes in its slot (no pointer to
// follow, one comparison of two numbers), half full at most; longer
// entries, which no list of the system has, are compared one by one.
class WordList {
 public:
  explicit WordList(std::span<const std::string_view> entries);

  // The words of several lists (at most 8) in one table, each marked with
  // the lists that hold it, so that one lookup tells them all (see
  // `lists_folded`).
  explicit WordList(std::span<const std::span<const std::string_view>> lists);

  // True when `word` equals an entry byte for byte (case-sensitive).
  bool contains(std::string_view word) const;

  // True when the case-folded `word` equals an entry. A word of 1 to 8
  // bytes, most of those looked up, takes one probe of the table of short
  // entries.
  bool contains_folded(std::string_view word) const;

  // The lists that hold the case-folded `word`: bit i set for lists[i] of
  // the constructor; 0 when none does. A list made of one span answers 1
  // for its entries.
  unsigned lists_folded(std::string_view word) const;
  // The lists that hold `word` as it is, unfolded: lists_folded(word) for
  // a word without a capital A to Z, at less cost.
  unsigned lists(std::string_view word) const;
  // lists(word) for a word of 1 to 8 bytes, none of them NUL, given as a
  // number: its bytes, the first in the lowest byte, zeros above (what
  // short_word_bits gives on a little-endian machine). Cheaper than
  // lists() for a caller that has it so: one product finds its slot in a
  // table of such entries.
  unsigned lists_of_short(std::uint64_t bytes, std::size_t size) const;

  // lists_of_short on a little-endian machine, from a copy of the table's
  // bounds that a loop over many words keeps in registers. Valid while
  // the list lives.
  class ShortLookup {
   public:
    explicit ShortLookup(const WordList& list)
        : slots_(list.short_slots_.data()),
          lists_(list.short_lists_.data()),
          mask_(list.short_slots_.size() - 1),
          shift_(list.short_shift_) {}
    unsigned operator()(std::uint64_t bytes) const {
      for (std::size_t i = short_slot(bytes, shift_); slots_[i] != 0; i = (i + 1) & mask_) {
        if (slots_[i] == bytes) return lists_[i];
      }
      return 0;
    }

   private:
    const std::uint64_t* slots_;
    const std::uint8_t* lists_;
    std::size_t mask_;
    int shift_;
  };

  // The number of distinct entries.
  std::size_t size() const { return size_; }
  // The size of the longest entry.
  std::size_t longest() const { return longest_; }
  // False when no entry of more than 8 bytes begins with the 8 bytes
  // `first` (as short_word_bits gives them): a word whose first 8 bytes
  // these are is then no entry. True tells nothing. One load of a small
  // table, for callers that turn away long words before their lookup.
  bool may_hold_long(std::uint64_t first) const {
    const std::size_t bit = short_filter_bit(first);
    return (long_filter_[bit / 64] >> (bit % 64) & 1) != 0;
  }

 private:
  // Up to kInline bytes of a word, zero-padded, and its size plus one in
  // the last byte: equal keys are equal words, and no key is all zeros.
  struct Key {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    bool operator==(const Key&) const = default;
  };
  static constexpr std::size_t kInline = 15;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  static Key key_of(std::string_view word);
  static Key folded(Key key);
  void add(std::string_view entry, std::uint8_t lists);
  std::size_t first_slot(const Key& key) const;
  // The slot that holds `key`, or kNone.
  std::size_t find(const Key& key) const;
  // The index in long_entries_ of `word` (folded when `fold`), or kNone.
  std::size_t find_long(std::string_view word, bool fold) const;
  // lists_folded or, without `fold`, lists.
  unsigned lists_of(std::string_view word, bool fold) const;

  std::vector<Key> slots_;           // an all-zero key marks a free slot
  std::vector<std::uint8_t> lists_;  // per slot: the lists that hold its entry
  int shift_ = 0;                    // 64 - log2(slots): a hash's top bits pick the first slot
  std::vector<std::string_view> long_entries_;
  std::vector<std::uint8_t> long_lists_;
  // The entries of 1 to 8 bytes without a NUL again, each as the number
  // lists_of_short takes (0 marks a free slot), a quarter full at most.
  std::vector<std::uint64_t> short_slots_;
  std::vector<std::uint8_t> short_lists_;
  int short_shift_ = 0;
  static std::size_t short_slot(std::uint64_t bytes, int shift) {
    return static_cast<std::size_t>((bytes * 0x9E3779B97F4A7C15ull) >> shift);
  }
  std::size_t short_first_slot(std::uint64_t bytes) const { return short_slot(bytes, short_shift_); }
  // A bit for each entry of short_slots_, picked by the top 12 bits of the
  // product that picks its slot: 512 bytes, which stay in the cache where
  // the slots do not, and tell most words that are no entry at one load.
  std::array<std::uint64_t, 64> short_filter_{};
  static std::size_t short_filter_bit(std::uint64_t bytes) {
    return static_cast<std::size_t>((bytes * 0x9E3779B97F4A7C15ull) >> 52);
  }
  // The same for the first 8 bytes of the entries of more than 8 bytes.
  std::array<std::uint64_t, 64> long_filter_{};
  bool short_filter_has(std::uint64_t bytes) const {
    const std::size_t bit = short_filter_bit(bytes);
    return (short_filter_[bit / 64] >> (bit % 64) & 1) != 0;
  }
  std::size_t size_ = 0;
  std::size_t longest_ = 0;
};

// The lookups, inline: words are looked up in loops over whole texts.
inline WordList::Key WordList::key_of(std::string_view word) {
  const char* p = word.data();
  const std::size_t size = word.size();
  Key key;
  key.low = short_word_bits(p, std::min<std::size_t>(size, 8));
  if (size > 8) {
    // The last eight bytes, shifted down past those the low half holds.
    std::uint64_t last;
    std::memcpy(&last, p + size - 8, sizeof last);
    key.high = last >> (8 * (16 - size));
  }
  key.high |= std::uint64_t{size + 1} << (8 * (kInline - sizeof key.low));
  return key;
}

inline WordList::Key WordList::folded(Key key) {
  // Eight bytes at a time: a byte whose value is from 'A' to 'Z' gains
  // 0x20. The size byte (at most 16) is no capital.
  const auto fold8 = [](std::uint64_t x) { return x | (bytes_between(x, 'A', 'Z') >> 2); };
  return Key{fold8(key.low), fold8(key.high)};
}

inline std::size_t WordList::first_slot(const Key& key) const {
  // The top bits of a product depend on every bit of the key.
  const std::uint64_t h = (key.low * 0x9E3779B97F4A7C15ull) ^ (key.high * 0xD6E8FEB86659FD93ull);
  return static_cast<std::size_t>((h ^ (h >> 31)) * 0x94D049BB133111EBull >> shift_);
}

inline std::size_t WordList::find(const Key& key) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = first_slot(key); slots_[i] != Key{}; i = (i + 1) & mask) {
    if (slots_[i] == key) return i;
  }
  return kNone;
}

inline unsigned WordList::lists_of(std::string_view word, bool fold) const {
  if (word.size() > longest_) return 0;
  if (word.size() <= kInline) {
    const Key key = key_of(word);
    const std::size_t at = find(fold ? folded(key) : key);
    return at == kNone ? 0 : lists_[at];
  }
  const std::size_t at = find_long(word, fold);
  return at == kNone ? 0 : long_lists_[at];
}

inline unsigned WordList::lists_folded(std::string_view word) const { return lists_of(word, true); }

inline bool WordList::contains_folded(std::string_view word) const {
  const std::size_t size = word.size();
  if constexpr (std::endian::native == std::endian::little) {
    if (size - 1 < 8) {
      constexpr std::uint64_t kOnes = 0x0101010101010101ull;
      std::uint64_t bytes = short_word_bits(word.data(), size);
      bytes |= bytes_between(bytes, 'A', 'Z') >> 2;
      // The short table leaves out entries with a NUL, so a word with one
      // is looked for in the whole table; the bytes past the word, set,
      // count as none.
      const std::uint64_t marked = size == 8 ? bytes : bytes | ~std::uint64_t{0} << (8 * size);
      if (((marked - kOnes) & ~marked & (kOnes * 0x80)) == 0) {
        return short_filter_has(bytes) && lists_of_short(bytes, size) != 0;
      }
    }
  }
  if (size > longest_) return false;
  return (size <= kInline ? find(folded(key_of(word))) : find_long(word, true)) != kNone;
}

inline unsigned WordList::lists(std::string_view word) const { return lists_of(word, false); }

inline unsigned WordList::lists_of_short(std::uint64_t bytes, std::size_t size) const {
  if constexpr (std::endian::native == std::endian::little) {
    const std::size_t mask = short_slots_.size() - 1;
    for (std::size_t i = short_first_slot(bytes); short_slots_[i] != 0;
         i = (i + 1) & mask) {
      if (short_slots_[i] == bytes) return short_lists_[i];
    }
    return 0;
  } else {
    char word[sizeof bytes];
    for (std::size_t i = 0; i < sizeof bytes; ++i) word[i] = static_cast<char>(bytes >> (8 * i));
    return lists(std::string_view(word, size));
  }
}

// One language edition's resources. The summarizer adds its stemmer to this
// (summarizer/edition.h); the splitter needs only the abbreviations.
struct Language {
  std::string_view name;  // "En" or "Por": a short name for messages and traces
  const WordList& stopwords;
  const WordList& abbreviations;
};

const Language& english();
const Language& portuguese();

// `word` is a stopword of `language`: an exact, case-sensitive match.
bool stopword(const Language& language, std::string_view word);
// `word`, folded to lower case, is a stopword of `language`.
bool stopword_folded(const Language& language, std::string_view word);

// The stopwords of both editions in one table, for telling the languages
// apart with one lookup a word: its `lists_folded(word)` is
// kEnglishStopword, kPortugueseStopword, both or 0, and agrees with
// `stopword_folded` of each edition.
inline constexpr unsigned kEnglishStopword = 1;
inline constexpr unsigned kPortugueseStopword = 2;
const WordList& stopwords_of_both();

// `word` is an abbreviation of `language`: an exact, case-sensitive match.
bool abbrev(const Language& language, std::string_view word);
// `word`, folded to lower case, is an abbreviation of `language`.
inline bool abbrev_folded(const Language& language, std::string_view word) {
  return language.abbreviations.contains_folded(word);
}

}  // namespace kernova::language

#endif  // KERNOVA_LANGUAGE_LANGUAGE_H_
