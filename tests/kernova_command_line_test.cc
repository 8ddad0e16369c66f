/*
 * Tests the command-line front end and the helpers it leans on. parse_command_line turns an
 * argument vector into an Invocation that holds a Command with the options of one command, a
 * HelpRequest with its text, or a UsageError with its message. The first tests check which of
 * these comes out. Later tables render each Invocation as one line through describe and the
 * Describe visitor, so one expected string pins every parsed field and the first line of each
 * message at once. The last sections test edit_distance, closest_name and fold_value, which drive
 * the "did you mean" suggestions, and the value parsers parse_share and parse_rate.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "frontend/command_line.h"
#include "frontend/suggest.h"
#include "tests/test_util.h"

namespace kernova::frontend {
namespace {

using kernova::testing::escape;

// ---------------------------------------------------------------------------
// The parser.

enum class Outcome { kStem, kHelp, kError };

// One row of the first table. kStem rows must also parse to English, because the loop checks the
// language against kEnglish for every such row.
struct ParseCase {
  std::vector<std::string> args;
  Outcome outcome;
  std::vector<std::string> files = {};  // kStem: the files to read
  std::string text = {};                // kHelp: a part of it; kError: the whole message
};

// Checks which of the three alternatives each argument list yields. Help rows only need their text
// to be found in the help, while error rows must match the whole two-line message, hint and final
// line end included.
TEST(KernovaCommandLineTest, Table) {
  const ParseCase cases[] = {
      // Commands.
      {{"stem", "--lang", "en"}, Outcome::kStem},
      {{"stem", "--lang=en", "a.txt", "b.txt"}, Outcome::kStem, {"a.txt", "b.txt"}},
      {{"stem", "a.txt", "--lang", "en", "b.txt"}, Outcome::kStem, {"a.txt", "b.txt"}},
      {{"stem", "--lang", "en", "--", "-odd-name"}, Outcome::kStem, {"-odd-name"}},
      // Help, for the program and for the command.
      {{"--help"}, Outcome::kHelp, {}, "stem"},
      {{"-h"}, Outcome::kHelp, {}, "Usage: kernova"},
      {{"stem", "--help"}, Outcome::kHelp, {}, "--lang CODE"},
      {{"stem", "--lang", "pt", "--help"}, Outcome::kHelp, {}, "Usage: kernova stem"},
      // No command, or not a known one.
      {{}, Outcome::kError, {}, "kernova: no command given\nRun 'kernova --help' for usage.\n"},
      {{"frobnicate"},
       Outcome::kError,
       {},
       "kernova: unknown command 'frobnicate' (commands: stem, split, summarize, eval, help)\n"
       "Run 'kernova --help' for usage.\n"},
      {{"--bogus"},
       Outcome::kError,
       {},
       "kernova: unknown option '--bogus'\nRun 'kernova --help' for usage.\n"},
      // Options of the command.
      {{"stem", "--lang"},
       Outcome::kError,
       {},
       "kernova: --lang needs a value (CODE)\nRun 'kernova stem --help' for usage.\n"},
      {{"stem", "--lang", "en", "--bogus"},
       Outcome::kError,
       {},
       "kernova: unknown option '--bogus'\nRun 'kernova stem --help' for usage.\n"},
      {{"stem", "--lang", "en", "--lang", "en"},
       Outcome::kError,
       {},
       "kernova: --lang is given more than once\nRun 'kernova stem --help' for usage.\n"},
      // Languages: by code or English name, in any letter case.
      {{"stem", "--lang", "fr"},
       Outcome::kError,
       {},
       "kernova: unknown language 'fr' (known: auto, en, pt)\nRun 'kernova stem --help' for usage.\n"},
      {{"stem", "-l", "EN"}, Outcome::kStem},
      {{"stem", "-lEnglish"}, Outcome::kStem},
  };
  for (const ParseCase& c : cases) {
    // Each argument goes in brackets so a failure shows empty or spaced arguments exactly.
    // SCOPED_TRACE adds that row to every failure within this iteration.
    std::string row;
    for (const std::string& arg : c.args) row += "[" + arg + "]";
    SCOPED_TRACE(row);
    const Invocation invocation = parse_command_line(c.args);
    switch (c.outcome) {
      case Outcome::kStem: {
        // ASSERT returns from the whole test on failure, so the std::get calls below never throw
        // on a wrong alternative; later rows are then skipped.
        ASSERT_TRUE(std::holds_alternative<Command>(invocation));
        // Every kStem row starts with "stem", so the Command must hold StemOptions; any other
        // alternative would make std::get throw.
        const auto& options = std::get<StemOptions>(std::get<Command>(invocation));
        EXPECT_EQ(options.language, api::Language::kEnglish);
        EXPECT_EQ(options.files, c.files);
        break;
      }
      case Outcome::kHelp:
        ASSERT_TRUE(std::holds_alternative<HelpRequest>(invocation));
        // Help text is matched by substring only; the full text is streamed on failure so the
        // mismatch can be read.
        EXPECT_NE(std::get<HelpRequest>(invocation).text.find(c.text), std::string::npos)
            << std::get<HelpRequest>(invocation).text;
        break;
      case Outcome::kError:
        ASSERT_TRUE(std::holds_alternative<UsageError>(invocation));
        // Error messages must match byte for byte, e.g. "kernova: no command given\n" followed by
        // the program's hint line.
        EXPECT_EQ(std::get<UsageError>(invocation).message, c.text);
        break;
    }
  }
}

// The help of the program lists the commands; the help of a command lists
// its options and the languages. Both end with exactly one line end.
TEST(KernovaCommandLineTest, HelpTexts) {
  // Asks for the program's help and the stem command's help, then checks which one names which
  // options and that both end in exactly one line end.
  const std::vector<std::string> program_help = {"--help"};
  const std::vector<std::string> stem_help = {"stem", "--help"};
  // std::get is called without a prior check, so a parse that is not a HelpRequest throws and
  // fails the test.
  std::string program_text = std::get<HelpRequest>(parse_command_line(program_help)).text;
  std::string stem_text = std::get<HelpRequest>(parse_command_line(stem_help)).text;
  EXPECT_NE(program_text.find("stem"), std::string::npos);
  // The program help may name the commands but not the options of stem; those belong to the
  // command help only.
  EXPECT_EQ(program_text.find("--lang"), std::string::npos);
  EXPECT_NE(stem_text.find("Language of the words: auto, en, pt"), std::string::npos);
  for (const std::string& text : {program_text, stem_text}) {
    // At least two characters are needed so that text[text.size() - 2] below stays in range.
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.back(), '\n');
    // Rejects a trailing blank line: "...\n\n" fails here. escape makes the line ends visible in
    // the failure output.
    EXPECT_NE(text[text.size() - 2], '\n') << escape(text);
  }
}

// Every code in the library's table is accepted, in any letter case, and
// only those and the languages' names.
TEST(KernovaCommandLineTest, LanguagesByCode) {
  // Collects the codes actually seen so the set can be compared with the expected codes after the
  // loop.
  std::set<std::string_view> codes;
  // Each code from the library's table must parse with the table's own Language value, not just
  // any language.
  for (const api::LanguageInfo& language : api::languages()) {
    const std::vector<std::string> args = {"stem", "--lang", std::string(language.code)};
    const Invocation invocation = parse_command_line(args);
    ASSERT_TRUE(std::holds_alternative<Command>(invocation)) << language.code;
    EXPECT_EQ(std::get<StemOptions>(std::get<Command>(invocation)).language, language.language);
    codes.insert(language.code);
  }
  // The table must hold exactly en and pt, so adding or removing a language there makes this check
  // fail.
  EXPECT_EQ(codes, (std::set<std::string_view>{"en", "pt"}));
  // Codes and English names are accepted in any letter case; each const char* is copied into a
  // std::string for the argument vector.
  for (const std::string code : {"En", "PT", "portuguese"}) {
    const std::vector<std::string> args = {"stem", "--lang", code};
    EXPECT_TRUE(std::holds_alternative<Command>(parse_command_line(args))) << code;
  }
  // Near misses are refused: the empty string, a prefix "e", "eng", and a name with a trailing
  // space. So there is no prefix matching and no trimming of values.
  for (const std::string code : {"", "e", "eng", "english "}) {
    const std::vector<std::string> args = {"stem", "--lang", code};
    EXPECT_TRUE(std::holds_alternative<UsageError>(parse_command_line(args))) << code;
  }
}

// Checks that "pt" reaches StemOptions as kPortuguese and that a positional file name after the
// option is kept.
TEST(KernovaCommandLineTest, PortugueseChoosesThePortugueseStemmer) {
  const std::vector<std::string> args = {"stem", "--lang", "pt", "palavras.txt"};
  const Invocation invocation = parse_command_line(args);
  ASSERT_TRUE(std::holds_alternative<Command>(invocation));
  const auto& options = std::get<StemOptions>(std::get<Command>(invocation));
  EXPECT_EQ(options.language, api::Language::kPortuguese);
  EXPECT_EQ(options.files, std::vector<std::string>{"palavras.txt"});
}

// ---------------------------------------------------------------------------
// What a command line asks for, as one line, and what it is refused for.

template <typename Value>
std::string name_of(Value value, std::initializer_list<std::pair<Value, const char*>> names) {
  // Linear search of the pairs. The first pair whose value equals the given one wins.
  for (const auto& [known, name] : names) {
    if (known == value) return name;
  }
  // An enum value missing from the list shows as "?", so an unexpected value breaks the expected
  // string instead of crashing the test.
  return "?";
}

// Spells each language with the same code the command line takes, so expected strings read like
// the arguments that produced them.
std::string language_name(api::Language language) {
  return name_of(language, {{api::Language::kEnglish, "en"},
                            {api::Language::kPortuguese, "pt"},
                            {api::Language::kAutomatic, "auto"}});
}

std::string encoding_name(api::Encoding encoding) {
  return name_of(encoding, {{api::Encoding::kAutomatic, "auto"},
                            {api::Encoding::kLatin1, "latin1"},
                            {api::Encoding::kUtf8, "utf8"},
                            {api::Encoding::kUtf16, "utf16"}});
}

// How a text is read, as the options that say it.
std::string read_text(const api::ReadOptions& read) {
  // The fields of a read come out in a fixed order: lang, enc, wrap, then " unwrap" only when set.
  // The tables expect "--unwrap" to show as wrap=paragraphs with no " unwrap", so those rows
  // require read.unwrap to be false after parsing.
  return "lang=" + language_name(read.language) + " enc=" + encoding_name(read.encoding) + " wrap=" +
         name_of(read.wrap, {{api::Wrap::kAuto, "auto"},
                             {api::Wrap::kLines, "lines"},
                             {api::Wrap::kParagraphs, "paragraphs"}}) +
         (read.unwrap ? " unwrap" : "");
}

// The shortest decimal that reads back as `value`.
std::string float_text(float value) {
  // std::to_chars without a format gives the shortest decimal that round-trips, e.g. 0.5f gives
  // "0.5" and -1.0f gives "-1"; 32 bytes is more than any such float text needs.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminating null, so the string is built from the range up to result.ptr.
  return std::string(buffer, result.ptr);
}

// Joins names with commas inside brackets: {"a", "b"} gives "[a,b]" and an empty vector gives
// "[]".
std::string list(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
  return "[" + text + "]";
}

// A visitor with one overload per command's options; std::visit picks the one matching the
// alternative that the Command holds.
struct Describe {
  std::string operator()(const StemOptions& o) const {
    // stem has no wrap or length options, so only language, encoding and files appear.
    return "stem lang=" + language_name(o.language) + " enc=" + encoding_name(o.encoding) + " files=" + list(o.files);
  }
  std::string operator()(const SplitOptions& o) const {
    // split takes one file; when none is given it prints as "file=", as in the row with only
    // options.
    return "split " + read_text(o.read) + " file=" + o.file;
  }
  std::string operator()(const SummarizeOptions& o) const {
    // The summarize fields are printed in a fixed order, and every expected string in the tables
    // must follow it.
    std::string text = "summarize " + read_text(o.summary.read);
    text += " method=" + name_of(o.summary.method,
                                 {{api::Method::kClassic, "classic"}, {api::Method::kCentroid, "centroid"}});
    // A rate of 0, or a length alternative not listed below, prints nothing. That is why the plain
    // "summarize a.txt" row shows no length field at all.
    if (const auto* rate = std::get_if<api::Rate>(&o.summary.length)) {
      if (rate->value != 0.0f) text += " rate=" + float_text(rate->value);
    } else if (const auto* share = std::get_if<api::Share>(&o.summary.length)) {
      // A share prints as its two integers unreduced, e.g. numerator 25 over denominator 100
      // prints " keep=25/100".
      text += " keep=" + std::to_string(share->numerator) + "/" + std::to_string(share->denominator);
    } else if (const auto* words = std::get_if<api::MaxWords>(&o.summary.length)) {
      text += " words=" + std::to_string(words->words);
    } else if (const auto* sentences = std::get_if<api::MaxSentences>(&o.summary.length)) {
      text += " sentences=" + std::to_string(sentences->sentences);
    }
    // The query appears only when one was given; an empty optional adds nothing.
    if (o.summary.query) text += " query=" + *o.summary.query;
    text += " format=" + name_of(o.format, {{OutputFormat::kText, "text"},
                                            {OutputFormat::kJson, "json"},
                                            {OutputFormat::kTsv, "tsv"}});
    // Output, each, dir, jobs, from and verbose print only when set, so default rows stay short; "
    // null" is shown only together with from=.
    if (!o.output.empty()) text += " output=" + o.output;
    if (o.each) text += " each";
    if (!o.output_dir.empty()) text += " dir=" + o.output_dir;
    // jobs of 0 prints nothing; "-j 2" prints " jobs=2".
    if (o.jobs != 0) text += " jobs=" + std::to_string(o.jobs);
    if (!o.files_from.empty()) text += " from=" + o.files_from + (o.null_separated ? " null" : "");
    if (o.verbose) text += " verbose";
    return text + " files=" + list(o.files);
  }
  std::string operator()(const EvalOptions& o) const {
    // eval prints its optional stem language and word count, then the candidate and reference
    // positionals, e.g. "eval stem=pt words=30 c r".
    return "eval" + (o.stem ? " stem=" + language_name(*o.stem) : std::string()) +
           (o.words ? " words=" + std::to_string(*o.words) : std::string()) + " " + o.candidate + " " +
           o.reference;
  }
};

// A command as one line; a usage error as its first line, once its second
// is checked to be the hint for the command at fault; help as "help:" and
// its first line.
std::string describe(const Invocation& invocation, const std::vector<std::string>& args) {
  // A command becomes its one-line form through the visitor.
  if (const auto* command = std::get_if<Command>(&invocation)) return std::visit(Describe{}, *command);
  // Help is cut at its first line end; text without one is kept whole, since find returns npos.
  if (const auto* help = std::get_if<HelpRequest>(&invocation))
    return "help: " + help->text.substr(0, help->text.find('\n'));
  // Anything that is neither a command nor help is read as a UsageError; std::get throws if it is
  // not.
  const std::string& message = std::get<UsageError>(invocation).message;
  const std::size_t end = message.find('\n');
  // With no line end, npos + 1 wraps to 0 and hint becomes the whole message, so the check below
  // fails for one-line messages.
  const std::string hint = message.substr(end + 1);
  // Only these four commands get a hint of their own. "help" is not among them, so "help splti"
  // and "--lang en summarize" both expect the program's hint, "Run 'kernova --help' for usage.\n".
  const bool known_command = !args.empty() && (args[0] == "stem" || args[0] == "split" ||
                                               args[0] == "summarize" || args[0] == "eval");
  // The hint is checked here rather than in the tables, so table rows hold only the first line of
  // each message.
  EXPECT_EQ(hint, "Run 'kernova" + (known_command ? " " + args[0] : std::string()) + " --help' for usage.\n");
  // Returns the first line without its line end, which is what the error rows of the tables hold.
  return message.substr(0, end);
}

// One row of a describe table: the arguments and the one line that describe must return for them.
struct DescribeCase {
  std::vector<std::string> args;
  std::string outcome;
};

// Parses each row and compares its one-line form. The arguments are passed on so describe can
// check which hint the error names.
void check_table(std::span<const DescribeCase> cases) {
  for (const DescribeCase& c : cases) {
    std::string row;
    for (const std::string& arg : c.args) row += "[" + arg + "]";
    SCOPED_TRACE(row);
    // A mismatch in describe's hint check is reported under the same trace as the row.
    EXPECT_EQ(describe(parse_command_line(c.args), c.args), c.outcome);
  }
}

// Short options with attached values ("-lPT", "-w30"), values in any letter case, spellings with
// separators such as "UTF-8" and "ISO-8859-1", aliases such as "BEST" for centroid, "-" as a file
// name and negative numbers as option values.
TEST(KernovaCommandLineTest, ShortOptionsAndValuesInAnyCase) {
  const DescribeCase cases[] = {
      {{"summarize", "a.txt"}, "summarize lang=auto enc=auto wrap=auto method=classic format=text files=[a.txt]"},
      {{"summarize", "-l", "pt", "-r", "0.5", "-q", "barco", "-f", "tsv", "-o", "x.tsv", "a"},
       "summarize lang=pt enc=auto wrap=auto method=classic rate=0.5 query=barco format=tsv output=x.tsv files=[a]"},
      {{"summarize", "-lPT", "-w30", "-fJSON", "-"},
       "summarize lang=pt enc=auto wrap=auto method=classic words=30 format=json files=[-]"},
      {{"summarize", "--encoding", "UTF-8", "--method", "Centroid", "--format=Tsv"},
       "summarize lang=auto enc=utf8 wrap=auto method=centroid format=tsv files=[]"},
      {{"summarize", "--encoding", "Latin-1", "--lang", "Portuguese"},
       "summarize lang=pt enc=latin1 wrap=auto method=classic format=text files=[]"},
      {{"summarize", "--encoding", "ISO-8859-1"},
       "summarize lang=auto enc=latin1 wrap=auto method=classic format=text files=[]"},
      {{"summarize", "--encoding", "utf_8", "--method", "BEST"},
       "summarize lang=auto enc=utf8 wrap=auto method=centroid format=text files=[]"},
      {{"summarize", "--each", "-j", "2", "--output-dir", "out", "a", "b"},
       "summarize lang=auto enc=auto wrap=auto method=classic format=text each dir=out jobs=2 files=[a,b]"},
      {{"summarize", "--each", "--files-from", "list", "-0"},
       "summarize lang=auto enc=auto wrap=auto method=classic format=text each from=list null files=[]"},
      {{"summarize", "--files-from=-", "a"},
       "summarize lang=auto enc=auto wrap=auto method=classic format=text from=- files=[a]"},
      // A negative number is a value, not an option, even beside -0.
      {{"summarize", "-r", "-1", "--files-from", "l", "-0"},
       "summarize lang=auto enc=auto wrap=auto method=classic rate=-1 format=text from=l null files=[]"},
      {{"summarize", "--rate", "-0.5"},
       "summarize lang=auto enc=auto wrap=auto method=classic rate=-0.5 format=text files=[]"},
      {{"split", "-l", "pt", "--unwrap", "t.txt"}, "split lang=pt enc=auto wrap=paragraphs file=t.txt"},
      {{"split", "--wrap", "Lines", "-l", "AUTO", "--encoding", "UTF-16"},
       "split lang=auto enc=utf16 wrap=lines file="},
      {{"summarize", "-s", "3", "--wrap", "paragraphs", "-v"},
       "summarize lang=auto enc=auto wrap=paragraphs method=classic sentences=3 format=text verbose files=[]"},
      {{"summarize", "--sentences=0", "--unwrap"},
       "summarize lang=auto enc=auto wrap=paragraphs method=classic sentences=0 format=text files=[]"},
      {{"stem"}, "stem lang=auto enc=auto files=[]"},
      {{"stem", "--encoding", "UTF8", "-l", "pt", "w.txt"}, "stem lang=pt enc=utf8 files=[w.txt]"},
      {{"eval", "--stem", "-l", "PT", "-w", "30", "-f", "json", "c", "r"}, "eval stem=pt words=30 c r"},
      // Help and version.
      {{"help"}, "help: Kernova: extractive summaries of English and Portuguese plain text."},
      {{"help", "help"}, "help: Kernova: extractive summaries of English and Portuguese plain text."},
      {{"help", "split"}, "help: Cut a text into sentences, one per line"},
  };
  // An empty span is allowed; check_table then checks nothing.
  check_table(cases);
}

// First lines of usage errors: near misses get a suggestion, far or ambiguous ones only a plain
// message, and clashes and bad values are named in the program's own words.
TEST(KernovaCommandLineTest, MessagesInOurOwnWords) {
  const DescribeCase cases[] = {
      // Misspelt names: the nearest is suggested, when one is near enough.
      {{"sumarize"}, "kernova: unknown command 'sumarize'; did you mean 'summarize'?"},
      {{"splat"}, "kernova: unknown command 'splat'; did you mean 'split'?"},
      {{"hlep"}, "kernova: unknown command 'hlep'; did you mean 'help'?"},
      {{"help", "splti"}, "kernova: unknown command 'splti'; did you mean 'split'?"},
      {{"help", "x"}, "kernova: unknown command 'x' (commands: stem, split, summarize, eval, help)"},
      {{"help", "split", "stem"}, "kernova: help takes one command name at most"},
      {{"summarize", "--wrods", "3"}, "kernova: unknown option '--wrods'; did you mean '--words'?"},
      {{"summarize", "--Query", "x"}, "kernova: unknown option '--Query'; did you mean '--query'?"},
      {{"summarize", "--form=json"}, "kernova: unknown option '--form'; did you mean '--format'?"},
      {{"summarize", "--each", "--output-dri", "o", "a"},
       "kernova: unknown option '--output-dri'; did you mean '--output-dir'?"},
      {{"summarize", "--out", "x"}, "kernova: unknown option '--out'"},  // --output or --output-dir?
      {{"summarize", "-x"}, "kernova: unknown option '-x'"},
      {{"stem", "-vx"}, "kernova: unknown option '-vx'"},
      {{"summarize", "-vx"}, "kernova: unknown option '-x'"},
      {{"summarize", "--zzzzzz"}, "kernova: unknown option '--zzzzzz'"},
      {{"stem", "--rate", "2"}, "kernova: unknown option '--rate' (it is an option of 'kernova summarize')"},
      {{"--lang", "en", "summarize"},
       "kernova: the option '--lang' goes after the command, as in 'kernova stem --lang'"},
      {{"--bogus"}, "kernova: unknown option '--bogus'"},
      // The misspelt option is named before a missing argument.
      {{"eval", "--stme", "c"}, "kernova: unknown option '--stme'; did you mean '--stem'?"},
      {{"summarize", "--format", "jsno"}, "kernova: unknown format 'jsno'; did you mean 'json'?"},
      {{"summarize", "--encoding", "UTF8X"}, "kernova: unknown encoding 'UTF8X'; did you mean 'utf8'?"},
      {{"summarize", "--encoding", "ebcdic"},
       "kernova: unknown encoding 'ebcdic' (known: auto, latin1, utf8, utf16)"},
      {{"summarize", "--method", "centorid"}, "kernova: unknown method 'centorid'; did you mean 'centroid'?"},
      {{"summarize", "--lang", "Portugese"},
       "kernova: unknown language 'Portugese'; did you mean 'Portuguese'?"},
      {{"summarize", "--lang", "fr"}, "kernova: unknown language 'fr' (known: auto, en, pt)"},
      {{"eval", "-l", "auto", "c", "r"}, "kernova: unknown language 'auto' (known: en, pt)"},
      {{"stem", "--encoding", "utf16"}, "kernova: unknown encoding 'utf16' (known: auto, latin1, utf8)"},
      {{"summarize", "--wrap", "line"}, "kernova: unknown wrap 'line'; did you mean 'lines'?"},
      {{"summarize", "--wrap", "x"}, "kernova: unknown wrap 'x' (known: auto, lines, paragraphs)"},
      // What CLI11 finds wrong, said our way.
      {{"summarize", "--lang"}, "kernova: --lang needs a value (CODE)"},
      {{"summarize", "a", "-w"}, "kernova: -w needs a value (N)"},
      {{"summarize", "--output="}, "kernova: --output needs a value (FILE)"},
      {{"summarize", "-l", "en", "--lang", "pt"}, "kernova: --lang is given more than once"},
      {{"summarize", "--each=maybe", "a"}, "kernova: --each takes no value"},
      {{"summarize", "--rate", "1", "--words", "3"}, "kernova: --rate and --words cannot be used together"},
      {{"summarize", "--keep", "0.5", "-r", "1"}, "kernova: --rate and --keep cannot be used together"},
      {{"summarize", "--each", "-o", "x", "a"}, "kernova: --output and --each cannot be used together"},
      {{"summarize", "-s", "2", "-w", "3"}, "kernova: --words and --sentences cannot be used together"},
      {{"summarize", "-r", "1", "-s", "3"}, "kernova: --rate and --sentences cannot be used together"},
      {{"summarize", "--unwrap", "--wrap", "lines"}, "kernova: --wrap and --unwrap cannot be used together"},
      {{"summarize", "--output-dir", "o", "a"}, "kernova: --output-dir works only with --each"},
      {{"summarize", "-0", "a"}, "kernova: --null works only with --files-from"},
      {{"split", "a", "b"}, "kernova: unexpected argument 'b'"},
      {{"eval", "c"}, "kernova: missing REFERENCE"},
      {{"eval", "c", "r", "x"}, "kernova: unexpected argument 'x'"},
      // Values we check ourselves.
      {{"summarize", "--rate", "nan"}, "kernova: --rate: 'nan' is not a finite number"},
      {{"summarize", "-r", "-inf"}, "kernova: --rate: '-inf' is not a finite number"},
      {{"summarize", "-r", "1e39"}, "kernova: --rate: '1e39' is not a finite number"},
      {{"summarize", "-s", "-1"}, "kernova: --sentences: '-1' is not a number of sentences"},
      {{"summarize", "-s", "two"}, "kernova: --sentences: 'two' is not a number of sentences"},
      {{"summarize", "--files-from", "", "a"}, "kernova: --files-from: the name is empty"},
      {{"summarize", "--files-from", "-", "-"},
       "kernova: standard input cannot hold both the list of files and a text"},
      {{"summarize", "--each", "--files-from", "l", "-"}, "kernova: --each cannot read standard input"},
  };
  // Each row's second line is checked inside describe against the hint for the command at fault.
  check_table(cases);
}

// `kernova help COMMAND` is `kernova COMMAND --help`, and `kernova help`
// is `kernova --help`.
TEST(KernovaCommandLineTest, HelpCommand) {
  // For each command, "help COMMAND" must give the very text of "COMMAND --help", not just a
  // similar one.
  for (const std::string command : {"stem", "split", "summarize", "eval"}) {
    SCOPED_TRACE(command);
    const auto help = parse_command_line(std::vector<std::string>{"help", command});
    const auto option = parse_command_line(std::vector<std::string>{command, "--help"});
    // Only the help form is asserted; std::get on option throws if "COMMAND --help" is not a
    // HelpRequest.
    ASSERT_TRUE(std::holds_alternative<HelpRequest>(help));
    EXPECT_EQ(std::get<HelpRequest>(help).text, std::get<HelpRequest>(option).text);
  }
  // Both "help" with no name and "-h" must give the program's help text.
  EXPECT_EQ(std::get<HelpRequest>(parse_command_line(std::vector<std::string>{"help"})).text,
            std::get<HelpRequest>(parse_command_line(std::vector<std::string>{"-h"})).text);
  // The version is returned as a HelpRequest too. "-V" and "--version" must give the same text,
  // starting "kernova 0.".
  const std::string version = std::get<HelpRequest>(parse_command_line(std::vector<std::string>{"-V"})).text;
  EXPECT_TRUE(version.starts_with("kernova 0.")) << version;
  EXPECT_EQ(std::get<HelpRequest>(parse_command_line(std::vector<std::string>{"--version"})).text, version);
}

// ---------------------------------------------------------------------------
// Suggestions.

TEST(KernovaSuggestTest, EditDistance) {
  // Each pair is checked both ways, so the distance must be symmetric. A swap of neighbours costs
  // one ("wrods" to "words" is 1), yet "ca" to "abc" costs 3, so a swapped pair is not edited
  // again.
  const struct {
    std::string a, b;
    std::size_t distance;
  } cases[] = {
      {"", "", 0},
      {"", "abc", 3},
      {"words", "words", 0},
      {"wrods", "words", 1},
      {"word", "words", 1},
      {"wprds", "words", 1},
      {"ca", "abc", 3},
      {"sentense", "sentences", 2},
      {"kitten", "sitting", 3},
  };
  // Both argument orders are tried under one trace showing "a|b".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + "|" + c.b);
    EXPECT_EQ(edit_distance(c.a, c.b), c.distance);
    EXPECT_EQ(edit_distance(c.b, c.a), c.distance);
  }
}

// The nearest known name is returned only when it is near enough. A unique prefix also counts
// ("sent" gives sentences), while a shared prefix ("out" starts both output and output-dir) or a
// very short input ("ne", "es") gives nothing.
TEST(KernovaSuggestTest, ClosestName) {
  const std::vector<std::string> known = {"output", "output-dir", "words", "sentences", "each", "en", "pt"};
  const struct {
    std::string typed;
    std::string meant;  // empty: nothing is near enough
  } cases[] = {
      {"wrods", "words"},
      {"sentenses", "sentences"},
      {"sentnces", "sentences"},
      {"outptu", "output"},
      {"output-dri", "output-dir"},
      {"sent", "sentences"},
      {"eahc", "each"},
      {"ne", ""},
      {"es", ""},  // too short to guess
      {"x", ""},
      {"out", ""},  // both output and output-dir begin so
      {"fr", ""},
      {"ouput-dirs", "output-dir"},
      {"completely", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // value_or("") turns "no suggestion" into the empty string, matching the empty meant field.
    EXPECT_EQ(closest_name(c.typed, known).value_or(""), c.meant);
  }
}

// Folding lowercases ASCII letters and drops '-' and '_', so "UTF-8" and "utf_8" both compare as
// "utf8".
TEST(KernovaSuggestTest, FoldValue) {
  EXPECT_EQ(fold_value("UTF-8"), "utf8");
  EXPECT_EQ(fold_value("Latin_1"), "latin1");
  EXPECT_EQ(fold_value("ISO-8859-1"), "iso88591");
  EXPECT_EQ(fold_value("\xC9N"), "\xC9n");  // only ASCII capitals fold
}

// ---------------------------------------------------------------------------
// Option values.

TEST(KernovaCommandLineValuesTest, Shares) {
  // parse_share reads a plain decimal greater than 0 and at most 1 as an exact fraction over a
  // power of ten. Trailing zeros are dropped and nothing is reduced, so "0.25" gives 25/100, ".5"
  // gives 5/10, and "1.000" gives 1/1. Signs, exponents, zero, values above 1, and more than 18
  // counting decimals are refused.
  struct Case {
    std::string text;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> share;
  } cases[] = {
      {"0.25", std::pair<std::uint64_t, std::uint64_t>{25, 100}},
      {".5", std::pair<std::uint64_t, std::uint64_t>{5, 10}},
      {"1", std::pair<std::uint64_t, std::uint64_t>{1, 1}},
      {"1.000", std::pair<std::uint64_t, std::uint64_t>{1, 1}},
      {"00.29", std::pair<std::uint64_t, std::uint64_t>{29, 100}},
      {"0.123456789012345678000",
       std::pair<std::uint64_t, std::uint64_t>{123456789012345678, 1000000000000000000}},
      {"0.1234567890123456789", std::nullopt},  // more than 18 decimals that count
      {"0", std::nullopt},
      {"0.000", std::nullopt},
      {"1.01", std::nullopt},
      {"2", std::nullopt},
      {"10", std::nullopt},
      {"-0.5", std::nullopt},
      {"+0.5", std::nullopt},
      {"0.5.", std::nullopt},
      {"1e-1", std::nullopt},
      {".", std::nullopt},
      {"", std::nullopt},
      {"half", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<api::Share> share = parse_share(c.text);
    // ASSERT stops the test before the optional is read when presence differs, so a wrong empty
    // result is never read.
    ASSERT_EQ(share.has_value(), c.share.has_value());
    if (share) {
      EXPECT_EQ(share->numerator, c.share->first);
      EXPECT_EQ(share->denominator, c.share->second);
    }
  }
}

// parse_rate takes any float text with an optional sign or exponent, with no range check here
// ("-1" and "20" pass). Leading spaces, trailing characters and empty text are refused. A long
// decimal must round to the same float as 0.1f, since EXPECT_EQ compares the optional floats
// exactly.
TEST(KernovaCommandLineValuesTest, Rates) {
  struct Case {
    std::string text;
    std::optional<float> rate;
  } cases[] = {
      {"0.3", 0.3f},          {"+0.3", 0.3f},     {"-1", -1.0f},
      {"20", 20.0f},          {"1e2", 100.0f},    {"0.1000000000000000055511151231257827", 0.1f},
      {"0.3x", std::nullopt}, {"", std::nullopt}, {"x", std::nullopt},
      {" 0.3", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Both sides are std::optional<float>, so an empty result only equals an empty expectation.
    EXPECT_EQ(parse_rate(c.text), c.rate);
  }
}

}  // namespace
}  // namespace kernova::frontend
