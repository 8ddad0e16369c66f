#include "base/mapped_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "base/files.h"

namespace kernova::base {
namespace {

// A mapping watched for bus errors: reading a page of a mapped file past
// its end (the file shrank) or one the system failed to read raises one.
struct Guard {
  std::atomic<bool> taken{false};
  std::atomic<std::uintptr_t> begin{0};  // 0: nothing watched
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> changed{false};
};

constexpr std::size_t kGuards = 64;
Guard guards[kGuards];
std::uintptr_t page_size = 4096;
struct sigaction previous_action;
bool installed = false;

// Lock-free atomics are all a signal handler may touch.
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

void on_bus_error(int signal, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  // Only a fault (not a signal another process or raise() sent) has an
  // address to look at.
  for (Guard& guard : guards) {
    if (info->si_code <= 0) break;
    const std::uintptr_t begin = guard.begin.load(std::memory_order_acquire);
    const std::uintptr_t end = guard.end.load(std::memory_order_acquire);
    if (begin == 0 || address < begin || address >= end) continue;
    // The rest of the mapping becomes pages of zeros (each read then
    // finds bytes there, whatever the file holds now), and the owner is
    // told. The read that failed is made again on return, and succeeds.
    const std::uintptr_t from = address & ~(page_size - 1);
    const std::uintptr_t to = (end + page_size - 1) & ~(page_size - 1);
    if (::mmap(reinterpret_cast<void*>(from), to - from, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
               0) != MAP_FAILED) {
      guard.changed.store(true, std::memory_order_release);
      return;
    }
    break;
  }
  // Not a mapped file's page: what the signal did before.
  if ((previous_action.sa_flags & SA_SIGINFO) != 0) {
    previous_action.sa_sigaction(signal, info, context);
    return;
  }
  if (previous_action.sa_handler != SIG_DFL && previous_action.sa_handler != SIG_IGN) {
    previous_action.sa_handler(signal);
    return;
  }
  // Sent again, it ends the program as it would have (on return, as the
  // signal is blocked until then; a fault would come again anyway).
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigemptyset(&fallback.sa_mask);
  ::sigaction(SIGBUS, &fallback, nullptr);
  ::raise(SIGBUS);
}

bool install_handler() {
  static std::once_flag once;
  std::call_once(once, [] {
    const long size = ::sysconf(_SC_PAGESIZE);
    if (size > 0) page_size = static_cast<std::uintptr_t>(size);
    struct sigaction action {};
    action.sa_sigaction = on_bus_error;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    ::sigemptyset(&action.sa_mask);
    installed = ::sigaction(SIGBUS, &action, &previous_action) == 0;
  });
  return installed;
}

// A free guard, taken; kGuards when none is free.
std::size_t take_guard() {
  for (std::size_t k = 0; k < kGuards; ++k) {
    bool free = false;
    if (guards[k].taken.compare_exchange_strong(free, true, std::memory_order_acq_rel)) return k;
  }
  return kGuards;
}

void give_back(std::size_t k) {
  guards[k].end.store(0, std::memory_order_release);
  guards[k].changed.store(false, std::memory_order_release);
  guards[k].taken.store(false, std::memory_order_release);
}

}  // namespace

std::optional<MappedFile> MappedFile::map(const std::string& name, std::size_t from_bytes) {
  FileDescriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return std::nullopt;
  return map(file, name, from_bytes);
}

std::optional<MappedFile> MappedFile::map(FileDescriptor& file, const std::string& name,
                                          std::size_t from_bytes) {
  struct stat info;
  const bool fits = ::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
                    static_cast<std::uint64_t>(info.st_size) >= from_bytes;
  if (!fits || !install_handler()) return std::nullopt;
  const auto size = static_cast<std::size_t>(info.st_size);
  const std::size_t guard = take_guard();
  if (guard == kGuards) return std::nullopt;
  void* const data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.get(), 0);
  if (data == MAP_FAILED) {
    give_back(guard);
    return std::nullopt;
  }
  guards[guard].end.store(reinterpret_cast<std::uintptr_t>(data) + size, std::memory_order_release);
  guards[guard].begin.store(reinterpret_cast<std::uintptr_t>(data), std::memory_order_release);
  // A file that changed size since it was looked at is read instead.
  const bool same = ::fstat(file.get(), &info) == 0 && static_cast<std::uint64_t>(info.st_size) == size;
  MappedFile mapped(static_cast<const char*>(data), size, guard, FileDescriptor(-1), name);
  if (!same) return std::nullopt;
  mapped.file_.reset(file.release());
  return mapped;
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(other.data_),
      size_(other.size_),
      guard_(other.guard_),
      changed_(other.changed_),
      file_(std::move(other.file_)),
      name_(std::move(other.name_)) {
  other.data_ = nullptr;
  other.size_ = 0;
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    unmap();
    data_ = other.data_;
    size_ = other.size_;
    guard_ = other.guard_;
    changed_ = other.changed_;
    file_.reset(other.file_.release());
    name_ = std::move(other.name_);
    other.data_ = nullptr;
    other.size_ = 0;
  }
  return *this;
}

std::string MappedFile::read_instead() {
  FileDescriptor file(file_.release());
  const std::string name = std::move(name_);
  unmap();
  return read_file(std::move(file), name);
}

bool MappedFile::changed() const {
  return data_ != nullptr ? guards[guard_].changed.load(std::memory_order_acquire) : changed_;
}

bool MappedFile::unmap() {
  file_.reset(-1);
  if (data_ == nullptr) return changed_;
  Guard& guard = guards[guard_];
  // Unwatched first: the pages are not read any more.
  guard.begin.store(0, std::memory_order_release);
  changed_ = guard.changed.load(std::memory_order_acquire);
  ::munmap(const_cast<char*>(data_), size_);
  give_back(guard_);
  data_ = nullptr;
  size_ = 0;
  return changed_;
}

}  // namespace kernova::base
