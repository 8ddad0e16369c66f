#include "base/mapped_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "api/summary_walk.h"
#include "tests/test_util.h"

namespace kernova::base {
namespace {

using kernova::testing::TempDir;
using kernova::testing::write_file;

// Bytes that differ from page to page, and none a zero.
std::string pattern(std::size_t size) {
  std::string bytes(size, 'a');
  for (std::size_t k = 0; k < size; ++k) bytes[k] = static_cast<char>('a' + (k * 7 + k / 4096) % 26);
  return bytes;
}

TEST(MappedFileTest, MapsRegularFilesFromTheirSizeOnly) {
  TempDir dir;
  const std::string large = (dir.path() / "large.txt").string();
  const std::string small = (dir.path() / "small.txt").string();
  const std::string empty = (dir.path() / "empty.txt").string();
  write_file(large, pattern(3 * 4096 + 17));
  write_file(small, "a few bytes");
  write_file(empty, "");
  std::optional<MappedFile> file = MappedFile::map(large, 4096);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->bytes(), pattern(3 * 4096 + 17));
  EXPECT_FALSE(file->changed());
  // Too small, empty, a folder, a name that is no file: read instead.
  EXPECT_FALSE(MappedFile::map(small, 4096));
  EXPECT_FALSE(MappedFile::map(empty, 0));
  EXPECT_FALSE(MappedFile::map(dir.path().string(), 0));
  EXPECT_FALSE(MappedFile::map((dir.path() / "missing").string(), 0));
  // Moved, the mapping is the new object's; given back, it is gone.
  MappedFile moved = std::move(*file);
  EXPECT_EQ(moved.bytes().size(), 3u * 4096 + 17);
  EXPECT_FALSE(moved.unmap());
  EXPECT_TRUE(moved.bytes().empty());
}

// A file cut short while it is mapped: its pages past the new end read as
// zeros, where the system would stop the program, and the mapping tells
// it changed; another mapped file is left as it is.
TEST(MappedFileTest, AFileCutShortReadsAsZerosAndTellsSo) {
  TempDir dir;
  const std::string cut = (dir.path() / "cut.txt").string();
  const std::string kept = (dir.path() / "kept.txt").string();
  const std::string bytes = pattern(8 * 4096);
  write_file(cut, bytes);
  write_file(kept, bytes);
  std::optional<MappedFile> short_file = MappedFile::map(cut, 1);
  std::optional<MappedFile> whole_file = MappedFile::map(kept, 1);
  ASSERT_TRUE(short_file && whole_file);
  ASSERT_EQ(::truncate(cut.c_str(), 4096 + 100), 0);
  const std::string_view seen = short_file->bytes();
  std::size_t zeros = 0;
  for (std::size_t k = 0; k < seen.size(); ++k) zeros += seen[k] == '\0' ? 1 : 0;
  EXPECT_EQ(seen.substr(0, 4096 + 100), std::string_view(bytes).substr(0, 4096 + 100));
  EXPECT_EQ(zeros, seen.size() - (4096 + 100));
  EXPECT_TRUE(short_file->changed());
  EXPECT_EQ(whole_file->bytes(), bytes);
  EXPECT_FALSE(whole_file->changed());
  EXPECT_TRUE(short_file->unmap());
  EXPECT_TRUE(short_file->changed());
  EXPECT_FALSE(whole_file->unmap());
}

// read_instead gives the file's bytes as they are, through the descriptor
// it was mapped from, once the pages are given back.
TEST(MappedFileTest, ReadInsteadReadsTheFileItMapped) {
  TempDir dir;
  const std::string name = (dir.path() / "text.txt").string();
  const std::string moved_away = (dir.path() / "moved.txt").string();
  write_file(name, pattern(5000));
  std::optional<MappedFile> file = MappedFile::map(name, 1);
  ASSERT_TRUE(file);
  ASSERT_EQ(::rename(name.c_str(), moved_away.c_str()), 0);
  write_file(name, "another file of that name");
  EXPECT_EQ(file->read_instead(), pattern(5000));
  EXPECT_TRUE(file->bytes().empty());
  EXPECT_FALSE(file->changed());
}

// A text made of a mapped file fails its input, when it is given back or
// taken as a string, if the file shrank while it was read; otherwise it
// gives the file's bytes.
TEST(OwnedTextTest, AMappedFileThatShrankFailsItsInput) {
  TempDir dir;
  const std::string name = (dir.path() / "text.txt").string();
  for (const bool as_string : {false, true}) {
    SCOPED_TRACE(as_string ? "taken as a string" : "given back");
    write_file(name, pattern(4 * 4096));
    std::optional<MappedFile> whole = MappedFile::map(name, 1);
    ASSERT_TRUE(whole);
    api::OwnedText kept(std::move(*whole));
    EXPECT_EQ(kept.view(), pattern(4 * 4096));
    if (as_string) {
      EXPECT_EQ(kept.take_string(0), pattern(4 * 4096));
    } else {
      EXPECT_NO_THROW(kept.release(0));
    }
    std::optional<MappedFile> cut = MappedFile::map(name, 1);
    ASSERT_TRUE(cut);
    api::OwnedText text(std::move(*cut));
    ASSERT_EQ(::truncate(name.c_str(), 100), 0);
    std::size_t letters = 0;
    for (const char c : text.view()) letters += c != '\0' ? 1 : 0;
    EXPECT_EQ(letters, 100u);
    try {
      if (as_string) {
        text.take_string(2);
      } else {
        text.release(2);
      }
      ADD_FAILURE() << "no error";
    } catch (const api::Error& error) {
      EXPECT_STREQ(error.what(), "the file shrank, or failed, while it was being read");
      EXPECT_EQ(error.input(), std::optional<std::size_t>(2));
    }
  }
}

// A bus error that is not a mapped file's still ends the program, as the
// handler before ours would have ended it (the system's, or a sanitizer's).
// The child that dies is forked from here (no other thread runs), so that
// the folder made here is this process's to remove.
TEST(MappedFileDeathTest, OtherBusErrorsStillEndTheProgram) {
  GTEST_FLAG_SET(death_test_style, "fast");
  TempDir dir;
  const std::string name = (dir.path() / "text.txt").string();
  write_file(name, pattern(5000));
  EXPECT_DEATH(
      {
        std::optional<MappedFile> file = MappedFile::map(name, 1);
        if (!file) std::_Exit(3);
        ::raise(SIGBUS);
        std::_Exit(0);
      },
      "");
}

}  // namespace
}  // namespace kernova::base
