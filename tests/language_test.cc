#include "language/language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "language/word_lists.h"

namespace kernova::language {
namespace {

TEST(LetterTest, WordCharactersAreExactlyTheListedBytes) {
  // Everything that makes up a word: ASCII letters and digits, '-', '_',
  // the accented Latin-1 letters, the feminine ordinal and the degree sign.
  const std::string_view words =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_"
      "\340\341\342\343\344\347\350\351\352\353\354\355\356\357\361\362\363\364\365\366\371\372\373\374"
      "\300\301\302\303\304\307\310\311\312\313\314\315\316\317\321\322\323\324\325\326\331\332\333\334"
      "\252\260";
  for (int c = 0; c < 256; ++c) {
    const bool expected = words.find(static_cast<char>(c)) != std::string_view::npos;
    EXPECT_EQ(letter(static_cast<unsigned char>(c)), expected) << "byte " << c;
    EXPECT_EQ(is_letter(static_cast<char>(c)), expected) << "byte " << c;
  }
}

TEST(LetterTest, NeighboursThatAreNotLetters) {
  struct Case {
    const char* name;
    char byte;
  };
  const Case cases[] = {
      {"NUL", '\0'},           {"space", ' '},          {"tab", '\t'},         {"line end", '\n'},
      {"apostrophe", '\''},    {"period", '.'},         {"at sign", '@'},      {"double quote", '"'},
      {"no-break space", '\240'}, {"masculine ordinal", '\272'}, {"sharp s", '\337'}, {"a with ring", '\345'},
      {"o with stroke", '\370'}, {"ae", '\346'},       {"y acute", '\375'},   {"y diaeresis", '\377'},
      {"multiplication", '\327'}, {"division", '\367'},
  };
  for (const Case& c : cases) EXPECT_FALSE(is_letter(c.byte)) << c.name;
}

// The letters of 16 bytes at once are the table's, for every byte at
// every place, among ASCII bytes (the path most text takes) and among
// bytes above 0x80 too.
TEST(LetterTest, SixteenAtOnceAsOneAtATime) {
  for (const char filler : {'a', ' ', '-', '\351', '\240'}) {
    for (int c = 0; c < 256; ++c) {
      for (int at = 0; at < 16; ++at) {
        char bytes[16];
        std::memset(bytes, filler, sizeof bytes);
        bytes[at] = static_cast<char>(c);
        std::uint32_t expected = 0;
        for (int k = 0; k < 16; ++k) expected |= std::uint32_t{is_letter(bytes[k])} << k;
        ASSERT_EQ(letter_bits16(bytes), expected) << "byte " << c << " at " << at << ", filler " << int{filler};
      }
    }
  }
}

TEST(LowercaseTest, FoldsOnlyAsciiCapitals) {
  struct Case {
    std::string_view word, folded;
  };
  const Case cases[] = {
      {"Dr", "dr"},
      {"", ""},
      {"\307\303O", "\307\303o"},      // accented capitals stay, the ASCII O folds
      {"\311COLE", "\311cole"},
      {"MiXeD-Case_9", "mixed-case_9"},
      {std::string_view("A\0B", 3), std::string_view("a\0b", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(lowercase(c.word), c.folded);
}

TEST(WordListTest, ListsHoldTheirWords) {
  EXPECT_EQ(english().stopwords.size(), 522u);
  EXPECT_EQ(english().abbreviations.size(), 725u);
  EXPECT_EQ(portuguese().stopwords.size(), 233u);
  EXPECT_EQ(portuguese().abbreviations.size(), 239u);
}

// Every lookup against a plain search of the entries, on words that differ
// from an entry by one byte at any place: a capital, the bytes just outside
// 'A'-'Z' and 'a'-'z', accented capitals (never folded), a NUL, and a
// byte less or more. Entries of 0, 7, 8, 15 and 16 bytes (the longest kept
// in a slot, and one that is not).
TEST(WordListTest, AgreesWithAPlainSearch) {
  using namespace std::string_view_literals;
  const std::string_view entries[] = {""sv,        "a"sv,           "abcdefg"sv,          "abcdefgh"sv,
                                      "z@[`{y"sv,  "\341gua"sv,     "abcdefghijklmno"sv,  "abcdefghijklmnop"sv,
                                      "a\0b"sv,    "x-ray_2"sv};
  const WordList list(entries);
  EXPECT_EQ(list.size(), std::size(entries));
  std::vector<std::string> words;
  for (std::string_view entry : entries) {
    const std::string word(entry);
    words.push_back(word);
    words.push_back(word + "a");
    if (!word.empty()) words.push_back(word.substr(0, word.size() - 1));
    for (std::size_t i = 0; i < word.size(); ++i) {
      for (const char c : {'A', 'Z', '@', '[', '`', '{', '\301', '\341', '\0', static_cast<char>(fold(word[i]) - 32)}) {
        std::string changed = word;
        changed[i] = c;
        words.push_back(changed);
      }
    }
  }
  for (const std::string& word : words) {
    const std::string folded = lowercase(word);
    const bool exact = std::find(std::begin(entries), std::end(entries), word) != std::end(entries);
    const bool exact_folded = std::find(std::begin(entries), std::end(entries), folded) != std::end(entries);
    EXPECT_EQ(list.contains(word), exact) << "\"" << word << "\"";
    EXPECT_EQ(list.contains_folded(word), exact_folded) << "\"" << word << "\"";
  }
}

// A table of several lists marks each entry with the lists that hold it;
// an entry in two lists, or twice in one, is one entry. The long entry (17
// bytes) is not kept in a slot and must be marked all the same.
TEST(WordListTest, SeveralListsMarkEachEntry) {
  using namespace std::string_view_literals;
  const std::string_view first[] = {"the"sv, "a"sv, "abcdefghijklmnopq"sv, "only-first"sv, "\343o"sv};
  const std::string_view second[] = {"a"sv, "de"sv, "abcdefghijklmnopq"sv, "de"sv, "\303O"sv};
  const std::string_view third[] = {"the"sv, "abcdefghijklmnopqr"sv};
  const std::span<const std::string_view> lists[] = {first, second, third};
  const WordList list(lists);
  EXPECT_EQ(list.size(), 8u);
  // The lists of the word folded, and of the word as it is.
  struct Case {
    std::string_view word;
    unsigned lists;
    unsigned exact;
  };
  const Case cases[] = {
      {"the", 0b101, 0b101},
      {"THE", 0b101, 0},
      {"a", 0b011, 0b011},
      {"A", 0b011, 0},
      {"de", 0b010, 0b010},
      {"De", 0b010, 0},
      {"only-first", 0b001, 0b001},
      {"abcdefghijklmnopq", 0b011, 0b011},
      {"ABCDEFGHIJKLMNOPQ", 0b011, 0},
      {"abcdefghijklmnopqr", 0b100, 0b100},
      {"abcdefghijklmnop", 0, 0},
      {"\343o", 0b001, 0b001},
      {"\343O", 0b001, 0},  // the O folds, the accented letter does not
      {"\303O", 0, 0b010},  // an entry with a capital is never met folded
      {"\303o", 0, 0},
      {"", 0, 0},
      {"thee", 0, 0},
      {"th", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + std::string(c.word) + "\"");
    EXPECT_EQ(list.lists_folded(c.word), c.lists);
    EXPECT_EQ(list.contains_folded(c.word), c.lists != 0);
    EXPECT_EQ(list.lists(c.word), c.exact);
  }
  // The exact lookup still finds an entry with a capital.
  EXPECT_TRUE(list.contains("\303O"));
  // A table of one list answers 1 for its entries.
  const WordList one(first);
  EXPECT_EQ(one.lists_folded("The"), 1u);
  EXPECT_EQ(one.lists_folded("de"), 0u);
}

// The one table of both editions' stopwords against each edition's own
// list, on every entry of both and on words near them: capitals, a byte
// more or less, accented capitals, and words past the longest entry; its
// lookup of short words as numbers against its lookup of their bytes.
TEST(StopwordsOfBothTest, AgreeWithEachEditionsList) {
  std::vector<std::string> words;
  for (const std::span<const std::string_view> entries : {english_words::stopwords, portuguese_words::stopwords}) {
    for (const std::string_view entry : entries) {
      std::string word(entry);
      words.push_back(word);
      std::string upper = word;
      for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
      words.push_back(upper);
      words.push_back(word + "s");
      words.push_back(word + std::string(16, 'x'));
      if (word.size() > 1) words.push_back(word.substr(1));
      for (char& c : word) {
        // Each accented small letter as its capital (never folded).
        if (static_cast<unsigned char>(c) >= 0xE0) c = static_cast<char>(c - 0x20);
      }
      words.push_back(word);
    }
  }
  for (const std::string_view extra : {"", "-", "_", "the-", "n\363s", "N\323S", "N\363S", "nos"}) {
    words.emplace_back(extra);
  }
  const WordList& both = stopwords_of_both();
  for (const std::string& word : words) {
    SCOPED_TRACE("\"" + word + "\"");
    const unsigned expected = (stopword_folded(english(), word) ? kEnglishStopword : 0) |
                              (stopword_folded(portuguese(), word) ? kPortugueseStopword : 0);
    EXPECT_EQ(both.lists_folded(word), expected);
    // The lookup of short words given as a number agrees with lists().
    if (!word.empty() && word.size() <= 8 && word.find('\0') == std::string::npos) {
      std::uint64_t bytes = 0;
      for (std::size_t i = 0; i < word.size(); ++i) {
        bytes |= std::uint64_t{static_cast<unsigned char>(word[i])} << (8 * i);
      }
      EXPECT_EQ(both.lists_of_short(bytes, word.size()), both.lists(word));
      EXPECT_EQ(WordList::ShortLookup(both)(bytes), both.lists(word));
    }
    // A longer word in the table is never turned away by its first bytes.
    if (word.size() > 8 && both.lists(word) != 0) {
      std::uint64_t first;
      std::memcpy(&first, word.data(), sizeof first);
      EXPECT_TRUE(both.may_hold_long(first));
    }
    if (word.size() > both.longest()) {
      EXPECT_EQ(both.lists_folded(word), 0u);
    }
  }
  // The filter of long entries tells something: it turns words away.
  std::size_t turned_away = 0;
  for (const std::string& word : words) {
    std::uint64_t first;
    if (word.size() <= 8 || both.lists(word) != 0) continue;
    std::memcpy(&first, word.data(), sizeof first);
    turned_away += both.may_hold_long(first) ? 0 : 1;
  }
  EXPECT_GT(turned_away, 0u);
  // Words of each kind are there, so that the loop above tells something.
  EXPECT_EQ(both.lists_folded("the"), kEnglishStopword);
  EXPECT_EQ(both.lists_folded("N\363S"), kPortugueseStopword);
  EXPECT_EQ(both.lists_folded("a"), kEnglishStopword | kPortugueseStopword);
  EXPECT_EQ(both.lists_folded("casa"), 0u);
}

TEST(AbbrevTest, EnglishAndPortugueseLists) {
  struct Case {
    const Language& language;
    std::string_view word;
    bool expected;
  };
  const Language& en = english();
  const Language& pt = portuguese();
  const Case cases[] = {
      // Case folding covers the ASCII capitals only.
      {en, "dr", true}, {en, "Dr", true}, {en, "DR", true}, {en, "dr.", false}, {en, "", false},
      // Of the single letters only 's' is an English abbreviation.
      {en, "s", true}, {en, "e", false}, {en, "g", false}, {en, "u", false}, {en, "etc", false},
      {en, "her", true}, {en, "may", false}, {en, "co-op", true}, {en, "c-in-c", true},
      {en, "a/c", true}, {en, "l'pool", true}, {en, "vmet", true},
      // Portuguese: accents and ordinal signs are part of the entries.
      {pt, "sr", true}, {pt, "SR", true}, {pt, "Dra", true}, {pt, "etc", true}, {pt, "no", true},
      {pt, "p\341g", true}, {pt, "P\341g", true}, {pt, "P\301G", false}, {pt, "pag", false},
      {pt, "n\272", true}, {pt, "sr\252", true}, {pt, "sr.", false}, {pt, "", false},
      {pt, "b", false}, {pt, "c", true}, {pt, "dr", true}, {pt, "her", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language.name) + " '" + std::string(c.word) + "'");
    EXPECT_EQ(abbrev_folded(c.language, c.word), c.expected);
    EXPECT_EQ(abbrev(c.language, lowercase(c.word)), c.expected);
  }
  // The exact lookup does not fold.
  EXPECT_FALSE(abbrev(en, "Dr"));
}

}  // namespace
}  // namespace kernova::language
