/*
 * Writes the HTML page in three steps that must run in order: write_header emits the document
 * head, the inline style sheet and a list of run facts; write_html then finds the best finite
 * score and streams every sentence through write_rows_in_blocks; finally it closes the open
 * section and the page. Each block of rows gets its own callback, which tracks which input's
 * section is open so that sections are opened and closed once per input. put_html does the
 * escaping for both the facts and the sentences.
 */
#include "frontend/html_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <variant>

namespace kernova::frontend {
namespace {

// Shading: a warm background whose strength is the sentence's share of the
// best score; the extract is underlined in a darker tone and the gist
// sentence framed, so that both still show in print without colour.
constexpr std::string_view kStyle =
    "body{font:17px/1.65 Georgia,'DejaVu Serif',serif;max-width:48em;margin:2em auto;padding:0 1em;"
    "color:#1d1d1d;background:#fff}\n"
    "header{font:14px/1.5 system-ui,'DejaVu Sans',sans-serif;border-bottom:1px solid #bbb;"
    "margin-bottom:1.5em;padding-bottom:.8em}\n"
    "h1{font-size:1.4em;margin:.2em 0 .6em}\n"
    "h2{font:600 1em system-ui,'DejaVu Sans',sans-serif;color:#555;margin:2em 0 .5em}\n"
    "dl{display:grid;grid-template-columns:max-content 1fr;gap:.15em 1em;margin:0}\n"
    "dt{font-weight:600}\n"
    "dd{margin:0;overflow-wrap:anywhere}\n"
    ".sentence{border-radius:2px;padding:0 .05em}\n"
    "mark.sentence{color:inherit;border-bottom:3px solid #b34700}\n"
    "mark.gist{outline:2px solid #b34700;outline-offset:1px}\n"
    ".gist-mark{color:#b34700;font-weight:700;margin-right:.15em}\n"
    ".legend{margin:.8em 0 0;color:#444}\n"
    "p{white-space:pre-wrap;margin:0 0 1em}\n";

// The sentence's share of the best score, from 0 to 1.
double shade(float score, float best) {
  // NaN, infinite or non-positive scores, and a best that is not above zero, all give 0; otherwise
  // the ratio is capped at 1, so score 2 with best 8 gives 0.25.
  if (!(best > 0.0f) || !std::isfinite(score) || !(score > 0.0f)) return 0.0;
  return std::min(1.0, static_cast<double>(score) / static_cast<double>(best));
}

// The length asked for, in words.
std::string length_text(const api::Length& length) {
  if (const auto* rate = std::get_if<api::Rate>(&length)) return "rate " + float_text(rate->value, false);
  if (const auto* share = std::get_if<api::Share>(&length)) {
    // A share is shown as its fraction in float form: 1 of 4 gives "keep 0.25".
    return "keep " + float_text(static_cast<float>(static_cast<double>(share->numerator) /
                                                   static_cast<double>(share->denominator)),
                                false);
  }
  if (const auto* words = std::get_if<api::MaxWords>(&length)) {
    return "at most " + std::to_string(words->words) + " words";
  }
  // Any length that is none of the three kinds above is read as MaxSentences.
  return "at most " + std::to_string(std::get<api::MaxSentences>(length).sentences) + " sentences";
}

// The value is UTF-8 and is written past the sink's conversion; the name goes out unescaped, so it
// must be plain ASCII.
void put_fact(std::string_view name, std::string_view value, Sink& sink) {
  sink.put("<dt>");
  sink.put(name);
  sink.put("</dt><dd>");
  put_html(value, sink, true);
  sink.put("</dd>\n");
}

void write_header(const api::SummaryWalk& summary, const FormatContext& context, Sink& sink) {
  const api::SummaryOptions& options = context.options.summary;
  std::string names;
  for (const std::string& name : context.names) {
    if (!names.empty()) names += ", ";
    // File names come from outside the summary, so they go through valid_utf8 before being escaped
    // as converted text.
    names += name == "-" ? std::string("standard input") : valid_utf8(name);
  }
  sink.put("<!DOCTYPE html>\n<html lang=\"");
  sink.put(language_code(summary.language));
  sink.put(
      "\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"generator\" content=\"kernova ");
  sink.put(KERNOVA_VERSION);
  sink.put("\">\n<title>Summary of ");
  put_html(names, sink, true);
  sink.put("</title>\n<style>\n");
  sink.put(kStyle);
  sink.put("</style>\n</head>\n<body>\n<header>\n<h1>Summary of ");
  put_html(names, sink, true);
  sink.put("</h1>\n<dl>\n");
  put_fact("Method", method_name(options.method), sink);
  std::string language(language_code(summary.language));
  // The code shown is the language the summary used, marked as found only when --lang was left
  // automatic.
  if (options.read.language == api::Language::kAutomatic) language += " (found in the text)";
  put_fact("Language", language, sink);
  std::string flags = length_text(options.length);
  if (options.condense) flags += ", condensed";
  if (options.average) flags += ", average scores";
  flags += ", encoding ";
  flags += encoding_name(options.read.encoding);
  flags += ", wrap ";
  // With unwrap set, the wrap is reported as paragraphs whatever read.wrap holds.
  flags += wrap_name(options.read.unwrap ? api::Wrap::kParagraphs : options.read.wrap);
  put_fact("Options", flags, sink);
  if (options.query) put_fact("Query", valid_utf8(*options.query), sink);
  const std::size_t selected = summary.selected_count();
  // A sentence count sets no limit in words.
  const std::string limit = std::holds_alternative<api::MaxSentences>(options.length)
                                ? std::string()
                                : " (limit " + std::to_string(summary.size_extract) + ")";
  put_fact("Length",
           std::to_string(summary.extract_words()) + " of " + std::to_string(summary.size_text) + " words" + limit +
               ", " + std::to_string(selected) + " of " + std::to_string(summary.size()) + " sentences",
           sink);
  sink.put(
      "</dl>\n<p class=\"legend\">Every sentence is shaded by its score; "
      "<mark class=\"sentence\">the extract</mark> is underlined and "
      "<span class=\"gist-mark\">&#9733;</span>marks the gist sentence.</p>\n</header>\n<main>\n");
}

// What separates two sentences of one text on the page, from the bytes
// between their sources: a new paragraph for a blank line; a line break
// for a line end that the text kept (under white-space: pre-wrap); else a
// blank.
std::string_view separator(api::Gap gap, api::Wrap wrap) {
  // A blank line ends one paragraph and starts the next; a line end stays a newline only for
  // kLines texts, which the page's pre-wrap style shows as a break.
  switch (gap) {
    case api::Gap::kBlankLine:
      return "</p>\n<p>";
    case api::Gap::kLineEnd:
      return wrap == api::Wrap::kLines ? "\n" : " ";
    case api::Gap::kBlanks:
      break;
  }
  return " ";
}

}  // namespace

void put_html(std::string_view text, Sink& sink, bool converted) {
  // Sentence bytes pass through the sink's conversion unless already UTF-8; entities are ASCII and
  // always go through sink.put.
  const auto put = [&](std::string_view bytes) {
    if (converted) {
      sink.put_converted(bytes);
    } else {
      sink.put(bytes);
    }
  };
  // `start` is the first byte not yet written, so each run of plain bytes goes out in one call:
  // "a<b" writes "a", "&lt;", then "b" after the loop.
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    const char* escaped = nullptr;
    switch (byte) {
      case '&':
        escaped = "&amp;";
        break;
      case '<':
        escaped = "&lt;";
        break;
      case '>':
        escaped = "&gt;";
        break;
      case '"':
        escaped = "&quot;";
        break;
      case '\'':
        escaped = "&#39;";
        break;
      case '\t':
      case '\n':
      case '\r':
        // Tab, LF and CR stay in the pending run and are written as they are.
        continue;
      default:
        // Bytes above 0x7F pass unchanged, so UTF-8 sequences and ISO 8859-1 letters stay whole;
        // other control bytes and DEL become U+FFFD.
        if (byte >= 0x20 && byte != 0x7F) continue;
        escaped = "&#xFFFD;";
    }
    put(text.substr(start, i - start));
    sink.put(escaped);
    start = i + 1;
  }
  put(text.substr(start));
}

void write_html(const api::SummaryWalk& summary, const FormatContext& context, const TwoThreads& two,
                Sink& sink) {
  write_header(summary, context, sink);
  // Starting from 0 means that with no positive finite score every sentence's shade is 0.
  float best = 0.0f;
  for (float score : summary.scores()) {
    if (std::isfinite(score)) best = std::max(best, score);
  }
  // Closes the previous input's paragraph and section first when one is open; an index past the
  // names falls back to "-", shown as standard input.
  const auto open_input = [&context](std::size_t index, bool open, Sink& out) {
    if (open) out.put("</p>\n</section>\n");
    out.put("<section class=\"input\" id=\"input-" + std::to_string(index) + "\">\n<h2>");
    const std::string& name = index < context.names.size() ? context.names[index] : std::string("-");
    put_html(name == "-" ? std::string("standard input") : valid_utf8(name), out, true);
    out.put("</h2>\n<p>");
  };
  // A run from sentence `first` goes on in the text of the sentence
  // before it, whose section is open.
  write_rows_in_blocks(summary, {.places = false}, two, sink, [&](std::size_t first) {
    // A block starting after sentence 0 assumes the section of the sentence before it is still
    // open, so a sentence from that same input gets a separator instead of a new heading.
    return [&, open = first > 0, input = first > 0 ? summary.input_of(first - 1) : std::size_t{0},
            row = RowBytes()](std::size_t i, const api::SentenceResult& s, Sink& out) mutable {
      if (!open || s.input != input) {
        input = s.input;
        open_input(input, open, out);
        open = true;
      } else {
        // kLines is the fallback wrap when the input's index has no entry in summary.inputs.
        const api::Wrap wrap = input < summary.inputs.size() ? summary.inputs[input].wrap : api::Wrap::kLines;
        row.add(separator(summary.gap_before(i), wrap));
      }
      if (s.gist) row.add("<span class=\"gist-mark\" title=\"gist sentence\">&#9733;</span>");
      row.add(s.selected ? "<mark" : "<span");
      if (s.gist) row.add(" id=\"gist\"");
      row.add(" class=\"sentence");
      if (s.selected) row.add(" selected");
      if (s.gist) row.add(" gist");
      row.add("\" data-index=\"");
      // data-index counts from 0, while the title below counts from 1.
      row.number(i);
      row.add("\" data-score=\"");
      row.score(s.score, false);
      row.add("\" style=\"background-color:rgba(255,170,60,");
      // For example, a shade of 0.25 gives an alpha of 0.1875 before it is written with three
      // decimals.
      row.fixed(0.75 * shade(s.score, best), 3);
      row.add(")\" title=\"sentence ");
      row.number(i + 1);
      row.add(", score ");
      row.score(s.score, false);
      row.add("\">");
      // The tag's bytes are flushed before the text, which is escaped without `converted` so that
      // it goes through the sink's encoding conversion.
      row.put_to(out);
      put_html(s.text, out);
      out.put(s.selected ? "</mark>" : "</span>");
    };
  });
  // The last section is closed only when at least one sentence opened it.
  if (summary.size() > 0) sink.put("</p>\n</section>\n");
  sink.put("</main>\n</body>\n</html>\n");
}

}  // namespace kernova::frontend
