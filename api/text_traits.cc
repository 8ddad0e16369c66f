#include "api/text_traits.h"

#include <algorithm>
#include <cstring>

#include "language/language.h"

namespace kernova::api {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Closing marks that may follow the end of a sentence.
bool is_closing(char c) { return c == '"' || c == '\'' || c == ')' || c == ']' || c == '}'; }

// The words that tell the languages apart, before the counter stops.
constexpr std::uint64_t kEnoughWords = 5000;

}  // namespace

void WrapJudge::add_line(std::string_view line) {
  while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
  if (line.empty() || std::all_of(line.begin(), line.end(), is_blank)) {
    previous_has_text_ = false;
    return;
  }
  const std::size_t length = std::min(line.size(), kCap);
  ++lengths_[length];
  std::size_t first = 0;
  while (is_blank(line[first])) ++first;
  // A line followed by a line indented deeper is a heading or a label (as
  // in man pages), not a line that a wrap broke.
  if (previous_has_text_ && first <= previous_indent_) {
    ++candidates_;
    if (previous_open_) {
      std::size_t word = first;
      while (word < line.size() && !is_blank(line[word])) ++word;
      ++reaches_[std::min(previous_length_ + 1 + (word - first), kCap)];
    }
  }
  // A line ends a sentence, or a clause, when its last mark (closing quotes
  // and brackets aside) is one of these: such a line may end before the
  // width without being wrapped.
  std::size_t end = line.size();
  while (end > 0 && is_closing(line[end - 1])) --end;
  previous_open_ = end > 0 && std::strchr(".!?,;:", line[end - 1]) == nullptr;
  previous_has_text_ = true;
  previous_length_ = length;
  previous_indent_ = first;
}

void WrapJudge::add_text(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    add_line(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

bool WrapJudge::hard_wrapped() const {
  // The usual width: the length that 9 lines in 10 do not exceed.
  std::uint64_t lines = 0;
  for (std::uint64_t count : lengths_) lines += count;
  if (lines == 0 || candidates_ < 2) return false;
  const std::uint64_t rank = (lines * 9 + 9) / 10;  // ceil(0.9 * lines)
  std::uint64_t seen = 0;
  std::size_t width = 0;
  while (seen + lengths_[width] < rank) seen += lengths_[width++];
  if (width < 30 || width >= kCap) return false;
  // A wrapping program moves up every word that fits: in a hard-wrapped
  // text nearly every open line reaches past the width.
  std::uint64_t open = 0;
  std::uint64_t wrapped = 0;
  for (std::size_t reach = 0; reach <= kCap; ++reach) {
    open += reaches_[reach];
    if (reach > width) wrapped += reaches_[reach];
  }
  return wrapped * 2 > candidates_ && wrapped * 4 >= open * 3;
}

Wrap resolve_wrap(const ReadOptions& options, std::string_view decoded_text) {
  if (options.unwrap) return Wrap::kParagraphs;
  if (options.wrap != Wrap::kAuto) return options.wrap;
  WrapJudge judge;
  judge.add_text(decoded_text);
  return judge.hard_wrapped() ? Wrap::kParagraphs : Wrap::kLines;
}

void LanguageCounter::add_text(std::string_view text) {
  const language::Language& english = language::english();
  const language::Language& portuguese = language::portuguese();
  std::size_t i = 0;
  while (i < text.size() && !full()) {
    while (i < text.size() && !language::is_letter(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && language::is_letter(text[i])) ++i;
    if (i == start) break;
    const std::string_view word = text.substr(start, i - start);
    const bool in_english = language::stopword_folded(english, word);
    const bool in_portuguese = language::stopword_folded(portuguese, word);
    if (in_english != in_portuguese) {
      ++(in_english ? english_ : portuguese_);
    } else if (word.find_first_of("\xE3\xF5\xC3\xD5") != std::string_view::npos) {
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
