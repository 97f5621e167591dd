// Progress in the window title while the stages work:
// "wrdfrq: <place>/<stages> <stage> <n>%", the stage's place among the
// stages of the run (fixed when the work begins) and n the share of the
// stage's work done, which never goes down within a stage and is 100 when
// the stage ends. The screen itself never changes (it shows the third
// screen); only a console with a title shows progress. The title is brought
// up to date from the work poll, at most about four times a second, never
// from the loops that do the work; and once more as each stage ends.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace wrdfrq {

// The share of a stage's work done so far, from 0 to 1; asked only when the
// title is brought up to date.
using ProgressShare = std::function<double()>;

// The stage about to work: its place among the `stages` of the run (from
// 1). Without a place (0, as before any run) the title leaves it out.
void set_stage_place(int place, int stages);

// The part of a stage's work that its index builds take (their share being
// their steps done of those expected, from the work meter), and whether the
// stage always builds: then that part counts from the start. A stage that
// only may build (an index that is usually taken as it is) counts it once a
// build begins, which is right for builds that come before its own work;
// without one, its own work is the whole.
struct BuildPart {
  double weight = 0;
  bool certain = true;
};

// The stage now working, from construction to destruction: its own work
// (`share`) and its index builds. The destructor shows 100% at once, unless
// the stage is left by the end of the program.
class StageProgress {
 public:
  StageProgress(std::string_view stage, ProgressShare share, BuildPart builds);
  ~StageProgress();
  StageProgress(const StageProgress&) = delete;
  StageProgress& operator=(const StageProgress&) = delete;

 private:
  int exceptions_at_start_;
};

// Bytes read so far of the files `names`, each opened for reading, of their
// sizes (each file weighing the same). Watches the reads through the host
// file layer for the stage's lifetime.
ProgressShare files_read(const std::vector<std::string>& names);

// Records passed in work area `area` (record number of record count), for a
// stage that walks that table in record order.
ProgressShare records_passed(std::uint16_t area);

// Work ticks since the stage began, of `passes` ticks per record of the
// tables in the work areas `areas` (the largest record count seen in each),
// for a stage that goes over its tables several times in key order.
ProgressShare ticks_per_record(std::initializer_list<std::uint16_t> areas, int passes);

// Called by the work poll: brings the title up to date when it is due.
void update_progress_title(Console& console);

}  // namespace wrdfrq
