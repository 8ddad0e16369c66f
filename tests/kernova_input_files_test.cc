// Which files `kernova summarize` reads: --files-from lists, and --each
// over folders, with --output-dir keeping the folders' layout; JSON Lines
// in and out read the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "frontend/input_files.h"
#include "tests/test_util.h"

namespace kernova::testing {
namespace {

namespace fs = std::filesystem;

std::string row_of(const std::vector<std::string>& args) {
  std::string row;
  for (const std::string& arg : args) row += "[" + arg + "]";
  return row;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : "|") + name;
  return text;
}

// ---------------------------------------------------------------------------
// Lists of names.

TEST(KernovaFileListTest, Names) {
  const struct {
    std::string bytes;
    bool null_separated;
    std::string names;  // joined by '|'
  } cases[] = {
      {"a.txt\nb c.txt\n", false, "a.txt|b c.txt"},
      {"a.txt\r\nb.txt\r\n", false, "a.txt|b.txt"},  // written on Windows
      {"a\n\n\nb", false, "a|b"},                    // blank lines skipped; no end needed
      {"a\rb\n", false, "a\rb"},                     // only a CR before the LF goes
      {"", false, ""},
      {"\n", false, ""},
      {std::string("a\nb\0c\0", 6), true, "a\nb|c"},  // `find -print0`: a line end is a name's
      {std::string("a\r\0\0b", 5), true, "a\r|b"},
      {std::string("\0", 1), true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(escape(c.bytes));
    EXPECT_EQ(joined(frontend::parse_file_list(c.bytes, c.null_separated)), c.names);
  }
}

// A name's last part, cut from the string, is what a path object gives.
TEST(KernovaFileListTest, FileNameOfAName) {
  for (const std::string name : {"a.txt", "dir/a.txt", "/abs/dir/a.txt", "dir/", "dir//", "/", "//", "", ".",
                                 "..", "dir/.", "dir/..", "a//b", "./a", "../a b", "dir/.hidden", "x/y/z/"}) {
    SCOPED_TRACE("\"" + name + "\"");
    EXPECT_EQ(frontend::file_name_of(name), fs::path(name).filename().string());
  }
}

// ---------------------------------------------------------------------------
// The program.

class KernovaInputFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Files written out of their sorted order, a hidden file and folder, a
    // link to a file outside and a link to the folder itself, and files
    // named as the summaries --each writes.
    fs::create_directories(dir_ / "docs/sub/deeper");
    fs::create_directories(dir_ / "docs/.git");
    write_file(dir_ / "docs/sub/deeper/c.txt", fixture("mice.txt"));
    write_file(dir_ / "docs/b.text", sample("ferry.txt"));
    write_file(dir_ / "docs/a.txt", sample("storm.txt"));
    write_file(dir_ / "docs/.hidden.txt", "A hidden text.\n");
    write_file(dir_ / "docs/.git/x.txt", "Kept out.\n");
    write_file(dir_ / "docs/old.sum", "An old summary.\n");
    write_file(dir_ / "docs/old.json", "{}\n");
    write_file(dir_ / "docs/old.tsv", "index\n");
    write_file(dir_ / "outside.txt", fixture("cats.txt"));
    fs::create_symlink("../outside.txt", dir_ / "docs/link.txt");
    fs::create_directory_symlink(".", dir_ / "docs/loop");
  }
  RunResult kernova(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), "summarize");
    return run(program("kernova"), args, dir_.path(), input);
  }
  // What `kernova summarize OPTIONS FILE` writes.
  std::string alone(const std::string& file, std::vector<std::string> options = {}) {
    options.push_back(file);
    const RunResult result = kernova(options);
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
  }
  TempDir dir_;
};

// The texts a folder stands for: its regular files and those below it, in
// one order, but for hidden ones and summaries.
const std::vector<std::string> kDocs = {"a.txt", "b.text", "link.txt", "sub/deeper/c.txt"};

TEST_F(KernovaInputFilesTest, EachOverAFolder) {
  const std::set<std::string> before = files_in(dir_.path());
  RunResult result = kernova({"--each", "-r", "0.5", "docs"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out + result.err, "");
  std::set<std::string> written;
  for (const std::string& text : kDocs) {
    SCOPED_TRACE(text);
    const std::string summary = "docs/" + fs::path(text).replace_extension(".sum").string();
    EXPECT_EQ(read_file(dir_ / summary), alone("docs/" + text, {"-r", "0.5"}));
    written.insert(summary);
  }
  std::set<std::string> after = files_in(dir_.path());
  for (const std::string& name : before) after.erase(name);
  EXPECT_EQ(after, written);

  // Run again: the summaries of the first run are not texts of the second.
  result = kernova({"--each", "-r", "0.5", "docs"});
  EXPECT_EQ(result.status, 0) << result.err;
  result = kernova({"--each", "-f", "json", "docs"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(read_file(dir_ / "docs/sub/deeper/c.json"), alone("docs/sub/deeper/c.txt", {"-f", "json"}));
}

// Under --output-dir, made with its parents, the summaries keep the paths
// below the folder named; a file named on its own goes in at its name.
TEST_F(KernovaInputFilesTest, EachIntoAFolderThatDoesNotExist) {
  const RunResult result = kernova({"--each", "-f", "tsv", "--output-dir", "out/new", "docs", "outside.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out + result.err, "");
  EXPECT_EQ(files_in(dir_ / "out"),
            (std::set<std::string>{"new/", "new/a.tsv", "new/b.tsv", "new/link.tsv", "new/sub/",
                                   "new/sub/deeper/", "new/sub/deeper/c.tsv", "new/outside.tsv"}));
  EXPECT_EQ(read_file(dir_ / "out/new/sub/deeper/c.tsv"), alone("docs/sub/deeper/c.txt", {"-f", "tsv"}));
  EXPECT_EQ(read_file(dir_ / "out/new/outside.tsv"), alone("outside.txt", {"-f", "tsv"}));

  // An --output-dir inside the folder is not read as part of it.
  fs::create_directories(dir_ / "docs/sums");
  write_file(dir_ / "docs/sums/notes.txt", "Not a text of docs.\n");
  const RunResult inside = kernova({"--each", "--output-dir", "docs/sums", "docs"});
  EXPECT_EQ(inside.status, 0) << inside.err;
  EXPECT_EQ(files_in(dir_ / "docs/sums"), (std::set<std::string>{"notes.txt", "a.sum", "b.sum", "link.sum",
                                                                 "sub/", "sub/deeper/", "sub/deeper/c.sum"}));
}

// A folder named in any spelling: its files are named by joining the
// name given and the path below it, and their summaries keep that path.
TEST_F(KernovaInputFilesTest, EachOverAFolderSpelledInManyWays) {
  const struct {
    std::string folder;
    std::string start;  // of the files' names
  } cases[] = {
      {"docs", "docs/"},     {"docs/", "docs/"},   {"./docs", "./docs/"},
      {"docs/.", "docs/./"}, {"docs//", "docs//"}, {"docs/sub/../../docs", "docs/sub/../../docs/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    fs::remove_all(dir_ / "out");
    const RunResult result = kernova({"--each", "-v", "--output-dir", "out", c.folder});
    EXPECT_EQ(result.status, 0) << result.err;
    std::string names;
    for (std::size_t at = 0; at < result.err.size();) {
      const std::size_t end = result.err.find('\n', at);
      const std::string line = result.err.substr(at, end - at);
      names += (names.empty() ? "" : "|") + line.substr(9, line.find(": ", 9) - 9);  // after "kernova: "
      at = end == std::string::npos ? result.err.size() : end + 1;
    }
    std::string expected;
    for (const std::string& text : kDocs) expected += (expected.empty() ? "" : "|") + c.start + text;
    EXPECT_EQ(names, expected);
    EXPECT_EQ(files_in(dir_ / "out"), (std::set<std::string>{"a.sum", "b.sum", "link.sum", "sub/", "sub/deeper/",
                                                            "sub/deeper/c.sum"}));
  }
}

// Failures keep the order of the files, and a clash between outputs or
// with an input still stops the run before anything is made.
TEST_F(KernovaInputFilesTest, EachSafetyAndOrder) {
  write_file(dir_ / "docs/sub/bad.txt", "caf\xE9\n");
  write_file(dir_ / "docs/bad.txt", "caf\xE9\n");
  RunResult result = kernova({"--each", "--encoding", "utf8", "--output-dir", "out", "docs"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "kernova: docs/bad.txt: not valid UTF-8 (byte 4)\n"
            "kernova: docs/sub/bad.txt: not valid UTF-8 (byte 4)\n");
  EXPECT_TRUE(fs::exists(dir_ / "out/sub/deeper/c.sum"));
  fs::remove(dir_ / "docs/sub/bad.txt");
  fs::remove(dir_ / "docs/bad.txt");

  fs::create_directories(dir_ / "other");
  write_file(dir_ / "other/a.txt", "Another text.\n");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--each", "--output-dir", "new", "docs", "other"},
       "kernova: other/a.txt: its summary new/a.sum is also the summary of docs/a.txt\n"},
      {{"--each", "docs", "docs/a.txt"},
       "kernova: docs/a.txt: its summary docs/a.sum is also the summary of docs/a.txt\n"},
      {{"--each", "-f", "json", "--output-dir", "docs", "docs/sub/deeper", "--files-from", "list"},
       "kernova: docs/list.json: its summary docs/list.json would overwrite it\n"},
  };
  write_file(dir_ / "list", "docs/list.json\n");
  write_file(dir_ / "docs/list.json", "{}\n");
  const std::set<std::string> with_list = files_in(dir_.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(row_of(c.args));
    result = kernova(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(files_in(dir_.path()), with_list);
  }
}

// With enough files for their names to be looked up on several threads
// (more than two hundred and fifty-six names a thread), the checks find
// what one thread finds: the first clash in the files' order, through a
// link, a hard link or a name given twice, whether or not names given as
// they are (looked up already) come before the walked ones; and a run that goes through
// replaces the summaries there as one thread does.
TEST_F(KernovaInputFilesTest, EachOverManyFilesWhateverTheJobs) {
  fs::create_directories(dir_ / "many");
  for (int i = 0; i < 700; ++i) {
    const std::string number = std::to_string(1000 + i).substr(1);
    write_file(dir_ / ("many/t" + number + ".txt"), "Text " + number + " is short. It has two sentences.\n");
  }
  fs::create_directories(dir_ / "out");
  fs::create_symlink("../many/t020.txt", dir_ / "out/t500.sum");
  fs::create_hard_link(dir_ / "many/t650.txt", dir_ / "out/t650.sum");
  const struct {
    std::vector<std::string> args;
    fs::path removed_first;  // before the run, if not empty
    std::string err;
  } cases[] = {
      {{"--output-dir", "out", "outside.txt", "many"},
       "",
       "kernova: many/t500.txt: its summary out/t500.sum would overwrite many/t020.txt\n"},
      {{"--output-dir", "out", "outside.txt", "many"},
       "out/t500.sum",
       "kernova: many/t650.txt: its summary out/t650.sum would overwrite it\n"},
      {{"--output-dir", "new/deep", "many", "many/t300.txt"},
       "",
       "kernova: many/t300.txt: its summary new/deep/t300.sum is also the summary of many/t300.txt\n"},
  };
  for (const auto& c : cases) {
    if (!c.removed_first.empty()) fs::remove(dir_ / c.removed_first);
    const std::set<std::string> before = files_in(dir_.path());
    for (const std::string jobs : {"1", "3"}) {
      std::vector<std::string> args = {"--each", "--jobs", jobs};
      args.insert(args.end(), c.args.begin(), c.args.end());
      SCOPED_TRACE(row_of(args));
      const RunResult result = kernova(args);
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.err, c.err);
      EXPECT_EQ(files_in(dir_.path()), before);
    }
  }

  fs::remove(dir_ / "out/t650.sum");
  write_file(dir_ / "out/t100.sum", "An old summary.\n");
  const RunResult one = kernova({"--each", "--jobs", "1", "--output-dir", "ref", "many"});
  ASSERT_EQ(one.status, 0) << one.err;
  const RunResult three = kernova({"--each", "--jobs", "3", "--output-dir", "out", "many"});
  ASSERT_EQ(three.status, 0) << three.err;
  EXPECT_EQ(one.out + one.err, three.out + three.err);
  EXPECT_EQ(files_in(dir_ / "out"), files_in(dir_ / "ref"));
  for (const char* name : {"t000.sum", "t100.sum", "t699.sum"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(read_file(dir_ / "out" / name), read_file(dir_ / "ref" / name));
  }
  EXPECT_EQ(read_file(dir_ / "out/t100.sum"), alone("many/t100.txt"));
}

// A folder's walk tells which of its files' summaries have a name nothing
// holds, for each summary's extension: anything found at the name (a
// file, a folder, a link, a hard link to a text) is known to be there, in
// the folder or below; a file named on its own knows nothing.
TEST_F(KernovaInputFilesTest, EachKnowsTheSummaryNamesTheWalkFoundFree) {
  fs::create_directories(dir_ / "docs/a.json");
  write_file(dir_ / "docs/sub/deeper/c.tsv", "index\n");
  fs::create_hard_link(dir_ / "docs/b.text", dir_ / "docs/b.json");
  fs::create_symlink("nowhere", dir_ / "docs/link.tsv");
  write_file(dir_ / "docs/.hidden.sum", "Hidden.\n");
  const std::string_view extensions[] = {".sum", ".json", ".tsv", ".html"};
  const std::string root = dir_.path().string() + "/";
  const std::vector<frontend::EachInput> inputs =
      frontend::each_inputs({root + "docs", root + "outside.txt", root + "docs/a.txt"}, {extensions, ""});
  const struct {
    std::string name;
    std::uint32_t free;  // bit k: the summary with extensions[k]
  } expected[] = {
      {"docs/a.txt", 0b1101},  {"docs/b.text", 0b1101}, {"docs/link.txt", 0b1011},
      {"docs/sub/deeper/c.txt", 0b1011}, {"outside.txt", 0}, {"docs/a.txt", 0},
  };
  ASSERT_EQ(inputs.size(), std::size(expected));
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(inputs[i].name);
    EXPECT_EQ(inputs[i].name, root + expected[i].name);
    EXPECT_EQ(inputs[i].summaries_free, expected[i].free);
  }

  // A run does not take a name found held for a free one: the hard link to
  // a text at its summary's name is refused, whatever the jobs.
  const std::set<std::string> before = files_in(dir_.path());
  for (const std::string jobs : {"1", "3"}) {
    SCOPED_TRACE(jobs);
    const RunResult result = kernova({"--each", "--jobs", jobs, "-f", "json", "docs"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "kernova: docs/b.text: its summary docs/b.json would overwrite it\n");
    EXPECT_EQ(files_in(dir_.path()), before);
  }
}

TEST_F(KernovaInputFilesTest, FilesFrom) {
  write_file(dir_ / "list.txt", "docs/a.txt\r\n\r\noutside.txt\r\n");
  write_file(dir_ / "list.0", std::string("docs/a.txt\0outside.txt\0", 23));
  const std::string together = kernova({"docs/a.txt", "outside.txt"}).out;
  ASSERT_FALSE(together.empty());
  const struct {
    std::vector<std::string> args;
    std::string input;
  } same[] = {
      {{"--files-from", "list.txt"}, ""},
      {{"--files-from", "-"}, "docs/a.txt\noutside.txt"},
      {{"--files-from", "list.0", "-0"}, ""},
      {{"--null", "--files-from=-"}, std::string("docs/a.txt\0outside.txt", 22)},
      {{"docs/a.txt", "--files-from", "-"}, "outside.txt\n"},  // the named files come first
  };
  for (const auto& c : same) {
    SCOPED_TRACE(row_of(c.args));
    const RunResult result = kernova(c.args, c.input);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, together);
  }

  // With --each, a list names files and folders alike.
  RunResult result =
      kernova({"--each", "--output-dir", "out", "--files-from", "-"}, "docs/sub\noutside.txt\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(files_in(dir_ / "out"), (std::set<std::string>{"deeper/", "deeper/c.sum", "outside.sum"}));
  // An empty list is no text: nothing to do.
  result = kernova({"--each", "--files-from", "-"}, "\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out + result.err, "");
  result = kernova({"--files-from", "-"}, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out + result.err, "");

  const struct {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string err;
  } failures[] = {
      {{"--files-from", "missing.list"},
       "",
       1,
       "kernova: can not open missing.list: No such file or directory\n"},
      {{"--files-from", "-"},
       "docs/a.txt\nmissing.txt\n",
       1,
       "kernova: can not open missing.txt: No such file or directory\n"},
      {{"--files-from", "-"},
       "-\n",
       2,
       "kernova: standard input: names '-', but standard input holds the list\n"},
      {{"--each", "--files-from", "list.txt"}, "", 2, ""},
      {{"--files-from", "docs"}, "", 1, "kernova: can not read docs: Is a directory\n"},
  };
  write_file(dir_ / "list.txt", "outside.txt\n-\n");
  for (const auto& c : failures) {
    SCOPED_TRACE(row_of(c.args));
    result = kernova(c.args, c.input);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err.empty()
                              ? "kernova: list.txt: names '-', but --each cannot read standard input\n"
                              : c.err);
  }
}


// --each --format jsonl and --input jsonl take their files as the other
// modes do: folders (with --each) and --files-from lists, -0 included.
TEST_F(KernovaInputFilesTest, JsonLinesReadTheSameFiles) {
  const auto lines_of = [this](const std::vector<std::string>& files) {
    std::string lines;
    for (const std::string& file : files) lines += alone(file, {"-f", "jsonl"});
    return lines;
  };
  std::vector<std::string> docs;
  for (const std::string& text : kDocs) docs.push_back("docs/" + text);
  write_file(dir_ / "list.0", std::string("docs/sub\0outside.txt\0", 21));
  write_file(dir_ / "one.jsonl", "{\"id\": 1, \"text\": \"The ferry left at noon. It was late.\"}\n");
  write_file(dir_ / "two.jsonl", "{\"id\": 2, \"text\": \"A Dra. Silva chegou. Ela n\xC3\xA3o saiu.\"}\n");
  const std::string both = kernova({"--input", "jsonl", "one.jsonl", "two.jsonl"}).out;
  ASSERT_EQ(std::count(both.begin(), both.end(), '\n'), 2);
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string out;
  } cases[] = {
      {{"--each", "-f", "jsonl", "docs"}, "", lines_of(docs)},
      {{"--each", "-f", "jsonl", "--files-from", "-"},
       "docs/sub\noutside.txt\n",
       lines_of({"docs/sub/deeper/c.txt", "outside.txt"})},
      {{"--each", "-f", "jsonl", "-0", "--files-from", "list.0", "-o", "out.jsonl"}, "", ""},
      {{"--input", "jsonl", "--files-from", "-"}, "one.jsonl\r\ntwo.jsonl\r\n", both},
      {{"--input", "jsonl", "one.jsonl", "--files-from", "-", "--null"}, std::string("two.jsonl\0", 10), both},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(row_of(c.args));
    const RunResult result = kernova(c.args, c.input);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, c.out);
  }
  EXPECT_EQ(read_file(dir_ / "out.jsonl"), lines_of({"docs/sub/deeper/c.txt", "outside.txt"}));

  const RunResult dash = kernova({"--input", "jsonl", "--files-from", "-"}, "one.jsonl\n-\n");
  EXPECT_EQ(dash.status, 2);
  EXPECT_EQ(dash.out, "");
  EXPECT_EQ(dash.err, "kernova: standard input: names '-', but standard input holds the list\n");
  const RunResult missing = kernova({"--each", "-f", "jsonl", "--files-from", "missing.list"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "kernova: can not open missing.list: No such file or directory\n");
}

}  // namespace
}  // namespace kernova::testing
