// What the automatic choices look at in a decoded text: whether its lines
// are hard-wrapped, and which language's stopwords its words are. Both
// learn from complete lines fed in order, so that a text can be judged
// in pieces with memory bounded by its longest line.
#ifndef KERNOVA_API_TEXT_TRAITS_H_
#define KERNOVA_API_TEXT_TRAITS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kernova/kernova.hpp"

namespace kernova::api {

// Judges whether a text is hard-wrapped (see Wrap::kAuto for the rule).
class WrapJudge {
 public:
  // The next line of the decoded text, with or without its '\n'.
  void add_line(std::string_view line);
  // Every line of `text`.
  void add_text(std::string_view text);
  bool hard_wrapped() const;

 private:
  std::uint64_t candidates_ = 0;  // lines with text followed by one indented no deeper
  std::uint64_t running_on_ = 0;  // of those, the ones whose sentence runs on
  bool previous_has_text_ = false;
  bool previous_open_ = false;       // ends mid-sentence
  std::size_t previous_indent_ = 0;  // blanks in front of its text
};

// The wrap that `wrap` (with `unwrap`) asks for; kAuto decided by
// `text`'s lines.
Wrap resolve_wrap(const ReadOptions& options, std::string_view decoded_text);

// Counts the words that are stopwords of one language alone, up to a
// limit (enough to tell the languages apart, without reading gigabytes).
class LanguageCounter {
 public:
  // Decoded text; words must not run across calls (feed whole lines).
  void add_text(std::string_view text);
  Language language() const;
  bool full() const;

 private:
  std::uint64_t english_ = 0;
  std::uint64_t portuguese_ = 0;
};

}  // namespace kernova::api

#endif  // KERNOVA_API_TEXT_TRAITS_H_
