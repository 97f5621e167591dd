#include "index/taken_keys.h"

#include <algorithm>
#include <cstring>

#include "index/index_file_format.h"
#include "index/ntx_index.h"
#include "tables/table_file.h"
#include "tables/work_area.h"
#include "values/error.h"

namespace wrdfrq::ntx {

namespace {
// How many records are to come is not known while they are taken: a small
// sort keeps this many pairs in memory at a time (about 2 MB), more go to
// its temporary file in sorted runs, so that the import holds little beside
// its table buffers.
constexpr std::uint64_t kSmallRunRecords = std::uint64_t{1} << 18;
// A sort told to expect this many pairs holds as many as its memory bound
// allows, as a build over a table of more records than that does.
constexpr std::uint64_t kUnboundedRecords = UINT32_MAX;
}  // namespace

TakenKeys::TakenKeys(std::string_view key_expression, Runs runs)
    : expression_text_(key_expression), errors_at_start_(errors_raised()) {
  WorkArea* current = work_areas().current();
  if (current == nullptr || current->closed() || current->record_count() != 0) return;
  WorkArea& area = *current;
  expression_ = KeyExpression::parse(key_expression, area.fields());
  // A character field is its own key, cut to the longest key; the phantom
  // record's blank value gives that very description, which the build's own
  // is checked against before the keys are used.
  if (!expression_ || expression_->negated() || expression_->field().type != FieldType::Character) return;
  key_ = {KeyType::Character, std::min(expression_->field().width, kMaxKeyLength), 0};
  last_key_.assign(static_cast<std::size_t>(key_.length), ' ');
  area_ = &area;
  table_ = &area.table();
  sorter_ = std::make_unique<PairSorter>(key_.length, runs == Runs::Small ? kSmallRunRecords : kUnboundedRecords,
                                         file_system(), sort_limits());
  sorter_->report_failures(false);
}

PairSorter& TakenKeys::sorter_for_build() {
  sorter_->report_failures(true);
  return *sorter_;
}

TakenKeys::~TakenKeys() = default;

void TakenKeys::stop() {
  area_ = nullptr;
  table_ = nullptr;
  sorter_.reset();
}

void TakenKeys::take() {
  if (area_ == nullptr) return;
  WorkArea* area = work_areas().current();
  const std::uint32_t record = taken_ + 1;
  if (area != area_ || area->closed() || &area->table() != table_ || !area->record_appended() ||
      area->record_number() != record || area->record_count() != record || errors_raised() != errors_at_start_) {
    stop();
    return;
  }
  char* slot = sorter_->key_slot();
  expression_->evaluate(area->record_image().data(), key_, slot);
  std::memcpy(last_key_.data(), slot, last_key_.size());
  if (!sorter_->add(record)) {
    stop();
    return;
  }
  taken_ = record;
}

bool TakenKeys::sound(WorkArea& area, std::string_view key_expression, const KeyDescription& key) const {
  if (area_ == nullptr || sorter_->failed() || errors_raised() != errors_at_start_) return false;
  if (&area != area_ || area.closed() || &area.table() != table_ || area.table().failed()) return false;
  if (key_expression != expression_text_ || key.type != key_.type || key.length != key_.length ||
      key.decimals != key_.decimals)
    return false;
  if (area.record_count() != taken_) return false;
  if (taken_ == 0) return true;
  // Every record but the last was written when the next one was appended;
  // the last is still the current one, as it was taken.
  if (area.record_number() != taken_) return false;
  std::string now(static_cast<std::size_t>(key_.length), ' ');
  expression_->evaluate(area.record_image().data(), key_, now.data());
  return now == last_key_;
}

}  // namespace wrdfrq::ntx
