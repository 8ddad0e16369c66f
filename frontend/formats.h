// The output formats of `kernova summarize`, each written to a Sink as it
// is formatted.
//
// text:  the extract, each selected sentence on a line.
// tsv:   a header line, then one line per sentence with the columns index
//        (from 0), input (index of its text, from 0), words, score,
//        selected (1 or 0), gist (1 or 0) and sentence; in the sentence a
//        backslash, tab, CR and LF are written as \\, \t, \r and \n.
// json:  one object: the version, method, language and options of the
//        run, the inputs, the summary's encoding, the threshold, the words
//        of the text (size_text), the size limit (size_extract), the words
//        of the extract (extract_words), the gist sentence's stems
//        (gist_stems) and every sentence with the columns above.
// jsonl: the same object on one line.
// html:  one page that shows the whole text (frontend/html_format.h).
//
// text and tsv are written in the output's encoding (output_charset); json,
// jsonl and html are always UTF-8, an ISO 8859-1 byte showing as the
// character of the same code. Scores are written in the shortest form that
// reads back as the same single-precision number.
#ifndef KERNOVA_FRONTEND_FORMATS_H_
#define KERNOVA_FRONTEND_FORMATS_H_

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "api/summary_walk.h"
#include "frontend/command_line.h"
#include "frontend/output_sink.h"
#include "frontend/sentence_rows.h"
#include "kernova/kernova.hpp"

namespace kernova::frontend {

// What a format shows beside the summary itself.
struct FormatContext {
  const SummarizeOptions& options;
  // Each input's name as given ("-" for standard input) and bytes as read,
  // in the order of the summary's inputs. No format reads the bytes past a
  // text's first two (its byte-order mark): `texts` may hold just those.
  std::span<const std::string> names;
  std::span<const std::string_view> texts;
  // With --input jsonl: the line's number (from 1) and its "id" as JSON.
  std::optional<std::size_t> line;
  std::optional<std::string> id;
  // What options_json(options, format) gives, for a caller that writes
  // many summaries with the same options and made it once; empty: it is
  // made for this summary.
  std::string_view options_json = {};
};

// The value of the "options" member that `format` (json or jsonl) writes
// for `options`, in UTF-8.
std::string options_json(const SummarizeOptions& options, OutputFormat format);

// The encoding the summary's bytes come in.
Charset summary_charset(const api::SummaryWalk& summary);

// The encoding `format` is written in. UTF-8, except for text and tsv with
// --output-encoding input, which keep the inputs' encoding: ISO 8859-1 when
// the summary is (every input read as ISO 8859-1), UTF-16 in the inputs'
// byte order when every input was UTF-16 in the same order, else UTF-8.
Charset output_charset(const api::SummaryWalk& summary, const FormatContext& context);

// Writes `summary` in `format` to `sink` (whose encodings are
// summary_charset and output_charset), without finishing it; the bytes are
// the same however `two` shares the work out.
void write_summary(const api::SummaryWalk& summary, OutputFormat format, const FormatContext& context,
                   Sink& sink, const TwoThreads& two = TwoThreads{});

// Writes `summary` in the context's format to the file `output` (treated
// as `naming` says; whole or not at all) or, when `output` is empty, to
// `out`. Throws Failure (frontend/io.h) when it cannot be written.
void write_summary_to(const api::SummaryWalk& summary, const FormatContext& context, const std::string& output,
                      base::Naming naming, std::FILE* out);

// `text` as a JSON string, quotes included; `text` is UTF-8 when `utf8`,
// else ISO 8859-1.
std::string json_string(std::string_view text, bool utf8);

// Writes `text` as a JSON string, quotes included. Text in the summary's
// encoding goes through the sink's conversion; with `converted`, `text` is
// UTF-8 and the sink writes UTF-8 already.
void put_json_string(std::string_view text, Sink& sink, bool converted = false);

// `text` when it is valid UTF-8, else with every byte above 0x7F as the
// ISO 8859-1 character of the same code: for file names and other bytes
// that come from outside the summary.
std::string valid_utf8(std::string_view text);

// A single-precision number in its shortest form; JSON's null when it is
// not finite and `json`.
std::string float_text(float value, bool json);

// The names the command line gives a method, a language (for kAutomatic:
// "auto"), an encoding and a wrap.
std::string_view method_name(api::Method method);
std::string_view language_code(api::Language language);
std::string_view encoding_name(api::Encoding encoding);
std::string_view wrap_name(api::Wrap wrap);

// The -v line of summarize and split: how the text called `name` ("-":
// standard input) was read, as the values of --lang, --wrap and --encoding
// that give the same, each marked "(chosen)" when `asked` left it to the
// text; the language "(chosen from all the texts)" when `several` texts
// chose it together. One line, line end included.
std::string reading_note(const std::string& name, api::Language language, const api::InputInfo& input,
                         const api::ReadOptions& asked, bool several);

// The encoding to write a text's sentences or summary in with
// --output-encoding input, from how it was read and its first bytes
// (`start`, which tell a UTF-16 text's byte order): ISO 8859-1, UTF-16 in
// that order, or UTF-8.
Charset input_charset(const api::InputInfo& input, std::string_view start);

}  // namespace kernova::frontend

#endif  // KERNOVA_FRONTEND_FORMATS_H_
