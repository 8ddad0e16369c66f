#include "frontend/jsonl_command.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "frontend/formats.h"
#include "frontend/io.h"
#include "frontend/parallel.h"

namespace kernova::frontend {
namespace {

// The output of a whole run: standard output, or -o (whole or not at all).
std::unique_ptr<Sink> open_output(const SummarizeOptions& options, const std::vector<std::string>& names,
                                  std::FILE* out) {
  if (options.output.empty()) return std::make_unique<StreamSink>(out, Charset::kUtf8, Charset::kUtf8);
  // What base::same_file tells of each input and the output, with the
  // output looked up once: when nothing is there, only an input of the
  // same name is it, and no input needs a look.
  const auto output = base::file_identity(options.output);
  for (const std::string& name : names) {
    if (name == "-") continue;
    if (name == options.output || (output && base::file_identity(name) == output)) {
      throw Failure("kernova: " + options.output + " would overwrite an input\n");
    }
  }
  return std::make_unique<FileSink>(options.output, base::Naming::kUser, Charset::kUtf8, Charset::kUtf8);
}

std::string display_name(const std::string& name) { return name == "-" ? "standard input" : name; }

// The reason of a message "kernova: ...\n", for an error object.
std::string reason_of(std::string message) {
  if (message.starts_with("kernova: ")) message.erase(0, 9);
  while (!message.empty() && message.back() == '\n') message.pop_back();
  return message;
}

// One line that tells why an input gave no summary.
void put_error_line(const std::string& name, std::optional<std::size_t> line,
                    const std::optional<std::string>& id, const std::string& reason, Sink& sink) {
  sink.put('{');
  if (id) {
    sink.put("\"id\":");
    sink.put_converted(*id);
    sink.put(',');
  }
  sink.put("\"inputs\":[{\"name\":");
  put_json_string(valid_utf8(name), sink, true);
  if (line) sink.put(",\"line\":" + std::to_string(*line));
  sink.put("}],\"error\":");
  put_json_string(valid_utf8(reason), sink, true);
  sink.put("}\n");
}

// Closes a stream that is not standard input.
struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Summarizes the lines of `file` (named `name`) into `sink`; returns the
// messages of the lines that failed.
std::string run_lines(const SummarizeOptions& options, const std::string& name, std::FILE* file, Sink& sink,
                      std::FILE* out) {
  const std::string options_bytes = options_json(options, OutputFormat::kJsonl);
  std::string failures;
  char* buffer = nullptr;
  std::size_t capacity = 0;
  std::unique_ptr<char, decltype(&std::free)> owned(nullptr, &std::free);
  for (std::size_t number = 1;; ++number) {
    errno = 0;
    const ssize_t got = ::getline(&buffer, &capacity, file);
    owned.release();
    owned.reset(buffer);
    if (got < 0) {
      if (std::ferror(file)) throw stream_failure("read", display_name(name), errno);
      break;
    }
    std::string_view line(buffer, static_cast<std::size_t>(got));
    if (line.ends_with('\n')) line.remove_suffix(1);

    std::optional<std::string> id;
    std::string reason;
    try {
      const nlohmann::json record = nlohmann::json::parse(line);
      if (!record.is_object()) throw std::invalid_argument("not a JSON object");
      if (const auto found = record.find("id"); found != record.end()) {
        id = found->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      }
      const auto text = record.find("text");
      if (text == record.end() || !text->is_string()) throw std::invalid_argument("no \"text\" string");
      const std::string& bytes = text->get_ref<const std::string&>();
      const std::string_view texts[] = {bytes};
      const api::SummaryWalk summary = api::summarize_walk(texts, options.summary);
      const std::string names[] = {name};
      sink.set_from(summary_charset(summary));
      write_summary(summary, OutputFormat::kJsonl,
                    FormatContext{options, names, texts, number, id, options_bytes}, sink);
    } catch (const nlohmann::json::parse_error& error) {
      reason = "not valid JSON (byte " + std::to_string(error.byte) + ")";
    } catch (const std::invalid_argument& error) {
      reason = error.what();
    } catch (const api::Error& error) {
      reason = error.what();
    } catch (const std::bad_alloc&) {
      reason = "out of memory";
    }
    if (!reason.empty()) {
      put_error_line(name, number, id, reason, sink);
      failures +=
          "kernova: " + display_name(name) + ": line " + std::to_string(number) + ": " + reason + "\n";
    }
    // A process at the other end of a pipe may wait for this line.
    sink.flush();
    if (options.output.empty() && std::fflush(out) != 0)
      throw stream_failure("write", "standard output", errno);
  }
  return failures;
}

}  // namespace

void run_jsonl_input(const SummarizeOptions& options, const std::vector<std::string>& names, std::FILE* in,
                     std::FILE* out) {
  std::unique_ptr<Sink> sink = open_output(options, names, out);
  std::string failures;
  for (const std::string& name : names) {
    if (name == "-") {
      failures += run_lines(options, name, in, *sink, out);
      continue;
    }
    std::unique_ptr<std::FILE, CloseFile> file(std::fopen(name.c_str(), "re"));
    if (file == nullptr) throw stream_failure("open", name, errno);
    failures += run_lines(options, name, file.get(), *sink, out);
  }
  sink->finish();
  if (!failures.empty()) throw Failure(failures);
}

void run_each_jsonl(const SummarizeOptions& options, const std::vector<std::string>& files, unsigned jobs,
                    std::FILE* out) {
  std::unique_ptr<Sink> sink = open_output(options, files, out);
  const std::string options_bytes = options_json(options, OutputFormat::kJsonl);
  std::vector<std::optional<std::string>> lines(files.size());
  std::vector<std::string> errors(files.size());
  std::mutex mutex;
  std::size_t written = 0;
  bool writing = false;  // a thread is writing lines out
  std::optional<Failure> write_failure;
  std::atomic<std::size_t> next{0};

  auto work = [&]() {
    // One sink a worker, its buffer made once: emptied by take() after
    // each input.
    StringSink line(Charset::kUtf8, Charset::kUtf8);
    std::vector<std::string> ready;  // lines taken to be written, in order
    for (;;) {
      const std::size_t i = next++;
      if (i >= files.size()) return;
      try {
        const std::string text = read_input(files[i], nullptr);
        const std::string_view texts[] = {text};
        const api::SummaryWalk summary = api::summarize_walk(texts, options.summary);
        const std::string names[] = {files[i]};
        line.set_from(summary_charset(summary));
        write_summary(summary, OutputFormat::kJsonl,
                      FormatContext{options, names, texts, std::nullopt, std::nullopt, options_bytes}, line);
      } catch (const Failure& failure) {
        errors[i] = failure.what();
      } catch (const api::Error& error) {
        errors[i] = "kernova: " + files[i] + ": " + error.what() + "\n";
      } catch (const std::bad_alloc&) {
        errors[i] = "kernova: " + files[i] + ": out of memory\n";
      }
      std::string done;
      if (!errors[i].empty()) {
        // What a failed input put before it failed is dropped.
        line.take();
        StringSink error_line(Charset::kUtf8, Charset::kUtf8);
        put_error_line(files[i], std::nullopt, std::nullopt, reason_of(errors[i]), error_line);
        done = error_line.take();
      } else {
        done = line.take();
      }
      // The line is left for the writer. One thread at a time writes the
      // lines ready in order, and outside the lock: the others leave their
      // lines and go on, instead of waiting while it writes.
      {
        std::lock_guard lock(mutex);
        lines[i] = std::move(done);
        if (writing) continue;
        writing = true;
      }
      for (;;) {
        ready.clear();
        {
          std::lock_guard lock(mutex);
          for (; written < files.size() && lines[written]; ++written) {
            ready.push_back(std::move(*lines[written]));
            lines[written].reset();
          }
          if (ready.empty()) {
            writing = false;
            break;
          }
        }
        for (const std::string& bytes : ready) {
          if (write_failure) break;
          try {
            sink->put_converted(bytes);
          } catch (const Failure& failure) {
            write_failure = failure;
          }
        }
      }
    }
  };
  const std::size_t threads = std::min<std::size_t>(std::max(jobs, 1u), files.size());
  run_in_threads(threads, work);
  if (write_failure) throw *write_failure;
  sink->finish();
  std::string failures;
  for (const std::string& error : errors) failures += error;
  if (!failures.empty()) throw Failure(failures);
}

}  // namespace kernova::frontend
