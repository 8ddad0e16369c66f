// The HTML summary rendered by a real browser: Debian's chromium, headless,
// when it is installed (the test is skipped otherwise). The page the
// browser built must hold every sentence as text (hostile markup
// included), the extract's sentences highlighted and the gist marked.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace kernova::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kBrowser = "/usr/bin/chromium";

// Text as the browser's serializer writes it back: &, < and > escaped,
// a no-break space as &nbsp;.
std::string unescape_dom(std::string text) {
  const std::pair<std::string, std::string> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&nbsp;", "\xC2\xA0"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
      text.replace(at, from.size(), to);
    }
  }
  return text;
}

// The document as the browser built it from `page`.
std::string rendered_dom(const fs::path& page, const TempDir& dir) {
  const fs::path profile = dir / "profile";
  fs::create_directory(profile);
  const RunResult browser =
      run("/usr/bin/timeout",
          {"120", kBrowser.string(), "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
           "--no-first-run", "--disable-background-networking", "--disable-component-update",
           "--disable-sync", "--user-data-dir=" + profile.string(), "--dump-dom", "file://" + page.string()},
          dir.path());
  EXPECT_EQ(browser.status, 0) << browser.err;
  return browser.out;
}

TEST(HtmlBrowserTest, PageShowsTheTextAndTheExtract) {
  if (!fs::exists(kBrowser)) GTEST_SKIP() << kBrowser << " is not installed";
  TempDir dir;
  const std::string text =
      "The <script>document.title='owned'</script> tag & its friends came to Kelmsby. "
      "The caf\xC3\xA9 owner said \xE2\x80\x9Cwe are \"open\" & <b>ready</b>\xE2\x80\x9D to the harbour "
      "master. "
      "Boats in the harbour sank in the storm, and the harbour wall broke in the storm.\n\n"
      "A second paragraph: the harbour reopened after the storm. It's a <!-- comment --> and ]]> test.\n";
  write_file(dir / "story.txt", text);
  const std::vector<std::string> options = {"summarize", "--rate", "0.5", "story.txt"};
  std::vector<std::string> args = options;
  args.insert(args.end(), {"--format", "html", "-o", "page.html"});
  ASSERT_EQ(run(program("kernova"), args, dir.path()).status, 0);
  args = options;
  args.insert(args.end(), {"--format", "json"});
  const RunResult json_run = run(program("kernova"), args, dir.path());
  ASSERT_EQ(json_run.status, 0);
  const nlohmann::json summary = nlohmann::json::parse(json_run.out);

  const std::string dom = rendered_dom(dir / "page.html", dir);
  ASSERT_NE(dom.find("</main>"), std::string::npos) << dom;
  // No error page, no script ran or was made from the text.
  EXPECT_EQ(dom.find("main-frame-error"), std::string::npos);
  EXPECT_EQ(dom.find("<script"), std::string::npos) << dom;
  // The title the text would set, had its script run.
  EXPECT_NE(dom.find("<title>Summary of story.txt</title>"), std::string::npos);

  // Every sentence, in order, as the text it is; <mark> for the extract.
  const std::regex sentence(
      R"re(<(mark|span) (id="gist" )?class="sentence( selected)?( gist)?" data-index="(\d+)" data-score="[^"]*" style="background-color:rgba\(255,170,60,([0-9.]+)\)"[^>]*>([^<]*)</(mark|span)>)re");
  const nlohmann::json& sentences = summary["sentences"];
  std::size_t index = 0;
  int gists = 0;
  for (auto it = std::sregex_iterator(dom.begin(), dom.end(), sentence); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    SCOPED_TRACE(m.str());
    ASSERT_LT(index, sentences.size());
    const nlohmann::json& expected = sentences[index];
    EXPECT_EQ(std::stoul(m[5]), index);
    EXPECT_EQ(unescape_dom(m[7]), expected["text"].get<std::string>());
    EXPECT_EQ(m[1] == "mark", expected["selected"].get<bool>());
    EXPECT_EQ(m[3].matched, expected["selected"].get<bool>());
    EXPECT_EQ(m[4].matched, expected["gist"].get<bool>());
    EXPECT_EQ(m[1], m[8]);
    const double shade = std::stod(m[6]);
    EXPECT_GE(shade, 0.0);
    EXPECT_LE(shade, 1.0);
    if (m[4].matched) {
      ++gists;
      // The gist mark stands right before the gist sentence.
      const std::string before = dom.substr(0, static_cast<std::size_t>(m.position(0)));
      EXPECT_TRUE(before.ends_with("<span class=\"gist-mark\" title=\"gist sentence\">\xE2\x98\x85</span>"))
          << before.substr(before.size() - 80);
    }
    ++index;
  }
  EXPECT_EQ(index, sentences.size());
  EXPECT_EQ(gists, 1);
  // The text's two paragraphs, two on the page.
  const std::size_t section = dom.find("<section");
  ASSERT_NE(section, std::string::npos);
  std::size_t paragraphs = 0;
  for (std::size_t at = dom.find("<p>", section); at != std::string::npos; at = dom.find("<p>", at + 1))
    ++paragraphs;
  EXPECT_EQ(paragraphs, 2u);
}

}  // namespace
}  // namespace kernova::testing
