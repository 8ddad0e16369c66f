// Reading a text through the public interface on arbitrary bytes: `split`
// either refuses the text or gives every sentence a source inside it, in
// order; the streaming splitter, fed in pieces, gives the same sentences,
// sources and choices (or the same refusal); and the probe makes the
// choices `split` makes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "kernova/kernova.hpp"

namespace {

using kernova::api::Encoding;
using kernova::api::Language;
using kernova::api::ReadOptions;
using kernova::api::Sentences;
using kernova::api::Wrap;

// The sentences, or the message that refused the text.
struct Outcome {
  std::optional<Sentences> sentences;
  std::string error;
};

Outcome whole(std::string_view text, const ReadOptions& options) {
  try {
    return Outcome{kernova::api::split(text, options), {}};
  } catch (const kernova::api::Error& error) {
    return Outcome{std::nullopt, error.what()};
  }
}

Outcome streamed(std::string_view text, const ReadOptions& options, std::size_t piece) {
  try {
    kernova::api::SentenceStream stream(options);
    Sentences out;
    for (std::size_t i = 0; i < text.size(); i += piece) stream.feed(text.substr(i, piece), out);
    stream.finish(out);
    return Outcome{std::move(out), {}};
  } catch (const kernova::api::Error& error) {
    return Outcome{std::nullopt, error.what()};
  }
}

bool same(const Sentences& a, const Sentences& b) {
  if (a.sentences != b.sentences || a.offsets.size() != b.offsets.size()) return false;
  for (std::size_t i = 0; i < a.offsets.size(); ++i) {
    if (a.offsets[i].offset != b.offsets[i].offset || a.offsets[i].length != b.offsets[i].length)
      return false;
  }
  return a.encoding == b.encoding && a.language == b.language && a.wrap == b.wrap &&
         a.input.encoding == b.input.encoding && a.input.byte_order_mark == b.input.byte_order_mark;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 1 << 16) return 0;
  // The first two bytes pick the options and the piece size; the rest is
  // the text.
  constexpr Encoding kEncodings[] = {Encoding::kAutomatic, Encoding::kLatin1, Encoding::kUtf8,
                                     Encoding::kUtf16};
  constexpr Wrap kWraps[] = {Wrap::kLines, Wrap::kParagraphs, Wrap::kAuto};
  constexpr Language kLanguages[] = {Language::kEnglish, Language::kPortuguese, Language::kAutomatic};
  ReadOptions options;
  options.encoding = kEncodings[data[0] % 4];
  options.wrap = kWraps[(data[0] / 4) % 3];
  options.language = kLanguages[(data[0] / 12) % 3];
  const std::size_t piece = 1 + data[1];
  const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);

  const Outcome split = whole(text, options);
  if (split.sentences) {
    const Sentences& s = *split.sentences;
    FUZZ_CHECK(s.offsets.size() == s.sentences.size());
    FUZZ_CHECK(s.language != Language::kAutomatic && s.wrap != Wrap::kAuto);
    std::size_t end = 0;
    for (const kernova::api::SourceSpan& span : s.offsets) {
      FUZZ_CHECK(span.offset >= end && span.offset + span.length <= text.size());
      end = span.offset + span.length;
    }
  }

  const Outcome stream = streamed(text, options, piece);
  FUZZ_CHECK(stream.error == split.error);
  if (split.sentences) FUZZ_CHECK(same(*stream.sentences, *split.sentences));

  try {
    kernova::api::TextProbe probe(options);
    for (std::size_t i = 0; i < text.size(); i += piece) probe.feed(text.substr(i, piece));
    const ReadOptions decided = probe.finish();
    FUZZ_CHECK(split.sentences);
    FUZZ_CHECK(decided.language == split.sentences->language && decided.wrap == split.sentences->wrap &&
               decided.encoding == split.sentences->input.encoding);
    const Outcome again = streamed(text, decided, piece);
    FUZZ_CHECK(again.sentences && same(*again.sentences, *split.sentences));
  } catch (const kernova::api::Error& error) {
    FUZZ_CHECK(split.error == error.what());
  }
  return 0;
}
