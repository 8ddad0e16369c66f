// The join of two vocabularies that loaded the two halves of one input.
// Kept apart from the loading's source, whose lookups the compiler inlines
// only while that file's code stays within its bounds for inlining.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "summarizer/method.h"

namespace kernova::summarizer::method {

std::vector<std::uint32_t> Vocabulary::take_stems(Vocabulary& other) {
  if (shared() || other.shared()) throw std::logic_error("take_stems: a vocabulary with a shared table");
  tables_ = other.tables_ = Tables::kOwn;
  // other's words are not needed for its stems: their tables go first, so
  // that what is made meanwhile (here or on another thread) takes their
  // room instead of adding to it.
  other.words_ = StringIndex();
  other.word_info_ = {};
  const std::size_t count = other.stems_.size();
  // Most of other's stems are looked for in slots no recent search has
  // touched: all are hashed first, and each search asks memory for the
  // slot of the search some stems ahead, so that the waits overlap. The
  // stems are then found or added one by one in order, as before.
  //
  // The table is not reserved for both vocabularies' stems at once: that
  // measured slower than letting it grow as the stems come (a vocabulary
  // of many new stems grows it once on the way).
  constexpr std::size_t kAhead = 16;
  std::vector<std::uint64_t> hashes(count);
  for (std::size_t id = 0; id < count; ++id) hashes[id] = StringIndex::hash(other.stems_.key(id));
  std::vector<std::uint32_t> ids(count);
  for (std::size_t id = 0; id < count; ++id) {
    if (id + kAhead < count) stems_.prefetch(hashes[id + kAhead]);
    const StringIndex::Probe probe(other.stems_.key(id), hashes[id]);
    std::size_t free_slot;
    std::uint32_t here = stems_.find(probe, free_slot);
    if (here == StringIndex::kMissing) here = stems_.add_at(probe, probe.key(), free_slot);
    ids[id] = here;
  }
  // The stems taken view other's bytes, which now live as long as this.
  arena_.adopt(other.arena_);
  other.stems_ = StringIndex();
  return ids;
}

}  // namespace kernova::summarizer::method
