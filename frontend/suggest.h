// "Did you mean ...?": the known name closest to a misspelt one.
#ifndef KERNOVA_FRONTEND_SUGGEST_H_
#define KERNOVA_FRONTEND_SUGGEST_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kernova::frontend {

// The fewest single-byte insertions, deletions, substitutions and swaps of
// two neighbours that turn `a` into `b` (each byte changed once at most).
std::size_t edit_distance(std::string_view a, std::string_view b);

// The name of `known` that `typed` (3 bytes or more) most likely meant, or
// nothing when none is close enough: the nearest by edit distance when that
// is 1, or 2 for names of 6 bytes or more; else the one name that `typed`
// begins. On a tie, the first in `known`.
std::optional<std::string> closest_name(std::string_view typed, std::span<const std::string> known);

// `value` folded for comparing option values: ASCII capitals made small,
// '-' and '_' dropped ("UTF-8" and "utf_8" give "utf8").
std::string fold_value(std::string_view value);

}  // namespace kernova::frontend

#endif  // KERNOVA_FRONTEND_SUGGEST_H_
