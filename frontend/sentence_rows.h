// The part of each output format written once per sentence, and how a
// large summary's sentences are shared out between two threads to write.
#ifndef KERNOVA_FRONTEND_SENTENCE_ROWS_H_
#define KERNOVA_FRONTEND_SENTENCE_ROWS_H_

#include <charconv>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "api/summary_walk.h"
#include "base/side_by_side.h"
#include "frontend/output_sink.h"

namespace kernova::frontend {

// When and how write_summary shares a summary's sentences out between two
// threads. The extract alone (text) costs little beside a pass over the
// sentences: the second thread writes the sentences from the walk's
// split_point() on, ahead of their turn, into memory, while this one writes
// those before it to the sink; past `ahead_bytes` the second stops, and
// this one goes on from there once it has handed on what the second wrote.
// Formats that show every sentence cost more a sentence: the sentences are
// taken in blocks, every other one written by the second thread into
// memory (two blocks ahead at most) and handed on by this one in turn.
struct TwoThreads {
  // The fewest sentences for which it is done.
  std::size_t from_sentences = std::size_t{1} << 14;
  // The most bytes the second thread holds (but for one buffer of the
  // sink's), for the extract.
  std::size_t ahead_bytes = std::size_t{16} << 20;
  // The sentences of a block.
  std::size_t block_sentences = std::size_t{1} << 12;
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

// Writes the selected sentences of `summary` to `sink` through rows:
// make_row(first) gives the row for a run of sentences that starts at
// sentence `first`, which row(index, sentence, sink) writes one after
// another. A cursor with `needs` reads them, passing over the others
// without making them. With `two`, the run from the walk's split point is
// written on a second thread as TwoThreads says.
template <typename MakeRow>
void write_selected_rows(const api::SummaryWalk& summary, api::CursorNeeds needs, const TwoThreads& two,
                         Sink& sink, const MakeRow& make_row) {
  const std::size_t count = summary.size();
  const std::size_t middle = summary.split_point();
  api::SentenceResult s;
  // The sentence a cursor gave last.
  const auto index = [](const api::SummaryWalk::Cursor& cursor) { return cursor.position() - 1; };
  if (middle == 0 || count < two.from_sentences ||
      (two.only_on_several_processors && !several_processors())) {
    auto row = make_row(std::size_t{0});
    api::SummaryWalk::Cursor cursor = summary.sentences(0, needs);
    while (cursor.next_selected(s, count)) row(index(cursor), s, sink);
    return;
  }
  StringSink ahead(sink.from(), sink.to(), true);
  // The rows stop at the bound, and up to a buffer's worth of bytes comes
  // after the last (a longer row makes the string grow, as it may).
  ahead.reserve(two.ahead_bytes + (std::size_t{1} << 17));
  std::optional<api::SummaryWalk::Cursor> rest;
  std::optional<decltype(make_row(std::size_t{0}))> rest_row;
  base::side_by_side(
      [&] {
        auto row = make_row(std::size_t{0});
        api::SummaryWalk::Cursor cursor = summary.sentences(0, needs);
        api::SentenceResult first;
        while (cursor.next_selected(first, middle)) row(index(cursor), first, sink);
      },
      [&] {
        rest.emplace(summary.sentences(middle, needs));
        rest_row.emplace(make_row(middle));
        api::SentenceResult second;
        while (ahead.held() < two.ahead_bytes && rest->next_selected(second, count))
          (*rest_row)(index(*rest), second, ahead);
      });
  sink.put_converted(ahead.take());
  while (rest->next_selected(s, count)) (*rest_row)(index(*rest), s, sink);
}

// Blocks of bytes handed from one thread to another, in order, two held
// at most.
class BlockHandoff {
 public:
  // Hands `bytes` on, waiting for room; false when the taker stopped.
  bool give(std::string bytes);
  // Takes the next block into `bytes`, waiting for it; false when the
  // giver failed before giving it.
  bool take(std::string& bytes);
  // From the taker: no more blocks are taken.
  void stop();
  // From the giver: no more blocks come, for `failure`.
  void fail(std::exception_ptr failure);
  // Throws the giver's failure, if any.
  void rethrow_failure();

 private:
  static constexpr std::size_t kMostHeld = 2;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> blocks_;
  bool stopped_ = false;
  std::exception_ptr failure_;
};

// write_rows for rows that cost more than a pass over a sentence, shared
// out in blocks as TwoThreads says.
template <typename MakeRow>
void write_rows_in_blocks(const api::SummaryWalk& summary, api::CursorNeeds needs, const TwoThreads& two,
                          Sink& sink, const MakeRow& make_row) {
  const std::size_t count = summary.size();
  const std::size_t block = std::max<std::size_t>(two.block_sentences, 1);
  const auto write_block = [&](api::SummaryWalk::Cursor& cursor, std::size_t begin, Sink& out) {
    auto row = make_row(begin);
    const std::size_t end = std::min(count, begin + block);
    api::SentenceResult s;
    for (std::size_t i = begin; i < end && cursor.next(s); ++i) row(i, s, out);
  };
  const auto write_alone = [&] {
    api::SummaryWalk::Cursor cursor = summary.sentences(0, needs);
    for (std::size_t begin = 0; begin < count; begin += block) write_block(cursor, begin, sink);
  };
  if (count < two.from_sentences || count <= block || !base::second_thread_allowed() ||
      (two.only_on_several_processors && !several_processors())) {
    write_alone();
    return;
  }
  BlockHandoff handoff;
  std::thread other;
  try {
    other = std::thread([&] {
      try {
        api::SummaryWalk::Cursor cursor = summary.sentences(block, needs);
        for (std::size_t begin = block; begin < count; begin += 2 * block) {
          StringSink out(sink.from(), sink.to(), true);
          write_block(cursor, begin, out);
          if (!handoff.give(out.take())) return;
          cursor.pass(block);
        }
      } catch (...) {
        handoff.fail(std::current_exception());
      }
    });
  } catch (const std::system_error&) {
    write_alone();
    return;
  }
  try {
    api::SummaryWalk::Cursor cursor = summary.sentences(0, needs);
    std::string bytes;
    for (std::size_t begin = 0; begin < count; begin += 2 * block) {
      write_block(cursor, begin, sink);
      if (begin + block >= count) break;
      cursor.pass(block);
      if (!handoff.take(bytes)) break;
      sink.put_converted(bytes);
    }
  } catch (...) {
    handoff.stop();
    other.join();
    throw;
  }
  other.join();
  handoff.rethrow_failure();
}

}  // namespace kernova::frontend

#endif  // KERNOVA_FRONTEND_SENTENCE_ROWS_H_
