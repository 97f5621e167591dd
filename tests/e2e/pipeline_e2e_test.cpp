// The whole program through the real binary, keys piped in, on small inputs
// in a scratch directory: every file the run leaves is checked against an
// independent model of the run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "e2e/pipeline_files.h"
#include "e2e/pipeline_model.h"

namespace wrdfrq::e2e {
namespace {

namespace fs = std::filesystem;

// Any key for the first screen, Enter for the default name TEXT.
constexpr const char* kDefaultKeys = " \n";

struct RunResult {
  int status = -1;
  std::string out, err;
};

class PipelineRun : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("wrdfrq_e2e_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(dir());
    fs::create_directories(aux());
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(root_);
  }
  fs::path dir() const { return root_ / "run"; }
  fs::path aux() const { return root_ / "aux"; }
  std::string in_dir(const std::string& name) const { return (dir() / name).string(); }

  static void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  void put(const std::string& name, const std::string& bytes) const { write(dir() / name, bytes); }

  // Runs the binary in the scratch directory; `feeder` is a shell command
  // whose output are the keys.
  RunResult run_fed(const std::string& feeder) const {
    std::string command = "cd '" + dir().string() + "' && { " + feeder + "; } | timeout 300 '" +
                          WRDFRQ_BINARY + "' > '" + (aux() / "out").string() + "' 2> '" +
                          (aux() / "err").string() + "'";
    int raw = std::system(command.c_str());
    RunResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = read_file((aux() / "out").string());
    result.err = read_file((aux() / "err").string());
    return result;
  }
  // A feeder step that waits (at most 60 s) until the transcript so far
  // holds the text, so that keys and file changes follow the box they are
  // meant for however busy the machine is.
  std::string until_output(const std::string& text) const {
    return "for i in $(seq 1 1200); do grep -qF '" + text + "' '" + (aux() / "out").string() +
           "' 2> /dev/null && break; sleep 0.05; done";
  }
  RunResult run(const std::string& keys = kDefaultKeys) const {
    write(aux() / "keys", keys);
    return run_fed("cat '" + (aux() / "keys").string() + "'");
  }

  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir())) names.insert(entry.path().filename().string());
    return names;
  }

  // Every file of a normal run, as the model says.
  void expect_run_files(const RunModel& model, bool with_stop_words, const std::string& base = "TEXT") {
    std::set<std::string> expected{base + ".txt", base + ".dbf", "nr.ntx",   "words.dbf", "word.ntx",
                                   "wrdfrq.ntx",  "freq.ntx",    "temp.dbf", "wrdfrq.dbf", "wrdfrq.txt"};
    if (with_stop_words) expected.insert({"stopword.txt", "stopword.dbf"});
    for (const auto& name : files()) {
      if (name == "stopword.dbf" && !with_stop_words) continue;  // an old one, left alone
      EXPECT_TRUE(expected.count(name)) << "unexpected file " << name;
    }
    for (const auto& name : expected) EXPECT_TRUE(fs::exists(dir() / name)) << "missing " << name;

    EXPECT_TRUE(table_is(in_dir(base + ".dbf"), RunModel::kBaseFields, model.base_records));
    EXPECT_TRUE(table_is(in_dir("words.dbf"), RunModel::kWordsFields, model.words_records));
    EXPECT_TRUE(table_is(in_dir("wrdfrq.dbf"), RunModel::kFrequencyFields, model.ranked_records));
    EXPECT_TRUE(table_is(in_dir("temp.dbf"), RunModel::kFrequencyFields, model.ranked_records));
    if (with_stop_words) {
      EXPECT_TRUE(table_is(in_dir("stopword.dbf"), RunModel::kStopFields, model.stop_records));
    }
    EXPECT_TRUE(same_bytes(read_file(in_dir("wrdfrq.txt")), model.exported));
    EXPECT_EQ(index_entries(in_dir("nr.ntx"), kNrIndex), model.nr_index);
    EXPECT_EQ(index_entries(in_dir("word.ntx"), kWordIndex), model.word_index);
    EXPECT_EQ(index_entries(in_dir("wrdfrq.ntx"), kCountIndex), model.counted_index);
    EXPECT_EQ(index_entries(in_dir("freq.ntx"), kFreqIndex), model.freq_index);
  }

  fs::path root_;
};

std::string text_file(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// Repeated words and ties, empty words from double blanks, a word of 60
// bytes, words that begin with a tab or a control byte, letter case, and
// Chinese in UTF-8 and in a double-byte encoding.
const std::vector<std::string> kMixedLines = {
    "the cat and the dog",
    "then the  cat ran",
    "   three leading blanks",
    "",
    std::string(60, 'x') + " long",
    "The Cat \tTabbed x\x01y",
    "\x02lead ctrl",
    "\xe8\xaf\x8d \xe9\xa2\x91 \xe8\xaf\x8d \xe7\xbb\x9f\xe8\xae\xa1",  // UTF-8
    "\xb4\xca \xc6\xb5 \xb4\xca",                                      // double-byte
    "2004 3rd 1.5 0 -3 abc 2004",
};

TEST_F(PipelineRun, MainFlowWithoutStopWordsKeepsNumbersAndAnOldStopTable) {
  put("TEXT.txt", text_file(kMixedLines));
  const std::string old_stop_table = "an old stop-word table, not touched";
  put("stopword.dbf", old_stop_table);
  RunResult result = run();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  RunModel model(kMixedLines, std::nullopt);
  expect_run_files(model, false);
  EXPECT_EQ(read_file(in_dir("stopword.dbf")), old_stop_table);
  // Spot checks of the model itself: a tie in word order, numbers kept.
  const std::string& list = model.exported;
  EXPECT_EQ(list.substr(0, 61), "     3   the" + std::string(47, ' ') + "\r\n");
  EXPECT_LT(list.find("   2004 "), list.find("   cat "));  // 2 each: word order
  EXPECT_NE(list.find("   2004 "), std::string::npos);
  EXPECT_NE(list.find("   " + std::string(50, 'x') + "\r\n"), std::string::npos);
  EXPECT_EQ(list.find("\x02lead"), std::string::npos);  // begins with a control byte
  EXPECT_EQ(list.find("Tabbed"), std::string::npos);  // "\tTabbed" begins with a tab
}

TEST_F(PipelineRun, StopWordsRemoveExactlyTheListedWordsAndPositiveNumbers) {
  put("TEXT.txt", text_file(kMixedLines));
  // "the" takes only "the" (never "then"); "CAT" in capitals leaves "cat";
  // "thre" matches nothing; a blank line deletes nothing; 2004, 3rd and 1.5
  // go as numbers while 0, -3 and abc stay.
  const std::vector<std::string> stop = {"the", "CAT", "", "thre", "   ", "\xe8\xaf\x8d"};
  put("stopword.txt", text_file(stop));
  RunResult result = run();
  EXPECT_EQ(result.status, 0);
  RunModel model(kMixedLines, stop);
  expect_run_files(model, true);
  const std::string list = read_file(in_dir("wrdfrq.txt"));
  for (const char* gone : {"   the ", "   2004 ", "   3rd ", "   1.5 ", "   \xe8\xaf\x8d "})
    EXPECT_EQ(list.find(gone), std::string::npos) << gone;
  for (const char* kept : {"   then ", "   cat ", "   Cat ", "   0 ", "   -3 ", "   abc ", "   three "})
    EXPECT_NE(list.find(kept), std::string::npos) << kept;
}

TEST_F(PipelineRun, LongLinesGapsAndBlankStarts) {
  const std::vector<std::string> lines = {
      std::string(3590, 'a') + " beyond",                              // no blank in LINE: one word
      std::string(3580, 'b') + " cut" + std::string(20, 'c') + " far",  // line of 3600+ bytes
      "before" + std::string(15, ' ') + "after the gap",              // a gap of 15 blanks
      std::string(80, ' ') + "after eighty blanks",                   // not a blank line
      std::string(10, ' ') + "ten",
      std::string(100, ' '),                                          // a blank line
      "tail",
  };
  put("TEXT.txt", text_file(lines));
  RunResult result = run();
  EXPECT_EQ(result.status, 0);
  RunModel model(lines, std::nullopt);
  expect_run_files(model, false);
  const std::string list = read_file(in_dir("wrdfrq.txt"));
  for (const char* kept : {"   after ", "   gap ", "   eighty ", "   ten ", "   tail "})
    EXPECT_NE(list.find(kept), std::string::npos) << kept;
  EXPECT_NE(list.find("   " + std::string(50, 'a')), std::string::npos);
  EXPECT_EQ(list.find("beyond"), std::string::npos);  // past the 3589 bytes of LINE
  EXPECT_EQ(list.find("far"), std::string::npos);
}

// FNV-1a over the bytes of a file.
std::uint64_t digest(const std::string& bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

// More than 10000 lines of words drawn with a long tail (thousands of
// distinct words, most seen once or twice), blank lines, lines of only
// blanks and a line longer than the line table keeps. The model checks every
// entry of every index; the page layout (which keys each page holds after
// the splits and redistributions of the frequency index, which slot holds
// which key) is not in the model, so the index files' bytes are pinned by
// their digests: a change in how keys are sorted or inserted must leave
// every byte as it was.
TEST_F(PipelineRun, IndexFilesOfALongTextKeepEveryByte) {
  std::vector<std::string> lines;
  std::uint32_t state = 2024;
  auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 8; };
  for (int i = 1; i <= 10050; ++i) {
    if (i % 997 == 0) {
      lines.push_back("");
    } else if (i % 1009 == 0) {
      lines.push_back(std::string(7, ' '));
    } else if (i == 5000) {
      std::string longest;
      while (longest.size() < 3700) longest += "w" + std::to_string(longest.size()) + " ";
      lines.push_back(longest);
    } else {
      std::string line;
      for (std::uint32_t n = 1 + next() % 9; n > 0; --n) {
        // About one word in two from a handful, the rest from thousands.
        std::uint32_t pick = next() % 2 ? next() % 20 : next() % 9000;
        line += (pick % 3 ? "w" : "\xe8\xaf\x8d") + std::to_string(pick) + " ";
      }
      lines.push_back(line);
    }
  }
  put("TEXT.txt", text_file(lines));
  ASSERT_EQ(run().status, 0);
  expect_run_files(RunModel(lines, std::nullopt), false);
  const std::vector<std::pair<std::string, std::uint64_t>> pinned = {
      {"nr.ntx", 0xeb7c9a9236d6384bull},   {"word.ntx", 0x8527bafb1dee85b8ull},
      {"wrdfrq.ntx", 0xe379aae888f7e4f6ull}, {"freq.ntx", 0x58f6c78dcb6f48c1ull},
      {"wrdfrq.txt", 0x52ae372d10900c18ull}};
  for (const auto& [name, expected] : pinned) {
    const std::string bytes = read_file(in_dir(name));
    EXPECT_EQ(digest(bytes), expected) << name << ", " << bytes.size() << " bytes";
  }
}

TEST_F(PipelineRun, LineTenThousandAndBeyondGetAsterisks) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 10002; ++i) lines.push_back(i % 2 ? "odd line" : "even");
  put("TEXT.txt", text_file(lines));
  EXPECT_EQ(run().status, 0);
  RunModel model(lines, std::nullopt);
  EXPECT_EQ(model.base_records[9999].substr(3840), "****  ");
  EXPECT_EQ(model.base_records[9998].substr(3840), "9999  ");
  expect_run_files(model, false);
}

TEST_F(PipelineRun, EmptyInputGivesAnEmptyList) {
  put("TEXT.txt", "");
  EXPECT_EQ(run().status, 0);
  expect_run_files(RunModel({}, std::nullopt), false);
  EXPECT_EQ(fs::file_size(dir() / "wrdfrq.txt"), 0u);
}

TEST_F(PipelineRun, MissingInputDefaultGivesAnEmptyList) {
  RunResult result = run(std::string(kDefaultKeys) + "d");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_NE(result.out.find("Error SDF/1001  Open error: TEXT.txt\r\n(DOS Error 2) (Quit, Retry, Default) d"),
            std::string::npos);
  RunModel model({}, std::nullopt);
  EXPECT_TRUE(table_is(in_dir("TEXT.dbf"), RunModel::kBaseFields, {}));
  EXPECT_TRUE(same_bytes(read_file(in_dir("wrdfrq.txt")), ""));
  EXPECT_TRUE(table_is(in_dir("wrdfrq.dbf"), RunModel::kFrequencyFields, {}));
}

TEST_F(PipelineRun, MissingInputQuitReportsAndExitsWithOne) {
  RunResult result = run(std::string(kDefaultKeys) + "q");
  EXPECT_EQ(result.status, 1);
  const std::string head = "\r\nError SDF/1001  Open error: TEXT.txt (DOS Error 2)\r\nCalled from ";
  EXPECT_EQ(result.err.substr(0, head.size()), head);
  const std::size_t last = result.err.rfind("\r\n");
  ASSERT_NE(last, std::string::npos);
  const std::string last_line = result.err.substr(last + 2);
  EXPECT_TRUE(last_line.starts_with("Called from MAIN(")) << last_line;
  EXPECT_TRUE(last_line.ends_with(")  ")) << last_line;
  // What was made so far stays: the tables, empty.
  EXPECT_TRUE(table_is(in_dir("TEXT.dbf"), RunModel::kBaseFields, {}));
  EXPECT_TRUE(table_is(in_dir("words.dbf"), RunModel::kWordsFields, {}));
  EXPECT_FALSE(fs::exists(dir() / "wrdfrq.txt"));
}

TEST_F(PipelineRun, MissingInputRetryAfterTheFileAppears) {
  write(aux() / "TEXT.txt", text_file(kMixedLines));
  RunResult result = run_fed("printf ' \\n'; " + until_output("Open error: TEXT.txt") + "; cp '" +
                             (aux() / "TEXT.txt").string() + "' .; printf r");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  expect_run_files(RunModel(kMixedLines, std::nullopt), false);
}

TEST_F(PipelineRun, TwoRunsLeaveTheSameFiles) {
  put("TEXT.txt", text_file(kMixedLines));
  put("stopword.txt", text_file({"the", "abc"}));
  ASSERT_EQ(run().status, 0);
  std::map<std::string, std::string> first;
  for (const auto& name : files()) first[name] = read_file(in_dir(name));
  ASSERT_EQ(run().status, 0);
  EXPECT_EQ(files().size(), first.size());
  for (const auto& [name, bytes] : first) {
    std::string again = read_file(in_dir(name));
    if (name.ends_with(".dbf") && again.size() > 3 && bytes.size() > 3)
      for (int i = 1; i <= 3; ++i) again[i] = bytes[i];  // the date bytes
    EXPECT_TRUE(same_bytes(again, bytes)) << name;
  }
}

// Text editors on some hosts open a UTF-8 file with the byte-order mark
// EF BB BF. It must not stick to the first word of the text or the first
// stop word: with and without it every file the run leaves is the same.
TEST_F(PipelineRun, ByteOrderMarkOpeningTextOrStopWordsChangesNoOutput) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string de = "\xe7\x9a\x84";  // the commonest Chinese word, first in the text
  const std::vector<std::string> lines = {de + " \xe8\xaf\x8d " + de, "the " + de + " cat the",
                                          "\xe8\xaf\x8d"};
  const std::vector<std::string> stop = {"the", "\xe8\xaf\x8d"};
  auto outputs = [&](const std::string& opening) {
    for (const auto& name : files()) fs::remove(dir() / name);
    put("TEXT.txt", opening + text_file(lines));
    put("stopword.txt", opening + text_file(stop));
    EXPECT_EQ(run().status, 0);
    std::map<std::string, std::string> made;
    for (const auto& name : files()) {
      if (name == "TEXT.txt" || name == "stopword.txt") continue;
      std::string bytes = read_file(in_dir(name));
      if (name.ends_with(".dbf") && bytes.size() > 3) bytes.replace(1, 3, "YMD");  // the date
      made[name] = bytes;
    }
    return made;
  };
  const auto plain = outputs("");
  expect_run_files(RunModel(lines, stop), true);
  const auto marked = outputs(mark);
  EXPECT_EQ(read_file(in_dir("wrdfrq.txt")),
            "     3   " + de + std::string(47, ' ') + "\r\n     1   cat" + std::string(47, ' ') + "\r\n\x1a");
  ASSERT_EQ(plain.size(), marked.size());
  for (const auto& [name, bytes] : plain) {
    ASSERT_TRUE(marked.count(name)) << name;
    EXPECT_TRUE(same_bytes(marked.at(name), bytes)) << name;
  }
}

TEST_F(PipelineRun, PromptRefusesOwnFileNamesAndCutsTxt) {
  put("mine.txt", text_file({"one two two"}));
  RunResult result = run(" wrdfrq\nmine.dbf\nmine.TXT\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("This name is used by the programme's own files; please choose another."),
            std::string::npos);
  EXPECT_NE(result.out.find("Please type the name without an extension (only .txt may be given)."),
            std::string::npos);
  expect_run_files(RunModel({"one two two"}, std::nullopt), false, "mine");
}

TEST_F(PipelineRun, TwoEscLeaveWithoutTouchingAnything) {
  put("TEXT.txt", "a b\r\n");
  RunResult result = run(" \x1b\x1b");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(files(), std::set<std::string>{"TEXT.txt"});
  EXPECT_EQ(result.out.find("The program is working."), std::string::npos);
}

TEST_F(PipelineRun, BaseNameThatIsNoAliasEndsWithWorkareaNotInUse) {
  put("1abc.txt", "a b\r\n");
  RunResult result = run(" 1abc\n" + std::string(20, 'd'));  // Default to the alias errors
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.out.find("Illegal characters in alias"), std::string::npos);
  EXPECT_NE(result.err.find("Error DBCMD/2001  Workarea not in use"), std::string::npos) << result.err;
}

TEST_F(PipelineRun, CountOfAMillionGivesTheWidthErrorAndAsterisks) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "a a a a a a a a a a\r\n";
  put("TEXT.txt", text + "b\r\n");
  RunResult result = run(std::string(kDefaultKeys) + "d");
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("Error DBFNTX/1021  Data width error: NR (Quit, Default) d"), std::string::npos);
  // The asterisks read as 0, so the word ranks last.
  EXPECT_EQ(read_file(in_dir("wrdfrq.txt")), "     1   b" + std::string(49, ' ') + "\r\n" + "******   a" +
                                                std::string(49, ' ') + "\r\n\x1a");
}

TEST_F(PipelineRun, TerminationWhileWorkingEndsWithTheCancelReport) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "w" + std::to_string(i % 5000) + " some more words here\r\n";
  put("TEXT.txt", text);
  // The keys stay open (a fifo held by the script), so only the signal
  // can end the run early.
  const std::string fifo = (aux() / "keys.fifo").string();
  const std::string script =
      "cd '" + dir().string() + "'\n"
      "mkfifo '" + fifo + "'\n"
      "'" WRDFRQ_BINARY "' < '" + fifo + "' > '" + (aux() / "out").string() + "' 2> '" +
      (aux() / "err").string() + "' &\n"
      "pid=$!\n"
      "exec 3> '" + fifo + "'\n"
      "printf ' \\n' >&3\n"
      // Signalled as soon as the work has begun (the words table is made
      // early in the import), not after a fixed pause a fast run outlives.
      "for i in $(seq 1000); do [ -e words.dbf ] && break; sleep 0.01; done\n"
      "kill -TERM \"$pid\"\n"
      "wait \"$pid\"\n"
      "echo $? > '" + (aux() / "status").string() + "'\n"
      "exec 3>&-\n";
  write(aux() / "terminate.sh", script);
  std::system(("bash '" + (aux() / "terminate.sh").string() + "'").c_str());
  EXPECT_EQ(read_file((aux() / "status").string()), "0\n");
  const std::string err = read_file((aux() / "err").string());
  EXPECT_TRUE(err.starts_with("\r\nCancelled at: ")) << err;
  EXPECT_TRUE(err.ends_with("\r\n")) << err;
  EXPECT_NE(err.find("MAIN ("), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir() / "wrdfrq.txt"));
}

TEST_F(PipelineRun, TableThatCannotBeCreatedReportsCreateError) {
  put("TEXT.txt", "a b\r\n");
  fs::create_directory(dir() / "words.dbf");  // neither erased nor replaced by a table
  RunResult result = run(std::string(kDefaultKeys) + "q");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.out.find("Error DBFNTX/1004  Create error: words.dbf\r\n(DOS Error 5) (Quit, Retry, Default) q"),
            std::string::npos);
  EXPECT_TRUE(result.err.starts_with("\r\nError DBFNTX/1004  Create error: words.dbf (DOS Error 5)\r\nCalled from "))
      << result.err;
  EXPECT_TRUE(fs::is_directory(dir() / "words.dbf"));
}

TEST_F(PipelineRun, StopWordsThatAppearAfterTheImportFailToOpenTheirTable) {
  write(aux() / "TEXT.txt", text_file({"a b"}));
  write(aux() / "stopword.txt", text_file({"a"}));
  // The import waits in the box for the missing text; meanwhile the text and
  // the stop words appear, so the stop-word table was never created.
  RunResult result = run_fed("printf ' \\n'; " + until_output("Open error: TEXT.txt") + "; cp '" +
                             (aux() / "TEXT.txt").string() + "' '" + (aux() / "stopword.txt").string() +
                             "' .; printf r; " + until_output("Open error: stopword.dbf") + "; printf d");
  EXPECT_NE(result.out.find("Error DBFNTX/1001  Open error: stopword.dbf\r\n(DOS Error 2) (Quit, Retry, Default) d"),
            std::string::npos)
      << result.out;
  // Carrying on without the table, emptying it meets an empty work area.
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.starts_with("\r\nError DBCMD/2001  Workarea not in use: ")) << result.err;
  EXPECT_FALSE(fs::exists(dir() / "stopword.dbf"));
}

// Each standard descriptor closed in turn. Input or output closed: no
// console, nothing touched. Standard error closed: the run goes on, its
// report goes nowhere, and the first table opened (which would take
// descriptor 2) stays a table.
TEST_F(PipelineRun, AClosedStandardDescriptorIsNeverTakenByAFile) {
  const std::string err = (aux() / "err").string();
  struct Case {
    std::string redirections;
    const char* errors;  // null: standard error closed
  };
  const Case cases[] = {
      {"< /dev/null >&- 2> '" + err + "'", "\r\nUnrecoverable error 10001: Can't allocate console (output)\r\n"},
      {"<&- > /dev/null 2> '" + err + "'", "\r\nUnrecoverable error 10001: Can't allocate console (input)\r\n"},
      {"<&- >&- 2> '" + err + "'", "\r\nUnrecoverable error 10001: Can't allocate console\r\n"},
      {"> /dev/null 2>&-", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.redirections);
    for (const auto& name : files()) fs::remove(in_dir(name));
    fs::remove(err);
    // Without TEXT.txt: the import's box answered "Quit".
    const std::string command = "cd '" + dir().string() + "' && printf ' \\nq' | '" WRDFRQ_BINARY "' " +
                                c.redirections;
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
    if (c.errors != nullptr) {
      EXPECT_EQ(read_file(err), c.errors);
      EXPECT_TRUE(files().empty());
      continue;
    }
    const std::string table = read_file(in_dir("TEXT.dbf"));
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(table[0], '\x03') << "the report was written into the table";
    EXPECT_EQ(table.find("Error"), std::string::npos);
  }
}

}  // namespace
}  // namespace wrdfrq::e2e
