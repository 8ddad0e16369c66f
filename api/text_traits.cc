#include "api/text_traits.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "api/text_codec.h"
#include "base/line_feed.h"
#include "base/side_by_side.h"
#include "language/language.h"

namespace kernova::api {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Closing marks that may follow the end of a sentence, and opening marks
// that may come before the start of one.
bool is_closing(char c) { return c == '"' || c == '\'' || c == ')' || c == ']' || c == '}'; }
bool is_opening(char c) { return c == '"' || c == '\'' || c == '(' || c == '[' || c == '{'; }

// A mark that ends a sentence or a clause at the end of a line; a NUL
// byte counts as one too, as it always has.
bool ends_clause(char c) { return c == '.' || c == '!' || c == '?' || c == ':' || c == ';' || c == '\0'; }

// An ISO 8859-1 small letter.
bool is_small_letter(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 'a' && b <= 'z') || (b >= 0xDF && b != 0xF7);
}

// What the language counter needs to know of 64 bytes: bit k set when
// byte k belongs to a word, is a capital that folding changes (A to Z), or
// is an a or o with tilde of either case; and the bytes with their
// capitals folded, with room for a load of 8 bytes at any of them.
struct CounterBlock {
  std::uint64_t letters = 0;
  std::uint64_t capitals = 0;
  std::uint64_t tildes = 0;
  alignas(16) char folded[64 + 8] = {};
};

void read_block(const char* p, CounterBlock& block) {
  block.letters = 0;
  block.capitals = 0;
  block.tildes = 0;
#if defined(__SSE2__)
  // b is in [first, last] when b - first, wrapping, is at most last - first.
  const auto in = [](__m128i v, char first, char last) {
    const __m128i offset = _mm_sub_epi8(v, _mm_set1_epi8(first));
    return _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(static_cast<char>(last - first))), offset);
  };
  const auto bits_of = [](__m128i v) {
    return std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(v))};
  };
  for (int k = 0; k < 64; k += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    const __m128i capitals = in(bytes, 'A', 'Z');
    // Setting bit 5 makes a capital its small letter, the Latin-1 ones
    // too.
    const __m128i folded = _mm_or_si128(bytes, _mm_and_si128(capitals, _mm_set1_epi8(0x20)));
    _mm_store_si128(reinterpret_cast<__m128i*>(block.folded + k), folded);
    block.capitals |= bits_of(capitals) << k;
    block.letters |= std::uint64_t{language::letter_bits16(p + k)} << k;
    // ASCII alone, as most text is, holds no tilde.
    if (_mm_movemask_epi8(bytes) == 0) continue;
    const __m128i any_case = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
    const __m128i tilde = _mm_or_si128(_mm_cmpeq_epi8(any_case, _mm_set1_epi8(static_cast<char>(0xE3))),
                                       _mm_cmpeq_epi8(any_case, _mm_set1_epi8(static_cast<char>(0xF5))));
    block.tildes |= bits_of(tilde) << k;
  }
#else
  for (int k = 0; k < 64; ++k) {
    const auto b = static_cast<unsigned char>(p[k]);
    const std::uint64_t bit = std::uint64_t{1} << k;
    if (language::letter(b)) block.letters |= bit;
    if (b >= 'A' && b <= 'Z') block.capitals |= bit;
    if ((b | 0x20) == 0xE3 || (b | 0x20) == 0xF5) block.tildes |= bit;
    block.folded[k] = language::fold(p[k]);
  }
#endif
}

// The index of the lowest bit set in `bits`, which is not 0 (countr_zero
// would test for 0 first).
int lowest_bit(std::uint64_t bits) { return __builtin_ctzll(bits); }

// The bits of the first n bytes of a number, for n from 0 to 8.
constexpr std::uint64_t kWordBytes[] = {0,           0xFF,           0xFFFF,           0xFFFFFF,
                                        0xFFFFFFFF,  0xFFFFFFFFFFull, 0xFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFull,
                                        ~std::uint64_t{0}};

// The words that tell the languages apart, before the counter stops.
constexpr std::uint64_t kEnoughWords = 5000;

// Calls on_word(begin, end, folded, capital, tilde) for each word of
// `text` in turn, its bounds as offsets in `text`; `folded` is the word's
// bytes with capitals folded, followed by at least 8 - size bytes to load
// with them, or null for a word that runs across two blocks (rare: its
// bytes are at text.data() + begin). capital() and tilde() tell whether
// it holds a capital A to Z and an a or o with tilde (asked only when
// needed: most words need neither). Stops when on_word returns true.
template <typename OnWord>
void for_each_word(std::string_view text, OnWord&& on_word) {
  // The text is looked at 64 bytes at a time: the words' bounds, and
  // whether a word holds a capital or an a/o with tilde, come from bit
  // masks, so that a word costs a few operations besides its lookup. The
  // last block is read from a copy padded with NULs, which end a word (a
  // block of them follows a text that ends in a word at a block's end).
  const char* const data = text.data();
  const std::size_t size = text.size();
  bool runs_on = false;   // the last word of the block before runs on:
  std::size_t start = 0;  // where it starts,
  bool capital = false;   // and what it holds up to this block
  bool tilde = false;
  char padded[64];
  CounterBlock block_masks;
  for (std::size_t block = 0; block < size || runs_on; block += 64) {
    const char* bytes = data + block;
    if (size - block < 64) {
      std::memset(padded, 0, sizeof padded);
      std::memcpy(padded, bytes, size - block);
      bytes = padded;
    }
    read_block(bytes, block_masks);
    const CounterBlock& masks = block_masks;
    const std::uint64_t letter_before = (masks.letters << 1) | (runs_on ? 1 : 0);
    std::uint64_t starts = masks.letters & ~letter_before;
    std::uint64_t ends = ~masks.letters & letter_before;
    // Starts and ends alternate: the first end closes the word that runs
    // on, if one does, and each other end the first start not closed yet.
    if (runs_on && ends != 0) {
      const int end = lowest_bit(ends);
      ends &= ends - 1;
      runs_on = false;
      const std::uint64_t bits = (std::uint64_t{1} << end) - 1;
      if (on_word(
              start, block + static_cast<std::size_t>(end), nullptr,
              [&] { return capital || (masks.capitals & bits) != 0; },
              [&] { return tilde || (masks.tildes & bits) != 0; })) {
        return;
      }
    }
    while (ends != 0) {
      const int end = lowest_bit(ends);
      ends &= ends - 1;
      const int first = lowest_bit(starts);
      starts &= starts - 1;
      const auto bits = [&] { return ((std::uint64_t{1} << end) - 1) & (~std::uint64_t{0} << first); };
      if (on_word(
              block + static_cast<std::size_t>(first), block + static_cast<std::size_t>(end),
              masks.folded + first, [&] { return (masks.capitals & bits()) != 0; },
              [&] { return masks.tildes != 0 && (masks.tildes & bits()) != 0; })) {
        return;
      }
    }
    if (starts != 0) {
      // A start left over begins a word that reaches the block's end.
      const int first = lowest_bit(starts);
      runs_on = true;
      start = block + static_cast<std::size_t>(first);
      capital = (masks.capitals >> first) != 0;
      tilde = (masks.tildes >> first) != 0;
    } else if (runs_on) {
      capital = capital || masks.capitals != 0;
      tilde = tilde || masks.tildes != 0;
    }
  }
}

}  // namespace

void WrapJudge::add_line(std::string_view line) {
  while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
  std::size_t first = 0;
  while (first < line.size() && is_blank(line[first])) ++first;
  if (first == line.size()) {
    // What a line without text leaves does not depend on the lines before.
    previous_has_text_ = false;
    previous_open_ = false;
    previous_indent_ = 0;
    return;
  }
  // A line followed by a line indented deeper is a heading or a label (as
  // in man pages), not a line that a wrap broke.
  if (previous_has_text_ && first <= previous_indent_) {
    ++candidates_;
    std::size_t word = first;
    while (word < line.size() && is_opening(line[word])) ++word;
    if (previous_open_ && word < line.size() && is_small_letter(line[word])) ++running_on_;
  }
  std::size_t end = line.size();
  while (end > first && is_closing(line[end - 1])) --end;
  previous_open_ = end > first && !ends_clause(line[end - 1]);
  previous_has_text_ = true;
  previous_indent_ = first;
}

void WrapJudge::add_text(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = base::line_feed_at_or_after(text, 0);
    add_line(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

bool WrapJudge::hard_wrapped() const { return running_on_ >= 2 && running_on_ * 2 > candidates_; }

void WrapJudge::resume_after(std::string_view line) {
  add_line(line);
  candidates_ = 0;
  running_on_ = 0;
}

void WrapJudge::join(const WrapJudge& later) {
  const std::uint64_t candidates = candidates_ + later.candidates_;
  const std::uint64_t running_on = running_on_ + later.running_on_;
  *this = later;
  candidates_ = candidates;
  running_on_ = running_on;
}

WrapJudge judge_in_two(std::string_view text, std::size_t cut) {
  WrapJudge first;
  const std::size_t feed = cut == 0 ? std::string_view::npos : text.find('\n', cut - 1);
  if (feed == std::string_view::npos || feed + 1 == text.size()) {
    first.add_text(text);
    return first;
  }
  const std::size_t start = feed + 1;
  // The line that ends at the cut sets the state the second part starts in.
  const std::size_t before = feed == 0 ? std::string_view::npos : text.rfind('\n', feed - 1);
  const std::size_t line_start = before == std::string_view::npos ? 0 : before + 1;
  WrapJudge later;
  later.resume_after(text.substr(line_start, feed - line_start));
  base::side_by_side([&] { first.add_text(text.substr(0, start)); },
                     [&] { later.add_text(text.substr(start)); });
  first.join(later);
  return first;
}

Wrap resolve_wrap(const ReadOptions& options, std::string_view decoded_text) {
  if (options.unwrap) return Wrap::kParagraphs;
  if (options.wrap != Wrap::kAuto) return options.wrap;
  WrapJudge judge;
  if (decoded_text.size() >= kTwoRunsFrom) {
    judge = judge_in_two(decoded_text, decoded_text.size() / 2);
  } else {
    judge.add_text(decoded_text);
  }
  return judge.hard_wrapped() ? Wrap::kParagraphs : Wrap::kLines;
}

void LanguageCounter::add_text(std::string_view text) {
  if (full()) return;
  const language::WordList& stopwords = language::stopwords_of_both();
  const std::size_t longest = stopwords.longest();
  const language::WordList::ShortLookup short_lists(stopwords);
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::uint64_t english = english_;
  std::uint64_t portuguese = portuguese_;
  for_each_word(text, [&](std::size_t begin, std::size_t end, const char* folded, auto&& capital, auto&& tilde) {
    // One lookup tells both lists. Most words are short enough to be
    // looked up from one load of their folded bytes (folding changes
    // nothing but capitals); a longer one is mostly turned away by its
    // first 8 bytes before its lookup.
    const std::size_t word_size = end - begin;
    const char* const word = data + begin;
    unsigned lists = 0;
    if (std::endian::native == std::endian::little && word_size <= 8) {
      std::uint64_t bytes;
      if (folded != nullptr) {
        std::memcpy(&bytes, folded, sizeof bytes);
        bytes &= kWordBytes[word_size];
      } else {
        if (size - begin >= 8) {
          // Eight bytes there to read: those past the word cleared.
          std::memcpy(&bytes, word, sizeof bytes);
          bytes &= kWordBytes[word_size];
        } else {
          bytes = language::short_word_bits(word, word_size);
        }
        bytes |= language::bytes_between(bytes, 'A', 'Z') >> 2;
      }
      lists = short_lists(bytes);
    } else if (word_size <= longest) {
      // Words of 9 bytes or more have 8 to read.
      std::uint64_t first;
      if (folded != nullptr) {
        std::memcpy(&first, folded, sizeof first);
      } else {
        first = language::short_word_bits(word, 8);
        first |= language::bytes_between(first, 'A', 'Z') >> 2;
      }
      if (std::endian::native != std::endian::little || stopwords.may_hold_long(first)) {
        const std::string_view view(word, word_size);
        lists = capital() ? stopwords.lists_folded(view) : stopwords.lists(view);
      }
    }
    if (lists == language::kEnglishStopword) {
      ++english;
    } else if (lists == language::kPortugueseStopword) {
      ++portuguese;
    } else if (tilde()) {
      // The lists share many short words; a/o with tilde are Portuguese
      // alone and tell short texts apart.
      ++portuguese;
    } else {
      return false;
    }
    return english + portuguese >= kEnoughWords;
  });
  english_ = english;
  portuguese_ = portuguese;
}

Language LanguageCounter::language() const {
  return portuguese_ > english_ ? Language::kPortuguese : Language::kEnglish;
}

bool LanguageCounter::full() const { return english_ + portuguese_ >= kEnoughWords; }

}  // namespace kernova::api
