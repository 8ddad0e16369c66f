// How `kernova split` and `kernova summarize` read a text by default (the
// language and the line ends chosen from it), --sentences, and what -v
// tells about it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace kernova::testing {
namespace {

std::string row_of(const std::vector<std::string>& args) {
  std::string row;
  for (const std::string& arg : args) row += "[" + arg + "]";
  return row;
}

// A sentence file as one line: "First.|Second."
std::string joined_lines(const std::string& out) {
  std::string text = out;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  for (char& c : text) {
    if (c == '\n') c = '|';
  }
  return text;
}

// Portuguese, where "Dra." ends no sentence (ISO 8859-1: "manhã").
const std::string kDoctora =
    "A Dra. Helena Souza chegou cedo ao hospital. Ela atendeu os pacientes da manh\xE3 com calma. "
    "Depois, a equipe se reuniu para discutir os casos mais graves do dia.\n";
// Hard-wrapped English, as an e-mail is.
const std::string kWrapped =
    "The committee met on Tuesday to review the budget for the coming\n"
    "year. Members agreed that the library needs a new roof before\n"
    "winter, and that the repairs should start as soon as the funds are\n"
    "available. The chair asked for three quotes from local builders\n"
    "and promised to report back at the next meeting in March.\n"
    "\n"
    "Several residents spoke in favour of longer opening hours on\n"
    "weekends. The committee will look at the costs and decide in the\n"
    "spring whether a trial period is possible this year.\n";
// A sentence a line, and a short list: no wrapping to undo.
const std::string kLines =
    "The ferry left at noon.\n"
    "It reached the island an hour later, in calm weather.\n"
    "Most passengers stayed on deck\n"
    "because the sun was out.\n";

class KernovaReadingOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir_ / "doutora.txt", kDoctora);
    write_file(dir_ / "wrapped.txt", kWrapped);
    write_file(dir_ / "lines.txt", kLines);
    write_file(dir_ / "storm.txt", sample("storm.txt"));
  }
  RunResult kernova(const std::vector<std::string>& args, const std::string& input = "") {
    return run(program("kernova"), args, dir_.path(), input);
  }
  TempDir dir_;
};

// By default the language and the line ends are chosen from the text.
TEST_F(KernovaReadingOptionsTest, SplitChoosesLanguageAndWrap) {
  // The file is ISO 8859-1; split writes UTF-8.
  const std::string doctora =
      "A Dra. Helena Souza chegou cedo ao hospital.|Ela atendeu os pacientes da manh\xC3\xA3 com calma.|"
      "Depois, a equipe se reuniu para discutir os casos mais graves do dia.";
  const std::string joined =
      "The committee met on Tuesday to review the budget for the coming year.|"
      "Members agreed that the library needs a new roof before winter, and that the repairs should start as "
      "soon as the funds are available.|"
      "The chair asked for three quotes from local builders and promised to report back at the next meeting "
      "in March.|"
      "Several residents spoke in favour of longer opening hours on weekends.|"
      "The committee will look at the costs and decide in the spring whether a trial period is possible this "
      "year.";
  const struct {
    std::vector<std::string> args;
    std::string sentences;
  } cases[] = {
      {{"doutora.txt"}, doctora},
      {{"-l", "pt", "doutora.txt"}, doctora},
      {{"-l", "en", "doutora.txt"}, "A Dra.|" + doctora.substr(7)},
      {{"wrapped.txt"}, joined},
      {{"--wrap", "paragraphs", "wrapped.txt"}, joined},
      {{"--unwrap", "wrapped.txt"}, joined},
      {{"--wrap", "lines", "wrapped.txt"},
       "The committee met on Tuesday to review the budget for the coming|year.|"
       "Members agreed that the library needs a new roof before|winter, and that the repairs should start as "
       "soon as the funds are|available.|The chair asked for three quotes from local builders|"
       "and promised to report back at the next meeting in March.|Several residents spoke in favour of "
       "longer "
       "opening hours on|weekends.|The committee will look at the costs and decide in the|spring whether a "
       "trial period is possible this year."},
      {{"lines.txt"},
       "The ferry left at noon.|It reached the island an hour later, in calm weather.|"
       "Most passengers stayed on deck|because the sun was out."},
      {{"--wrap", "paragraphs", "lines.txt"},
       "The ferry left at noon.|It reached the island an hour later, in calm weather.|"
       "Most passengers stayed on deck because the sun was out."},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"split"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(row_of(args));
    const RunResult result = kernova(args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(joined_lines(result.out), c.sentences);
  }
}

// summarize reads as split does: the same choices give the same summary
// as the options that name them.
TEST_F(KernovaReadingOptionsTest, SummarizeChoosesAsSplitDoes) {
  const struct {
    std::vector<std::string> automatic;
    std::vector<std::string> explicit_options;
  } cases[] = {
      {{"doutora.txt"}, {"--lang", "pt", "--wrap", "lines", "doutora.txt"}},
      {{"wrapped.txt"}, {"--lang", "en", "--wrap", "paragraphs", "wrapped.txt"}},
      {{"-s", "2", "wrapped.txt"}, {"-s", "2", "--lang", "en", "--unwrap", "wrapped.txt"}},
      // One language for the texts together: the English one outweighs.
      {{"doutora.txt", "wrapped.txt"}, {"-l", "en", "doutora.txt", "wrapped.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(row_of(c.automatic));
    std::vector<std::string> automatic = {"summarize", "-f", "json"};
    automatic.insert(automatic.end(), c.automatic.begin(), c.automatic.end());
    std::vector<std::string> given = {"summarize", "-f", "json"};
    given.insert(given.end(), c.explicit_options.begin(), c.explicit_options.end());
    const RunResult chosen = kernova(automatic);
    EXPECT_EQ(chosen.status, 0) << chosen.err;
    nlohmann::json chosen_json = nlohmann::json::parse(chosen.out);
    nlohmann::json given_json = nlohmann::json::parse(kernova(given).out);
    // The options as asked may be echoed; what was read must agree.
    chosen_json.erase("options");
    given_json.erase("options");
    EXPECT_EQ(chosen_json, given_json);
  }
  // Where wrapping is the only difference, the two readings differ.
  EXPECT_NE(kernova({"summarize", "-f", "tsv", "wrapped.txt"}).out,
            kernova({"summarize", "-f", "tsv", "--wrap", "lines", "wrapped.txt"}).out);
}

// --sentences N: at most N sentences, the gist sentence among them, in the
// text's order; a larger N than the method selects changes nothing.
TEST_F(KernovaReadingOptionsTest, Sentences) {
  const RunResult all = kernova({"summarize", "-f", "json", "-l", "en", "storm.txt"});
  const nlohmann::json every = nlohmann::json::parse(all.out)["sentences"];
  std::size_t selected = 0;
  for (const auto& sentence : every) selected += sentence["selected"].get<bool>() ? 1 : 0;
  ASSERT_GE(selected, 3u);
  for (const std::size_t n :
       {std::size_t{0}, std::size_t{1}, std::size_t{2}, selected - 1, selected, selected + 5}) {
    SCOPED_TRACE(n);
    const RunResult result =
        kernova({"summarize", "-f", "json", "-l", "en", "--sentences", std::to_string(n), "storm.txt"});
    ASSERT_EQ(result.status, 0) << result.err;
    const nlohmann::json sentences = nlohmann::json::parse(result.out)["sentences"];
    std::size_t count = 0;
    bool gist = false;
    for (std::size_t i = 0; i < sentences.size(); ++i) {
      if (!sentences[i]["selected"].get<bool>()) continue;
      ++count;
      gist = gist || sentences[i]["gist"].get<bool>();
      // Only sentences the method selects without a size.
      EXPECT_TRUE(every[i]["selected"].get<bool>()) << i;
    }
    EXPECT_EQ(count, std::max<std::size_t>(1, std::min(n, selected)));
    EXPECT_TRUE(gist);
    // The text output is those sentences, in order (the text is ASCII).
    const RunResult text = kernova({"summarize", "-l", "en", "-s", std::to_string(n), "storm.txt"});
    std::string expected;
    for (const auto& sentence : sentences) {
      if (sentence["selected"].get<bool>()) expected += sentence["text"].get<std::string>() + "\n";
    }
    EXPECT_EQ(text.out, expected);
  }
}

// -v: one line per text on standard error, saying what was chosen.
TEST_F(KernovaReadingOptionsTest, Verbose) {
  write_file(dir_ / "marked.txt",
             "\xEF\xBB\xBF"
             "The caf\xC3\xA9 opened. It closed.\n");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-v", "doutora.txt"},
       "kernova: doutora.txt: language pt (chosen), wrap lines (chosen), encoding latin1 (chosen)\n"},
      {{"--verbose", "-l", "PT", "--wrap", "paragraphs", "--encoding", "latin1", "doutora.txt"},
       "kernova: doutora.txt: language pt, wrap paragraphs, encoding latin1\n"},
      {{"-v", "wrapped.txt", "marked.txt"},
       "kernova: wrapped.txt: language en (chosen from all the texts), wrap paragraphs (chosen), encoding "
       "latin1 "
       "(chosen)\n"
       "kernova: marked.txt: language en (chosen from all the texts), wrap lines (chosen), encoding utf8 "
       "(chosen), "
       "after a byte-order mark\n"},
      {{"-v", "-"},
       "kernova: standard input: language en (chosen), wrap lines (chosen), encoding latin1 (chosen)\n"},
      // With --each, each file has its own language, told in the files'
      // order.
      {{"-v", "--each", "--output-dir", "out", "wrapped.txt", "doutora.txt"},
       "kernova: wrapped.txt: language en (chosen), wrap paragraphs (chosen), encoding latin1 (chosen)\n"
       "kernova: doutora.txt: language pt (chosen), wrap lines (chosen), encoding latin1 (chosen)\n"},
      // Without -v, nothing.
      {{"doutora.txt"}, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"summarize"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(row_of(args));
    const RunResult result = kernova(args, kLines);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, c.err);
  }
}

TEST_F(KernovaReadingOptionsTest, BadValues) {
  const std::string hint = "Run 'kernova summarize --help' for usage.\n";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--rate", "nan"}, "kernova: --rate: 'nan' is not a finite number\n" + hint},
      {{"--rate", "-Infinity"}, "kernova: --rate: '-Infinity' is not a finite number\n" + hint},
      {{"--sentences", "-2"}, "kernova: --sentences: '-2' is not a number of sentences\n" + hint},
      {{"--wrap", "paragraph"}, "kernova: unknown wrap 'paragraph'; did you mean 'paragraphs'?\n" + hint},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"summarize"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(row_of(args));
    const RunResult result = kernova(args, kLines);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
}

}  // namespace
}  // namespace kernova::testing
