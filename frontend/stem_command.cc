#include "frontend/stem_command.h"

#include <cerrno>
#include <optional>

#include "base/files.h"
#include "frontend/io.h"

namespace kernova::frontend {

void LineStemmer::feed(std::string_view bytes, std::string& out) {
  for (;;) {
    std::size_t line_end = bytes.find('\n');
    if (line_end == std::string_view::npos) {
      pending_.append(bytes);
      return;
    }
    std::string_view line = bytes.substr(0, line_end);
    if (!pending_.empty()) {
      pending_.append(line);
      line = pending_;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    stem_line(line, out);
    pending_.clear();
    bytes.remove_prefix(line_end + 1);
  }
}

void LineStemmer::finish(std::string& out) {
  if (!pending_.empty()) stem_line(pending_, out);
  pending_.clear();
  line_number_ = 0;
}

void LineStemmer::stem_line(std::string_view line, std::string& out) {
  ++line_number_;
  try {
    stem_(line, language_, encoding_, word_stem_);
  } catch (const api::Error& error) {
    throw api::Error("line " + std::to_string(line_number_) + ": " + error.what());
  }
  out.append(word_stem_);
  out.push_back('\n');
}

namespace {

// Stems are gathered and written in blocks of about this size.
constexpr std::size_t kBlock = 1 << 16;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The bytes of an input's first block that are text: a UTF-8 byte-order
// mark is none (but for ISO 8859-1, as everywhere), and UTF-16 is refused,
// its line ends not being LF bytes (ISO 8859-1 too, as everywhere: no such
// text starts with "\xFF\xFE" or "\xFE\xFF").
std::string_view text_of_first_block(std::string_view block, api::Encoding encoding, std::string_view name) {
  if (block.starts_with("\xFF\xFE") || block.starts_with("\xFE\xFF")) {
    throw input_failure(name, "UTF-16 text (by its byte-order mark), which stem does not read; convert it to UTF-8");
  }
  if (encoding != api::Encoding::kLatin1 && block.starts_with(kUtf8Mark)) block.remove_prefix(kUtf8Mark.size());
  return block;
}

// The language of an input, from its first block when it is to be chosen:
// its complete lines (all of it at its end), read as every line would be.
// A block that cannot be read so is left to fail where its line is
// stemmed.
api::Language input_language(const StemOptions& options, std::string_view block, bool whole) {
  if (options.language != api::Language::kAutomatic) return options.language;
  if (!whole) block = block.substr(0, block.rfind('\n') + 1);
  const std::string_view texts[] = {block};
  try {
    return api::detect_language(texts, options.encoding);
  } catch (const api::Error&) {
    return api::Language::kEnglish;
  }
}

// Stems every line that `read` gives onto `out`. `read(data, size)` puts
// `size` bytes at `data`, or fewer at the input's end, and returns their
// count (0 at the end), or -1 on an error (errno tells which); `name` is
// the input's name in messages.
template <typename Read>
void stem_stream(const StemOptions& options, Read read, std::string_view name, std::FILE* out) {
  std::optional<LineStemmer> stemmer;
  std::string buffer(kBlock, '\0');
  std::string stems;
  stems.reserve(kBlock + kBlock / 4);
  // A line the stemmer cannot read ends the run; the stems before it stay.
  auto stem_or_fail = [&](auto step) {
    try {
      step();
    } catch (const api::Error& error) {
      write_output(stems, out);
      throw input_failure(name, error.what());
    }
  };
  for (;;) {
    const ssize_t got = read(buffer.data(), buffer.size());
    if (got < 0) throw stream_failure("read", name, errno);
    if (got == 0) break;
    std::string_view block(buffer.data(), static_cast<std::size_t>(got));
    if (!stemmer) {
      // A short first read is the whole input (both readers fill the block).
      const bool whole = block.size() < buffer.size();
      block = text_of_first_block(block, options.encoding, name);
      stemmer.emplace(input_language(options, block, whole), options.encoding);
    }
    stem_or_fail([&] { stemmer->feed(block, stems); });
    if (stems.size() >= kBlock) {
      write_output(stems, out);
      stems.clear();
    }
  }
  if (stemmer) stem_or_fail([&] { stemmer->finish(stems); });
  write_output(stems, out);
}

}  // namespace

void run_stem(const StemOptions& options, std::FILE* in, std::FILE* out) {
  if (options.files.empty()) {
    auto read = [in](char* data, std::size_t size) -> ssize_t {
      const std::size_t got = std::fread(data, 1, size, in);
      return got == 0 && std::ferror(in) ? -1 : static_cast<ssize_t>(got);
    };
    stem_stream(options, read, "standard input", out);
  }
  for (const std::string& name : options.files) {
    FileDescriptor file = [&name] {
      try {
        return base::open_file(name);
      } catch (const Error& error) {
        throw file_failure(error);
      }
    }();
    // Fills the block as fread does, also from a pipe that gives less.
    auto read = [&file](char* data, std::size_t size) -> ssize_t {
      std::size_t filled = 0;
      while (filled < size) {
        const ssize_t got = read_some(file.get(), data + filled, size - filled);
        if (got < 0) return -1;
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
      }
      return static_cast<ssize_t>(filled);
    };
    stem_stream(options, read, name, out);
  }
}

}  // namespace kernova::frontend
