// wrdfrq-report: the word list as figures, a page of plots and tables.
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "report/program/report_program.h"

int main(int argc, char** argv) {
  try {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return wrdfrq::report::run_report(arguments, std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    // The files being written were removed on the way out.
    std::cerr << "wrdfrq-report: out of memory: the list is too large for the memory available\n";
    return wrdfrq::report::kExitNotWritten;
  }
}
