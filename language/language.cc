#include "language/language.h"

#include <algorithm>
#include <cstring>

#include "language/word_lists.h"

namespace kernova::language {

std::string lowercase(std::string_view word) {
  std::string out;
  lowercase(word, out);
  return out;
}

void lowercase(std::string_view word, std::string& out) {
  out.resize(word.size());
  std::transform(word.begin(), word.end(), out.begin(), fold);
}

WordList::WordList(std::span<const std::string_view> entries) : WordList(std::span(&entries, 1)) {}

WordList::WordList(std::span<const std::span<const std::string_view>> lists) {
  std::size_t entries = 0;
  for (const std::span<const std::string_view> list : lists) entries += list.size();
  std::size_t slots = 16;
  shift_ = 60;
  while (slots < entries * 2) {
    slots *= 2;
    --shift_;
  }
  slots_.resize(slots);
  lists_.resize(slots);
  for (std::size_t i = 0; i < lists.size() && i < 8; ++i) {
    for (std::string_view entry : lists[i]) add(entry, static_cast<std::uint8_t>(1u << i));
  }
}

void WordList::add(std::string_view entry, std::uint8_t lists) {
  // An entry that is there already (from this list or another) only gains
  // the list's mark.
  if (entry.size() > kInline) {
    if (const std::size_t at = find_long(entry, false); at != kNone) {
      long_lists_[at] |= lists;
      return;
    }
    long_entries_.push_back(entry);
    long_lists_.push_back(lists);
  } else {
    const Key key = key_of(entry);
    if (const std::size_t at = find(key); at != kNone) {
      lists_[at] |= lists;
      return;
    }
    std::size_t i = first_slot(key);
    while (slots_[i] != Key{}) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = key;
    lists_[i] = lists;
  }
  ++size_;
  longest_ = std::max(longest_, entry.size());
}

inline WordList::Key WordList::key_of(std::string_view word) {
  // Loads of fixed sizes, which compile to plain moves: two that overlap
  // cover any size between them, and the overlapping bytes are equal.
  const char* p = word.data();
  const std::size_t size = word.size();
  const auto load64 = [](const char* at) {
    std::uint64_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
  };
  const auto load32 = [](const char* at) {
    std::uint32_t v;
    std::memcpy(&v, at, sizeof v);
    return std::uint64_t{v};
  };
  const auto byte = [p](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i); };
  Key key;
  if (size >= 8) {
    key.low = load64(p);
    if (size > 8) key.high = load64(p + size - 8) >> (8 * (16 - size));
  } else if (size >= 4) {
    key.low = load32(p) | (load32(p + size - 4) << (8 * (size - 4)));
  } else if (size > 0) {
    key.low = byte(0) | byte(size / 2) | byte(size - 1);
  }
  key.high |= std::uint64_t{size + 1} << (8 * (kInline - sizeof key.low));
  return key;
}

WordList::Key WordList::folded(Key key) {
  // Eight bytes at a time: a byte whose value is from 'A' to 'Z' gains
  // 0x20. The size byte (at most 16) is no capital.
  const auto fold8 = [](std::uint64_t x) { return x | (bytes_between(x, 'A', 'Z') >> 2); };
  return Key{fold8(key.low), fold8(key.high)};
}

std::size_t WordList::first_slot(const Key& key) const {
  // The top bits of a product depend on every bit of the key.
  const std::uint64_t h = (key.low * 0x9E3779B97F4A7C15ull) ^ (key.high * 0xD6E8FEB86659FD93ull);
  return static_cast<std::size_t>((h ^ (h >> 31)) * 0x94D049BB133111EBull >> shift_);
}

std::size_t WordList::find(const Key& key) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = first_slot(key); slots_[i] != Key{}; i = (i + 1) & mask) {
    if (slots_[i] == key) return i;
  }
  return kNone;
}

std::size_t WordList::find_long(std::string_view word, bool fold) const {
  const auto at = std::find_if(long_entries_.begin(), long_entries_.end(), [&](std::string_view entry) {
    return entry.size() == word.size() &&
           std::equal(entry.begin(), entry.end(), word.begin(),
                      [fold](char a, char b) { return a == (fold ? language::fold(b) : b); });
  });
  return at == long_entries_.end() ? kNone : static_cast<std::size_t>(at - long_entries_.begin());
}

bool WordList::contains(std::string_view word) const {
  if (word.size() > longest_) return false;
  return (word.size() <= kInline ? find(key_of(word)) : find_long(word, false)) != kNone;
}

bool WordList::contains_folded(std::string_view word) const {
  if (word.size() > longest_) return false;
  return (word.size() <= kInline ? find(folded(key_of(word))) : find_long(word, true)) != kNone;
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

unsigned WordList::lists_folded(std::string_view word) const { return lists_of(word, true); }

unsigned WordList::lists(std::string_view word) const { return lists_of(word, false); }

const Language& english() {
  static const WordList stopwords(english_words::stopwords);
  static const WordList abbreviations(english_words::abbreviations);
  static const Language language{"En", stopwords, abbreviations};
  return language;
}

const Language& portuguese() {
  static const WordList stopwords(portuguese_words::stopwords);
  static const WordList abbreviations(portuguese_words::abbreviations);
  static const Language language{"Por", stopwords, abbreviations};
  return language;
}

bool stopword(const Language& language, std::string_view word) { return language.stopwords.contains(word); }

bool stopword_folded(const Language& language, std::string_view word) {
  return language.stopwords.contains_folded(word);
}

const WordList& stopwords_of_both() {
  // Bit i marks lists[i]: the order gives kEnglishStopword and
  // kPortugueseStopword.
  static const std::span<const std::string_view> lists[] = {english_words::stopwords,
                                                            portuguese_words::stopwords};
  static const WordList both(lists);
  return both;
}

bool abbrev(const Language& language, std::string_view word) { return language.abbreviations.contains(word); }

bool abbrev_folded(const Language& language, std::string_view word) {
  return language.abbreviations.contains_folded(word);
}

}  // namespace kernova::language
