// `kernova summarize --format html`: one self-contained page (inline style
// sheet, no script, nothing fetched from elsewhere) that shows the whole
// text, each sentence shaded by its score (its share of the best score),
// the extract's sentences highlighted as <mark class="sentence selected">,
// the gist sentence with id "gist" behind a mark of class "gist-mark", and
// the inputs, method, language, options and lengths at the top. Text is
// escaped for HTML (& < > " '), and control characters other than tab and
// line ends become U+FFFD. Always UTF-8.
#ifndef KERNOVA_FRONTEND_HTML_FORMAT_H_
#define KERNOVA_FRONTEND_HTML_FORMAT_H_

#include "frontend/formats.h"

namespace kernova::frontend {

void write_html(const api::SummaryWalk& summary, const FormatContext& context, const TwoThreads& two,
                Sink& sink);

// Writes `text` escaped for HTML; with `converted`, `text` is UTF-8 that
// the sink writes as it is.
void put_html(std::string_view text, Sink& sink, bool converted = false);

}  // namespace kernova::frontend

#endif  // KERNOVA_FRONTEND_HTML_FORMAT_H_
