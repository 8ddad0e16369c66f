// `kernova summarize`.
#ifndef KERNOVA_FRONTEND_TEXT_COMMANDS_H_
#define KERNOVA_FRONTEND_TEXT_COMMANDS_H_

#include <cstdio>
#include <string>
#include <vector>

#include "frontend/command_line.h"
#include "frontend/input_files.h"

namespace kernova::frontend {

// Writes one summary of all the texts to `out` or to the -o file; with
// --each, summarizes every file on its own (see `run_each`). Throws
// Failure (frontend/io.h) with the program's message on failure.
void run_summarize(const SummarizeOptions& options, std::FILE* in, std::FILE* out);

// The file that --each writes the summary of `input` to: its name without
// its last extension, plus ".sum" (".json", ".tsv" for those formats),
// beside it, or in `output_dir` at the path `input.below`.
std::string each_output_name(const EachInput& input, OutputFormat format, const std::string& output_dir);

// --each: summarizes every file of `names` (a folder: the files below it,
// see `each_inputs`) on its own into its output file, with `jobs` threads
// over the list, once no output is found to be an input or another's
// output (else CommandLineFailure, and nothing is written) and the folders
// of the outputs below `output_dir` are made. A file that fails leaves its
// output file untouched and the others are still done. Returns one message
// per failed file, in the order of the files ("kernova: NAME: REASON\n");
// shows progress on `progress` when that is not null, and with -v writes
// each summarized file's note on standard error, in the order of the files.
std::vector<std::string> run_each(const SummarizeOptions& options, const std::vector<std::string>& names,
                                  unsigned jobs, std::FILE* progress);

}  // namespace kernova::frontend

#endif  // KERNOVA_FRONTEND_TEXT_COMMANDS_H_
