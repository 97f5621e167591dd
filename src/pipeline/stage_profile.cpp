/*
 * Measures a stage by the lifetime of its StageProfile: the constructor takes one sample of clocks
 * and process counters, the destructor a second, and the differences are appended to the log as
 * one line. The CPU times cover the whole process, so work on other threads during that span
 * counts towards the stage.
 */
#include "pipeline/stage_profile.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/commit_clock.h"

namespace wrdfrq {

namespace {

// The environment is looked up at the first call only, so a later change has no effect; an empty
// value counts as unset.
const char* log_name() {
  static const char* name = std::getenv("WRDFRQ_STAGE_LOG");
  return name != nullptr && *name != '\0' ? name : nullptr;
}

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

StageProfile::Sample take_sample() {
  StageProfile::Sample sample;
  // A steady clock is not moved by clock adjustments; only the difference of two samples means
  // anything.
  sample.wall = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                    .count();
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  sample.user = seconds(usage.ru_utime);
  sample.system = seconds(usage.ru_stime);
  sample.committing = static_cast<double>(commit_totals().nanoseconds) / 1e9;
  // If a counter file cannot be opened, its figures stay 0.
  if (std::FILE* io = std::fopen("/proc/self/io", "r")) {
    char key[32];
    unsigned long long value = 0;
    while (std::fscanf(io, "%31s %llu", key, &value) == 2) {
      if (std::strcmp(key, "rchar:") == 0) sample.read_bytes = value;
      if (std::strcmp(key, "wchar:") == 0) sample.written_bytes = value;
    }
    std::fclose(io);
  }
  if (std::FILE* schedule = std::fopen("/proc/self/schedstat", "r")) {
    unsigned long long running_ns = 0;
    unsigned long long waiting_ns = 0;
    if (std::fscanf(schedule, "%llu %llu", &running_ns, &waiting_ns) == 2)
      sample.waiting_for_cpu = static_cast<double>(waiting_ns) / 1e9;
    std::fclose(schedule);
  }
  return sample;
}

}  // namespace

// Keeps the pointer, not a copy of the name, so the string must outlive the object.
StageProfile::StageProfile(const char* stage_name)
    : name_(stage_name), active_(log_name() != nullptr) {
  if (active_) start_ = take_sample();
}

StageProfile::~StageProfile() {
  if (!active_) return;
  // Sampled before the log is opened, so that writing the line is not charged to the stage.
  const Sample end = take_sample();
  if (std::FILE* log = std::fopen(log_name(), "a")) {
    std::fprintf(log, "%s %.3f %.3f %.3f %.3f %llu %llu %.3f\n", name_, end.wall - start_.wall,
                 end.user - start_.user, end.system - start_.system,
                 end.committing - start_.committing, end.read_bytes - start_.read_bytes,
                 end.written_bytes - start_.written_bytes,
                 end.waiting_for_cpu - start_.waiting_for_cpu);
    std::fclose(log);
  }
}

}  // namespace wrdfrq
