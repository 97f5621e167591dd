// The program: start-up, MAIN, and the one place where "the program ends" is
// caught, so that closing every table and restoring the console always run.
#include "pipeline/program.h"

int main() { return wrdfrq::run_program(); }
