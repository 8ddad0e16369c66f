/*
 * Turns the program's arguments into an Invocation: a Command holding the typed options of stem,
 * split, summarize or eval, a HelpRequest, or a UsageError. parse_command_line builds a CLI11 app
 * whose four subcommands fill plain argument structs with the strings as typed. Before CLI11
 * parses, check_command_name and check_option_names catch a misplaced or misspelt name. After a
 * successful parse, the matching make_*_command maps each string onto its value through a table of
 * Choice entries and checks the values and combinations CLI11 cannot express. A CLI11 ParseError
 * is reworded by explain from the options CLI11 counted.
 */
#include "frontend/command_line.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "base/number.h"
#include "frontend/suggest.h"

#ifndef KERNOVA_VERSION
#error "KERNOVA_VERSION must be defined by the build"
#endif

namespace kernova::frontend {
namespace {

// The name each message, usage hint and version line starts with; it is also given to CLI11 as the
// app's name, so help shows it.
constexpr std::string_view kProgram = "kernova";

// With no command: "Run 'kernova --help' for usage."; with the stem command: "Run 'kernova stem
// --help' for usage.".
std::string usage_hint(const CLI::App* command) {
  std::string name(kProgram);
  if (command != nullptr) name += " " + command->get_name();
  return "Run '" + name + " --help' for usage.\n";
}

// Every UsageError of this file is built here. For example, ("no command given", null) gives
// "kernova: no command given\nRun 'kernova --help' for usage.\n".
UsageError usage_error(const std::string& message, const CLI::App* command) {
  return UsageError{std::string(kProgram) + ": " + message + "\n" + usage_hint(command)};
}

// A value of an option chosen from a fixed list of names. An alias is
// accepted but not listed.
template <typename Value>
struct Choice {
  // The spelling listed in help and quoted in suggestions; choose compares it only after folding.
  std::string_view name;
  Value value;
  // An alias is matched by choose but skipped by choice_names, so help lists each value once.
  bool alias = false;
};

// Joins the non-alias names with ", ". kEncodings gives "auto, latin1, utf8, utf16", with
// iso-8859-1 left out.
template <typename Value>
std::string choice_names(std::span<const Choice<Value>> choices) {
  std::string names;
  for (const Choice<Value>& choice : choices) {
    if (choice.alias) continue;
    if (!names.empty()) names += ", ";
    names += choice.name;
  }
  return names;
}

// Lets a fixed table be passed directly, with N deduced from the array.
template <typename Value, std::size_t N>
std::string choice_names(const Choice<Value> (&choices)[N]) {
  return choice_names(std::span<const Choice<Value>>(choices));
}

// utf16 must stay last: kLineEncodings is the first four entries, and add_encoding_option tells
// the full table from that prefix by its size alone.
constexpr Choice<api::Encoding> kEncodings[] = {{"auto", api::Encoding::kAutomatic},
                                                {"latin1", api::Encoding::kLatin1},
                                                {"iso-8859-1", api::Encoding::kLatin1, true},
                                                {"utf8", api::Encoding::kUtf8},
                                                {"utf16", api::Encoding::kUtf16}};
// `kernova stem` reads line by line, and UTF-16 lines do not end with a LF
// byte.
constexpr std::span<const Choice<api::Encoding>> kLineEncodings(kEncodings, 4);
// The spellings accepted by --wrap; make_read_options maps them to api::Wrap.
constexpr Choice<api::Wrap> kWraps[] = {
    {"auto", api::Wrap::kAuto}, {"lines", api::Wrap::kLines}, {"paragraphs", api::Wrap::kParagraphs}};
// "best" maps to api::kBestMethod; the other two each name one api::Method value.
constexpr Choice<api::Method> kMethods[] = {
    {"classic", api::Method::kClassic}, {"centroid", api::Method::kCentroid}, {"best", api::kBestMethod}};
// The formats of eval; kSummaryFormats adds jsonl and html for summarize.
constexpr Choice<OutputFormat> kFormats[] = {
    {"text", OutputFormat::kText}, {"json", OutputFormat::kJson}, {"tsv", OutputFormat::kTsv}};
constexpr Choice<OutputFormat> kSummaryFormats[] = {{"text", OutputFormat::kText},
                                                    {"json", OutputFormat::kJson},
                                                    {"tsv", OutputFormat::kTsv},
                                                    {"jsonl", OutputFormat::kJsonl},
                                                    {"html", OutputFormat::kHtml}};
// "input" asks for the texts' own encoding in place of UTF-8.
constexpr Choice<OutputEncoding> kOutputEncodings[] = {{"utf8", OutputEncoding::kUtf8},
                                                       {"input", OutputEncoding::kInput}};
// The values of summarize --input; jsonl changes which --format values make_summarize_command
// accepts.
constexpr Choice<InputFormat> kInputFormats[] = {{"text", InputFormat::kText}, {"jsonl", InputFormat::kJsonl}};

// Looks `name` up, whatever its letter case and its '-' and '_' ("UTF-8"
// is "utf8"); the error names what was looked for ("language") and the
// value meant, or else the values known.
template <typename Value>
std::variant<Value, UsageError> choose(std::span<const Choice<Value>> choices, const std::string& name,
                                       std::string_view what, const CLI::App* command) {
  // The name is folded once; each table entry is folded as it is compared, so the table keeps its
  // display spelling.
  const std::string folded = fold_value(name);
  // Folded names of every entry, aliases included, so a suggestion can come from an alias as well
  // as a code.
  std::vector<std::string> known;
  for (const Choice<Value>& choice : choices) {
    if (fold_value(choice.name) == folded) return choice.value;
    known.push_back(fold_value(choice.name));
  }
  // For example, --encoding foo with the stem command gives "unknown encoding 'foo'".
  const std::string start = "unknown " + std::string(what) + " '" + name + "'";
  // closest_name returns a folded name; the loop below turns it back into the table's spelling of
  // the first entry that folds to it, so the hint shows "latin1", not a folded form.
  if (const auto meant = closest_name(folded, known)) {
    for (const Choice<Value>& choice : choices) {
      if (fold_value(choice.name) == *meant) {
        return usage_error(start + "; did you mean '" + std::string(choice.name) + "'?", command);
      }
    }
  }
  // When closest_name finds nothing to suggest, the message lists the names choice_names gives,
  // without aliases.
  return usage_error(start + " (known: " + choice_names(choices) + ")", command);
}

// Array form, as for choice_names; the span covers all N entries.
template <typename Value, std::size_t N>
std::variant<Value, UsageError> choose(const Choice<Value> (&choices)[N], const std::string& name,
                                       std::string_view what, const CLI::App* command) {
  return choose(std::span<const Choice<Value>>(choices), name, what, command);
}

// Whether a command takes `auto` for the language.
enum class Automatic { kNo, kYes };

// The languages by code and, as aliases, by English name ("Portuguese").
std::vector<Choice<api::Language>> language_choices(Automatic automatic) {
  // Order matters: "auto" first when allowed, then every code, then every English name as an
  // alias. choose takes the first entry that matches, and choice_names lists only "auto" and the
  // codes.
  std::vector<Choice<api::Language>> choices;
  if (automatic == Automatic::kYes) choices.push_back({"auto", api::Language::kAutomatic});
  for (const api::LanguageInfo& language : api::languages()) {
    choices.push_back({language.code, language.language});
  }
  for (const api::LanguageInfo& language : api::languages()) {
    choices.push_back({language.name, language.language, true});
  }
  return choices;
}

// The list of codes for help texts, with "auto" at its head when the command takes it.
std::string language_codes(Automatic automatic) {
  return choice_names(std::span<const Choice<api::Language>>(language_choices(automatic)));
}

// The language of code `code`; the error names the known codes.
std::variant<api::Language, UsageError> choose_language(const std::string& code, Automatic automatic,
                                                        const CLI::App* command) {
  // The vector is a temporary that lives to the end of this full expression, long enough for
  // choose, which returns the chosen value by copy.
  return choose(std::span<const Choice<api::Language>>(language_choices(automatic)), code, "language", command);
}

// --lang of the commands that read text: `auto` by default.
void add_language_option(CLI::App* command, std::string& lang, const std::string& what) {
  // `what` fills both places in the text, e.g. "Language of the words: ..." for stem.
  command
      ->add_option("-l,--lang", lang,
                   "Language of the " + what + ": " + language_codes(Automatic::kYes) +
                       " (default auto: the one whose stopwords make up more of the " + what + ")")
      ->type_name("CODE");
}

// Lays out help as CLI11 does, without its "Needs:" and "Excludes:" lists:
// their order changes from run to run (CLI11 keeps them in sets of
// pointers), and the options' own texts say what goes with what.
class HelpFormatter : public CLI::Formatter {
 public:
  // Shown after an option's names in help: " TYPE", and " ..." for one that takes any number of
  // values.
  std::string make_option_opts(const CLI::Option* option) const override {
    // Flags expect no items, and an option without a type name has nothing to show.
    if (option->get_type_size() == 0 || option->get_type_name().empty()) return "";
    std::string text = " " + option->get_type_name();
    // CLI11 marks an unbounded vector option, such as the files positional, with this maximum.
    if (option->get_expected_max() == CLI::detail::expected_max_vector_size) text += " ...";
    return text;
  }
};

// CLI11 ends a help text with one line end or none, depending on the
// footer; the program prints exactly one.
std::string with_one_line_end(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  // Trailing line ends are all dropped, then one is added: "a\n\n" becomes "a\n", and "" becomes
  // "\n".
  return text + "\n";
}

// A subcommand, with the line that describes it and the paragraph that
// ends its help.
CLI::App* add_command(CLI::App& app, const std::string& name, const std::string& description,
                      const std::string& footer) {
  // The footer is set on the subcommand, so it ends only that command's help.
  CLI::App* command = app.add_subcommand(name, description);
  command->footer(footer);
  return command;
}

// --encoding, as every command that reads text has it.
void add_encoding_option(CLI::App* command, std::string& encoding, std::span<const Choice<api::Encoding>> choices,
                         const std::string& text) {
  // Only the full five-entry table holds utf16, so only its help mentions the byte-order mark;
  // kLineEncodings has four entries.
  const bool utf16 = choices.size() == std::size(kEncodings);
  command
      ->add_option("--encoding", encoding,
                   "Encoding of the " + text + ": " + choice_names(choices) + " (default auto: " +
                       (utf16 ? "UTF-16 after its byte-order mark, " : "") + "UTF-8 when the " + text +
                       " is valid UTF-8 and not ASCII, else ISO 8859-1)")
      ->type_name("NAME");
}

// The options of `kernova stem`, filled in by CLI11.
struct StemArguments {
  // Kept as typed; make_stem_command checks it against the language table after CLI11 parses.
  std::string lang = "auto";
  std::string encoding = "auto";
  // Empty when no file is named; the footer describes standard input for that case.
  std::vector<std::string> files;
};

CLI::App* add_stem_command(CLI::App& app, StemArguments& arguments) {
  CLI::App* stem = add_command(app, "stem", "Stem the words of a text where they stand",
      "Reads the named files, or standard input when none is named, and writes\n"
      "each line with every word replaced by its stem; what lies between words\n"
      "stays. A word is a run of letters (ASCII letters and digits, '-', '_',\n"
      "the accented letters of ISO 8859-1, the feminine ordinal and the degree\n"
      "sign). A CR LF pair ends a line like LF; the stems come out in the\n"
      "encoding of their line, and a character beyond ISO 8859-1 ends a word and\n"
      "comes out unchanged.");
  add_language_option(stem, arguments.lang, "words");
  add_encoding_option(stem, arguments.encoding, kLineEncodings, "line");
  // A vector positional takes every argument left over, in order.
  stem->add_option("files", arguments.files, "Files to read, in this order")->type_name("FILE");
  return stem;
}

// Checks what CLI11 cannot: that the chosen language is one of ours.
Invocation make_stem_command(StemArguments arguments, const CLI::App* stem) {
  // Language is checked before encoding, so a line with both wrong reports the language.
  const auto language = choose_language(arguments.lang, Automatic::kYes, stem);
  if (const auto* error = std::get_if<UsageError>(&language)) return *error;
  const auto encoding = choose(kLineEncodings, arguments.encoding, "encoding", stem);
  if (const auto* error = std::get_if<UsageError>(&encoding)) return *error;
  return Command{StemOptions{std::get<api::Language>(language), std::get<api::Encoding>(encoding),
                             std::move(arguments.files)}};
}

// The options that say how a text is read, shared by split and summarize.
struct ReadArguments {
  // The defaults are table names, so they pass choose like any typed value.
  std::string lang = "auto";
  std::string encoding = "auto";
  std::string wrap = "auto";
  // Set by --unwrap; make_read_options lets it override --wrap.
  bool unwrap = false;
};

void add_read_options(CLI::App* command, ReadArguments& arguments) {
  add_language_option(command, arguments.lang, "text");
  add_encoding_option(command, arguments.encoding, kEncodings, "text");
  CLI::Option* wrap =
      command
          ->add_option("--wrap", arguments.wrap,
                       "Line ends inside a paragraph: " + choice_names(kWraps) +
                           " (default auto: paragraphs when the text looks hard-wrapped, else lines; lines: "
                           "every line end ends a sentence; paragraphs: a line end next to a blank line does)")
          ->type_name("HOW");
  // CLI11 rejects --unwrap together with --wrap with an ExcludesError, which explain words as
  // "--unwrap and --wrap cannot be used together".
  command->add_flag("--unwrap", arguments.unwrap, "The same as --wrap paragraphs")->excludes(wrap);
}

// Checks language, then encoding, then wrap, and returns the first error met.
std::variant<api::ReadOptions, UsageError> make_read_options(const ReadArguments& arguments,
                                                             const CLI::App* command) {
  api::ReadOptions read;
  auto language = choose_language(arguments.lang, Automatic::kYes, command);
  if (auto* error = std::get_if<UsageError>(&language)) return *error;
  auto encoding = choose(kEncodings, arguments.encoding, "encoding", command);
  if (auto* error = std::get_if<UsageError>(&encoding)) return *error;
  // The wrap text is checked even when --unwrap will replace it; because of the exclusion it then
  // holds its default "auto".
  auto wrap = choose(kWraps, arguments.wrap, "wrap", command);
  if (auto* error = std::get_if<UsageError>(&wrap)) return *error;
  read.language = std::get<api::Language>(language);
  read.encoding = std::get<api::Encoding>(encoding);
  read.wrap = arguments.unwrap ? api::Wrap::kParagraphs : std::get<api::Wrap>(wrap);
  return read;
}

// --output-encoding, as split and summarize have it: `what` it applies
// to, what `input` gives, and a note after.
void add_output_encoding_option(CLI::App* command, std::string& output_encoding, const std::string& what,
                                const std::string& input, const std::string& note) {
  // For split this reads "Encoding of the sentences: utf8, input (default utf8; input: the text's,
  // ...)" with an empty note.
  command
      ->add_option("--output-encoding", output_encoding,
                   "Encoding of " + what + ": " + choice_names(kOutputEncodings) + " (default utf8; input: " +
                       input + ")" + note)
      ->type_name("NAME");
}

// -v, as split and summarize have it.
void add_verbose_option(CLI::App* command, bool& verbose) {
  // A flag: it takes no value, so check_option_names never skips the next argument for it.
  command->add_flag("-v,--verbose", verbose,
                    "Tell on standard error, for each text, the language, line ends and encoding read");
}

// Strings as typed, mapped by make_split_command once CLI11 has parsed.
struct SplitArguments {
  ReadArguments read;
  // Empty when no file is named.
  std::string file;
  // Empty both when -o is absent and when it names ""; make_split_command tells the two apart by
  // the option's count.
  std::string output;
  std::string output_encoding = "utf8";
  bool verbose = false;
};

// The footer is the help paragraph; the options come from the shared adders, so split and
// summarize word them alike.
CLI::App* add_split_command(CLI::App& app, SplitArguments& arguments) {
  CLI::App* split = add_command(app, "split", "Cut a text into sentences, one per line",
      "Reads the named file, or standard input when none is named or the name is\n"
      "'-', and writes its sentences to standard output or to -o FILE, one per\n"
      "line, in UTF-8 (each byte of an ISO 8859-1 text as the character of the\n"
      "same code); with --output-encoding input, in the text's encoding (the\n"
      "classic splitters' bytes, with --wrap lines). A CR LF pair is one line\n"
      "end; every line end that --wrap leaves ends a sentence. The text is read as it\n"
      "comes, so memory stays small whatever its size; choices left to the text\n"
      "(automatic encoding, language or wrap) read a named file twice and keep\n"
      "standard input whole.");
  add_read_options(split, arguments.read);
  add_output_encoding_option(split, arguments.output_encoding, "the sentences",
                             "the text's, ISO 8859-1, or UTF-16 in its byte order", "");
  split->add_option("-o,--output", arguments.output, "Write to FILE (whole, or not at all)")->type_name("FILE");
  add_verbose_option(split, arguments.verbose);
  // A single positional: a second file is left over, and CLI11 reports it as an extra.
  split->add_option("file", arguments.file, "The text to split ('-': standard input)")->type_name("FILE");
  return split;
}

// Read options first, then the output encoding, then the output name; the first error wins.
Invocation make_split_command(const SplitArguments& arguments, const CLI::App* split) {
  auto read = make_read_options(arguments.read, split);
  if (auto* error = std::get_if<UsageError>(&read)) return *error;
  auto output_encoding = choose(kOutputEncodings, arguments.output_encoding, "output encoding", split);
  if (auto* error = std::get_if<UsageError>(&output_encoding)) return *error;
  const CLI::Option* output = split->get_option("--output");
  // count() tells "-o ''" from no -o, since both leave `output` empty.
  if (output->count() > 0 && arguments.output.empty()) return usage_error("--output: the name is empty", split);
  return Command{SplitOptions{std::get<api::ReadOptions>(read), arguments.file, arguments.output,
                              std::get<OutputEncoding>(output_encoding), arguments.verbose}};
}

// The optional strings keep "not given" apart from any value; make_summarize_command parses them
// only when set.
struct SummarizeArguments {
  ReadArguments read;
  std::string method = "classic";
  std::optional<std::string> rate;
  std::optional<std::string> keep;
  std::optional<std::string> words;
  std::optional<std::string> sentences;
  std::optional<std::string> query;
  bool condense = false;
  bool average = false;
  bool each = false;
  std::optional<std::string> jobs;
  std::string output_dir;
  std::string output;
  std::string format = "text";
  std::string files_from;
  bool null = false;
  bool verbose = false;
  std::string output_encoding = "utf8";
  std::string input = "text";
  // Texts named on the command line; --files-from adds more.
  std::vector<std::string> files;
};

CLI::App* add_summarize_command(CLI::App& app, SummarizeArguments& arguments) {
  CLI::App* summarize = add_command(app, "summarize", "Summarize texts: the extract, a sentence a line",
      "Summarizes the named texts together, or standard input when none is named\n"
      "('-' names it too), and writes the extract to standard output or to -o FILE.\n"
      "Without --rate, --keep or --words the extract is every sentence the method\n"
      "selects. The output is UTF-8, each byte of an ISO 8859-1 text as the\n"
      "character of the same code; with --output-encoding input, text and tsv keep\n"
      "the texts' encoding (the classic programs' bytes).\n"
      "A size (--sentences too) is a ceiling, and the gist sentence always stays,\n"
      "even when it alone holds more words. With --method centroid (best) --rate,\n"
      "--keep and --words give the number of words to reach: sentences are added\n"
      "until they hold it, so the last one may cross it; the best sentence is\n"
      "always kept.\n"
      "With --each, a folder stands for its files and those of its subfolders\n"
      "(but for hidden ones and those named as summaries are), and under\n"
      "--output-dir the summaries keep their paths below the folder named.");
  // Gives summarize the same --lang, --encoding, --wrap and --unwrap as split.
  add_read_options(summarize, arguments.read);
  summarize
      ->add_option("--method", arguments.method,
                   "Summarizing method: " + choice_names(kMethods) +
                       " (default classic; best: centroid, sentences early in the text, central and not "
                       "redundant)")
      ->type_name("NAME");
  CLI::Option* rate = summarize
                          ->add_option("-r,--rate", arguments.rate,
                                       "Compression rate: below 1 the share of the words left out, from 1 "
                                       "up the most words (a ceiling); negative: the gist sentence alone")
                          ->type_name("R");
  CLI::Option* keep =
      summarize->add_option("--keep", arguments.keep,
                            "At most this share of the words (a ceiling), above 0 and at most 1")
          ->type_name("F");
  CLI::Option* words = summarize
                           ->add_option("-w,--words", arguments.words,
                                        "At most N words (a ceiling); with --method centroid the words to "
                                        "reach: sentences are added until they hold N words or more, so the "
                                        "last one may cross N")
                           ->type_name("N");
  CLI::Option* sentences =
      summarize->add_option("-s,--sentences", arguments.sentences, "At most N sentences (a ceiling)")
          ->type_name("N");
  // The three calls exclude all six pairs of --rate, --keep, --words and --sentences, so at most
  // one size reaches make_summarize_command.
  rate->excludes(keep)->excludes(words)->excludes(sentences);
  keep->excludes(words)->excludes(sentences);
  words->excludes(sentences);
  summarize->add_option("-q,--query", arguments.query, "Rank the sentences against this text")
      ->type_name("TEXT");
  summarize->add_flag("--condense", arguments.condense, "Remove stopwords inside the sentences shown");
  summarize->add_flag("--average", arguments.average, "Score a sentence by its words' average frequency");
  summarize
      ->add_option("-f,--format", arguments.format,
                   "Output: " + choice_names(kSummaryFormats) +
                       " (default text; jsonl: one JSON object a line, one per input with --each; html: a page "
                       "showing the whole text with the extract highlighted)")
      ->type_name("NAME");
  add_output_encoding_option(summarize, arguments.output_encoding, "text and tsv output",
                             "ISO 8859-1 when every input is, UTF-16 when every input is in the same byte "
                             "order, else UTF-8",
                             "; json, jsonl and html are always UTF-8");
  summarize
      ->add_option("--input", arguments.input,
                   "Input: " + choice_names(kInputFormats) +
                       " (default text; jsonl: every line a JSON object whose \"text\" is summarized on its "
                       "own, its \"id\" echoed, one jsonl output line per input line)")
      ->type_name("NAME");
  summarize->add_option("-o,--output", arguments.output, "Write to FILE (with --each: for --format jsonl only)")
      ->type_name("FILE");
  // Kept so --output-dir below can require it; CLI11 raises a RequiresError when --output-dir
  // comes alone.
  CLI::Option* each = summarize->add_flag("--each",
                                          arguments.each,
                                          "Summarize every file (or folder's files) on its own into NAME.sum "
                                          "beside it (NAME.json, NAME.tsv for those formats)");
  summarize->add_option("--output-dir", arguments.output_dir, "With --each: write the summaries here")
      ->type_name("DIR")
      ->needs(each);
  // Kept as text and parsed by make_summarize_command, which rejects 0 and signs.
  summarize
      ->add_option(
          "-j,--jobs", arguments.jobs,
          "Cores to use (default: all): with --each, files summarized at once; 1 keeps a summary on one")
      ->type_name("N");
  // Kept so --null can require it.
  CLI::Option* files_from =
      summarize
          ->add_option("--files-from", arguments.files_from,
                       "Read also the texts named in LIST, one name a line ('-': standard input)")
          ->type_name("LIST");
  summarize
      ->add_flag("-0,--null", arguments.null,
                 "With --files-from: the names end with a NUL byte, not a line end")
      ->needs(files_from);
  add_verbose_option(summarize, arguments.verbose);
  summarize->add_option("files", arguments.files, "Texts to read ('-': standard input)")->type_name("FILE");
  return summarize;
}

// The whole text must be one number in from_chars' form: "" and "12x" fail, and so does "+5",
// since from_chars takes no '+'. An unsigned type also refuses "-3", and a value out of range
// fails with result_out_of_range.
template <typename Number>
std::optional<Number> parse_number(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Maps each string onto its value in a fixed order: read options, format, output encoding, input
// format, their combinations, method, size, jobs, empty names, then standard input. The first
// failure is returned as it stands.
Invocation make_summarize_command(SummarizeArguments arguments, const CLI::App* summarize) {
  SummarizeOptions options;
  auto read = make_read_options(arguments.read, summarize);
  if (auto* error = std::get_if<UsageError>(&read)) return *error;
  options.summary.read = std::get<api::ReadOptions>(read);
  auto format = choose(kSummaryFormats, arguments.format, "format", summarize);
  if (auto* error = std::get_if<UsageError>(&format)) return *error;
  options.format = std::get<OutputFormat>(format);
  auto output_encoding = choose(kOutputEncodings, arguments.output_encoding, "output encoding", summarize);
  if (auto* error = std::get_if<UsageError>(&output_encoding)) return *error;
  options.output_encoding = std::get<OutputEncoding>(output_encoding);
  auto input = choose(kInputFormats, arguments.input, "input format", summarize);
  if (auto* error = std::get_if<UsageError>(&input)) return *error;
  options.input = std::get<InputFormat>(input);
  // --format counts 0 only when not given, so a defaulted "text" becomes jsonl while an explicit
  // "--format text" fails below.
  if (options.input == InputFormat::kJsonl) {
    // One output line per input line: only jsonl keeps them paired.
    if (summarize->get_option("--format")->count() == 0) options.format = OutputFormat::kJsonl;
    if (options.format != OutputFormat::kJsonl) return usage_error("--input jsonl writes --format jsonl", summarize);
    if (arguments.each) return usage_error("--input jsonl excludes --each", summarize);
  }
  // With --each and any format but jsonl there is one output per file, so no single -o can take
  // them.
  if (arguments.each && options.format != OutputFormat::kJsonl && !arguments.output.empty()) {
    return usage_error("--output and --each cannot be used together", summarize);
  }
  // The jsonl form of --each writes a single stream, to -o or standard output, so a folder of
  // outputs has no use.
  if (arguments.each && options.format == OutputFormat::kJsonl && !arguments.output_dir.empty()) {
    return usage_error("--each --format jsonl writes one stream: --output-dir does not apply", summarize);
  }
  auto method = choose(kMethods, arguments.method, "method", summarize);
  if (auto* error = std::get_if<UsageError>(&method)) return *error;
  options.summary.method = std::get<api::Method>(method);
  // The test is only against api::Method::kCentroid; each other method keeps both flags.
  if (options.summary.method == api::Method::kCentroid && (arguments.condense || arguments.average)) {
    return usage_error("--condense and --average belong to the classic method", summarize);
  }

  // CLI11 has already refused two sizes together, so this chain sees at most one. With none,
  // options.summary.length keeps its default.
  if (arguments.rate) {
    // parse_rate checks only the form, so a value that is not finite is refused just below with
    // its own message.
    const std::optional<float> rate = parse_rate(*arguments.rate);
    if (!rate) return usage_error("--rate: '" + *arguments.rate + "' is not a number", summarize);
    if (!std::isfinite(*rate)) {
      return usage_error("--rate: '" + *arguments.rate + "' is not a finite number", summarize);
    }
    options.summary.length = api::Rate{*rate};
  } else if (arguments.keep) {
    const std::optional<api::Share> share = parse_share(*arguments.keep);
    if (!share) {
      return usage_error("--keep: '" + *arguments.keep + "' is not a decimal number above 0 and at most 1",
                         summarize);
    }
    options.summary.length = *share;
  } else if (arguments.words) {
    // 0 is accepted; "-5" parses as an int64 and is refused by the sign check.
    const auto words = parse_number<std::int64_t>(*arguments.words);
    if (!words || *words < 0) {
      return usage_error("--words: '" + *arguments.words + "' is not a number of words", summarize);
    }
    options.summary.length = api::MaxWords{*words};
  } else if (arguments.sentences) {
    const auto sentences = parse_number<std::int64_t>(*arguments.sentences);
    if (!sentences || *sentences < 0) {
      return usage_error("--sentences: '" + *arguments.sentences + "' is not a number of sentences", summarize);
    }
    options.summary.length = api::MaxSentences{*sentences};
  }
  if (arguments.jobs) {
    // from_chars refuses a sign for unsigned, and 0 is refused here, so jobs is at least 1.
    const auto jobs = parse_number<unsigned>(*arguments.jobs);
    if (!jobs || *jobs == 0) {
      return usage_error("--jobs: '" + *arguments.jobs + "' is not a number of jobs (1 or more)", summarize);
    }
    options.jobs = *jobs;
  }
  options.summary.query = std::move(arguments.query);
  options.summary.condense = arguments.condense;
  options.summary.average = arguments.average;
  // count() > 0 with an empty value means the name was given as "": for example "--output ''" or
  // "--files-from=".
  for (const char* name : {"--output", "--output-dir", "--files-from"}) {
    const CLI::Option* option = summarize->get_option(name);
    if (option->count() > 0 && option->as<std::string>().empty()) {
      return usage_error(std::string(name) + ": the name is empty", summarize);
    }
  }
  options.each = arguments.each;
  options.output_dir = std::move(arguments.output_dir);
  options.output = std::move(arguments.output);
  options.files = std::move(arguments.files);
  options.files_from = std::move(arguments.files_from);
  options.null_separated = arguments.null;
  options.verbose = arguments.verbose;
  // "-" stands for standard input; --each needs file names, and standard input cannot serve both
  // as the list and as a text.
  for (const std::string& file : options.files) {
    if (file == "-" && options.each) return usage_error("--each cannot read standard input", summarize);
    if (file == "-" && options.files_from == "-") {
      return usage_error("standard input cannot hold both the list of files and a text", summarize);
    }
  }
  // --each with neither names nor a list has nothing to summarize; --files-from counts once it is
  // set to a non-empty name.
  if (options.each && options.files.empty() && options.files_from.empty()) {
    return usage_error("--each needs the names of the files to summarize", summarize);
  }
  return Command{std::move(options)};
}

struct EvalArguments {
  bool stem = false;
  // Used only with --stem, but make_eval_command checks it either way.
  std::string lang = "en";
  std::optional<std::string> words;
  std::string format = "text";
  std::string candidate;
  std::string reference;
};

CLI::App* add_eval_command(CLI::App& app, EvalArguments& arguments) {
  // A plain add_subcommand, not add_command, since eval sets its footer on the next line itself.
  CLI::App* eval = app.add_subcommand("eval", "Score candidate summaries against references (ROUGE)");
  eval->footer(
      "Writes ROUGE-1, ROUGE-2 and ROUGE-L recall, precision and F of each candidate\n"
      "against its reference, and their averages. CANDIDATE and REFERENCE are two\n"
      "files, or two folders whose files are paired by name. Tokens are runs of\n"
      "word characters, lower-cased; the texts are UTF-8 (a byte that is not\n"
      "UTF-8 counts as ISO 8859-1).");
  eval->add_flag("--stem", arguments.stem, "Stem the tokens with the stemmer of --lang");
  eval->add_option("-l,--lang", arguments.lang,
                   "Language of the stemmer: " + language_codes(Automatic::kNo) + " (default en)")
      ->type_name("CODE");
  eval->add_option("-w,--words", arguments.words, "Cut every candidate to its first N tokens")
      ->type_name("N");
  eval->add_option("-f,--format", arguments.format, "Output: " + choice_names(kFormats) + " (default text)")
      ->type_name("NAME");
  // Both positionals are required; when one is absent CLI11 raises a RequiredError, and explain
  // words it "missing CANDIDATE" or "missing REFERENCE".
  eval->add_option("candidate", arguments.candidate, "The candidate summary, or a folder of them")
      ->type_name("CANDIDATE")
      ->required();
  eval->add_option("reference", arguments.reference, "The reference summary, or a folder of them")
      ->type_name("REFERENCE")
      ->required();
  return eval;
}

Invocation make_eval_command(EvalArguments arguments, const CLI::App* eval) {
  EvalOptions options;
  // Eval takes kFormats only, so jsonl and html give an unknown format.
  auto format = choose(kFormats, arguments.format, "format", eval);
  if (auto* error = std::get_if<UsageError>(&format)) return *error;
  options.format = std::get<OutputFormat>(format);
  const auto language = choose_language(arguments.lang, Automatic::kNo, eval);
  if (const auto* error = std::get_if<UsageError>(&language)) return *error;
  // The language is checked even without --stem; options.stem stays unset unless --stem was given.
  if (arguments.stem) options.stem = std::get<api::Language>(language);
  if (arguments.words) {
    // 0 is accepted as a length; a sign is refused by from_chars for the unsigned type.
    const auto words = parse_number<std::size_t>(*arguments.words);
    if (!words) return usage_error("--words: '" + *arguments.words + "' is not a number of words", eval);
    options.words = *words;
  }
  options.candidate = std::move(arguments.candidate);
  options.reference = std::move(arguments.reference);
  return Command{std::move(options)};
}

// The command called `name`, or null.
const CLI::App* find_command(const CLI::App& app, const std::string& name) {
  // A filter that accepts all returns every subcommand; get_subcommands() without a filter returns
  // only those parsed, as explain relies on.
  for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
    if (command->get_name() == name) return command;
  }
  return nullptr;
}

// The names of the commands, `help` included.
std::vector<std::string> command_names(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
    names.push_back(command->get_name());
  }
  // "help" is no CLI11 subcommand; parse_command_line answers it itself.
  names.push_back("help");
  return names;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  // {"stem", "split"} gives "stem, split"; an empty list gives "".
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// Suggestions come from the command names, "help" included.
UsageError unknown_command(const CLI::App& app, const std::string& name) {
  const std::vector<std::string> names = command_names(app);
  if (const auto meant = closest_name(name, names)) {
    return usage_error("unknown command '" + name + "'; did you mean '" + *meant + "'?", nullptr);
  }
  return usage_error("unknown command '" + name + "' (commands: " + joined(names) + ")", nullptr);
}

// The first argument is an option of the program or names a command.
// CLI11 would answer both mistakes with "A subcommand is required".
std::optional<UsageError> check_command_name(const CLI::App& app, std::span<const std::string> args) {
  // No argument at all never reaches CLI11, whose own message would only say a subcommand is
  // required.
  if (args.empty()) return usage_error("no command given", nullptr);
  const std::string& name = args.front();
  if (name.starts_with('-')) {
    // A program option such as --help or --version is left to CLI11.
    if (app.get_option_no_throw(name) != nullptr) return std::nullopt;
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
      // An option of a command given before it, as in "kernova --lang en split", gets the right
      // order in its message.
      if (command->get_option_no_throw(name) != nullptr) {
        return usage_error("the option '" + name + "' goes after the command, as in 'kernova " +
                               command->get_name() + " " + name + "'",
                           nullptr);
      }
    }
    return usage_error("unknown option '" + name + "'", nullptr);
  }
  // A known name, "help" included, passes; anything else gets a suggestion or the list of
  // commands.
  for (const std::string& command : command_names(app)) {
    if (command == name) return std::nullopt;
  }
  return unknown_command(app, name);
}

// Options with a value take the next argument whatever it is; flags none.
bool takes_value(const CLI::Option& option) { return option.get_items_expected_max() > 0; }

UsageError unknown_option(const CLI::App& app, const CLI::App& command, const std::string& name) {
  const std::string start = "unknown option '" + name + "'";
  // Only long names get a spelling suggestion: the "--" is dropped and compared with the command's
  // long names, which CLI11 keeps without dashes.
  if (name.starts_with("--")) {
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options()) {
      for (const std::string& long_name : option->get_lnames()) names.push_back(long_name);
    }
    if (const auto meant = closest_name(name.substr(2), names)) {
      return usage_error(start + "; did you mean '--" + *meant + "'?", &command);
    }
  }
  // Also checks whether the option belongs to another command, so a mix-up of commands is named.
  for (const CLI::App* other : app.get_subcommands([](const CLI::App*) { return true; })) {
    if (other->get_option_no_throw(name) != nullptr) {
      return usage_error(start + " (it is an option of 'kernova " + other->get_name() + "')", &command);
    }
  }
  return usage_error(start, &command);
}

// Finds a misspelt option before CLI11 parses the arguments of `command`,
// so that it is named even where a missing or extra argument would be
// reported first. Reads the arguments as CLI11 does: "--name=value",
// "-xVALUE", short flags run together, and "-" followed by a digit as a
// number unless such an option exists; "--" ends the options.
std::optional<UsageError> check_option_names(const CLI::App& app, const CLI::App& command,
                                             std::span<const std::string> args) {
  // i is advanced past an option's value, so a value that starts with '-' is never checked as a
  // name.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") return std::nullopt;
    // Plain words and a lone "-" (standard input) are skipped.
    if (arg.size() < 2 || arg[0] != '-') continue;
    if (arg[1] == '-') {
      // "--lang=en" is looked up as "--lang"; "--each" stays whole.
      const std::string name = arg.substr(0, arg.find('='));
      const CLI::Option* option = command.get_option_no_throw(name);
      if (option == nullptr) return unknown_option(app, command, name);
      // The value is in the next argument only when none came after '='.
      if (takes_value(*option) && name.size() == arg.size()) ++i;
      continue;
    }
    // "-1" is left as a number, as for --rate -1, unless the command has an option "-1".
    if (arg[1] >= '0' && arg[1] <= '9' && command.get_option_no_throw(arg.substr(0, 2)) == nullptr) continue;
    // Letters are read as a run of short flags until one takes a value: "-vl en" is -v then -l
    // with "en" next, while "-len" gives -l the value "en" in the same argument.
    for (std::size_t k = 1; k < arg.size(); ++k) {
      const CLI::Option* option = command.get_option_no_throw(std::string{'-', arg[k]});
      // An unknown first letter reports the whole argument, as "-foo"; a later one reports only
      // itself, as "-x" in "-vx".
      if (option == nullptr) return unknown_option(app, command, k == 1 ? arg : std::string{'-', arg[k]});
      if (!takes_value(*option)) continue;
      if (k + 1 == arg.size()) ++i;
      break;
    }
  }
  return std::nullopt;
}

// The name an option was given by on the command line, for messages: its
// long name, or the only name it has.
std::string option_name(const CLI::Option& option) {
  // get_lnames holds names without dashes, so they are added here.
  if (!option.get_lnames().empty()) return "--" + option.get_lnames().front();
  if (!option.get_snames().empty()) return "-" + option.get_snames().front();
  // A positional has no names, so its type name stands in, as "FILE".
  return option.get_type_name();
}

// What went wrong, in our words: CLI11's own messages ("At Most 1 required
// but received 2") name its internals, not the user's mistake. The state
// CLI11 leaves behind (which options it counted) tells which mistake it is.
UsageError explain(const CLI::ParseError& error, const CLI::App& app, std::span<const std::string> args) {
  // Parsed subcommands only: none means CLI11 stopped before any command was taken.
  const std::vector<CLI::App*> parsed = app.get_subcommands();
  if (parsed.empty()) return usage_error("the command line cannot be read", nullptr);
  const CLI::App& command = *parsed.front();
  const std::vector<const CLI::Option*> options = command.get_options();
  // The leftover arguments CLI11 could not place; the first one is named.
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    const std::vector<std::string> extras = app.remaining(true);
    if (!extras.empty()) return usage_error("unexpected argument '" + extras.front() + "'", &command);
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    for (const CLI::Option* option : options) {
      // An option of one value counted more than once, as in "-o a -o b".
      if (option->get_items_expected_max() == 1 && option->count() > 1) {
        return usage_error(option_name(*option) + " is given more than once", &command);
      }
    }
    // An option short of its value can only be the last argument.
    const std::string& last = args.back();
    // For example "kernova summarize --rate" gives "--rate needs a value (R)"; a trailing
    // "--rate=" is named as "--rate".
    if (const CLI::Option* option = command.get_option_no_throw(last.substr(0, last.find('=')))) {
      return usage_error(last.substr(0, last.find('=')) + " needs a value (" + option->get_type_name() + ")",
                         &command);
    }
  }
  if (dynamic_cast<const CLI::ConversionError*>(&error) != nullptr) {
    for (const std::string& arg : args) {
      const std::string name = arg.substr(0, arg.find('='));
      const CLI::Option* option = command.get_option_no_throw(name);
      // '=' is present exactly when the name is shorter than the argument: "--each=yes" gives
      // "--each takes no value".
      if (name.size() < arg.size() && option != nullptr && !takes_value(*option)) {
        return usage_error(name + " takes no value", &command);
      }
    }
  }
  if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
    for (const CLI::Option* option : options) {
      if (option->get_required() && option->count() == 0) {
        // A named option is shown by its name, a positional by its type name, as "missing
        // CANDIDATE".
        return usage_error(
            "missing " + (option->nonpositional() ? option_name(*option) : option->get_type_name()),
            &command);
      }
    }
  }
  if (dynamic_cast<const CLI::ExcludesError*>(&error) != nullptr) {
    for (const CLI::Option* option : options) {
      for (const CLI::Option* other : option->get_excludes()) {
        // Reports the first pair in option order with both counted, as "--rate and --keep cannot
        // be used together".
        if (option->count() > 0 && other->count() > 0) {
          return usage_error(
              option_name(*option) + " and " + option_name(*other) + " cannot be used together", &command);
        }
      }
    }
  }
  if (dynamic_cast<const CLI::RequiresError*>(&error) != nullptr) {
    for (const CLI::Option* option : options) {
      for (const CLI::Option* needed : option->get_needs()) {
        // For example "--output-dir works only with --each" or "--null works only with
        // --files-from".
        if (option->count() > 0 && needed->count() == 0) {
          return usage_error(option_name(*option) + " works only with " + option_name(*needed), &command);
        }
      }
    }
  }
  // Any other ParseError, or one whose cause the counts above do not show, gets this message.
  return usage_error("the command line cannot be read", &command);
}

}  // namespace

// Builds the exact fraction, not reduced: "0.25" gives {25, 100}, "0.50" gives {50, 100}, ".5"
// gives {5, 10}, and "1" or "1.000" give {1, 1}. "0", "0.0", "1.5", "2", "." and "" give nothing,
// as does a second '.', which fails the digit test.
std::optional<api::Share> parse_share(std::string_view text) {
  // Digits, then at most one '.' and more digits; 18 decimals at most, so
  // that the denominator is a power of ten that fits.
  std::uint64_t numerator = 0;
  std::uint64_t denominator = 1;
  bool point = false;
  bool digits = false;
  // The digits before the point; anything above 1 is refused.
  std::uint64_t whole = 0;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    digits = true;
    if (point) {
      // After 18 decimals the denominator is 10^18, and a 19th non-zero digit is refused;
      // numerator stays below 10^18, so neither overflows uint64.
      if (denominator == 1'000'000'000'000'000'000ULL) {
        if (c != '0') return std::nullopt;  // trailing zeros change nothing
        continue;
      }
      numerator = numerator * 10 + static_cast<std::uint64_t>(c - '0');
      denominator *= 10;
    } else {
      // Checked before each new digit, so whole stays small: "01" becomes 1, while "10" is refused
      // after the loop.
      if (whole > 1) return std::nullopt;
      whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
    }
  }
  if (!digits || whole > 1) return std::nullopt;
  if (whole == 1) {
    if (numerator != 0) return std::nullopt;
    return api::Share{1, 1};
  }
  // A share of zero is refused: "0.000" has digits but a numerator of 0.
  if (numerator == 0) return std::nullopt;
  return api::Share{numerator, denominator};
}

std::optional<float> parse_rate(std::string_view text) {
  // The number must be the whole argument; its value is the one the
  // summarizer programs read, so that both give the same extract.
  std::string_view number = text;
  // from_chars refuses a leading '+', so it is dropped for the check only; scan_float gets the
  // whole text, '+' included.
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  // A failure here means the text is not one number, as "1.5x" or "".
  if (!parse_number<double>(number)) return std::nullopt;
  return base::scan_float(text);
}

Invocation parse_command_line(std::span<const std::string> args) {
  CLI::App app("Kernova: extractive summaries of English and Portuguese plain text.", std::string(kProgram));
  // A positive count makes CLI11 require one subcommand and allow no more.
  app.require_subcommand(1);
  app.formatter(std::make_shared<HelpFormatter>());
  // Prints "kernova" and the build's version; CLI11 reports it through CallForVersion, caught
  // below.
  app.set_version_flag("-V,--version", std::string(kProgram) + " " + KERNOVA_VERSION);

  // CLI11 writes into these structs by reference during parse, so they must live until the
  // make_*_command calls below.
  StemArguments stem_arguments;
  CLI::App* stem = add_stem_command(app, stem_arguments);
  SplitArguments split_arguments;
  CLI::App* split = add_split_command(app, split_arguments);
  SummarizeArguments summarize_arguments;
  CLI::App* summarize = add_summarize_command(app, summarize_arguments);
  EvalArguments eval_arguments;
  CLI::App* eval = add_eval_command(app, eval_arguments);

  // Set after the commands, which would otherwise inherit it.
  app.footer("Run 'kernova help COMMAND' or 'kernova COMMAND --help' for the options of a command.");
  if (auto error = check_command_name(app, args)) return *error;
  // "help" is not a CLI11 subcommand, so it is answered before parsing.
  if (args.front() == "help") {
    // `kernova help [COMMAND]` prints what --help prints.
    if (args.size() > 2) return usage_error("help takes one command name at most", nullptr);
    // "kernova help" and "kernova help help" both give the program's help.
    if (args.size() == 1 || args[1] == "help") return HelpRequest{with_one_line_end(app.help())};
    if (find_command(app, args[1]) == nullptr) return unknown_command(app, args[1]);
    const std::vector<std::string> help = {args[1], "--help"};
    // Parses "COMMAND --help", which takes the CallForHelp path. This recursion goes one level,
    // since its first argument is a known command, not "help".
    return parse_command_line(help);
  }
  if (const CLI::App* command = find_command(app, args.front())) {
    // Only a command gets the check; a leading program option such as --version has none.
    if (auto error = check_option_names(app, *command, args.subspan(1))) return *error;
  }

  // CLI11 takes its arguments last first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    // CLI11 consumes the reversed vector and leaves what it could not place for app.remaining.
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    // Names the subcommand's options when --help follows a subcommand.
    return HelpRequest{with_one_line_end(app.help())};
  } catch (const CLI::CallForVersion&) {
    return HelpRequest{std::string(kProgram) + " " + KERNOVA_VERSION + "\n"};
  } catch (const CLI::ParseError& error) {
    // args, not the reversed copy, so explain can take the last argument typed as the one short of
    // its value.
    return explain(error, app, args);
  }

  // The one subcommand CLI11 parsed picks its builder; stem, summarize and eval take their
  // argument structs by value and get them moved.
  if (stem->parsed()) return make_stem_command(std::move(stem_arguments), stem);
  if (split->parsed()) return make_split_command(split_arguments, split);
  if (summarize->parsed()) return make_summarize_command(std::move(summarize_arguments), summarize);
  if (eval->parsed()) return make_eval_command(std::move(eval_arguments), eval);
  // require_subcommand(1) leaves no other way out of a successful parse.
  return usage_error("no command given", nullptr);
}

}  // namespace kernova::frontend
