#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/error.h"
#include "base/files.h"
#include "base/huge_pages.h"
#include "base/page_buffer.h"
#include "base/side_by_side.h"
#include "tests/test_util.h"

namespace kernova::base {
namespace {

namespace fs = std::filesystem;
using kernova::testing::escape;
using kernova::testing::files_in;
using kernova::testing::read_file;
using kernova::testing::TempDir;
using kernova::testing::write_file;

TEST(CrLfJoinerTest, JoinsPairsAcrossPieces) {
  struct Case {
    std::vector<std::string> pieces;
    std::string out;
  } cases[] = {
      {{"a\r\nb"}, "a\nb"},
      {{"a\r", "\nb"}, "a\nb"},
      {{"a\r", "", "\nb"}, "a\nb"},
      {{"a\r", "b"}, "a\rb"},
      {{"a\r"}, "a\r"},
      {{"\r\r\n\n"}, "\r\n\n"},
      {{"\n\r", "\r", "\n"}, "\n\r\n"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    std::string all;
    for (const std::string& piece : c.pieces) all += piece + "|";
    SCOPED_TRACE(escape(all));
    CrLfJoiner joiner;
    std::string out;
    for (const std::string& piece : c.pieces) joiner.join(piece, out);
    joiner.finish(out);
    EXPECT_EQ(escape(out), escape(c.out));
    // The same through views: a piece with no CR, none held, is not copied.
    CrLfJoiner viewer;
    std::string viewed;
    std::string scratch;
    bool held = false;
    for (const std::string& piece : c.pieces) {
      const std::string_view view = viewer.joined(piece, scratch);
      if (!held && piece.find('\r') == std::string::npos) {
        EXPECT_EQ(view.data(), piece.data());
      }
      viewed += view;
      held = !piece.empty() ? piece.back() == '\r' : held;
    }
    viewer.finish(viewed);
    EXPECT_EQ(escape(viewed), escape(c.out));
    std::string text;
    for (const std::string& piece : c.pieces) text += piece;
    std::string whole;
    join_crlf(text, whole);
    EXPECT_EQ(escape(whole), escape(c.out));
  }
}

TEST(ReplaceExtensionTest, LastComponentOnly) {
  struct Case {
    std::string name, extension, prefix, out;
  } cases[] = {
      {"a.txt", ".sum", "", "a.sum"},
      {"a", ".sum", "", "a.sum"},
      {"dir.d/a", ".sum", "", "dir.d/a.sum"},
      {"dir.d/a.b.c", ".json", "", "dir.d/a.b.json"},
      {"dir/.hidden", ".sum", "", "dir/.sum"},
      {"x/y.txt", ".sum", "multidoc-", "x/multidoc-y.sum"},
      {"y", ".sum", "multidoc-", "multidoc-y.sum"},
  };
  for (const Case& c : cases) EXPECT_EQ(replace_extension(c.name, c.extension, c.prefix), c.out) << c.name;
}

class OutputFileTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir_.path() / name).string(); }
  TempDir dir_;
};

TEST_F(OutputFileTest, AppearsWholeOnCommitOnly) {
  write_file(dir_.path() / "out.txt", "old\n");
  {
    OutputFile file(path("out.txt"));
    file.write("new ");
    file.write("bytes\n");
    EXPECT_EQ(read_file(dir_.path() / "out.txt"), "old\n");
    EXPECT_EQ(files_in(dir_.path()).size(), 2u);  // the target and the new file
    file.commit();
  }
  EXPECT_EQ(read_file(dir_.path() / "out.txt"), "new bytes\n");
  EXPECT_EQ(files_in(dir_.path()), (std::set<std::string>{"out.txt"}));
}

TEST_F(OutputFileTest, AnUncommittedFileLeavesTheTargetAlone) {
  write_file(dir_.path() / "out.txt", "old\n");
  {
    OutputFile file(path("out.txt"));
    file.write("half");
  }
  {
    OutputFile file(path("new.txt"));
    file.write("half");
  }
  EXPECT_EQ(read_file(dir_.path() / "out.txt"), "old\n");
  EXPECT_EQ(files_in(dir_.path()), (std::set<std::string>{"out.txt"}));
}

mode_t permission_bits(const fs::path& path) {
  struct stat info;
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// A name nothing holds gets a file that has no name before commit(), where
// the file system makes such files; once in place it is what a file created
// under the name would be.
TEST_F(OutputFileTest, ANewFileHasNoNameBeforeCommit) {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  const int probe = ::open(dir_.path().c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe >= 0) ::close(probe);
  {
    OutputFile file(path("new.txt"));
    file.write("new ");
    if (probe >= 0) {
      EXPECT_EQ(files_in(dir_.path()), std::set<std::string>{});
    }
    file.write("bytes\n");
    file.commit();
  }
  EXPECT_EQ(read_file(dir_.path() / "new.txt"), "new bytes\n");
  EXPECT_EQ(permission_bits(dir_.path() / "new.txt"), 0666 & ~mask);
  EXPECT_EQ(fs::hard_link_count(dir_.path() / "new.txt"), 1u);
  EXPECT_EQ(files_in(dir_.path()), (std::set<std::string>{"new.txt"}));
}

// Whatever takes a free name while its file is written is dealt with at
// commit() as if it had held the name from the start: a file or a link is
// replaced (a file's permission bits kept, a link's target untouched), a
// folder stays and the commit fails. Nothing else is left.
TEST_F(OutputFileTest, ANameTakenWhileTheFileIsWritten) {
  const struct {
    std::string name;
    std::function<void(const fs::path&)> take;
    std::set<std::string> after;  // the folder's files then
  } cases[] = {
      {"a file",
       [](const fs::path& out) {
         write_file(out, "theirs\n");
         fs::permissions(out, fs::perms::owner_read | fs::perms::owner_write);
       },
       {"out.txt"}},
      {"a link",
       [](const fs::path& out) {
         write_file(out.parent_path() / "elsewhere", "theirs\n");
         fs::create_symlink("elsewhere", out);
       },
       {"elsewhere", "out.txt"}},
      {"a link to nothing", [](const fs::path& out) { fs::create_symlink("nowhere", out); }, {"out.txt"}},
      {"a folder", [](const fs::path& out) { fs::create_directory(out); }, {"out.txt/"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_.path());
    fs::create_directory(dir_.path());
    const fs::path out = dir_.path() / "out.txt";
    OutputFile file(out.string());
    file.write("mine\n");
    c.take(out);
    if (c.name == "a folder") {
      try {
        file.commit();
        ADD_FAILURE() << "a folder was replaced";
      } catch (const Error& error) {
        EXPECT_EQ(error.action(), "create");
        EXPECT_EQ(error.name(), out.string());
      }
      EXPECT_TRUE(fs::is_directory(out));
    } else {
      file.commit();
      EXPECT_FALSE(fs::is_symlink(out));
      EXPECT_EQ(read_file(out), "mine\n");
    }
    if (c.name == "a file") {
      EXPECT_EQ(permission_bits(out), 0600u);
    }
    if (c.name == "a link") {
      EXPECT_EQ(read_file(dir_.path() / "elsewhere"), "theirs\n");
    }
    EXPECT_EQ(files_in(dir_.path()), c.after);
  }
}

// The hint stands for the writer's own look at the name, for that name
// only; a stale one changes no more than the permission bits.
TEST_F(OutputFileTest, TargetHintStandsForTheLookAtItsNameOnly) {
  const std::string out = path("out.txt");
  write_file(out, "old\n");
  fs::permissions(out, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  {
    // Found free, yet a file is there: it is replaced, its bits kept.
    const TargetHint hint(out, 0);
    base::write_file(out, "one\n");
  }
  EXPECT_EQ(read_file(out), "one\n");
  EXPECT_EQ(permission_bits(out), 0640u);
  {
    // Found a file of other bits: the new file takes those.
    const TargetHint hint(out, S_IFREG | 0604);
    base::write_file(out, "two\n");
    // Another name is looked at as usual.
    base::write_file(path("other.txt"), "other\n");
    fs::permissions(path("other.txt"), fs::perms::owner_read | fs::perms::owner_write);
    base::write_file(path("other.txt"), "other again\n");
  }
  EXPECT_EQ(read_file(out), "two\n");
  EXPECT_EQ(permission_bits(out), 0604u);
  EXPECT_EQ(permission_bits(path("other.txt")), 0600u);
  EXPECT_EQ(files_in(dir_.path()), (std::set<std::string>{"other.txt", "out.txt"}));
}

// Files replaced while a BackgroundRemoval lives, from two threads: once it
// ends, each name holds its new file and nothing else is left; a replaced
// file's other name keeps it.
TEST_F(OutputFileTest, ReplacedFilesAreRemovedBesideTheWork) {
  constexpr int kFiles = 300;
  std::set<std::string> names = {"kept"};
  for (int i = 0; i < kFiles; ++i) {
    names.insert("f" + std::to_string(i));
    write_file(dir_.path() / ("f" + std::to_string(i)), "old\n");
  }
  fs::create_hard_link(dir_.path() / "f0", dir_.path() / "kept");
  {
    const BackgroundRemoval removal;
    const auto replace = [&](int first) {
      for (int i = first; i < kFiles; i += 2) {
        base::write_file(path("f" + std::to_string(i)), std::to_string(i));
      }
    };
    std::thread other(replace, 1);
    replace(0);
    other.join();
  }
  EXPECT_EQ(files_in(dir_.path()), names);
  for (int i = 0; i < kFiles; ++i) {
    EXPECT_EQ(read_file(dir_.path() / ("f" + std::to_string(i))), std::to_string(i));
  }
  EXPECT_EQ(read_file(dir_.path() / "kept"), "old\n");
}

TEST_F(OutputFileTest, FailuresNameTheActionAndTheTarget) {
  fs::create_directory(dir_.path() / "folder");
  try {
    base::write_file(path("folder"), "x");
    ADD_FAILURE() << "a folder was replaced";
  } catch (const Error& error) {
    EXPECT_EQ(error.action(), "create");
    EXPECT_EQ(error.name(), path("folder"));
    EXPECT_FALSE(error.reason().empty());
  }
  try {
    base::write_file(path("missing/x"), "x");
    ADD_FAILURE() << "a file was written in a missing folder";
  } catch (const Error& error) {
    EXPECT_EQ(error.action(), "create");
    EXPECT_EQ(std::string(error.what()), "can not create " + path("missing/x") + ": " + error.reason());
  }
  EXPECT_EQ(files_in(dir_.path()), (std::set<std::string>{"folder/"}));
}

// A device the user names is written into, not replaced, and a link to it
// stays whether the writing worked or not. A name the program chose is
// replaced by a new file whatever held it: the link goes, its target stays.
TEST_F(OutputFileTest, ADeviceIsWrittenThroughOnlyWhenTheUserNamedIt) {
  if (!fs::exists("/dev/full") || !fs::exists("/dev/null")) GTEST_SKIP() << "no /dev/full or /dev/null";
  fs::create_symlink("/dev/null", dir_.path() / "null");
  base::write_file(path("null"), "gone\n", Naming::kUser);
  EXPECT_TRUE(fs::is_symlink(dir_.path() / "null"));
  fs::create_symlink("/dev/full", dir_.path() / "full");
  try {
    base::write_file(path("full"), "x", Naming::kUser);
    ADD_FAILURE() << "/dev/full took a byte";
  } catch (const Error& error) {
    EXPECT_EQ(error.action(), "write");
  }
  EXPECT_TRUE(fs::is_symlink(dir_.path() / "full"));
  base::write_file(path("full"), "mine\n");
  EXPECT_FALSE(fs::is_symlink(dir_.path() / "full"));
  EXPECT_EQ(read_file(dir_.path() / "full"), "mine\n");
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_EQ(files_in(dir_.path()), (std::set<std::string>{"full", "null"}));
}

// Sizes around the part read before the size is asked for and around the
// size read in two halves, and a pipe, which hands its bytes over in
// pieces.
TEST_F(OutputFileTest, ReadFileWholeAtAnySize) {
  std::string text;
  for (std::size_t i = 0; text.size() < 3300000; ++i) text += "line " + std::to_string(i) + "\n";
  for (const std::size_t size : {0, 1, 65535, 65536, 65537, 131073, 300000, 1048574, 1048575, 1048576, 3300000}) {
    SCOPED_TRACE(size);
    write_file(dir_.path() / "f", text.substr(0, size));
    EXPECT_EQ(base::read_file(path("f")), text.substr(0, size));
    EXPECT_EQ(base::read_file(path("f"), true), text.substr(0, size));
  }
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  std::thread writer([&] {
    FileDescriptor pipe(::open(path("pipe").c_str(), O_WRONLY));
    for (std::size_t at = 0; at < text.size(); at += 1000) write_all(pipe.get(), text.substr(at, 1000));
  });
  EXPECT_EQ(base::read_file(path("pipe")), text);
  writer.join();
}

TEST_F(OutputFileTest, ReadFileAndSameFile) {
  write_file(dir_.path() / "a", std::string(100000, 'a'));
  fs::create_hard_link(dir_.path() / "a", dir_.path() / "b");
  fs::create_symlink("a", dir_.path() / "c");
  EXPECT_EQ(base::read_file(path("c")), std::string(100000, 'a'));
  EXPECT_TRUE(same_file(path("a"), path("b")));
  EXPECT_TRUE(same_file(path("a"), path("c")));
  EXPECT_TRUE(same_file(path("none"), path("none")));
  EXPECT_FALSE(same_file(path("a"), path("none")));
  try {
    base::read_file(dir_.path().string(), true);
    ADD_FAILURE() << "a folder was read as a regular file";
  } catch (const Error& error) {
    EXPECT_EQ(error.action(), "open");
  }
}

TEST(FilledHugePageAllocatorTest, LargeBlocksBeginOnAHugePageAndHoldTheirValues) {
  // A block from one huge page up begins on a huge page's bound; a smaller
  // one anywhere. Either way a vector keeps what it holds as it grows.
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  for (const std::size_t count : {std::size_t{1}, std::size_t{1000}, kHugePage / 8, 3 * kHugePage / 8 + 5}) {
    SCOPED_TRACE(count);
    std::vector<std::uint64_t, FilledHugePageAllocator<std::uint64_t>> values(count);
    if (count * 8 >= kHugePage) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % kHugePage, 0u);
    }
    for (std::size_t i = 0; i < count; ++i) values[i] = i * 3;
    values.push_back(7);
    ASSERT_EQ(values.size(), count + 1);
    EXPECT_EQ(values[count - 1], (count - 1) * 3);
    EXPECT_EQ(values.back(), 7u);
  }
}

// A buffer grows to many times its first size, moved and moved from, and
// keeps every byte written; room untouched reads as zeros.
TEST(PageBufferTest, GrowsKeepingItsBytes) {
  PageBuffer buffer;
  EXPECT_EQ(buffer.capacity(), 0u);
  buffer.reserve(1);
  ASSERT_GE(buffer.capacity(), 1u);
  std::size_t written = 0;
  const auto byte_at = [](std::size_t i) { return static_cast<char>(i * 131 % 251); };
  for (std::size_t size : {std::size_t{1}, std::size_t{5000}, std::size_t{70000}, std::size_t{3} << 20}) {
    buffer.reserve(size);
    ASSERT_GE(buffer.capacity(), size);
    EXPECT_EQ(buffer.data()[size - 1], written >= size ? byte_at(size - 1) : '\0');
    for (; written < size; ++written) buffer.data()[written] = byte_at(written);
    PageBuffer moved(std::move(buffer));
    EXPECT_EQ(buffer.data(), nullptr);
    buffer = std::move(moved);
  }
  buffer.reserve(10);  // less than it holds: nothing changes
  for (std::size_t i = 0; i < written; ++i) {
    if (buffer.data()[i] != byte_at(i)) FAIL() << "byte " << i << " changed";
  }
}

// Two pieces of work go to two threads, or, when a second thread is not
// allowed (a program given one core), both run on the thread that asks, one
// after the other; a failure comes back either way.
TEST(SideBySideTest, KeepsToOneThreadWhenASecondIsNotAllowed) {
  const std::thread::id here = std::this_thread::get_id();
  for (bool allowed : {true, false}) {
    SCOPED_TRACE(allowed);
    allow_second_thread(allowed);
    std::thread::id first;
    std::thread::id second;
    side_by_side([&] { first = std::this_thread::get_id(); }, [&] { second = std::this_thread::get_id(); });
    EXPECT_EQ(first, here);
    EXPECT_EQ(second == here, !allowed);
    EXPECT_THROW(side_by_side([] {}, [] { throw std::runtime_error("second"); }), std::runtime_error);
  }
  allow_second_thread(true);
}

// Memory read from its front is given back a whole page at a time: only
// pages wholly inside the stretch and wholly read, which then read as
// zeros; the bytes before the stretch and those not yet read stay.
TEST(FrontReleaseTest, GivesBackOnlyWholePagesRead) {
  const std::size_t page = FrontRelease::kSmallPage;
  void* const memory = ::mmap(nullptr, 4 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  char* const data = static_cast<char*>(memory);
  std::fill(data, data + 4 * page, 'x');
  FrontRelease released(data + 100, 4 * page - 100, page);
  released.upto(page);  // reaches into the second page only
  EXPECT_EQ(std::count(data, data + 4 * page, 'x'), static_cast<std::ptrdiff_t>(4 * page));
  released.upto(2 * page);  // the second page is read whole
  EXPECT_EQ(data[page - 1], 'x');
  EXPECT_EQ(std::count(data + page, data + 2 * page, '\0'), static_cast<std::ptrdiff_t>(page));
  EXPECT_EQ(std::count(data + 2 * page, data + 4 * page, 'x'), static_cast<std::ptrdiff_t>(2 * page));
  released.upto(10 * page);  // up to the end, and no further
  EXPECT_EQ(std::count(data + page, data + 4 * page, '\0'), static_cast<std::ptrdiff_t>(3 * page));
  EXPECT_EQ(data[0], 'x');
  ::munmap(memory, 4 * page);
}

}  // namespace
}  // namespace kernova::base
