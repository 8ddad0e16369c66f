// Sentence files read from an open file a block at a time: the blocks, a
// summary made that way against one made in memory, and a file that
// another process changes while a run holds it.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/posix_file.h"
#include "summarizer/edition.h"
#include "summarizer/sentence_file.h"
#include "summarizer/summarize.h"
#include "tests/test_util.h"

namespace kernova::summarizer {
namespace {

using testing::escape;

// An open file (with no name) holding `bytes`; its descriptor stays
// usable through `fd` for changing the file afterwards.
SentenceFile open_file_of(const std::string& bytes, std::size_t block_bytes, int* fd = nullptr) {
  FileDescriptor file(::memfd_create("sentences", MFD_CLOEXEC));
  EXPECT_GE(file.get(), 0);
  EXPECT_TRUE(write_all(file.get(), bytes));
  if (fd != nullptr) *fd = file.get();
  return SentenceFile(std::move(file), bytes.size(), block_bytes);
}

std::vector<SentenceFile> open_files_of(const std::vector<std::string>& files, std::size_t block_bytes) {
  std::vector<SentenceFile> open;
  for (const std::string& file : files) open.push_back(open_file_of(file, block_bytes));
  return open;
}

// The blocks of [begin, end) joined by '|', read with `parts` as given; a
// block whose line goes on in the next is followed by '+'.
std::string blocks_of(const SentenceFile& file, std::uint64_t begin, std::uint64_t end, bool parts = false) {
  LineBlocks blocks;
  blocks.reset(file, begin, end, parts);
  std::string out;
  for (std::string_view block; blocks.next(block);) {
    if (!out.empty()) out += '|';
    out += escape(std::string(block));
    if (blocks.line_goes_on()) out += '+';
  }
  return out;
}

TEST(SentenceFileTest, BlocksAreWholeLinesOfTheStretch) {
  struct Case {
    const char* name;
    std::string file;
    std::uint64_t begin;
    std::uint64_t end;
    std::size_t block_bytes;
    std::string blocks;
  };
  const Case cases[] = {
      {"lines gathered up to the block's size", "ab\ncd\nef\n", 0, 9, 6, "ab\\ncd\\n|ef\\n"},
      // The buffer doubles (3, 6, 12) to hold the line, and stays so.
      {"a line longer than the block is read whole", "abcdefgh\nij\nkl\nmn\nop\nqr\nst\n", 0, 99, 3,
       "abcdefgh\\nij\\n|kl\\nmn\\nop\\nqr\\n|st\\n"},
      {"the unended last line", "ab\ncdefgh", 0, 9, 4, "ab\\n|cdefgh"},
      {"a stretch inside the file", "ab\ncd\nef\ngh\n", 3, 9, 4, "cd\\n|ef\\n"},
      {"a stretch ending inside a line stops there", "ab\ncdef\n", 0, 5, 8, "ab\\ncd"},
      {"an end beyond the file is the file's end", "ab\n", 0, 99, 2, "ab\\n"},
      {"an empty stretch", "ab\n", 2, 2, 2, ""},
      {"CR and NUL are bytes like others", std::string("a\r\0\nb", 5), 0, 5, 2, "a\\x0D\\x00\\n|b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(blocks_of(open_file_of(c.file, c.block_bytes), c.begin, c.end), c.blocks);
    // The same bytes as a stretch of a shared file, between the bytes of
    // others: nothing of theirs is read.
    const std::string before = "xy\nz";
    FileDescriptor shared_file(::memfd_create("shared", MFD_CLOEXEC));
    ASSERT_TRUE(write_all(shared_file.get(), before + c.file + "\nmore\n"));
    const auto shared = std::make_shared<const FileDescriptor>(std::move(shared_file));
    const SentenceFile other(shared, 0, before.size());
    const SentenceFile stretch(shared, before.size(), c.file.size(), c.block_bytes);
    EXPECT_EQ(blocks_of(stretch, c.begin, c.end), c.blocks);
    EXPECT_EQ(blocks_of(other, 0, 99), escape(before));
    // In memory the stretch is one block.
    const std::uint64_t end = std::min<std::uint64_t>(c.end, c.file.size());
    const std::string whole = c.file.substr(c.begin, end - c.begin);
    EXPECT_EQ(blocks_of(SentenceFile(c.file), c.begin, c.end), escape(whole));
  }
}

// Read in parts, a line longer than the buffer is handed out up to its
// last byte that ends no word, the rest read again with the next part; a
// word as long as the buffer still grows it; whole lines come as before.
TEST(SentenceFileTest, ALongLineComesInPartsThatCutNoWord) {
  struct Case {
    const char* name;
    std::string file;
    std::size_t block_bytes;
    std::string blocks;
  };
  const Case cases[] = {
      {"parts end after a blank", "ab cd ef\nxy\n", 4, "ab +|cd +|ef\\n|xy\\n"},
      {"or after any byte that is no letter", "ab,cd.ef\n", 4, "ab,+|cd.+|ef\\n"},
      {"the part that ends the stretch ends the line", "ab cd ef", 4, "ab +|cd +|ef"},
      // The buffer doubles (3, 6, 12) until the word ends in it.
      {"a word longer than the buffer", "abcdefgh ij\nkl\n", 3, "abcdefgh ij\\n|kl\\n"},
      {"whole lines as without parts", "ab\ncd\nef\n", 6, "ab\\ncd\\n|ef\\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(blocks_of(open_file_of(c.file, c.block_bytes), 0, c.file.size(), true), c.blocks);
    // Held in memory, the stretch is one block still.
    EXPECT_EQ(blocks_of(SentenceFile(c.file), 0, c.file.size(), true), escape(c.file));
  }
}

// The summary of open files must be the summary of the same bytes in
// memory: the texts read back in step with the sentences loaded, across
// the files, with every option that changes what is read back.
TEST(SentenceFileTest, OpenFilesSummarizeAsTheSameBytesInMemory) {
  std::string large;  // over 1 MB: loaded in two halves
  for (std::uint32_t seed = 3; large.size() < 1200000;) {
    seed = seed * 1103515245u + 12345u;
    large += seed % 3 == 0 ? "  The harbour" : "Boats";
    for (std::uint32_t w = 0; w < 2 + seed % 9; ++w) {
      large += ' ';
      for (std::uint32_t x = (seed >> 9) % 4000 + w; x > 0; x /= 26) large += static_cast<char>('a' + x % 26);
    }
    large += seed % 4 == 0 ? ", and it sank.\n" : ".\n";
  }
  const std::vector<std::vector<std::string>> inputs = {
      {"Cats chase mice.\nDogs chase cats.\n", "", "  \n\tThe cats sleep.\nMice hide", "Dogs and cats.\n"},
      {"  First line keeps its blanks.\nA " + std::string(20000, 'x') + " line.\nThe x and the cat.\n"},
      {large.substr(0, 500000), large.substr(500000) + "Unended cat line"},
  };
  struct Options {
    const char* name;
    SummaryOptions options;
  };
  std::vector<Options> options(5);
  options[0] = {"rate 0.7", {}};
  options[0].options.compression_rate = 0.7f;
  options[1] = {"-is", {}};
  options[1].options.remove_stopwords = true;
  options[1].options.compression_rate = 0.2f;
  options[2] = {"-ak", {}};
  options[2].options.average_scores = true;
  options[2].options.compression_rate = 5.0f;
  options[3] = {"query", {}};
  options[3].options.query = "harbour cats";
  options[4] = {"gist alone", {}};
  options[4].options.compression_rate = -1.0f;
  for (std::size_t input = 0; input < inputs.size(); ++input) {
    SCOPED_TRACE(input);
    for (const Options& o : options) {
      SCOPED_TRACE(o.name);
      const Summary in_memory = summarize(english_edition(), inputs[input], o.options);
      for (std::size_t block_bytes : {5, 4096}) {
        SCOPED_TRACE(block_bytes);
        Summary from_files =
            summarize_files(english_edition(), open_files_of(inputs[input], block_bytes), o.options);
        EXPECT_EQ(extract_text(from_files), extract_text(in_memory));
        // The large input's halves are read back side by side; read in one
        // go they give the same extract.
        EXPECT_EQ(from_files.second_half != 0, input == 2);
        from_files.second_half = 0;
        EXPECT_EQ(extract_text(from_files), extract_text(in_memory));
        ASSERT_EQ(from_files.size(), in_memory.size());
        EXPECT_EQ(from_files.gist_sentence, in_memory.gist_sentence);
        EXPECT_EQ(from_files.size_text, in_memory.size_text);
        std::size_t i = 0;
        SentenceTexts texts = from_files.texts();
        SentenceTexts expected = in_memory.texts();
        for (std::string_view text, want; expected.next(want); ++i) {
          ASSERT_TRUE(texts.next(text)) << i;
          ASSERT_EQ(text, want) << i;
          ASSERT_EQ(from_files.columns.score(i), in_memory.columns.score(i)) << i;
        }
        EXPECT_EQ(i, in_memory.size());
      }
    }
  }
}

// Passing over many sentences at once lands where passing over them one by
// one does: lines that open with blanks, tabs or line feeds, blank lines,
// lines around the inline search's 16 and 32 bytes, a file's first line,
// an unended last line, several files, blocks of every size.
// The extract handed on in pieces, as the classic programs write it, is the
// extract of the same sentences held in memory and read in one go: from a
// summary read back in two halves side by side, and from one whose
// sentence of megabytes comes as a piece of its own, as it was read (never
// gathered into a larger piece first).
TEST(SentenceFileTest, AnExtractWrittenInPiecesIsTheExtract) {
  std::string halves;  // over 1 MB of short lines: loaded in two halves
  for (int i = 0; halves.size() < 1200000; ++i) {
    halves += "The harbour boat " + std::to_string(i % 997) + (i % 5 == 0 ? " sank.\n" : " sails on.\n");
  }
  // The sentence of the most words: the gist, which the extract keeps.
  std::string long_sentence = "Cats";
  while (long_sentence.size() < (3 << 20)) long_sentence += " and dogs and cats";
  const std::vector<std::vector<std::string>> inputs = {
      {halves},
      {"Cats purr.\nDogs bark at cats.\n" + long_sentence + ".\nThe cat sleeps.\n", "Dogs and cats.\n"},
  };
  for (std::size_t input = 0; input < inputs.size(); ++input) {
    SCOPED_TRACE(input);
    SummaryOptions options;
    options.compression_rate = 0.7f;
    const Summary summary = summarize_files(english_edition(), open_files_of(inputs[input], 4096), options);
    if (input == 0) {
      EXPECT_NE(summary.second_half, 0u);
    }
    std::vector<std::string> pieces;
    write_extract(summary, [&pieces](std::string_view bytes) { pieces.emplace_back(bytes); });
    std::string written;
    for (const std::string& piece : pieces) written += piece;
    // The same sentences held in memory, read back in one piece.
    Summary in_memory = summarize(english_edition(), inputs[input], options);
    in_memory.second_half = 0;
    const std::string expected = extract_text(in_memory);
    EXPECT_TRUE(written == expected) << written.size() << " bytes written, " << expected.size()
                                     << " expected";
    if (input == 1) {
      ASSERT_NE(expected.find(long_sentence), std::string::npos);
      EXPECT_EQ(std::count(pieces.begin(), pieces.end(), long_sentence + "."), 1);
    }
  }
}

TEST(SentenceFileTest, SkippingManySentencesIsSkippingThemOneByOne) {
  std::vector<std::string> files = {
      "  First keeps its blanks.\nTwo.\n\n   \n\tTabbed.\n \n" + std::string(15, 'a') + "\n" +
          std::string(16, 'b') + "\n" + std::string(31, 'c') + "\n" + std::string(32, 'd') + "\n" +
          std::string(33, 'e') + "\n" + std::string(70, 'f') + "\nx\n\n\nLast, unended",
      "\n\n  \nAfter blank lines.\nShort.\n",
      "",
      "One line only\n",
  };
  // Random lines, each mostly text, now and then blanks in front.
  std::uint32_t seed = 12345;
  const auto random = [&seed](std::uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  std::string mixed;
  for (int line = 0; line < 3000; ++line) {
    const char* const fronts[] = {"", "", "", "", " ", "\t", "\n", "  \t"};
    mixed += fronts[random(8)];
    mixed += std::string(random(45), static_cast<char>('a' + random(26)));
    mixed += '\n';
  }
  files.push_back(mixed);
  for (const bool condensed : {false, true}) {
    for (const std::size_t block_bytes : {std::size_t{0}, std::size_t{5}, std::size_t{64}, std::size_t{4096}}) {
      SCOPED_TRACE(std::string(condensed ? "condensed, " : "") + "blocks of " + std::to_string(block_bytes));
      const std::vector<SentenceFile> held =
          block_bytes == 0 ? in_memory(files) : open_files_of(files, block_bytes);
      SentenceTexts many(held, condensed);
      SentenceTexts one_by_one(held, condensed);
      std::string wrong;
      for (std::size_t step = 0;; ++step) {
        const std::size_t count = step % 5 == 4 ? 100 : step % 4;
        std::size_t passed = 0;
        while (passed < count && one_by_one.skip()) ++passed;
        if (many.skip(count) != passed) wrong += "count at step " + std::to_string(step) + "; ";
        std::string_view got;
        std::string_view want;
        const bool more = one_by_one.next(want);
        if (many.next(got) != more || got != want) wrong += "text at step " + std::to_string(step) + "; ";
        if (!more) break;
      }
      EXPECT_EQ(wrong, "");
    }
  }
}

// Another process may change the sentence file while a run holds it: the
// run reads the bytes that are there, never past them, and never more than
// the size the file had when it was opened.
TEST(SentenceFileTest, AFileChangedUnderTheRunGivesWhatItsBytesGive) {
  const std::string file = "Cats chase mice.\nDogs chase cats.\nBirds sing.\nThe cat sleeps.\nMice hide.\n";
  SummaryOptions options;
  options.compression_rate = 0.0f;
  for (std::size_t block_bytes : {4, 4096}) {
    SCOPED_TRACE(block_bytes);
    {
      SCOPED_TRACE("cut short before loading: the bytes left");
      int fd = -1;
      std::vector<SentenceFile> files;
      files.push_back(open_file_of(file, block_bytes, &fd));
      ASSERT_EQ(::ftruncate(fd, 40), 0);
      const Summary summary = summarize_files(english_edition(), std::move(files), options);
      EXPECT_EQ(extract_text(summary), extract_text(summarize(english_edition(), {file.substr(0, 40)}, options)));
    }
    {
      SCOPED_TRACE("grown before loading: the bytes it had");
      int fd = -1;
      std::vector<SentenceFile> files;
      files.push_back(open_file_of(file, block_bytes, &fd));
      ASSERT_TRUE(write_all(fd, "Whales sing to cats and mice.\n"));
      const Summary summary = summarize_files(english_edition(), std::move(files), options);
      EXPECT_EQ(extract_text(summary), extract_text(summarize(english_edition(), {file}, options)));
    }
    {
      SCOPED_TRACE("emptied after loading: no text to read back");
      int fd = -1;
      std::vector<SentenceFile> files;
      files.push_back(open_file_of(file, block_bytes, &fd));
      const Summary summary = summarize_files(english_edition(), std::move(files), options);
      ASSERT_EQ(summary.size(), 5u);
      ASSERT_EQ(::ftruncate(fd, 0), 0);
      EXPECT_EQ(extract_text(summary), "");
    }
    {
      SCOPED_TRACE("rewritten after loading: the new lines, as many as the sentences");
      int fd = -1;
      std::vector<SentenceFile> files;
      files.push_back(open_file_of(file, block_bytes, &fd));
      const Summary summary = summarize_files(english_edition(), std::move(files), options);
      std::string other(file.size() * 2, 'z');
      for (std::size_t i = 3; i < other.size(); i += 4) other[i] = '\n';
      ASSERT_EQ(::pwrite(fd, other.data(), other.size(), 0), static_cast<ssize_t>(other.size()));
      std::string expected;
      for (std::size_t i = 0; i < summary.size(); ++i) {
        if (summary.columns.selected(i)) expected += "zzz\n";
      }
      EXPECT_EQ(extract_text(summary), expected);
    }
  }
}

}  // namespace
}  // namespace kernova::summarizer
