#include "frontend/text_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "base/files.h"
#include "base/side_by_side.h"
#include "frontend/formats.h"
#include "frontend/input_files.h"
#include "frontend/io.h"
#include "frontend/jsonl_command.h"
#include "frontend/parallel.h"

namespace kernova::frontend {
namespace {

namespace fs = std::filesystem;

// -v: how the text `index` of `summary`, called `name`, was read.
std::string summary_note(const std::string& name, const api::SummaryWalk& summary, std::size_t index,
                         const api::ReadOptions& asked) {
  return reading_note(name, summary.language, summary.inputs[index], asked, summary.inputs.size() > 1);
}

// Summarizes `texts`, keeping in `kept` what the formats read of them: a
// text's first two bytes (its byte-order mark). The texts are handed over
// to be freed once they are split, and large ones have their sentences
// spooled (api::Spooling), so that the sentences are not held beside the
// texts or the method's tables. HTML shows the text's layout from the
// gaps between sentences, which the walk keeps for it.
api::SummaryWalk summarize_texts(std::vector<api::OwnedText> texts, const SummarizeOptions& options,
                                 std::vector<std::string>& kept) {
  kept.clear();
  for (const api::OwnedText& text : texts) kept.emplace_back(text.view().substr(0, 2));
  const api::Gaps gaps = options.format == OutputFormat::kHtml ? api::Gaps::kKept : api::Gaps::kDropped;
  return api::summarize_walk(std::move(texts), options.summary, api::Spooling{}, gaps);
}

// Summarizes one file into its output file; throws Failure with the
// message for that file. Returns its -v note, or nothing without -v.
// `options_bytes`: options_json() for the format, or empty.
std::string summarize_one(const SummarizeOptions& options, const std::string& input,
                          const std::string& output, std::string_view options_bytes) {
  try {
    std::vector<api::OwnedText> read;
    read.push_back(read_input_text(input, nullptr));
    std::vector<std::string> kept;
    const api::SummaryWalk summary = summarize_texts(std::move(read), options, kept);
    const std::string_view texts[] = {kept[0]};
    const std::string names[] = {input};
    write_summary_to(summary, FormatContext{options, names, texts, std::nullopt, std::nullopt, options_bytes},
                     output, base::Naming::kProgram, nullptr);
    return options.verbose ? summary_note(input, summary, 0, options.summary.read) : std::string();
  } catch (const api::Error& error) {
    throw input_failure(input, error.what());
  } catch (const std::bad_alloc&) {
    throw input_failure(input, "out of memory");
  }
}

// A progress bar on one terminal line, redrawn when the share done grows.
class Progress {
 public:
  Progress(std::FILE* out, std::size_t total) : out_(out), total_(total) {}

  void one_done() {
    if (out_ == nullptr) return;
    std::lock_guard lock(mutex_);
    ++done_;
    const std::size_t width = 40;
    const std::size_t filled = total_ == 0 ? width : done_ * width / total_;
    if (filled == filled_ && done_ != total_) return;
    filled_ = filled;
    std::string bar = "\rkernova: [" + std::string(filled, '#') + std::string(width - filled, '.') + "] " +
                      std::to_string(done_) + "/" + std::to_string(total_);
    if (done_ == total_) bar += '\n';
    std::fputs(bar.c_str(), out_);
    std::fflush(out_);
  }

 private:
  std::FILE* out_;
  std::size_t total_;
  std::mutex mutex_;
  std::size_t done_ = 0;
  std::size_t filled_ = static_cast<std::size_t>(-1);
};

// What a look at a name found: lstat's answer, and for a link stat's.
struct NameLook {
  bool looked = false;  // false: the name was not looked at in advance
  int error = 0;        // lstat's errno; 0 when it found something
  mode_t mode = 0;      // what lstat found
  bool found = false;   // whether the identity below is known
  FileIdentity identity;
};

// Looks at `name` as FileKeys::key does.
NameLook look_at(const std::string& name) {
  NameLook seen;
  seen.looked = true;
  struct stat info;
  if (::lstat(name.c_str(), &info) != 0) {
    seen.error = errno;
    return seen;
  }
  seen.mode = info.st_mode;
  // A link's own look is all the writer needs; its target's identity
  // takes a second look.
  seen.found = !S_ISLNK(info.st_mode) || ::stat(name.c_str(), &info) == 0;
  if (seen.found) seen.identity = {info.st_dev, info.st_ino};
  return seen;
}

// The folder part of `name` as FileKeys::key takes it.
std::string_view folder_of(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return name.substr(0, slash == 0 ? 1 : slash);
}

// look_at() of every name of `names`, on up to `threads` threads, but for
// names whose folder is no folder, which FileKeys::key mostly does not look
// at (the outputs of a run into a new folder): those stay not looked at, as
// do all with one thread, where nothing is gained. A block's names mostly
// share a folder: it is looked up when it differs from the name before's.
std::vector<NameLook> look_at_names(const std::vector<const std::string*>& names, unsigned threads) {
  std::vector<NameLook> looks(names.size());
  if (threads <= 1) return looks;
  for_each_block(names.size(), threads, [&](std::size_t begin, std::size_t end) {
    std::string folder;
    bool folder_found = false;
    try {
      for (std::size_t i = begin; i < end; ++i) {
        const std::string_view here = folder_of(*names[i]);
        if (i == begin || here != folder) {
          folder = here;
          struct stat info;
          folder_found = ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        if (folder_found) looks[i] = look_at(*names[i]);
      }
    } catch (const std::bad_alloc&) {
      // The names left are looked at by FileKeys::key.
    }
  });
  return looks;
}

// What tells two of --each's files apart: the file's identity (device and
// inode) when it exists; else the identity of its folder and its last name,
// or its absolute, normalised path when the folder does not exist either.
struct FileKey {
  std::optional<FileIdentity> identity;
  std::string text;  // when there is no identity: "d" and the folder's, or "p" and the path
};

// Keys, each with the index of the first file that had it.
class KeyIndex {
 public:
  explicit KeyIndex(std::size_t size) { by_identity_.reserve(size); }

  // The index of `key`, or nullptr.
  const std::size_t* find(const FileKey& key) const {
    if (key.identity) {
      const auto at = by_identity_.find(*key.identity);
      return at == by_identity_.end() ? nullptr : &at->second;
    }
    const auto at = by_text_.find(key.text);
    return at == by_text_.end() ? nullptr : &at->second;
  }

  // Adds `key` with `index` unless it is there; returns the index it has
  // and whether it was added.
  std::pair<std::size_t, bool> emplace(FileKey&& key, std::size_t index) {
    if (key.identity) {
      const auto [at, added] = by_identity_.emplace(*key.identity, index);
      return {at->second, added};
    }
    const auto [at, added] = by_text_.emplace(std::move(key.text), index);
    return {at->second, added};
  }

 private:
  struct IdentityHash {
    std::size_t operator()(const FileIdentity& identity) const {
      return std::hash<std::uint64_t>()(identity.inode * 0x9E3779B97F4A7C15ull ^ identity.device);
    }
  };
  struct SameIdentity {
    bool operator()(const FileIdentity& a, const FileIdentity& b) const {
      return a.device == b.device && a.inode == b.inode;
    }
  };
  std::unordered_map<FileIdentity, std::size_t, IdentityHash, SameIdentity> by_identity_;
  std::unordered_map<std::string, std::size_t> by_text_;
};

// Works out FileKeys. A folder is looked up once, however many names it
// holds.
class FileKeys {
 public:
  // The key of `name`; `known` is its identity if already looked up, and
  // `seen` what look_at found at it, if it was looked at in advance.
  // With `look`, what a look at the name itself (lstat) found there, for
  // base::TargetHint: 0 for nothing, a regular file's st_mode, or nothing
  // when it is something else or the name could not be looked at.
  FileKey key(const std::string& name, const std::optional<FileIdentity>& known, const NameLook& seen,
              std::optional<mode_t>* look = nullptr) {
    if (known) return {known, {}};
    const std::size_t slash = name.rfind('/');
    const std::string folder(folder_of(name));
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    // Nothing can be found in a folder already found missing (as the
    // outputs of a run into a new folder are): no need to look.
    if (const auto at = folders_.find(folder); at == folders_.end() || at->second) {
      const NameLook here = seen.looked ? seen : look_at(name);
      if (here.error == 0) {
        if (look != nullptr && S_ISREG(here.mode)) *look = here.mode;
        if (here.found) return {here.identity, {}};
      } else if (look != nullptr && here.error == ENOENT) {
        *look = 0;
      }
    } else if (look != nullptr) {
      *look = 0;
    }
    if (std::string key = in_folder(folder, last); !key.empty()) return {std::nullopt, std::move(key)};
    return {std::nullopt, missing_folder_key(name, folder, last)};
  }

 private:
  // The key of `name`, whose folder is missing, by its absolute,
  // normalised path.
  std::string key_by_path(const std::string& name) {
    std::error_code error;
    fs::path path = fs::weakly_canonical(fs::absolute(name, error), error);
    if (error) path = fs::absolute(name, error).lexically_normal();
    // The normalised path may lead through a folder that exists after all
    // ("a/missing/../x" is "a/x"): then it gets the key "a/x" has.
    if (std::string key = in_folder(path.parent_path().string(), path.filename().string()); !key.empty()) {
      return key;
    }
    std::string key(1, 'p');
    key += path.string();
    return key;
  }

  // key_by_path(name) for `name`, which is `last` in the missing `folder`.
  // All the outputs of a run may go to one folder that does not exist yet,
  // and working out a path looks at each folder above it: a plain last
  // name's key is the same start for every name of the folder, then the
  // name. The first name of a folder is worked out in full, and gives the
  // start when its key ends with the name.
  std::string missing_folder_key(const std::string& name, const std::string& folder, const std::string& last) {
    if (last.empty() || last == "." || last == "..") return key_by_path(name);
    auto [at, added] = missing_folders_.try_emplace(folder);
    if (added) {
      std::string key = key_by_path(name);
      if (key.size() > last.size() + 1 && key.ends_with(last) && key[key.size() - last.size() - 1] == '/') {
        at->second = key.substr(0, key.size() - last.size());
      }
      return key;
    }
    if (!at->second) return key_by_path(name);
    return *at->second + last;
  }

  // `kind`, then the identity's numbers.
  static std::string identity_text(char kind, const FileIdentity& identity) {
    std::string text(1, kind);
    text += std::to_string(identity.device);
    text += ':';
    text += std::to_string(identity.inode);
    return text;
  }

  // The key of the name `last` in `folder`; empty when the folder does not
  // exist or `last` is no plain name.
  std::string in_folder(const std::string& folder, const std::string& last) {
    if (last.empty() || last == "." || last == ".." || folder.empty()) return {};
    auto [at, added] = folders_.try_emplace(folder);
    if (added) {
      struct stat info;
      if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        at->second = FileIdentity{info.st_dev, info.st_ino};
      }
    }
    if (!at->second) return {};
    std::string key = identity_text('d', *at->second);
    key += '/';
    key += last;
    return key;
  }

  std::unordered_map<std::string, std::optional<FileIdentity>> folders_;
  // Missing folders, and the path that names in them start with; nothing
  // for a folder whose names are worked out in full.
  std::unordered_map<std::string, std::optional<std::string>> missing_folders_;
};

// The extension of the file --each writes a summary of each format to.
struct EachExtension {
  OutputFormat format;
  std::string_view extension;
};
constexpr EachExtension kEachExtensions[] = {
    {OutputFormat::kText, ".sum"},
    {OutputFormat::kJson, ".json"},
    {OutputFormat::kTsv, ".tsv"},
    {OutputFormat::kHtml, ".html"}};


// The names named on the command line, then those of the --files-from
// list; no name at all means standard input, unless a list was read.
std::vector<std::string> input_names(const SummarizeOptions& options, std::FILE* in) {
  std::vector<std::string> names = options.files;
  if (!options.files_from.empty()) {
    for (std::string& name : parse_file_list(read_input(options.files_from, in), options.null_separated)) {
      if (name == "-" && (options.each || options.files_from == "-")) {
        const std::string_view why = options.each ? "names '-', but --each cannot read standard input"
                                                  : "names '-', but standard input holds the list";
        throw CommandLineFailure(input_failure(options.files_from, why).what());
      }
      names.push_back(std::move(name));
    }
  } else if (names.empty()) {
    names.push_back("-");
  }
  return names;
}

// Before anything is written: no output of --each is an input or another
// output. Throws CommandLineFailure naming both files. Returns what was
// found at each output's name, as FileKeys::key tells it. The names not
// yet looked at are looked at on up to `threads` threads first; the checks
// then go in order, so that the first clash is the one reported.
// `free` tells the outputs whose names a folder's walk found nothing at:
// those are not looked at again.
std::vector<std::optional<mode_t>> check_each_outputs(const std::vector<EachInput>& inputs,
                                                      const std::vector<std::string>& outputs,
                                                      const std::vector<bool>& free, unsigned threads) {
  std::vector<const std::string*> unknown;
  if (threads > 1) {
    unknown.reserve(inputs.size() + outputs.size());
    for (const EachInput& input : inputs) {
      if (!input.identity) unknown.push_back(&input.name);
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      if (!free[i]) unknown.push_back(&outputs[i]);
    }
  }
  const std::vector<NameLook> seen = look_at_names(unknown, threads);
  std::size_t next_seen = 0;
  const NameLook not_seen;
  const auto seen_at = [&](bool looked_up) -> const NameLook& {
    return looked_up && next_seen < seen.size() ? seen[next_seen++] : not_seen;
  };
  NameLook nothing_there;
  nothing_there.looked = true;
  nothing_there.error = ENOENT;

  FileKeys keys;
  KeyIndex read(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    read.emplace(keys.key(inputs[i].name, inputs[i].identity, seen_at(!inputs[i].identity)), i);
  }
  KeyIndex written(outputs.size());
  std::vector<std::optional<mode_t>> looks(outputs.size());
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    FileKey key = keys.key(outputs[i], std::nullopt, free[i] ? nothing_there : seen_at(true), &looks[i]);
    const auto start = [&] { return "kernova: " + inputs[i].name + ": its summary " + outputs[i]; };
    if (const std::size_t* input = read.find(key); input != nullptr) {
      const std::string other = *input == i ? std::string("it") : inputs[*input].name;
      throw CommandLineFailure(start() + " would overwrite " + other + "\n");
    }
    if (const auto [first, added] = written.emplace(std::move(key), i); !added) {
      throw CommandLineFailure(start() + " is also the summary of " + inputs[first].name + "\n");
    }
  }
  return looks;
}

// Makes the folders that the outputs go to, with their parents, before any
// is written; each folder is looked at once. Throws Failure ("kernova: can
// not create FOLDER: REASON\n").
void make_folders(const std::vector<std::string>& outputs) {
  std::unordered_set<std::string> done;
  // Names that agree up to their last '/' have one folder: it is worked
  // out once.
  std::unordered_set<std::string_view> starts;
  for (const std::string& output : outputs) {
    const std::size_t slash = output.rfind('/');
    if (!starts.insert(std::string_view(output).substr(0, slash == std::string::npos ? 0 : slash + 1)).second) {
      continue;
    }
    const fs::path folder = fs::path(output).parent_path();
    if (folder.empty() || !done.insert(folder.string()).second) continue;
    std::error_code error;
    if (fs::is_directory(folder, error)) continue;
    fs::create_directories(folder, error);
    if (error) throw Failure("kernova: can not create " + folder.string() + ": " + error.message() + "\n");
  }
}

}  // namespace

std::string each_output_name(const EachInput& input, OutputFormat format, const std::string& output_dir) {
  std::string_view extension;
  for (const EachExtension& each : kEachExtensions) {
    if (each.format == format) extension = each.extension;
  }
  if (output_dir.empty()) return base::replace_extension(input.name, extension);
  const std::string name = base::replace_extension(input.below, extension);
  return output_dir.back() == '/' ? output_dir + name : output_dir + "/" + name;
}

namespace {

// The inputs of --each, in every format: `names` with every folder
// replaced by the files below it.
std::vector<EachInput> each_files(const SummarizeOptions& options, const std::vector<std::string>& names,
                                  unsigned threads) {
  // A folder's files that end as any summary does are left out, so that a
  // second run over a folder does not summarize the summaries of the first
  // (whatever their format), nor give them summaries that would replace
  // those of their texts.
  std::vector<std::string_view> summaries;
  for (const EachExtension& each : kEachExtensions) summaries.push_back(each.extension);
  return each_inputs(names, {summaries, options.output_dir}, threads);
}

}  // namespace

std::vector<std::string> run_each(const SummarizeOptions& options, const std::vector<std::string>& names,
                                  unsigned jobs, std::FILE* progress) {
  const std::vector<EachInput> inputs = each_files(options, names, jobs);
  std::vector<std::string> outputs;
  outputs.reserve(inputs.size());
  for (const EachInput& input : inputs) outputs.push_back(each_output_name(input, options.format, options.output_dir));
  // A summary beside its input whose name the folder's walk found free
  // needs no look of its own.
  std::optional<std::size_t> extension;
  for (std::size_t k = 0; k < std::size(kEachExtensions); ++k) {
    if (kEachExtensions[k].format == options.format) extension = k;
  }
  std::vector<bool> free(inputs.size());
  if (options.output_dir.empty() && extension) {
    for (std::size_t i = 0; i < inputs.size(); ++i) free[i] = (inputs[i].summaries_free >> *extension & 1) != 0;
  }
  // The writers take the check's looks at the outputs' names for their own.
  const std::vector<std::optional<mode_t>> looks = check_each_outputs(inputs, outputs, free, jobs);
  if (!options.output_dir.empty()) make_folders(outputs);
  std::vector<std::string> files;
  files.reserve(inputs.size());
  for (const EachInput& input : inputs) files.push_back(input.name);
  std::vector<std::string> errors(files.size());
  std::vector<std::string> notes(files.size());

  // JSON's options, the same for every file, are made once.
  const std::string options_bytes =
      options.format == OutputFormat::kJson ? options_json(options, options.format) : std::string();
  // The umask is read once for the run, not once for each file replaced,
  // and the files replaced are removed beside the work.
  const base::UmaskHint umask_hint;
  const base::BackgroundRemoval removal;
  Progress bar(progress, files.size());
  std::atomic<std::size_t> next{0};
  auto work = [&]() {
    for (;;) {
      const std::size_t i = next++;
      if (i >= files.size()) return;
      if (errors[i].empty()) {
        try {
          std::optional<base::TargetHint> hint;
          if (looks[i]) hint.emplace(outputs[i], *looks[i]);
          notes[i] = summarize_one(options, files[i], outputs[i], options_bytes);
        } catch (const Failure& failure) {
          errors[i] = failure.what();
        } catch (const std::bad_alloc&) {
          errors[i] = "kernova: " + files[i] + ": out of memory\n";
        }
      }
      bar.one_done();
    }
  };
  const std::size_t threads = std::min<std::size_t>(std::max(jobs, 1u), files.size());
  run_in_threads(threads, work);
  if (options.verbose) {
    for (const std::string& note : notes) std::fputs(note.c_str(), stderr);
  }

  std::vector<std::string> failures;
  for (std::string& error : errors) {
    if (!error.empty()) failures.push_back(std::move(error));
  }
  return failures;
}

void run_summarize(const SummarizeOptions& options, std::FILE* in, std::FILE* out) {
  // One core given: no summary hands work to a second thread.
  if (options.jobs == 1) base::allow_second_thread(false);
  const std::vector<std::string> names = input_names(options, in);
  if (options.input == InputFormat::kJsonl) return run_jsonl_input(options, names, in, out);
  if (options.each) {
    unsigned jobs = options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
    if (options.format == OutputFormat::kJsonl) {
      std::vector<std::string> files;
      for (EachInput& input : each_files(options, names, jobs)) files.push_back(std::move(input.name));
      return run_each_jsonl(options, files, jobs, out);
    }
    std::FILE* progress = ::isatty(STDERR_FILENO) ? stderr : nullptr;
    const std::vector<std::string> failures = run_each(options, names, jobs, progress);
    if (failures.empty()) return;
    std::string message;
    for (const std::string& failure : failures) message += failure;
    throw Failure(message);
  }

  std::vector<api::OwnedText> texts;
  texts.reserve(names.size());
  for (const std::string& name : names) texts.push_back(read_input_text(name, in));
  std::vector<std::string> kept;
  api::SummaryWalk summary;
  try {
    summary = summarize_texts(std::move(texts), options, kept);
  } catch (const api::Error& error) {
    if (error.input()) throw input_failure(names[*error.input()], error.what());
    throw Failure("kernova: " + std::string(error.what()) + "\n");
  }
  if (options.verbose) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::fputs(summary_note(names[i], summary, i, options.summary.read).c_str(), stderr);
    }
  }
  for (const std::string& name : names) {
    if (!options.output.empty() && name != "-" && base::same_file(name, options.output)) {
      throw Failure("kernova: " + options.output + " would overwrite an input\n");
    }
  }
  const std::vector<std::string_view> views(kept.begin(), kept.end());
  write_summary_to(summary, FormatContext{options, names, views, std::nullopt, std::nullopt}, options.output,
                   base::Naming::kUser, out);
}

}  // namespace kernova::frontend
