// libFuzzer target: a text file of any content imported into a table.
#include <cstdio>
#include <cstdlib>

#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string problems = wrdfrq::fuzz::check_text_import(data, size);
  if (!problems.empty()) {
    std::fprintf(stderr, "text_import: %s\n", problems.c_str());
    std::abort();
  }
  return 0;
}
