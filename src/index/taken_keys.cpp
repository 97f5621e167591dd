#include "index/taken_keys.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "index/index_file_format.h"
#include "index/ntx_index.h"
#include "tables/work_area.h"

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
    : fill_(work_areas().current()), expression_text_(key_expression) {
  if (!fill_.from_empty()) return;
  const WorkArea& area = *work_areas().current();
  expression_ = KeyExpression::parse(key_expression, area.fields());
  // A character field is its own key, cut to the longest key; the phantom
  // record's blank value gives that very description, which the build's own
  // is checked against before the keys are used.
  if (!expression_ || expression_->negated() || expression_->field().type != FieldType::Character) return;
  key_ = {KeyType::Character, std::min(expression_->field().width, kMaxKeyLength), 0};
  // A key taken once per appended word: when it is the field as stored, it
  // is copied from the record without the expression's evaluation.
  if (expression_->key_as_stored(key_) && WorkArea::shortcuts_allowed())
    stored_key_offset_ = expression_->field().offset;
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
  fill_.end();
  sorter_.reset();
}

void TakenKeys::take() {
  if (!sorter_) return;
  WorkArea* area = work_areas().current();
  if (!fill_.appended(area)) {
    stop();
    return;
  }
  const char* record = area->record_image().data();
  if (stored_key_offset_ >= 0) {
    std::memcpy(sorter_->key_slot(), record + stored_key_offset_, static_cast<std::size_t>(key_.length));
  } else {
    expression_->evaluate(record, key_, sorter_->key_slot());
  }
  if (!sorter_->add(fill_.told())) stop();
}

bool TakenKeys::sound(WorkArea& area, std::string_view key_expression, const KeyDescription& key) const {
  if (!sorter_ || sorter_->failed() || !fill_.covers(&area)) return false;
  if (key_expression != expression_text_ || key != key_) return false;
  const std::uint32_t taken = fill_.told();
  if (taken == 0) return true;
  // Every record but the last was written when the next one was appended,
  // and none has changed since; the last is still the current one, as it
  // was taken.
  if (area.record_number() != taken) return false;
  std::string now(static_cast<std::size_t>(key_.length), ' ');
  expression_->evaluate(area.record_image().data(), key_, now.data());
  // The sorter holds the last key as it was taken (every record told was added).
  assert(sorter_->last_key() != nullptr);
  return std::memcmp(now.data(), sorter_->last_key(), now.size()) == 0;
}

}  // namespace wrdfrq::ntx
