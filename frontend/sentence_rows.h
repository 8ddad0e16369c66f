// The part of each output format written once per sentence, and how a
// large summary's sentences are shared out between two threads to write.
#ifndef KERNOVA_FRONTEND_SENTENCE_ROWS_H_
#define KERNOVA_FRONTEND_SENTENCE_ROWS_H_

#include <charconv>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>

#include "api/summary_walk.h"
#include "base/side_by_side.h"
#include "frontend/output_sink.h"

namespace kernova::frontend {

// When write_summary shares a summary's sentences out between two threads:
// the second writes the sentences from the walk's split_point() on, ahead
// of their turn, into memory, while this one writes those before it to the
// sink; past `ahead_bytes` the second stops, and this one goes on from
// there once it has handed on what the second wrote.
struct TwoThreads {
  // The fewest sentences for which it is done.
  std::size_t from_sentences = std::size_t{1} << 14;
  // The most bytes the second thread holds (but for one buffer of the
  // sink's).
  std::size_t ahead_bytes = std::size_t{16} << 20;
  // Only where the process may run on more than one processor.
  bool only_on_several_processors = true;
};

// Whether the process may run on more than one processor (also when that
// cannot be told).
bool several_processors();

// ASCII bytes of a row made in place and put to a sink at once. Holds
// kRoom bytes: a row's fixed parts and numbers must fit.
class RowBytes {
 public:
  static constexpr std::size_t kRoom = 512;

  void add(std::string_view ascii) {
    std::memcpy(bytes_ + size_, ascii.data(), ascii.size());
    size_ += ascii.size();
  }
  void add(char ascii) {
    if (size_ < kRoom) bytes_[size_++] = ascii;
  }
  // The digits std::to_string gives.
  template <typename Integer>
  void number(Integer value) {
    ended_at(std::to_chars(bytes_ + size_, bytes_ + kRoom, value).ptr);
  }
  // float_text(value, json).
  void score(float value, bool json);
  // `value` with `decimals` decimals, as printf's "%.*f" writes it.
  void fixed(double value, int decimals) {
    ended_at(std::to_chars(bytes_ + size_, bytes_ + kRoom, value, std::chars_format::fixed, decimals).ptr);
  }

  // Hands the bytes to `sink`, and starts again.
  void put_to(Sink& sink) {
    const std::string_view bytes(bytes_, size_);
    // ASCII is the same in ISO 8859-1 and UTF-8.
    if (sink.to() == Charset::kUtf8 || sink.to() == Charset::kLatin1) {
      sink.put_converted(bytes);
    } else {
      sink.put(bytes);
    }
    size_ = 0;
  }

 private:
  void ended_at(const char* end) { size_ = static_cast<std::size_t>(end - bytes_); }

  char bytes_[kRoom];
  std::size_t size_ = 0;  // an index, not a pointer: rows are moved
};

// Writes every sentence of `summary` to `sink` through rows: make_row(first)
// gives the row for a run of sentences that starts at sentence `first`,
// which row(index, sentence, sink) writes one after another. A cursor with
// `needs` reads them. With `two`, the run from the walk's split point is
// written on a second thread as TwoThreads says.
template <typename MakeRow>
void write_rows(const api::SummaryWalk& summary, api::CursorNeeds needs, const TwoThreads& two, Sink& sink,
                const MakeRow& make_row) {
  const std::size_t count = summary.size();
  const std::size_t middle = summary.split_point();
  api::SentenceResult s;
  if (middle == 0 || count < two.from_sentences ||
      (two.only_on_several_processors && !several_processors())) {
    auto row = make_row(std::size_t{0});
    api::SummaryWalk::Cursor cursor = summary.sentences(0, needs);
    for (std::size_t i = 0; cursor.next(s); ++i) row(i, s, sink);
    return;
  }
  StringSink ahead(sink.from(), sink.to(), true);
  std::optional<api::SummaryWalk::Cursor> rest;
  std::optional<decltype(make_row(std::size_t{0}))> rest_row;
  std::size_t next = middle;
  base::side_by_side(
      [&] {
        auto row = make_row(std::size_t{0});
        api::SummaryWalk::Cursor cursor = summary.sentences(0, needs);
        api::SentenceResult first;
        for (std::size_t i = 0; i < middle && cursor.next(first); ++i) row(i, first, sink);
      },
      [&] {
        rest.emplace(summary.sentences(middle, needs));
        rest_row.emplace(make_row(middle));
        api::SentenceResult second;
        while (ahead.held() < two.ahead_bytes && rest->next(second)) (*rest_row)(next++, second, ahead);
      });
  sink.put_converted(ahead.take());
  for (; rest->next(s); ++next) (*rest_row)(next, s, sink);
}

}  // namespace kernova::frontend

#endif  // KERNOVA_FRONTEND_SENTENCE_ROWS_H_
