// The files a `kernova summarize` run reads: a --files-from list, and
// --each's folders turned into the files below them.
#ifndef KERNOVA_FRONTEND_INPUT_FILES_H_
#define KERNOVA_FRONTEND_INPUT_FILES_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kernova::frontend {

// The names in a --files-from list, in order: each ends with a line end
// (a CR right before the LF is not part of the name: lists written on
// Windows work), or with a NUL byte when `null_separated` (then every other
// byte is part of a name, as `find -print0` writes them). The last name
// needs no end; empty names are skipped.
std::vector<std::string> parse_file_list(std::string_view bytes, bool null_separated);

// The last part of the path `name`, what std::filesystem::path's
// filename() gives on a POSIX system: what follows its last '/', empty
// when it ends with one.
std::string_view file_name_of(std::string_view name);

// What tells two names of one file apart from names of two files.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// One input of --each.
struct EachInput {
  std::string name;  // the name it is read by
  // Where its summary goes below --output-dir: the path below the folder
  // named for a file found there, else the file's own name.
  std::string below;
  // Its identity, when each_inputs already looked the name up (a name
  // given as it is, not one found in a folder) and it exists.
  std::optional<FileIdentity> identity;
  // For a file found in a folder's walk: bit k set when the walk found
  // nothing at the name beside it that its summary with the extension
  // WalkSkips::extensions[k] takes (base::replace_extension of `name`).
  // 0, nothing known, for a name given as it is.
  std::uint32_t summaries_free = 0;
};

// What a folder's walk leaves out.
struct WalkSkips {
  // Files whose name ends with one of these: the summaries --each writes
  // (at most 32).
  std::span<const std::string_view> extensions;
  // This folder (by identity) and what it holds: --output-dir, if given.
  std::string folder;
};

// Every name of `names` as an input of --each; a folder gives instead
// every regular file below it (through links to files; links to folders
// are not followed), in byte order of their paths below it, but for names
// starting with '.' (hidden files and folders, and the temporary files of
// a run) and what `skips` says. A name that is not a folder is taken as it
// is, to fail later if it cannot be read. Throws Failure
// ("kernova: can not read FOLDER: REASON\n") when a folder cannot be read.
// The names are looked up on up to `threads` threads; the result does not
// depend on how many.
std::vector<EachInput> each_inputs(const std::vector<std::string>& names, const WalkSkips& skips,
                                   unsigned threads = 1);

}  // namespace kernova::frontend

#endif  // KERNOVA_FRONTEND_INPUT_FILES_H_
