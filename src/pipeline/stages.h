// The run driver MAIN and the five working stages. The stages pass data to
// one another only through files; between them a stage reset closes every
// work area. None of them tests for failure: every failure goes to the
// error handler, and a stage answered "Default" carries on with what it has.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace wrdfrq {

// Closes every work area (each table with its index) and makes area 1
// current. Nothing else is held between stages; the builds remembered for
// a later creation of the same index are kept (RememberedBuilds).
void stage_reset();

// The start of a run: a stage reset, and no build remembered from an
// earlier run in this process, whose files the creation of an index must
// not depend on.
void start_run();

// What the run is doing, for a failure that can only name that: "the
// dialogue" until the work begins, then "the import stage" and so on in
// turn, "the end" once MAIN is done.
std::string_view working_stage();

// MAIN: the dialogue, then the stages in order. Returns on the normal end;
// leaving with two Esc keys ends the program (ProgramEnd, status 0).
void run_main(Console& console);

// The five stages are kept out of line (also when the build optimises at
// link time), so that a profile counts each one apart (bench/instructions).

// Lays out the tables, imports "<base>.txt" into the base-name table,
// numbers its lines and copies the non-blank ones into "records.dbf".
// Leaves the line table current in area 1 and the empty words table in 2.
[[gnu::noinline]] void import_lines(const std::string& base_name);

// Cuts every line into the words table, erases the line table and indexes
// the words on WORD.
[[gnu::noinline]] void split_words();

// WRDFRQ: one record per distinct word with its count into "wrdfrq.dbf".
[[gnu::noinline]] void count_words();

// STOPWORD: deletes the listed stop words and the words that read as
// positive numbers from the frequency table.
[[gnu::noinline]] void remove_stop_words();

// Drops empty and control-character words, ranks by descending count and
// exports "wrdfrq.txt".
[[gnu::noinline]] void rank_and_export();

}  // namespace wrdfrq
