// `kernova split` run for real: the splitter programs' sentence files for
// ISO 8859-1 text (with --output-encoding input; UTF-8 by default), UTF-8
// text split as its ISO 8859-1 form, --unwrap, reading in pieces, -o, -v
// and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "kernova/kernova.hpp"
#include "tests/test_util.h"

namespace kernova::testing {
namespace {

namespace fs = std::filesystem;

// Runs the kernova program's split command in dir: the words after "split" are the given options
// in order, and input is fed on standard input, empty unless given.
RunResult split(const std::vector<std::string>& options, const fs::path& dir, const std::string& input = "") {
  std::vector<std::string> args = {"split"};
  args.insert(args.end(), options.begin(), options.end());
  return run(program("kernova"), args, dir, input);
}

// For each case the splitter program writes text.txt.seg beside the input; kernova split, given
// the same language, a sentence end at each line end and the input's encoding for output, must
// print exactly those bytes, from the file and from standard input alike.
TEST(KernovaSplitTest, SameSentenceFileAsTheSplitterPrograms) {
  struct Case {
    std::string name;
    std::string splitter;
    std::string lang;
    std::string text;
  } cases[] = {
      {"storm", "CLAVER_En", "en", sample("storm.txt")},
      {"ferry", "CLAVER_En", "en", sample("ferry.txt")},
      {"frio", "CLAVER_Por", "pt", sample("frio.txt")},
      {"rules", "CLAVER_En", "en",
       "Dr. Smith came at 5.30 p.m. on Monday!  \"Was it late?\" she asked. Then (quietly. softly) he left.."
       " Nobody saw him\tagain.\r\nMail a.b@example.org or see www.example.org/x. It is 3.5 km. \"Go.\"He "
       "went.\n"
       "\n   \n\r\rLast line, then blanks.   \n   "},
      {"portuguese abbreviations", "CLAVER_Por", "pt",
       "A Sra. Campos e o Dr. Lima chegaram. O Prof. saiu.\r\n"},
      {"english abbreviations in Portuguese", "CLAVER_Por", "pt", "Mr. Tobin came. Ms. Pell left.\n"},
      {"crlf and lone cr", "CLAVER_En", "en", "One.\r\nTwo\rthree.\r\n\r\nFour\r"},
      {"empty", "CLAVER_En", "en", ""},
      {"only blanks", "CLAVER_En", "en", "  \t "},
      {"high bytes", "CLAVER_En", "en", "Caf\xE9 \x80\x81\xFF. Na\xEFve!\x00Ok.\n"},
  };
  // Each case gets a fresh folder, so one case's .seg file is never read by the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir / "text.txt", c.text);
    // ASSERT_EQ returns from the whole test body, so a failing splitter ends the remaining cases
    // instead of comparing against a missing .seg file.
    const RunResult reference = run(program(c.splitter), {"text.txt"}, dir.path());
    ASSERT_EQ(reference.status, 0);
    const std::string expected = read_file(dir / "text.txt.seg");
    // --wrap lines makes every line end a sentence end and --output-encoding input keeps the ISO
    // 8859-1 bytes, which is what the .seg file holds.
    const std::vector<std::string> classic = {"--lang", c.lang, "--wrap", "lines", "--output-encoding", "input"};
    std::vector<std::string> args = classic;
    args.push_back("text.txt");
    const RunResult from_file = split(args, dir.path());
    EXPECT_EQ(from_file.status, 0);
    EXPECT_EQ(from_file.err, "");
    // escape makes differing outputs readable, since several cases hold CR, tab, NUL or bytes
    // above 0x7F.
    EXPECT_EQ(escape(from_file.out), escape(expected));
    // The last argument, the file name, becomes "-", so the same text is now read from standard
    // input.
    args.back() = "-";
    const RunResult from_input = split(args, dir.path(), c.text);
    EXPECT_EQ(escape(from_input.out), escape(expected));
    // By default the same sentences come out in UTF-8, each byte as the
    // character of the same code.
    const RunResult utf8 = split({"--lang", c.lang, "--wrap", "lines", "text.txt"}, dir.path());
    EXPECT_EQ(utf8.status, 0);
    EXPECT_EQ(escape(utf8.out), escape(to_utf8(expected)));
    // Forcing ISO 8859-1 on standard input must give what the automatic choice gave for the file,
    // the empty and blank-only cases included.
    EXPECT_EQ(split({"--lang", c.lang, "--wrap", "lines", "--encoding", "latin1"}, dir.path(), c.text).out,
              utf8.out);
  }
}

// The sentences of a UTF-8 text: curly quotes act as straight ones, other
// characters beyond ISO 8859-1 are looked at by no rule (a dash does not
// end a sentence), and a byte-order mark is dropped.
TEST(KernovaSplitTest, Utf8) {
  const std::string open = "\xE2\x80\x9C";
  const std::string close = "\xE2\x80\x9D";
  const std::string dash = "\xE2\x80\x94";
  const std::string grin = "\xF0\x9F\x98\x80";
  struct Case {
    std::string text;
    std::string sentences;
  } cases[] = {
      {open + "Is it late?" + close + " she asked. " + grin + " Fine.",
       open + "Is it late?" + close + " she asked.\n" + grin + " Fine.\n"},
      {"\"Is it late?\" she asked" + dash + "twice. Dr. Caf\xC3\xA9 \xC3\xA0s 5.30 h." + grin + "\r\nNext",
       "\"Is it late?\" she asked" + dash + "twice.\nDr. Caf\xC3\xA9 \xC3\xA0s 5.30 h.\n" + grin +
           "\nNext\n"},
      {"\xEF\xBB\xBFTitle\n\n  " + grin + grin + " ok.  ",
       "Title\n" + grin + grin + " ok.\n\n"},  // blanks at the end: an empty line
  };
  // One folder serves every case: the text comes on standard input and split writes no file.
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(escape(c.text));
    // With no options the automatic choice must read these texts as UTF-8; forcing --encoding utf8
    // below must not change the output.
    const RunResult result = split({}, dir.path(), c.text);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(escape(result.out), escape(c.sentences));
    EXPECT_EQ(split({"--encoding", "utf8"}, dir.path(), c.text).out, result.out);
  }
}

// --output-encoding: UTF-8 by default whatever the text's encoding;
// `input` keeps ISO 8859-1, and UTF-16 in its byte order with its mark.
TEST(KernovaSplitTest, OutputEncoding) {
  // The length is given because the literal holds NUL bytes that would end a plain C string: a
  // 2-byte mark plus 10 characters of 2 bytes each is 22.
  const std::string utf16le("\xFF\xFE" "C\0a\0f\0\xE9\0.\0 \0O\0k\0.\0\n\0", 22);
  const std::string utf16be("\xFE\xFF" "\0C\0a\0f\0\xE9\0.\0 \0O\0k\0.\0\n", 22);
  struct Case {
    std::string name;
    std::string text;
    std::vector<std::string> options;
    std::string sentences;
  } cases[] = {
      {"latin1, default", "Caf\xE9. Ok.\n", {}, "Caf\xC3\xA9.\nOk.\n"},
      {"latin1, utf8", "Caf\xE9. Ok.\n", {"--output-encoding", "UTF-8"}, "Caf\xC3\xA9.\nOk.\n"},
      {"latin1, input", "Caf\xE9. Ok.\n", {"--output-encoding", "input"}, "Caf\xE9.\nOk.\n"},
      {"utf-8 with a mark, input", "\xEF\xBB\xBF" "Caf\xC3\xA9. Ok.\n", {"--output-encoding", "input"},
       "Caf\xC3\xA9.\nOk.\n"},
      {"utf-16le, default", utf16le, {}, "Caf\xC3\xA9.\nOk.\n"},
      {"utf-16le, input", utf16le, {"--output-encoding", "input"},
       std::string("\xFF\xFE" "C\0a\0f\0\xE9\0.\0\n\0O\0k\0.\0\n\0", 22)},
      {"utf-16be, input", utf16be, {"--output-encoding", "input"},
       std::string("\xFE\xFF" "\0C\0a\0f\0\xE9\0.\0\n\0O\0k\0.\0\n", 22)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir / "text.txt", c.text);
    std::vector<std::string> args = c.options;
    args.push_back("text.txt");
    const RunResult from_file = split(args, dir.path());
    EXPECT_EQ(from_file.status, 0) << from_file.err;
    EXPECT_EQ(escape(from_file.out), escape(c.sentences));
    EXPECT_EQ(split(c.options, dir.path(), c.text).out, from_file.out);
    // -o goes before the options; the file must then hold the bytes that standard output held.
    args.insert(args.begin(), {"-o", "out.txt"});
    EXPECT_EQ(split(args, dir.path()).status, 0);
    EXPECT_EQ(escape(read_file(dir / "out.txt")), escape(c.sentences));
  }
  TempDir dir;
  // latin1 is a known input encoding but not an output encoding; the message lists only utf8 and
  // input.
  EXPECT_EQ(split({"--output-encoding", "latin1"}, dir.path(), "x").err,
            "kernova: unknown output encoding 'latin1' (known: utf8, input)\n"
            "Run 'kernova split --help' for usage.\n");
}

// -v tells on standard error how the text was read, in the words of
// summarize's -v; the sentences are the same as without it.
TEST(KernovaSplitTest, Verbose) {
  TempDir dir;
  // Portuguese ISO 8859-1 text, so the automatic choices are pt and latin1, as the first expected
  // line shows.
  write_file(dir / "texto.txt", "A Dra. Silva n\xE3o chegou. Ela est\xE1 em casa e n\xE3o vem.\n");
  // A 2-byte little-endian mark and four 2-byte characters: 10 bytes, with the length given
  // because of the NULs.
  write_file(dir / "utf16.txt", std::string("\xFF\xFE" "O\0k\0.\0\n\0", 10));
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-v", "texto.txt"},
       "kernova: texto.txt: language pt (chosen), wrap lines (chosen), encoding latin1 (chosen)\n"},
      {{"--verbose", "-l", "en", "--wrap", "paragraphs", "--encoding", "latin1", "texto.txt"},
       "kernova: texto.txt: language en, wrap paragraphs, encoding latin1\n"},
      {{"-v", "--unwrap", "-"}, "kernova: standard input: language pt (chosen), wrap paragraphs, encoding "
                                "latin1 (chosen)\n"},
      {{"-v", "utf16.txt"},
       "kernova: utf16.txt: language en (chosen), wrap lines (chosen), encoding utf16 (chosen), after a "
       "byte-order mark\n"},
  };
  // Every case gets this text on standard input, so the "-" case describes the same Portuguese
  // text as texto.txt.
  const std::string stdin_text = read_file(dir / "texto.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    const RunResult result = split(c.args, dir.path(), stdin_text);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, c.err);
    // The first argument is -v or --verbose in every case; dropping it must leave standard output
    // unchanged.
    std::vector<std::string> quiet = c.args;
    quiet.erase(quiet.begin());
    EXPECT_EQ(result.out, split(quiet, dir.path(), stdin_text).out);
    // summarize says the same of the same text.
    std::vector<std::string> summarize = {"summarize"};
    // summarize takes the same arguments and the same standard input here and must print the same
    // line on standard error.
    summarize.insert(summarize.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(run(program("kernova"), summarize, dir.path(), stdin_text).err, c.err);
  }
}

TEST(KernovaSplitTest, Unwrap) {
  TempDir dir;
  const std::string text = "The storm hit the\ntown at noon. It\r\nended late.\n\nA new\n  paragraph.\n";
  // --unwrap turns each line end inside a paragraph, CR LF included, into one space and keeps
  // leading blanks, so "new" and "paragraph" end up three spaces apart; the blank line still ends
  // the paragraph.
  EXPECT_EQ(split({"--unwrap"}, dir.path(), text).out,
            "The storm hit the town at noon.\nIt ended late.\nA new   paragraph.\n");
  // With --wrap lines each line end ends a sentence, and the leading blanks of "  paragraph." are
  // dropped.
  EXPECT_EQ(split({"--wrap", "lines"}, dir.path(), text).out,
            "The storm hit the\ntown at noon.\nIt\nended late.\nA new\nparagraph.\n");
}

TEST(KernovaSplitTest, Failures) {
  TempDir dir;
  // A folder given as input fails on reading, not on opening.
  fs::create_directory(dir / "folder");
  const std::string hint = "Run 'kernova split --help' for usage.\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"a.txt", "b.txt"}, 2, "kernova: unexpected argument 'b.txt'\n" + hint},
      {{"--lang", "de"}, 2, "kernova: unknown language 'de' (known: auto, en, pt)\n" + hint},
      {{"--encoding", "ascii"}, 2, "kernova: unknown encoding 'ascii' (known: auto, latin1, utf8, utf16)\n" + hint},
      {{"missing.txt"}, 1, "kernova: can not open missing.txt: No such file or directory\n"},
      {{"folder"}, 1, "kernova: can not read folder: Is a directory\n"},
      {{"--encoding", "utf8"}, 1, "kernova: standard input: not valid UTF-8 (byte 4)\n"},
  };
  for (const Case& c : cases) {
    std::string row;
    // Each argument is shown in brackets, so an empty or spaced argument stays visible in the
    // trace.
    for (const std::string& arg : c.args) row += "[" + arg + "]";
    SCOPED_TRACE(row);
    // Every case gets the same standard input; its fourth byte, 0xE9, is what the --encoding utf8
    // case reports as not valid UTF-8, bytes being counted from 1.
    const RunResult result = split(c.args, dir.path(), "Caf\xE9.\n");
    // A bad command line gives status 2 and a failure while running gives 1; neither writes any
    // sentence.
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
  const RunResult help = split({"--help"}, dir.path());
  EXPECT_EQ(help.status, 0);
  // --help exits 0 and its text names --unwrap.
  EXPECT_NE(help.out.find("--unwrap"), std::string::npos);
}

// The text is read in pieces (of 64 KiB): lines that cross the pieces'
// borders, CR LF pairs, multi-byte characters and UTF-16 code units cut in
// two come out as the library splits the whole text, whether the text is
// a named file (read twice for automatic choices) or standard input.
TEST(KernovaSplitTest, ReadsInPieces) {
  std::string latin1;
  std::string utf8 = "\xEF\xBB\xBF";
  // Both texts grow line by line until the ISO 8859-1 one passes 300000 bytes, about four and a
  // half 64 KiB pieces.
  for (int i = 0; latin1.size() < 300000; ++i) {
    // The line built next starts with i*7919 mod 70000 letters, up to 69999, so some lines outrun
    // a 65536-byte piece; for example i = 9 gives 71271 mod 70000 = 1271. Every third line ends in
    // CR LF and every fifth is followed by an empty line.
    const std::string n = std::to_string(i);
    // Lines of many lengths, some longer than a piece.
    const std::string line = std::string(static_cast<std::size_t>(i * 7919 % 70000), 'a') + " Dr. Who " + n +
                             " came. \"He left.\" Then" + (i % 3 == 0 ? "\r\n" : "\n") +
                             (i % 5 == 0 ? "\n" : "");
    // Each line gets a second sentence with an é: one byte in ISO 8859-1, two in UTF-8, where
    // curly quotes and an emoji add 3- and 4-byte characters.
    latin1 += line + "Caf\xE9 " + n + ".\n";
    utf8 += line + "Caf\xC3\xA9 \xE2\x80\x9C" + n + ".\xE2\x80\x9D \xF0\x9F\x98\x80 Ok.\n";
  }
  // UTF-16LE of the UTF-8 text, by hand: ASCII, U+00E9, U+201C/D and one
  // emoji (a surrogate pair) are all it holds.
  std::string utf16 = "\xFF\xFE";
  // Starts at 3 to skip the UTF-8 mark; the UTF-16 text already has its own mark.
  for (std::size_t i = 3; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // An ASCII byte becomes the byte followed by a zero high byte.
    if (c < 0x80) {
      utf16 += {static_cast<char>(c), '\0'};
      i += 1;
    } else if (c == 0xC3) {
      utf16 += {static_cast<char>(0xC0 | (utf8[i + 1] & 0x3F)), '\0'};
      i += 2;
    } else if (c == 0xE2) {
      utf16 += {static_cast<char>(utf8[i + 2] == '\x9C' ? 0x1C : 0x1D), '\x20'};
      i += 3;
    } else {
      utf16 += std::string("\x3D\xD8\x00\xDE", 4);
      i += 4;
    }
  }
  struct Case {
    std::string name;
    // A pointer, so the table does not copy texts of several hundred KB.
    const std::string* text;
    std::vector<std::string> options;
    // The library options that match the command-line options; an empty set means every choice is
    // automatic.
    api::ReadOptions read;
  };
  const Case cases[] = {
      {"latin1",
       &latin1,
       {"--lang", "en", "--encoding", "latin1", "--output-encoding", "input"},
       {.encoding = api::Encoding::kLatin1}},
      {"latin1 unwrapped",
       &latin1,
       {"--encoding", "latin1", "--unwrap"},
       {.encoding = api::Encoding::kLatin1, .unwrap = true}},
      {"latin1 automatic", &latin1, {}, {}},
      {"utf-8 with a mark",
       &utf8,
       {"--encoding", "utf8", "--lang", "pt"},
       {.language = api::Language::kPortuguese, .encoding = api::Encoding::kUtf8}},
      {"utf-8 automatic", &utf8, {}, {}},
      {"utf-16 automatic, unwrapped", &utf16, {"--unwrap"}, {.unwrap = true}},
      {"utf-16", &utf16, {"--encoding", "utf16"}, {.encoding = api::Encoding::kUtf16}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The library splits the whole text at once in memory; piece-by-piece reading must reproduce
    // this, and its encoding field tells which encoding was chosen.
    const api::Sentences sentences = api::split(*c.text, c.read);
    std::string expected;
    for (const std::string& sentence : sentences.sentences) expected += sentence + "\n";
    // Only ISO 8859-1 sentences change for output: they become UTF-8 unless "input" is among the
    // options.
    const bool keeps_latin1 = std::find(c.options.begin(), c.options.end(), "input") != c.options.end();
    if (sentences.encoding == api::Encoding::kLatin1 && !keeps_latin1) expected = to_utf8(expected);
    write_file(dir / "text.txt", *c.text);
    std::vector<std::string> args = c.options;
    args.push_back("text.txt");
    const RunResult from_file = split(args, dir.path());
    EXPECT_EQ(from_file.status, 0) << from_file.err;
    // EXPECT_TRUE rather than EXPECT_EQ, so a mismatch does not print outputs of hundreds of KB.
    EXPECT_TRUE(from_file.out == expected);
    // The same options without a file name read standard input, which, unlike a named file, cannot
    // be opened a second time.
    const RunResult from_input = split(c.options, dir.path(), *c.text);
    EXPECT_EQ(from_input.status, 0) << from_input.err;
    EXPECT_TRUE(from_input.out == expected);
  }
}

// -o FILE: the sentences go to the file, which appears whole or not at all.
TEST(KernovaSplitTest, OutputFile) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    int status;
    std::string err;
    std::string out_txt;  // what out.txt holds afterwards ("old" before)
  };
  const Case cases[] = {
      {"written", {"-o", "out.txt", "text.txt"}, 0, "", "One.\nTwo!\n"},
      {"long form, from standard input", {"--output", "out.txt"}, 0, "", "Std.\nIn.\n"},
      {"bad byte: nothing written",
       {"--encoding", "utf8", "-o", "out.txt", "bad.txt"},
       1,
       "kernova: bad.txt: not valid UTF-8 (byte 70007)\n",
       "old"},
      {"missing input",
       {"-o", "out.txt", "missing.txt"},
       1,
       "kernova: can not open missing.txt: No such file or directory\n",
       "old"},
      {"empty name",
       {"-o", "", "text.txt"},
       2,
       "kernova: --output: the name is empty\nRun 'kernova split --help' for usage.\n",
       "old"},
      {"the input itself",
       {"-o", "text.txt", "text.txt"},
       1,
       "kernova: text.txt would overwrite an input\n",
       "old"},
      {"no such folder",
       {"-o", "missing/out.txt", "text.txt"},
       1,
       "kernova: can not write missing/out.txt: No such file or directory\n",
       "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // text.txt has no final line end, yet both sentences come out, each followed by one.
    write_file(dir / "text.txt", "One. Two!");
    // "Fine.\n" is 6 bytes and then come 70000 'x's, so 0xE9 is byte 70007 counted from 1; the
    // fault lies beyond the first 64 KiB piece, yet out.txt must still keep "old".
    write_file(dir / "bad.txt", "Fine.\n" + std::string(70000, 'x') + "\xE9\n");
    write_file(dir / "out.txt", "old");
    // Only the long-form case reads this standard input.
    const RunResult result = split(c.args, dir.path(), "Std. In.");
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(read_file(dir / "out.txt"), c.out_txt);
    // The input is never changed, not even when -o names it.
    EXPECT_EQ(read_file(dir / "text.txt"), "One. Two!");
    // No temporary file stays in the folder, and no folder is made for missing/out.txt.
    EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"bad.txt", "out.txt", "text.txt"}));
  }
}

}  // namespace
}  // namespace kernova::testing
