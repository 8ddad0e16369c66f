// api::stem_words: the words of a text stemmed where they stand.
#include <algorithm>
#include <string>
#include <string_view>

#include "api/languages.h"
#include "api/text_codec.h"
#include "kernova/kernova.hpp"
#include "language/language.h"

namespace kernova::api {
namespace {

// Gathers the letters of a word and writes its stem when the word ends.
class WordStemmer {
 public:
  WordStemmer(Language language, bool utf8, std::string& out)
      : stem_(entry_of(language).stem), utf8_(utf8), out_(out) {}

  void letter(char c) { word_ += c; }

  // Ends the word, if one is open.
  void end_word() {
    if (word_.empty()) return;
    stem_(word_, stem_text_);
    if (utf8_) {
      append_utf8(stem_text_, out_);
    } else {
      out_ += stem_text_;
    }
    word_.clear();
  }

 private:
  void (*stem_)(std::string_view word, std::string& out);
  bool utf8_;
  std::string& out_;
  std::string word_;
  std::string stem_text_;
};

// The length of the valid UTF-8 sequence that starts with `lead`.
std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  return lead < 0xF0 ? 3 : 4;
}

}  // namespace

void stem_words(std::string_view text, Language language, Encoding encoding, std::string& out) {
  out.clear();
  if (language == Language::kAutomatic) throw Error("no language to stem in (not kAutomatic)");
  // No byte-order mark is looked for: `text` may be any line of a text,
  // whose start only the caller knows.
  bool utf8 = false;
  switch (encoding) {
    case Encoding::kLatin1:
      break;
    case Encoding::kUtf8:
      if (const auto invalid = first_invalid_utf8(text)) {
        throw Error("not valid UTF-8 (byte " + std::to_string(*invalid + 1) + ")");
      }
      utf8 = true;
      break;
    case Encoding::kAutomatic:
      utf8 = std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) &&
             !first_invalid_utf8(text);
      break;
    case Encoding::kUtf16:
      throw Error("UTF-16 is stemmed only once turned into UTF-8");
  }
  WordStemmer words(language, utf8, out);
  std::size_t i = 0;
  while (i < text.size()) {
    // The character at i as one ISO 8859-1 byte, when it has one; the
    // text is valid UTF-8 when it is read so.
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const std::size_t size = utf8 ? sequence_length(lead) : 1;
    int latin1 = lead;
    if (size == 2 && lead <= 0xC3) {
      latin1 = ((lead & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
    } else if (size > 1) {
      latin1 = -1;
    }
    if (latin1 >= 0 && language::letter(static_cast<unsigned char>(latin1))) {
      words.letter(static_cast<char>(latin1));
    } else {
      words.end_word();
      out.append(text.substr(i, size));
    }
    i += size;
  }
  words.end_word();
}

}  // namespace kernova::api
