// libFuzzer target: a table file of any content opened and read.
#include <cstdio>
#include <cstdlib>

#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string problems = wrdfrq::fuzz::check_table_open(data, size);
  if (!problems.empty()) {
    std::fprintf(stderr, "dbf_open: %s\n", problems.c_str());
    std::abort();
  }
  return 0;
}
