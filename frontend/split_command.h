// `kernova split`.
#ifndef KERNOVA_FRONTEND_SPLIT_COMMAND_H_
#define KERNOVA_FRONTEND_SPLIT_COMMAND_H_

#include <cstdio>

#include "frontend/command_line.h"

namespace kernova::frontend {

// Writes the sentences of the text, one per line, to `out` or to the -o
// file (which appears whole, or not at all), in UTF-8 or, with
// --output-encoding input, in the text's encoding (a UTF-16 text's byte
// order and mark); with -v, tells on standard error how the text was read,
// once it is all read. The text is read in pieces:
// memory is bounded by its longest line (with --unwrap, paragraph), except
// that automatic choices on standard input or a pipe keep the text whole
// (a named regular file is read twice instead). Throws Failure
// (frontend/io.h) with the program's message when the text cannot be read
// or decoded, or the output cannot be written.
void run_split(const SplitOptions& options, std::FILE* in, std::FILE* out);

}  // namespace kernova::frontend

#endif  // KERNOVA_FRONTEND_SPLIT_COMMAND_H_
