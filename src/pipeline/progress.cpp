#include "pipeline/progress.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <vector>

#include "files/forwarding_file_system.h"
#include "files/host_files.h"
#include "tables/work_area.h"
#include "values/bytes.h"
#include "values/work_meter.h"
#include "values/work_poll.h"

namespace wrdfrq {

namespace {

constexpr std::int64_t kTitleIntervalMs = 250;  // about four updates a second
constexpr int kWholePercent = 100;

struct Progress {
  int place = 0;  // of the stage about to work or working
  int stages = 0;
  bool active = false;
  std::string stage;
  ProgressShare share;
  BuildPart builds;
  // The work meter when the stage began.
  std::uint64_t meter_expected = 0;
  std::uint64_t meter_done = 0;
  int percent = 0;    // the most shown in this stage: the title never goes back
  std::string shown;  // the title last set
  std::int64_t last_ms = 0;
  bool shown_once = false;
};
Progress g_progress;

bool console_shows_progress() {
  Console* console = active_console();
  return console != nullptr && console->backend().has_title();
}

// The stage's own share, and the builds' once one has begun, weighed.
double stage_share() {
  const double own = std::clamp(g_progress.share ? g_progress.share() : 0.0, 0.0, 1.0);
  const WorkMeter& meter = work_meter();
  const std::uint64_t expected = meter.expected() - g_progress.meter_expected;
  if (expected == 0 && !g_progress.builds.certain) return own;
  const double builds =
      expected == 0 ? 0.0 : std::min(1.0, static_cast<double>(meter.done() - g_progress.meter_done) / expected);
  return (1 - g_progress.builds.weight) * own + g_progress.builds.weight * builds;
}

std::string progress_title(int percent) {
  std::string title = "wrdfrq: ";
  if (g_progress.place > 0) title += std::to_string(g_progress.place) + "/" + std::to_string(g_progress.stages) + " ";
  return title + g_progress.stage + " " + std::to_string(percent) + "%";
}

void show_title(Console& console, std::string title, std::int64_t now) {
  g_progress.last_ms = now;
  g_progress.shown_once = true;
  if (title == g_progress.shown) return;
  console.backend().set_title(title);
  g_progress.shown = std::move(title);
}

// How much of one file has been read: the bytes read, not the farthest
// offset, as a look at the file's last byte comes before the rest.
struct ReadCount {
  std::uint64_t read = 0;
  std::uint64_t size = 0;
};

class WatchedFile final : public ForwardingHostFile {
 public:
  WatchedFile(std::unique_ptr<HostFile> file, std::shared_ptr<ReadCount> count)
      : ForwardingHostFile(std::move(file)), count_(std::move(count)) {}
  IoResult read_at(std::uint64_t offset, void* buffer, std::size_t length) override {
    const IoResult got = inner().read_at(offset, buffer, length);
    count_->read += got.bytes;
    return got;
  }

 private:
  std::shared_ptr<ReadCount> count_;
};

// The file layer in force, with the reads of some files (opened for
// reading, names compared without regard to letter case) counted, each
// file's share of the whole weighing the same. Installed while it lives.
class WatchedReads final : public ForwardingFileSystem {
 public:
  explicit WatchedReads(const std::vector<std::string>& names) : ForwardingFileSystem(file_system()) {
    for (const std::string& name : names) watched_.push_back({ascii_lower(name), std::make_shared<ReadCount>()});
    previous_ = set_file_system(this);
  }
  ~WatchedReads() override {
    if (&file_system() == this) set_file_system(previous_);
  }
  WatchedReads(const WatchedReads&) = delete;
  WatchedReads& operator=(const WatchedReads&) = delete;

  double share() const {
    double sum = 0;
    for (const Watched& file : watched_) {
      if (file.count->size > 0) sum += std::min(1.0, static_cast<double>(file.count->read) / file.count->size);
    }
    return sum / static_cast<double>(watched_.size());
  }

  OpenResult open_shared_read(const std::string& name) override {
    OpenResult opened = inner().open_shared_read(name);
    if (!opened.file) return opened;
    const std::string lower = ascii_lower(name);
    for (Watched& file : watched_) {
      if (file.name != lower) continue;
      *file.count = ReadCount{0, opened.file->size().bytes};
      opened.file = std::make_unique<WatchedFile>(std::move(opened.file), file.count);
      break;
    }
    return opened;
  }
 private:
  struct Watched {
    std::string name;
    std::shared_ptr<ReadCount> count;
  };
  FileSystem* previous_ = nullptr;
  std::vector<Watched> watched_;
};

}  // namespace

void set_stage_place(int place, int stages) {
  g_progress.place = place;
  g_progress.stages = stages;
}

StageProgress::StageProgress(std::string_view stage, ProgressShare share, BuildPart builds)
    : exceptions_at_start_(std::uncaught_exceptions()) {
  assert(builds.weight >= 0 && builds.weight <= 1);
  g_progress.active = true;
  g_progress.stage = stage;
  g_progress.share = std::move(share);
  g_progress.builds = builds;
  // An operation given up before is no work of this stage.
  work_meter().end();
  g_progress.meter_expected = work_meter().expected();
  g_progress.meter_done = work_meter().done();
  g_progress.percent = 0;
  g_progress.shown_once = false;  // a new stage is shown at the first look
}

StageProgress::~StageProgress() {
  // The whole stage done, shown at once whatever the time since the last
  // update; not when the program is ending in the middle of it.
  Console* console = active_console();
  if (std::uncaught_exceptions() == exceptions_at_start_ && console != nullptr && console->backend().has_title()) {
    show_title(*console, progress_title(kWholePercent), console->backend().now_ms());
  }
  g_progress.active = false;
  g_progress.share = nullptr;  // a watch on the file layer ends with it
}

ProgressShare files_read(const std::vector<std::string>& names) {
  if (names.empty() || !console_shows_progress()) return [] { return 0.0; };
  auto watch = std::make_shared<WatchedReads>(names);
  return [watch] { return watch->share(); };
}

ProgressShare records_passed(std::uint16_t area) {
  return [area, last = 0.0]() mutable {
    if (const WorkArea* walked = work_areas().area(area); walked != nullptr && walked->record_count() > 0) {
      last = std::min(1.0, static_cast<double>(walked->record_number()) / walked->record_count());
    }
    return last;
  };
}

ProgressShare ticks_per_record(std::initializer_list<std::uint16_t> areas, int passes) {
  struct Seen {
    std::uint16_t area;
    std::uint32_t records;
  };
  std::vector<Seen> seen;
  for (std::uint16_t area : areas) seen.push_back({area, 0});
  return [seen, passes, start = work_ticks()]() mutable {
    double records = 0;
    for (Seen& table : seen) {
      if (const WorkArea* open = work_areas().area(table.area)) {
        table.records = std::max(table.records, open->record_count());
      }
      records += table.records;
    }
    if (records == 0) return 0.0;
    return static_cast<double>(work_ticks() - start) / (records * passes);
  };
}

void update_progress_title(Console& console) {
  if (!g_progress.active || !console.backend().has_title()) return;
  const std::int64_t now = console.backend().now_ms();
  // (A clock behind the last update is another console's.)
  if (g_progress.shown_once && now >= g_progress.last_ms && now - g_progress.last_ms < kTitleIntervalMs) return;
  const int percent = std::clamp(static_cast<int>(stage_share() * kWholePercent), 0, kWholePercent);
  g_progress.percent = std::max(g_progress.percent, percent);
  show_title(console, progress_title(g_progress.percent), now);
}

}  // namespace wrdfrq
