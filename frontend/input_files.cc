#include "frontend/input_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/files.h"
#include "frontend/io.h"
#include "frontend/parallel.h"

namespace kernova::frontend {
namespace {

namespace fs = std::filesystem;

Failure walk_failure(const fs::path& folder, const std::error_code& error) {
  return Failure("kernova: can not read " + folder.string() + ": " + error.message() + "\n");
}

bool same_folder(const fs::path& path, const struct stat& folder) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && info.st_dev == folder.st_dev && info.st_ino == folder.st_ino;
}

// Whether `name` ends as one of the summaries do.
bool named_as_summary(std::string_view name, std::span<const std::string_view> extensions) {
  return std::any_of(extensions.begin(), extensions.end(),
                     [&name](std::string_view extension) { return name.ends_with(extension); });
}

// What the walk of a folder found.
struct Walk {
  std::vector<std::string> below;  // the regular files, as paths below it, sorted
  // Whether each file's path is the folder's name, a separator unless it
  // ends with one, and its path below: the name it is read by.
  bool joined = true;
  // The paths of everything found whose name ends as a summary's does
  // (whatever it is, hidden or not), sorted: the only names a summary of
  // one of the files can clash with.
  std::vector<std::string> summary_names;
};

Walk files_below(const fs::path& folder, const WalkSkips& skips) {
  struct stat skipped_folder;
  const bool skip_folder = !skips.folder.empty() && ::stat(skips.folder.c_str(), &skipped_folder) == 0;
  Walk walked;
  std::vector<std::string>& found = walked.below;
  std::error_code error;
  fs::recursive_directory_iterator walk(folder, error);
  if (error) throw walk_failure(folder, error);
  // The walk's paths are the folder's path, a separator unless it ends
  // with one, and the path below it: the part below is cut from the
  // string, which costs far less than working it out element by element
  // (checked against that on the first file, and done so when they differ).
  const std::size_t below_start =
      folder.native().size() + (folder.native().empty() || folder.native().back() == '/' ? 0 : 1);
  std::optional<bool> cut_agrees;
  for (; walk != fs::recursive_directory_iterator(); walk.increment(error)) {
    if (error) throw walk_failure(folder, error);
    const fs::directory_entry& entry = *walk;
    const std::string& path = entry.path().native();
    // A directory entry's name holds no '/'.
    const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
    const bool hidden = name.starts_with('.');
    const bool summary = named_as_summary(name, skips.extensions);
    if (summary) walked.summary_names.push_back(path);
    if (entry.is_directory(error) && !entry.is_symlink(error)) {
      if (hidden || (skip_folder && same_folder(entry.path(), skipped_folder)))
        walk.disable_recursion_pending();
      continue;
    }
    if (hidden || !entry.is_regular_file(error) || summary) continue;
    if (!cut_agrees) {
      std::string below = entry.path().lexically_relative(folder).string();
      cut_agrees = path.size() > below_start && std::string_view(path).substr(below_start) == below;
      found.push_back(std::move(below));
    } else if (*cut_agrees) {
      found.push_back(path.substr(below_start));
    } else {
      found.push_back(entry.path().lexically_relative(folder).string());
    }
  }
  if (error) throw walk_failure(folder, error);
  std::sort(found.begin(), found.end());
  std::sort(walked.summary_names.begin(), walked.summary_names.end());
  walked.joined = cut_agrees.value_or(true);
  return walked;
}

// EachInput::summaries_free of the file `name` of a folder whose walk
// found the summary names `taken` (sorted).
std::uint32_t summaries_free(const std::string& name, const std::vector<std::string>& taken,
                             std::span<const std::string_view> extensions, std::string& scratch) {
  std::uint32_t free = 0;
  for (std::size_t k = 0; k < extensions.size() && k < 32; ++k) {
    bool found = false;
    if (!taken.empty()) {
      scratch = base::replace_extension(name, extensions[k]);
      found = std::binary_search(taken.begin(), taken.end(), scratch);
    }
    if (!found) free |= std::uint32_t{1} << k;
  }
  return free;
}

}  // namespace

std::vector<std::string> parse_file_list(std::string_view bytes, bool null_separated) {
  std::vector<std::string> names;
  const char end = null_separated ? '\0' : '\n';
  while (!bytes.empty()) {
    std::size_t stop = bytes.find(end);
    std::string_view name = bytes.substr(0, stop);
    bytes.remove_prefix(stop == std::string_view::npos ? bytes.size() : stop + 1);
    if (!null_separated && stop != std::string_view::npos && name.ends_with('\r')) name.remove_suffix(1);
    if (!name.empty()) names.emplace_back(name);
  }
  return names;
}

std::string_view file_name_of(std::string_view name) {
  // Cut from the string: a path object for each of many names costs far
  // more than the name's bytes.
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

std::vector<EachInput> each_inputs(const std::vector<std::string>& names, const WalkSkips& skips,
                                   unsigned threads) {
  // One look at each name tells a folder, and gives a file's identity for
  // the checks that follow. The looks are path lookups in the kernel, most
  // of the time a run spends before its first summary: they are shared
  // among the threads, and only the walks of the folders found are done in
  // order, here.
  struct Look {
    bool exists = false;
    bool folder = false;
    FileIdentity identity;
  };
  std::vector<Look> looks(names.size());
  for_each_block(names.size(), threads, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      struct stat info;
      if (::stat(names[i].c_str(), &info) == 0) looks[i] = {true, S_ISDIR(info.st_mode), {info.st_dev, info.st_ino}};
    }
  });
  std::vector<EachInput> inputs;
  inputs.reserve(names.size());
  for (std::size_t n = 0; n < names.size(); ++n) {
    const std::string& name = names[n];
    const Look& look = looks[n];
    if (!look.folder) {
      std::optional<FileIdentity> identity;
      if (look.exists) identity = look.identity;
      inputs.push_back({name, std::string(file_name_of(name)), identity});
      continue;
    }
    // The folder's name joined to the name below it as fs::path's '/'
    // would: a separator unless the name ends with one.
    const std::string folder = name.back() == '/' ? name : name + '/';
    Walk walked = files_below(name, skips);
    std::string scratch;
    for (std::string& below : walked.below) {
      std::string path = folder + below;
      // Known only when the name read by is the path the walk gave.
      const std::uint32_t free =
          walked.joined ? summaries_free(path, walked.summary_names, skips.extensions, scratch) : 0;
      inputs.push_back({std::move(path), std::move(below), std::nullopt, free});
    }
  }
  return inputs;
}

}  // namespace kernova::frontend
