// Per-stage figures for the benchmarks: when the environment variable
// WRDFRQ_STAGE_LOG names a file, each stage appends one line to it with its
// name, wall time, user and system CPU, time blocked committing files, the
// bytes it read and wrote (the kernel's I/O accounting of the process), and
// the time it was ready to run but waited for a processor (the scheduler's
// run-queue wait, which grows when other work shares the machine).
// Without the variable nothing is measured and nothing is written.
#pragma once

namespace wrdfrq {

class StageProfile {
 public:
  explicit StageProfile(const char* stage_name);
  ~StageProfile();
  StageProfile(const StageProfile&) = delete;
  StageProfile& operator=(const StageProfile&) = delete;

  struct Sample {
    double wall = 0;
    double user = 0;
    double system = 0;
    double committing = 0;
    unsigned long long read_bytes = 0;
    unsigned long long written_bytes = 0;
    double waiting_for_cpu = 0;
  };

 private:
  const char* name_;
  bool active_;
  Sample start_;
};

}  // namespace wrdfrq
