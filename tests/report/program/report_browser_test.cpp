// The page as a user sees it: opened in real headless Chromium, its rendered
// DOM holds both plots and the table, its screenshot is not blank, and its
// Chinese words are drawn in glyphs of a CJK font.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "files/temp_directory.h"
#include "report/list_lines.h"
#include "missing_package.h"

namespace wrdfrq::report {
namespace {

namespace fs = std::filesystem;

constexpr int kWindowWidth = 1400;
constexpr int kWindowHeight = 1800;

std::string chromium_path() {
  for (const char* candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
    if (::access(candidate, X_OK) == 0) return candidate;
  return {};
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

class ReportInBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    chromium_ = chromium_path();
    if (chromium_.empty()) WRDFRQ_SKIP_WITHOUT_PACKAGE("chromium", "no headless browser");
    // A list of 300 words, a word that looks like a script and Chinese words.
    std::string list = testing::list_line(40, "<script>document.title='x'</script>") +
                       testing::list_line(30, "\xe8\xaf\x8d\xe9\xa2\x91");  // 词频
    for (int i = 298; i >= 1; --i)
      list += testing::list_line(static_cast<std::uint32_t>(1 + i / 10), "word" + std::to_string(i));
    dir_.put("wrdfrq.txt", list + '\x1a');
    std::string command = "cd '" + dir_.path() + "' && '" + WRDFRQ_REPORT_BINARY + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    dir_.put("blank.html", "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body></body></html>");
  }

  // Runs headless Chromium with a fresh profile on a page of dir_; `action`
  // is --dump-dom or --screenshot=...; stdout goes to `output`.
  void chromium(const std::string& action, const std::string& page, const std::string& output) {
    wrdfrq::testing::TempDirectory profile;
    std::string command = "timeout 120 '" + chromium_ +
                          "' --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
                          " --disable-background-networking --disable-component-update --disable-sync"
                          " --user-data-dir='" + profile.path() + "' --window-size=" +
                          std::to_string(kWindowWidth) + "," + std::to_string(kWindowHeight) + " " +
                          action + " 'file://" + (dir_ / page) + "' > '" + output + "' 2> '" +
                          (logs_ / "chromium.err") + "'";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << command << "\n" << read_file(logs_ / "chromium.err");
  }

  // The report page of the SetUp's list with its Chinese word replaced by
  // `word`, in a directory of its own under dir_; its path within dir_.
  std::string page_with_word(const std::string& name, const std::string& word) {
    std::string list = testing::list_line(40, "<script>document.title='x'</script>") +
                       testing::list_line(30, word);
    for (int i = 298; i >= 1; --i)
      list += testing::list_line(static_cast<std::uint32_t>(1 + i / 10), "word" + std::to_string(i));
    const fs::path directory = fs::path(dir_.path()) / name;
    fs::create_directory(directory);
    std::ofstream(directory / "wrdfrq.txt", std::ios::binary) << list << '\x1a';
    std::string command = "cd '" + directory.string() + "' && '" + WRDFRQ_REPORT_BINARY + "' > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return name + "/wrdfrq-report.html";
  }

  std::string screenshot(const std::string& page) {
    std::string file = page;
    std::replace(file.begin(), file.end(), '/', '_');
    std::string png = logs_ / (file + ".png");
    chromium("--screenshot='" + png + "'", page, logs_ / "screenshot.out");
    return read_file(png);
  }

  std::string chromium_;
  wrdfrq::testing::TempDirectory dir_, logs_;
};

TEST_F(ReportInBrowser, TheRenderedPageHoldsBothPlotsAndTheTable) {
  std::string dom_file = logs_ / "dom.html";
  ASSERT_NO_FATAL_FAILURE(chromium("--dump-dom", "wrdfrq-report.html", dom_file));
  std::string dom = read_file(dom_file);
  EXPECT_EQ(occurrences(dom, "<svg "), 2u) << dom.substr(0, 2000);
  EXPECT_GT(occurrences(dom, "<circle "), 20u);
  EXPECT_EQ(occurrences(dom, "<polyline "), 1u);
  EXPECT_GE(occurrences(dom, "<path "), 8u);  // grids, ticks, axes, guides
  EXPECT_EQ(occurrences(dom, "<line "), 2u);  // the fitted lines, by likelihood and binned
  EXPECT_EQ(occurrences(dom, "<tr><td class=\"number\">"), 100u);
  // The word that looks like a script is text, not an element.
  EXPECT_EQ(dom.find("<script"), std::string::npos);
  EXPECT_NE(dom.find("&lt;script&gt;document.title='x'&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(dom.find("\xe8\xaf\x8d\xe9\xa2\x91"), std::string::npos);
  EXPECT_NE(dom.find("<title>Word-frequency report: wrdfrq.txt</title>"), std::string::npos);
}

// A PNG of the window's size, several times larger than the screenshot of
// a blank page: a white window compresses to almost nothing, plots and text
// do not.
TEST_F(ReportInBrowser, TheScreenshotIsNotBlank) {
  std::string page = screenshot("wrdfrq-report.html");
  std::string blank = screenshot("blank.html");
  ASSERT_GT(page.size(), 24u);
  EXPECT_EQ(page.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(page.substr(12, 4), "IHDR");
  EXPECT_EQ(big_endian(page, 16), static_cast<std::uint32_t>(kWindowWidth));
  EXPECT_EQ(big_endian(page, 20), static_cast<std::uint32_t>(kWindowHeight));
  EXPECT_EQ(blank.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_GT(page.size(), 8 * blank.size()) << "page " << page.size() << " bytes, blank " << blank.size();
}

// Chinese words are drawn as glyphs, not as the empty boxes of characters
// no font has: the page whose table holds "词频" differs from the same page
// holding two unassigned code points instead, while two pages holding two
// different pairs of unassigned code points are alike (their boxes look the
// same, so a difference is the glyphs'). Without a CJK font "词频" would be
// two such boxes too.
TEST_F(ReportInBrowser, ChineseWordsAreDrawnAsGlyphs) {
  if (!fs::exists("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"))
    WRDFRQ_SKIP_WITHOUT_PACKAGE("fonts-noto-cjk", "no CJK font");
  const std::string chinese = screenshot(page_with_word("chinese", "\xe8\xaf\x8d\xe9\xa2\x91"));  // 词频
  const std::string other_chinese = screenshot(page_with_word("other", "\xe9\xa2\x91\xe8\xaf\x8d"));  // 频词
  const std::string lacking = screenshot(page_with_word("lacking", "\xcd\xb8\xcd\xb9"));  // U+0378 U+0379
  const std::string lacking_too = screenshot(page_with_word("lacking_too", "\xce\x8b\xce\x8d"));  // U+038B U+038D
  ASSERT_FALSE(chinese.empty());
  // (Compared as booleans: a failure prints no megabytes of PNG.)
  ASSERT_TRUE(lacking == lacking_too) << "characters no font has are not drawn alike: the comparison shows nothing";
  EXPECT_TRUE(chinese != lacking) << "the Chinese word is drawn as boxes (no CJK font in Chromium's reach?)";
  EXPECT_TRUE(chinese != other_chinese) << "two Chinese words are drawn alike";
}

}  // namespace
}  // namespace wrdfrq::report
