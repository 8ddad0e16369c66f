// JSON Lines in and out of `kernova summarize`, for pipelines that feed
// texts through a process line by line (Hadoop Streaming, Spark's
// RDD.pipe): one output line per input line, in the same order.
#ifndef KERNOVA_FRONTEND_JSONL_COMMAND_H_
#define KERNOVA_FRONTEND_JSONL_COMMAND_H_

#include <cstdio>
#include <string>
#include <vector>

#include "frontend/command_line.h"

namespace kernova::frontend {

// --input jsonl: every line of the files `names` ("-": `in`) is a JSON
// object whose "text" (a string) is summarized on its own with the
// options given; its "id" (any JSON value), when there is one, is echoed
// first in the summary's object. Each summary goes out as one line of
// --format jsonl, flushed at once, to `out` or to -o. A line that cannot
// be summarized (not JSON, not an object, no "text" string, a text that
// cannot be read) still gives its line: {"id": ..., "inputs": [{"name":
// ..., "line": N}], "error": "..."}, and the run goes on; at the end
// Failure lists those lines ("kernova: NAME: line N: REASON\n"), so that
// the status is 1 and no bad line passes unseen. Offsets count bytes of
// the "text" string as UTF-8.
void run_jsonl_input(const SummarizeOptions& options, const std::vector<std::string>& names, std::FILE* in,
                     std::FILE* out);

// --each --format jsonl: every file of `files` summarized on its own,
// `jobs` at a time, each summary one line, written in the order of the
// files to `out` or to -o. A file that fails gives {"inputs": [{"name": ...}], "error":
// "..."} on its line; Failure lists them at the end.
void run_each_jsonl(const SummarizeOptions& options, const std::vector<std::string>& files, unsigned jobs,
                    std::FILE* out);

}  // namespace kernova::frontend

#endif  // KERNOVA_FRONTEND_JSONL_COMMAND_H_
