// The library interface and the pieces under it: UTF-8 reading and writing
// back, unwrapping, condensing with sources, the --keep and --rate values,
// and split and summarize against the splitter and the summarizer.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "api/summary_walk.h"
#include "api/text_codec.h"
#include "api/text_traits.h"
#include "kernova/kernova.hpp"
#include "language/language.h"
#include "splitter/splitter.h"
#include "summarizer/method.h"
#include "summarizer/sentence_file.h"
#include "summarizer/summarize.h"
#include "tests/test_util.h"

namespace kernova::api {
namespace {

using kernova::testing::escape;

// U+201C, U+201D, U+2014 and U+1F600 in UTF-8.
const std::string kOpenQuote = "\xE2\x80\x9C";
const std::string kCloseQuote = "\xE2\x80\x9D";
const std::string kDash = "\xE2\x80\x94";
const std::string kGrin = "\xF0\x9F\x98\x80";

TEST(KernovaCodecTest, FindsTheFirstInvalidUtf8Byte) {
  struct Case {
    std::string bytes;
    std::optional<std::size_t> invalid;
  } cases[] = {
      {"plain", std::nullopt},
      {"caf\xC3\xA9 " + kOpenQuote + kGrin, std::nullopt},
      {"\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF", std::nullopt},
      {"caf\xE9", 3},                // ISO 8859-1
      {"a\xC0\x80", 1},              // overlong NUL
      {"a\xC1\xBF", 1},              // overlong
      {"\xE0\x9F\xBF", 0},           // overlong three-byte form
      {"ok\xED\xA0\x80", 2},         // surrogate
      {"\xF0\x8F\xBF\xBF", 0},       // overlong four-byte form
      {"\xF4\x90\x80\x80", 0},       // above U+10FFFF
      {"\xF5\x80\x80\x80", 0},
      {"ab\x80", 2},                 // lone continuation
      {"ab\xE2\x80", 2},             // cut short at the end
      {"\xE2\x80x", 0},
      {"\xC3\xA9\xFF", 2},
      // Long runs of ASCII are passed over a word at a time: faults just
      // after one, and sequences across a word's edge.
      {std::string(16, 'a'), std::nullopt},
      {"abcdefgh\xE9", 8},
      {"abcdefg\xC3\xA9" "abcdefgh\xFF", 17},
      {std::string(20, 'a') + "\xE2\x80", 20},
      {"abcdefg\xF0\x9F\x98\x80" "abcdefghij", std::nullopt},
      // and sixteen at a time: a fault in a group's last byte, a sequence
      // cut short after groups of ASCII, a fault after a sequence.
      {std::string(31, 'a') + "\xFF" + std::string(20, 'a'), 31},
      {std::string(35, 'a') + "\xC3(", 35},
      {std::string(31, 'b') + "\xC3\xA9" + std::string(17, 'c') + "\x80", 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(escape(c.bytes));
    EXPECT_EQ(first_invalid_utf8(c.bytes), c.invalid);
  }
}

TEST(KernovaCodecTest, ChoosesTheEncoding) {
  EXPECT_FALSE(reads_as_utf8("plain ASCII", api::Encoding::kAutomatic));
  EXPECT_TRUE(reads_as_utf8("caf\xC3\xA9", api::Encoding::kAutomatic));
  EXPECT_FALSE(reads_as_utf8("caf\xE9", api::Encoding::kAutomatic));
  EXPECT_FALSE(reads_as_utf8("caf\xC3\xA9", api::Encoding::kLatin1));
  EXPECT_TRUE(reads_as_utf8("plain", api::Encoding::kUtf8));
  try {
    reads_as_utf8("na\xEFve", api::Encoding::kUtf8);
    FAIL() << "no error";
  } catch (const api::Error& error) {
    EXPECT_STREQ(error.what(), "not valid UTF-8 (byte 3)");
  }
}

// Characters up to U+00FF become their byte, typographic quotes the
// straight quote, others the stand-in; CR LF is one line end; writing the
// whole text back gives the original.
TEST(KernovaCodecTest, DecodesAndWritesBack) {
  const std::string original = "\xC3\xA9" + kOpenQuote + "\xC2\x80" + kGrin + "\r\nx\ry\xC3\xBF" + kDash;
  const DecodedText decoded = decode(original, api::Encoding::kAutomatic);
  ASSERT_TRUE(decoded.utf8);
  EXPECT_EQ(escape(decoded.text), escape("\xE9\"\x80\x80\nx\ry\xFF\x80"));
  ASSERT_EQ(decoded.stand_ins.size(), 3u);
  EXPECT_EQ(decoded.stand_ins[0].position(), 1u);
  EXPECT_EQ(decoded.stand_ins[1].position(), 3u);  // position 2 is a genuine U+0080
  EXPECT_EQ(decoded.stand_ins[2].position(), 9u);
  EXPECT_EQ(decoded.stand_ins[1].code_point(), U'\U0001F600');

  std::string back;
  append_original(decoded, 0, decoded.text.size(), back);
  EXPECT_EQ(escape(back), escape("\xC3\xA9" + kOpenQuote + "\xC2\x80" + kGrin + "\nx\ry\xC3\xBF" + kDash));

  // A piece that starts inside the text finds its stand-ins by position,
  // also when its bytes are given apart from the text.
  back.clear();
  append_original(decoded, 2, 2, back);
  EXPECT_EQ(escape(back), escape("\xC2\x80" + kGrin));
  back.clear();
  append_original(decoded, 2, std::string("\x80\x80"), back);
  EXPECT_EQ(escape(back), escape("\xC2\x80" + kGrin));

  // Picked bytes: only a copied stand-in is restored; a put-in 0x80 is a
  // genuine U+0080.
  const std::size_t put_in = static_cast<std::size_t>(-1);
  const std::vector<std::size_t> sources = {3, 1, put_in, 2, 1};
  back.clear();
  append_original(decoded, 0, decoded.text, "\x80\"\x80\x80\x80", sources, back);
  EXPECT_EQ(escape(back), escape(kGrin + kOpenQuote + "\xC2\x80\xC2\x80\xC2\x80"));
  // The same from a piece given apart from the text, its sources counted
  // from the piece's start.
  const std::string piece = decoded.text.substr(1, 3);
  back.clear();
  append_original(decoded, 1, piece, "\x80\"\x80", std::vector<std::size_t>{2, 0, 1}, back);
  EXPECT_EQ(escape(back), escape(kGrin + kOpenQuote + "\xC2\x80"));

  // Decoding in place stops at a fault as decoding a copy does.
  const std::string faulty = "caf\xC3\xA9\r\nna\xEFve";
  std::string copy_error;
  std::string in_place_error;
  try {
    decode_as(faulty, Form::kUtf8);
  } catch (const api::Error& error) {
    copy_error = error.what();
  }
  try {
    decode_in_place(std::string(faulty), Reading{Form::kUtf8, 0});
  } catch (const api::Error& error) {
    in_place_error = error.what();
  }
  EXPECT_EQ(copy_error, "not valid UTF-8 (byte 10)");
  EXPECT_EQ(in_place_error, copy_error);

  // ISO 8859-1 is kept as it is, CR LF aside.
  const DecodedText latin1 = decode("caf\xE9\r\n\x80\r", api::Encoding::kAutomatic);
  EXPECT_FALSE(latin1.utf8);
  EXPECT_EQ(escape(latin1.text), escape("caf\xE9\n\x80\r"));
}

// Plain bytes are looked at and moved in groups: every length of plain run
// between two characters that are read otherwise (sequences of two to four
// bytes, CR LF, a lone CR), across the groups' edges, decodes to what each
// character decodes to alone, and writes back to the original.
TEST(KernovaCodecTest, DecodesEveryLengthOfPlainRun) {
  struct Special {
    std::string bytes;
    std::string decoded;
    bool stand_in;
  };
  const Special specials[] = {
      {"\xC3\xA9", "\xE9", false},
      {"\xC2\xAB", "\"", true},
      {kOpenQuote, "\"", true},
      {kDash, "\x80", true},
      {kGrin, "\x80", true},
      {"\r\n", "\n", false},
      {"\r", "\r", false},
  };
  std::string original;
  std::string expected;
  std::string written_back;  // the original, each CR LF a line end
  std::vector<std::size_t> stand_ins;
  for (std::size_t run = 0; run <= 40; ++run) {
    for (const Special& special : specials) {
      for (std::size_t k = 0; k < run; ++k) original += static_cast<char>('a' + (run + k) % 26);
      expected += original.substr(original.size() - run);
      written_back += original.substr(original.size() - run);
      original += special.bytes;
      if (special.stand_in) stand_ins.push_back(expected.size());
      expected += special.decoded;
      written_back += special.bytes == "\r\n" ? std::string("\n") : special.bytes;
    }
  }
  const DecodedText copy = decode_as(original, Form::kUtf8);
  const DecodedText in_place = decode_in_place(std::string(original), Reading{Form::kUtf8, 0});
  for (const DecodedText* decoded : {&copy, &in_place}) {
    EXPECT_EQ(escape(decoded->text), escape(expected));
    std::vector<std::size_t> found;
    for (const StandIn stand_in : decoded->stand_ins) found.push_back(stand_in.position());
    EXPECT_EQ(found, stand_ins);
    std::string back;
    append_original(*decoded, 0, decoded->text.size(), back);
    EXPECT_EQ(escape(back), escape(written_back));
    // The shifts noted on the way tell each character's bytes as walking
    // the bytes themselves does.
    SourceWalker by_shifts(*decoded);
    SourceWalker by_bytes(original, Form::kUtf8);
    for (std::size_t p = 0; p <= decoded->text.size(); ++p) {
      ASSERT_EQ(by_shifts.source_of(p), by_bytes.source_of(p)) << p;
    }
  }
}

TEST(KernovaCodecTest, UnwrapsParagraphs) {
  struct Case {
    std::string text;
    std::string unwrapped;
  } cases[] = {
      {"one\ntwo\nthree\n", "one two three\n"},
      {"one\ntwo\n\nthree\nfour", "one two\n\nthree four"},
      {"one\n  \t\ntwo\n", "one\n  \t\ntwo\n"},  // a line of blanks is a blank line
      {"one\r\n", "one\r\n"},
      {"one\n\r\ntwo", "one\n\r\ntwo"},
      {"\n\none\n", "\n\none\n"},
      {"one\n   indented\n", "one    indented\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(escape(c.text));
    std::string text = c.text;
    unwrap_lines(text);
    EXPECT_EQ(escape(text), escape(c.unwrapped));
  }
  // A large text is unwrapped in two runs on two threads: wherever the cut
  // between them falls (after a line of text, a blank line, a line of
  // blanks, before either), the rule holds as for one run.
  const auto has_text = [](std::string_view line) {
    return line.find_first_not_of(" \t\r") != std::string_view::npos;
  };
  const std::string lines[] = {"some words\n", "\n", " \t\r\n", "more words here\n", "  indented\n", "x\n"};
  for (std::size_t shift = 0; shift < 40; shift += 3) {
    std::string text;
    for (std::size_t k = 0; text.size() < (std::size_t{1} << 20) + shift * 7; k += k % 5 + 1) {
      text += lines[k % std::size(lines)];
    }
    text += "no line end at the end";
    std::string expected = text;
    std::size_t start = 0;
    for (std::size_t feed = text.find('\n'); feed != std::string::npos; feed = text.find('\n', start)) {
      const std::size_t next_end = std::min(text.find('\n', feed + 1), text.size());
      const std::string_view line = std::string_view(text).substr(start, feed - start);
      const std::string_view next = std::string_view(text).substr(feed + 1, next_end - feed - 1);
      if (has_text(line) && has_text(next)) expected[feed] = ' ';
      start = feed + 1;
    }
    unwrap_lines(text);
    ASSERT_EQ(text, expected) << shift;
  }
}

// A large text is judged in two parts on two threads: wherever the cut
// falls, the counts and the state left are those of one pass.
TEST(KernovaCodecTest, WrapJudgedInTwoPartsIsJudgedInOne) {
  struct Case {
    std::string text;
    bool hard_wrapped;
  } cases[] = {
      // Lines that run on into the next.
      {"The storm came in over\nthe bay and the boats\nwere pulled ashore before\nnight fell.\n", true},
      // Blank lines and lines of blanks between paragraphs; trailing blank
      // lines.
      {"first line runs\non here and\nends.\n\n  \t \nsecond one\nruns on too\n\n\n", true},
      // A heading over lines indented deeper, then lines indented less.
      {"NAME\n     kernova - sum\n     up texts\nDESCRIPTION\n  it reads\n  on and\nback out\n", true},
      // CR LF line ends, a lone CR, blanks at a line's end, no final line end.
      {"one line goes  \r\non and \r\n\r\n(quoted) \"and\"\r\n(on)\rstill\nlast words", true},
      // Closing marks after a sentence's end, opening marks before a word.
      {"it ended.\")\n(\"then it\nwent on\n  \n", false},
      {"\n\n\nno text before\n", false},
      // A NUL byte ends a line's sentence as a period does.
      {std::string("a line\0\nruns on\nhere\n", 21), false},
      {"", false},
  };
  for (const Case& c : cases) {
    WrapJudge whole;
    whole.add_text(c.text);
    EXPECT_EQ(whole.hard_wrapped(), c.hard_wrapped) << escape(c.text);
    for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
      SCOPED_TRACE(escape(c.text.substr(0, cut)) + "|" + escape(c.text.substr(cut)));
      EXPECT_TRUE(judge_in_two(c.text, cut) == whole);
    }
  }
}

// The walker names, for each character of a decoded text, the bytes it
// was decoded from, whether asked about every position or some.
TEST(KernovaCodecTest, WalkerFindsEachCharactersBytes) {
  const std::string plain = "runs of plain bytes, longer than eight";
  const std::string texts[] = {
      plain + "\r\n" + plain + "\r" + plain + "\r\n\r\n",
      "caf\xC3\xA9 " + kOpenQuote + plain + kCloseQuote + "\r\n" + kGrin + plain + kDash + "x\r",
      "\xEF\xBB\xBF" + plain + "\xC3\xA9\xC3\xA9" + plain,         // a byte-order mark
      "caf\xE9 " + plain + "\r\n\xE9\xE9\r" + plain + "\xFF\r\n",  // ISO 8859-1
      plain,
      // Characters far apart: their distances take several bytes to note.
      std::string(5000, 'a') + "\xC3\xA9" + std::string(70000, 'b') + "\r\n" + kGrin,
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(escape(text));
    const DecodedText decoded = decode(text, api::Encoding::kAutomatic);
    std::vector<std::size_t> starts;
    SourceWalker walker(text, decoded.reading.form, decoded.reading.mark);
    for (std::size_t p = 0; p <= decoded.text.size(); ++p) starts.push_back(walker.source_of(p));
    EXPECT_EQ(starts.back(), text.size());
    for (std::size_t p = 0; p < decoded.text.size(); ++p) {
      const std::string_view bytes = std::string_view(text).substr(starts[p], starts[p + 1] - starts[p]);
      EXPECT_EQ(escape(decode_as(bytes, decoded.reading.form).text), escape(decoded.text.substr(p, 1))) << p;
    }
    SourceWalker skipping(text, decoded.reading.form, decoded.reading.mark);
    for (std::size_t p = 0; p <= decoded.text.size(); p += 5)
      EXPECT_EQ(skipping.source_of(p), starts[p]) << p;
    // The decoding's shifts alone tell the same places, and decoding in
    // the text's own bytes gives the decoded text that a copy does.
    SourceWalker by_shifts(decoded);
    for (std::size_t p = 0; p <= decoded.text.size(); ++p) EXPECT_EQ(by_shifts.source_of(p), starts[p]) << p;
    const DecodedText in_place = decode_in_place(std::string(text), decoded.reading);
    EXPECT_EQ(escape(in_place.text), escape(decoded.text));
    EXPECT_EQ(in_place.utf8, decoded.utf8);
    ASSERT_EQ(in_place.stand_ins.size(), decoded.stand_ins.size());
    for (std::size_t k = 0; k < decoded.stand_ins.size(); ++k) {
      EXPECT_EQ(in_place.stand_ins[k].position(), decoded.stand_ins[k].position());
      EXPECT_EQ(in_place.stand_ins[k].code_point(), decoded.stand_ins[k].code_point());
    }
    SourceWalker in_place_shifts(in_place);
    for (std::size_t p = 0; p <= decoded.text.size(); p += 3)
      EXPECT_EQ(in_place_shifts.source_of(p), starts[p]) << p;
  }
}

// A large text is decoded in two runs on two threads: wherever the cut
// between them falls, in UTF-8 and in ISO 8859-1 with CR LF, the decoded
// text is its lines' decoded one after another, the stand-ins write the
// text back, its shifts tell where each character came from, and a fault
// is told at the first faulty byte.
TEST(KernovaCodecTest, LargeTextsAreDecodedAsTheirLines) {
  const std::vector<std::string> utf8_lines = {
      "caf\xC3\xA9 au lait\r\n", "plain words only\n", kOpenQuote + "quoted" + kCloseQuote + " " + kGrin + "\n",
      "\xC3\xBF" + kDash + "\r\n", "\r\n", "a lone\rCR\n",
  };
  const std::vector<std::string> latin1_lines = {"caf\xE9 au lait\r\n", "plain words\n", "\r\n", "a lone\rCR\n"};
  for (const Form form : {Form::kUtf8, Form::kLatin1}) {
    const std::vector<std::string>& lines = form == Form::kUtf8 ? utf8_lines : latin1_lines;
    const std::string mark = form == Form::kUtf8 ? "\xEF\xBB\xBF" : "";
    for (std::size_t shift = 0; shift < 30; shift += 7) {
      SCOPED_TRACE(std::to_string(shift) + (form == Form::kUtf8 ? " UTF-8" : " ISO 8859-1"));
      std::string text = mark;
      for (std::size_t k = 0; text.size() < (std::size_t{1} << 20) + shift * 5; ++k) {
        text += lines[(k + k / 7) % lines.size()];
      }
      text += "the end\r";
      const Reading reading{form, mark.size()};
      std::string expected;
      for (std::size_t start = mark.size(); start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
        expected += decode_as(std::string_view(text).substr(start, end - start), form).text;
        start = end;
      }
      const DecodedText decoded = decode_in_place(std::string(text), reading);
      ASSERT_EQ(escape(decoded.text), escape(expected));
      std::string back;
      append_original(decoded, 0, decoded.text.size(), back);
      std::string joined = text.substr(mark.size());
      for (std::size_t cr = joined.find("\r\n"); cr != std::string::npos; cr = joined.find("\r\n", cr)) {
        joined.erase(cr, 1);
      }
      EXPECT_EQ(escape(back), escape(joined));
      SourceWalker by_bytes(text, form, mark.size());
      SourceWalker by_shifts(decoded);
      for (std::size_t p = 0; p <= decoded.text.size(); p += 7) {
        ASSERT_EQ(by_shifts.source_of(p), by_bytes.source_of(p)) << p;
      }
      // A walk by the shifts that starts further on (from a mark in either
      // run, or none) tells the same places from there.
      // The marks' own positions are those of characters that took more
      // than a byte, which must be told from that position on.
      const std::size_t size = decoded.text.size();
      const std::size_t marked = decoded.shifts.mark_before(size / 2).position;
      ASSERT_GT(marked, 0u);
      for (const std::size_t from : {std::size_t{1}, size / 3, marked, marked + 1, size / 2 + 4097, size - 5}) {
        SourceWalker started(decoded, from);
        SourceWalker reference(text, form, mark.size());
        for (std::size_t p = from; p <= std::min(size, from + 30000); ++p) {
          ASSERT_EQ(started.source_of(p), reference.source_of(p)) << from << " " << p;
        }
      }
    }
  }
  // Faults in both runs, then in the second alone.
  std::string faulty;
  while (faulty.size() < (std::size_t{1} << 21)) faulty += "caf\xC3\xA9 line\n";
  const std::size_t early = 100;
  const std::size_t late = faulty.size() - 100;
  for (const bool both : {true, false}) {
    std::string text = faulty;
    if (both) text[early] = '\xFF';
    text[late] = '\xFF';
    try {
      decode_in_place(std::move(text), Reading{Form::kUtf8, 0});
      ADD_FAILURE() << "no fault told";
    } catch (const api::Error& error) {
      EXPECT_EQ(error.what(), "not valid UTF-8 (byte " + std::to_string((both ? early : late) + 1) + ")");
    }
  }
}

// Bytes scanned in two parts, cut after an ASCII byte, are scanned as in
// one pass, and the scan finds the first invalid byte as the check does.
TEST(KernovaCodecTest, ScansJoinAfterAnAsciiByte) {
  const std::string texts[] = {
      "plain\nascii\n",
      "caf\xC3\xA9\n" + kOpenQuote + "na\xEFve\n" + kGrin + "\n",  // invalid in the middle
      "ok\n" + kDash + "\n\xFF\n",                                 // invalid near the end
      "\xE2\x80\nabc\n",                                           // cut short before a line end
      "abcdefgh\nabcdefg\xC3\xA9\nabcdefgh\xE9",                   // across eight-byte groups
  };
  for (const std::string& text : texts) {
    const ByteScan whole = scan_bytes(text);
    EXPECT_EQ(whole.high, std::any_of(text.begin(), text.end(),
                                      [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
    EXPECT_EQ(whole.invalid, first_invalid_utf8(text)) << escape(text);
    for (std::size_t cut = 1; cut <= text.size(); ++cut) {
      if (static_cast<unsigned char>(text[cut - 1]) >= 0x80) continue;
      SCOPED_TRACE(escape(text.substr(0, cut)) + "|" + escape(text.substr(cut)));
      const ByteScan joined = join_scans(scan_bytes(std::string_view(text).substr(0, cut)),
                                         scan_bytes(std::string_view(text).substr(cut)), cut);
      EXPECT_EQ(joined.high, whole.high);
      EXPECT_EQ(joined.invalid, whole.invalid);
    }
  }
}

// The tracking condensation gives the summarizer's bytes, and each copied
// byte names where it came from.
TEST(KernovaCodecTest, CondensingWithSourcesMatchesCondensing) {
  const language::Language& english = language::english();
  auto is_stopword = [&english](std::string_view word) { return language::stopword_folded(english, word); };
  const std::string sentences[] = {
      "the cat sat on the mat.",
      "a \x80" "b\x80 c",
      "Of course, it is (as they say) the end!",
      "  leading blanks and   runs  of blanks ",
      "x--y, z;; w",
      "",
      "?!",
      "and then",
      "caf\xE9 na\xEFve \x80\x80 \xC0 10.5%",
  };
  for (const std::string& sentence : sentences) {
    SCOPED_TRACE(escape(sentence));
    std::string expected;
    summarizer::method::condense_with(sentence, expected, is_stopword);
    std::string out;
    std::vector<std::size_t> sources;
    summarizer::method::condense_with_sources(sentence, out, sources, is_stopword);
    EXPECT_EQ(escape(out), escape(expected));
    ASSERT_EQ(sources.size(), out.size());
    for (std::size_t k = 0; k < out.size(); ++k) {
      if (sources[k] == summarizer::method::kInserted) {
        EXPECT_EQ(out[k], ' ');
      } else if (k > 0 || out[k] == sentence[sources[k]]) {
        EXPECT_EQ(out[k], sentence[sources[k]]) << k;
      } else {
        EXPECT_EQ(out[k], language::fold(sentence[sources[k]]) - 'a' + 'A');  // the capital in front
      }
      if (k > 0 && sources[k] != summarizer::method::kInserted && sources[k - 1] != summarizer::method::kInserted) {
        EXPECT_LT(sources[k - 1], sources[k]);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The calls.

std::string join_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

const std::string kTricky =
    "Dr. Smith arrived at 5.30 p.m. on Monday!  \"Was it late?\" she asked. Then (quietly. softly) "
    "he left.. Nobody saw him\tagain.\r\nMail me at a.b@example.org today. The end is 3.5 km away\n"
    "\n   \nLast line without an end.   ";

// ISO 8859-1 text splits exactly as the splitter does (CR LF joined).
TEST(KernovaApiTest, SplitIsTheSplitter) {
  for (const std::string& text : {kTricky, std::string("caf\xE9. ol\xE1! x\n  \n"), std::string(), std::string("  ")}) {
    SCOPED_TRACE(escape(text));
    std::string joined = text;
    for (std::size_t at; (at = joined.find("\r\n")) != std::string::npos;) joined.erase(at, 1);
    const api::Sentences sentences = api::split(text);
    EXPECT_EQ(sentences.encoding, api::Encoding::kLatin1);
    EXPECT_EQ(escape(join_lines(sentences.sentences)), escape(splitter::segment_text(language::english(), joined)));
  }
}

// A UTF-8 text splits where its ISO 8859-1 form with stand-ins splits, and
// each sentence holds its own characters back.
TEST(KernovaApiTest, SplitsUtf8AsItsLatin1Form) {
  const std::string utf8 = kOpenQuote + "Caf\xC3\xA9 time." + kCloseQuote + " He waited " + kDash +
                           " then left! " + kGrin + " Dr. " + kGrin + "Who? Yes";
  const api::Sentences sentences = api::split(utf8);
  EXPECT_EQ(sentences.encoding, api::Encoding::kUtf8);
  EXPECT_EQ(sentences.sentences,
            (std::vector<std::string>{kOpenQuote + "Caf\xC3\xA9 time." + kCloseQuote + " ", "He waited " + kDash + " then left!",
                                      kGrin + " Dr. " + kGrin + "Who?", "Yes"}));
  const api::Sentences latin1 = api::split("\"Caf\xE9 time.\" He waited \x80 then left! \x80 Dr. \x80Who? Yes",
                                           {.encoding = api::Encoding::kLatin1});
  EXPECT_EQ(latin1.sentences.size(), sentences.sentences.size());
  EXPECT_THROW(api::split("caf\xE9", {.encoding = api::Encoding::kUtf8}), api::Error);
}

const std::string kStory =
    "The storm hit the harbour town at noon. The harbour wall broke in the storm. "
    "Boats in the harbour sank. Children played in the park. The storm passed by evening. "
    "The town council will rebuild the harbour wall. Bread prices rose. The storm was the worst in years.";

api::SummaryOptions with_length(api::Length length) {
  api::SummaryOptions options;
  options.length = length;
  return options;
}

api::SummaryOptions reading(api::Encoding encoding) {
  api::SummaryOptions options;
  options.read.encoding = encoding;
  return options;
}

std::vector<bool> selected(const api::Summary& summary) {
  std::vector<bool> flags;
  for (const api::SentenceResult& sentence : summary.sentences) flags.push_back(sentence.selected);
  return flags;
}

// Rates go to the summarizer unchanged; shares and word counts set the
// exact size, which a float rate could miss (0.29 * 100 is 28.999...).
TEST(KernovaApiTest, Lengths) {
  std::string text;
  for (int i = 0; i < 10; ++i) text += kStory + " ";  // 80 sentences
  const std::string_view texts[] = {text};
  const std::int64_t words = api::summarize(texts).size_text;
  ASSERT_EQ(words, 480);

  for (float rate : {0.0f, 0.3f, 0.9f, 25.0f, -1.0f}) {
    SCOPED_TRACE(rate);
    summarizer::SummaryOptions options;
    options.compression_rate = rate;
    const summarizer::Summary expected = summarizer::summarize(
        summarizer::english_edition(), {splitter::segment_text(language::english(), text)}, options);
    const api::Summary summary = api::summarize(texts, with_length(api::Rate{rate}));
    EXPECT_EQ(summary.size_extract, expected.size_extract);
    EXPECT_EQ(api::extract(summary), summarizer::extract_text(expected));
  }
  struct Case {
    api::Length length;
    std::int64_t size_extract;
  } cases[] = {
      {api::Share{29, 100}, words * 29 / 100},
      {api::Share{1, 3}, words / 3},
      {api::Share{1, 1}, words},
      {api::MaxWords{0}, 0},
      {api::MaxWords{40}, 40},
      {api::MaxWords{std::int64_t{1} << 40}, INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size_extract);
    const api::Summary summary = api::summarize(texts, with_length(c.length));
    EXPECT_EQ(summary.size_extract, c.size_extract);
    std::int64_t kept = 0;
    for (const api::SentenceResult& sentence : summary.sentences) {
      if (sentence.selected && !sentence.gist) kept += sentence.words;
    }
    ASSERT_TRUE(summary.gist_sentence);
    if (c.size_extract > 0) {
      EXPECT_LE(kept + summary.sentences[*summary.gist_sentence].words, c.size_extract);
    }
  }
  // No words allowed: the gist sentence alone.
  const std::vector<bool> flags = selected(api::summarize(texts, with_length(api::MaxWords{0})));
  EXPECT_EQ(std::count(flags.begin(), flags.end(), true), 1);
  EXPECT_THROW(api::summarize(texts, with_length(api::Share{0, 1})), api::Error);
  EXPECT_THROW(api::summarize(texts, with_length(api::Share{2, 1})), api::Error);
}

// Every sentence names the text it comes from, past texts that hold no
// sentence (empty, or blank lines only), whether the run is ISO 8859-1 or
// UTF-8.
TEST(KernovaApiTest, SentencesNameTheirTexts) {
  const std::string utf8_text = "Caf\xC3\xA9 " + kDash + " open late. It rains.\n";
  const std::vector<std::string> latin1 = {"",          "One. Two!\n\nThree?", " \n\t\n", "",
                                           "Caf\xE9 open.", "Four. Five.\n"};
  std::vector<std::string> mixed = latin1;
  mixed[4] = utf8_text;
  const std::vector<std::size_t> latin1_inputs = {1, 1, 1, 4, 5, 5};
  const std::vector<std::size_t> mixed_inputs = {1, 1, 1, 4, 4, 5, 5};
  for (const auto& [texts, inputs] : {std::pair{latin1, latin1_inputs}, std::pair{mixed, mixed_inputs}}) {
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    const api::Summary summary = api::summarize(views);
    std::vector<std::size_t> got;
    for (const api::SentenceResult& sentence : summary.sentences) got.push_back(sentence.input);
    EXPECT_EQ(got, inputs);
  }
}

// A walk's sentences as text: every field of each.
std::vector<std::string> walked(const api::SummaryWalk& walk) {
  std::vector<std::string> lines;
  api::SummaryWalk::Cursor cursor = walk.sentences();
  api::SentenceResult s;
  while (cursor.next(s)) {
    lines.push_back(std::string(s.text) + "|" + std::to_string(s.input) + "|" + std::to_string(s.offset) + "|" +
                    std::to_string(s.length) + "|" + std::to_string(s.words) + "|" + std::to_string(s.score) +
                    "|" + std::to_string(s.selected) + std::to_string(s.gist));
  }
  return lines;
}

// A walk that takes its texts frees each once it is split: its sentences,
// places and scores are still those of a walk over views, in ISO 8859-1
// and UTF-8 runs, as read or decoded (UTF-16, unwrapped, CR LF).
TEST(KernovaApiTest, WalkOverTakenTextsIsTheSame) {
  const std::string utf16 = std::string("\xFF\xFE") + std::string("T\0h\0e\0 \0e\0n\0d\0.\0\n\0", 18);
  const std::vector<std::vector<std::string>> runs = {
      {kStory, "Caf\xE9 open.\r\nIt rains.\r\n", "", kStory + "\n" + kStory},
      {kStory, "Caf\xC3\xA9 " + kDash + " open late.\nIt rains.\n", utf16, "Four. Five.\n"},
  };
  for (const std::vector<std::string>& texts : runs) {
    for (const bool unwrap : {false, true}) {
      SCOPED_TRACE(unwrap);
      api::SummaryOptions options;
      options.read.unwrap = unwrap;
      options.condense = unwrap;
      const std::vector<std::string_view> views(texts.begin(), texts.end());
      const api::SummaryWalk over_views = api::summarize_walk(views, options);
      const api::SummaryWalk over_taken = api::summarize_walk(std::vector<std::string>(texts), options);
      EXPECT_EQ(walked(over_taken), walked(over_views));
      EXPECT_EQ(over_taken.encoding, over_views.encoding);
      EXPECT_EQ(over_taken.size_text, over_views.size_text);
    }
  }
}

// Everything a walk gives: its sentences, then the numbers of the whole.
std::vector<std::string> walk_rendering(const api::SummaryWalk& walk) {
  std::vector<std::string> lines = walked(walk);
  std::string whole = std::to_string(walk.size_text) + "|" + std::to_string(walk.size_extract) + "|" +
                      std::to_string(walk.threshold) + "|" + std::to_string(walk.gist_sentence.value_or(-1)) + "|";
  for (const std::string& stem : walk.gist_stems) whole += stem + " ";
  lines.push_back(whole);
  return lines;
}

// How many descriptors of this process are open on files with no name in
// `folder`: the spool files of walks alive.
int unnamed_files_in(const std::string& folder) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (!error && target.starts_with(folder + "/") && target.ends_with(" (deleted)")) ++count;
  }
  return count;
}

// Sets TMPDIR for the life of the object.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& folder) {
    if (const char* old = std::getenv("TMPDIR")) saved_ = old;
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TemporaryFolder() {
    if (saved_) {
      ::setenv("TMPDIR", saved_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

 private:
  std::optional<std::string> saved_;
};

// A text of a little over 1 MB, split on two threads: lines of every
// length, one longer than a piece of the splitting, blank lines, CR LF
// when `crlf`, and no line end at the very end.
std::string large_text(bool crlf) {
  const std::string end = crlf ? "\r\n" : "\n";
  std::string text;
  for (int i = 0; text.size() < (std::size_t{1} << 20) + 5000; ++i) {
    text += kStory.substr(0, static_cast<std::size_t>(i * 37) % kStory.size()) + " Line " + std::to_string(i) + "." +
            end;
    if (i % 50 == 0) text += "  \t" + end + end;
    if (i == 3000) text += std::string(3000, 'w') + ". " + kStory + end;
  }
  return text + "The very end without a line end. Word";
}

// Spooled sentence files give the walk that sentences held in memory give,
// with every option that reads the sentences differently, over texts read
// as they are and decoded (CR LF, unwrapped, UTF-8 and UTF-16), small and
// split on two threads, split a few lines at a time.
TEST(KernovaApiTest, SpooledWalkIsTheSame) {
  if (summarizer::unnamed_temporary_file().get() < 0) GTEST_SKIP() << "no unnamed files in the temporary folder";
  const std::string utf16 = std::string("\xFF\xFE") + std::string("T\0h\0e\0 \0e\0n\0d\0.\0\n\0", 18);
  const std::vector<std::vector<std::string>> runs = {
      {kStory, "", " \n\t\n", "Caf\xE9 open.\r\nIt rains.\r\n", kStory + "\n\n" + kStory},
      {large_text(false)},
      {large_text(true), kStory},
      // UTF-8 runs: sentences written back from the decoded texts.
      {"Caf\xC3\xA9 " + kDash + " open late.\r\nThe " + kOpenQuote + "harbour" + kCloseQuote + " wall. It rains.\n",
       "Caf\xE9 open.", utf16, kStory},
      {large_text(true) + kGrin + " The harbour wall " + kDash + " broke."},
      // UTF-16, whose places are found by walking its bytes, half by half.
      {kernova::testing::latin1_as_utf16le(large_text(true))},
  };
  struct Case {
    const char* name;
    api::SummaryOptions options;
  };
  std::vector<Case> cases(7);
  cases[0] = {"plain", {}};
  cases[1] = {"condensed, unwrapped, a query", {}};
  cases[1].options.condense = true;
  cases[1].options.read.unwrap = true;
  cases[1].options.query = "harbour wall";
  cases[2] = {"a share, averaged", with_length(api::Share{1, 3})};
  cases[2].options.average = true;
  cases[3] = {"sentences", with_length(api::MaxSentences{4})};
  cases[4] = {"gist alone, condensed", with_length(api::Rate{-1.0f})};
  cases[4].options.condense = true;
  cases[5] = {"words", with_length(api::MaxWords{40})};
  cases[6] = {"rate", with_length(api::Rate{0.7f})};
  const std::string folder = std::filesystem::temp_directory_path().string();
  for (const std::vector<std::string>& texts : runs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", first text of " + std::to_string(texts[0].size()) + " bytes");
      const std::vector<std::string_view> views(texts.begin(), texts.end());
      const api::SummaryWalk held = api::summarize_walk(views, c.options);
      const int before = unnamed_files_in(folder);
      for (const std::size_t piece : {std::size_t{64}, std::size_t{1} << 20}) {
        const api::Spooling spooling{.from_bytes = 0, .piece_bytes = piece};
        const api::SummaryWalk over_views = api::summarize_walk(views, c.options, spooling);
        EXPECT_GT(unnamed_files_in(folder), before) << "not spooled";
        EXPECT_EQ(walk_rendering(over_views), walk_rendering(held));
        const api::SummaryWalk taken = api::summarize_walk(std::vector<std::string>(texts), c.options, spooling);
        EXPECT_EQ(walk_rendering(taken), walk_rendering(held));
      }
      EXPECT_EQ(unnamed_files_in(folder), before) << "a spool file outlived its walk";
    }
  }
}

// A cursor may start at any sentence, and leave out places and the texts
// of unselected sentences: it gives what a cursor from the first gives
// from there on, less what it leaves out. A large spooled summary has a
// split point, where the cursor starts without reading what comes before;
// the texts are Latin-1 and UTF-8 (written back), condensed or not, and
// the split may fall in a text after others.
TEST(KernovaApiTest, CursorStartsAnywhere) {
  const std::vector<std::vector<std::string>> runs = {
      {kStory, large_text(false) + "\n" + large_text(false), "Caf\xE9 open.\nIt rains."},
      {"Caf\xC3\xA9 " + kDash + " open. " + kStory,
       large_text(true) + "\r\n" + large_text(true) + kGrin + " The end " + kDash + " at last."},
  };
  for (const std::vector<std::string>& texts : runs) {
    for (const bool condense : {false, true}) {
      SCOPED_TRACE(std::string(condense ? "condensed, " : "") + "first text of " +
                   std::to_string(texts[0].size()));
      api::SummaryOptions options;
      options.condense = condense;
      const api::SummaryWalk walk =
          api::summarize_walk(std::vector<std::string>(texts), options, api::Spooling{.from_bytes = 0});
      std::vector<api::SentenceResult> all;
      std::vector<std::string> all_texts;
      api::SummaryWalk::Cursor cursor = walk.sentences();
      for (api::SentenceResult s; cursor.next(s);) {
        all.push_back(s);
        all_texts.emplace_back(s.text);
      }
      ASSERT_EQ(all.size(), walk.size());
      const std::size_t split = walk.split_point();
      ASSERT_GT(split, all.size() / 4) << "no split point near the middle";
      ASSERT_LT(split, all.size());
      for (const std::size_t first :
           {std::size_t{0}, split, split - 1, std::size_t{7}, all.size() - 1, all.size()}) {
        for (const api::CursorNeeds needs :
             {api::CursorNeeds{}, api::CursorNeeds{.places = false, .unselected_texts = false}}) {
          SCOPED_TRACE("from " + std::to_string(first) +
                       (needs.places ? "" : ", without places or others' texts"));
          api::SummaryWalk::Cursor from = walk.sentences(first, needs);
          std::string wrong;
          std::size_t i = first;
          for (api::SentenceResult s; from.next(s); ++i) {
            const api::SentenceResult& e = all[i];
            const bool text_kept = needs.unselected_texts || e.selected;
            if (s.text != (text_kept ? all_texts[i] : std::string()) || s.input != e.input ||
                s.input != walk.input_of(i) || s.words != e.words || s.score != e.score ||
                s.selected != e.selected || s.gist != e.gist || s.offset != (needs.places ? e.offset : 0) ||
                s.length != (needs.places ? e.length : 0)) {
              wrong += std::to_string(i) + " ";
            }
          }
          EXPECT_EQ(wrong, "");
          EXPECT_EQ(i, all.size());
          // The selected sentences alone, up to an end, passing over the
          // others in runs.
          for (const std::size_t end : {split, all.size()}) {
            api::SummaryWalk::Cursor picker = walk.sentences(first, needs);
            std::vector<std::size_t> picked;
            std::vector<std::size_t> expected;
            for (api::SentenceResult s; picker.next_selected(s, end);) {
              const std::size_t k = picker.position() - 1;
              picked.push_back(k);
              if (s.text != all_texts[k] || s.input != all[k].input || s.score != all[k].score || !s.selected ||
                  s.offset != (needs.places ? all[k].offset : 0)) {
                wrong += std::to_string(k) + " ";
              }
            }
            for (std::size_t k = first; k < end; ++k) {
              if (all[k].selected) expected.push_back(k);
            }
            EXPECT_EQ(picked, expected) << "up to " << end;
            EXPECT_EQ(picker.position(), std::max(first, end));
          }
          EXPECT_EQ(wrong, "");
        }
      }
    }
  }
}

// A gap's kind, from the bytes between two sentences as given.
TEST(KernovaApiTest, GapKinds) {
  const struct {
    std::string bytes;
    api::Gap gap;
  } cases[] = {
      {"", api::Gap::kBlanks},
      {" \t\r", api::Gap::kBlanks},
      {" \n ", api::Gap::kLineEnd},
      {"\r\n", api::Gap::kLineEnd},
      {"\n\n", api::Gap::kBlankLine},
      {"\r\n \t\r\n", api::Gap::kBlankLine},
      {std::string("\n\0\n\0", 4), api::Gap::kBlankLine},  // UTF-16
      {std::string("\0\n\0 \0\n", 6), api::Gap::kBlankLine},
      {"\n\f\n", api::Gap::kLineEnd},  // a form feed is no blank
      {"\nx\n", api::Gap::kLineEnd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(escape(c.bytes));
    EXPECT_EQ(api::gap_of(c.bytes), c.gap);
  }
}

// The gaps a walk keeps are those of the bytes between its sentences'
// places, whether its sentences are spooled or held.
TEST(KernovaApiTest, WalkKeepsTheGaps) {
  const std::vector<std::string> texts = {large_text(true), "One. Two.\n\nThree.\nFour.", "",
                                          "\xFF\xFE" + std::string("A\0.\0\n\0\n\0B\0.\0", 12)};
  for (const std::uint64_t from : {std::uint64_t{0}, api::Spooling::kNever}) {
    SCOPED_TRACE(from);
    const api::SummaryWalk walk = api::summarize_walk(
        std::vector<std::string>(texts), {}, api::Spooling{.from_bytes = from, .piece_bytes = 512}, api::Gaps::kKept);
    api::SummaryWalk::Cursor cursor = walk.sentences();
    api::SentenceResult s;
    std::size_t input = texts.size();
    std::size_t end = 0;
    std::string wrong;
    for (std::size_t i = 0; cursor.next(s); ++i) {
      const api::Gap expected =
          s.input == input ? api::gap_of(std::string_view(texts[s.input]).substr(end, s.offset - end)) : api::Gap::kBlanks;
      if (walk.gap_before(i) != expected) wrong += std::to_string(i) + " ";
      input = s.input;
      end = s.offset + s.length;
    }
    EXPECT_EQ(wrong, "");
    EXPECT_EQ(walk.gap_before(walk.size() - 1), api::Gap::kBlankLine);
  }
}

// When no spool file can be made, or one cannot be written in full, the
// sentences are held in memory: the walk is the same.
TEST(KernovaApiTest, SpoolingFallsBackToMemory) {
  const std::vector<std::string> texts = {large_text(false), kStory};
  const std::vector<std::string_view> views(texts.begin(), texts.end());
  api::SummaryOptions options;
  options.condense = true;
  const std::vector<std::string> held = walk_rendering(api::summarize_walk(views, options));
  const api::Spooling spooling{.from_bytes = 0, .piece_bytes = 4096};
  {
    SCOPED_TRACE("no such folder");
    const TemporaryFolder missing("/nonexistent/kernova-spool");
    EXPECT_EQ(walk_rendering(api::summarize_walk(views, options, spooling)), held);
  }
  {
    SCOPED_TRACE("files of at most 64 KiB");
    if (summarizer::unnamed_temporary_file().get() < 0) GTEST_SKIP() << "no unnamed files in the temporary folder";
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 64 << 10;
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::vector<std::string> got = walk_rendering(api::summarize_walk(views, options, spooling));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(got, held);
  }
}

TEST(KernovaApiTest, ReportsWhichTextFailed) {
  const std::string_view texts[] = {"fine text.", "caf\xE9."};
  try {
    api::summarize(texts, reading(api::Encoding::kUtf8));
    FAIL() << "no error";
  } catch (const api::Error& error) {
    EXPECT_STREQ(error.what(), "not valid UTF-8 (byte 4)");
    EXPECT_EQ(error.input(), std::optional<std::size_t>(1));
  }
  try {
    const std::string_view good[] = {"fine text."};
    api::SummaryOptions options = reading(api::Encoding::kUtf8);
    options.query = "\xFF";
    api::summarize(good, options);
    FAIL() << "no error";
  } catch (const api::Error& error) {
    EXPECT_STREQ(error.what(), "the query is not valid UTF-8 (byte 1)");
    EXPECT_EQ(error.input(), std::nullopt);
  }
}

// A large text is looked at in two halves on two threads: what is read,
// and the message of a fault, are what one pass over it tells.
TEST(KernovaApiTest, LargeTextsAreReadAsInOnePass) {
  std::string lines;
  while (lines.size() < (std::size_t{3} << 19)) lines += "The pier held. Waves broke over it at noon.\n";
  std::string wrapped;
  while (wrapped.size() < (std::size_t{3} << 19))
    wrapped += "the waves broke\nover the pier and\nwent on.\n\n";
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"ASCII", lines},
      {"UTF-8 late in the text", lines + "caf\xC3\xA9 " + kOpenQuote + "ok" + kCloseQuote + ".\n"},
      {"ISO 8859-1 late in the text", lines + "caf\xE9.\n"},
      {"UTF-8 with a fault late in the text", "caf\xC3\xA9.\n" + lines + "na\xEFve.\n"},
      {"a CR late in the text", lines + "end.\r\n"},
      {"hard-wrapped", wrapped},
      {"hard-wrapped, CR LF", wrapped + "one more\r\nline.\r\n"},
  };
  for (const Case& c : cases) {
    for (const api::Encoding encoding : {api::Encoding::kAutomatic, api::Encoding::kUtf8}) {
      SCOPED_TRACE(std::string(c.name) + (encoding == api::Encoding::kUtf8 ? ", UTF-8" : ", automatic"));
      const std::string_view texts[] = {c.text};
      std::string expected_error;
      DecodedText decoded;
      try {
        decoded = decode(c.text, encoding);
      } catch (const api::Error& error) {
        expected_error = error.what();
      }
      try {
        api::SummaryOptions options = reading(encoding);
        options.read.wrap = api::Wrap::kAuto;
        const api::Summary summary = api::summarize(texts, options);
        EXPECT_EQ(expected_error, "");
        WrapJudge judge;
        judge.add_text(decoded.text);
        EXPECT_EQ(summary.inputs[0].encoding, decoded.utf8 ? api::Encoding::kUtf8 : api::Encoding::kLatin1);
        EXPECT_EQ(summary.inputs[0].wrap, judge.hard_wrapped() ? api::Wrap::kParagraphs : api::Wrap::kLines);
      } catch (const api::Error& error) {
        EXPECT_EQ(error.what(), expected_error);
      }
    }
  }
}

// No state is shared between calls: summaries made side by side in
// threads are those made one after another.
TEST(KernovaApiTest, CallsRunSideBySide) {
  const std::string portuguese = "O porto da cidade ficou cheio. A chuva caiu no porto. Os barcos do porto "
                                 "afundaram. A c\xE2mara vai reconstruir o porto.";
  const std::string_view english_texts[] = {kStory};
  const std::string_view portuguese_texts[] = {portuguese};
  api::SummaryOptions pt;
  pt.read.language = api::Language::kPortuguese;
  pt.condense = true;
  const std::string english_extract = api::extract(api::summarize(english_texts));
  const std::string portuguese_extract = api::extract(api::summarize(portuguese_texts, pt));
  std::vector<std::string> results(8);
  {
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < results.size(); ++t) {
      threads.emplace_back([&, t] {
        for (int round = 0; round < 20; ++round) {
          results[t] = t % 2 == 0 ? api::extract(api::summarize(english_texts))
                                  : api::extract(api::summarize(portuguese_texts, pt));
        }
      });
    }
  }
  for (std::size_t t = 0; t < results.size(); ++t) {
    EXPECT_EQ(results[t], t % 2 == 0 ? english_extract : portuguese_extract) << t;
  }
  EXPECT_EQ(api::stem("CONNECTIONS", api::Language::kEnglish), "connect");
  EXPECT_EQ(api::stem("livros", api::Language::kPortuguese), "livr");
}

// The centroid method through the interface: a UTF-8 text comes back in
// UTF-8, the extract reaches the word count, and it neither condenses nor
// averages.
TEST(KernovaApiTest, CentroidMethod) {
  const std::string text =
      "Caf\xc3\xa9 owners on the quay reopened at noon after the storm.\n"
      "The harbour master said the sea wall had held through the night.\n"
      "Fishing boats stayed in port until the wind dropped on Tuesday.\n";
  const std::string_view texts[] = {text};
  api::SummaryOptions options = with_length(api::MaxWords{12});
  options.method = api::Method::kCentroid;
  const api::Summary summary = api::summarize(texts, options);
  EXPECT_EQ(summary.encoding, api::Encoding::kUtf8);
  ASSERT_EQ(summary.sentences.size(), 3u);
  EXPECT_EQ(summary.gist_sentence, 0u);
  // The first sentence holds 11 words: a second one is needed to reach 12.
  EXPECT_EQ(summary.sentences[0].words, 11);
  const std::vector<bool> flags = selected(summary);
  EXPECT_EQ(std::count(flags.begin(), flags.end(), true), 2);
  EXPECT_EQ(api::extract(summary).substr(0, 5), "Caf\xc3\xa9");
  for (bool condense : {true, false}) {
    api::SummaryOptions wrong = options;
    wrong.condense = condense;
    wrong.average = !condense;
    try {
      api::summarize(texts, wrong);
      ADD_FAILURE() << "no error";
    } catch (const api::Error& error) {
      EXPECT_STREQ(error.what(), "the centroid method neither condenses nor averages");
    }
  }
}

}  // namespace
}  // namespace kernova::api
