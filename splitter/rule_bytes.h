// Finding the bytes that the sentence rules stop at, 32 at a time.
//
// An internal part of the splitter, in a header of its own so that its
// test can hold the fast scan against the plain one.
#ifndef KERNOVA_SPLITTER_RULE_BYTES_H_
#define KERNOVA_SPLITTER_RULE_BYTES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kernova::splitter::internal {

// The bytes the splitter stops at: the quote, the brackets, the line end,
// '!', '?' and '.'. Capitals are not among them: a capital begins a
// sentence only right after a '"' or a '.' (blanks and tabs between), so
// the splitter looks for it from those.
inline constexpr std::string_view kRuleBytes = "\"([{)]}\n!?.";

constexpr std::array<bool, 256> make_rule_table() {
  std::array<bool, 256> table{};
  for (const char c : kRuleBytes) table[static_cast<unsigned char>(c)] = true;
  return table;
}
inline constexpr std::array<bool, 256> kRuleTable = make_rule_table();

constexpr bool rule_byte(char c) { return kRuleTable[static_cast<unsigned char>(c)]; }

// Bit k set when p[k] is a rule byte, for k from 0 to 31, one byte at a
// time: the fallback, and the reference the fast scan is tested against.
inline std::uint32_t rule_bits32_plain(const char* p) {
  std::uint32_t bits = 0;
  for (int k = 0; k < 32; ++k) bits |= std::uint32_t{rule_byte(p[k])} << k;
  return bits;
}

// The same as rule_bits32_plain, 16 bytes at a time where SSE2 is there.
// All 32 bytes at `p` are read.
inline std::uint32_t rule_bits32(const char* p) {
#if defined(__SSE2__)
  const auto bits16 = [](const char* at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const auto equal = [&bytes](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    // Setting bit 5 makes '[' of '{' and ']' of '}', and no other byte
    // either; setting bit 0 makes '(' of ')', and no other byte.
    const __m128i bit5 = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
    const __m128i bit0 = _mm_or_si128(bytes, _mm_set1_epi8(0x01));
    static_assert(('[' | 0x20) == '{' && (']' | 0x20) == '}' && ('(' | 0x01) == ')');
    const __m128i found = _mm_or_si128(_mm_or_si128(_mm_or_si128(equal(bit5, '{'), equal(bit5, '}')),
                                                    _mm_or_si128(equal(bit0, ')'), equal(bytes, '"'))),
                                       _mm_or_si128(_mm_or_si128(equal(bytes, '\n'), equal(bytes, '!')),
                                                    _mm_or_si128(equal(bytes, '?'), equal(bytes, '.'))));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(found));
  };
  return bits16(p) | bits16(p + 16) << 16;
#else
  return rule_bits32_plain(p);
#endif
}

}  // namespace kernova::splitter::internal

#endif  // KERNOVA_SPLITTER_RULE_BYTES_H_
