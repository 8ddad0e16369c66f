#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "english_stemmer/english_stemmer.h"
#include "frontend/stem_command.h"
#include "language/language.h"
#include "portuguese_stemmer/portuguese_stemmer.h"
#include "tests/test_util.h"

namespace kernova::frontend {
namespace {

using kernova::testing::escape;
using kernova::testing::program;
using kernova::testing::run;
using kernova::testing::RunResult;
using kernova::testing::TempDir;
using kernova::testing::to_utf8;
using kernova::testing::write_file;

constexpr std::string_view kEAcute = "\351";           // é
constexpr std::string_view kIDiaeresis = "\357";       // ï
constexpr std::string_view kCapitalCCedilla = "\307";  // Ç
constexpr std::string_view kYDiaeresis = "\377";       // ÿ

// ---------------------------------------------------------------------------
// Lines to stems.

// Shows exactly which bytes were handed over as one line.
void bracket(std::string_view line, api::Language, api::Encoding, std::string& out) {
  out.assign(1, '[');
  out += line;
  out += ']';
}

TEST(KernovaLineStemmerTest, HandsOverEachLineWhole) {
  struct Case {
    std::vector<std::string> pieces;
    std::string out;
  } cases[] = {
      {{"a\nb\n"}, "[a]\n[b]\n"},
      {{"a\nb"}, "[a]\n[b]\n"},
      {{"a\r\nb\r\n"}, "[a]\n[b]\n"},
      // A CR LF pair split between two pieces.
      {{"a\r", "\nb"}, "[a]\n[b]\n"},
      {{"a", "b\n", "", "c"}, "[ab]\n[c]\n"},
      {{"\n\n"}, "[]\n[]\n"},
      {{"\r\n"}, "[]\n"},
      {{""}, ""},
      {{}, ""},
      // Only the CR right before the LF belongs to the line end.
      {{"a\rb\n"}, "[a\rb]\n"},
      {{"a\r\r\n"}, "[a\r]\n"},
      {{"x\n\r"}, "[x]\n[\r]\n"},
      // Any byte is part of the word, NUL and Latin-1 included.
      {{std::string("na\0ve\n", 6), "caf" + std::string(kEAcute) + " au lait\n"},
       std::string("[na\0ve]\n", 8) + "[caf" + std::string(kEAcute) + " au lait]\n"},
  };
  for (const Case& c : cases) {
    std::string all;
    for (const std::string& piece : c.pieces) all += piece + "|";
    SCOPED_TRACE(escape(all));
    LineStemmer stemmer(api::Language::kEnglish, api::Encoding::kLatin1, &bracket);
    std::string out;
    for (const std::string& piece : c.pieces) stemmer.feed(piece, out);
    stemmer.finish(out);
    EXPECT_EQ(escape(out), escape(c.out));
  }
}

// After `finish` a new input starts: its first line does not join the last
// line of the one before.
TEST(KernovaLineStemmerTest, FinishStartsANewInput) {
  LineStemmer stemmer(api::Language::kEnglish, api::Encoding::kLatin1, &bracket);
  std::string out;
  stemmer.feed("one\ntwo", out);
  stemmer.finish(out);
  stemmer.feed("three", out);
  stemmer.finish(out);
  stemmer.finish(out);
  EXPECT_EQ(out, "[one]\n[two]\n[three]\n");
}

// ---------------------------------------------------------------------------
// The program.

// Each line's words stemmed by the English stemmer's own entry.
std::string expected_stems(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += kernova::testing::stem_each_word(line, &language::is_letter, &english_stemmer::stem_word) + "\n";
  }
  return out;
}

TEST(KernovaStemProgramTest, StemsStandardInput) {
  TempDir dir;
  const std::string input =
      "CONNECTIONS\nCats\ne-mail\n2001\n\nna" + std::string(kIDiaeresis) + "ve\nas\nhopping";
  RunResult result = run(program("kernova"), {"stem", "--lang", "en"}, dir.path(), input);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "connect\ncat\nmail\n2001\n\nve\nas\nhop\n");
  EXPECT_EQ(result.err, "");
}

TEST(KernovaStemProgramTest, EmptyInputGivesNoOutput) {
  TempDir dir;
  RunResult result = run(program("kernova"), {"stem", "--lang", "en"}, dir.path(), "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
}

TEST(KernovaStemProgramTest, StemsPortugueseWords) {
  TempDir dir;
  // ISO 8859-1: organiza\347\365es, A\307\303O, \351, p\364de, falar\355amos.
  const std::string input = "organiza\347\365es\nA\307\303O\r\n\351\np\364de\nfalar\355amos\nlivros\n";
  RunResult result = run(program("kernova"), {"stem", "--lang", "pt"}, dir.path(), input);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(escape(result.out), escape("organiz\na\347\343\nser\npod\nfal\nlivr\n"));
}

// Named files are read in order, each to its end, and standard input is
// left alone. Nothing is written into the working folder.
TEST(KernovaStemProgramTest, StemsNamedFilesInOrder) {
  TempDir dir;
  write_file(dir / "a.txt", "hopping\r\nrelational");
  write_file(dir / "b.txt", "Cats\r\nPONIES\r\n");
  RunResult result =
      run(program("kernova"), {"stem", "a.txt", "--lang", "en", "b.txt", "a.txt"}, dir.path(), "ignored\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "hop\nrelat\ncat\nponi\nhop\nrelat\n");
  EXPECT_EQ(result.err, "");
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"a.txt", "b.txt"}));
}

// Each word of an ISO 8859-1 line, whatever the bytes around it, comes
// back byte for byte as the stemmer's entry gives it; CR LF ends a line.
TEST(KernovaStemProgramTest, MatchesTheEntryWordByWord) {
  std::vector<std::string> lines = {
      std::string(kCapitalCCedilla) + "\303O",
      "caf" + std::string(kEAcute),
      std::string(kYDiaeresis) + "\376\200",
      "generalizations2001",
      "two words here",
      "\tGENERALIZATIONS\t",
      "\r",
      "",
      std::string(260, 'y') + "ness",
      "HOPPING" + std::string(300, '-'),
  };
  // Every byte value but the line end, 16 to a line.
  for (int first = 0; first < 256; first += 16) {
    std::string line;
    for (int c = first; c < first + 16; ++c) {
      if (c != '\n') line += static_cast<char>(c);
    }
    lines.push_back(line);
  }
  std::string input;
  for (const std::string& line : lines) input += line + "\r\n";

  TempDir dir;
  RunResult result = run(program("kernova"), {"stem", "--lang", "en", "--encoding", "latin1"}, dir.path(), input);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // "\r" + CR LF is a line holding one CR; the empty line stays a line.
  EXPECT_EQ(escape(result.out), escape(expected_stems(lines)));
  EXPECT_EQ(escape(result.out.substr(0, 10)), escape("o\ncaf\n\377\376\200\n"));
  // Read by its bytes, none of these lines is UTF-8: the same again.
  EXPECT_EQ(run(program("kernova"), {"stem", "--lang", "en"}, dir.path(), input).out, result.out);
}

// More output than one block, from more input than one read.
TEST(KernovaStemProgramTest, LongInput) {
  const std::string words[] = {"generalizations", "Cats", "e-mail", "2001", "HOPPING", "archaeology"};
  std::vector<std::string> lines;
  for (int n = 0; n < 60000; ++n) lines.push_back(words[n % std::size(words)] + std::string(n % 7, 'S'));
  std::string input;
  for (const std::string& line : lines) input += line + "\n";
  ASSERT_GT(input.size(), 4u << 16);

  TempDir dir;
  RunResult result = run(program("kernova"), {"stem", "--lang", "en"}, dir.path(), input);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(result.out == expected_stems(lines)) << "output of " << result.out.size() << " bytes differs";
}

TEST(KernovaStemProgramTest, Failures) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder");
  write_file(dir / "a.txt", "Cats\n");
  // A bad command line ends with status 2, a failure while running with 1.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // stems written before the failure
    std::string err;
  } cases[] = {
      {{"stem", "--lang", "fr"},
       2,
       "",
       "kernova: unknown language 'fr' (known: auto, en, pt)\nRun 'kernova stem --help' for usage.\n"},
      {{"stem", "--lang", "en", "--bogus"},
       2,
       "",
       "kernova: unknown option '--bogus'\nRun 'kernova stem --help' for usage.\n"},
      {{}, 2, "", "kernova: no command given\nRun 'kernova --help' for usage.\n"},
      {{"stem", "--lang", "en", "missing.txt"},
       1,
       "",
       "kernova: can not open missing.txt: No such file or directory\n"},
      // The run ends at the first file that fails; earlier stems stay.
      {{"stem", "--lang", "en", "a.txt", "missing.txt", "a.txt"},
       1,
       "cat\n",
       "kernova: can not open missing.txt: No such file or directory\n"},
      {{"stem", "--lang", "en", "folder"}, 1, "", "kernova: can not read folder: Is a directory\n"},
  };
  for (const Case& c : cases) {
    std::string row;
    for (const std::string& arg : c.args) row += "[" + arg + "]";
    SCOPED_TRACE(row);
    RunResult result = run(program("kernova"), c.args, dir.path(), "Cats\n");
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
  }
}

// ---------------------------------------------------------------------------
// Words where they stand, and encodings.

TEST(KernovaStemProgramTest, EveryWordOfALine) {
  const std::string acoes = "a\347\365es";  // ações
  const std::string acoes_stem = api::stem(acoes, api::Language::kPortuguese);
  const std::string cafe = "caf\351";  // café
  const std::string cafe_stem = api::stem(cafe, api::Language::kPortuguese);
  ASSERT_NE(acoes_stem, acoes);
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string out;
  } cases[] = {
      {{"-l", "en"}, "running dogs\n", "run dog\n"},
      {{"-l", "en"}, "  Cats,  PONIES;\te-mail (2001).\r\n", "  cat,  poni;\tmail (2001).\n"},
      {{"-l", "en"}, "hopping!!!", "hop!!!\n"},
      {{"-l", "en"}, "don't", "don't\n"},  // the apostrophe parts two words
      // ISO 8859-1 in, ISO 8859-1 out.
      {{"-l", "pt"}, "As " + acoes + ", o " + cafe + ".\n", "as " + acoes_stem + ", o " + cafe_stem + ".\n"},
      // UTF-8 in, UTF-8 out: stemmed as the ISO 8859-1 form.
      {{"-l", "pt"}, to_utf8("As " + acoes + ", o " + cafe + ".\n"),
       to_utf8("as " + acoes_stem + ", o " + cafe_stem + ".\n")},
      {{"-l", "pt", "--encoding", "UTF-8"}, to_utf8(acoes + "\n"), to_utf8(acoes_stem + "\n")},
      // Read as bytes when asked: the UTF-8 "é" is two ISO 8859-1 bytes,
      // "\303" a letter and "\251" not.
      {{"-l", "pt", "--encoding", "latin1"}, to_utf8(cafe), api::stem("caf\303", api::Language::kPortuguese) + "\251\n"},
      // Characters beyond ISO 8859-1 end words and stay: "Łódź ☃dogs😀".
      {{"-l", "en"}, "\xC5\x81\xC3\xB3" "dz\xC5\xBA \xE2\x98\x83" "dogs\xF0\x9F\x98\x80\n",
       "\xC5\x81" + to_utf8(english_stemmer::stem_word("\xF3" "dz")) + "\xC5\xBA \xE2\x98\x83" "dog\xF0\x9F\x98\x80\n"},
      // Each line is read by its own bytes.
      {{"-l", "pt"}, cafe + "\n" + to_utf8(cafe) + "\n", cafe_stem + "\n" + to_utf8(cafe_stem) + "\n"},
      // A UTF-8 byte-order mark is not text; read as ISO 8859-1 it is.
      {{"-l", "en"}, "\xEF\xBB\xBF" "cats\nrunning\n", "cat\nrun\n"},
      {{"-l", "en", "--encoding", "utf8"}, "\xEF\xBB\xBF" "cats\n", "cat\n"},
      {{"-l", "en", "--encoding", "latin1"}, "\xEF\xBB\xBF" "cats\n",
       english_stemmer::stem_word("\xEF") + "\xBB\xBF" "cat\n"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(escape(c.input));
    std::vector<std::string> args = {"stem"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult result = run(program("kernova"), args, dir.path(), c.input);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(escape(result.out), escape(c.out));
  }
}

TEST(KernovaStemProgramTest, TextItCannotRead) {
  TempDir dir;
  write_file(dir / "wide.txt", std::string("\xFF\xFE" "c\0a\0t\0\n\0", 10));
  const struct {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{"wide.txt"}, "", 1, "",
       "kernova: wide.txt: UTF-16 text (by its byte-order mark), which stem does not read; convert it to UTF-8\n"},
      {{"--encoding", "utf8"}, std::string("\xFE\xFF\0c", 4), 1, "",
       "kernova: standard input: UTF-16 text (by its byte-order mark), which stem does not read; convert it to "
       "UTF-8\n"},
      // The stems before the line at fault are written.
      {{"--encoding", "utf8"}, "cats\nponies\ncaf\xE9\n", 1, "cat\nponi\n",
       "kernova: standard input: line 3: not valid UTF-8 (byte 4)\n"},
      {{"--encoding", "utf16"}, "", 2, "",
       "kernova: unknown encoding 'utf16' (known: auto, latin1, utf8)\nRun 'kernova stem --help' for usage.\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"stem", "-l", "en"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(args.back());
    const RunResult result = run(program("kernova"), args, dir.path(), c.input);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
  }
  // Asked to read it as ISO 8859-1, too: no such text starts so.
  const RunResult bytes =
      run(program("kernova"), {"stem", "-l", "en", "--encoding", "latin1", "wide.txt"}, dir.path());
  EXPECT_EQ(bytes.status, 1);
  EXPECT_EQ(bytes.out, "");
  // Only the start of an input is looked at for a mark.
  const RunResult later = run(program("kernova"), {"stem", "-l", "en"}, dir.path(), "cats\n\xFF\xFE" "cats\n");
  EXPECT_EQ(later.status, 0);
  EXPECT_EQ(escape(later.out), escape("cat\n\xFF\xFE" "cat\n"));
}

TEST(KernovaStemProgramTest, Help) {
  TempDir dir;
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"stem", "--help"}}) {
    SCOPED_TRACE(args.size());
    RunResult result = run(program("kernova"), args, dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, std::get<HelpRequest>(parse_command_line(args)).text);
    EXPECT_EQ(result.err, "");
  }
}

}  // namespace
}  // namespace kernova::frontend
