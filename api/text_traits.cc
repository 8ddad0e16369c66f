#include "api/text_traits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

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

// What the language counter needs to know of a byte, in one load: whether
// it belongs to a word, whether it is an a or o with tilde, and whether it
// is a capital that folding changes.
constexpr std::uint8_t kWordByte = 1;
constexpr std::uint8_t kTilde = 2;
constexpr std::uint8_t kFoldedCapital = 4;
constexpr std::array<std::uint8_t, 256> kCounterClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    if (language::letter(static_cast<unsigned char>(c))) classes[static_cast<std::size_t>(c)] = kWordByte;
  }
  for (const unsigned char c : {0xE3, 0xF5, 0xC3, 0xD5}) classes[c] |= kTilde;
  for (int c = 'A'; c <= 'Z'; ++c) classes[static_cast<std::size_t>(c)] |= kFoldedCapital;
  return classes;
}();

// The words that tell the languages apart, before the counter stops.
constexpr std::uint64_t kEnoughWords = 5000;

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
    const std::size_t end = std::min(text.find('\n'), text.size());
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
  // Below this a second thread costs more than it saves.
  constexpr std::size_t kTwoThreadsFrom = std::size_t{1} << 20;
  WrapJudge judge;
  if (decoded_text.size() >= kTwoThreadsFrom) {
    judge = judge_in_two(decoded_text, decoded_text.size() / 2);
  } else {
    judge.add_text(decoded_text);
  }
  return judge.hard_wrapped() ? Wrap::kParagraphs : Wrap::kLines;
}

void LanguageCounter::add_text(std::string_view text) {
  const language::WordList& stopwords = language::stopwords_of_both();
  const auto classes = [](char c) { return kCounterClasses[static_cast<unsigned char>(c)]; };
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at != end && !full()) {
    while (at != end && !(classes(*at) & kWordByte)) ++at;
    const char* const start = at;
    // Whether the word holds an a or o with tilde or a capital, noted as
    // it is read (a search of the word afterwards cost more than the
    // lookup).
    std::uint8_t seen = 0;
    if constexpr (std::endian::native == std::endian::little) {
      // Small letters a to z, most of a word's bytes, eight at a time; they
      // add nothing to `seen`. The byte that ends them is read below.
      constexpr std::uint64_t kHigh = 0x8080808080808080ull;
      while (end - at >= 8) {
        std::uint64_t bytes;
        std::memcpy(&bytes, at, sizeof bytes);
        const std::uint64_t others = ~language::bytes_between(bytes, 'a', 'z') & kHigh;
        if (others == 0) {
          at += 8;
          continue;
        }
        at += std::countr_zero(others) / 8;
        break;
      }
    }
    for (std::uint8_t byte_class; at != end && ((byte_class = classes(*at)) & kWordByte); ++at) seen |= byte_class;
    if (at == start) break;
    // One lookup tells both lists; most words have no capital to fold.
    const std::string_view word(start, static_cast<std::size_t>(at - start));
    const unsigned lists = (seen & kFoldedCapital) ? stopwords.lists_folded(word) : stopwords.lists(word);
    if (lists == language::kEnglishStopword) {
      ++english_;
    } else if (lists == language::kPortugueseStopword) {
      ++portuguese_;
    } else if (seen & kTilde) {
      // The lists share many short words; a/o with tilde are Portuguese
      // alone and tell short texts apart.
      ++portuguese_;
    }
  }
}

Language LanguageCounter::language() const {
  return portuguese_ > english_ ? Language::kPortuguese : Language::kEnglish;
}

bool LanguageCounter::full() const { return english_ + portuguese_ >= kEnoughWords; }

}  // namespace kernova::api
