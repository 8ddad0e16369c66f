// The outputs of `kernova summarize` run for real: the output encoding,
// JSON field by field, JSON Lines out (--format jsonl, with --each) and in
// (--input jsonl), and the HTML page's escaping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "api/summary_walk.h"
#include "frontend/formats.h"
#include "frontend/io.h"
#include "frontend/output_sink.h"
#include "tests/test_util.h"

namespace kernova::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// UTF-8 text as UTF-16 in one byte order, each character's code units
// (a pair of surrogates above U+FFFF).
std::string to_utf16(const std::string& utf8, bool little_endian) {
  std::string out;
  const auto unit = [&](unsigned value) {
    const char high = static_cast<char>(value >> 8);
    const char low = static_cast<char>(value & 0xFF);
    out += little_endian ? low : high;
    out += little_endian ? high : low;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    unsigned code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += length;
    if (code < 0x10000) {
      unit(code);
    } else {
      unit(0xD800 + ((code - 0x10000) >> 10));
      unit(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
  }
  return out;
}

// Every line of `text` parsed as JSON.
std::vector<json> json_lines(const std::string& text) {
  std::vector<json> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    EXPECT_NE(end, std::string::npos) << "the last line has no line end";
    lines.push_back(json::parse(text.substr(start, end - start)));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// How many times `needle` occurs in `text`.
std::size_t count(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

constexpr std::string_view kLatin1Text =
    "Caf\xE9 com leite. O caf\xE9 \xE9 bom. Leite com a\xE7\xFA"
    "car.\n";
constexpr std::string_view kUtf8Text =
    "Caf\xC3\xA9 com leite. O caf\xC3\xA9 \xC3\xA9 bom. Leite com a\xC3\xA7\xC3\xBA"
    "car.\n";

class KernovaFormatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir_ / "storm.txt", sample("storm.txt"));
    write_file(dir_ / "ferry.txt", sample("ferry.txt"));
    write_file(dir_ / "frio.txt", sample("frio.txt"));
    write_file(dir_ / "latin1.txt", std::string(kLatin1Text));
    write_file(dir_ / "utf8.txt", std::string(kUtf8Text));
  }
  RunResult kernova(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), "summarize");
    return run(program("kernova"), args, dir_.path(), input);
  }
  TempDir dir_;
};

// Text and TSV are UTF-8 unless --output-encoding input; JSON is UTF-8
// whatever is asked.
TEST_F(KernovaFormatsTest, OutputEncoding) {
  const std::string latin1_lines =
      "Caf\xE9 com leite.\nO caf\xE9 \xE9 bom.\nLeite com a\xE7\xFA"
      "car.\n";
  const std::string utf8_lines =
      "Caf\xC3\xA9 com leite.\nO caf\xC3\xA9 \xC3\xA9 bom.\nLeite com a\xC3\xA7\xC3\xBA"
      "car.\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"latin1.txt"}, utf8_lines},
      {{"--output-encoding", "utf8", "latin1.txt"}, utf8_lines},
      {{"--output-encoding", "input", "latin1.txt"}, latin1_lines},
      {{"--output-encoding", "input", "--encoding", "latin1", "latin1.txt"}, latin1_lines},
      {{"utf8.txt"}, utf8_lines},
      {{"--output-encoding", "input", "utf8.txt"}, utf8_lines},
      // Read as ISO 8859-1, a UTF-8 text's bytes are characters of their own.
      {{"--encoding", "latin1", "utf8.txt"},
       "Caf\xC3\x83\xC2\xA9 com leite.\nO caf\xC3\x83\xC2\xA9 \xC3\x83\xC2\xA9 bom.\n"
       "Leite com a\xC3\x83\xC2\xA7\xC3\x83\xC2\xBA"
       "car.\n"},
      // Mixed inputs: the summary is UTF-8, so is its output.
      {{"--output-encoding", "input", "latin1.txt", "utf8.txt"}, utf8_lines + utf8_lines},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    // Without a size the centroid method keeps every sentence.
    args.insert(args.begin(), {"--lang", "pt", "--method", "centroid"});
    SCOPED_TRACE(row_of(args));
    const RunResult result = kernova(args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(escape(result.out), escape(c.out));
  }
  // TSV: the same bytes converted, the header and numbers too.
  const RunResult tsv_input = kernova({"--format", "tsv", "--output-encoding", "input", "latin1.txt"});
  EXPECT_NE(tsv_input.out.find("\tCaf\xE9 com leite.\n"), std::string::npos) << escape(tsv_input.out);
  EXPECT_EQ(escape(kernova({"--format", "tsv", "latin1.txt"}).out), escape(to_utf8(tsv_input.out)));
  for (const char* encoding : {"utf8", "input"}) {
    SCOPED_TRACE(encoding);
    const RunResult result =
        kernova({"--lang", "pt", "--format", "json", "--output-encoding", encoding, "latin1.txt"});
    EXPECT_EQ(result.status, 0) << result.err;
    const json parsed = json::parse(result.out);
    EXPECT_EQ(parsed["encoding"], "latin1");
    EXPECT_EQ(parsed["sentences"][0]["text"], "Caf\xC3\xA9 com leite.");
  }
}

// Every key of the JSON object, with the options of the run.
TEST_F(KernovaFormatsTest, JsonFields) {
  const RunResult version = run(program("kernova"), {"--version"}, dir_.path());
  ASSERT_EQ(version.status, 0);
  const std::string number = version.out.substr(8, version.out.size() - 9);  // "kernova X\n"

  const RunResult result = kernova({"--format", "json", "--keep", "0.25", "--query", "sea wall", "--average",
                                    "storm.txt", "-", "ferry.txt"},
                                   "A third text. It is short.\n");
  ASSERT_EQ(result.status, 0) << result.err;
  const json parsed = json::parse(result.out);
  std::set<std::string> keys;
  for (const auto& [key, value] : parsed.items()) keys.insert(key);
  EXPECT_EQ(keys, (std::set<std::string>{"version", "method", "language", "options", "inputs", "encoding",
                                         "threshold", "size_text", "size_extract", "extract_words",
                                         "gist_stems", "sentences"}));
  EXPECT_EQ(parsed["version"], number);
  EXPECT_EQ(parsed["method"], "classic");
  EXPECT_EQ(parsed["language"], "en");
  const json& options = parsed["options"];
  EXPECT_TRUE(options["rate"].is_null());
  EXPECT_EQ(options["keep"], 0.25);
  EXPECT_TRUE(options["words"].is_null());
  EXPECT_TRUE(options["sentences"].is_null());
  EXPECT_EQ(options["wrap"], "auto");
  EXPECT_EQ(options["query"], "sea wall");
  EXPECT_EQ(options["condense"], false);
  EXPECT_EQ(options["average"], true);
  EXPECT_EQ(options["encoding"], "auto");
  EXPECT_EQ(options["output_encoding"], "utf8");
  ASSERT_EQ(parsed["inputs"].size(), 3u);
  EXPECT_EQ(parsed["inputs"][0]["name"], "storm.txt");
  EXPECT_EQ(parsed["inputs"][1]["name"], "-");
  EXPECT_EQ(parsed["inputs"][2]["name"], "ferry.txt");
  EXPECT_EQ(parsed["inputs"][1],
            json::parse(R"({"name": "-", "encoding": "latin1", "wrap": "lines", "bom": false})"));
  std::set<std::string> sentence_keys;
  for (const auto& [key, value] : parsed["sentences"][0].items()) sentence_keys.insert(key);
  EXPECT_EQ(sentence_keys, (std::set<std::string>{"index", "input", "offset", "length", "words", "score",
                                                  "selected", "gist", "text"}));
  EXPECT_EQ(parsed["size_extract"], parsed["size_text"].get<std::int64_t>() / 4);
  EXPECT_FALSE(parsed["gist_stems"].empty());

  // Each sentence refers to its input by index, in order; the texts of
  // one input are its sentences.
  std::size_t last_input = 0;
  std::string second_input;
  for (const json& sentence : parsed["sentences"]) {
    const std::size_t input = sentence["input"];
    EXPECT_GE(input, last_input);
    last_input = input;
    if (input == 1) second_input += sentence["text"].get<std::string>() + "|";
  }
  EXPECT_EQ(second_input, "A third text.|It is short.|");

  // The method as it was run, and the other lengths.
  const RunResult centroid = kernova({"--format", "json", "--method", "best", "--words", "40", "storm.txt"});
  const json best = json::parse(centroid.out);
  EXPECT_EQ(best["method"], "centroid");
  EXPECT_EQ(best["options"]["words"], 40);
  EXPECT_TRUE(best["options"]["query"].is_null());
  const RunResult rate =
      kernova({"--format", "json", "--rate", "0.75", "--condense", "--lang", "pt", "frio.txt"});
  const json portuguese = json::parse(rate.out);
  EXPECT_EQ(portuguese["language"], "pt");
  EXPECT_EQ(portuguese["options"]["rate"], 0.75);
  EXPECT_EQ(portuguese["options"]["condense"], true);
}

// A file name that is not UTF-8 still gives valid JSON, and the texts of
// hostile bytes are escaped.
TEST_F(KernovaFormatsTest, JsonEscaping) {
  const std::string name = "r\xE9sum\xE9 \"1\".txt";
  write_file(dir_ / name, "Tab\there, \"quoted\" and back\\slash. Bell \x07 rings. Cats chase mice.\n");
  for (const char* format : {"json", "jsonl"}) {
    SCOPED_TRACE(format);
    const RunResult result = kernova({"--format", format, name});
    ASSERT_EQ(result.status, 0) << result.err;
    const json parsed = json::parse(result.out);
    EXPECT_EQ(parsed["inputs"][0]["name"], "r\xC3\xA9sum\xC3\xA9 \"1\".txt");
    EXPECT_EQ(parsed["sentences"][0]["text"], "Tab\there, \"quoted\" and back\\slash.");
    EXPECT_EQ(parsed["sentences"][1]["text"], "Bell \x07 rings.");
  }
}

// jsonl is the json object on one line; with --each one line per input,
// in the order of the inputs whatever the jobs, a failed input on its own
// line and in the status.
TEST_F(KernovaFormatsTest, JsonLinesOut) {
  const RunResult pretty = kernova({"--format", "json", "--rate", "0.5", "storm.txt"});
  const RunResult line = kernova({"--format", "jsonl", "--rate", "0.5", "storm.txt"});
  ASSERT_EQ(line.status, 0) << line.err;
  EXPECT_EQ(count(line.out, "\n"), 1u);
  EXPECT_TRUE(line.out.ends_with("}\n"));
  EXPECT_EQ(json::parse(line.out), json::parse(pretty.out));

  std::vector<std::string> files;
  const std::string texts[] = {sample("storm.txt"), sample("ferry.txt"), std::string(kUtf8Text)};
  for (int i = 0; i < 9; ++i) {
    files.push_back("text" + std::to_string(i) + ".txt");
    write_file(dir_ / files.back(), texts[i % 3] + "Copy " + std::to_string(i) + " ends here.\n");
  }
  files.insert(files.begin() + 4, "missing.txt");
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(jobs);
    std::vector<std::string> args = {"--each",  "--jobs", jobs, "--format", "jsonl",
                                     "--words", "30",     "-o", "all.jsonl"};
    args.insert(args.end(), files.begin(), files.end());
    const RunResult result = kernova(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "kernova: can not open missing.txt: No such file or directory\n");
    const std::vector<json> lines = json_lines(read_file(dir_ / "all.jsonl"));
    ASSERT_EQ(lines.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      SCOPED_TRACE(files[i]);
      EXPECT_EQ(lines[i]["inputs"][0]["name"], files[i]);
      if (files[i] == "missing.txt") {
        EXPECT_EQ(lines[i]["error"], "can not open missing.txt: No such file or directory");
        EXPECT_FALSE(lines[i].contains("sentences"));
      } else {
        EXPECT_EQ(lines[i], json::parse(kernova({"--format", "jsonl", "--words", "30", files[i]}).out));
      }
    }
  }
  // To standard output, all well.
  std::vector<std::string> args = {"--each", "--format", "jsonl"};
  args.insert(args.end(), files.begin() + 5, files.end());
  const RunResult result = kernova(args);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(json_lines(result.out).size(), 5u);

  // Many short inputs on several jobs, whose lines come ready while
  // another job writes: each line once, in order.
  std::vector<std::string> many = {"--each", "--jobs", "3", "--format", "jsonl"};
  for (int i = 0; i < 400; ++i) {
    many.push_back("short" + std::to_string(i) + ".txt");
    write_file(dir_ / many.back(), "Short text " + std::to_string(i) + ". It has two sentences.\n");
  }
  const RunResult all = kernova(many);
  ASSERT_EQ(all.status, 0) << all.err;
  const std::vector<json> all_lines = json_lines(all.out);
  ASSERT_EQ(all_lines.size(), 400u);
  for (std::size_t i = 0; i < all_lines.size(); ++i) {
    ASSERT_EQ(all_lines[i]["inputs"][0]["name"], many[i + 5]) << i;
  }
}

// --input jsonl: every line summarized on its own, its id echoed, a bad
// line answered on its own line and named on standard error.
TEST_F(KernovaFormatsTest, JsonLinesIn) {
  const std::string storm = sample("storm.txt");
  const std::string input = json{{"id", 17}, {"text", storm}}.dump() + "\n" +
                            json{{"text", std::string(kUtf8Text)}, {"id", {{"doc", "a\xC3\xA9"}}}}.dump() +
                            "\n" + "not json\n" + "[1, 2]\n" + "{\"id\": \"no text\"}\n" + "{\"text\": 5}\n" +
                            "\n" + json{{"text", "One sentence only."}}.dump() + "\r\n";
  const RunResult result = kernova({"--input", "jsonl", "--rate", "0.5"}, input);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "kernova: standard input: line 3: not valid JSON (byte 2)\n"
            "kernova: standard input: line 4: not a JSON object\n"
            "kernova: standard input: line 5: no \"text\" string\n"
            "kernova: standard input: line 6: no \"text\" string\n"
            "kernova: standard input: line 7: not valid JSON (byte 1)\n");
  const std::vector<json> lines = json_lines(result.out);
  ASSERT_EQ(lines.size(), 8u);
  write_file(dir_ / "storm-copy.txt", storm);
  json alone = json::parse(kernova({"--format", "json", "--rate", "0.5", "storm-copy.txt"}).out);
  EXPECT_EQ(lines[0]["id"], 17);
  EXPECT_EQ(lines[0]["inputs"][0]["name"], "-");
  EXPECT_EQ(lines[0]["inputs"][0]["line"], 1);
  EXPECT_EQ(lines[0]["sentences"], alone["sentences"]);
  EXPECT_EQ(lines[0]["size_extract"], alone["size_extract"]);
  EXPECT_EQ(lines[1]["id"], json::parse("{\"doc\": \"a\xC3\xA9\"}"));
  EXPECT_EQ(lines[1]["encoding"], "utf8");
  EXPECT_EQ(lines[1]["sentences"][0]["text"], "Caf\xC3\xA9 com leite.");
  EXPECT_EQ(lines[2],
            json::parse(R"j({"inputs": [{"name": "-", "line": 3}], "error": "not valid JSON (byte 2)"})j"));
  EXPECT_FALSE(lines[3].contains("id"));
  EXPECT_EQ(lines[4]["id"], "no text");
  EXPECT_EQ(lines[4]["error"], "no \"text\" string");
  EXPECT_EQ(lines[7]["sentences"][0]["text"], "One sentence only.");
  EXPECT_FALSE(lines[7].contains("error"));

  // Files in order, each line numbered in its file; -o gets every line.
  write_file(dir_ / "a.jsonl", json{{"id", "a1"}, {"text", "Cats chase mice."}}.dump() + "\n");
  write_file(dir_ / "b.jsonl", json{{"id", "b1"}, {"text", "Dogs chase cats."}}.dump() + "\n" +
                                   json{{"id", "b2"}, {"text", "Mice run."}}.dump());
  const RunResult files = kernova({"--input", "jsonl", "-o", "out.jsonl", "a.jsonl", "b.jsonl"});
  EXPECT_EQ(files.status, 0) << files.err;
  const std::vector<json> out = json_lines(read_file(dir_ / "out.jsonl"));
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0]["id"], "a1");
  EXPECT_EQ(out[2]["id"], "b2");
  EXPECT_EQ(out[2]["inputs"][0]["name"], "b.jsonl");
  EXPECT_EQ(out[2]["inputs"][0]["line"], 2);
  EXPECT_EQ(out[2]["sentences"][0]["text"], "Mice run.");
}

// Each sentence's offset and length in its input as read: slicing the
// file gives the sentence's source, whatever the encoding, byte-order
// mark, line ends or unwrapping; the inputs say how each was read.
TEST_F(KernovaFormatsTest, OffsetsSliceTheInput) {
  const std::string quotes =
      "The mayor said \xE2\x80\x9CWe rebuild.\xE2\x80\x9D Then she left. S\xC3\xA3o Jorge stayed dry! "
      "Rain \xF0\x9F\x8C\xA7 fell.\r\nBoats waited.\r\n\r\nThe end came.\r\n";
  const std::string wrapped =
      "The storm hit the harbour\ntown at noon. The harbour\nwall broke.\n\n"
      "Boats in the harbour\nsank in the storm.\n";
  write_file(dir_ / "bom.txt", "\xEF\xBB\xBF" + quotes);
  write_file(dir_ / "le.txt", "\xFF\xFE" + to_utf16(quotes, true));
  write_file(dir_ / "be.txt", "\xFE\xFF" + to_utf16(quotes, false));
  write_file(dir_ / "wrapped.txt", wrapped);
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> files;
    std::string encoding;  // of the files, as the inputs report it
    bool bom;
    std::string wrap;
  } cases[] = {
      {{}, {"storm.txt"}, "latin1", false, "lines"},
      {{"--lang", "pt"}, {"frio.txt"}, "latin1", false, "lines"},
      {{}, {"bom.txt"}, "utf8", true, "lines"},
      {{"--encoding", "utf8"}, {"bom.txt"}, "utf8", true, "lines"},
      {{}, {"le.txt"}, "utf16", true, "lines"},
      {{}, {"be.txt", "le.txt"}, "utf16", true, "lines"},
      {{"--unwrap"}, {"wrapped.txt"}, "latin1", false, "paragraphs"},
      {{"--unwrap"}, {"wrapped.txt", "storm.txt"}, "latin1", false, "paragraphs"},
      {{"--condense"}, {"storm.txt", "ferry.txt"}, "latin1", false, "lines"},
      {{"--condense", "--unwrap"}, {"bom.txt"}, "utf8", true, "paragraphs"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--format", "json"});
    args.insert(args.end(), c.files.begin(), c.files.end());
    SCOPED_TRACE(row_of(args));
    const RunResult result = kernova(args);
    ASSERT_EQ(result.status, 0) << result.err;
    const json parsed = json::parse(result.out);
    ASSERT_EQ(parsed["inputs"].size(), c.files.size());
    EXPECT_EQ(parsed["inputs"][0]["encoding"], c.encoding);
    EXPECT_EQ(parsed["inputs"][0]["bom"], c.bom);
    EXPECT_EQ(parsed["inputs"][0]["wrap"], c.wrap);
    // The sentences as they read without --condense.
    std::vector<std::string> plain_args;
    for (const std::string& arg : args) {
      if (arg != "--condense") plain_args.push_back(arg);
    }
    const json plain = json::parse(kernova(plain_args).out);
    ASSERT_EQ(plain["sentences"].size(), parsed["sentences"].size());
    std::vector<std::size_t> next_free(c.files.size(), 0);
    for (std::size_t i = 0; i < parsed["sentences"].size(); ++i) {
      const json& sentence = parsed["sentences"][i];
      SCOPED_TRACE(sentence.dump());
      const std::size_t input = sentence["input"];
      const std::size_t offset = sentence["offset"];
      const std::size_t length = sentence["length"];
      const std::string bytes = read_file(dir_ / c.files[input]);
      ASSERT_LE(offset + length, bytes.size());
      EXPECT_GE(offset, next_free[input]);  // in order, none overlapping
      next_free[input] = offset + length;
      const std::string source = bytes.substr(offset, length);
      std::string expected = plain["sentences"][i]["text"];
      const std::string& encoding = parsed["inputs"][input]["encoding"];
      if (parsed["inputs"][input]["wrap"] == "paragraphs") {
        // A line end inside the source stands for the blank it became.
        std::string joined;
        for (std::size_t at = 0; at < source.size(); ++at) {
          if (source.compare(at, 2, "\r\n") == 0) continue;  // its LF becomes the blank
          joined += source[at] == '\n' ? ' ' : source[at];
        }
        EXPECT_EQ(joined, expected);
      } else if (encoding == "utf16") {
        EXPECT_EQ(escape(source), escape(to_utf16(expected, bytes[0] == '\xFF')));
      } else if (encoding == "latin1") {
        EXPECT_EQ(to_utf8(source), expected);
      } else {
        EXPECT_EQ(source, expected);
      }
    }
  }
}

// --output-encoding input gives a UTF-16 text's extract in UTF-16, in its
// byte order and with its mark; a UTF-8 byte-order mark is not repeated.
TEST_F(KernovaFormatsTest, Utf16AndByteOrderMarks) {
  const std::string text =
      "Caf\xC3\xA9 com leite. O caf\xC3\xA9 \xC3\xA9 bom \xE2\x80\x94 \xF0\x9F\x98\x80. Leite com "
      "a\xC3\xA7\xC3\xBA"
      "car.\n";
  write_file(dir_ / "le.txt", "\xFF\xFE" + to_utf16(text, true));
  write_file(dir_ / "be.txt", "\xFE\xFF" + to_utf16(text, false));
  write_file(dir_ / "bom.txt", "\xEF\xBB\xBF" + text);
  const std::vector<std::string> common = {"--lang", "pt", "--method", "centroid"};
  auto summary = [&](std::vector<std::string> args) {
    args.insert(args.begin(), common.begin(), common.end());
    SCOPED_TRACE(row_of(args));
    const RunResult result = kernova(args);
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
  };
  const std::string utf8 = summary({"bom.txt"});
  EXPECT_EQ(utf8,
            "Caf\xC3\xA9 com leite.\nO caf\xC3\xA9 \xC3\xA9 bom \xE2\x80\x94 \xF0\x9F\x98\x80.\nLeite com "
            "a\xC3\xA7\xC3\xBA"
            "car.\n");
  EXPECT_EQ(summary({"--output-encoding", "input", "bom.txt"}), utf8);
  EXPECT_EQ(summary({"le.txt"}), utf8);
  EXPECT_EQ(escape(summary({"--output-encoding", "input", "le.txt"})),
            escape("\xFF\xFE" + to_utf16(utf8, true)));
  EXPECT_EQ(escape(summary({"--output-encoding", "input", "be.txt"})),
            escape("\xFE\xFF" + to_utf16(utf8, false)));
  EXPECT_EQ(escape(summary({"--output-encoding", "input", "be.txt", "be.txt"})),
            escape("\xFE\xFF" + to_utf16(utf8 + utf8, false)));
  // Mixed byte orders, or UTF-16 beside UTF-8: UTF-8.
  EXPECT_EQ(summary({"--output-encoding", "input", "le.txt", "be.txt"}), utf8 + utf8);
  EXPECT_EQ(summary({"--output-encoding", "input", "le.txt", "bom.txt"}), utf8 + utf8);
  // TSV too, its header included.
  const std::string tsv = summary({"--format", "tsv", "le.txt"});
  EXPECT_EQ(escape(summary({"--format", "tsv", "--output-encoding", "input", "le.txt"})),
            escape("\xFF\xFE" + to_utf16(tsv, true)));
  // JSON stays UTF-8.
  const json parsed = json::parse(summary({"--format", "json", "--output-encoding", "input", "be.txt"}));
  EXPECT_EQ(parsed["sentences"][1]["text"], "O caf\xC3\xA9 \xC3\xA9 bom \xE2\x80\x94 \xF0\x9F\x98\x80.");
}

// The page keeps the text's layout: a blank between sentences of a line, a
// line break where a kept line ends, a new paragraph at a blank line;
// with --unwrap a lone line end is a blank. The same in every encoding.
TEST_F(KernovaFormatsTest, HtmlKeepsTheLayout) {
  const std::string text = "Birds fly. Dogs bark.\nCows moo.\n \t\nFish swim.\n";
  // The page's sentences as S, its paragraph breaks as P, with what lies
  // between them.
  const auto layout = [&](const std::vector<std::string>& args, const std::string& input) {
    std::vector<std::string> all = {"--format", "html", "--lang", "en"};
    all.insert(all.end(), args.begin(), args.end());
    std::string page = kernova(all, input).out;
    page.erase(0, page.find("<main>"));
    page = std::regex_replace(page, std::regex("<span class=\"gist-mark\"[^>]*>[^<]*</span>"), "");
    page = std::regex_replace(page, std::regex("<(span|mark)[^>]* class=\"sentence[^>]*>[^<]*</(span|mark)>"), "S");
    page = std::regex_replace(page, std::regex("</p>\n<p>"), "P");
    return escape(page.substr(page.find('S'), page.rfind('S') - page.find('S') + 1));
  };
  for (const std::string& input :
       {text, std::regex_replace(text, std::regex("\n"), "\r\n"), "\xFF\xFE" + to_utf16(text, true), "\xFE\xFF" + to_utf16(text, false)}) {
    SCOPED_TRACE(escape(input.substr(0, 4)));
    EXPECT_EQ(layout({"--rate", "-1", "--wrap", "lines"}, input), "S S\\nSPS");
    EXPECT_EQ(layout({"--rate", "-1", "--unwrap"}, input), "S S SPS");
  }
}

// The page escapes what the text holds, and needs nothing from elsewhere.
TEST_F(KernovaFormatsTest, HtmlEscaping) {
  const std::string hostile =
      "The <script>alert('x')</script> tag & friends met. Cats said \"hi\" & left. "
      "Quotes ' and \" and <b>bold</b> and </p></section> stay text. Bell \x07 rings.\n";
  write_file(dir_ / "hostile <b>.txt", hostile);
  const RunResult page =
      kernova({"--format", "html", "--rate", "0.5", "--query", "<i>cats</i>", "hostile <b>.txt"});
  ASSERT_EQ(page.status, 0) << page.err;
  const std::string& html = page.out;
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\n")) << html;
  EXPECT_EQ(count(html, "<script"), 0u);
  EXPECT_EQ(count(html, "<b>"), 0u);
  EXPECT_EQ(count(html, "<i>"), 0u);
  EXPECT_EQ(count(html, "\x07"), 0u);
  EXPECT_NE(html.find("The &lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; tag &amp; friends met."),
            std::string::npos);
  EXPECT_NE(html.find("Quotes &#39; and &quot; and &lt;b&gt;bold&lt;/b&gt; and &lt;/p&gt;&lt;/section&gt;"),
            std::string::npos);
  EXPECT_NE(html.find("<title>Summary of hostile &lt;b&gt;.txt</title>"), std::string::npos);
  EXPECT_NE(html.find("&lt;i&gt;cats&lt;/i&gt;"), std::string::npos);
  EXPECT_NE(html.find("Bell &#xFFFD; rings."), std::string::npos);
  // Self-contained: no link, source or address of anything outside.
  for (const char* outside : {"src=", "href=", "http:", "https:", "@import", "url("}) {
    EXPECT_EQ(count(html, outside), 0u) << outside;
  }

  // As many highlighted sentences as the extract holds, one gist.
  const json parsed = json::parse(kernova({"--format", "json", "--rate", "0.5", "hostile <b>.txt"}).out);
  std::size_t selected = 0;
  for (const json& sentence : parsed["sentences"]) selected += sentence["selected"] ? 1 : 0;
  EXPECT_EQ(count(html, "class=\"sentence selected"), selected);
  EXPECT_EQ(count(html, "data-index="), parsed["sentences"].size());
  EXPECT_EQ(count(html, "id=\"gist\""), 1u);
  EXPECT_EQ(count(html, "class=\"gist-mark\""), 2u);  // the mark and the legend's
}

// The page's header says which size was asked for, whatever its form.
TEST_F(KernovaFormatsTest, HtmlHeaderNamesTheSize) {
  struct Case {
    std::vector<std::string> size;
    std::string options;  // the start of the Options line
    bool word_limit;      // the Length line names a limit in words
  } cases[] = {
      {{"--rate", "0.5"}, "rate 0.5, encoding", true},
      {{"--keep", "0.25"}, "keep 0.25, encoding", true},
      {{"--words", "40"}, "at most 40 words, encoding", true},
      {{"--sentences", "2"}, "at most 2 sentences, encoding", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    std::vector<std::string> args = {"--format", "html", "--lang", "en"};
    args.insert(args.end(), c.size.begin(), c.size.end());
    args.push_back("storm.txt");
    const RunResult page = kernova(args);
    ASSERT_EQ(page.status, 0) << page.err;
    EXPECT_NE(page.out.find("<dt>Options</dt><dd>" + c.options), std::string::npos) << page.out.substr(0, 2000);
    EXPECT_EQ(page.out.find("words (limit ") != std::string::npos, c.word_limit);
  }
}

TEST_F(KernovaFormatsTest, BadCommandLines) {
  const std::string hint = "Run 'kernova summarize --help' for usage.\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--output-encoding", "latin1"},
       "kernova: unknown output encoding 'latin1' (known: utf8, input)\n" + hint},
      {{"--input", "csv"}, "kernova: unknown input format 'csv' (known: text, jsonl)\n" + hint},
      {{"--input", "jsonl", "--format", "json"}, "kernova: --input jsonl writes --format jsonl\n" + hint},
      {{"--input", "jsonl", "--each", "a.jsonl"}, "kernova: --input jsonl excludes --each\n" + hint},
      {{"--each", "--format", "jsonl", "--output-dir", "out", "storm.txt"},
       "kernova: --each --format jsonl writes one stream: --output-dir does not apply\n" + hint},
      {{"--each", "--format", "json", "-o", "all.json", "storm.txt"},
       "kernova: --output and --each cannot be used together\n" + hint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(row_of(c.args));
    const RunResult result = kernova(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
  // Written to a full device, every format fails with status 1.
  for (const char* format : {"text", "tsv", "json", "jsonl", "html"}) {
    SCOPED_TRACE(format);
    const RunResult result = kernova({"--format", format, "-o", "/dev/full", "storm.txt"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "kernova: can not write /dev/full: No space left on device\n");
  }
  // An output that is an input, by its name or another (a link, a hard
  // link, another spelling, a folder's file), is refused before anything
  // is written; so is one named as an input that does not exist.
  fs::create_directories(dir_ / "texts");
  fs::create_hard_link(dir_ / "storm.txt", dir_ / "texts/hard.txt");
  fs::create_symlink("../ferry.txt", dir_ / "texts/link.txt");
  const std::set<std::string> before = files_in(dir_.path());
  const struct {
    std::vector<std::string> args;
    std::string output;
  } inputs[] = {
      {{"--each", "storm.txt"}, "storm.txt"},
      {{"--each", "frio.txt", "./storm.txt"}, "storm.txt"},
      {{"--each", "frio.txt", "storm.txt"}, "texts/hard.txt"},
      {{"--each", "texts"}, "ferry.txt"},
      {{"--each", "frio.txt"}, "./frio.txt"},
      {{"--input", "jsonl", "texts/link.txt"}, "ferry.txt"},
      {{"--each", "frio.txt", "missing.txt"}, "missing.txt"},
  };
  for (const auto& c : inputs) {
    std::vector<std::string> args = {"--format", "jsonl", "-o", c.output};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(row_of(args));
    const RunResult jsonl = kernova(args);
    EXPECT_EQ(jsonl.status, 1);
    EXPECT_EQ(jsonl.err, "kernova: " + c.output + " would overwrite an input\n");
    EXPECT_EQ(files_in(dir_.path()), before);
  }
  EXPECT_EQ(read_file(dir_ / "storm.txt"), sample("storm.txt"));
  EXPECT_EQ(read_file(dir_ / "ferry.txt"), sample("ferry.txt"));
  // Nothing of the inputs at the output's name: the run goes through.
  const RunResult fresh = kernova({"--each", "--format", "jsonl", "-o", "texts/new.jsonl", "texts", "frio.txt"});
  EXPECT_EQ(fresh.status, 0) << fresh.err;
  EXPECT_EQ(std::count(fresh.out.begin(), fresh.out.end(), '\n'), 0);
  const std::string lines = read_file(dir_ / "texts/new.jsonl");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 3);
}

// The sink's ISO 8859-1 to UTF-8 conversion against one byte at a time:
// every byte value, ASCII runs of many lengths, and pieces of many sizes,
// some of which cross the sink's 64 KiB chunks with a two-byte character
// on the border.
TEST(SinkTest, Latin1ToUtf8MatchesOneByteAtATime) {
  std::string latin1;
  for (int c = 0; c < 256; ++c) latin1 += static_cast<char>(c);
  for (std::size_t run = 0; latin1.size() < 300000; run = (run * 7 + 3) % 5000) {
    latin1.append(run, 'a' + static_cast<char>(run % 26));
    latin1 += static_cast<char>(0x80 + run % 128);
  }
  std::string expected;
  for (const char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      expected += c;
    } else {
      expected += static_cast<char>(0xC0 | (byte >> 6));
      expected += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, std::size_t{65535},
                                  std::size_t{65537}, latin1.size()}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    frontend::StringSink sink(frontend::Charset::kLatin1, frontend::Charset::kUtf8);
    for (std::size_t at = 0; at < latin1.size(); at += piece) sink.put(std::string_view(latin1).substr(at, piece));
    EXPECT_TRUE(sink.bytes() == expected);
  }
  // Single bytes and bytes already converted, between pieces, keep their
  // places; a sink that converts nothing passes everything as it is.
  frontend::StringSink mixed(frontend::Charset::kLatin1, frontend::Charset::kUtf8);
  frontend::StringSink same(frontend::Charset::kUtf8, frontend::Charset::kUtf8);
  std::string mixed_expected;
  std::string same_expected;
  for (std::size_t at = 0; at < latin1.size(); at += 1000) {
    const std::string_view piece = std::string_view(latin1).substr(at, 1000);
    mixed.put(piece);
    mixed.put('\xE9');
    mixed.put('"');
    mixed.put_converted("\xC3\xA7,");
    same.put(piece);
    same.put('\xE9');
    same.put_converted("\xC3\xA7,");
    for (const char c : piece) {
      const auto byte = static_cast<unsigned char>(c);
      mixed_expected += byte < 0x80 ? std::string(1, c)
                                    : std::string{static_cast<char>(0xC0 | (byte >> 6)),
                                                  static_cast<char>(0x80 | (byte & 0x3F))};
    }
    mixed_expected += "\xC3\xA9\"\xC3\xA7,";
    same_expected += std::string(piece) + "\xE9\xC3\xA7,";
  }
  EXPECT_TRUE(mixed.bytes() == mixed_expected);
  EXPECT_TRUE(same.bytes() == same_expected);
}

// Where two outputs first differ, or nothing when they are the same.
std::optional<std::size_t> first_difference(const std::string& a, const std::string& b) {
  const auto [at_a, at_b] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  if (at_a == a.end() && at_b == b.end()) return std::nullopt;
  return static_cast<std::size_t>(at_a - a.begin());
}

// A sink that fails once it has been handed `limit` bytes.
class FailingSink final : public frontend::Sink {
 public:
  FailingSink(frontend::Charset from, frontend::Charset to, std::size_t limit)
      : Sink(from, to), limit_(limit) {}

 private:
  void deliver(std::string_view bytes) override {
    written_ += bytes.size();
    if (written_ > limit_) throw frontend::Failure("kernova: standard output: No space left on device\n");
  }
  std::size_t limit_;
  std::size_t written_ = 0;
};

// A large summary's sentences are shared out between two threads to be
// written: every format gives the bytes one thread gives, whether the
// second thread writes all of its half ahead, stops at once, or midway
// (and this thread goes on from there), and in blocks of any size, down
// to one sentence; in ISO 8859-1, UTF-8 (condensed,
// written back from the decoded text) and UTF-16 (kept for text and tsv),
// and with the split point in a text after another. A sink that fails
// fails the same way.
TEST(TwoThreadsTest, WriteTheBytesOfOneThread) {
  std::string latin1;
  for (int i = 0; latin1.size() < (std::size_t{5} << 18); ++i) {
    latin1 += i % 3 == 0 ? sample("storm.txt") : sample("ferry.txt");
    latin1 += "Line " + std::to_string(i) + " ends with caf\xE9 \"" + std::to_string(i % 7) + "\".\n";
    if (i % 9 == 0) latin1 += "\n";
  }
  std::string utf8;
  for (const char c : latin1) {
    if (static_cast<unsigned char>(c) < 0x80) {
      utf8 += c;
    } else {
      utf8 += "\xE2\x80\x94";  // an em dash, which ISO 8859-1 cannot hold
    }
  }
  const struct Run {
    const char* name;
    std::vector<std::string> texts;
    bool condense;
  } runs[] = {
      {"ISO 8859-1", {sample("frio.txt"), latin1}, false},
      {"UTF-8, condensed", {utf8}, true},
      {"UTF-16", {"\xFF\xFE" + to_utf16(utf8, true)}, false},
  };
  const std::vector<std::string> names = {"one.txt", "two.txt"};
  for (const Run& run : runs) {
    frontend::SummarizeOptions options;
    options.summary.condense = run.condense;
    options.summary.length = api::Rate{0.7f};
    options.output_encoding = frontend::OutputEncoding::kInput;
    const api::SummaryWalk walk = api::summarize_walk(std::vector<std::string>(run.texts), options.summary,
                                                      api::Spooling{.from_bytes = 0}, api::Gaps::kKept);
    ASSERT_GT(walk.split_point(), 0u) << run.name;
    std::vector<std::string> starts;
    for (const std::string& text : run.texts) starts.push_back(text.substr(0, 2));
    const std::vector<std::string_view> views(starts.begin(), starts.end());
    for (const frontend::OutputFormat format :
         {frontend::OutputFormat::kText, frontend::OutputFormat::kTsv, frontend::OutputFormat::kJson,
          frontend::OutputFormat::kJsonl, frontend::OutputFormat::kHtml}) {
      options.format = format;
      const frontend::FormatContext context{options, std::span(names).first(run.texts.size()), views,
                                            std::nullopt, std::nullopt};
      const frontend::Charset from = frontend::summary_charset(walk);
      const frontend::Charset to = frontend::output_charset(walk, context);
      const auto write = [&](const frontend::TwoThreads& two) {
        frontend::StringSink sink(from, to);
        frontend::write_summary(walk, format, context, sink, two);
        return sink.take();
      };
      const std::string one = write({.from_sentences = SIZE_MAX});
      const std::pair<std::size_t, std::size_t> shares[] = {
          {SIZE_MAX, frontend::TwoThreads{}.block_sentences}, {0, 1}, {one.size() / 5, 777}};
      for (const auto& [ahead, block] : shares) {
        SCOPED_TRACE(std::string(run.name) + ", format " + std::to_string(static_cast<int>(format)) +
                     ", ahead " + std::to_string(ahead) + ", blocks of " + std::to_string(block));
        const frontend::TwoThreads two{.from_sentences = 0,
                                       .ahead_bytes = ahead,
                                       .block_sentences = block,
                                       .only_on_several_processors = false};
        EXPECT_EQ(first_difference(write(two), one), std::nullopt);
        for (const std::size_t limit : {std::size_t{100}, one.size() / 2}) {
          FailingSink failing(from, to, limit);
          EXPECT_THROW(
              {
                frontend::write_summary(walk, format, context, failing, two);
                failing.finish();
              },
              frontend::Failure)
              << "failing after " << limit;
        }
      }
    }
  }
}

// A row writes a score in its shortest form, a whole number below 100000
// without the search for it: every whole number up to there, and values
// on and past the edges, against the plain conversion.
TEST(RowBytesTest, ScoresInTheirShortestForm) {
  std::vector<float> values = {-0.0f,       -1.0f,  0.5f,    99999.5f, 100000.0f, 123456.0f, 1e7f,
                               16777216.0f, 1e-40f, 3.4e38f, NAN,      INFINITY,  -INFINITY};
  for (int i = 0; i <= 100000; ++i) values.push_back(static_cast<float>(i));
  for (const bool json : {false, true}) {
    frontend::StringSink sink(frontend::Charset::kUtf8, frontend::Charset::kUtf8);
    std::string expected;
    for (const float value : values) {
      frontend::RowBytes row;
      row.score(value, json);
      row.add(' ');
      row.put_to(sink);
      expected += frontend::float_text(value, json) + " ";
    }
    EXPECT_EQ(first_difference(sink.bytes(), expected), std::nullopt) << json;
  }
}

// JSON strings against a plain escaper, one byte at a time: each byte
// that needs an escape, and its neighbours that do not, at every place in
// and around the eight bytes the writer looks at together.
TEST(JsonStringTest, EscapesMatchOneByteAtATime) {
  const auto reference = [](std::string_view latin1) {
    std::string out = "\"";
    for (const char c : latin1) {
      const auto byte = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
      } else if (c == '\n') {
        out += "\\n";
      } else if (c == '\r') {
        out += "\\r";
      } else if (c == '\t') {
        out += "\\t";
      } else if (byte < 0x20) {
        constexpr char kHex[] = "0123456789abcdef";
        out += "\\u00";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
      } else if (byte < 0x80) {
        out += c;
      } else {
        out += static_cast<char>(0xC0 | (byte >> 6));
        out += static_cast<char>(0x80 | (byte & 0x3F));
      }
    }
    return out + "\"";
  };
  const std::string plain = "abcdefghijklmnopqrstuvwx";
  for (const char special : {'\0', '\x01', '\x1F', ' ', '!', '"', '#', '[', '\\', ']', '\n', '\r', '\t', '\x7F',
                             '\x80', '\xA2', '\xDC', '\xFF'}) {
    for (std::size_t at = 0; at <= plain.size(); ++at) {
      std::string text = plain;
      text.insert(at, 1, special);
      SCOPED_TRACE(escape(text));
      EXPECT_EQ(frontend::json_string(text, false), reference(text));
      EXPECT_EQ(frontend::json_string(text.substr(0, at + 1), false), reference(text.substr(0, at + 1)));
    }
  }
}

// The options' JSON made once for many summaries is what each summary
// writes when it makes its own, in both JSON formats, for options of every
// kind: lengths of each kind, a query in ISO 8859-1 and in UTF-8 (written
// as UTF-8), the flags and the reading options.
TEST(OptionsJsonTest, MadeOnceAsEachSummaryMakesIt) {
  const std::string_view texts[] = {kLatin1Text};
  const std::vector<std::string> names = {"caf\xE9.txt"};
  std::vector<frontend::SummarizeOptions> all(6);
  all[1].summary.length = api::Share{1, 3};
  all[1].summary.query = "caf\xE9 leite";
  all[1].summary.condense = true;
  all[2].summary.length = api::MaxWords{40};
  all[2].summary.query = "caf\xC3\xA9 \"com\"";
  all[2].summary.read.unwrap = true;
  all[3].summary.length = api::MaxSentences{2};
  all[3].summary.average = true;
  all[3].summary.read.language = api::Language::kPortuguese;
  all[3].summary.read.encoding = api::Encoding::kLatin1;
  all[4].summary.length = api::Rate{0.35f};
  all[4].summary.read.wrap = api::Wrap::kLines;
  all[4].output_encoding = frontend::OutputEncoding::kInput;
  all[5].summary.length = api::Rate{-1.0f};
  for (std::size_t i = 0; i < all.size(); ++i) {
    const frontend::SummarizeOptions& options = all[i];
    const api::SummaryWalk walk = api::summarize_walk(texts, options.summary);
    for (const frontend::OutputFormat format :
         {frontend::OutputFormat::kJson, frontend::OutputFormat::kJsonl}) {
      SCOPED_TRACE("options " + std::to_string(i) + ", format " + std::to_string(static_cast<int>(format)));
      const std::string made = frontend::options_json(options, format);
      const auto write = [&](std::string_view options_json) {
        const frontend::FormatContext context{options,      names,        texts,
                                              std::nullopt, std::nullopt, options_json};
        frontend::StringSink sink(frontend::summary_charset(walk), frontend::output_charset(walk, context));
        frontend::write_summary(walk, format, context, sink);
        return sink.take();
      };
      const std::string own = write({});
      EXPECT_EQ(first_difference(write(made), own), std::nullopt);
      EXPECT_NE(
          own.find("\"options\":" + std::string(format == frontend::OutputFormat::kJson ? " " : "") + made),
          std::string::npos);
    }
  }
}

// The sentences' objects, made in place from pieces kept between runs, are
// laid out as the writer lays out the rest: in JSON each on a line of its
// own, indented, with ", " and ": " between; in JSON Lines with nothing
// between. One thread writes the two formats in turn, twice.
TEST(JsonLayoutTest, SentencesLaidOutAsEveryObject) {
  const std::string_view texts[] = {"Cats chase mice. Dogs chase \"cats\".\nMice run away.\n"};
  const std::vector<std::string> names = {"pets.txt"};
  const frontend::SummarizeOptions options;
  const api::SummaryWalk walk = api::summarize_walk(texts, options.summary);
  for (int round = 0; round < 2; ++round) {
    for (const bool pretty : {true, false}) {
      SCOPED_TRACE(std::string(pretty ? "json" : "jsonl") + ", round " + std::to_string(round));
      const frontend::FormatContext context{options, names, texts, std::nullopt, std::nullopt, {}};
      frontend::StringSink sink(frontend::summary_charset(walk), frontend::output_charset(walk, context));
      frontend::write_summary(walk, pretty ? frontend::OutputFormat::kJson : frontend::OutputFormat::kJsonl,
                              context, sink);
      const std::string out = sink.take();
      const json parsed = json::parse(out);
      ASSERT_EQ(parsed["sentences"].size(), 3u);
      const std::string colon = pretty ? ": " : ":";
      std::string expected = "\"sentences\"" + colon + "[";
      for (std::size_t i = 0; i < parsed["sentences"].size(); ++i) {
        const json& sentence = parsed["sentences"][i];
        if (i > 0) expected += ",";
        if (pretty) expected += "\n    ";
        expected += "{";
        bool first = true;
        for (const char* key : {"index", "input", "offset", "length", "words", "score", "selected", "gist", "text"}) {
          if (!first) expected += pretty ? ", " : ",";
          first = false;
          expected += '"';
          expected += key;
          expected += '"' + colon + sentence[key].dump();
        }
        expected += "}";
      }
      expected += pretty ? "\n  ]\n}\n" : "]}\n";
      ASSERT_GE(out.size(), expected.size());
      EXPECT_EQ(out.substr(out.size() - expected.size()), expected);
      // The members before them are laid out by the same rule.
      const std::string inputs = pretty ? "\"inputs\": [\n    {\"name\": \"pets.txt\", \"encoding\": \"latin1\", "
                                          "\"wrap\": \"lines\", \"bom\": false}\n  ],\n  \"encoding\": "
                                        : "\"inputs\":[{\"name\":\"pets.txt\",\"encoding\":\"latin1\","
                                          "\"wrap\":\"lines\",\"bom\":false}],\"encoding\":";
      EXPECT_NE(out.find(inputs), std::string::npos) << out;
    }
  }
}

}  // namespace
}  // namespace kernova::testing
