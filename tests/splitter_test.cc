#include "splitter/splitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "splitter/rule_bytes.h"
#include "tests/test_util.h"

namespace kernova::splitter {
namespace {

using testing::escape;
using namespace std::string_view_literals;

// The sentence file with each line end shown as '|'.
std::string lines(const language::Language& language, std::string_view text) {
  std::string out = segment_text(language, text);
  for (char& c : out) {
    if (c == '\n') c = '|';
  }
  return out;
}

// The non-empty lines of a sentence file, each followed by '|'.
std::string sentences_of(std::string_view file) {
  std::string shown;
  for (std::size_t at = 0; at < file.size();) {
    const std::size_t end = file.find('\n', at);
    if (end > at) shown.append(file.substr(at, end - at)) += '|';
    at = end + 1;
  }
  return shown;
}

// The places a Segmenter hands over, kept.
struct KeptPlaces final : PlaceSink {
  void add(Place place) override { places.push_back(place); }
  std::vector<Place> places;
};

// Feeds `text` to `segmenter` in pieces of `size` bytes.
void feed_in_pieces(Segmenter& segmenter, std::string_view text, std::size_t size, std::string& out,
                    KeptPlaces& places) {
  for (std::size_t i = 0; i < text.size(); i += size) segmenter.feed(text.substr(i, size), out, places);
}

// The pieces of `text` that `places` name, each followed by '|'.
std::string pieces_of(std::string_view text, const std::vector<Place>& places) {
  std::string shown;
  for (const Place& place : places) shown.append(text.substr(place.offset, place.length)) += '|';
  return shown;
}

struct Case {
  std::string_view text;
  std::string_view expected;
};

void expect_cases(const language::Language& language, std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(escape(std::string(c.text)));
    EXPECT_EQ(lines(language, c.text), c.expected);
  }
}

TEST(SegmentTest, EnglishExamples) {
  expect_cases(language::english(),
               {
                   {"Dr. Smith arrived.\n", "Dr. Smith arrived.|"},
                   {"It costs 3.50 dollars. Next one.\n", "It costs 3.50 dollars.|Next one.|"},
                   {"Version 2. Next\n", "Version 2.|Next|"},
                   {"e.g. this works.\n", "e.|g.|this works.|"},
                   {"U.S. Army units.\n", "U.|S. Army units.|"},
                   {"I gave it to her. Then I left.\n", "I gave it to her. Then I left.|"},
                   {"Red, white, etc. Then blue.\n", "Red, white, etc.|Then blue.|"},
                   {"Wait... Then it came.\n", "Wait... |Then it came.|"},
                   {"(It works. Really.) Then more.\n", "(It works. Really.) Then more.|"},
                   {"Really?! Yes.\n", "Really?|!|Yes.|"},
                   {"No final mark", "No final mark|"},
                   {"He said \"Stop.\" Then he left.\n", "He said \"Stop.\" |Then he left.|"},
               });
}

TEST(SegmentTest, QuotesBracketsAndCapitals) {
  expect_cases(language::english(),
               {
                   // Only ASCII capitals begin a sentence after a quote.
                   {"He said \"No\" \311mile came.\n", "He said \"No\" \311mile came.|"},
                   // Typographic quotes are ordinary characters.
                   {"He said \223Stop.\224 Then left.\n", "He said \223Stop.|\224 Then left.|"},
                   // A quote inside brackets still toggles; the bracket alone hides the marks.
                   {"(a \"b) c. d\" e. F\n", "(a \"b) c. d\" e.|F|"},
                   // An unclosed bracket or quote lasts to the line end, not beyond.
                   {"Open (here. And. There\nNew. Line.\n", "Open (here. And. There|New.|Line.|"},
                   {"Say \"hi. Yes.\nNext. One.\n", "Say \"hi. Yes.|Next.|One.|"},
                   // A closing bracket with no opening one does nothing.
                   {"A) b. C.\n", "A) b.|C.|"},
                   // Two periods then a capital, with blanks and tabs between.
                   {"So.. \tThen.\n", "So.. \t|Then.|"},
                   // A capital after a lone period is no boundary by itself.
                   {"X .Y z.\n", "X .|Y z.|"},
               });
}

TEST(SegmentTest, NumbersAbbreviationsAndAddresses) {
  expect_cases(language::english(),
               {
                   {"Pi is 3.14 today.\n", "Pi is 3.14 today.|"},
                   {"Value .5 here.\n", "Value .5 here.|"},  // a blank before and a digit after
                   {"Item a.5 here.\n", "Item a.|5 here.|"},
                   {"Write to ana.maria@example.com today.\n", "Write to ana.|maria@example.com today.|"},
                   {"See www.example.org for more. Bye.\n", "See www.example.org for more.|Bye.|"},
                   {"Get http://x.example.com/a.b now.\n", "Get http://x.example.com/a.b now.|"},
                   {"Use ftp.example.net. Ok.\n", "Use ftp.example.net.|Ok.|"},
                   // A tab does not delimit the address token; the space does.
                   {"x www\tfoo.bar baz.\n", "x www\tfoo.bar baz.|"},
                   {"www x.y z.\n", "www x.|y z.|"},
                   // Case matters for the address marks.
                   {"WWW.Example now.\n", "WWW.|Example now.|"},
               });
}

TEST(SegmentTest, LineEndsAndBlanks) {
  expect_cases(language::english(),
               {
                   {"", ""},
                   {"\n\n  \n\t\n", ""},
                   {"  Indented line\n", "Indented line|"},
                   {"One.  Two.   \n", "One.|Two.|"},  // the blanks after it are a blank rest of the line
                   {"One.  Two   \n", "One.|Two   |"},
                   {"End.  ", "End.||"},
                   {"End.\t", "End.||"},
                   {"Hard\nwrapped\nlines\n", "Hard|wrapped|lines|"},
                   {"last\n  ", "last||"},
               });
}

TEST(SegmentTest, PortugueseAbbreviations) {
  expect_cases(language::portuguese(),
               {
                   {"O Sr. Silva chegou. Saiu.\n", "O Sr. Silva chegou.|Saiu.|"},
                   {"Veja a p\341g. 12 do livro. Fim.\n", "Veja a p\341g. 12 do livro.|Fim.|"},
                   // The feminine ordinal is a word character; the masculine one is not,
                   // so the word in front of this period is empty.
                   {"A Sr\252. Costa chegou. Ok.\n", "A Sr\252. Costa chegou.|Ok.|"},
                   {"Mora no n\272. 5 da rua.\n", "Mora no n\272.|5 da rua.|"},
                   {"Comprei etc. E mais.\n", "Comprei etc. E mais.|"},
                   // 'Dr' is an abbreviation in both lists, 'e' in neither.
                   {"e.g. isto.\n", "e.|g. isto.|"},
               });
}

TEST(SegmentTest, NulBytesAreOrdinaryCharacters) {
  EXPECT_EQ(segment_text(language::english(), "Zero\0here. Next\0 one.\n\0"sv), "Zero\0here.\nNext\0 one.\n\0\n"sv);
}

TEST(SegmentTest, LookBehindStopsAtThePreviousSentence) {
  // The period after '?' has no character in front of it within its own
  // sentence: neither the digit rule nor the two-period rule sees '?' or '.'.
  expect_cases(language::english(),
               {
                   {"Why?.5 more.\n", "Why?|.|5 more.|"},
                   {"A.. B. C. \"D\n", "A.. |B.|C.|\"D|"},
                   {"Go! \"Now\" Then.\n", "Go!|\"Now\" |Then.|"},
               });
}

// Long sentences are judged exactly like short ones, wherever a period,
// blank or capital falls.
TEST(SegmentTest, LongSentencesDependOnlyOnTheText) {
  for (std::size_t at : {1490u, 1497u, 1498u, 1499u, 1500u, 2998u, 4000u}) {
    SCOPED_TRACE(at);
    std::string filler(at, 'x');
    for (std::size_t i = 7; i < filler.size(); i += 8) filler[i] = ' ';
    std::string number = "  " + filler + "3.14 and more words" + std::string(5000 - at, 'y') + ".\n";
    std::string expected = number.substr(2);
    EXPECT_EQ(segment_text(language::english(), number), expected);

    std::string pair = "   " + filler + "left right" + std::string(3000, 'z') + "!\n";
    EXPECT_EQ(segment_text(language::english(), pair), pair.substr(3));

    std::string quote = filler + "\"q\" Then.\n";
    EXPECT_EQ(segment_text(language::english(), quote), filler + "\"q\" \nThen.\n");
  }
}

// Feeding the text in pieces of any size gives the same sentence file.
TEST(SegmentTest, PiecesGiveTheSameResult) {
  const std::string text =
      "Dr. Who came at 3.50 p.m. today. \"Yes.\" Then... Oh! (A. B.) See www.x.org. Done\n\n"
      "  Second line? Yes. Last bit with no end";
  const std::string whole = segment_text(language::english(), text);
  for (std::size_t size : {1u, 2u, 3u, 7u, 64u}) {
    SCOPED_TRACE(size);
    Segmenter segmenter(language::english());
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += size) segmenter.feed(std::string_view(text).substr(i, size), out);
    segmenter.finish(out);
    EXPECT_EQ(out, whole);
    // The places name the sentences as the pieces come.
    Segmenter placing(language::english());
    std::string placed;
    KeptPlaces places;
    feed_in_pieces(placing, text, size, placed, places);
    placing.finish(placed, places);
    EXPECT_EQ(placed, whole);
    EXPECT_EQ(escape(pieces_of(text, places.places)), escape(sentences_of(whole)));
  }
}

// The sentences handed to a drain as they come, and the unended last line
// split from the text fed last, make the same sentence file and places as
// pieces fed and finished; a drain takes whole sentences, never part of a
// word.
TEST(SegmentTest, DrainedAndFinishedWithTheLastPieceAsFedAndFinished) {
  struct KeptDrain final : OutputDrain {
    void drain(std::string& out) override {
      if (!out.empty()) chunks.push_back(out);
      out.clear();
    }
    std::vector<std::string> chunks;
  };
  const std::string sentences = "Dr. Who came at 3.50 p.m. today. \"Yes.\" Then... Oh! (A. B.) See www.x.org. Done ";
  std::string one_line;
  // Longer than the splitter's own buffer, which it hands on when full.
  while (one_line.size() < 60000) one_line += sentences;
  const std::string texts[] = {
      one_line,                                          // no line end at all
      "First line. Done.\n\n  " + one_line + "tail",      // lines, then one long unended line
      one_line + "\n" + one_line + "\n",                  // every line ended
      "So (" + std::string(100000, 'w') + " " + one_line + ") it ends. Then",  // one sentence longer than that buffer
      "  Second line? Yes. Last bit with no end", "", "\n\n  ",
  };
  for (const std::string& text : texts) {
    for (const std::size_t piece : {std::size_t{7}, std::size_t{20000}, text.size() + 1}) {
      for (const std::size_t drain_bytes : {std::size_t{1}, std::size_t{100}, std::size_t{1} << 20}) {
        SCOPED_TRACE(std::to_string(text.size()) + " bytes, pieces of " + std::to_string(piece) +
                     ", drained from " + std::to_string(drain_bytes));
        Segmenter fed(language::english());
        std::string expected;
        KeptPlaces expected_places;
        feed_in_pieces(fed, text, piece, expected, expected_places);
        fed.finish(expected, expected_places);

        Segmenter drained(language::english());
        KeptDrain drain;
        drained.drain_into(drain, drain_bytes);
        std::string out;
        KeptPlaces places;
        std::size_t i = 0;
        for (; i + piece < text.size(); i += piece) drained.feed(std::string_view(text).substr(i, piece), out, places);
        drained.finish_with(std::string_view(text).substr(std::min(i, text.size())), out, places);
        std::string all;
        for (const std::string& chunk : drain.chunks) all += chunk;
        EXPECT_EQ(escape(all + out), escape(expected));
        EXPECT_EQ(escape(pieces_of(text, places.places)), escape(pieces_of(text, expected_places.places)));
        if (drain_bytes > expected.size()) {
          EXPECT_TRUE(drain.chunks.empty());
        }
        const auto sentences_out = std::count(expected.begin(), expected.end(), '\n');
        if (drain_bytes == 1 && sentences_out > 1000) {
          EXPECT_GE(drain.chunks.size(), 3u);
        }
        for (std::size_t k = 0; k + 1 < drain.chunks.size(); ++k) {
          const char last = drain.chunks[k].back();
          EXPECT_FALSE(language::is_letter(last) && language::is_letter(drain.chunks[k + 1].front()))
              << "a word cut between " << escape(drain.chunks[k]) << " and " << escape(drain.chunks[k + 1]);
        }
      }
    }
  }
}

// A sentence longer than a drain takes at a time goes to the drain as it
// lies in the text fed, never copied to the output first: one of many
// megabytes would otherwise be held twice. What the drain and the output
// get together is still the sentence file.
TEST(SegmentTest, ALongSentenceGoesToTheDrainWhereItLies) {
  struct InPlaceDrain final : OutputDrain {
    void drain(std::string& out) override {
      all += out;
      out.clear();
    }
    void drain_sentence(std::string_view sentence) override {
      all += sentence;
      sentences.push_back(sentence);
    }
    std::string all;
    std::vector<std::string_view> sentences;
  };
  std::string long_sentence = "It goes on";
  while (long_sentence.size() < 100000) long_sentence += " and on (and on, \"and on\")";
  const std::string text = "Short one. " + long_sentence + ". Next one!\n  " + long_sentence;
  const std::string expected = segment_text(language::english(), text);
  const auto lies_in_text = [&text](std::string_view sentence) {
    return sentence.data() >= text.data() && sentence.data() + sentence.size() <= text.data() + text.size();
  };
  {
    Segmenter segmenter(language::english());
    InPlaceDrain drain;
    segmenter.drain_into(drain, 1000);
    std::string out;
    segmenter.finish_with(text, out);
    EXPECT_EQ(escape(drain.all + out), escape(expected));
    ASSERT_EQ(drain.sentences.size(), 2u);
    EXPECT_EQ(drain.sentences[0], long_sentence + ".");
    EXPECT_EQ(drain.sentences[1], long_sentence);
    EXPECT_TRUE(lies_in_text(drain.sentences[0]) && lies_in_text(drain.sentences[1]));
  }
  {
    // Fed, then finished: the unended last line is the Segmenter's copy.
    Segmenter segmenter(language::english());
    InPlaceDrain drain;
    segmenter.drain_into(drain, 1000);
    std::string out;
    segmenter.feed(text, out);
    segmenter.finish(out);
    EXPECT_EQ(escape(drain.all + out), escape(expected));
    ASSERT_EQ(drain.sentences.size(), 2u);
    EXPECT_TRUE(lies_in_text(drain.sentences[0]));
  }
  {
    // A drain that takes more at a time than the sentence gets it copied.
    Segmenter segmenter(language::english());
    InPlaceDrain drain;
    segmenter.drain_into(drain, text.size());
    std::string out;
    segmenter.finish_with(text, out);
    EXPECT_EQ(escape(drain.all + out), escape(expected));
    EXPECT_TRUE(drain.sentences.empty());
  }
}

// A long text is split in two halves at once; the sentences are those of
// one Segmenter fed the whole in order.
TEST(SegmentTest, LongTextsSplitOnTwoThreadsAsInOrder) {
  const std::string piece =
      "Dr. Who came at 3.50 p.m. today. \"Yes.\" Then... Oh! (A. B.) See www.x.org. Done\n\n"
      "  Second line? Yes.\n";
  std::string repeated;
  while (repeated.size() < 1500000) repeated += piece;
  const std::string long_line(1000000, 'w');
  const std::string texts[] = {
      repeated,
      repeated + "Last bit with no end",
      piece + "Middle " + long_line + ". Still (one line.\n" + piece,  // no line end after the middle
      repeated.substr(0, 700000) + long_line + " x. Y\n  " + repeated.substr(0, 700000),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    Segmenter segmenter(language::english());
    std::string in_order;
    segmenter.feed(text, in_order);
    segmenter.finish(in_order);
    EXPECT_EQ(segment_text(language::english(), text), in_order);
    const std::size_t lines_end = text.rfind('\n') + 1;
    std::string lines_only = "kept ";
    segment_lines(language::english(), std::string_view(text).substr(0, lines_end), lines_only);
    Segmenter whole_lines(language::english());
    std::string expected = "kept ";
    whole_lines.feed(std::string_view(text).substr(0, lines_end), expected);
    EXPECT_EQ(lines_only, expected);
  }
}

// On any text, the sentence file holds every byte of the input in order,
// apart from blanks dropped in front of sentences and line ends added after
// them; and no line is empty but the last.
TEST(SegmentTest, NoByteIsLostOnRandomText) {
  std::mt19937 random(20261211);
  const std::string_view alphabet = "aZ .!?\"()[]{}\n\t@w.3\0\255\310-"sv;
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 400);
    for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    SCOPED_TRACE(escape(text));
    const std::string out = segment_text(language::english(), text);
    auto squeeze = [](const std::string& s) {
      std::string kept;
      for (char c : s) {
        if (c != ' ' && c != '\t' && c != '\n') kept += c;
      }
      return kept;
    };
    EXPECT_EQ(squeeze(out), squeeze(text));
    // Each sentence is the piece of the text its place names.
    Segmenter segmenter(language::english());
    std::string placed;
    KeptPlaces places;
    segmenter.feed(text, placed, places);
    segmenter.finish(placed, places);
    EXPECT_EQ(escape(pieces_of(text, places.places)), escape(sentences_of(out)));
    if (!out.empty()) {
      EXPECT_EQ(out.back(), '\n');
    }
    const std::size_t empty_line = out.find("\n\n");
    EXPECT_TRUE(empty_line == std::string::npos || empty_line + 2 == out.size());
    EXPECT_FALSE(out.size() > 1 && out[0] == '\n') << "empty first line";
  }
}

// The scan for rule bytes, 32 at a time, finds exactly the bytes the rules
// name, each byte value at every place among bytes of all kinds.
TEST(RuleBytesTest, FastScanFindsExactlyTheRuleBytes) {
  const std::string_view rule_bytes = "\"([{)]}\n!?.";
  std::mt19937 random(14);
  std::string block(32, '\0');
  for (int round = 0; round < 64; ++round) {
    for (char& c : block) c = static_cast<char>(random());
    for (std::size_t at = 0; at < block.size(); ++at) {
      for (int value = 0; value < 256; ++value) {
        block[at] = static_cast<char>(value);
        std::uint32_t expected = 0;
        for (std::size_t k = 0; k < block.size(); ++k) {
          if (rule_bytes.find(block[k]) != std::string_view::npos) expected |= std::uint32_t{1} << k;
        }
        ASSERT_EQ(internal::rule_bits32_plain(block.data()), expected) << "byte " << value << " at " << at;
        ASSERT_EQ(internal::rule_bits32(block.data()), expected) << "byte " << value << " at " << at;
      }
    }
  }
}

}  // namespace
}  // namespace kernova::splitter
