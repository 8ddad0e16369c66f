// `kernova stem`: every word of every input line stemmed where it stands,
// a line of output for each line of input.
#ifndef KERNOVA_FRONTEND_STEM_COMMAND_H_
#define KERNOVA_FRONTEND_STEM_COMMAND_H_

#include <cstdio>
#include <string>
#include <string_view>

#include "frontend/command_line.h"
#include "kernova/kernova.hpp"

namespace kernova::frontend {

// Turns lines into stems as their bytes arrive, in pieces of any size.
// A line ends at LF; a CR right before the LF belongs to the line end. The
// rest of the line, whatever its bytes, is handed to the stemmer, and what
// it gives back is written followed by LF. Memory is bounded by the longest
// line.
class LineStemmer {
 public:
  // Stems the words of one line of `language` read as `encoding`,
  // replacing the content of `out`.
  using StemFunction = void (*)(std::string_view line, api::Language language, api::Encoding encoding,
                                std::string& out);

  explicit LineStemmer(api::Language language, api::Encoding encoding = api::Encoding::kLatin1,
                       StemFunction stem = &api::stem_words)
      : language_(language), encoding_(encoding), stem_(stem) {}

  // Appends to `out` the stem of every line that `bytes` completes.
  void feed(std::string_view bytes, std::string& out);

  // Ends the input: a last line without a line end gets its stem too; an
  // input that ended with a line end adds nothing. The stemmer can then
  // take a new input.
  void finish(std::string& out);

  // `feed` and `finish` throw api::Error when the stem function does,
  // its message led by the number of the line ("line 3: ...").

 private:
  void stem_line(std::string_view line, std::string& out);

  api::Language language_;
  api::Encoding encoding_;
  StemFunction stem_;
  std::string pending_;  // the start of a line not yet complete
  std::string word_stem_;
  std::size_t line_number_ = 0;  // of the input's last line stemmed
};

// Runs `kernova stem`: the lines of each named file in turn (each file's
// last line ends with the file), or of `in` when no file is named, stemmed
// onto `out`. With an encoding other than ISO 8859-1, a UTF-8 byte-order
// mark that starts an input is dropped, and an input that starts with a
// UTF-16 one is refused. With kAutomatic each line is read as UTF-8 when
// it is valid UTF-8 and not ASCII, so a stream is never held back. Throws
// Failure with the program's message ("kernova: can not open FILE:
// REASON\n", "kernova: FILE: REASON\n") when a file cannot be opened or
// read or stemmed, or `out` cannot be written; the stems written until then
// stay.
void run_stem(const StemOptions& options, std::FILE* in, std::FILE* out);

}  // namespace kernova::frontend

#endif  // KERNOVA_FRONTEND_STEM_COMMAND_H_
