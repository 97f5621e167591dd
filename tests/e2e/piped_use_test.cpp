// Piped use through the real binary: every piped example the README shows,
// taken from README.md itself so that the two cannot drift apart, and what
// the end of the piped keys does at each place where the program waits.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>

#include "e2e/pipeline_files.h"

namespace wrdfrq::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char kEsc = 27;
const std::string kPrompt = "Type filename without extension :  ";

// The lines of the README's shell blocks that pipe keys into the program.
std::vector<std::string> readme_piped_examples() {
  std::istringstream readme(read_file(WRDFRQ_README));
  std::vector<std::string> examples;
  bool in_shell_block = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.starts_with("```")) {
      in_shell_block = !in_shell_block && line == "```sh";
      continue;
    }
    if (in_shell_block && line.find("| wrdfrq") != std::string::npos) examples.push_back(line);
  }
  return examples;
}

// The lines of the manual page's examples (between .nf and .fi) that pipe
// keys into the program, with the page's escaped backslashes undone.
std::vector<std::string> manual_piped_examples() {
  std::istringstream page(read_file(WRDFRQ_MANUAL_PAGE));
  std::vector<std::string> examples;
  bool in_example = false;
  for (std::string line; std::getline(page, line);) {
    if (line == ".nf" || line == ".fi") {
      in_example = line == ".nf";
      continue;
    }
    if (!in_example || line.find("| wrdfrq") == std::string::npos) continue;
    for (std::size_t at; (at = line.find("\\e")) != std::string::npos;) line.replace(at, 2, "\\");
    examples.push_back(line);
  }
  return examples;
}

// The bytes the shell's printf makes of a format.
std::string shell_printf(const std::string& format) {
  std::string bytes;
  FILE* pipe = ::popen(("printf '" + format + "'").c_str(), "r");
  if (!pipe) return bytes;
  char block[256];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, pipe)) > 0;) bytes.append(block, n);
  ::pclose(pipe);
  return bytes;
}

// What the dialogue makes of piped keys: the first screen takes one key, the
// prompt takes the name up to Enter (a line feed) or leaves at Esc Esc.
struct Dialogue {
  bool complete = false;  // the keys carry the dialogue to its end
  bool leaves = false;
  std::string answer;
  std::string left_over;  // keys the dialogue never reads
};

Dialogue read_dialogue(const std::string& keys) {
  Dialogue dialogue;
  if (keys.empty()) return dialogue;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const char key = keys[i];
    if (key == '\n' || key == '\r' || (key == kEsc && i + 1 < keys.size() && keys[i + 1] == kEsc)) {
      dialogue.complete = true;
      dialogue.leaves = key == kEsc;
      dialogue.left_over = keys.substr(i + (dialogue.leaves ? 2 : 1));
      return dialogue;
    }
    dialogue.answer += key;
  }
  return dialogue;
}

struct RunOutcome {
  int status = -1;
  std::string transcript, err;
};

class PipedUse : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("wrdfrq_piped_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "run");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  fs::path run_dir() const { return dir_ / "run"; }

  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(run_dir() / name, std::ios::binary) << bytes;
  }
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(run_dir())) names.insert(entry.path().filename().string());
    return names;
  }

  // Runs a shell command line in the scratch directory, where `wrdfrq` is
  // the binary under test; its standard error is kept apart.
  RunOutcome shell(const std::string& line, const std::string& transcript_name) const {
    const fs::path script = dir_ / "line.sh";
    const fs::path err = dir_ / "err";
    std::ofstream(script) << line << "\n";
    const std::string command = "cd '" + run_dir().string() + "' && PATH='" +
                                fs::path(WRDFRQ_BINARY).parent_path().string() + "':\"$PATH\" " +
                                "timeout 300 sh '" + script.string() + "' 2> '" + err.string() + "'";
    const int raw = std::system(command.c_str());
    RunOutcome run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.transcript = read_file((run_dir() / transcript_name).string());
    run.err = read_file(err.string());
    return run;
  }

  fs::path dir_;
};

// An example's parts: the keys between the quotes of `printf '<keys>'` and
// the transcript after `| wrdfrq > `; false when it has another form.
bool parse_example(const std::string& example, std::string& keys, std::string& transcript) {
  const std::string head = "printf '";
  const std::string pipe = "' | wrdfrq > ";
  if (!example.starts_with(head)) return false;
  const std::size_t close = example.find(pipe, head.size());
  if (close == std::string::npos) return false;
  keys = example.substr(head.size(), close - head.size());
  if (keys.find('\'') != std::string::npos) return false;
  std::size_t end = close + pipe.size();
  while (end < example.size() && (std::isalnum(static_cast<unsigned char>(example[end])) ||
                                  example[end] == '_' || example[end] == '.'))
    ++end;
  transcript = example.substr(close + pipe.size(), end - close - pipe.size());
  return !transcript.empty();
}

// A text whose list names its own file: "<name>" twice, "other" once.
std::string text_naming(const std::string& name) { return name + " " + name + " other\r\n"; }

struct ExampleSource {
  const char* name;
  std::vector<std::string> (*examples)();
};

class PipedExamples : public PipedUse, public ::testing::WithParamInterface<ExampleSource> {};

TEST_P(PipedExamples, EachDoesWhatItsKeysSay) {
  const std::vector<std::string> examples = GetParam().examples();
  ASSERT_GE(examples.size(), 2u) << "no piped examples found";
  for (const std::string& example : examples) {
    SCOPED_TRACE(example);
    std::string keys, transcript;
    ASSERT_TRUE(parse_example(example, keys, transcript))
        << "a piped example must read: printf '<keys>' | wrdfrq > <transcript>";
    const Dialogue dialogue = read_dialogue(shell_printf(keys));
    ASSERT_TRUE(dialogue.complete) << "the keys end before the dialogue does";
    // Left-over keys would answer whatever asks next, a message box too.
    EXPECT_EQ(dialogue.left_over, "") << "keys left after the dialogue";

    for (const auto& name : files()) fs::remove_all(run_dir() / name);
    put("TEXT.txt", text_naming("TEXT"));
    const std::string base = dialogue.answer.empty() ? "TEXT" : dialogue.answer;
    if (!dialogue.leaves) put(base + ".txt", text_naming(base));
    const std::set<std::string> before = files();

    const RunOutcome run = shell(example, transcript);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    if (dialogue.leaves) {
      std::set<std::string> expected = before;
      expected.insert(transcript);
      EXPECT_EQ(files(), expected) << "leaving must touch nothing";
      EXPECT_EQ(run.transcript.find("The program is working."), std::string::npos);
      continue;
    }
    EXPECT_NE(run.transcript.find(kPrompt + dialogue.answer + "\r\n"), std::string::npos) << run.transcript;
    EXPECT_TRUE(fs::exists(run_dir() / (base + ".dbf")));
    EXPECT_EQ(read_file((run_dir() / "wrdfrq.txt").string()).substr(0, 61),
              "     2   " + base + std::string(50 - base.size(), ' ') + "\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, PipedExamples,
                         ::testing::Values(ExampleSource{"readme", readme_piped_examples},
                                           ExampleSource{"manual_page", manual_piped_examples}),
                         [](const auto& info) { return std::string(info.param.name); });

// The end of the piped keys, where the program waits for one.
struct EndOfKeysCase {
  const char* where;
  const char* keys;
  int status;
  const char* err_start;
  const char* transcript_end;  // empty: not checked
  bool touches_files;
};

class EndOfKeys : public PipedUse, public ::testing::WithParamInterface<EndOfKeysCase> {};

TEST_P(EndOfKeys, EndsTheRunAsTheReadmeSays) {
  const EndOfKeysCase& c = GetParam();
  put("TEXT.txt", text_naming("TEXT"));
  put("keys", c.keys);
  const RunOutcome run = shell("wrdfrq < keys > transcript", "transcript");
  EXPECT_EQ(run.status, c.status);
  EXPECT_TRUE(run.err.starts_with(c.err_start)) << run.err;
  EXPECT_TRUE(run.transcript.ends_with(c.transcript_end)) << run.transcript;
  if (!c.touches_files) {
    EXPECT_EQ(files(), (std::set<std::string>{"TEXT.txt", "keys", "transcript"}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    PipedKeys, EndOfKeys,
    ::testing::Values(
        EndOfKeysCase{"key_wait", "", 0, "\r\nCancelled at: MAIN", "Press any key to continue...", false},
        EndOfKeysCase{"prompt", " ab", 0, "\r\nCancelled at: MAIN", "ab", false},
        EndOfKeysCase{"message_box", " nofile\n", 1, "\r\nError SDF/1001  Open error: nofile.txt",
                      "\r\n(DOS Error 2) (Quit, Retry, Default) \r\n", true},
        // The repeated box stands on a line of its own.
        EndOfKeysCase{"repeated_message_box", " nofile\nr", 1, "\r\nError SDF/1001  Open error: nofile.txt",
                      "(Quit, Retry, Default) r\r\nError SDF/1001  Open error: nofile.txt\r\n"
                      "(DOS Error 2) (Quit, Retry, Default) \r\n",
                      true},
        EndOfKeysCase{"while_working", " \n", 0, "", "The program is working. \r\n", true}),
    [](const auto& info) { return std::string(info.param.where); });

}  // namespace
}  // namespace wrdfrq::e2e
