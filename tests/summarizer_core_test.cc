// The summarizing method step by step, on small inputs whose numbers can be
// followed by hand.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "summarizer/edition.h"
#include "base/posix_file.h"
#include "language/language.h"
#include "summarizer/method.h"
#include "summarizer/sentence_file.h"
#include "summarizer/summarize.h"
#include "tests/test_util.h"

namespace kernova::summarizer {
namespace {

using testing::escape;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// `bytes` as an open file (with no name) read `block_bytes` at a time.
SentenceFile open_file_of(const std::string& bytes, std::size_t block_bytes) {
  FileDescriptor file(::memfd_create("sentences", MFD_CLOEXEC));
  EXPECT_GE(file.get(), 0);
  EXPECT_TRUE(write_all(file.get(), bytes));
  return SentenceFile(std::move(file), bytes.size(), block_bytes);
}

// "text/words|text/words" for the sentences of `file` loaded into `corpus`,
// their texts read back from the file; "|?" marks a text beyond the
// loaded sentences, "/?" a sentence without its text.
std::string render_loaded(const SentenceFile& file, const method::Corpus& corpus) {
  std::string out;
  SentenceTexts texts(std::span<const SentenceFile>(&file, 1), false);
  std::string_view text;
  std::size_t i = 0;
  for (; texts.next(text); ++i) {
    if (!out.empty()) out += '|';
    out += escape(std::string(text)) + "/" +
           (i < corpus.sentences.size() ? std::to_string(corpus.sentences.words(i)) : std::string("?"));
  }
  for (; i < corpus.sentences.size(); ++i) out += "|/?";
  return out;
}

// Loading a sentence file.

// The words of `text` as "word|word", found a byte at a time.
std::string words_one_byte_at_a_time(std::string_view text) {
  std::string out;
  std::string word;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && language::is_letter(text[i])) {
      word += text[i];
      continue;
    }
    if (word.empty()) continue;
    if (!out.empty()) out += '|';
    out += word;
    word.clear();
  }
  return out;
}

TEST(SummarizerLoadTest, WordsAreTheRunsOfLetters) {
  const auto words = [](std::string_view text) {
    std::string out;
    method::for_each_word(text, [&out](std::string_view word) {
      if (!out.empty()) out += '|';
      out += word;
    });
    return out;
  };
  // Words are looked for 64 bytes at a time: words that end, begin or
  // run across those bounds, and texts of every size around them.
  const std::string letters64(64, 'a');
  const std::vector<std::string> texts = {
      "",
      " ",
      "a",
      "Go.",
      " \xe7\xe3o-_09 \xd7\xf7\xba\xaa\xb0!",
      letters64,
      letters64 + " b",
      " " + letters64,
      std::string(63, ' ') + "ab c",
      std::string(63, 'x') + " " + std::string(64, 'y') + ".z",
      std::string(200, 'q'),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(escape(text));
    EXPECT_EQ(words(text), words_one_byte_at_a_time(text));
  }
  // Every byte value, each in words of several lengths, cut at every size.
  std::string mixed;
  for (int c = 0; c < 256; ++c) {
    mixed += static_cast<char>(c);
    if (c % 3 == 0) mixed += "Ok";
    if (c % 7 == 0) mixed += ' ';
  }
  for (std::size_t size = 0; size <= mixed.size(); ++size) {
    SCOPED_TRACE(size);
    EXPECT_EQ(words(std::string_view(mixed).substr(0, size)),
              words_one_byte_at_a_time(mixed.substr(0, size)));
  }
}

TEST(SummarizerLoadTest, LinesBecomeSentences) {
  struct Case {
    const char* name;
    std::string file;
    std::string sentences;
    std::int64_t size_text;
  };
  const Case cases[] = {
      {"empty file", "", "", 0},
      {"one line", "Cats purr.\n", "Cats purr./2", 2},
      {"last line without line feed", "One two.\nThree", "One two./2|Three/1", 3},
      {"file opening with a line feed", "\nFirst.\n", "First./1", 1},
      {"blank lines and blank-only lines", "A b.\n\n  \t \n\nC.\n", "A b./2|C./1", 3},
      {"first line keeps its blanks, later lines lose them", "  A.\n \t B.\n", "  A./1|B./1", 2},
      {"a first line of blanks only is a sentence", "   \nA.\n", "   /0|A./1", 1},
      {"digits and hyphens are word characters", "It costs 10-12 dollars.\n", "It costs 10-12 dollars./4", 4},
      {"a line without words", "***\n", "***/0", 0},
      {"CR stays in the sentence", "Dry.\r\nWet.\r\n", "Dry.\\x0D/1|Wet.\\x0D/1", 2},
      {"NUL stays and ends a word", std::string("ab\0cd.\n", 7), "ab\\x00cd./2", 2},
      {"Latin-1 letters belong to words", "Caf\351 cr\350me.\n", "Caf\\xE9 cr\\xE8me./2", 2},
      {"no length limit on words", std::string(5000, 'x') + " y\n", escape(std::string(5000, 'x')) + " y/2",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    method::Vocabulary vocabulary(english_edition());
    method::Corpus corpus;
    method::load(c.file, vocabulary, corpus);
    EXPECT_EQ(render_loaded(SentenceFile(c.file), corpus), c.sentences);
    EXPECT_EQ(corpus.size_text, c.size_text);
    // The same from an open file read a few bytes at a time: lines cross
    // the blocks' edges, most come in parts, and the longest words outgrow
    // the blocks.
    for (std::size_t block_bytes : {1, 3, 7}) {
      SCOPED_TRACE(block_bytes);
      const std::vector<SentenceFile> files = [&] {
        std::vector<SentenceFile> one;
        one.push_back(open_file_of(c.file, block_bytes));
        return one;
      }();
      method::Vocabulary from_file(english_edition());
      method::Corpus loaded;
      method::load_all(files, from_file, loaded);
      EXPECT_EQ(render_loaded(files[0], loaded), c.sentences);
      EXPECT_EQ(loaded.size_text, c.size_text);
    }
  }
}

// A sentence of more words than are looked up at a time (a text with no
// sentence end for megabytes makes one of millions) is loaded in parts. It
// must come out as one sentence holding, in order, the stems its words give
// in short sentences, with the same stem ids and frequencies; from memory,
// and from a file read a few kilobytes at a time, which hands the line out
// in parts.
TEST(SummarizerLoadTest, AVeryLongSentenceLoadsAsItsWordsInShortSentencesDo) {
  // Stopwords, capitals, words met again and new words all along the line.
  std::vector<std::string> words;
  for (int i = 0; words.size() < 30000; ++i) {
    for (std::string word : {"the", "Ships", "sailing", "of", "Harbour"}) words.push_back(word);
    words.push_back("w" + std::to_string(i));
    words.push_back("w" + std::to_string(i / 3));
  }
  std::string long_line;
  std::string short_lines;
  for (std::size_t k = 0; k < words.size(); ++k) {
    long_line += words[k] + (k + 1 == words.size() ? ".\n" : " ");
    short_lines += words[k] + (k + 1 == words.size() ? ".\n" : k % 10 == 9 ? "\n" : " ");
  }
  ASSERT_GT(long_line.size(), std::size_t{1} << 17);
  const std::string before = "First one here.\n";
  const std::string after = "Last one, the end.";
  const std::string long_file = before + long_line + after;
  const std::string short_file = before + short_lines + after;

  // Each sentence's words and stems, the stems as the stem bytes.
  struct Loaded {
    std::vector<std::int64_t> words;
    std::vector<std::vector<std::string>> stems;
    std::vector<std::int64_t> frequency;
    std::vector<std::string> stem_bytes;  // by id
    std::int64_t size_text = 0;
  };
  const auto read_back = [](const method::Corpus& corpus, const method::Vocabulary& vocabulary) {
    Loaded loaded{{}, {}, corpus.frequency, {}, corpus.size_text};
    std::vector<std::uint32_t> ids;
    method::StemReader reader(corpus);
    for (std::size_t i = 0; i < corpus.sentences.size(); ++i) {
      loaded.words.push_back(corpus.sentences.words(i));
      std::vector<std::string> stems;
      for (std::uint32_t id : reader.next(ids)) stems.emplace_back(vocabulary.stem(id));
      loaded.stems.push_back(std::move(stems));
    }
    EXPECT_EQ(reader.position(), corpus.stems.data() + corpus.stems.size());
    for (std::uint32_t id = 0; id < vocabulary.stem_count(); ++id)
      loaded.stem_bytes.emplace_back(vocabulary.stem(id));
    return loaded;
  };
  method::Vocabulary short_vocabulary(english_edition());
  method::Corpus short_corpus;
  method::load(short_file, short_vocabulary, short_corpus);
  const Loaded in_short = read_back(short_corpus, short_vocabulary);
  // The short sentences between the first and the last make the long one.
  Loaded expected = in_short;
  expected.words = {in_short.words.front(), 0, in_short.words.back()};
  expected.stems = {in_short.stems.front(), {}, in_short.stems.back()};
  for (std::size_t i = 1; i + 1 < in_short.words.size(); ++i) {
    expected.words[1] += in_short.words[i];
    expected.stems[1].insert(expected.stems[1].end(), in_short.stems[i].begin(), in_short.stems[i].end());
  }
  ASSERT_EQ(expected.words[1], static_cast<std::int64_t>(words.size()));

  const auto expect_loaded = [&expected](const Loaded& loaded) {
    EXPECT_EQ(loaded.words, expected.words);
    EXPECT_TRUE(loaded.stems == expected.stems);
    EXPECT_EQ(loaded.frequency, expected.frequency);
    EXPECT_EQ(loaded.stem_bytes, expected.stem_bytes);
    EXPECT_EQ(loaded.size_text, expected.size_text);
  };
  method::Vocabulary vocabulary(english_edition());
  method::Corpus corpus;
  method::load(long_file, vocabulary, corpus);
  expect_loaded(read_back(corpus, vocabulary));

  std::vector<SentenceFile> files;
  files.push_back(open_file_of(long_file, 4096));
  method::Vocabulary from_file(english_edition());
  method::Corpus loaded;
  method::load_all(files, from_file, loaded);
  expect_loaded(read_back(loaded, from_file));
  EXPECT_EQ(render_loaded(files[0], loaded), escape(before.substr(0, before.size() - 1)) + "/3|" +
                                                 escape(long_line.substr(0, long_line.size() - 1)) + "/" +
                                                 std::to_string(words.size()) + "|" + escape(after) + "/4");
}

TEST(SummarizerLoadTest, EveryWordIsCountedOnceItsStemIsKnown) {
  method::Vocabulary vocabulary(english_edition());
  method::Corpus corpus;
  // Two files as one input; "The" is a stopword, counted but not scored.
  method::load("The cats sat.\n", vocabulary, corpus);
  method::load("A cat. Cats!\n", vocabulary, corpus);
  auto frequency = [&](std::string_view word) { return corpus.frequency[vocabulary.word(word).stem]; };
  EXPECT_EQ(frequency("cat"), 3);
  EXPECT_EQ(frequency("CATS"), 3);
  EXPECT_EQ(frequency("the"), 1);
  EXPECT_EQ(frequency("sat"), 1);
  EXPECT_EQ(corpus.size_text, 6);
  ASSERT_EQ(corpus.sentences.size(), 2u);
  // Only non-stopword stems are kept per sentence.
  std::vector<std::uint32_t> ids;
  method::StemReader reader(corpus);
  EXPECT_EQ(reader.next(ids).size(), 2u);
  EXPECT_EQ(reader.next(ids).size(), 2u);
}

// A thread keeps the stems it made for the texts it loads next: a
// vocabulary still stems each word as its own edition does, whichever
// edition's vocabulary the thread had before, and on a new thread.
TEST(SummarizerLoadTest, StemsAreTheEditionsOwnWhateverCameBefore) {
  // Spelt alike in both languages; some are stemmed apart.
  const std::string_view words[] = {"general", "generous", "animal",  "animais",   "hospital",
                                    "natural", "nationals", "Popular", "POPULAR", "popularity"};
  const Edition* editions[] = {&english_edition(), &portuguese_edition(), &english_edition()};
  std::size_t apart = 0;
  for (std::string_view word : words) {
    std::string english;
    std::string portuguese;
    english_edition().stem(word, english);
    portuguese_edition().stem(word, portuguese);
    apart += english != portuguese;
  }
  ASSERT_GE(apart, 3u);
  const auto check = [&] {
    for (const Edition* edition : editions) {
      method::Vocabulary vocabulary(*edition);
      for (std::string_view word : words) {
        std::string expected;
        edition->stem(word, expected);
        EXPECT_EQ(vocabulary.stem(vocabulary.word(word).stem), expected)
            << word << " in " << edition->language.name;
      }
    }
  };
  check();
  std::thread(check).join();
}

// What loading a text gives, and the stem ids and stopword marks of a
// query's words looked up afterwards (the new ones come after the text's).
struct LoadedText {
  std::vector<std::uint8_t> stems;
  std::vector<std::int64_t> frequency;
  std::vector<std::string> stem_bytes;  // by id
  std::vector<std::pair<std::uint32_t, bool>> query;
  bool operator==(const LoadedText&) const = default;
};

LoadedText load_text(const Edition& edition, std::string_view text, bool own_tables) {
  method::Vocabulary vocabulary(edition);
  if (own_tables) vocabulary.keep_own_tables();
  method::Corpus corpus;
  method::load(text, vocabulary, corpus);
  LoadedText loaded{corpus.stems, corpus.frequency, {}, {}};
  method::for_each_word("The cats and the ships of the storm, colours!", [&](std::string_view word) {
    const method::Vocabulary::Word info = vocabulary.word(word);
    loaded.query.emplace_back(info.stem, info.stopword);
  });
  for (std::uint32_t id = 0; id < vocabulary.stem_count(); ++id) {
    loaded.stem_bytes.emplace_back(vocabulary.stem(id));
  }
  return loaded;
}

// A small text's words go into a table its thread keeps for the next ones;
// what it loads must not depend on what the thread loaded before, nor on
// another vocabulary in use beside it.
TEST(SummarizerLoadTest, SharedWordsGiveWhatATextsOwnTablesGive) {
  const Edition& english = english_edition();
  const Edition& portuguese = portuguese_edition();
  const std::string text =
      "Ships sail in the storm.\nThe storm sank two ships; a ship sailed on.\n"
      "Colours of the sea: the colour of storms.\nCATS sail? Cats do not.\n";
  // The same words met in another order, and words of their own.
  const std::string before =
      "Colour and colours, the sea.\nStorms sink ships.\nA cat, cats and dogs sailed.\nSailing is "
      "an art.\n";
  const std::string portuguese_text = "Os navios e a tempestade.\nA tempestade afundou dois navios.\n";
  const LoadedText expected = load_text(english, text, true);
  const LoadedText expected_after = load_text(english, before + text, true);
  const LoadedText expected_portuguese = load_text(portuguese, portuguese_text, true);
  ASSERT_GT(expected.stem_bytes.size(), 10u);

  // On a thread that loaded nothing before.
  std::thread([&] { EXPECT_EQ(load_text(english, text, false), expected); }).join();
  // After other texts of both editions, twice in a row.
  load_text(english, before, false);
  load_text(portuguese, portuguese_text, false);
  EXPECT_EQ(load_text(english, text, false), expected);
  EXPECT_EQ(load_text(english, text, false), expected);
  EXPECT_EQ(load_text(portuguese, portuguese_text, false), expected_portuguese);
  // While other vocabularies hold the thread's tables: the one of its
  // edition, then both.
  {
    method::Vocabulary holding(english);
    holding.word("ships");
    EXPECT_EQ(load_text(english, text, false), expected);
    method::Vocabulary holding_too(portuguese);
    holding_too.word("navios");
    EXPECT_EQ(load_text(english, text, false), expected);
    EXPECT_EQ(load_text(portuguese, portuguese_text, false), expected_portuguese);
  }
  EXPECT_EQ(load_text(english, text, false), expected);
  // Two threads at once.
  std::thread other([&] {
    for (int i = 0; i < 50; ++i) {
      EXPECT_EQ(load_text(english, i % 2 ? before + text : text, false), i % 2 ? expected_after : expected);
    }
  });
  for (int i = 0; i < 50; ++i) EXPECT_EQ(load_text(english, text, false), expected);
  other.join();
}

// A process that summarizes texts of ever new words keeps its shared
// tables bounded, and a text loaded after they start again is unchanged.
TEST(SummarizerLoadTest, SharedWordsStayBounded) {
  const std::string text = "Ships sail in the storm.\nThe storm sank two ships; a ship sailed on.\n";
  const LoadedText expected = load_text(english_edition(), text, true);
  std::thread([&] {
    std::size_t most = 0;
    bool restarted = false;
    std::uint32_t next = 0;
    // Texts of 3 000 words never met before, until several times the
    // bound's worth of words have been loaded.
    for (int round = 0; round < 100; ++round) {
      std::string words;
      for (int k = 0; k < 3000; ++k, ++next) {
        for (std::uint32_t n = next + 26 * 26 * 26; n > 0; n /= 26) words += static_cast<char>('a' + n % 26);
        words += k % 10 == 9 ? ".\n" : " ";
      }
      const std::size_t before = method::shared_table_bytes();
      EXPECT_EQ(load_text(english_edition(), text, false), expected);
      load_text(english_edition(), words, false);
      const std::size_t after = method::shared_table_bytes();
      most = std::max(most, after);
      restarted = restarted || after < before;
    }
    EXPECT_TRUE(restarted);
    // A text may take the tables past the bound by one doubling of their
    // room.
    EXPECT_LE(most, 2 * method::kMostSharedTableBytes + (std::size_t{1} << 20));
  }).join();
}

// Stem ids and each sentence's count of them are stored in as few bytes as
// they need; every id comes back, sentence after sentence.
TEST(SummarizerLoadTest, StemIdsSurviveTheirCompactStorage) {
  const std::vector<std::uint32_t> first = {0, 127, 128, 300, 16383, 16384, 2097151, 2097152, 0xFFFFFFFFu, 5};
  const std::vector<std::uint32_t> second = {128, 1};
  const std::vector<std::uint32_t> many(200, 3);  // a count of two bytes
  method::Corpus corpus;
  corpus.add_stems(first);
  corpus.add_stems({});  // a sentence without stems
  corpus.add_stems(second);
  corpus.add_stems(many);
  corpus.add_stems(second);
  std::vector<std::uint32_t> ids;
  method::StemReader reader(corpus);
  const auto decoded = [&] {
    const auto span = reader.next(ids);
    return std::vector<std::uint32_t>(span.begin(), span.end());
  };
  EXPECT_EQ(decoded(), first);
  EXPECT_EQ(decoded(), std::vector<std::uint32_t>{});
  reader.skip();
  EXPECT_EQ(decoded(), many);
  EXPECT_EQ(decoded(), second);
  EXPECT_EQ(reader.position(), corpus.stems.data() + corpus.stems.size());
  EXPECT_EQ(method::stems_at(corpus, 2, ids).size(), second.size());
  // Counts 1 + 1 + 1 + 2 + 1 bytes; the ids as they need.
  EXPECT_EQ(corpus.stems.size(), 6u + (1 + 1 + 2 + 2 + 2 + 3 + 3 + 4 + 5 + 1) + 2 * (2 + 1) + 200);
}

// Word counts take a byte a sentence; larger ones are kept aside and
// still come back exactly, also after two halves are joined. The second
// half, of more sentences than are copied at a time, comes over whole,
// scores and marks too.
TEST(SummarizerLoadTest, WordCountsOfAnySizeComeBack) {
  const std::vector<std::int64_t> words = {0,         7, 254, 255, 256,  0xFFFFFFFFll,
                                           1ll << 40, 3, 254, 255, 1000, INT64_MAX};
  SentenceColumns first;
  SentenceColumns second;
  for (std::size_t i = 0; i < words.size(); ++i) (i < 6 ? first : second).add(words[i]);
  first.append(second);
  EXPECT_TRUE(second.empty());
  ASSERT_EQ(first.size(), words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    EXPECT_EQ(first.words(i), words[i]) << i;
    EXPECT_EQ(first.score(i), 0.0f) << i;
    EXPECT_FALSE(first.selected(i) || first.gist(i)) << i;
  }

  constexpr std::size_t kMany = 1200000;
  const auto words_of = [](std::size_t i) {
    return static_cast<std::int64_t>(i % 9 == 0 ? 300 + i : i % 250);
  };
  SentenceColumns many;
  many.reserve(kMany);
  for (std::size_t i = 0; i < kMany; ++i) {
    many.add(words_of(i));
    many.set_score(i, static_cast<float>(i));
    if (i % 3 == 0) many.set_selected(i, true);
  }
  first.append(many);
  EXPECT_TRUE(many.empty());
  ASSERT_EQ(first.size(), words.size() + kMany);
  for (std::size_t i = 0; i < kMany; ++i) {
    const std::size_t at = words.size() + i;
    ASSERT_EQ(first.words(at), words_of(i)) << i;
    ASSERT_EQ(first.score(at), static_cast<float>(i)) << i;
    ASSERT_EQ(first.selected(at), i % 3 == 0) << i;
  }
  EXPECT_EQ(first.words(words.size() - 1), INT64_MAX);
}

// The vocabulary's index tells keys apart by what a slot holds (a short
// key's bytes, the size up to 254, hash bits) and then by the key itself:
// keys that share all the slot holds must still be told apart, and come
// back whole, before and after the table grows.
TEST(SummarizerLoadTest, IndexTellsApartKeysThatShareTheirSlotBytes) {
  std::vector<std::string> keys;
  for (std::size_t size : {1, 7, 8, 9, 16, 17, 254, 255, 256, 1000}) {
    for (char last : {'a', 'b'}) {
      std::string key(size, 'k');
      key.back() = last;
      keys.push_back(key);
    }
  }
  keys.push_back(std::string(300, 'k') + "z");  // long keys of other sizes beyond 254
  keys.push_back(std::string(301, 'k') + "z");
  method::StringIndex index;
  std::vector<std::string> filler;  // enough keys to make the table grow
  for (int i = 0; i < 2000; ++i) filler.push_back("filler" + std::to_string(i));
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    for (std::uint32_t id = 0; id < keys.size(); ++id) {
      EXPECT_EQ(index.find(keys[id], method::StringIndex::hash(keys[id])), id) << keys[id].size();
      EXPECT_EQ(index.key(id), keys[id]) << keys[id].size();
    }
    const std::string missing = std::string(255, 'k') + "c";
    EXPECT_EQ(index.find(missing, method::StringIndex::hash(missing)), method::StringIndex::kMissing);
  };
  for (const std::string& key : keys) index.add(key, method::StringIndex::hash(key));
  check("before growing");
  for (const std::string& key : filler) index.add(key, method::StringIndex::hash(key));
  check("after growing");

  // A vocabulary adds a new word where the search that missed it stopped;
  // the table grows in between now and then (at its 384th key, then at
  // each doubling), which moves that place.
  std::vector<std::string> all = keys;
  all.insert(all.end(), filler.begin(), filler.end());
  method::StringIndex by_probe;
  for (std::uint32_t id = 0; id < all.size(); ++id) {
    const method::StringIndex::Probe probe(all[id], method::StringIndex::hash(all[id]));
    std::size_t free_slot = 0;
    ASSERT_EQ(by_probe.find(probe, free_slot), method::StringIndex::kMissing) << id;
    ASSERT_EQ(by_probe.add_at(probe, all[id], free_slot), id);
  }
  for (std::uint32_t id = 0; id < all.size(); ++id) {
    EXPECT_EQ(by_probe.find(all[id], method::StringIndex::hash(all[id])), id) << all[id];
  }

  // A key of eight bytes or fewer is told from the others by its slot
  // alone: with one hash for all, each of its bytes must count there.
  std::vector<std::string> short_keys;
  for (std::size_t size = 1; size <= 8; ++size) {
    short_keys.emplace_back(size, 'k');
    for (std::size_t at = 0; at < size; ++at) {
      std::string key(size, 'k');
      key[at] = 'c';
      short_keys.push_back(key);
    }
  }
  method::StringIndex one_hash;
  for (const std::string& key : short_keys) one_hash.add(key, 42);
  for (std::uint32_t id = 0; id < short_keys.size(); ++id) {
    EXPECT_EQ(one_hash.find(short_keys[id], 42), id) << short_keys[id];
  }
  EXPECT_EQ(one_hash.find("kkkkkkkkk", 42), method::StringIndex::kMissing);

  // A longer key's slot holds its size and hash bits only: keys of one
  // size and hash are told apart by every byte of the key kept, which is
  // the index's copy and not the bytes the key was looked for in.
  std::vector<std::string> long_keys;
  for (std::size_t size : {9, 16, 17, 40}) {
    for (std::size_t at : {std::size_t{0}, size / 2, size - 1}) {
      std::string key(size, 'k');
      key[at] = 'c';
      long_keys.push_back(key);
    }
  }
  method::StringIndex long_one_hash;
  for (const std::string& key : long_keys) {
    std::string looked_for = key;  // gone once added
    const method::StringIndex::Probe probe(looked_for, 42);
    std::size_t free_slot = 0;
    ASSERT_EQ(long_one_hash.find(probe, free_slot), method::StringIndex::kMissing) << key;
    long_one_hash.add_at(probe, key, free_slot);
    looked_for.assign(key.size(), 'x');
  }
  for (std::uint32_t id = 0; id < long_keys.size(); ++id) {
    EXPECT_EQ(long_one_hash.find(long_keys[id], 42), id) << long_keys[id];
  }
  EXPECT_EQ(long_one_hash.find(std::string(17, 'k'), 42), method::StringIndex::kMissing);
}

// A large input is loaded in two halves on two threads and joined: the
// result must be what loading the files one after another gives, stem ids
// included (the centroid method sums over stems in id order).
TEST(SummarizerLoadTest, LoadingInTwoHalvesGivesWhatLoadingInOrderGives) {
  // Lines of words that mostly appear for the first time (so the halves'
  // stem ids differ), stopwords, blank lines and lines opening with blanks.
  std::uint32_t seed = 7;
  auto lines = [&seed](std::size_t bytes) {
    std::string file;
    while (file.size() < bytes) {
      seed = seed * 1103515245u + 12345u;
      if (seed % 5 == 0) file += " \t";
      if (seed % 7 == 0) file += "\n\n";
      file += "The";
      for (std::uint32_t w = 0; w < 1 + seed % 6; ++w) {
        file += ' ';
        for (std::uint32_t x = (seed >> 8) + w * 977; x > 0; x /= 26) file += static_cast<char>('a' + x % 26);
      }
      file += ".\n";
    }
    return file;
  };
  // Lines of a few bytes, blank ones between: halves of millions of
  // sentence records to join.
  auto short_lines = [](std::size_t bytes) {
    std::string file;
    while (file.size() < bytes) file += "Go.\n\nA b.\n  \n";
    return file;
  };
  const std::string long_line = "Long " + std::string(900000, 'x') + " line.";
  std::string indented;
  for (char c : lines(1500000)) indented += c == '\n' ? "\n  " : std::string(1, c);
  struct Case {
    const char* name;
    std::vector<std::string> files;
  };
  const std::vector<Case> cases = {
      {"one file cut inside", {lines(1500000)}},
      {"every line opening with blanks", {indented}},
      {"the middle in the second of three", {lines(300000), lines(900000), lines(200000)}},
      {"files opening with blanks after the cut",
       {lines(700000), "  Blanks kept.\n" + lines(700000), "\t\n"}},
      {"the middle in a file's last line", {lines(200000) + long_line + "\n", lines(300000), lines(100000)}},
      {"no line end after the middle", {lines(100000) + long_line}},
      {"last line without line end", {lines(800000), lines(800000) + "Unended"}},
      {"small input, one thread", {lines(1000), lines(1000)}},
      {"short lines", {short_lines(700000), "  Blanks kept.\n" + short_lines(700000)}},
  };
  // In memory, and from open files read 4 KB at a time (the long lines
  // outgrow that; the middle falls inside a block); with the sentences of
  // each file told, as their maker counted them, or told wrong (which
  // changes nothing but the room reserved).
  enum class Counts { kCounted, kTold, kToldWrong };
  const std::pair<bool, Counts> modes[] = {
      {false, Counts::kCounted}, {true, Counts::kCounted},   {true, Counts::kTold},
      {false, Counts::kTold},    {true, Counts::kToldWrong},
  };
  for (const auto& [open_files, counts] : modes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(open_files ? "open files" : "in memory");
      SCOPED_TRACE(counts == Counts::kCounted ? "counted" : counts == Counts::kTold ? "told" : "told wrong");
      method::Vocabulary in_order(english_edition());
      method::Corpus expected;
      std::vector<std::size_t> expected_ends;
      for (const std::string& file : c.files) {
        method::load(file, in_order, expected);
        expected_ends.push_back(expected.sentences.size());
      }
      std::vector<SentenceFile> files;
      for (std::size_t k = 0; k < c.files.size(); ++k) {
        files.push_back(open_files ? open_file_of(c.files[k], 4096) : SentenceFile(c.files[k]));
        const std::size_t sentences = expected_ends[k] - (k == 0 ? 0 : expected_ends[k - 1]);
        if (counts == Counts::kTold) files.back().set_sentence_count(sentences);
        if (counts == Counts::kToldWrong) {
          files.back().set_sentence_count(k % 2 == 0 ? sentences / 3 : sentences * 2 + 5);
        }
      }
      method::Vocabulary vocabulary(english_edition());
      method::Corpus corpus;
      EXPECT_EQ(method::load_all(files, vocabulary, corpus), expected_ends);
      ASSERT_EQ(corpus.sentences.size(), expected.sentences.size());
      for (std::size_t i = 0; i < corpus.sentences.size(); ++i) {
        ASSERT_EQ(corpus.sentences.words(i), expected.sentences.words(i)) << i;
      }
      // The texts read back from the files are as many as the sentences.
      SentenceTexts texts(files, false);
      std::size_t text_count = 0;
      for (std::string_view text; texts.next(text);) ++text_count;
      EXPECT_EQ(text_count, corpus.sentences.size());
      EXPECT_EQ(corpus.stems, expected.stems);  // the same counts and ids, in the same bytes
      EXPECT_EQ(corpus.frequency, expected.frequency);
      EXPECT_EQ(corpus.size_text, expected.size_text);
      ASSERT_EQ(vocabulary.stem_count(), in_order.stem_count());
      for (std::uint32_t id = 0; id < vocabulary.stem_count(); ++id) {
        ASSERT_EQ(vocabulary.stem(id), in_order.stem(id)) << id;
      }
      // Steps run over the halves side by side see every sentence once,
      // each with its own stems.
      std::vector<std::vector<std::uint32_t>> by_halves(corpus.sentences.size());
      method::for_halves(corpus, [&](std::size_t begin, std::size_t end, method::StemReader reader) {
        std::vector<std::uint32_t> ids;
        for (std::size_t i = begin; i < end; ++i) {
          const std::span<const std::uint32_t> stems = reader.next(ids);
          by_halves[i].assign(stems.begin(), stems.end());
        }
      });
      method::StemReader in_sequence(expected);
      std::vector<std::uint32_t> ids;
      for (std::size_t i = 0; i < corpus.sentences.size(); ++i) {
        const std::span<const std::uint32_t> stems = in_sequence.next(ids);
        ASSERT_EQ(by_halves[i], std::vector<std::uint32_t>(stems.begin(), stems.end())) << i;
      }
      const std::string_view name = c.name;
      EXPECT_EQ(corpus.second_half != 0,
                name != "small input, one thread" && name != "no line end after the middle");
      // Words the second half read are found again, with their stems.
      for (const char* word : {"Unended", "Blanks", "The", "line"}) {
        EXPECT_EQ(vocabulary.word(word).stem, in_order.word(word).stem) << word;
      }
    }
  }
}

// Removing stopwords with -is.

TEST(SummarizerCondenseTest, KeepsWordsAndWhatEndedThem) {
  struct Case {
    std::string sentence;
    std::string condensed;
  };
  const Case cases[] = {
      {"The cat sat on the mat, and it slept.", "Cat sat mat, slept. "},
      {"Prices rose, as it was.", "Prices rose, . "},
      {"However, prices rose.", ", prices rose. "},
      {"In 2007 prices rose?!", "2007 prices rose? "},
      {"the and of it", ""},
      {"\"Harbour\" boats", "Harbour\" boats"},
      {"cat\tdog", "Cat\t dog"},
      {"co-op x_y 10-12", "Co-op x_y 10-12"},
      {"  cat   dog  ", "Cat dog "},
      {"\351cole cat", "\351cole cat"},
      {std::string("cat\0dog", 7), std::string("Cat\0 dog", 8)},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(escape(c.sentence));
    std::string out;
    method::condense(english_edition().language, c.sentence, out);
    EXPECT_EQ(escape(out), escape(c.condensed));
  }
}

// Scores, the gist sentence and the threshold.

TEST(SummarizerScoreTest, SumOrAverageOfFrequencies) {
  const std::vector<std::int64_t> frequency = {4, 2, 7};
  const std::vector<std::uint32_t> stems = {0, 1, 1};
  EXPECT_EQ(method::sentence_score(stems, frequency, false), 8.0f);
  EXPECT_EQ(method::sentence_score(stems, frequency, true), 8.0f / 3.0f);
  EXPECT_EQ(method::sentence_score({}, frequency, false), 0.0f);
  EXPECT_EQ(method::sentence_score({}, frequency, true), 0.0f);
}

TEST(SummarizerRankTest, GistSentenceAndThreshold) {
  struct Case {
    const char* name;
    std::vector<float> scores;
    std::vector<float> cosines;
    std::size_t gist;
    float threshold;
    std::vector<float> final_scores;
  };
  const Case cases[] = {
      {"no query: first of the highest", {3, 5, 5, 2}, {}, 1, 3.75f, {3, 5, 5, 2}},
      {"query: first of the greatest cosine, raised above all",
       {4, 1, 9, 2},
       {0, 0.2f, 0.2f, 0.1f},
       1,
       4.0f,
       {4, 10, 9, 2}},
      {"query matching nothing counts as none", {4, 1, 9, 2}, {0, 0, 0, 0}, 2, 4.0f, {4, 1, 9, 2}},
      {"all scores equal: the first sentence", {0, 0, 0}, {}, 0, 0.0f, {0, 0, 0}},
      {"single precision average", {1, 1, 2}, {}, 2, 4.0f / 3.0f, {1, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> scores = c.scores;
    const method::Ranking ranking = method::rank(scores, c.cosines);
    ASSERT_TRUE(ranking.gist.has_value());
    EXPECT_EQ(*ranking.gist, c.gist);
    EXPECT_EQ(ranking.threshold, c.threshold);
    EXPECT_EQ(scores, c.final_scores);
  }
  std::vector<float> none;
  const method::Ranking empty = method::rank(none, {});
  EXPECT_FALSE(empty.gist.has_value());
  EXPECT_EQ(empty.threshold, 0.0f);
}

TEST(SummarizerExtractSizeTest, FromTheCompressionRate) {
  struct Case {
    std::int64_t size_text;
    float rate;
    std::int32_t size_extract;
  };
  const Case cases[] = {
      // 0.3f is a little above 0.3, so a little more than 300 words go.
      {1000, 0.3f, 699},
      {1001, 0.5f, 500},
      {1000, 0.0f, 1000},
      {1000, 1.0f, 1},
      {1000, 150.7f, 150},
      {100, 0.999f, 0},
      {100, -1.0f, 200},
      {100, kNaN, 100},
      {100, 3e9f, INT32_MAX},
      {100, kInfinity, INT32_MAX},
      {100, -kInfinity, INT32_MAX},
      {0, -kInfinity, 0},
      {0, 0.3f, 0},
      // 2^24 + 1 words are counted as 2^24 once turned into a float.
      {16777217, 0.0f, 16777216},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size_text) + " words at rate " + std::to_string(c.rate));
    EXPECT_EQ(method::extract_size(c.size_text, c.rate), c.size_extract);
  }
}

// Similarity to the query.

TEST(SummarizerCosineTest, StemCountVectors) {
  struct Case {
    const char* query;
    const char* sentence;
    float cosine;
  };
  const Case cases[] = {
      // Terms cat, dog, chase, ran: (1, 1, 0, 0) against (2, 1, 1, 1);
      // lengths 1.4142135 and 2.6457512.
      {"Cats and dogs", "A dog chased the cats, the cats ran.", 0.80178374f},
      {"CATS", "cats", 1.0f},
      {"cat cat", "cat", 1.0f},
      {"connect", "connected connecting", 1.0f},
      {"the and of", "the cat", 0.0f},
      {"cat", "the and of", 0.0f},
      {"cat", "dog", 0.0f},
      {"", "cat", 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.query) + " / " + c.sentence);
    EXPECT_EQ(method::cosine(english_edition(), c.query, c.sentence), c.cosine);
  }
}

TEST(SummarizerCosineTest, CountsStopGrowingAtTwoToTheTwentyFour) {
  // A float counter raised by 1 stays at 2^24 from there on. With the
  // counts (2^24, 1) against the query (1, 1), the dot product 2^24 + 1
  // rounds to 2^24, and so does the sentence's length.
  method::Vocabulary vocabulary(english_edition());
  const method::QueryVector query("cat dog", vocabulary);
  const std::uint32_t cat = vocabulary.word("cat").stem;
  const std::uint32_t dog = vocabulary.word("dog").stem;
  std::vector<std::uint32_t> stems((1u << 24) + 2, cat);
  stems.push_back(dog);
  method::CosineScratch scratch(vocabulary.stem_count());
  const long double lengths = 16777216.0L * static_cast<long double>(std::sqrt(2.0f));
  EXPECT_EQ(method::cosine(query, stems, scratch), static_cast<float>(16777216.0L / lengths));
  // The scratch is clean for the next sentence.
  const std::vector<std::uint32_t> just_a_dog = {dog};
  EXPECT_EQ(method::cosine(query, just_a_dog, scratch), static_cast<float>(1.0L / std::sqrt(2.0f)));
}

// Selection and trimming.

SentenceColumns sentences_with(const std::vector<float>& scores, const std::vector<std::int64_t>& words) {
  SentenceColumns sentences;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    sentences.add(words[i]);
    sentences.set_score(i, scores[i]);
    sentences.set_selected(i, true);
  }
  return sentences;
}

std::string selection(const SentenceColumns& sentences) {
  std::string marks;
  for (std::size_t i = 0; i < sentences.size(); ++i) marks += sentences.selected(i) ? 'x' : '.';
  return marks;
}

std::string selection(const std::vector<Sentence>& sentences) {
  std::string marks;
  for (const Sentence& sentence : sentences) marks += sentence.selected ? 'x' : '.';
  return marks;
}

TEST(SummarizerTrimTest, DropsTheLowestScoreLastOfEqualsFirst) {
  struct Case {
    const char* name;
    std::vector<float> scores;
    std::vector<std::int64_t> words;
    std::int64_t size_extract;
    std::string kept;
  };
  const Case cases[] = {
      {"one removal: the later of two equal lowest", {7, 4, 4, 9}, {10, 10, 10, 10}, 30, "xx.x"},
      {"two removals", {7, 4, 4, 9}, {10, 10, 10, 10}, 20, "x..x"},
      {"fits already", {7, 4, 4, 9}, {10, 10, 10, 10}, 40, "xxxx"},
      {"size 0: a sentence without words outlasts the others when it scores highest",
       {7, 4, 4, 9},
       {1, 1, 1, 0},
       0,
       "...x"},
      {"size 0: it goes in its turn like any other", {7, 4, 4, 9}, {1, 0, 1, 1}, 0, "...."},
      {"the lowest scores go first, however short", {3, 1, 2}, {50, 1, 1}, 50, "x.."},
      {"equal scores: last first", {5, 5, 5}, {1, 1, 1}, 1, "x.."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SentenceColumns sentences = sentences_with(c.scores, c.words);
    method::trim(sentences, c.size_extract);
    EXPECT_EQ(selection(sentences), c.kept);
  }
}

// The whole method in memory.

TEST(SummarizerMethodTest, GenericSummaryOfTwoTexts) {
  // Stems counted over both texts: cat 4, chase 2, mice 2, dog 2, the
  // others 1. Scores 8 8 2 5 3 7, threshold 33 / 6 = 5.5; the gist sentence
  // is the first; "The cat sleeps." holds a gist stem but scores too low.
  SummaryOptions options;
  options.compression_rate = 0.3f;
  const Summary summary = summarize(english_edition(),
                                    {"Cats chase mice.\nDogs chase cats.\nBirds sing.\nThe cat sleeps.\n",
                                     "Mice hide.\nCats and dogs wait.\n"},
                                    options);
  std::vector<float> scores;
  for (const Sentence& sentence : summary.sentences()) scores.push_back(sentence.score);
  EXPECT_EQ(scores, (std::vector<float>{8, 8, 2, 5, 3, 7}));
  EXPECT_EQ(selection(summary.sentences()), "xx...x");
  EXPECT_EQ(summary.gist_sentence, std::optional<std::size_t>(0));
  EXPECT_TRUE(summary.sentences()[0].gist);
  EXPECT_EQ(summary.threshold, 5.5f);
  EXPECT_EQ(summary.size_text, 17);
  EXPECT_EQ(summary.size_extract, 11);
  EXPECT_EQ(summary.gist_stems, (std::vector<std::string>{"cat", "chase", "mice"}));
  EXPECT_EQ(extract_text(summary), "Cats chase mice.\nDogs chase cats.\nCats and dogs wait.\n");
}

TEST(SummarizerMethodTest, QueryChoosesTheGistSentence) {
  SummaryOptions options;
  options.query = "dog";
  options.compression_rate = 0.5f;
  const Summary summary = summarize(
      english_edition(), {"Cats chase mice.\nDogs chase cats.\nBirds sing.\nThe cat sleeps.\n"}, options);
  // Scores 6 6 2 4; the second sentence is raised to 7 and outranks the first.
  EXPECT_EQ(summary.gist_sentence, std::optional<std::size_t>(1));
  EXPECT_EQ(summary.sentences()[1].score, 7.0f);
  EXPECT_EQ(summary.threshold, 4.5f);
  EXPECT_EQ(extract_text(summary), "Dogs chase cats.\n");
}

TEST(SummarizerMethodTest, CondensedSentencesKeepTheirLoadedWordCounts) {
  SummaryOptions options;
  options.remove_stopwords = true;
  options.compression_rate = -1.0f;
  const Summary summary =
      summarize(english_edition(), {"The cat sat on the mat.\nIt was the cat.\n"}, options);
  ASSERT_EQ(summary.sentences().size(), 2u);
  EXPECT_EQ(summary.sentences()[0].text, "Cat sat mat. ");
  EXPECT_EQ(summary.sentences()[0].number_of_words, 6);
  EXPECT_EQ(summary.sentences()[1].text, "Cat. ");
  EXPECT_EQ(summary.sentences()[1].number_of_words, 4);
  EXPECT_EQ(summary.size_text, 10);
  // A negative rate: the gist sentence alone.
  EXPECT_EQ(extract_text(summary), "Cat sat mat. \n");
}

TEST(SummarizerMethodTest, CondensedTextsStayInStepWhenOneCondensesToNothing) {
  // The second sentence holds stopwords alone and no mark: it condenses to
  // nothing, and the texts after it, in the next file too, keep their
  // places.
  SummaryOptions options;
  options.remove_stopwords = true;
  const Summary summary =
      summarize(english_edition(), {"Cats purr.\nit was the\n", "  Dogs bark at cats.\n"}, options);
  std::string rendered;
  for (const Sentence& sentence : summary.sentences()) {
    rendered += "[" + std::string(sentence.text) + "]" + std::to_string(sentence.number_of_words);
  }
  EXPECT_EQ(rendered, "[Cats purr. ]2[]3[Dogs bark cats. ]4");
  EXPECT_EQ(extract_text(summary), "Cats purr. \nDogs bark cats. \n");
}

TEST(SummarizerMethodTest, NoSentenceNoGist) {
  SummaryOptions options;
  options.query = "cat";
  const Summary summary = summarize(english_edition(), {"", "\n \n"}, options);
  EXPECT_TRUE(summary.sentences().empty());
  EXPECT_FALSE(summary.gist_sentence.has_value());
  EXPECT_EQ(summary.threshold, 0.0f);
  EXPECT_EQ(extract_text(summary), "");
}

TEST(SummarizerMethodTest, TextsStayValidWhenTheSummaryMoves) {
  // Short texts live inside their string objects; the summary must own
  // them where they cannot move.
  for (bool condensed : {false, true}) {
    SCOPED_TRACE(condensed ? "condensed" : "as loaded");
    std::vector<Summary> summaries;
    for (int i = 0; i < 20; ++i) {
      SummaryOptions options;
      options.remove_stopwords = condensed;
      summaries.push_back(
          summarize(english_edition(), {"Cat " + std::to_string(i) + ".\n", "Dog.\n"}, options));
    }
    for (int i = 0; i < 20; ++i) {
      ASSERT_EQ(summaries[static_cast<std::size_t>(i)].sentences().size(), 2u);
      EXPECT_EQ(summaries[static_cast<std::size_t>(i)].sentences()[0].text,
                "Cat " + std::to_string(i) + (condensed ? ". " : "."));
    }
  }
}

TEST(SummarizerMethodTest, BothEditionsRunTheSameMethod) {
  // The Portuguese stopwords "o", "e" and "os" do not count; "gato" and
  // "gatos" share a stem.
  SummaryOptions options;
  options.compression_rate = 0.0f;
  const Summary summary =
      summarize(portuguese_edition(), {"O gato e o peixe.\nOs gatos dormem.\nChove.\n"}, options);
  EXPECT_EQ(summary.size_text, 9);
  EXPECT_EQ(summary.gist_sentence, std::optional<std::size_t>(0));
  EXPECT_EQ(summary.gist_stems.size(), 2u);
  EXPECT_EQ(selection(summary.sentences()), "xx.");
}

}  // namespace
}  // namespace kernova::summarizer
