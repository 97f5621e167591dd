// Every input the fuzzers once crashed on, and their seeds, fed again to the
// same entry functions as part of the ordinary suite.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_entries.h"

namespace wrdfrq::fuzz {
namespace {

// Gathers a target's files from both kinds of directory into one list, in whatever order the
// directory iterator gives, so no replay may depend on the order.
std::vector<std::filesystem::path> saved_inputs(const std::string& target) {
  std::vector<std::filesystem::path> files;
  for (const char* kind : {"regressions", "seeds"}) {
    const std::filesystem::path dir = std::filesystem::path(WRDFRQ_FUZZ_DIR) / kind / target;
    // Either directory may be absent; without this test the iterator below would throw.
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      if (entry.is_regular_file() && !entry.path().filename().string().starts_with("."))
        files.push_back(entry.path());
  }
  return files;
}

// Binary mode keeps every byte as saved. An empty file gives an empty string, so it is replayed as
// a zero-length input.
std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

using Entry = std::string (*)(const std::uint8_t*, std::size_t);

void replay(const std::string& target, Entry entry) {
  const std::vector<std::filesystem::path> inputs = saved_inputs(target);
  // Without this check a wrong path or target name would pass with nothing replayed.
  ASSERT_FALSE(inputs.empty()) << "no saved inputs for " << target;
  for (const auto& path : inputs) {
    const std::string bytes = read_bytes(path);
    // EXPECT rather than ASSERT, so one failing input is named by its path and the rest still run.
    EXPECT_EQ(entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "") << path;
  }
}

TEST(FuzzReplay, TableOpen) { replay("dbf_open", &check_table_open); }
TEST(FuzzReplay, TextImport) { replay("text_import", &check_text_import); }

}  // namespace
}  // namespace wrdfrq::fuzz
