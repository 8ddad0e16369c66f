// `kernova summarize` run for real: the same extracts as Kernova_En and
// Kernova_Por, UTF-8 texts, the output formats, --each, and every failure
// with its status.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace kernova::testing {
namespace {

namespace fs = std::filesystem;

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

class KernovaSummarizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir_ / "storm.txt", sample("storm.txt"));
    write_file(dir_ / "ferry.txt", sample("ferry.txt"));
    write_file(dir_ / "frio.txt", sample("frio.txt"));
    write_file(dir_ / "cats.txt", fixture("cats.txt"));
    write_file(dir_ / "mice.txt", fixture("mice.txt"));
    write_file(dir_ / "gatos.txt", fixture("gatos.txt"));
    write_file(dir_ / "storm-crlf.txt", replace_all(sample("storm.txt"), "\n", "\r\n"));
  }
  RunResult kernova(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), "summarize");
    return run(program("kernova"), args, dir_.path(), input);
  }
  // The extract that the summarizer program `edition` writes.
  std::string reference(const std::string& edition, const std::vector<std::string>& args,
                        const std::string& extract) {
    const RunResult result = run(program(edition), args, dir_.path());
    EXPECT_EQ(result.status, 0) << result.out;
    std::string bytes = read_file(dir_ / extract);
    fs::remove(dir_ / extract);
    return bytes;
  }
  TempDir dir_;
};

// With ISO 8859-1 texts the extract is byte for byte the program's.
TEST_F(KernovaSummarizeTest, SameExtractAsTheSummarizerPrograms) {
  struct Case {
    std::string edition;
    std::vector<std::string> program_args;
    std::string extract;
    std::vector<std::string> args;
  } cases[] = {
      {"Kernova_En", {"storm.txt", "0.5"}, "storm.sum", {"--rate", "0.5", "storm.txt"}},
      {"Kernova_En", {"storm.txt", "0.5"}, "storm.sum", {"--keep", "0.5", "storm.txt"}},
      {"Kernova_En", {"storm.txt", "0"}, "storm.sum", {"storm.txt"}},
      {"Kernova_En", {"storm.txt", "0.85"}, "storm.sum", {"--rate=0.85", "storm.txt"}},
      {"Kernova_En", {"storm.txt", "-1"}, "storm.sum", {"--rate", "-1", "storm.txt"}},
      {"Kernova_En", {"ferry.txt", "30"}, "ferry.sum", {"--rate", "30", "ferry.txt"}},
      {"Kernova_En", {"ferry.txt", "30"}, "ferry.sum", {"--words", "30", "ferry.txt"}},
      {"Kernova_En", {"-is", "storm.txt", "0.6"}, "storm.sum", {"--condense", "--rate", "0.6", "storm.txt"}},
      {"Kernova_En", {"-ak", "storm.txt", "0.4"}, "storm.sum", {"--average", "--rate", "0.4", "storm.txt"}},
      {"Kernova_En",
       {"-is", "-ak", "storm.txt", "sea wall repairs", "0.7"},
       "storm.sum",
       {"--rate", "0.7", "--query", "sea wall repairs", "--average", "--condense", "storm.txt"}},
      {"Kernova_En",
       {"-n2", "storm.txt", "ferry.txt", "0.5"},
       "multidoc-ferry.sum",
       {"--rate", "0.5", "storm.txt", "ferry.txt"}},
      {"Kernova_En", {"-n2", "cats.txt", "mice.txt", "0"}, "multidoc-mice.sum", {"cats.txt", "mice.txt"}},
      {"Kernova_En", {"storm-crlf.txt", "0.5"}, "storm-crlf.sum", {"--rate", "0.5", "storm-crlf.txt"}},
      {"Kernova_Por", {"frio.txt", "0.5"}, "frio.sum", {"--lang", "pt", "--rate", "0.5", "frio.txt"}},
      {"Kernova_Por",
       {"-is", "frio.txt", "temperatura inverno", "0.6"},
       "frio.sum",
       {"--lang", "pt", "--condense", "--query", "temperatura inverno", "--rate", "0.6", "frio.txt"}},
      {"Kernova_Por",
       {"-n2", "gatos.txt", "frio.txt", "25"},
       "multidoc-frio.sum",
       {"--lang", "pt", "--words", "25", "gatos.txt", "frio.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(row_of(c.args));
    const std::string expected = reference(c.edition, c.program_args, c.extract);
    ASSERT_FALSE(expected.empty());
    // The programs' extracts are in the inputs' encoding.
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--output-encoding", "input"});
    const RunResult result = kernova(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(escape(result.out), escape(expected));
  }
}

// Standard input, "-", a named file and -o give the same bytes; -o leaves
// nothing else behind.
TEST_F(KernovaSummarizeTest, InputsAndOutputs) {
  const std::string text = sample("storm.txt");
  const RunResult from_file = kernova({"--rate", "0.6", "storm.txt"});
  ASSERT_EQ(from_file.status, 0);
  ASSERT_FALSE(from_file.out.empty());
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--rate", "0.6"}, {"--rate", "0.6", "-"}}) {
    SCOPED_TRACE(row_of(args));
    const RunResult from_input = kernova(args, text);
    EXPECT_EQ(from_input.status, 0);
    EXPECT_EQ(from_input.out, from_file.out);
  }
  const std::set<std::string> before = files_in(dir_.path());
  const RunResult to_file = kernova({"--rate", "0.6", "-o", "out.sum", "storm.txt"});
  EXPECT_EQ(to_file.status, 0);
  EXPECT_EQ(to_file.out, "");
  EXPECT_EQ(read_file(dir_ / "out.sum"), from_file.out);
  std::set<std::string> after = files_in(dir_.path());
  after.erase("out.sum");
  EXPECT_EQ(after, before);
  // Several texts with standard input among them, in order.
  const RunResult mixed = kernova({"cats.txt", "-"}, fixture("mice.txt"));
  const RunResult named = kernova({"cats.txt", "mice.txt"});
  EXPECT_EQ(mixed.status, 0);
  EXPECT_EQ(mixed.out, named.out);
}

// A UTF-8 text gives the extract of its ISO 8859-1 form: the characters
// beyond ISO 8859-1 come back where they were, with --condense too.
TEST_F(KernovaSummarizeTest, Utf8TextsSummarizeAsTheirLatin1Form) {
  struct Case {
    std::string sample;
    std::string edition;
    std::string replaced;     // ASCII bytes of the sample (no rule looks at them)
    std::string replacement;  // a character beyond ISO 8859-1
    std::vector<std::string> options;
    std::vector<std::string> program_options;
  } cases[] = {
      {"storm.txt", "Kernova_En", "'", "\xE2\x80\x99", {"--rate", "0.5"}, {}},
      {"storm.txt", "Kernova_En", ",", "\xF0\x9F\x98\x80", {"--condense", "--rate", "0.7"}, {"-is"}},
      {"ferry.txt", "Kernova_En", ",", "\xEF\xBC\x8C", {"--rate", "0.4"}, {}},
      {"frio.txt", "Kernova_Por", ",", "\xE2\x80\x94", {"--lang", "pt", "--condense", "--rate", "0.6"}, {"-is"}},
      {"frio.txt", "Kernova_Por", ",", "\xE2\x80\x94", {"--lang", "pt", "--rate", "0.3"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sample + " " + row_of(c.options));
    const std::string latin1 = sample(c.sample);
    ASSERT_NE(latin1.find(c.replaced), std::string::npos);
    ASSERT_EQ(latin1.find('\x80'), std::string::npos);
    // The program sees the byte 0x80 where the UTF-8 text has the character.
    write_file(dir_ / "stand-in.txt", replace_all(latin1, c.replaced, "\x80"));
    std::vector<std::string> program_args = c.program_options;
    program_args.push_back("stand-in.txt");
    program_args.push_back(c.options.back());
    const std::string expected =
        replace_all(to_utf8(reference(c.edition, program_args, "stand-in.sum")), "\xC2\x80", c.replacement);

    write_file(dir_ / "utf8.txt", replace_all(to_utf8(latin1), c.replaced, c.replacement));
    std::vector<std::string> args = c.options;
    args.push_back("utf8.txt");
    const RunResult result = kernova(args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(escape(result.out), escape(expected));
    args.insert(args.begin(), {"--encoding", "utf8"});
    EXPECT_EQ(kernova(args).out, result.out);
  }
}

// An ISO 8859-1 text summarized together with a UTF-8 one comes out in
// UTF-8 too: its accented bytes become characters, not stray bytes.
TEST_F(KernovaSummarizeTest, Latin1TextBesideAUtf8TextComesOutInUtf8) {
  write_file(dir_ / "latin1.txt", "Caf\xE9 com leite. Bom dia.\n");
  write_file(dir_ / "utf8.txt", "Ol\xC3\xA1 \xE2\x80\x9Cmundo\xE2\x80\x9D. Caf\xC3\xA9 bom.\n");
  struct Case {
    std::vector<std::string> options;
    std::string out;
  } cases[] = {
      {{"--lang", "pt"}, "Caf\xC3\xA9 com leite.\nBom dia.\nCaf\xC3\xA9 bom.\n"},
      {{"--lang", "pt", "--condense"}, "Caf\xC3\xA9 leite. \nBom dia. \nCaf\xC3\xA9 bom. \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(row_of(c.options));
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"latin1.txt", "utf8.txt"});
    const RunResult result = kernova(args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(escape(result.out), escape(c.out));
  }
}

// Characters are put back by position: a condensed sentence that drops
// the opening quote keeps the closing one, and a genuine U+0080 stays.
TEST_F(KernovaSummarizeTest, Utf8CharactersComeBackByPosition) {
  const std::string open = "\xE2\x80\x9C";
  const std::string close = "\xE2\x80\x9D";
  const std::string dash = "\xE2\x80\x94";
  const std::string text = "Cats chase a " + open + "mouse" + close + " today. Cats\xC2\x80 chase dogs" + dash +
                           " daily. Dogs sleep.\n";
  const RunResult plain = kernova({"--format", "tsv"}, text);
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(plain.out.find("\tCats chase a " + open + "mouse" + close + " today.\n"), std::string::npos)
      << plain.out;
  const RunResult condensed = kernova({"--condense", "--format", "tsv"}, text);
  EXPECT_EQ(condensed.status, 0) << condensed.err;
  EXPECT_NE(condensed.out.find("\tCats chase mouse" + close + " today. \n"), std::string::npos) << condensed.out;
  EXPECT_NE(condensed.out.find("\tCats\xC2\x80 chase dogs" + dash + " daily. \n"), std::string::npos)
      << condensed.out;
}

TEST_F(KernovaSummarizeTest, Encodings) {
  // ISO 8859-1 bytes that are not valid UTF-8 are read as ISO 8859-1 and
  const std::string latin1 = sample("frio.txt");
  // written back as they were with --output-encoding input.
  const RunResult automatic = kernova({"--lang", "pt", "--output-encoding", "input"}, latin1);
  EXPECT_EQ(automatic.status, 0);
  EXPECT_EQ(automatic.out,
            kernova({"--lang", "pt", "--encoding", "latin1", "--output-encoding", "input"}, latin1).out);
  EXPECT_NE(automatic.out, to_utf8(automatic.out));  // accented letters, one byte each
  // By default the output is UTF-8, the same as for the UTF-8 form.
  EXPECT_EQ(kernova({"--lang", "pt"}, latin1).out, to_utf8(automatic.out));
  EXPECT_EQ(kernova({"--lang", "pt"}, to_utf8(latin1)).out, to_utf8(automatic.out));
  // UTF-8 read as ISO 8859-1: each byte on its own.
  const RunResult forced = kernova({"--encoding", "latin1", "--output-encoding", "input"}, "Caf\xC3\xA9 au lait.\n");
  EXPECT_EQ(forced.out, "Caf\xC3\xA9 au lait.\n");
}

// json lists every sentence with what the text format shows; tsv the same.
TEST_F(KernovaSummarizeTest, Formats) {
  const std::string text = sample("storm.txt") + "A line with a\ttab, a \"quote\" and a back\\slash in caf\xE9.\n";
  write_file(dir_ / "story.txt", text);
  const RunResult extract = kernova({"--rate", "0.5", "story.txt"});
  const RunResult json = kernova({"--rate", "0.5", "--format", "json", "story.txt"});
  const RunResult tsv = kernova({"--rate", "0.5", "--format", "tsv", "story.txt"});
  const RunResult split = run(program("kernova"), {"split", "story.txt"}, dir_.path());
  for (const RunResult* result : {&extract, &json, &tsv, &split}) {
    EXPECT_EQ(result->status, 0);
    EXPECT_EQ(result->err, "");
  }
  const nlohmann::json parsed = nlohmann::json::parse(json.out);
  EXPECT_EQ(parsed["encoding"], "latin1");
  EXPECT_EQ(parsed["size_text"].get<std::int64_t>() / 2, parsed["size_extract"].get<std::int64_t>());
  EXPECT_LE(parsed["extract_words"].get<std::int64_t>(), parsed["size_extract"].get<std::int64_t>());
  EXPECT_GT(parsed["threshold"].get<double>(), 0.0);
  EXPECT_FALSE(parsed["gist_stems"].empty());

  std::string selected_text;
  std::string all_text;
  int gists = 0;
  std::int64_t selected_words = 0;
  std::string tsv_expected = "index\tinput\twords\tscore\tselected\tgist\tsentence\n";
  const nlohmann::json& sentences = parsed["sentences"];
  for (std::size_t i = 0; i < sentences.size(); ++i) {
    const nlohmann::json& s = sentences[i];
    EXPECT_EQ(s["index"], i);
    EXPECT_EQ(s["input"], 0);
    const std::string utf8 = s["text"];
    all_text += utf8 + "\n";
    if (s["selected"]) {
      selected_text += utf8 + "\n";
      selected_words += s["words"].get<std::int64_t>();
    }
    if (s["gist"]) {
      ++gists;
      EXPECT_TRUE(s["selected"]);
    }
    std::string score = nlohmann::json(s["score"].get<float>()).dump();
    if (score.ends_with(".0")) score.resize(score.size() - 2);
    tsv_expected += std::to_string(i) + "\t0\t" + std::to_string(s["words"].get<int>()) + "\t" + score + "\t" +
                    (s["selected"] ? "1" : "0") + "\t" + (s["gist"] ? "1" : "0") + "\t";
    tsv_expected += replace_all(replace_all(utf8, "\\", "\\\\"), "\t", "\\t") + "\n";
  }
  EXPECT_EQ(gists, 1);
  EXPECT_EQ(selected_words, parsed["extract_words"]);
  // JSON, text and TSV show ISO 8859-1 bytes as the characters of the same
  // codes.
  EXPECT_EQ(selected_text, extract.out);
  EXPECT_EQ(all_text, split.out);  // split writes UTF-8 too
  EXPECT_NE(all_text.find("\ttab, a \"quote\" and a back\\slash in caf\xC3\xA9."), std::string::npos);
  EXPECT_EQ(escape(tsv.out), escape(tsv_expected));

  // UTF-8 text stays UTF-8 in JSON, characters beyond ISO 8859-1 too.
  const RunResult utf8 = kernova({"--lang", "pt", "--format", "json"}, "A A\xC3\x87\xC3\x83O \xF0\x9F\x98\x80 terminou.\n");
  const nlohmann::json utf8_parsed = nlohmann::json::parse(utf8.out);
  EXPECT_EQ(utf8_parsed["encoding"], "utf8");
  EXPECT_EQ(utf8_parsed["sentences"][0]["text"], "A A\xC3\x87\xC3\x83O \xF0\x9F\x98\x80 terminou.");
  EXPECT_EQ(utf8_parsed["gist_stems"][0], "a\xC3\xA7\xC3\xA3");

  // No sentence at all.
  const RunResult empty = kernova({"--format", "json"}, "");
  EXPECT_EQ(empty.status, 0);
  EXPECT_TRUE(nlohmann::json::parse(empty.out)["sentences"].empty());
  EXPECT_EQ(kernova({}, "").out, "");
}

// A large text has its sentences spooled to a file with no name in the
// temporary folder; every format comes out as when no such file can be
// made (the sentences then held in memory), and nothing is left behind.
TEST_F(KernovaSummarizeTest, SpooledSentencesGiveTheSameOutput) {
  std::string text;
  for (int i = 0; text.size() < (std::size_t{3} << 19); ++i) {
    text += sample(i % 2 == 0 ? "storm.txt" : "ferry.txt") + "Part " + std::to_string(i) + " ends here.\n\n";
  }
  write_file(dir_ / "large.txt", replace_all(text, "storm", "st\xF6rm"));
  fs::create_directory(dir_ / "spool");
  const std::vector<std::vector<std::string>> rows = {
      {"--rate", "0.7"},
      {"--format", "json", "--condense", "--keep", "0.4"},
      {"--format", "jsonl", "--query", "ferry storm"},
      {"--format", "tsv", "--output-encoding", "input", "--sentences", "9"},
      {"--format", "html", "--average"},
      {"--unwrap", "--format", "json"},
  };
  for (std::vector<std::string> args : rows) {
    SCOPED_TRACE(row_of(args));
    args.insert(args.begin(), {"summarize", "large.txt", "-"});
    const auto with_folder = [&](const std::string& folder) {
      std::vector<std::string> env_args = {"TMPDIR=" + (dir_ / folder).string(), program("kernova").string()};
      env_args.insert(env_args.end(), args.begin(), args.end());
      return run("/usr/bin/env", env_args, dir_.path(), sample("frio.txt"));
    };
    const RunResult spooled = with_folder("spool");
    const RunResult held = with_folder("missing");
    EXPECT_EQ(spooled.status, 0) << spooled.err;
    EXPECT_GT(spooled.out.size(), 1000u);
    EXPECT_EQ(spooled.out, held.out);
    EXPECT_EQ(spooled.err, held.err);
    EXPECT_TRUE(files_in(dir_ / "spool").empty());
  }
}

// A large file named on the command line is mapped, not read; the same
// bytes on standard input are read. Both give the same summary, in ISO
// 8859-1 (read as it is), UTF-8 (read again to be decoded in place) and
// with CR LF, in every format (HTML reads the gaps from the mapped bytes).
// Given one core (--jobs 1), the run does on one thread what it does on
// two otherwise, with the same outcome.
TEST_F(KernovaSummarizeTest, ALargeFileByNameAsOnStandardInput) {
  std::string latin1;
  for (int i = 0; latin1.size() < (std::size_t{3} << 19); ++i) {
    latin1 += sample(i % 2 == 0 ? "storm.txt" : "ferry.txt") + "Part " + std::to_string(i) + " ends here.\n\n";
  }
  latin1 = replace_all(latin1, "storm", "st\xF6rm");
  const std::string texts[] = {latin1, replace_all(replace_all(latin1, "\xF6", "\xC3\xB6"), "Part", "\xE2\x80\x9CPart"),
                               replace_all(latin1, "\n", "\r\n")};
  const std::vector<std::vector<std::string>> rows = {
      {"--rate", "0.7"},
      {"--format", "json", "--condense", "--keep", "0.4"},
      {"--format", "tsv", "--output-encoding", "input", "--sentences", "9"},
      {"--format", "html", "--average"},
  };
  for (const std::string& text : texts) {
    write_file(dir_ / "large.txt", text);
    for (const std::vector<std::string>& row : rows) {
      SCOPED_TRACE(row_of(row) + " " + escape(text.substr(0, 40)));
      std::vector<std::string> named = row;
      named.push_back("large.txt");
      std::vector<std::string> piped = row;
      piped.push_back("-");
      const RunResult by_name = kernova(named);
      const RunResult by_pipe = kernova(piped, text);
      std::vector<std::string> one_core = named;
      one_core.insert(one_core.begin(), {"--jobs", "1"});
      const RunResult on_one_core = kernova(one_core);
      ASSERT_EQ(by_name.status, 0) << by_name.err;
      EXPECT_GT(by_name.out.size(), 1000u);
      const std::string piped_out = replace_all(replace_all(by_pipe.out, "\"name\": \"-\"", "\"name\": \"large.txt\""),
                                                "standard input", "large.txt");
      EXPECT_EQ(by_name.out, piped_out);
      EXPECT_EQ(by_name.err, by_pipe.err);
      EXPECT_EQ(on_one_core.out, by_name.out);
      EXPECT_EQ(on_one_core.err, by_name.err);
      EXPECT_EQ(on_one_core.status, 0);
    }
  }
}

// Under a file size limit (ulimit -f) only what goes past it fails: a large
// text's sentences, which no longer fit a temporary file, are summarized in
// memory, and an output too large for the limit is reported and not left
// behind, where the signal the limit raises used to end the run.
TEST_F(KernovaSummarizeTest, AFileSizeLimitFailsOnlyTheWritesPastIt) {
  std::string text;
  for (int i = 0; text.size() < (std::size_t{3} << 19); ++i) {
    text += sample(i % 2 == 0 ? "storm.txt" : "ferry.txt") + "Part " + std::to_string(i) + " ends here.\n\n";
  }
  write_file(dir_ / "large.txt", text);
  fs::create_directory(dir_ / "spool");
  const auto limited = [&](const std::string& args) {
    return run("/bin/sh",
               {"-c", "ulimit -f 64; TMPDIR=spool exec \"$0\" summarize --rate 0.7 large.txt " + args,
                program("kernova").string()},
               dir_.path());
  };
  const RunResult free_run = kernova({"--rate", "0.7", "large.txt"});
  ASSERT_EQ(free_run.status, 0) << free_run.err;
  ASSERT_GT(free_run.out.size(), std::size_t{64} << 10);
  const RunResult to_stdout = limited("");
  EXPECT_EQ(to_stdout.status, 0) << to_stdout.err;
  EXPECT_TRUE(to_stdout.out == free_run.out);
  const std::set<std::string> before = files_in(dir_.path());
  const RunResult to_file = limited("-o large.sum");
  EXPECT_EQ(to_file.status, 1);
  EXPECT_EQ(to_file.err, "kernova: can not write large.sum: File too large\n");
  EXPECT_EQ(files_in(dir_.path()), before);
  EXPECT_TRUE(files_in(dir_ / "spool").empty());
}

// Hard-wrapped paragraphs: with --wrap lines every line end ends a
// sentence; with --unwrap the summary is that of the joined paragraphs.
TEST_F(KernovaSummarizeTest, Unwrap) {
  const std::string wrapped = "The storm hit the harbour\ntown at noon. The harbour\nwall broke.\n\n"
                              "Boats in the harbour\nsank in the storm.\n";
  const std::string joined = "The storm hit the harbour town at noon. The harbour wall broke.\n\n"
                             "Boats in the harbour sank in the storm.\n";
  const RunResult unwrapped = kernova({"--unwrap", "--format", "json"}, wrapped);
  EXPECT_EQ(unwrapped.status, 0);
  EXPECT_EQ(nlohmann::json::parse(unwrapped.out)["sentences"],
            nlohmann::json::parse(kernova({"--format", "json"}, joined).out)["sentences"]);
  EXPECT_EQ(nlohmann::json::parse(unwrapped.out)["sentences"].size(), 3u);
  EXPECT_EQ(nlohmann::json::parse(kernova({"--format", "json", "--wrap", "lines"}, wrapped).out)["sentences"].size(),
            6u);
}

TEST_F(KernovaSummarizeTest, Failures) {
  fs::create_directory(dir_ / "folder");
  const std::string hint = "Run 'kernova summarize --help' for usage.\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"--rate", "half"}, 2, "kernova: --rate: 'half' is not a number\n" + hint},
      {{"--keep", "0"}, 2, "kernova: --keep: '0' is not a decimal number above 0 and at most 1\n" + hint},
      {{"--keep", "1.5"}, 2, "kernova: --keep: '1.5' is not a decimal number above 0 and at most 1\n" + hint},
      {{"--words", "-3"}, 2, "kernova: --words: '-3' is not a number of words\n" + hint},
      {{"--rate", "0.5", "--keep", "0.5"}, 2, "kernova: --rate and --keep cannot be used together\n" + hint},
      {{"--each", "--jobs", "0", "storm.txt"},
       2,
       "kernova: --jobs: '0' is not a number of jobs (1 or more)\n" + hint},
      {{"--jobs", "0", "storm.txt"},
       2,
       "kernova: --jobs: '0' is not a number of jobs (1 or more)\n" + hint},
      {{"--each"}, 2, "kernova: --each needs the names of the files to summarize\n" + hint},
      {{"--each", "-"}, 2, "kernova: --each cannot read standard input\n" + hint},
      {{"--each", "-o", "x", "storm.txt"}, 2, "kernova: --output and --each cannot be used together\n" + hint},
      {{"--format", "xml"}, 2, "kernova: unknown format 'xml' (known: text, json, tsv, jsonl, html)\n" + hint},
      {{"--encoding", "ucs2"}, 2, "kernova: unknown encoding 'ucs2' (known: auto, latin1, utf8, utf16)\n" + hint},
      {{"--lang", "fr"}, 2, "kernova: unknown language 'fr' (known: auto, en, pt)\n" + hint},
      {{"--bogus"}, 2, "kernova: unknown option '--bogus'\n" + hint},
      {{"missing.txt"}, 1, "kernova: can not open missing.txt: No such file or directory\n"},
      {{"folder"}, 1, "kernova: can not read folder: Is a directory\n"},
      {{"--encoding", "utf8", "frio.txt"}, 1, "kernova: frio.txt: not valid UTF-8 (byte 80)\n"},
      {{"--encoding", "utf8", "--query", "inverno \xE9", "storm.txt"},
       1,
       "kernova: the query is not valid UTF-8 (byte 9)\n"},
      {{"-o", "no-such-folder/out.sum", "storm.txt"},
       1,
       "kernova: can not write no-such-folder/out.sum: No such file or directory\n"},
      {{"-o", "storm.txt", "storm.txt"}, 1, "kernova: storm.txt would overwrite an input\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(row_of(c.args));
    const RunResult result = kernova(c.args, "Some text.\n");
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
  EXPECT_EQ(read_file(dir_ / "storm.txt"), sample("storm.txt"));
}

TEST_F(KernovaSummarizeTest, HelpAndVersion) {
  const RunResult help = run(program("kernova"), {"summarize", "--help"}, dir_.path());
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--lang", "--rate", "--keep", "--words", "--query", "--condense", "--average", "--each",
                             "--jobs", "--output-dir", "--format", "--unwrap", "--encoding", "-o,--output"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const RunResult version = run(program("kernova"), {"--version"}, dir_.path());
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("kernova ")) << version.out;
}

// --each: every file on its own, as one run on it alone would give it,
// whatever the number of jobs; a file that fails does not stop the others.
TEST_F(KernovaSummarizeTest, Each) {
  fs::create_directory(dir_ / "sub");
  std::vector<std::string> inputs;
  // English and Portuguese in turn: a thread goes from one language's
  // texts to the other's and back.
  const std::string texts[] = {sample("storm.txt"), sample("frio.txt"), sample("ferry.txt"), fixture("cats.txt")};
  for (int i = 0; i < 12; ++i) {
    const std::string name = (i % 4 == 3 ? "sub/text" : "text") + std::to_string(i) + ".v1.txt";
    write_file(dir_ / name, texts[i % 4] + "Copy number " + std::to_string(i) + " ends here.\n");
    inputs.push_back(name);
  }
  auto single = [&](const std::string& input, const std::vector<std::string>& options) {
    std::vector<std::string> args = options;
    args.push_back(input);
    const RunResult result = kernova(args);
    EXPECT_EQ(result.status, 0);
    return result.out;
  };
  std::vector<std::string> args = {"--each", "--jobs", "3", "--rate", "0.5"};
  args.insert(args.end(), inputs.begin(), inputs.end());
  RunResult result = kernova(args);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out + result.err, "");
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    const std::string sum = input.substr(0, input.size() - 4) + ".sum";  // text0.v1.sum
    EXPECT_EQ(read_file(dir_ / sum), single(input, {"--rate", "0.5"}));
  }

  // Into a folder, as JSON, with a missing file and an input that its own
  // summary would replace among the others.
  fs::create_directory(dir_ / "out");
  write_file(dir_ / "old.json", sample("storm.txt"));
  args = {"--each", "--jobs", "4", "--format", "json", "--output-dir", "out", "missing.txt", "old.json"};
  args.insert(args.end(), inputs.begin(), inputs.end());
  result = kernova(args);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "kernova: can not open missing.txt: No such file or directory\n");
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    const std::string name = fs::path(input).filename().string();
    EXPECT_EQ(read_file(dir_ / "out" / (name.substr(0, name.size() - 4) + ".json")),
              single(input, {"--format", "json"}));
  }
  EXPECT_TRUE(fs::exists(dir_ / "out" / "old.json"));

  // An output that is an input is a bad command line: nothing is written.
  result = kernova({"--each", "--format", "json", "text0.v1.txt", "old.json"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "kernova: old.json: its summary old.json would overwrite it\n");
  EXPECT_EQ(read_file(dir_ / "old.json"), sample("storm.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "text0.v1.json"));
  write_file(dir_ / "again.sum", "x");
  result = kernova({"--each", "again.sum"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "kernova: again.sum: its summary again.sum would overwrite it\n");
  EXPECT_EQ(read_file(dir_ / "again.sum"), "x");
  // No temporary file is left anywhere.
  for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
    EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
  }
}

}  // namespace
}  // namespace kernova::testing
