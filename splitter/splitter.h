// The sentence splitter: cuts text into sentences, one per output line.
//
// A sentence ends at every line end, at '!' and '?', at a '.' that is not
// part of a number, an abbreviation, a run of periods or an address, and in
// front of a capital that follows a closing double quote or two periods.
// Inside a quotation or brackets only the line end ends a sentence.
#ifndef KERNOVA_SPLITTER_SPLITTER_H_
#define KERNOVA_SPLITTER_SPLITTER_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "language/language.h"

namespace kernova::splitter {

// Where a sentence of the sentence file lies in the text fed: the offset
// of its first byte from the start of all the text fed, and its length.
struct Place {
  std::size_t offset = 0;
  std::size_t length = 0;
};

// Takes the places of the sentences a Segmenter writes, one at a time, in
// order.
class PlaceSink {
 public:
  virtual void add(Place place) = 0;

 protected:
  ~PlaceSink() = default;
};

// Takes the sentence-file bytes a Segmenter has appended to its output,
// whole sentences, while it is still splitting a long stretch; it empties
// the string.
class OutputDrain {
 public:
  virtual void drain(std::string& out) = 0;
  // Takes one sentence that is handed on as it lies in the text fed, not
  // copied to the output first: one longer than the bytes the drain is
  // given at a time. What drain() took last comes before it; its line end
  // comes first in the output after it. By default it is drained as a
  // copy.
  virtual void drain_sentence(std::string_view sentence) {
    std::string copy(sentence);
    drain(copy);
  }

 protected:
  ~OutputDrain() = default;
};

// Streams text through the sentence rules. The text is fed in pieces of any
// size, with line ends as single '\n' bytes; finished sentence-file bytes
// are appended to the caller's string. Memory is bounded by the longest
// input line.
class Segmenter {
 public:
  explicit Segmenter(const language::Language& language) : language_(language) {}

  // Appends the sentences that `text` completes to `out`.
  void feed(std::string_view text, std::string& out);

  // Ends the input: appends what is left as the last line (even when only
  // blanks were left, which gives an empty line). Call it once, last.
  void finish(std::string& out);

  // The same, each also handing `places` the place of every non-empty line
  // it appends to `out`, in order.
  void feed(std::string_view text, std::string& out, PlaceSink& places);
  void finish(std::string& out, PlaceSink& places);

  // feed(text) then finish(), without holding a copy of the unended last
  // line: its sentences are split from `text` itself.
  void finish_with(std::string_view text, std::string& out);
  void finish_with(std::string_view text, std::string& out, PlaceSink& places);

  // From now on, whenever `out` holds `bytes` or more after a sentence,
  // hands it to `drain`: a line of many megabytes then needs no room for
  // all its sentences at once.
  void drain_into(OutputDrain& drain, std::size_t bytes) {
    drain_ = &drain;
    drain_bytes_ = bytes;
  }

 private:
  void feed(std::string_view text, std::string& out, PlaceSink* places);
  void finish(std::string& out, PlaceSink* places);
  void finish_with(std::string_view text, std::string& out, PlaceSink* places);

  const language::Language& language_;
  OutputDrain* drain_ = nullptr;
  std::size_t drain_bytes_ = 0;
  std::string pending_;  // an input line not yet complete
  std::size_t fed_ = 0;  // the bytes fed so far, those pending among them
};

// The whole sentence file for `text` (line ends as '\n'); a long text is
// split on two threads, as segment_lines does.
std::string segment_text(const language::Language& language, std::string_view text);

// Appends to `out` the sentences of `lines`, whole lines each ended by
// '\n', as a Segmenter fed them would. A long text is split in two halves
// at a line end, the second half on another thread when one can be had.
void segment_lines(const language::Language& language, std::string_view lines, std::string& out);

}  // namespace kernova::splitter

#endif  // KERNOVA_SPLITTER_SPLITTER_H_
