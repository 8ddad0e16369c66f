#include "frontend/io.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

namespace kernova::frontend {
Failure file_failure(const Error& error) {
  const std::string action = error.action() == "create" ? "write" : error.action();
  return Failure("kernova: can not " + action + " " + error.name() + ": " + error.reason() + "\n");
}

Failure input_failure(std::string_view name, std::string_view message) {
  const std::string shown = name.empty() || name == "-" ? std::string("standard input") : std::string(name);
  return Failure("kernova: " + shown + ": " + std::string(message) + "\n");
}

Failure stream_failure(std::string_view what, std::string_view name, int error_number) {
  return file_failure(Error(std::string(what), std::string(name), std::strerror(error_number)));
}

std::string read_input(const std::string& name, std::FILE* in) {
  if (!name.empty() && name != "-") {
    try {
      return base::read_file(name);
    } catch (const Error& error) {
      throw file_failure(error);
    }
  }
  std::string bytes;
  // Standard input redirected from a file: its size is known, and a string
  // grown by doubling would hold up to twice the text while it is copied.
  struct stat info;
  if (::fstat(fileno(in), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    const long at = std::ftell(in);
    if (at >= 0 && at < info.st_size) bytes.reserve(static_cast<std::size_t>(info.st_size - at));
  } else {
    // A pipe: the size is not known. Room is made for a large text at
    // once (untouched room costs no memory). Growing from small by
    // doubling would give back blocks of up to 32 MB, and the C library
    // then keeps later blocks of up to that size for itself once they
    // are freed, which leaves the summarizing holding more memory.
    bytes.reserve(std::size_t{64} << 20);
  }
  char buffer[1 << 16];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, in);
    bytes.append(buffer, got);
    if (got < sizeof buffer) {
      if (std::ferror(in)) throw stream_failure("read", "standard input", errno);
      return bytes;
    }
  }
}

api::OwnedText read_input_text(const std::string& name, std::FILE* in) {
  // Below this, reading costs less than mapping and giving the mapping back.
  constexpr std::size_t kMapFrom = std::size_t{1} << 20;
  if (name.empty() || name == "-") return api::OwnedText(read_input(name, in));
  try {
    // One opening serves both ways: the file is looked at, then mapped or
    // read from where it stands.
    FileDescriptor file = base::open_file(name);
    if (std::optional<base::MappedFile> mapped = base::MappedFile::map(file, name, kMapFrom)) {
      return api::OwnedText(std::move(*mapped));
    }
    return api::OwnedText(base::read_file(std::move(file), name));
  } catch (const Error& error) {
    throw file_failure(error);
  }
}

void write_output(std::string_view bytes, std::FILE* out) {
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
    throw stream_failure("write", "standard output", errno);
  }
  if (std::fflush(out) != 0) throw stream_failure("write", "standard output", errno);
}

void write_file_whole(const std::string& name, std::string_view bytes, base::Naming naming) {
  try {
    base::write_file(name, bytes, naming);
  } catch (const Error& error) {
    throw file_failure(error);
  }
}

}  // namespace kernova::frontend
