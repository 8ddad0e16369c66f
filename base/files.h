// Files as every program of the project uses them: whole-file reading, the
// one way an output file is written, the same-file test, CR LF joining and
// output names. Failures throw kernova::Error with the action, the file's
// name and the system's reason apart (base/error.h).
#ifndef KERNOVA_BASE_FILES_H_
#define KERNOVA_BASE_FILES_H_

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/cleanup.h"
#include "base/posix_file.h"

struct stat;

namespace kernova::base {

// Opens `name` for reading, whatever it is. Throws Error("open", name,
// reason) when it cannot be opened.
FileDescriptor open_file(const std::string& name);

// The same for a file that must not be a folder.
FileDescriptor open_input(const std::string& name);

// All the bytes of the file `name`. With `regular_only`, anything but a
// regular file (a folder, a pipe, a device) fails to open. Throws
// Error("open" or "read", name, reason).
std::string read_file(const std::string& name, bool regular_only = false);

// The same for the file `file`, open for reading at its start; `name` is
// the name errors give.
std::string read_file(FileDescriptor file, const std::string& name, bool regular_only = false);

// The device and inode numbers of the file `name` names (through links),
// equal for two names of one file; nothing when it cannot be looked up.
std::optional<std::pair<std::uint64_t, std::uint64_t>> file_identity(const std::string& name);

// True when `a` and `b` are one name, or name one file (through links).
bool same_file(const std::string& a, const std::string& b);

// Who chose an output's name, which decides what happens to whatever holds
// the name already.
enum class Naming {
  // The program made the name up (NAME.seg, NAME.sum, a marker): the file
  // is created new, never through a link, a pipe or a device, and renamed
  // over whatever held the name (a regular file keeps its permission bits).
  kProgram,
  // The user typed it (`-o FILE`): a link is followed and its target
  // treated so, the link staying; a regular file (or nothing) is replaced
  // by rename, keeping its permission bits, owner and group where the
  // process may set them; anything else (a pipe, a device) is opened and
  // written in place, as the shell's redirection does.
  kUser,
};

// An output file that appears whole or not at all. The bytes go to a new
// file beside the target (same folder, a name no other writer uses), which
// commit() renames to the target; a writer destroyed before commit(), or
// a signal (base/cleanup.h), removes it, and the target stays as it was.
// When nothing holds a name the program chose, the new file has no name at
// all until commit() gives it the target's (where the folder's file system
// makes such files); should something take the name meanwhile, the file is
// put in place as if it had been there from the start.
class OutputFile {
 public:
  // Throws Error("create", target, reason) when the new file cannot be made.
  explicit OutputFile(std::string target, Naming naming = Naming::kProgram);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Appends `bytes`. Throws Error("write", target, reason).
  void write(std::string_view bytes);

  // Finishes the file and puts it in place. Throws Error("write", ...)
  // when the bytes could not all be stored, Error("create", ...) when the
  // file cannot take the target's name.
  void commit();

 private:
  [[noreturn]] void fail(const char* action, int error_number);
  void discard();
  bool create_unnamed();
  void create_beside(const std::string& destination, const struct stat* replaced, bool keep_owner);
  bool link_unnamed();
  void name_after_all();
  bool exchange();

  std::string target_;          // the name as given, for messages
  std::string destination_;     // what the new file is renamed to
  std::string temporary_;       // empty when writing into the target directly
  bool unnamed_ = false;        // the file has no name until commit() links it
  bool replaces_file_ = false;  // a regular file held the destination's name
  RemovalListing listing_;
  FileDescriptor file_;
  bool done_ = false;
};

// While one lives, the OutputFiles of the process take the umask it read
// when made as the process's umask (from /proc/self/status; without it,
// nothing is assumed): a file that replaces another is then made with the
// other's permission bits at once, and changes its mode afterwards only
// when the umask took some of them away. The process must not change its
// umask meanwhile. Not nested.
class UmaskHint {
 public:
  UmaskHint();
  ~UmaskHint();
  UmaskHint(const UmaskHint&) = delete;
  UmaskHint& operator=(const UmaskHint&) = delete;
};

// While one lives, an OutputFile of Naming::kProgram that this thread makes
// for exactly `target` takes what a look at the name (lstat) found a moment
// before for its own look: nothing (`mode` 0), or a regular file of st_mode
// `mode`. For a caller that looked at every name already (to check them)
// before making the files. A look gone stale does no harm beyond the
// permission bits: a name found free but taken meanwhile is dealt with as
// OutputFile says, and what holds a name is replaced as Naming::kProgram
// says whatever it has become. Not nested; `target` must outlive it.
class TargetHint {
 public:
  TargetHint(const std::string& target, mode_t mode);
  ~TargetHint();
  TargetHint(const TargetHint&) = delete;
  TargetHint& operator=(const TargetHint&) = delete;
};

// While one lives, the file an OutputFile of the process replaces is
// removed on a thread of its own once the new one is in place, so that
// freeing its space (which some file systems make wait for the disk, as
// with online discard) overlaps the work; up to a bound, past which the
// OutputFile removes it itself. Until removed it keeps the hidden name it
// was given, and a signal removes it like a file being made. Its end
// waits for every removal. Made before, and ended after, the threads that
// make OutputFiles meanwhile. Not nested.
class Remover;
class BackgroundRemoval {
 public:
  BackgroundRemoval();
  ~BackgroundRemoval();
  BackgroundRemoval(const BackgroundRemoval&) = delete;
  BackgroundRemoval& operator=(const BackgroundRemoval&) = delete;

 private:
  std::unique_ptr<Remover> remover_;
};

// Makes the file `name` hold `bytes`, through an OutputFile.
void write_file(const std::string& name, std::string_view bytes, Naming naming = Naming::kProgram);

// Turns each CR LF pair into one '\n' in text that comes in pieces of any
// size; a lone CR stays. A CR at the end of a piece is held back until the
// next byte is known.
class CrLfJoiner {
 public:
  // Appends `piece`, joined, to `out`.
  void join(std::string_view piece, std::string& out);
  // The same, without a copy when it can: `piece` itself when it holds no
  // CR and none is held back, else its joined bytes in `scratch` (emptied
  // first). The view lasts as long as `piece` or `scratch`.
  std::string_view joined(std::string_view piece, std::string& scratch);
  // Ends the text: appends a CR still held back.
  void finish(std::string& out);

 private:
  bool held_cr_ = false;
};

// The whole of `text` with its CR LF pairs joined, appended to `out`.
void join_crlf(std::string_view text, std::string& out);

// `name` with the final path component's last extension (from its last
// '.') replaced by `extension`, and `prefix` put in front of that
// component. The folder part stays as typed.
std::string replace_extension(std::string_view name, std::string_view extension,
                              std::string_view prefix = {});

}  // namespace kernova::base

#endif  // KERNOVA_BASE_FILES_H_
