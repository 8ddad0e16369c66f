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

namespace {

// The slots of an open hash table, a power of two, at least 16 and
// `at_least`; `shift` becomes 64 less its log2, which takes a 64-bit
// hash's top bits to a slot.
std::size_t table_slots(std::size_t at_least, int& shift) {
  std::size_t slots = 16;
  shift = 60;
  while (slots < at_least) {
    slots *= 2;
    --shift;
  }
  return slots;
}

}  // namespace

WordList::WordList(std::span<const std::string_view> entries) : WordList(std::span(&entries, 1)) {}

WordList::WordList(std::span<const std::span<const std::string_view>> lists) {
  std::size_t entries = 0;
  for (const std::span<const std::string_view> list : lists) entries += list.size();
  const std::size_t slots = table_slots(entries * 2, shift_);
  slots_.resize(slots);
  lists_.resize(slots);
  for (std::size_t i = 0; i < lists.size() && i < 8; ++i) {
    for (std::string_view entry : lists[i]) add(entry, static_cast<std::uint8_t>(1u << i));
  }
  // The short entries again, keyed by their bytes alone (as key_of puts
  // them in the low half of a key on a little-endian machine).
  std::size_t short_entries = 0;
  for (const Key& key : slots_) short_entries += key != Key{} && (key.high >> 56) <= 9 ? 1 : 0;
  const std::size_t short_slots = table_slots(short_entries * 4, short_shift_);
  short_slots_.resize(short_slots);
  short_lists_.resize(short_slots);
  for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
    const Key& key = slots_[slot];
    const std::size_t size = static_cast<std::size_t>(key.high >> 56) - 1;
    if (key == Key{} || size > 8) continue;
    // A NUL inside the entry: no word that lists_of_short takes equals it.
    bool nul = false;
    for (std::size_t i = 0; i < size; ++i) nul = nul || ((key.low >> (8 * i)) & 0xFF) == 0;
    if (nul) continue;
    std::size_t i = short_first_slot(key.low);
    while (short_slots_[i] != 0) i = (i + 1) & (short_slots - 1);
    short_slots_[i] = key.low;
    short_filter_[short_filter_bit(key.low) / 64] |= std::uint64_t{1} << (short_filter_bit(key.low) % 64);
    short_lists_[i] = lists_[slot];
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
  if (entry.size() > 8) {
    const std::size_t bit = short_filter_bit(short_word_bits(entry.data(), 8));
    long_filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
  ++size_;
  longest_ = std::max(longest_, entry.size());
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

}  // namespace kernova::language
