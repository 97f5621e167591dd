#include "index/index_commands.h"

#include <memory>

#include "files/file_name.h"
#include "files/host_files.h"
#include "index/index_errors.h"
#include "index/ntx_index.h"
#include "index/taken_keys.h"
#include "tables/store_errors.h"
#include "tables/work_area.h"
#include "values/bytes.h"
#include "values/call_chain.h"

namespace wrdfrq {

namespace {

using ntx::KeyDescription;
using ntx::KeyExpression;

// Type, length and decimals from the key's value on the phantom record;
// the work area comes back to the record it was on.
bool describe_key(WorkArea& area, const KeyExpression& expression, KeyDescription& key) {
  std::uint32_t remembered = area.record_number();
  area.go_phantom();
  Value value = expression.apply(area.read_field(expression.field_index()));
  area.go_to(remembered);
  KeyExpression::Problem problem = KeyExpression::describe(value, key);
  if (problem == KeyExpression::Problem::None) return true;
  ErrorRecord r = ntx::driver_error(
      problem == KeyExpression::Problem::EmptyKey ? generic::kDataWidth : generic::kDataType,
      ntx::sub_code::kKeyType, "");
  raise_error(r);
  return false;
}

// With `taken`, the keys taken as the table was filled stand for its records
// where they are sound; every other step is the same.
bool create_index_over(std::string_view name, std::string_view key_expression, ntx::TakenKeys* taken) {
  static constexpr const char* kOperation = "DBCREATEINDEX";
  StepGuard guard(kOperation);
  WorkArea* area = work_areas().current();
  if (area == nullptr) {
    raise_not_in_use(kOperation);
    return false;
  }
  area->write_back();

  std::optional<KeyExpression> expression = KeyExpression::parse(key_expression, area->fields());
  while (!expression) {
    if (raise_operation_error(kBaseSubsystem, generic::kNoVariable, sub_code::kNoVariable,
                              KeyExpression::field_name_of(key_expression), Offer{true, true}) != Answer::Retry)
      return false;
    expression = KeyExpression::parse(key_expression, area->fields());
  }
  KeyDescription key;
  if (!describe_key(*area, *expression, key)) return false;

  std::string file_name = with_default_extension(name, kIndexExtension);
  auto* open = dynamic_cast<ntx::NtxIndex*>(area->controlling_index());
  if (open != nullptr && equal_ignoring_ascii_case(open->file_name(), file_name)) {
    open->close();
    area->set_controlling_index(nullptr);
  }

  if (std::unique_ptr<ntx::NtxIndex> rebuilt =
          ntx::reopen_unchanged_build(*area, file_name, std::string(key_expression), key, *expression)) {
    if (ControllingIndex* other = area->controlling_index()) other->close();
    area->set_controlling_index(std::move(rebuilt));
    area->go_top();
    return true;
  }

  OpenResult created;
  while (!(created = file_system().create(file_name)).file) {
    ErrorRecord r = ntx::driver_error(generic::kCreate, ntx::sub_code::kCreate, file_name, created.os_code);
    r.can_retry = true;
    r.can_default = true;
    if (raise_error(r) != Answer::Retry) return false;
  }
  auto index = std::make_unique<ntx::NtxIndex>(
      std::make_unique<ntx::IndexFile>(std::move(created.file), file_name, std::string(key_expression), key),
      *expression);
  auto taken_sound = [&] { return taken != nullptr && taken->sound(*area, key_expression, key); };
  const bool from_taken = taken_sound();
  if (taken != nullptr && !from_taken) taken->release();
  const bool built = from_taken ? index->build_from_sorter(*area, taken->sorter_for_build(), taken_sound)
                                : index->build(*area);
  if (!built) {
    index->close();
    return false;
  }
  if (ControllingIndex* other = area->controlling_index()) other->close();
  area->set_controlling_index(std::move(index));
  area->go_top();
  return true;
}

}  // namespace

bool create_index(std::string_view name, std::string_view key_expression) {
  return create_index_over(name, key_expression, nullptr);
}

bool create_index(std::string_view name, std::string_view key_expression, ntx::TakenKeys& taken) {
  return create_index_over(name, key_expression, &taken);
}

bool seek(const Value& value) {
  static constexpr const char* kOperation = "DBSEEK";
  StepGuard guard(kOperation);
  WorkArea* area = work_areas().current();
  if (area == nullptr) {
    raise_not_in_use(kOperation);
    return false;
  }
  if (std::holds_alternative<Empty>(value)) {
    raise_operation_error(kCommandSubsystem, generic::kArgument, ntx::sub_code::kSeekArgument, kOperation,
                          Offer{});
    return false;
  }
  area->write_back();
  auto* index = dynamic_cast<ntx::NtxIndex*>(area->controlling_index());
  if (index == nullptr) {
    ErrorRecord r = ntx::driver_error(generic::kWorkareaNotIndexed, ntx::sub_code::kNotIndexed, "");
    r.operation = kOperation;
    r.can_default = true;
    raise_error(r);
    return false;
  }
  return index->seek(*area, value);
}

bool found() {
  WorkArea* area = work_areas().current();
  return area != nullptr && area->found();
}

}  // namespace wrdfrq
