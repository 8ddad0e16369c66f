#include "frontend/suggest.h"

#include <algorithm>
#include <vector>

namespace kernova::frontend {

std::size_t edit_distance(std::string_view a, std::string_view b) {
  // Three rows of the classic table suffice: a swap looks two rows back.
  std::vector<std::size_t> before(b.size() + 1);
  std::vector<std::size_t> above(b.size() + 1);
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) above[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      row[j] = std::min({above[j] + 1, row[j - 1] + 1, above[j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    std::swap(before, above);
    std::swap(above, row);
  }
  return above[b.size()];
}

std::optional<std::string> closest_name(std::string_view typed, std::span<const std::string> known) {
  // Two bytes are too few to tell a slip from another name ("es" is not a
  // misspelt "en").
  if (typed.size() < 3) return std::nullopt;
  const std::string* best = nullptr;
  std::size_t best_distance = 0;
  for (const std::string& name : known) {
    const std::size_t distance = edit_distance(typed, name);
    const std::size_t allowed = std::max(typed.size(), name.size()) >= 6 ? 2 : 1;
    if (distance > allowed) continue;
    if (best == nullptr || distance < best_distance) {
      best = &name;
      best_distance = distance;
    }
  }
  if (best != nullptr) return *best;
  // A name cut short ("--sent") is taken only when it can mean one name.
  for (const std::string& name : known) {
    if (!name.starts_with(typed)) continue;
    if (best != nullptr) return std::nullopt;
    best = &name;
  }
  if (best != nullptr) return *best;
  return std::nullopt;
}

std::string fold_value(std::string_view value) {
  std::string folded;
  for (char c : value) {
    if (c == '-' || c == '_') continue;
    folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return folded;
}

}  // namespace kernova::frontend
