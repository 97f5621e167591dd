// wrdfrq-report: the word list as figures and a page of plots.
#include <iostream>
#include <string>
#include <vector>

#include "report/report_program.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return wrdfrq::report::run_report(arguments, std::cout, std::cerr);
}
