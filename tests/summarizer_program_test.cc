// Kernova_En and Kernova_Por run for real, each time in a fresh folder:
// their extracts, messages, exit statuses and the files they leave.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace kernova::testing {
namespace {

namespace fs = std::filesystem;

// Fixture for running the built programs: each test object gets its own TempDir as working folder,
// holding a.txt (the cats fixture) and b.txt (the mice fixture) before the test body runs.
class SummarizerProgramTest : public ::testing::Test {
 protected:
  // Tests that compare the whole folder listing count on exactly these two inputs being present at
  // the start.
  void SetUp() override {
    write_file(dir_ / "a.txt", fixture("cats.txt"));
    write_file(dir_ / "b.txt", fixture("mice.txt"));
  }
  // Runs the chosen edition with dir_ as working folder, so relative input names, extracts and the
  // _ready_.tmp marker all resolve inside the temporary folder; the English edition is the
  // default.
  RunResult kernova(const std::vector<std::string>& args, const std::string& edition = "Kernova_En") {
    return run(program(edition), args, dir_.path());
  }
  TempDir dir_;
};

// Cats and mice: over a.txt alone the scores are 6 6 2 4 (threshold 4.5);
// over a.txt and b.txt 8 8 2 5 3 7 (threshold 5.5).
TEST_F(SummarizerProgramTest, CommandLines) {
  // extract_name is the one file each case expects to appear beside the inputs, next to the
  // marker.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string extract_name;
    std::string extract;
  };
  // Worked example for "generic": over a.txt the threshold is (6+6+2+4)/4 = 4.5, so only the two
  // sentences scoring 6 pass it. With the query "dogs", the matching sentence becomes the gist and
  // its score is raised above the highest score. A rate of 1 or more is a word budget, and the
  // gist is kept even when it alone exceeds that budget.
  const Case cases[] = {
      {"generic", {"a.txt", "0.3"}, "a.sum", "Cats chase mice.\nDogs chase cats.\n"},
      {"a rate that leaves room for one sentence", {"a.txt", "0.5"}, "a.sum", "Cats chase mice.\n"},
      {"-is and -ak: averages 2 2 1 2, the last of the three 2s goes",
       {"-is", "-ak", "a.txt", "0.3"},
       "a.sum",
       "Cats chase mice. \nDogs chase cats. \n"},
      {"query: its sentence is raised above all and outlasts the others",
       {"a.txt", "dogs", "0.5"},
       "a.sum",
       "Dogs chase cats.\n"},
      {"two texts together",
       {"-n2", "a.txt", "b.txt", "0.3"},
       "multidoc-b.sum",
       "Cats chase mice.\nDogs chase cats.\nCats and dogs wait.\n"},
      {"-n1 is one text", {"-n1", "a.txt", "0.3"}, "a.sum", "Cats chase mice.\nDogs chase cats.\n"},
      {"query, then a rate that is no number: rate 0, nothing trimmed",
       {"a.txt", "sleep", "if", "0.3"},
       "a.sum",
       "Cats chase mice.\nDogs chase cats.\nThe cat sleeps.\n"},
      {"a negative rate: the gist sentence alone",
       {"-n2", "a.txt", "b.txt", "-1"},
       "multidoc-b.sum",
       "Cats chase mice.\n"},
      {"a rate of 1 word: the gist sentence alone, above the limit",
       {"a.txt", "1"},
       "a.sum",
       "Cats chase mice.\n"},
  };
  // Every valid command line must exit 0, print nothing and leave exactly the inputs, one extract
  // and an empty marker.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult result = kernova(c.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(files_in(dir_.path()),
              (std::set<std::string>{"a.txt", "b.txt", c.extract_name, "_ready_.tmp"}));
    EXPECT_EQ(read_file(dir_ / c.extract_name), c.extract);
    EXPECT_EQ(read_file(dir_ / "_ready_.tmp"), "");
    // Both outputs are removed so the next case's listing check starts again from just a.txt and
    // b.txt; otherwise a.sum from one case would show up beside multidoc-b.sum in another.
    fs::remove(dir_ / c.extract_name);
    fs::remove(dir_ / "_ready_.tmp");
  }
}

// Command lines with no rate, too few inputs for their -n count, or an -n value that is missing,
// not a number, zero or negative all end with status 1 and exactly the usage text on the output.
TEST_F(SummarizerProgramTest, ShortCommandLinesPrintTheUsage) {
  const std::vector<std::vector<std::string>> command_lines = {
      {},
      {"a.txt"},
      {"-is", "a.txt"},
      {"-is", "-ak", "a.txt"},
      {"-n2", "a.txt", "b.txt"},
      {"-n3", "a.txt", "b.txt", "0.3"},
      {"-n", "a.txt", "0.3"},
      {"-nx", "a.txt", "0.3"},
      {"-n0", "a.txt", "0.3"},
      {"-n-2", "a.txt", "b.txt", "0.3"},
  };
  for (const std::vector<std::string>& args : command_lines) {
    std::string trace;
    // Each argument is bracketed so that empty command lines and spacing are visible in a failure
    // trace.
    for (const std::string& arg : args) trace.append("[").append(arg).append("] ");
    SCOPED_TRACE(trace);
    const RunResult result = kernova(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, kSummarizerUsage);
    // Nothing was split, written or marked.
    EXPECT_EQ(files_in(dir_.path()), (std::set<std::string>{"a.txt", "b.txt"}));
  }
}

// Failing runs must exit 1, print exactly the expected error lines and leave every prepared file
// as it was, with no sentence file, extract or marker added.
TEST_F(SummarizerProgramTest, Failures) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string out;
  };
  // A directory given as an input must fail the same way as a missing file.
  fs::create_directory(dir_ / "folder");
  // A leftover sentence file whose text is missing; the run must not fall back to reading it.
  write_file(dir_ / "gone.txt.seg", "A sentence file from an earlier run.\n");
  write_file(dir_ / "notes.sum", "My own notes.\n");
  write_file(dir_ / "link.sum", "More notes.\n");
  // link.txt points at link.sum, so the extract name derived from link.txt is the input's own
  // target; the overwrite check has to compare the files reached, not just their names.
  fs::create_symlink("link.sum", dir_ / "link.txt");
  // x.txt.seg is an input in its own right, and splitting x.txt in the same run would write over
  // it.
  write_file(dir_ / "x.txt.seg", "Not a sentence file but a text of its own.\n");
  // Directories appear in files_in listings with a trailing slash, as "folder/" shows.
  const std::set<std::string> prepared = {"folder/",  "gone.txt.seg", "notes.sum",
                                          "link.sum", "link.txt",     "x.txt.seg"};
  const Case cases[] = {
      {"missing input: the splitter's message, then ours",
       {"nofile.txt", "0.3"},
       "\tERROR: can not open file nofile.txt\n\tERROR: can not open nofile.txt.seg\n"},
      {"a folder as input",
       {"folder", "0.3"},
       "\tERROR: can not open file folder\n\tERROR: can not open folder.seg\n"},
      {"an old sentence file is never read when the splitter fails",
       {"gone.txt", "0.3"},
       "\tERROR: can not open file gone.txt\n\tERROR: can not open gone.txt.seg\n"},
      {"the second of two inputs missing",
       {"-n2", "a.txt", "nofile", "0.3"},
       "\tERROR: can not open file nofile\n\tERROR: can not open nofile.seg\n"},
      {"-ak before -is: -is is the input",
       {"-ak", "-is", "a.txt", "0.3"},
       "\tERROR: can not open file -is\n\tERROR: can not open -is.seg\n"},
      {"the extract would replace its input",
       {"notes.sum", "0.3"},
       "\tERROR: extract notes.sum would overwrite its input\n"},
      {"the extract would replace its input, reached through a link",
       {"link.txt", "0.3"},
       "\tERROR: extract link.sum would overwrite its input\n"},
      {"a sentence file would replace another input",
       {"-n2", "x.txt", "x.txt.seg", "0.3"},
       "\tERROR: sentence file x.txt.seg would overwrite an input\n"},
  };
  // Output is compared through escape so that the tab and newline bytes in the error lines are
  // visible when a case fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult result = kernova(c.args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(escape(result.out), escape(c.out));
    // The listing must equal the prepared files plus the fixture inputs, so any file created by a
    // failing run fails the case.
    std::set<std::string> expected = prepared;
    expected.insert({"a.txt", "b.txt"});
    EXPECT_EQ(files_in(dir_.path()), expected);
  }
  // After all the cases, each prepared file still holds its original bytes: nothing was
  // overwritten, truncated or removed.
  EXPECT_EQ(read_file(dir_ / "gone.txt.seg"), "A sentence file from an earlier run.\n");
  EXPECT_EQ(read_file(dir_ / "notes.sum"), "My own notes.\n");
  EXPECT_EQ(read_file(dir_ / "link.sum"), "More notes.\n");
  EXPECT_EQ(read_file(dir_ / "x.txt.seg"), "Not a sentence file but a text of its own.\n");
}

// A directory named a.sum blocks the extract; the run must stop before creating the marker, and
// must also remove the a.txt.seg it split.
TEST_F(SummarizerProgramTest, ExtractOrMarkerThatCannotBeCreated) {
  fs::create_directory(dir_ / "a.sum");
  RunResult result = kernova({"a.txt", "0.3"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(escape(result.out), escape("\tERROR: can not create a.sum\n"));
  // No marker, no half-written file, no sentence file left behind.
  EXPECT_EQ(files_in(dir_.path()), (std::set<std::string>{"a.txt", "b.txt", "a.sum/"}));
  fs::remove(dir_ / "a.sum");

  // With the marker blocked instead, the extract is still written in full before the marker fails.
  // This shows that the extract is written first and the marker last.
  fs::create_directory(dir_ / "_ready_.tmp");
  result = kernova({"a.txt", "0.3"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(escape(result.out), escape("\tERROR: can not create _ready_.tmp\n"));
  EXPECT_EQ(read_file(dir_ / "a.sum"), "Cats chase mice.\nDogs chase cats.\n");
}

// The old extract is longer than the new one, so matching the new text exactly shows that the file
// is replaced rather than written over in place with old bytes left at the end.
TEST_F(SummarizerProgramTest, ReplacesEarlierExtractsAndMarkers) {
  write_file(dir_ / "a.sum", "An extract from an earlier run, longer than the new one.\n");
  write_file(dir_ / "_ready_.tmp", "left over");
  const RunResult result = kernova({"a.txt", "0.5"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file(dir_ / "a.sum"), "Cats chase mice.\n");
  EXPECT_EQ(read_file(dir_ / "_ready_.tmp"), "");
}

// Empty and whitespace-only inputs yield no sentences at all; the run still succeeds, even with a
// query, and writes an empty extract and the marker.
TEST_F(SummarizerProgramTest, InputWithoutSentences) {
  write_file(dir_ / "empty.txt", "");
  write_file(dir_ / "blank.txt", "  \n\t\n");
  for (const char* input : {"empty.txt", "blank.txt"}) {
    SCOPED_TRACE(input);
    const RunResult result = kernova({input, "dogs", "0.3"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    // The first five characters of each name ("empty", "blank") give the stem of the extract name.
    const std::string extract = std::string(input, 5) + ".sum";
    EXPECT_EQ(read_file(dir_ / extract), "");
    EXPECT_TRUE(fs::exists(dir_ / "_ready_.tmp"));
  }
}

// Extract names: only a final extension is replaced by .sum, a dot in a folder name is not taken
// as one, and a name with no extension gets .sum added. ".profile" becomes ".sum", and a
// multi-document run writes multidoc- plus the last input's stem, in that input's folder.
TEST_F(SummarizerProgramTest, ExtractNames) {
  struct Case {
    std::vector<std::string> inputs;  // each holds cats.txt
    std::vector<std::string> args;
    std::string extract;
  };
  const Case cases[] = {
      {{"report.2007.txt"}, {"report.2007.txt", "0.3"}, "report.2007.sum"},
      {{".profile"}, {".profile", "0.3"}, ".sum"},
      {{"texts.old/notes"}, {"texts.old/notes", "0.3"}, "texts.old/notes.sum"},
      {{"docs/a.txt", "docs/b.txt"}, {"-n2", "docs/a.txt", "docs/b.txt", "0.3"}, "docs/multidoc-b.sum"},
      {{"my notes; touch hacked $(touch hacked2) `touch hacked3` | touch hacked4.txt"},
       {"my notes; touch hacked $(touch hacked2) `touch hacked3` | touch hacked4.txt", "0.3"},
       "my notes; touch hacked $(touch hacked2) `touch hacked3` | touch hacked4.sum"},
      {{std::string(200, 'n') + ".txt"},
       {std::string(200, 'n') + ".txt", "0.3"},
       std::string(200, 'n') + ".sum"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extract);
    // Each case uses its own folder, because the fixture's a.txt and b.txt would spoil the exact
    // listing.
    TempDir dir;
    // For the name full of shell metacharacters, the exact listing also shows that no extra files
    // were created by the run.
    std::set<std::string> expected = {c.extract, "_ready_.tmp"};
    for (const std::string& input : c.inputs) {
      fs::create_directories((dir / input).parent_path());
      write_file(dir / input, fixture("cats.txt"));
      expected.insert(input);
      // Every ancestor folder of an input is added with a trailing slash; for example
      // "texts.old/notes" adds "texts.old/".
      for (fs::path folder = fs::path(input).parent_path(); !folder.empty(); folder = folder.parent_path()) {
        expected.insert(folder.string() + "/");
      }
    }
    const RunResult result = run(program("Kernova_En"), c.args, dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(files_in(dir.path()), expected);
    EXPECT_TRUE(fs::is_regular_file(dir / c.extract));
  }
}

// For an absolute input name, the extract is written beside the input. The other folder ends up
// with only the input and the extract, so no sentence file is left there and no marker is written
// there.
TEST_F(SummarizerProgramTest, AbsoluteInputNamesWriteBesideTheInput) {
  TempDir elsewhere;
  write_file(elsewhere / "far.txt", fixture("cats.txt"));
  const RunResult result = kernova({(elsewhere / "far.txt").string(), "0.5"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file(elsewhere / "far.sum"), "Cats chase mice.\n");
  EXPECT_EQ(files_in(elsewhere.path()), (std::set<std::string>{"far.txt", "far.sum"}));
  // The marker goes to the working folder.
  EXPECT_TRUE(fs::exists(dir_ / "_ready_.tmp"));
}

// The length 35 keeps the NUL inside the literal: "Cats\rchase mi\0ce." is 17 bytes and the rest
// of the first line is 18 bytes. Likewise, 18 keeps the first sentence plus its newline. At rate 0
// the middle sentence (score 6) falls below the threshold of 20/3, which is about 6.67, and drops
// out.
TEST_F(SummarizerProgramTest, BytesPassThroughUnchanged) {
  // A lone CR and a NUL end words and stay in their sentence; a word of any
  // length is a word. Scores 7 6 7, threshold 20 / 3.
  const std::string long_word(3000, 'w');
  const std::string text =
      std::string("Cats\rchase mi\0ce. Dogs chase cats.\n", 35) + long_word + " cats " + long_word + ".\n";
  write_file(dir_ / "odd.txt", text);
  const RunResult result = kernova({"odd.txt", "0"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(escape(read_file(dir_ / "odd.sum")),
            escape(std::string("Cats\rchase mi\0ce.\n", 18) + long_word + " cats " + long_word + ".\n"));
}

// A large sentence file is read from the open file, a small one whole; a
// run of many large inputs keeps sentence files open only in the lower half
// of the descriptors it may have and reads the others whole, with the same
// extract.
TEST_F(SummarizerProgramTest, ManyLargeInputsWithFewDescriptors) {
  std::vector<std::string> args = {"-n9"};
  // The texts come from a linear congruential step with a fixed seed, so every run builds the same
  // bytes.
  std::uint32_t seed = 11;
  for (int i = 0; i < 9; ++i) {
    std::string text;
    while (text.size() < (std::size_t{1} << 20) + 4096) {  // a sentence file of over 1 MiB
      seed = seed * 1103515245u + 12345u;
      // About one sentence in three starts with "The harbour", so sentences share words and their
      // stems repeat.
      text += seed % 3 == 0 ? "The harbour" : "Boats";
      for (std::uint32_t w = 0; w < 2 + seed % 7; ++w) {
        text += ' ';
        // Each word is the number x written in base 26 with letters, least significant first; x
        // stays below 26^3, so a word has at most three letters.
        for (std::uint32_t x = (seed >> 9) % 3000 + w; x > 0; x /= 26) text += static_cast<char>('a' + x % 26);
      }
      text += ".\n";
    }
    const std::string name = "large" + std::to_string(i) + ".txt";
    write_file(dir_ / name, text);
    args.push_back(name);
  }
  // A high rate of 0.9 leaves a small budget relative to each text; the extract still has to
  // exceed 100000 bytes, so the limited run must really read every input.
  args.push_back("0.9");
  const RunResult unlimited = kernova(args);
  ASSERT_EQ(unlimited.status, 0) << unlimited.out;
  const std::string extract = read_file(dir_ / "multidoc-large8.sum");
  EXPECT_GT(extract.size(), 100000u);
  fs::remove(dir_ / "multidoc-large8.sum");
  // 12 descriptors: at most 6 sentence files (fewer when the run is
  // given descriptors) stay open, the others are read whole.
  std::vector<std::string> limited = {"-c", "ulimit -n 12 && exec \"$0\" \"$@\"", program("Kernova_En").string()};
  limited.insert(limited.end(), args.begin(), args.end());
  const RunResult result = run("/bin/sh", limited, dir_.path());
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(read_file(dir_ / "multidoc-large8.sum"), extract);
  // Neither run may leave a sentence file behind, however it was read.
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(fs::exists(dir_ / ("large" + std::to_string(i) + ".txt.seg")));
}

// Where the splitter comes from: beside the summarizer, else from PATH.
class SummarizerSplitterLookupTest : public SummarizerProgramTest {
 protected:
  // Sets up three copies of the summarizer (the built one, one alone, one beside a splitter that
  // cannot run) and scripts named CLAVER_En that the lookup might find.
  void SetUp() override {
    SummarizerProgramTest::SetUp();
    // PATH is saved because the cases replace it with setenv, and TearDown puts it back.
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    // A copy of the summarizer without a splitter beside it.
    fs::create_directory(dir_ / "alone");
    fs::copy_file(program("Kernova_En"), dir_ / "alone" / "Kernova_En");
    // A stand-in splitter that writes one sentence, and one that fails
    // after writing.
    fs::create_directories(dir_ / "fake" / "good");
    fs::create_directories(dir_ / "fake" / "bad");
    // The good script writes one sentence to the input name plus .seg and exits 0. The bad one
    // writes too but exits 3, so its output must not be used.
    write_file(dir_ / "fake" / "good" / "CLAVER_En",
               "#!/bin/sh\nprintf 'Stand-in sentence.\\n' > \"$1.seg\"\n");
    write_file(dir_ / "fake" / "bad" / "CLAVER_En", "#!/bin/sh\nprintf 'Half.\\n' > \"$1.seg\"\nexit 3\n");
    for (const char* which : {"good", "bad"}) {
      // owner_all gives the scripts execute permission; without it they could not be run from
      // PATH.
      fs::permissions(dir_ / "fake" / which / "CLAVER_En", fs::perms::owner_all);
    }
    // A copy with a splitter beside it that cannot be run, and a stand-in
    // in the working folder that only a relative PATH entry would find.
    fs::create_directory(dir_ / "blocked");
    fs::copy_file(program("Kernova_En"), dir_ / "blocked" / "Kernova_En");
    write_file(dir_ / "blocked" / "CLAVER_En", "#!/bin/sh\nprintf 'Blocked.\\n' > \"$1.seg\"\n");
    // Read and write only: this splitter exists beside the program but cannot be executed.
    fs::permissions(dir_ / "blocked" / "CLAVER_En", fs::perms::owner_read | fs::perms::owner_write);
    // This copy in the working folder would be found only if an empty or relative PATH entry were
    // searched against the working folder.
    fs::copy_file(dir_ / "fake" / "good" / "CLAVER_En", dir_ / "CLAVER_En");
  }
  // Restores PATH for whatever runs later in the same test process.
  void TearDown() override { setenv("PATH", saved_path_.c_str(), 1); }

  std::string saved_path_;
};

// Lookup order: a splitter beside the program wins whatever PATH holds. PATH is used only when
// none is there, and only its absolute entries count. A splitter that fails or cannot run ends
// with the sentence file error and status 1.
TEST_F(SummarizerSplitterLookupTest, BesideTheProgramFirstThenOnThePath) {
  struct Case {
    const char* name;
    const char* copy;  // the folder of the copy of the summarizer run, or null
    std::string path;
    int status;
    std::string out;
    std::string extract;  // empty: no extract
  };
  const Case cases[] = {
      {"beside the program, whatever PATH holds", nullptr, (dir_ / "fake" / "good").string(), 0, "",
       "Cats chase mice.\nDogs chase cats.\n"},
      {"from PATH", "alone", (dir_ / "fake" / "good").string(), 0, "", "Stand-in sentence.\n"},
      {"the real one from PATH", "alone", program("CLAVER_En").parent_path().string(), 0, "",
       "Cats chase mice.\nDogs chase cats.\n"},
      {"nowhere", "alone", (dir_ / "fake").string(), 1, "\tERROR: can not open a.txt.seg\n", ""},
      {"a splitter that fails", "alone", (dir_ / "fake" / "bad").string(), 1,
       "\tERROR: can not open a.txt.seg\n", ""},
      {"one beside that cannot run is the error, not a reason to look on PATH", "blocked",
       (dir_ / "fake" / "good").string(), 1, "\tERROR: can not open a.txt.seg\n", ""},
      {"an empty PATH is not the working folder", "alone", "", 1, "\tERROR: can not open a.txt.seg\n", ""},
      {"nor are empty and relative entries", "alone", "::.:fake/good", 1, "\tERROR: can not open a.txt.seg\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setenv("PATH", c.path.c_str(), 1);
    // A null copy means running the built program, which has the real splitter beside it.
    const fs::path summarizer = c.copy != nullptr ? dir_ / c.copy / "Kernova_En" : program("Kernova_En");
    const RunResult result = run(summarizer, {"a.txt", "0.3"}, dir_.path());
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(escape(result.out), escape(c.out));
    // An empty expected extract means a failed run: neither the extract nor the marker may exist.
    // A successful run must also have removed a.txt.seg.
    if (c.extract.empty()) {
      EXPECT_FALSE(fs::exists(dir_ / "a.sum"));
      EXPECT_FALSE(fs::exists(dir_ / "_ready_.tmp"));
    } else {
      EXPECT_EQ(read_file(dir_ / "a.sum"), c.extract);
      EXPECT_TRUE(fs::exists(dir_ / "_ready_.tmp"));
      EXPECT_FALSE(fs::exists(dir_ / "a.txt.seg"));
    }
    // Cleanup after every case, so each starts with only the fixture inputs and the prepared
    // folders and scripts.
    fs::remove(dir_ / "a.sum");
    fs::remove(dir_ / "_ready_.tmp");
    fs::remove(dir_ / "a.txt.seg");
  }
}

// Runs the Portuguese edition through the same command line: scoring with its stopwords and stems,
// -is condensing, query choice and the shared usage text.
TEST_F(SummarizerProgramTest, PortugueseEdition) {
  // "o", "e" and "os" are stopwords; "gato" and "gatos" share a stem, so
  // the first two sentences score 3 each against 1 (threshold 7 / 3).
  write_file(dir_ / "gatos.txt", fixture("gatos.txt"));
  RunResult result = kernova({"gatos.txt", "0"}, "Kernova_Por");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(read_file(dir_ / "gatos.sum"), "O gato e o peixe.\nOs gatos dormem.\n");
  // With -is and the query "chove", the matching sentence is condensed. A trailing space appears
  // after its final period, as in the English -is case.
  result = kernova({"-is", "gatos.txt", "chove", "0"}, "Kernova_Por");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file(dir_ / "gatos.sum"), "Chove. \n");
  EXPECT_EQ(files_in(dir_.path()),
            (std::set<std::string>{"a.txt", "b.txt", "gatos.txt", "gatos.sum", "_ready_.tmp"}));
  // A query picks the sentence closest to it, accented stems included:
  // organiza\347\343o and organiza\347\365es share the stem organiz, and the
  // shorter first sentence has the higher cosine. A negative rate keeps the
  // gist sentence alone.
  write_file(dir_ / "frio.txt",
             "O frio chegou cedo.\nA organiza\347\343o cresceu muito.\n"
             "As organiza\347\365es sofreram com o frio.\n");
  // Rate -1 skips selection entirely, so only the query's gist sentence is marked.
  result = kernova({"frio.txt", "organiza\347\365es", "-1"}, "Kernova_Por");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file(dir_ / "frio.sum"), "A organiza\347\343o cresceu muito.\n");
  // The query files are removed again so the folder holds what it held before this step.
  std::filesystem::remove(dir_ / "frio.txt");
  std::filesystem::remove(dir_ / "frio.sum");
  // Its usage text is the same as the English edition's.
  result = kernova({"gatos.txt"}, "Kernova_Por");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, kSummarizerUsage);
}

}  // namespace
}  // namespace kernova::testing
