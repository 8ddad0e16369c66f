// The `kernova` command line: `kernova <command> [options] [files]`.
//
// Parsing is a pure function of the arguments: it reads no file and prints
// nothing, so that every outcome (a command to run, a help text, a usage
// error) can be checked from a table of argument lists.
#ifndef KERNOVA_FRONTEND_COMMAND_LINE_H_
#define KERNOVA_FRONTEND_COMMAND_LINE_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kernova/kernova.hpp"

namespace kernova::frontend {

// `kernova stem [--lang CODE] [--encoding NAME] [file ...]`.
struct StemOptions {
  api::Language language = api::Language::kEnglish;
  api::Encoding encoding = api::Encoding::kAutomatic;
  std::vector<std::string> files;  // empty: read standard input
};

// --output-encoding: UTF-8, or the encoding the inputs were read in (see
// frontend/formats.h).
enum class OutputEncoding { kUtf8, kInput };

// `kernova split [--lang CODE] [--encoding NAME] [--wrap HOW]
// [--output-encoding NAME] [-v] [-o FILE] [FILE]`.
struct SplitOptions {
  api::ReadOptions read;
  std::string file;    // empty or "-": read standard input
  std::string output;  // -o FILE; empty: standard output
  OutputEncoding output_encoding = OutputEncoding::kUtf8;
  // -v: the text's language, wrap and encoding told on standard error.
  bool verbose = false;
};

// kJsonl and kHtml: `kernova summarize` only.
enum class OutputFormat { kText, kJson, kTsv, kJsonl, kHtml };

// --input: plain texts, or JSON Lines whose every line holds a text.
enum class InputFormat { kText, kJsonl };

// `kernova summarize [options] [FILE...]`.
struct SummarizeOptions {
  api::SummaryOptions summary;
  // Without `files_from`, no files means standard input; "-" names it too.
  std::vector<std::string> files;
  // --files-from: more names, read from this file ("-": standard input),
  // one a line (a CR before the LF is not part of the name), or ending
  // with a NUL byte when `null_separated`; empty names are skipped.
  std::string files_from;
  bool null_separated = false;
  // -v: each text's language, wrap and encoding told on standard error.
  bool verbose = false;
  OutputFormat format = OutputFormat::kText;
  std::string output;  // -o FILE; empty: standard output
  // --each: every file summarized on its own into a file beside it, or in
  // `output_dir` when that is not empty, by `jobs` threads (0: one per core).
  // A folder stands for the regular files below it.
  bool each = false;
  std::string output_dir;
  unsigned jobs = 0;
  OutputEncoding output_encoding = OutputEncoding::kUtf8;
  InputFormat input = InputFormat::kText;
};

// `kernova eval [--stem] [--lang CODE] [--words N] [--format NAME] CANDIDATE REFERENCE`.
struct EvalOptions {
  std::string candidate;  // a file, or a folder of files named as the references
  std::string reference;
  std::optional<api::Language> stem;  // with --stem: tokens are stemmed in this language
  std::optional<std::size_t> words;   // candidates cut to their first N tokens
  OutputFormat format = OutputFormat::kText;
};

// A command to run. Each subcommand adds its options struct here.
using Command = std::variant<StemOptions, SplitOptions, SummarizeOptions, EvalOptions>;

// --help or --version was given: print `text` on standard output and exit
// with status 0.
struct HelpRequest {
  std::string text;
};

// The command line cannot be run: print `message` (complete, line end
// included) on standard error and exit with status 2.
struct UsageError {
  std::string message;
};

using Invocation = std::variant<Command, HelpRequest, UsageError>;

// Parses `args`, the arguments after the program name.
Invocation parse_command_line(std::span<const std::string> args);

// The value of --keep: a decimal number above 0 and at most 1 ("0.25",
// ".5", "1") as the exact fraction it writes, or nothing.
std::optional<api::Share> parse_share(std::string_view text);

// The value of --rate: a number as the summarizer programs read their
// compression rate, when `text` is wholly a number; else nothing.
std::optional<float> parse_rate(std::string_view text);

}  // namespace kernova::frontend

#endif  // KERNOVA_FRONTEND_COMMAND_LINE_H_
