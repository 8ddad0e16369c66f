#include "splitter/splitter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>

#include "base/side_by_side.h"
#include "splitter/rule_bytes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kernova::splitter {
namespace {

using internal::rule_bits32;
using internal::rule_byte;
using language::is_digit;
using language::is_letter;

// Blanks that never start a written sentence.
constexpr bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The first index from `from` on whose byte is no blank, or an index past
// `through` when all bytes up to `through` are blank.
std::size_t skip_blanks(std::string_view text, std::size_t from, std::size_t through) {
#if defined(__SSE2__)
  // The lines of some texts start with many blanks: 16 are looked at at once.
  while (from <= through && text.size() - from >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
    const __m128i blank = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t'))),
        _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
    const auto other = static_cast<std::uint32_t>(~_mm_movemask_epi8(blank)) & 0xFFFF;
    if (other != 0) return from + static_cast<std::size_t>(std::countr_zero(other));
    from += 16;
  }
#endif
  while (from <= through && is_blank(text[from])) ++from;
  return from;
}

// The start of the word (run of letters) that ends in front of `end`, but
// not in front of `start`.
std::size_t word_before(std::string_view text, std::size_t start, std::size_t end) {
  std::size_t word = end;
  while (word > start) {
    if (word < 16) {
      if (!is_letter(text[word - 1])) break;
      --word;
      continue;
    }
    // The letters among the 16 bytes in front, the nearest in the top bit.
    const std::uint32_t letters = language::letter_bits16(text.data() + word - 16) << 16;
    const auto run = static_cast<std::size_t>(std::countl_one(letters));
    word -= run;
    if (run < 16) break;
  }
  return std::max(word, start);
}

// Where the lines a split writes are noted, when they are: the text split
// starts at `base` in the text fed.
struct PlaceNotes {
  PlaceSink* places = nullptr;
  std::size_t base = 0;
};

// Appends `sentence`, longer than the writer's buffer, to `out`; one of at
// least `drain_bytes` goes to `drain` instead, if there is one, after what
// `out` holds.
void append_long(std::string_view sentence, std::string& out, OutputDrain* drain, std::size_t drain_bytes) {
  if (drain == nullptr || sentence.empty() || sentence.size() < drain_bytes) {
    out.append(sentence);
    return;
  }
  if (!out.empty()) drain->drain(out);
  drain->drain_sentence(sentence);
}

// Writes sentences to the caller's string through a buffer of its own,
// handed on when full and by flush(): most sentences are short, and their
// copies into the buffer are a few moves of 16 bytes each, without the
// string's checks of size and room or a call to copy.
class SentenceWriter {
 public:
  SentenceWriter(std::string& out, PlaceSink* places, OutputDrain* drain = nullptr, std::size_t drain_bytes = 0)
      : out_(out), places_(places), drain_(drain), drain_bytes_(drain_bytes) {}
  SentenceWriter(const SentenceWriter&) = delete;
  SentenceWriter& operator=(const SentenceWriter&) = delete;

  // The text that write_through's places count in starts at `base` in the
  // text fed.
  void set_base(std::size_t base) { base_ = base; }

  // Appends text[from..through] to the sentences, leaving out the blanks in
  // front (nothing when all are blank), then a line end when `line_end`.
  // Notes its place, but for the line end it may end with, which ends its
  // line of the sentences too.
  void write_through(std::string_view text, std::size_t from, std::size_t through, bool line_end) {
    from = skip_blanks(text, from, through);
    if (from <= through) {
      const std::size_t length = through - from + 1;
      copy(text, from, length);
      if (places_ != nullptr) places_->add(Place{base_ + from, length - (text[through] == '\n' ? 1 : 0)});
    }
    if (line_end) {
      if (used_ == kSize) flush();
      buffer_[used_++] = '\n';
    }
  }

  // Hands what the buffer holds to the string, and the string to the
  // drain once it holds enough. The buffer ends with a whole sentence (or
  // one whose line end is still to come), and so does the string.
  void flush() {
    out_.append(buffer_.data(), used_);
    used_ = 0;
    if (drain_ != nullptr && out_.size() >= drain_bytes_) drain_->drain(out_);
  }

 private:
  static constexpr std::size_t kSize = std::size_t{1} << 14;
  static constexpr std::size_t kStep = 16;

  void copy(std::string_view text, std::size_t from, std::size_t length) {
    if (length > kSize - used_) {
      flush();
      if (length > kSize) {
        append_long(text.substr(from, length), out_, drain_, drain_bytes_);
        return;
      }
    }
    const char* source = text.data() + from;
    char* target = buffer_.data() + used_;
    // Whole steps of 16 bytes, the last reaching past the sentence into
    // the spare room behind the buffer, when the text goes on that far.
    if (text.size() - from >= (length + kStep - 1) / kStep * kStep) {
      for (std::size_t done = 0; done < length; done += kStep)
        std::memcpy(target + done, source + done, kStep);
    } else {
      std::memcpy(target, source, length);
    }
    used_ += length;
  }

  std::string& out_;
  PlaceSink* places_;
  OutputDrain* drain_;
  std::size_t drain_bytes_;
  std::size_t base_ = 0;
  std::size_t used_ = 0;
  std::array<char, kSize + kStep> buffer_;  // kStep spare bytes for the last step's overreach
};

// Finds, as the scan moves on, the latest place where a mark of a web or
// e-mail address ("http", "ftp", "www", "@") begins. Each byte is looked at
// once, so a long token with many periods costs no more than a short one.
class AddressMarks {
 public:
  explicit AddressMarks(std::string_view text) : text_(text) {}

  // The start of the latest mark that lies wholly before `end`, or one
  // that begins before `from`, or -1. The bytes before `from` are passed
  // over unread: the caller asks after marks from `from` on only.
  std::ptrdiff_t latest_before(std::size_t end, std::size_t from) {
    if (scanned_ < from) scanned_ = from;
    for (; scanned_ < end; ++scanned_) {
      const std::size_t j = scanned_;
      const char c = text_[j];
      if (c == '@') {
        latest_ = static_cast<std::ptrdiff_t>(j);
      } else if (c == 'p' && j >= 2 && text_.substr(j - 2, 3) == "ftp") {
        latest_ = static_cast<std::ptrdiff_t>(j - 2);
      } else if (c == 'p' && j >= 3 && text_.substr(j - 3, 4) == "http") {
        latest_ = static_cast<std::ptrdiff_t>(j - 3);
      } else if (c == 'w' && j >= 2 && text_.substr(j - 2, 3) == "www") {
        latest_ = static_cast<std::ptrdiff_t>(j - 2);
      }
    }
    return latest_;
  }

 private:
  std::string_view text_;
  std::size_t scanned_ = 0;
  std::ptrdiff_t latest_ = -1;
};

// Splits `text`: whole lines, each ended by '\n', the last of which may be
// the unterminated end of the input. Writes the finished sentences and
// returns the index of the first byte not written (text.size() when all
// was written).
//
// `start` is the first byte not yet written: look-behind never reaches in
// front of it, so no rule sees the previous sentence or line. No rule
// looks ahead past a line end. The marks of addresses and the spaces are
// looked for lazily, from `start` on: a rule only asks after those.
std::size_t split_lines(const language::Language& language, std::string_view text, SentenceWriter& writer) {
  const std::size_t n = text.size();
  std::size_t start = 0;
  bool inside_quotes = false;
  std::size_t inside_par = 0;
  AddressMarks marks(text);
  // The nearest ' ' in front of a place, looked for only when a rule asks:
  // each byte is searched once, as the places asked about only move on.
  std::ptrdiff_t last_space = -1;
  std::size_t searched = 0;  // no ' ' lies in [max(last_space + 1, start), searched)
  auto last_space_before = [&](std::size_t end) {
    for (std::size_t j = end; j > searched && j > start; --j) {
      if (text[j - 1] == ' ') {
        last_space = static_cast<std::ptrdiff_t>(j - 1);
        break;
      }
    }
    searched = end;
    return last_space;
  };

  // The period at `i` ends the sentence unless it belongs to a number, follows
  // an abbreviation, touches another period or lies inside an address.
  auto period_ends = [&](std::size_t i) __attribute__((always_inline)) {
    const bool has_before = i > start;
    const char before = has_before ? text[i - 1] : '\0';
    const bool has_after = i + 1 < n;
    const char after = has_after ? text[i + 1] : '\0';
    if (has_before && (is_digit(before) || before == ' ') && has_after && is_digit(after)) return false;
    const std::size_t word = word_before(text, start, i);
    if (language::abbrev_folded(language, text.substr(word, i - word))) return false;
    if ((has_before && before == '.') || (has_after && after == '.')) return false;
    if (has_after && is_letter(after)) {
      // The token runs from just after the nearest space (a tab does not
      // count) or from the first unwritten byte.
      const std::ptrdiff_t space = last_space_before(i);
      const std::size_t token =
          space >= static_cast<std::ptrdiff_t>(start) ? static_cast<std::size_t>(space) + 1 : start;
      if (marks.latest_before(i, start) >= static_cast<std::ptrdiff_t>(token)) return false;
    }
    return true;
  };

  // A capital at `i` begins a new sentence when the last byte in front of
  // it, blanks and tabs aside, is a double quote or the second of two periods.
  auto capital_ends = [&](std::size_t i) {
    std::size_t p = i;
    while (p > start && (text[p - 1] == ' ' || text[p - 1] == '\t')) --p;
    if (p == start) return false;
    const char mark = text[p - 1];
    return mark == '"' || (mark == '.' && p - 1 > start && text[p - 2] == '.');
  };

  // After the '"' or '.' at `i`, outside quotes and brackets: a capital
  // that follows it, blanks and tabs between, may begin the next sentence.
  // Only such a capital can (see capital_ends), so capitals themselves are
  // no rule bytes; and the state a capital is judged in is the mark's, as
  // no rule byte lies between them.
  auto capital_after = [&](std::size_t i) {
    std::size_t j = i + 1;
    while (j < n && (text[j] == ' ' || text[j] == '\t')) ++j;
    if (j < n && text[j] >= 'A' && text[j] <= 'Z' && capital_ends(j)) {
      writer.write_through(text, start, j - 1, true);
      start = j;  // the capital begins the next sentence
    }
  };

  auto rule = [&](std::size_t i) {
    const char c = text[i];
    const bool outside = !inside_quotes && inside_par == 0;
    switch (c) {
      case '"':
        inside_quotes = !inside_quotes;
        if (!inside_quotes && inside_par == 0) capital_after(i);
        break;
      case '(':
      case '[':
      case '{':
        ++inside_par;
        break;
      case ')':
      case ']':
      case '}':
        if (inside_par > 0) --inside_par;
        break;
      case '\n':
        // The input's line end is the sentence's line end; the next line
        // starts afresh.
        writer.write_through(text, start, i, false);
        start = i + 1;
        inside_quotes = false;
        inside_par = 0;
        break;
      case '!':
      case '?':
        if (outside) {
          writer.write_through(text, start, i, true);
          start = i + 1;
        }
        break;
      case '.':
        if (outside) {
          if (period_ends(i)) {
            writer.write_through(text, start, i, true);
            start = i + 1;
          } else {
            capital_after(i);
          }
        }
        break;
      default:
        break;
    }
  };

  // Most bytes take part in no rule: the rule bytes of 32 at a time are
  // found at once, and the rest passed over.
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    for (std::uint32_t bits = rule_bits32(text.data() + i); bits != 0; bits &= bits - 1) {
      rule(i + static_cast<std::size_t>(std::countr_zero(bits)));
    }
  }
  for (; i < n; ++i) {
    if (rule_byte(text[i])) rule(i);
  }
  return start;
}

// The input has ended with `rest` unwritten: it becomes the last line,
// without its leading blanks, and ends with a line end even when nothing
// but blanks was left.
void write_rest(std::string_view rest, std::string& out, const PlaceNotes& notes, OutputDrain* drain,
                std::size_t drain_bytes) {
  if (rest.empty()) return;
  std::size_t from = 0;
  while (from < rest.size() && is_blank(rest[from])) ++from;
  append_long(rest.substr(from), out, drain, drain_bytes);
  out += '\n';
  if (notes.places != nullptr && from < rest.size())
    notes.places->add(Place{notes.base + from, rest.size() - from});
}

}  // namespace

void Segmenter::feed(std::string_view text, std::string& out) { feed(text, out, nullptr); }

void Segmenter::finish(std::string& out) { finish(out, nullptr); }

void Segmenter::feed(std::string_view text, std::string& out, PlaceSink& places) { feed(text, out, &places); }

void Segmenter::finish(std::string& out, PlaceSink& places) { finish(out, &places); }

void Segmenter::feed(std::string_view text, std::string& out, PlaceSink* places) {
  SentenceWriter writer(out, places, drain_, drain_bytes_);
  if (!pending_.empty()) {
    // The line pending ends at the first line end fed, if any.
    const void* found = std::memchr(text.data(), '\n', text.size());
    if (found == nullptr) {
      pending_.append(text);
      fed_ += text.size();
      return;
    }
    const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) + 1;
    writer.set_base(fed_ - pending_.size());
    pending_.append(text.substr(0, length));
    split_lines(language_, pending_, writer);
    pending_.clear();
    fed_ += length;
    text.remove_prefix(length);
  }
  // The whole lines at once; what follows the last line end waits.
  const std::size_t lines_end =
      std::memchr(text.data(), '\n', text.size()) == nullptr ? 0 : text.rfind('\n') + 1;
  if (lines_end > 0) {
    writer.set_base(fed_);
    split_lines(language_, text.substr(0, lines_end), writer);
  }
  writer.flush();
  pending_.append(text.substr(lines_end));
  fed_ += text.size();
}

void Segmenter::finish(std::string& out, PlaceSink* places) {
  const PlaceNotes notes{places, fed_ - pending_.size()};
  SentenceWriter writer(out, places, drain_, drain_bytes_);
  writer.set_base(notes.base);
  const std::size_t rest = split_lines(language_, pending_, writer);
  writer.flush();
  write_rest(std::string_view(pending_).substr(rest), out, PlaceNotes{places, notes.base + rest}, drain_,
             drain_bytes_);
  pending_.clear();
}

void Segmenter::finish_with(std::string_view text, std::string& out) { finish_with(text, out, nullptr); }

void Segmenter::finish_with(std::string_view text, std::string& out, PlaceSink& places) {
  finish_with(text, out, &places);
}

void Segmenter::finish_with(std::string_view text, std::string& out, PlaceSink* places) {
  if (!pending_.empty()) {
    feed(text, out, places);
    finish(out, places);
    return;
  }
  // As feed() then finish() split them: the whole lines, then what follows
  // the last line end, each on its own (no rule looks across a line end).
  const std::size_t lines_end =
      std::memchr(text.data(), '\n', text.size()) == nullptr ? 0 : text.rfind('\n') + 1;
  SentenceWriter writer(out, places, drain_, drain_bytes_);
  if (lines_end > 0) {
    writer.set_base(fed_);
    split_lines(language_, text.substr(0, lines_end), writer);
  }
  const std::string_view last = text.substr(lines_end);
  const std::size_t base = fed_ + lines_end;
  writer.set_base(base);
  const std::size_t rest = split_lines(language_, last, writer);
  writer.flush();
  write_rest(last.substr(rest), out, PlaceNotes{places, base + rest}, drain_, drain_bytes_);
  fed_ += text.size();
}

std::string segment_text(const language::Language& language, std::string_view text) {
  std::string out;
  // The sentences hold the text's bytes, less some blanks, plus a line end
  // each: room for that spares the copies of a growing string.
  out.reserve(text.size() + text.size() / 8 + 16);
  const std::size_t lines_end = text.rfind('\n') + 1;  // 0 when none
  segment_lines(language, text.substr(0, lines_end), out);
  Segmenter segmenter(language);
  segmenter.feed(text.substr(lines_end), out);
  segmenter.finish(out);
  return out;
}

void segment_lines(const language::Language& language, std::string_view lines, std::string& out) {
  // Below this a second thread costs more than it saves.
  constexpr std::size_t kTwoThreadsFrom = std::size_t{1} << 20;
  // No rule looks across a line end, so the halves, cut after one, split
  // as the whole does.
  const std::size_t feed =
      lines.size() < kTwoThreadsFrom ? std::string_view::npos : lines.find('\n', lines.size() / 2);
  if (feed == std::string_view::npos || feed + 1 == lines.size() || !base::second_thread_allowed()) {
    Segmenter(language).feed(lines, out);
    return;
  }
  const std::string_view second_half = lines.substr(feed + 1);
  std::string second;
  std::exception_ptr failure;
  std::thread worker;
  try {
    worker = std::thread([&] {
      try {
        second.reserve(second_half.size() + second_half.size() / 8 + 16);
        Segmenter(language).feed(second_half, second);
      } catch (...) {
        failure = std::current_exception();
      }
    });
  } catch (const std::system_error&) {
    // No second thread: this one splits it all, which comes out the same.
    Segmenter(language).feed(lines, out);
    return;
  }
  try {
    Segmenter(language).feed(lines.substr(0, feed + 1), out);
  } catch (...) {
    worker.join();
    throw;
  }
  worker.join();
  if (failure) std::rethrow_exception(failure);
  out += second;
}

}  // namespace kernova::splitter
