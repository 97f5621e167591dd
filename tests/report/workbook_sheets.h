// A workbook's sheets as written: their XML, unpacked with Python's
// zipfile (the file's creation time, kept elsewhere in it, apart): what a
// spreadsheet reads.
#pragma once

#include <cstdio>
#include <string>

namespace wrdfrq::report::testing {

inline std::string workbook_sheets(const std::string& path) {
  const std::string command = std::string("'") + WRDFRQ_PYTHON +
                              "' -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                              "[sys.stdout.buffer.write(z.read(n)) for n in sorted(z.namelist()) "
                              "if n.startswith(\"xl/worksheets/\")]' '" + path + "'";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char block[4096];
    for (std::size_t n; (n = fread(block, 1, sizeof block, pipe)) > 0;) out.append(block, n);
    pclose(pipe);
  }
  return out;
}

}  // namespace wrdfrq::report::testing
