// A summary handed out sentence after sentence, for writers that need no
// list of its sentences: kernova summarize writes every format from it, so
// that a text of millions of short sentences costs some bytes a sentence
// beyond its own bytes. Not part of the public interface; api::summarize
// is built on it and gives the same numbers and texts.
#ifndef KERNOVA_API_SUMMARY_WALK_H_
#define KERNOVA_API_SUMMARY_WALK_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/mapped_file.h"
#include "kernova/kernova.hpp"

namespace kernova::api {

// A text given to a walk to keep and free once it has read it: bytes read
// into a string, or a large file mapped into memory (which costs neither
// fresh memory nor a copy while the walk reads it as it is).
class OwnedText {
 public:
  OwnedText(std::string bytes) : bytes_(std::move(bytes)) {}  // NOLINT: a string's bytes are a text
  explicit OwnedText(base::MappedFile file) : file_(std::move(file)) {}

  std::string_view view() const { return file_ ? file_->bytes() : std::string_view(bytes_); }
  // The bytes in a string of their own (to be decoded in place): a mapped
  // file is read instead, once its mapping is given back; the text is then
  // empty.
  // Throws Error(reason, input) when the file changed while it was read.
  std::string take_string(std::size_t input);
  // Gives the memory back. Throws as take_string does.
  void release(std::size_t input);

 private:
  std::string bytes_;
  std::optional<base::MappedFile> file_;
};

// Where a walk keeps its sentence files while it summarizes and is read:
// in memory, or, for large texts, in unnamed temporary files (written as
// the texts are split, read back a block at a time), so that a large text
// and its sentences are not held at once (a UTF-8 or UTF-16 run still
// holds its decoded texts, to write its sentences back). Only the classic
// method spools; when no temporary file can be made or written, the walk
// holds its sentences in memory as if it had not been asked to, with the
// same results.
struct Spooling {
  static constexpr std::uint64_t kNever = UINT64_MAX;
  // The texts are spooled when their bytes together come to this many.
  std::uint64_t from_bytes = std::uint64_t{1} << 20;
  // The bytes of a text split at a time (whole lines; a longer line is
  // taken whole): what the splitting holds beside the text.
  std::size_t piece_bytes = std::size_t{1} << 20;
};

// What lies between a sentence and the one before it in its text, as the
// text's bytes were given; NUL (UTF-16's other half), blank, tab and CR
// count as blank.
enum class Gap : std::uint8_t {
  kBlanks,     // no line end; also before a text's first sentence
  kLineEnd,    // a line end, but no blank line
  kBlankLine,  // two line ends with only blanks between them
};

// The kind of the bytes `gap`.
Gap gap_of(std::string_view gap);

// Whether a walk keeps each sentence's Gap (for writers that show the
// text's layout, such as HTML, without holding the text).
enum class Gaps : bool { kDropped, kKept };

// What a SummaryWalk::Cursor makes of each sentence besides its numbers
// and its input; what a writer does not show is not worked out.
struct CursorNeeds {
  bool places = true;            // offset and length; else both 0
  bool unselected_texts = true;  // the text of an unselected sentence; else empty
};

class SummaryWalk {
 public:
  // The fields of the Summary that api::summarize gives for the same texts
  // and options, but for its sentences.
  Encoding encoding = Encoding::kLatin1;
  std::optional<std::size_t> gist_sentence;
  float threshold = 0.0f;
  std::int64_t size_text = 0;
  std::int64_t size_extract = 0;
  std::vector<std::string> gist_stems;
  Language language = Language::kEnglish;
  std::vector<InputInfo> inputs;

  // The number of sentences, of selected sentences, and the words of the
  // selected ones (the extract's); each a pass over numbers, no text read.
  std::size_t size() const;
  std::size_t selected_count() const;
  std::int64_t extract_words() const;
  // Every sentence's score, in order.
  std::span<const float> scores() const;
  // The gap in front of sentence `sentence` when the walk kept the gaps,
  // else kBlanks.
  Gap gap_before(std::size_t sentence) const;

  // The index of the text that sentence `sentence` comes from.
  std::size_t input_of(std::size_t sentence) const;

  // Reads the sentences in order; as many cursors as wanted, each on its
  // own, on any threads while the walk lives.
  class Cursor {
   public:
    ~Cursor();
    Cursor(Cursor&&) noexcept;
    Cursor& operator=(Cursor&&) noexcept;

    // Sets `sentence` to the next sentence, as api::summarize gives it but
    // for its text, which is valid only until the next call (or until the
    // cursor or its SummaryWalk goes); false after the last sentence.
    bool next(SentenceResult& sentence);
    // Passes over the next `count` sentences (fewer at the end) without
    // making their texts.
    void pass(std::size_t count);
    // Sets `sentence` to the next selected sentence before sentence `end`,
    // as next() would, passing over the others without making them; false
    // when none is left before `end`, the cursor then at `end` (or after
    // the last sentence).
    bool next_selected(SentenceResult& sentence, std::size_t end);
    // The index of the sentence that next() reads.
    std::size_t position() const;

   private:
    friend class SummaryWalk;
    struct Place;
    explicit Cursor(std::unique_ptr<Place> place);
    std::unique_ptr<Place> place_;
  };
  // A cursor at sentence `first` (at most size()). One at 0 or at
  // split_point() reads nothing of the sentences before it; elsewhere it
  // passes over them.
  Cursor sentences(std::size_t first = 0, CursorNeeds needs = {}) const;
  // For a large summary, a sentence near the middle from which a cursor
  // starts as cheaply as from the first (the method read the sentences in
  // two halves, and there the second begins); 0 when there is none.
  std::size_t split_point() const;

  // What the sentences are read from; shared by copies.
  struct State;

 private:
  friend SummaryWalk summarize_walk(std::span<const std::string_view> texts, const SummaryOptions& options,
                                    const Spooling& spooling);
  friend SummaryWalk summarize_walk(std::vector<OwnedText> texts, const SummaryOptions& options,
                                    const Spooling& spooling, Gaps gaps);
  // Either summarize_walk; `owned` (the texts `texts` view, or null) are
  // freed as they are done with.
  static SummaryWalk make(std::span<const std::string_view> texts, std::vector<OwnedText>* owned,
                          const SummaryOptions& options, const Spooling& spooling, Gaps gaps);
  friend Summary summarize(std::span<const std::string_view> texts, const SummaryOptions& options);
  std::shared_ptr<State> state_;
};

// Summarizes `texts` as api::summarize does (the same errors too), with the
// sentences left to read from the result. `texts` need not outlive the
// call. The sentences are held in memory unless `spooling` says otherwise.
SummaryWalk summarize_walk(std::span<const std::string_view> texts, const SummaryOptions& options,
                           const Spooling& spooling = Spooling{.from_bytes = Spooling::kNever});
// The same, taking the texts: each is freed as soon as it has been cut
// into sentences (all of them at once when they are spooled), so that a
// large input is not held while it is summarized; with Gaps::kKept each
// sentence's gap is noted first.
SummaryWalk summarize_walk(std::vector<OwnedText> texts, const SummaryOptions& options,
                           const Spooling& spooling = Spooling{}, Gaps gaps = Gaps::kDropped);
SummaryWalk summarize_walk(std::vector<std::string> texts, const SummaryOptions& options,
                           const Spooling& spooling = Spooling{}, Gaps gaps = Gaps::kDropped);

}  // namespace kernova::api

#endif  // KERNOVA_API_SUMMARY_WALK_H_
