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

  // Takes the state that adding `line` leaves (which depends on that line
  // alone), counting nothing: a judge begun so counts the lines after
  // `line` as one that saw every line before them does.
  void resume_after(std::string_view line);
  // Adds the counts of `later`, a judge of the lines after this one's,
  // begun by resume_after(the last of them); the state becomes `later`'s.
  void join(const WrapJudge& later);

  bool operator==(const WrapJudge&) const = default;

 private:
  std::uint64_t candidates_ = 0;  // lines with text followed by one indented no deeper
  std::uint64_t running_on_ = 0;  // of those, the ones whose sentence runs on
  bool previous_has_text_ = false;
  bool previous_open_ = false;       // ends mid-sentence
  std::size_t previous_indent_ = 0;  // blanks in front of its text
};

// The judge of every line of `text`, as add_text makes it, made in two
// parts on two threads: the lines before the first line start at or after
// `cut`, and the rest.
WrapJudge judge_in_two(std::string_view text, std::size_t cut);

// The wrap that `wrap` (with `unwrap`) asks for; kAuto decided by
// `text`'s lines (a large text's two halves on two threads).
Wrap resolve_wrap(const ReadOptions& options, std::string_view decoded_text);

// Counts the words that are stopwords of one language alone, up to a
// limit (enough to tell the languages apart, without reading gigabytes).
class LanguageCounter {
 public:
  // Decoded text; words must not run across calls (feed whole lines).
  void add_text(std::string_view text);
  Language language() const;
  bool full() const;
  // The words counted so far for each language.
  std::uint64_t english_words() const { return english_; }
  std::uint64_t portuguese_words() const { return portuguese_; }

 private:
  std::uint64_t english_ = 0;
  std::uint64_t portuguese_ = 0;
};

}  // namespace kernova::api

#endif  // KERNOVA_API_TEXT_TRAITS_H_
