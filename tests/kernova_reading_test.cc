// How the library reads a text: typographic quotes, byte-order marks and
// UTF-16, hard-wrapped lines, the language, the sources of the sentences,
// a sentence count as the length, and the streaming splitter.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "api/text_traits.h"
#include "base/utf8.h"
#include "kernova/kernova.hpp"
#include "language/language.h"
#include "language/word_lists.h"
#include "tests/test_util.h"

namespace kernova::api {
namespace {

using kernova::testing::escape;
using kernova::testing::latin1_as_utf16le;

const std::string kOpen = "\xE2\x80\x9C";    // “
const std::string kClose = "\xE2\x80\x9D";   // ”
const std::string kLow = "\xE2\x80\x9E";     // „
const std::string kLeft = "\xC2\xAB";        // «
const std::string kRight = "\xC2\xBB";       // »
const std::string kOpen1 = "\xE2\x80\x98";   // ‘
const std::string kClose1 = "\xE2\x80\x99";  // ’
const std::string kDash = "\xE2\x80\x94";
const std::string kGrin = "\xF0\x9F\x98\x80";
const std::string kUtf8Mark = "\xEF\xBB\xBF";

// The sentences as one string: "first|second".
std::string joined(const std::vector<std::string>& sentences) {
  std::string out;
  for (const std::string& sentence : sentences) out += (out.empty() ? "" : "|") + sentence;
  return out;
}

std::string split_joined(const std::string& text, const ReadOptions& options = {}) {
  return joined(split(text, options).sentences);
}

// UTF-8 (valid) to UTF-16 with a byte-order mark.
std::string to_utf16(const std::string& utf8, bool little_endian) {
  std::string out = little_endian ? "\xFF\xFE" : "\xFE\xFF";
  auto unit = [&](char32_t u) {
    const char high = static_cast<char>(u >> 8);
    const char low = static_cast<char>(u & 0xFF);
    out += little_endian ? low : high;
    out += little_endian ? high : low;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    if (cp >= 0x10000) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
    i += n;
  }
  return out;
}

// UTF-16 bytes without a mark back to UTF-8.
std::string from_utf16(const std::string& bytes, bool little_endian) {
  std::string out;
  auto unit_at = [&](std::size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return little_endian ? static_cast<char32_t>(a | (b << 8)) : static_cast<char32_t>((a << 8) | b);
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t cp = unit_at(i);
    if (cp >= 0xD800 && cp < 0xDC00) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (unit_at(i + 2) - 0xDC00);
      i += 2;
    }
    base::append_utf8(cp, out);
  }
  return out;
}

// ISO 8859-1 to UTF-8.
std::string latin1_to_utf8(const std::string& latin1) {
  std::string out;
  for (char c : latin1) base::append_utf8(static_cast<unsigned char>(c), out);
  return out;
}

SummaryOptions summary_options(const ReadOptions& read, Method method = Method::kClassic,
                               Length length = Rate{}, bool condense = false) {
  SummaryOptions options;
  options.read = read;
  options.method = method;
  options.length = length;
  options.condense = condense;
  return options;
}

// Blanks, tabs, CRs and line ends made single blanks; ends trimmed.
std::string normalised(const std::string& text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// The source of a sentence, sliced from the text as given, in UTF-8.
std::string source_utf8(const std::string& text, const InputInfo& input, std::size_t offset,
                        std::size_t length) {
  const std::string piece = text.substr(offset, length);
  switch (input.encoding) {
    case Encoding::kLatin1:
      return latin1_to_utf8(piece);
    case Encoding::kUtf16:
      return from_utf16(piece, text[0] == '\xFF');
    default:
      return piece;
  }
}

// Quotes: a typographic quote cuts a text as the straight one does, and
// comes out as it went in.
TEST(ReadingTest, TypographicQuotesActAsStraightOnes) {
  struct Case {
    std::string typographic;
    std::string straight;
  };
  const Case cases[] = {
      // A reported case: the closing quote stays with its sentence.
      {kOpen + "But things are moving." + kClose + " Then he left.",
       "\"But things are moving.\" Then he left."},
      // At a line end the closing quote is no sentence of its own.
      {"He said " + kOpen + "Stop.\n" + kClose + " And went.", "He said \"Stop.\n\" And went."},
      // Inside quotes a period ends nothing; a capital after the closing
      // quote starts the next sentence.
      {kOpen + "Wait. Here." + kClose + "Then more.", "\"Wait. Here.\"Then more."},
      {kLow + "Jetzt. Gleich." + kOpen + " Dann.", "\"Jetzt. Gleich.\" Dann."},
      {kLeft + "Sim. N\xC3\xA3o." + kRight + " Talvez.", "\"Sim. N\xC3\xA3o.\" Talvez."},
      // Single quotes take the part of the straight apostrophe.
      {"It" + kClose1 + "s " + kOpen1 + "fine." + kClose1 + " Go.", "It's 'fine.' Go."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(escape(c.typographic));
    const Sentences typographic = split(c.typographic);
    const Sentences straight = split(c.straight);
    ASSERT_EQ(typographic.sentences.size(), straight.sentences.size());
    for (std::size_t i = 0; i < straight.sentences.size(); ++i) {
      // The characters come back unchanged: put straight in for them and
      // the sentence is the straight text's.
      std::string back = typographic.sentences[i];
      for (const std::string* quote : {&kOpen, &kClose, &kLow, &kLeft, &kRight}) {
        for (std::size_t at; (at = back.find(*quote)) != std::string::npos;)
          back.replace(at, quote->size(), "\"");
      }
      for (const std::string* quote : {&kOpen1, &kClose1}) {
        for (std::size_t at; (at = back.find(*quote)) != std::string::npos;)
          back.replace(at, quote->size(), "'");
      }
      EXPECT_EQ(back, straight.sentences[i]);
    }
  }
  // ISO 8859-1 text keeps its bytes' own meaning: 0xAB and 0xBB are no
  // quotes there.
  EXPECT_EQ(split_joined(kLeft + "Sim. Fim." + kRight + " Talvez."),
            kLeft + "Sim. Fim." + kRight + " |Talvez.");
  EXPECT_EQ(split_joined("\xABSim. Fim.\xBB Talvez.", {.encoding = Encoding::kLatin1}),
            "\xABSim. Fim.|\xBB Talvez.");
}

// The automatic encoding looks at every byte: one character above ASCII,
// anywhere in a text (the first, the last, either side of each eighth
// byte), makes it UTF-8 when valid as such and ISO 8859-1 when not.
TEST(ReadingTest, AutomaticEncodingFindsAHighByteAnywhere) {
  const std::string ascii = "Plain words of a text.";
  EXPECT_EQ(split(ascii).input.encoding, Encoding::kLatin1);
  for (std::size_t at = 0; at <= ascii.size(); ++at) {
    SCOPED_TRACE(at);
    EXPECT_EQ(split(ascii.substr(0, at) + "\xC3\xA9" + ascii.substr(at)).input.encoding, Encoding::kUtf8);
    EXPECT_EQ(split(ascii.substr(0, at) + "\xE9" + ascii.substr(at)).input.encoding, Encoding::kLatin1);
  }
}

// Byte-order marks and UTF-16: what is read, and what is refused.
TEST(ReadingTest, ByteOrderMarksAndUtf16) {
  const std::string text = kOpen + "Caf\xC3\xA9 " + kGrin + " time." + kClose + " He left.\r\nDone";
  const std::string expected = joined(split(text).sentences);
  ASSERT_EQ(expected, kOpen + "Caf\xC3\xA9 " + kGrin + " time." + kClose + " |He left.|Done");
  struct Case {
    std::string name;
    std::string bytes;
    Encoding encoding;
    Encoding read_as;
    bool mark;
  };
  const Case cases[] = {
      {"utf-8 mark", kUtf8Mark + text, Encoding::kAutomatic, Encoding::kUtf8, true},
      {"utf-8 mark, utf-8 asked", kUtf8Mark + text, Encoding::kUtf8, Encoding::kUtf8, true},
      {"utf-16le", to_utf16(text, true), Encoding::kAutomatic, Encoding::kUtf16, true},
      {"utf-16be", to_utf16(text, false), Encoding::kAutomatic, Encoding::kUtf16, true},
      {"utf-16le asked", to_utf16(text, true), Encoding::kUtf16, Encoding::kUtf16, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Sentences sentences = split(c.bytes, {.encoding = c.encoding});
    EXPECT_EQ(joined(sentences.sentences), expected);
    EXPECT_EQ(sentences.encoding, Encoding::kUtf8);
    EXPECT_EQ(sentences.input.encoding, c.read_as);
    EXPECT_EQ(sentences.input.byte_order_mark, c.mark);
  }
  // A UTF-8 mark on ISO 8859-1 asked for is three characters of text.
  EXPECT_EQ(split_joined(kUtf8Mark + "Hi.", {.encoding = Encoding::kLatin1}), kUtf8Mark + "Hi.");

  struct Refusal {
    std::string name;
    std::string bytes;
    Encoding encoding;
    std::string message;
  };
  const Refusal refusals[] = {
      {"lone low surrogate",
       std::string("\xFF\xFE"
                   "a\0\x00\xDC",
                   6),
       Encoding::kAutomatic, "not valid UTF-16 (byte 5)"},
      {"high surrogate at the end", std::string("\xFE\xFF\0a\xD8\x00", 6), Encoding::kAutomatic,
       "not valid UTF-16 (byte 5)"},
      {"high surrogate before a letter",
       std::string("\xFF\xFE\x00\xD8"
                   "a\0",
                   6),
       Encoding::kAutomatic, "not valid UTF-16 (byte 3)"},
      {"odd byte",
       std::string("\xFF\xFE"
                   "a\0b",
                   5),
       Encoding::kAutomatic, "not valid UTF-16 (byte 5)"},
      {"utf-16 as latin1", to_utf16("Hi.", true), Encoding::kLatin1,
       "UTF-16 text (it starts with a byte-order mark), not ISO 8859-1"},
      {"utf-16 as utf-8", to_utf16("Hi.", false), Encoding::kUtf8,
       "UTF-16 text (it starts with a byte-order mark), not UTF-8"},
      {"no mark for utf-16", "Hi.", Encoding::kUtf16,
       "no UTF-16 byte-order mark (FF FE or FE FF) at the start"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    try {
      split(r.bytes, {.encoding = r.encoding});
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), r.message);
    }
    const std::string fine = r.encoding == Encoding::kUtf16 ? to_utf16("Fine.", true) : "Fine.";
    const std::string_view texts[] = {fine, r.bytes};
    try {
      summarize(texts, summary_options({.encoding = r.encoding}));
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), r.message);
      EXPECT_EQ(error.input(), 1u);
    }
  }
}

// The wrap kAuto applies, text by text.
TEST(ReadingTest, AutomaticWrap) {
  struct Case {
    std::string name;
    std::string text;
    Wrap applied;
  };
  const Case cases[] = {
      {"e-mail wrapped at 60",
       "Hello all,\n\n"
       "the meeting about the new harbour wall has moved to the small\n"
       "hall of the town council, because the large one is still being\n"
       "painted after the storm of last week. Please bring the plans\n"
       "and the figures for the second part of the work with you.\n\n"
       "Regards,\nAnn\n",
       Wrap::kParagraphs},
      {"book paragraphs with CR LF",
       "It was late in the evening when the boats came back into the\r\n"
       "harbour, one after another, with their lights low on the water\r\n"
       "and their nets full of the last catch of the long summer.\r\n\r\n"
       "Nobody in the town had seen a season like it, and the old men\r\n"
       "who sat by the wall every day said that there would not be\r\n"
       "another one for many years, whatever the young ones believed.\r\n",
       Wrap::kParagraphs},
      {"man page",
       "NAME\n       tidy - put the files of a folder in order\n\n"
       "DESCRIPTION\n"
       "       tidy moves every file of the folder given into a folder named\n"
       "       after its extension, and leaves the files that have none where\n"
       "       they are. Nothing is removed and nothing is written over: a\n"
       "       file whose name is taken already keeps its place.\n",
       Wrap::kParagraphs},
      {"news, one paragraph per line",
       "The council voted on Tuesday to rebuild the harbour wall before the winter storms.\n"
       "Work will start next month and should take about six weeks, the mayor said.\n"
       "Fishermen welcomed the decision but asked for help with the boats lost.\n"
       "The cost will be shared between the town and the region.\n",
       Wrap::kLines},
      {"poem",
       "The boats come in at evening light\n"
       "And rest upon the quiet bay\n"
       "The gulls go round in slow delight\n"
       "And all the nets are put away\n",
       Wrap::kLines},
      {"lists",
       "Bring these things:\n- a warm coat\n- boots for the rain\n- something to eat\n- a torch\n\n"
       "Then:\n1. lock the door\n2. leave the key\n3. go\n",
       Wrap::kLines},
      {"narrow wrap, unfilled lines",
       "The tide came in\nearly that day, and the\nboats were\nlate to leave.\n", Wrap::kParagraphs},
      {"two short lines", "Hello there.\nGood to see you.\n", Wrap::kLines},
      {"empty", "", Wrap::kLines},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Sentences sentences = split(c.text, {.wrap = Wrap::kAuto});
    EXPECT_EQ(sentences.wrap, c.applied);
    EXPECT_EQ(sentences.input.wrap, c.applied);
    // The choice made is the wrap asked for outright.
    EXPECT_EQ(joined(sentences.sentences), split_joined(c.text, {.wrap = c.applied}));
    const std::string_view texts[] = {c.text};
    EXPECT_EQ(summarize(texts, summary_options({.wrap = Wrap::kAuto})).inputs.at(0).wrap, c.applied);
  }
  // `unwrap` is kParagraphs, whatever `wrap` says.
  EXPECT_EQ(split("a b\nc d\n", {.unwrap = true, .wrap = Wrap::kLines}).wrap, Wrap::kParagraphs);
  EXPECT_EQ(split_joined("a b\nc d\n\ne f\n", {.wrap = Wrap::kParagraphs}), "a b c d|e f");
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// The language kAutomatic: from the stopwords of each list.
TEST(ReadingTest, AutomaticLanguage) {
  struct Case {
    std::string name;
    std::string text;
    Language language;
  };
  const Case cases[] = {
      {"english", "The council said that it would rebuild the wall before the winter.", Language::kEnglish},
      {"portuguese", "A Dra. Silva disse que o conselho da cidade vai reconstruir o muro para o inverno.",
       Language::kPortuguese},
      {"portuguese in utf-8", "N\xC3\xA3o h\xC3\xA1 nada que ele n\xC3\xA3o saiba sobre os barcos.",
       Language::kPortuguese},
      {"portuguese in latin1", "As m\xE3os do pescador.", Language::kPortuguese},
      // "as" is in both lists and tells nothing; the capital A with tilde
      // (never folded) does.
      {"capital with tilde in latin1", "AS M\xC3OS.", Language::kPortuguese},
      {"capital with tilde in utf-8", "AS M\xC3\x83OS.", Language::kPortuguese},
      // The counting stops at 5000 words: the Portuguese ones after it do
      // not count.
      {"english first, past the count", repeated("the ", 3000) + repeated("de ", 4000), Language::kEnglish},
      {"portuguese first, past the count", repeated("de ", 3000) + repeated("the ", 4000),
       Language::kPortuguese},
      // Stopwords count in capitals and mixed case too.
      {"english stopwords in capitals", "THE Which THEIR cat para de sabe.", Language::kEnglish},
      {"portuguese stopwords in capitals", "PARA DE Desde the which sabe.", Language::kPortuguese},
      {"english with a few portuguese words",
       "The words de and para are not English, but the rest of this is.", Language::kEnglish},
      {"no words", "1234 5678 !!!", Language::kEnglish},
      {"empty", "", Language::kEnglish},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string_view texts[] = {c.text};
    EXPECT_EQ(detect_language(texts), c.language);
    EXPECT_EQ(split(c.text, {.language = Language::kAutomatic}).language, c.language);
    EXPECT_EQ(summarize(texts, summary_options({.language = Language::kAutomatic})).language, c.language);
  }
  // A reported case: a Portuguese text is not cut at "Dra.".
  EXPECT_EQ(split_joined("A Dra. Silva chegou de Lisboa para a reuni\xE3o. Saiu hoje.",
                         {.language = Language::kAutomatic}),
            "A Dra. Silva chegou de Lisboa para a reuni\xE3o.|Saiu hoje.");
  // One language for all the texts of a summary, judged together.
  const std::string_view texts[] = {"The end.", "Ele disse que o barco e a rede de pesca estavam na praia."};
  EXPECT_EQ(summarize(texts, summary_options({.language = Language::kAutomatic})).language,
            Language::kPortuguese);
  EXPECT_EQ(summarize(texts, {}).language, Language::kEnglish);
  EXPECT_EQ(languages().size(), 2u);
  EXPECT_THROW(stem("words", Language::kAutomatic), Error);
}

// The counts of a plain reading: each run of letters looked up in each
// language's list, one word at a time, until 5000 words are counted.
struct PlainCounts {
  std::uint64_t english = 0;
  std::uint64_t portuguese = 0;

  void add_text(std::string_view text) {
    std::size_t at = 0;
    while (english + portuguese < 5000) {
      while (at < text.size() && !language::is_letter(text[at])) ++at;
      const std::size_t start = at;
      while (at < text.size() && language::is_letter(text[at])) ++at;
      if (at == start) return;
      const std::string_view word = text.substr(start, at - start);
      const bool en = language::stopword_folded(language::english(), word);
      const bool pt = language::stopword_folded(language::portuguese(), word);
      const bool tilde = word.find_first_of("\xE3\xF5\xC3\xD5") != std::string_view::npos;
      if (en && !pt) {
        ++english;
      } else if (pt && !en) {
        ++portuguese;
      } else if (tilde) {
        ++portuguese;
      }
    }
  }
};

// Texts made of stopwords of both lists in any case, other words (long
// ones too, across 64-byte blocks), letters with tilde and any bytes
// between, fed whole or cut anywhere: the counter counts what the plain
// reading does.
TEST(ReadingTest, LanguageCounterCountsAsAPlainReading) {
  std::mt19937 random(14);
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const std::span<const std::string_view> lists[] = {language::english_words::stopwords,
                                                     language::portuguese_words::stopwords};
  const std::string_view letters = "abcdeosxyzABCDEOSXZ019-_\xAA\xB0\xE3\xF5\xC3\xD5\xE7\xC7\xE9\xC9\xE0";
  const std::string_view others = std::string_view(" \n\r\t.,;!?'\"()\0\xF7\xBA\xD7\xA0\xFF\xDF", 20);
  const auto token = [&] {
    std::string word;
    switch (pick(6)) {
      case 0:
      case 1:
      case 2: {
        const std::span<const std::string_view> list = lists[pick(2)];
        word = list[pick(list.size())];
        for (char& c : word) {
          if (pick(4) == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        break;
      }
      case 3:
        for (std::size_t n = 1 + pick(pick(8) == 0 ? 150 : 12); n > 0; --n)
          word += letters[pick(letters.size())];
        break;
      default: {
        // A stopword and one letter more: a near miss.
        const std::span<const std::string_view> list = lists[pick(2)];
        word = list[pick(list.size())];
        word += letters[pick(letters.size())];
      }
    }
    return word;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const std::size_t tokens = pick(round % 50 == 0 ? 15000 : 80);
    for (std::size_t i = 0; i < tokens; ++i) {
      text += token();
      for (std::size_t n = pick(3); n > 0; --n) text += others[pick(others.size())];
      // Any byte at all, now and then: the letters are told from all others.
      if (pick(3) == 0) text += pick(2) == 0 ? others[pick(others.size())] : static_cast<char>(pick(256));
    }
    // Whole, or in pieces cut anywhere (a word cut in two is two words).
    std::vector<std::size_t> cuts = {0};
    if (round % 2 == 1) {
      for (std::size_t n = pick(5); n > 0; --n) cuts.push_back(pick(text.size() + 1));
      std::sort(cuts.begin(), cuts.end());
    }
    cuts.push_back(text.size());
    LanguageCounter counter;
    PlainCounts plain;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
      const std::string_view piece = std::string_view(text).substr(cuts[i], cuts[i + 1] - cuts[i]);
      counter.add_text(piece);
      plain.add_text(piece);
    }
    SCOPED_TRACE("round " + std::to_string(round) + ": " + escape(text.substr(0, 200)));
    ASSERT_EQ(counter.english_words(), plain.english);
    ASSERT_EQ(counter.portuguese_words(), plain.portuguese);
    EXPECT_EQ(counter.full(), plain.english + plain.portuguese >= 5000);
  }
}

// A long text is read in pieces of whole lines: the words that decide
// may lie far from its start, and a fault of the encoding past the words
// counted is still told.
TEST(ReadingTest, AutomaticLanguageOfLongTexts) {
  // 100 KB without stopwords, then the only ones, Portuguese, at the end.
  const std::string latin1 = repeated("casa caf\xE9 rua\r\n", 8000) + repeated("de para ", 50);
  std::string utf8;
  for (const char c : latin1) base::append_utf8(static_cast<unsigned char>(c), utf8);
  const std::string utf16 = latin1_as_utf16le(latin1);
  for (const std::string* text : {&latin1, static_cast<const std::string*>(&utf8), &utf16}) {
    const std::string_view texts[] = {*text};
    EXPECT_EQ(detect_language(texts), Language::kPortuguese);
  }
  // English counted up to the limit first; a lone low surrogate after it.
  std::string faulty = latin1_as_utf16le(repeated("the\n", 6000) + repeated("x\n", 40000));
  const std::size_t fault = faulty.size() - 4;
  faulty[fault] = '\x00';
  faulty[fault + 1] = '\xDC';
  const std::string_view texts[] = {faulty};
  try {
    detect_language(texts);
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), "not valid UTF-16 (byte " + std::to_string(fault + 1) + ")");
  }
  const std::string_view good[] = {std::string_view(faulty).substr(0, fault)};
  EXPECT_EQ(detect_language(good), Language::kEnglish);
}

// 600 000 short sentences, every 1000th of 300 bytes after 200 blanks.
std::string many_sources() {
  std::string text;
  for (int i = 0; i < 600000; ++i) {
    if (i % 1000 == 999) text += std::string(200, ' ') + "Long " + std::string(294, 'o') + ".\n";
    text += i % 2 ? "Ab. " : "Cd!\n";
  }
  return text;
}

// Sentence sources: slicing the text as given gives each sentence back.
TEST(ReadingTest, OffsetsSliceTheSources) {
  const std::string utf8 = kOpen + "Caf\xC3\xA9 " + kGrin + " time." + kClose +
                           " He left\r\nthe harbour at noon, " + kDash + " then came back.\r\n\r\n" +
                           "  Dr. Who? Yes!\n  \n" + "Last one";
  const std::string latin1 =
      "\"Caf\xE9 time.\" He left\r\nthe harbour at noon.\r\n\r\n  Dr. Who? Yes!\n  \n"
      "Last one";
  struct Case {
    std::string name;
    std::string bytes;
    Wrap wrap;
  };
  const Case cases[] = {
      {"latin1 with CR LF", latin1, Wrap::kLines},
      {"latin1 unwrapped", latin1, Wrap::kParagraphs},
      {"latin1 without CR", "One. Two!\n  Three? \nFour", Wrap::kLines},
      // The summary keeps sources as numbers of one to three bytes in
      // blocks of 4 KiB doubling up to 1 MiB: over half a million of them,
      // some long, fill the blocks up to the first of 1 MiB and go on.
      {"more sources than the first blocks hold", many_sources(), Wrap::kLines},
      {"utf-8", utf8, Wrap::kLines},
      {"utf-8 with a mark, unwrapped", kUtf8Mark + utf8, Wrap::kParagraphs},
      {"utf-16le", to_utf16(utf8, true), Wrap::kLines},
      {"utf-16be unwrapped", to_utf16(utf8, false), Wrap::kParagraphs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Sentences sentences = split(c.bytes, {.wrap = c.wrap});
    ASSERT_EQ(sentences.offsets.size(), sentences.sentences.size());
    ASSERT_GT(sentences.sentences.size(), 3u);
    std::size_t last_end = 0;
    for (std::size_t i = 0; i < sentences.sentences.size(); ++i) {
      const SourceSpan span = sentences.offsets[i];
      SCOPED_TRACE(i);
      ASSERT_LE(span.offset + span.length, c.bytes.size());
      EXPECT_GE(span.offset, last_end);
      last_end = span.offset + span.length;
      const std::string text = sentences.encoding == Encoding::kLatin1
                                   ? latin1_to_utf8(sentences.sentences[i])
                                   : sentences.sentences[i];
      EXPECT_EQ(normalised(source_utf8(c.bytes, sentences.input, span.offset, span.length)),
                normalised(text));
    }
    // The summary's sentences have the same sources, condensed or not.
    const std::string_view texts[] = {"An opening text. It has two sentences.", c.bytes};
    for (bool condense : {false, true}) {
      const Summary summary =
          summarize(texts, summary_options({.wrap = c.wrap}, Method::kClassic, Rate{}, condense));
      std::vector<SourceSpan> second;
      for (const SentenceResult& sentence : summary.sentences) {
        if (sentence.input == 1) second.push_back(SourceSpan{sentence.offset, sentence.length});
      }
      std::vector<SourceSpan> expected;
      for (std::size_t i = 0; i < sentences.sentences.size(); ++i) {
        if (!sentences.sentences[i].empty()) expected.push_back(sentences.offsets[i]);
      }
      ASSERT_EQ(second.size(), expected.size());
      for (std::size_t i = 0; i < second.size(); ++i) {
        EXPECT_EQ(second[i].offset, expected[i].offset);
        EXPECT_EQ(second[i].length, expected[i].length);
      }
      EXPECT_EQ(summary.sentences[0].offset, 0u);
      EXPECT_EQ(summary.sentences[1].offset, 17u);
    }
  }
}

// MaxSentences: at most N sentences, the gist sentence always among them.
TEST(ReadingTest, MaxSentences) {
  const std::string story =
      "The storm hit the harbour town at noon. The harbour wall broke in the storm. "
      "Boats in the harbour sank. Children played in the park. The storm passed by evening. "
      "The town council will rebuild the harbour wall. Bread prices rose. The storm was the worst in years. "
      "The harbour master counted the boats lost in the storm.";
  const std::string_view texts[] = {story};
  for (Method method : {Method::kClassic, Method::kCentroid}) {
    SCOPED_TRACE(static_cast<int>(method));
    const Summary all = summarize(texts, summary_options({}, method, Rate{0}));
    std::size_t selected_all = 0;
    for (const SentenceResult& s : all.sentences) selected_all += s.selected;
    ASSERT_GE(selected_all, 3u);
    for (std::int64_t n : {0, 1, 2, 3, 100}) {
      SCOPED_TRACE(n);
      const Summary summary = summarize(texts, summary_options({}, method, MaxSentences{n}));
      std::vector<std::size_t> chosen;
      for (std::size_t i = 0; i < summary.sentences.size(); ++i) {
        if (summary.sentences[i].selected) chosen.push_back(i);
      }
      EXPECT_EQ(chosen.size(), std::min<std::size_t>(std::max<std::int64_t>(n, 1), selected_all));
      ASSERT_TRUE(summary.gist_sentence);
      EXPECT_TRUE(summary.sentences[*summary.gist_sentence].selected);
      if (method == Method::kClassic) {
        // The method's own selection, the best-scored of it kept.
        float lowest_kept = 1e30f;
        float highest_dropped = -1e30f;
        for (std::size_t i = 0; i < all.sentences.size(); ++i) {
          EXPECT_EQ(summary.sentences[i].score, all.sentences[i].score);
          if (summary.sentences[i].selected) {
            EXPECT_TRUE(all.sentences[i].selected);
          }
          if (summary.sentences[i].gist) continue;
          if (summary.sentences[i].selected) lowest_kept = std::min(lowest_kept, summary.sentences[i].score);
          if (all.sentences[i].selected && !summary.sentences[i].selected) {
            highest_dropped = std::max(highest_dropped, summary.sentences[i].score);
          }
        }
        EXPECT_LE(highest_dropped, lowest_kept);
      }
    }
  }
  EXPECT_THROW(summarize(texts, summary_options({}, Method::kClassic, MaxSentences{-1})), Error);
}

// The streaming splitter gives, piece by piece, what `split` gives for the
// whole; the probe makes the choices `split` makes.
TEST(ReadingTest, StreamingIsSplitting) {
  const std::string wrapped =
      "It was late in the evening when the boats came back into the\r\n"
      "harbour, one after another, with their lights low on the water\r\n"
      "and their nets full of the last catch. Dr. Reed was there.\r\n\r\n"
      "Nobody in the town had seen a season like it, and the old men\r\n"
      "who sat by the wall every day said \"there will not be another\r\n"
      "one.\" They were right!   \r\n  \r\n";
  const std::string portuguese = kOpen + "A Dra. Silva chegou." + kClose +
                                 " N\xC3\xA3o disse nada.\nO barco e a rede estavam no porto.\n  ";
  struct Case {
    std::string name;
    std::string bytes;
    ReadOptions options;
  };
  const Case cases[] = {
      {"latin1 lines", wrapped, {.encoding = Encoding::kLatin1}},
      {"latin1 paragraphs", wrapped, {.encoding = Encoding::kLatin1, .wrap = Wrap::kParagraphs}},
      {"utf-8 with a mark",
       kUtf8Mark + portuguese,
       {.language = Language::kPortuguese, .encoding = Encoding::kUtf8}},
      {"utf-16le paragraphs",
       to_utf16(wrapped, true),
       {.encoding = Encoding::kUtf16, .wrap = Wrap::kParagraphs}},
      {"utf-16be",
       to_utf16(portuguese, false),
       {.language = Language::kPortuguese, .encoding = Encoding::kUtf16}},
      {"all automatic", wrapped, {.language = Language::kAutomatic, .wrap = Wrap::kAuto}},
      {"automatic utf-8", portuguese, {.language = Language::kAutomatic, .wrap = Wrap::kAuto}},
      {"automatic utf-16",
       to_utf16(portuguese, true),
       {.language = Language::kAutomatic, .wrap = Wrap::kAuto}},
      {"tiny", "Hi", {.encoding = Encoding::kLatin1}},
      {"empty", "", {.encoding = Encoding::kUtf8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Sentences whole = split(c.bytes, c.options);

    TextProbe probe(c.options);
    for (char byte : c.bytes) probe.feed(std::string_view(&byte, 1));
    const ReadOptions decided = probe.finish();
    EXPECT_EQ(decided.language, whole.language);
    EXPECT_EQ(decided.wrap, whole.wrap);
    EXPECT_EQ(decided.encoding, whole.input.encoding);
    EXPECT_EQ(joined(split(c.bytes, decided).sentences), joined(whole.sentences));

    for (const ReadOptions& options : {c.options, decided}) {
      for (std::size_t piece : {1, 2, 3, 7, 64, 100000}) {
        SCOPED_TRACE(piece);
        SentenceStream stream(options);
        Sentences out;
        for (std::size_t at = 0; at < c.bytes.size(); at += piece) {
          stream.feed(std::string_view(c.bytes).substr(at, piece), out);
        }
        stream.finish(out);
        EXPECT_EQ(joined(out.sentences), joined(whole.sentences));
        ASSERT_EQ(out.offsets.size(), whole.offsets.size());
        for (std::size_t i = 0; i < out.offsets.size(); ++i) {
          EXPECT_EQ(out.offsets[i].offset, whole.offsets[i].offset);
          EXPECT_EQ(out.offsets[i].length, whole.offsets[i].length);
        }
        EXPECT_EQ(out.encoding, whole.encoding);
        EXPECT_EQ(out.language, whole.language);
        EXPECT_EQ(out.wrap, whole.wrap);
        EXPECT_EQ(out.input.encoding, whole.input.encoding);
        EXPECT_EQ(out.input.byte_order_mark, whole.input.byte_order_mark);
      }
    }
  }
  // A bad byte fails the stream where `split` fails, with its message.
  SentenceStream stream({.encoding = Encoding::kUtf8});
  Sentences out;
  stream.feed("Fine.\nAlso fine.\n", out);
  EXPECT_EQ(out.sentences.size(), 2u);
  try {
    stream.feed("caf\xE9\n", out);
    stream.finish(out);
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "not valid UTF-8 (byte 21)");
  }
}

}  // namespace
}  // namespace kernova::api
