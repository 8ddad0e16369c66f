#include "base/files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/error.h"
#include "base/huge_pages.h"
#include "base/side_by_side.h"

namespace kernova::base {
namespace {

Error file_error(const char* action, const std::string& name, int error_number) {
  return Error(action, name, std::strerror(error_number));
}

// Names of new files differ between the threads of one process.
std::atomic<unsigned long> temporary_count{0};

// The process's id, asked for once. A child forked without exec keeps
// its parent's: its names may then be taken, and the exclusive create
// moves on to the next count.
pid_t process_id() {
  static const pid_t id = ::getpid();
  return id;
}

// The umask an UmaskHint read; -1 when none is in force.
std::atomic<int> hinted_umask{-1};

// The look a TargetHint of this thread holds; no target when none lives.
struct Look {
  const std::string* target = nullptr;
  mode_t mode = 0;
};
thread_local Look hinted_look;

// How a file without a name is given one: 0 not known yet, 1 linkat() of
// the descriptor itself (AT_EMPTY_PATH, which older systems keep for
// privileged processes), 2 linkat() of its /proc/self/fd link.
std::atomic<int> linking_way{0};

// The last folder of this thread whose file system would not make a file
// without a name: its next files get names from the start.
thread_local std::string unnamed_refused;

}  // namespace

// The removals a BackgroundRemoval takes over, and the thread that does
// them. The thread is woken for a batch, not for each file: a file to
// remove comes every few dozen microseconds, and a wake costs about that.
class Remover {
 public:
  Remover() : thread_([this] { run(); }) {}

  ~Remover() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  // Takes over the removal of `name`, listed for a signal from now on;
  // false when too many wait already.
  bool take(const std::string& name) {
    auto removal = std::make_unique<Removal>();
    removal->name = name;
    removal->listing.list(name);
    bool wake;
    {
      const std::lock_guard lock(mutex_);
      if (waiting_.size() >= kMostWaiting) return false;
      waiting_.push_back(std::move(removal));
      wake = waiting_.size() >= kBatch;
    }
    if (wake) wake_.notify_one();
    return true;
  }

 private:
  struct Removal {
    std::string name;
    RemovalListing listing;
  };

  // Well under the slots base/cleanup.h has for the names a signal removes.
  static constexpr std::size_t kMostWaiting = 128;
  static constexpr std::size_t kBatch = 16;

  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || waiting_.size() >= kBatch; });
      if (waiting_.empty()) return;
      while (!waiting_.empty()) {
        const std::unique_ptr<Removal> removal = std::move(waiting_.front());
        waiting_.pop_front();
        lock.unlock();
        ::unlink(removal->name.c_str());
        lock.lock();
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::unique_ptr<Removal>> waiting_;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};

namespace {

// The Remover of the BackgroundRemoval that lives; null when none does.
std::atomic<Remover*> background_remover{nullptr};

// The process's umask from /proc/self/status; -1 when it cannot be read.
int read_umask() {
  FileDescriptor file(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return -1;
  char buffer[4096];
  const ssize_t got = read_some(file.get(), buffer, sizeof buffer - 1);
  if (got <= 0) return -1;
  buffer[got] = '\0';
  const char* field = std::strstr(buffer, "\nUmask:");
  if (field == nullptr) return -1;
  char* end = nullptr;
  const long mask = std::strtol(field + 7, &end, 8);
  if (end == field + 7 || mask < 0 || mask > 0777) return -1;
  return static_cast<int>(mask);
}

}  // namespace

namespace {

// From this size a regular file is read on two threads: the kernel's
// work for it (handing out and clearing fresh memory, copying the file's
// pages) is most of the time it takes, and each thread does half.
constexpr std::size_t kReadInTwoFrom = std::size_t{1} << 20;

// Has the kernel put in place the memory pages under [data, data + size)
// (their halves on two threads), as writing them would, but without
// writing them. Nothing when it cannot (before Linux 5.14): writing them
// does it then.
void fault_in_in_two(char* data, std::size_t size) {
  const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto from = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (from + page - 1) & ~(page - 1);
  const std::uintptr_t end = (from + size) & ~(page - 1);
  if (begin >= end) return;
  const std::uintptr_t middle = std::max(begin, (begin + (end - begin) / 2) & ~(page - 1));
  const auto fault_in = [](std::uintptr_t at, std::uintptr_t to) {
#ifdef MADV_POPULATE_WRITE
    if (at < to) ::madvise(reinterpret_cast<void*>(at), to - at, MADV_POPULATE_WRITE);
#endif
  };
  side_by_side([&] { fault_in(begin, middle); }, [&] { fault_in(middle, end); });
}

// Reads the bytes [from, expected) of the regular file `file` into
// data[from, expected), its two halves on two threads, as far as the file
// reaches: the size read. A file that ends early ends there.
std::size_t read_in_two(int file, const std::string& name, char* data, std::size_t from, std::size_t expected) {
  if (expected <= from) return from;
  const std::size_t middle = from + (expected - from) / 2;
  ssize_t got[2] = {0, 0};
  int error[2] = {0, 0};
  const auto read_part = [&](int part, std::size_t begin, std::size_t end) {
    got[part] = read_at(file, data + begin, end - begin, static_cast<off_t>(begin));
    if (got[part] < 0) error[part] = errno;
  };
  side_by_side([&] { read_part(0, from, middle); }, [&] { read_part(1, middle, expected); });
  for (const int number : error) {
    if (number != 0) throw file_error("read", name, number);
  }
  // A file cut short meanwhile ends where the first part found its end.
  const std::size_t size = static_cast<std::size_t>(got[0]) < middle - from
                               ? from + static_cast<std::size_t>(got[0])
                               : middle + static_cast<std::size_t>(got[1]);
  // Reading goes on from there, for a file that grew.
  if (::lseek(file, static_cast<off_t>(size), SEEK_SET) < 0) throw file_error("read", name, errno);
  return size;
}

}  // namespace

FileDescriptor open_file(const std::string& name) {
  FileDescriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) throw file_error("open", name, errno);
  return file;
}

FileDescriptor open_input(const std::string& name) {
  FileDescriptor file = open_file(name);
  struct stat info;
  if (::fstat(file.get(), &info) != 0) throw file_error("open", name, errno);
  if (S_ISDIR(info.st_mode)) throw file_error("open", name, EISDIR);
  return file;
}

std::string read_file(const std::string& name, bool regular_only) {
  return read_file(open_file(name), name, regular_only);
}

std::string read_file(FileDescriptor file, const std::string& name, bool regular_only) {
  // A file that fits this buffer is read without asking its size: it is
  // known once a read finds the end, and the string made to fit. Only a
  // larger one costs the question, and a copy of this much.
  char start[1 << 16];
  std::size_t started = 0;
  while (!regular_only && started < sizeof start) {
    const ssize_t got = read_some(file.get(), start + started, sizeof start - started);
    if (got < 0) throw file_error("read", name, errno);
    if (got == 0) return std::string(start, started);
    started += static_cast<std::size_t>(got);
  }
  struct stat info;
  const bool known = ::fstat(file.get(), &info) == 0;
  if (regular_only && !(known && S_ISREG(info.st_mode)))
    throw file_error("open", name, known ? EINVAL : errno);
  // One byte more than a regular file holds, so that its end is seen
  // without growing (and copying) the buffer.
  const bool regular = known && S_ISREG(info.st_mode);
  std::string bytes;
  bytes.reserve(regular ? std::max(static_cast<std::size_t>(info.st_size), started) + 1 : std::size_t{1} << 17);
  prefer_huge_pages(bytes.data(), bytes.capacity());
  const bool in_two = regular && bytes.capacity() >= kReadInTwoFrom;
  if (in_two) fault_in_in_two(bytes.data(), bytes.capacity());
  bytes.assign(start, started);
  bytes.resize(bytes.capacity());
  std::size_t size = started;
  if (in_two) size = read_in_two(file.get(), name, bytes.data(), started, static_cast<std::size_t>(info.st_size));
  for (;;) {
    if (size == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t got = read_some(file.get(), bytes.data() + size, bytes.size() - size);
    if (got < 0) throw file_error("read", name, errno);
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  bytes.resize(size);
  return bytes;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> file_identity(const std::string& name) {
  struct stat info;
  if (::stat(name.c_str(), &info) != 0) return std::nullopt;
  return std::pair<std::uint64_t, std::uint64_t>(info.st_dev, info.st_ino);
}

bool same_file(const std::string& a, const std::string& b) {
  if (a == b) return true;
  const auto a_identity = file_identity(a);
  return a_identity && a_identity == file_identity(b);
}

namespace {

// The name a chain of symbolic links starting at `name` ends on (which may
// not exist yet); `name` itself when it is no link. Gives up after as many
// links as the system follows, leaving the name for open() to refuse.
std::string follow_links(std::string name) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return name;
    std::string link(static_cast<std::size_t>(info.st_size) + 1, '\0');
    const ssize_t length = ::readlink(name.c_str(), link.data(), link.size());
    if (length < 0 || static_cast<std::size_t>(length) >= link.size()) return name;
    link.resize(static_cast<std::size_t>(length));
    if (link.empty() || link[0] == '/') {
      name = link;
    } else {
      const std::size_t slash = name.rfind('/');
      name = (slash == std::string::npos ? std::string() : name.substr(0, slash + 1)) + link;
    }
  }
  return name;
}

}  // namespace

OutputFile::OutputFile(std::string target, Naming naming) : target_(std::move(target)), file_(-1) {
  struct stat info;
  if (naming == Naming::kUser) {
    const bool exists = ::stat(target_.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
      file_.reset(::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
      if (file_.get() < 0) throw file_error("create", target_, errno);
      return;
    }
    destination_ = follow_links(target_);
    create_beside(destination_, exists && S_ISREG(info.st_mode) ? &info : nullptr, true);
  } else {
    destination_ = target_;
    bool missing;
    bool regular;
    if (hinted_look.target != nullptr && *hinted_look.target == target_) {
      info.st_mode = hinted_look.mode;
      missing = hinted_look.mode == 0;
      regular = S_ISREG(info.st_mode);
    } else {
      const bool found = ::lstat(destination_.c_str(), &info) == 0;
      missing = !found && errno == ENOENT;
      regular = found && S_ISREG(info.st_mode);
    }
    if (missing && create_unnamed()) return;
    create_beside(destination_, regular ? &info : nullptr, false);
  }
}

// Why a file without a name (O_TMPFILE) for a name nothing holds: it needs
// no name of its own, so that the folder is searched and changed once, when
// commit() links it in, instead of for a create, a rename and a removal; a
// signal or a failure leaves nothing to remove. Made like the named file
// would be: the same folder, permission bits 0666 less the umask (and the
// folder's default ACL), readable so that its bytes can be copied should
// the link fail. False when the folder refuses (its file system, an older
// system) or fails: the named file is then made, and reports a failure in
// its own words.
bool OutputFile::create_unnamed() {
#ifdef O_TMPFILE
  const std::size_t slash = destination_.rfind('/');
  thread_local std::string folder;
  if (slash == std::string::npos) {
    folder.assign(1, '.');
  } else {
    folder.assign(destination_, 0, slash + 1);
  }
  if (folder == unnamed_refused) return false;
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) unnamed_refused = folder;
    return false;
  }
  file_.reset(fd);
  unnamed_ = true;
  return true;
#else
  return false;
#endif
}

// Makes the new file beside `destination`, with the permission bits of
// `replaced` when it is given (and, with `keep_owner`, its owner and group
// where the process may set them).
void OutputFile::create_beside(const std::string& destination, const struct stat* replaced, bool keep_owner) {
  const std::size_t slash = destination.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : destination.substr(0, slash + 1);
  // With the umask known, the new file is made with the replaced file's
  // bits, and needs no change of mode when the umask leaves them all.
  const int mask = replaced != nullptr ? hinted_umask.load() : -1;
  const mode_t mode = mask >= 0 ? replaced->st_mode & 0777 : 0666;
  const std::string prefix = folder + ".kernova-" + std::to_string(process_id()) + "-";
  while (file_.get() < 0) {
    temporary_ = prefix + std::to_string(temporary_count++) + ".tmp";
    // Listed before it exists, so that no moment leaves it unlisted.
    listing_.list(temporary_);
    file_.reset(::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (file_.get() < 0 && errno != EEXIST) {
      const int error_number = errno;
      listing_.release();
      temporary_.clear();
      throw file_error("create", target_, error_number);
    }
  }
  if (replaced != nullptr) {
    replaces_file_ = true;
    if (keep_owner && ::fchown(file_.get(), replaced->st_uid, replaced->st_gid) != 0 &&
        ::fchown(file_.get(), static_cast<uid_t>(-1), replaced->st_gid) != 0) {
      // Neither owner nor group is ours to give: the file stays the run's.
    }
    // A change of owner clears the set-user and set-group bits, which the
    // mode given to open() never holds: those always take an fchmod.
    const mode_t wanted = replaced->st_mode & 07777;
    const bool as_wanted = mask >= 0 && (mode & ~static_cast<mode_t>(mask)) == wanted;
    if (!as_wanted && ::fchmod(file_.get(), wanted) != 0) fail("create", errno);
  }
}

OutputFile::~OutputFile() {
  if (!done_) discard();
}

void OutputFile::discard() {
  done_ = true;
  unnamed_ = false;
  if (file_.get() >= 0) file_.close();
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  listing_.release();
}

void OutputFile::fail(const char* action, int error_number) {
  discard();
  throw file_error(action, target_, error_number);
}

void OutputFile::write(std::string_view bytes) {
  if (!write_all(file_.get(), bytes)) fail("write", errno);
}

void OutputFile::commit() {
  if (unnamed_) {
    if (link_unnamed()) {
      // On the file systems that make files without names, a close reports
      // no failure a write did not; should one come, the name just made
      // goes again, checked to be still this file's.
      struct stat mine;
      const bool known = ::fstat(file_.get(), &mine) == 0;
      if (!file_.close()) {
        const int error_number = errno;
        struct stat linked;
        if (known && ::lstat(destination_.c_str(), &linked) == 0 && linked.st_dev == mine.st_dev &&
            linked.st_ino == mine.st_ino) {
          ::unlink(destination_.c_str());
        }
        fail("write", error_number);
      }
      done_ = true;
      return;
    }
    name_after_all();
  }
  if (!file_.close()) fail("write", errno);
  if (!temporary_.empty() && !(replaces_file_ && exchange()) &&
      ::rename(temporary_.c_str(), destination_.c_str()) != 0) {
    fail("create", errno);
  }
  listing_.release();
  done_ = true;
}

// Gives the file without a name the destination's name; false when that
// fails for any reason (the name taken meanwhile, no way to link here).
bool OutputFile::link_unnamed() {
  const int way = linking_way.load(std::memory_order_relaxed);
  if (way != 2) {
    if (::linkat(file_.get(), "", AT_FDCWD, destination_.c_str(), AT_EMPTY_PATH) == 0) {
      if (way == 0) linking_way.store(1, std::memory_order_relaxed);
      return true;
    }
    // Refused to the process (ENOENT from older systems, EPERM), or failed:
    // only a success through /proc tells the two apart.
    if (way == 1 || (errno != ENOENT && errno != EPERM)) return false;
  }
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", file_.get());
  if (::linkat(AT_FDCWD, link, AT_FDCWD, destination_.c_str(), AT_SYMLINK_FOLLOW) != 0) return false;
  linking_way.store(2, std::memory_order_relaxed);
  return true;
}

// When the file without a name cannot take the destination's (something
// took it since, or this system cannot link such a file): what holds the
// name now is looked at as the constructor would have, a named file made
// for it, and the bytes copied there, to be put in place the usual way.
void OutputFile::name_after_all() {
  FileDescriptor unnamed(file_.release());
  unnamed_ = false;
  struct stat info;
  const bool regular = ::lstat(destination_.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  create_beside(destination_, regular ? &info : nullptr, false);
  char buffer[1 << 16];
  for (off_t offset = 0;;) {
    const ssize_t got = read_at(unnamed.get(), buffer, sizeof buffer, offset);
    if (got < 0) fail("write", errno);
    if (got == 0) break;
    write(std::string_view(buffer, static_cast<std::size_t>(got)));
    offset += got;
  }
}

// Why not rename() over the file: a rename that replaces a file makes some
// file systems (ext4) start writing the new file's data out and free the
// old file's blocks while the folder stays locked, so that runs writing
// into one folder wait for each other's disk. Swapping the two names and
// then removing the old file at the new file's former name does neither
// under the folder's lock; the name shows the old file or the new one at
// every moment, as with rename(). The temporary name stays listed until
// the old file is gone, so that a signal removes it there.
bool OutputFile::exchange() {
#ifdef RENAME_EXCHANGE
  if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, destination_.c_str(), RENAME_EXCHANGE) != 0) {
    return false;  // no such swap here (or nothing to swap with): rename() does it
  }
  if (Remover* remover = background_remover.load(std::memory_order_acquire); remover != nullptr) {
    struct stat swapped;
    if (::lstat(temporary_.c_str(), &swapped) == 0 && !S_ISDIR(swapped.st_mode) &&
        remover->take(temporary_)) {
      return true;
    }
  }
  if (::unlink(temporary_.c_str()) == 0) return true;
  // What took the place of the file was not one (a folder): swapped back,
  // rename() then fails as it would have.
  ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, destination_.c_str(), RENAME_EXCHANGE);
#endif
  return false;
}

UmaskHint::UmaskHint() { hinted_umask.store(read_umask()); }

UmaskHint::~UmaskHint() { hinted_umask.store(-1); }

BackgroundRemoval::BackgroundRemoval() {
  try {
    remover_ = std::make_unique<Remover>();
  } catch (const std::system_error&) {
    return;  // no thread to be had: each file is removed where it is replaced
  }
  background_remover.store(remover_.get(), std::memory_order_release);
}

BackgroundRemoval::~BackgroundRemoval() { background_remover.store(nullptr, std::memory_order_release); }

TargetHint::TargetHint(const std::string& target, mode_t mode) { hinted_look = {&target, mode}; }

TargetHint::~TargetHint() { hinted_look = {}; }

void write_file(const std::string& name, std::string_view bytes, Naming naming) {
  OutputFile file(name, naming);
  file.write(bytes);
  file.commit();
}

void CrLfJoiner::join(std::string_view piece, std::string& out) {
  std::size_t i = 0;
  if (held_cr_ && !piece.empty()) {
    held_cr_ = false;
    if (piece[0] == '\n') {
      out += '\n';
      i = 1;
    } else {
      out += '\r';
    }
  }
  while (i < piece.size()) {
    const void* cr = std::memchr(piece.data() + i, '\r', piece.size() - i);
    const std::size_t end =
        cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - piece.data()) : piece.size();
    out.append(piece.substr(i, end - i));
    if (end == piece.size()) break;
    if (end + 1 == piece.size()) {
      held_cr_ = true;
      break;
    }
    if (piece[end + 1] == '\n') {
      out += '\n';
      i = end + 2;
    } else {
      out += '\r';
      i = end + 1;
    }
  }
}

std::string_view CrLfJoiner::joined(std::string_view piece, std::string& scratch) {
  if (!held_cr_ && (piece.empty() || std::memchr(piece.data(), '\r', piece.size()) == nullptr)) return piece;
  scratch.clear();
  join(piece, scratch);
  return scratch;
}

void CrLfJoiner::finish(std::string& out) {
  if (held_cr_) out += '\r';
  held_cr_ = false;
}

void join_crlf(std::string_view text, std::string& out) {
  out.reserve(out.size() + text.size());
  CrLfJoiner joiner;
  joiner.join(text, out);
  joiner.finish(out);
}

std::string replace_extension(std::string_view name, std::string_view extension, std::string_view prefix) {
  const std::size_t slash = name.rfind('/');
  const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  std::string_view last = name.substr(start);
  last = last.substr(0, std::min(last.rfind('.'), last.size()));
  std::string out(name.substr(0, start));
  out += prefix;
  out += last;
  out += extension;
  return out;
}

}  // namespace kernova::base
