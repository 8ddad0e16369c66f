// Looking for the next line feed in text made mostly of short lines.
#ifndef KERNOVA_BASE_LINE_FEED_H_
#define KERNOVA_BASE_LINE_FEED_H_

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstddef>
#include <cstring>
#include <string_view>

namespace kernova::base {

// The place of the first line feed of `text` at or after `pos`;
// text.size() when there is none. Lines are mostly short (a sentence, a
// line of prose): their first 32 bytes are searched here, without a call.
inline std::size_t line_feed_at_or_after(std::string_view text, std::size_t pos) {
  const char* const data = text.data();
  const std::size_t size = text.size();
#if defined(__SSE2__)
  for (int k = 0; k < 2 && pos + 16 <= size; ++k, pos += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
    const auto feeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
    if (feeds != 0) return pos + static_cast<std::size_t>(__builtin_ctz(feeds));
  }
#endif
  const void* feed = pos < size ? std::memchr(data + pos, '\n', size - pos) : nullptr;
  return feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - data) : size;
}

}  // namespace kernova::base

#endif  // KERNOVA_BASE_LINE_FEED_H_
