// Cutting a decoded text into the public Sentences, shared by `split` and
// the streaming splitter.
#ifndef KERNOVA_API_SPLITTING_H_
#define KERNOVA_API_SPLITTING_H_

#include <cstddef>

#include "api/text_codec.h"
#include "kernova/kernova.hpp"
#include "language/language.h"

namespace kernova::api {

// Appends the sentences of `decoded` (unwrapped already, where asked) to
// `out.sentences`, and their sources to `out.offsets`: `walker` maps the
// decoded text onto its bytes, and `base` is added to every offset.
void split_decoded(const language::Language& language, const DecodedText& decoded, SourceWalker& walker,
                   std::size_t base, Sentences& out);

// The same for `text` as the splitter reads it, and `decoded` that holds
// its characters to write back, or null when `text` is ISO 8859-1 read as
// it is.
void split_reading(const language::Language& language, std::string_view text, const DecodedText* decoded,
                   SourceWalker& walker, std::size_t base, Sentences& out);

// The language `language` names, or (kAutomatic) the one `texts` are
// written in, judged from their decoded bytes.
Language choose_language(Language language, std::span<const std::string_view> texts);

}  // namespace kernova::api

#endif  // KERNOVA_API_SPLITTING_H_
