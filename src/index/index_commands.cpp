#include "index/index_commands.h"

#include <memory>
#include <string>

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
      sub_code::kKeyType, "");
  raise_error(r);
  return false;
}

// What one creation asks for: the file, the key expression as given and
// as parsed, and the key it describes.
struct IndexRequest {
  std::string file_name;
  std::string_view key_expression;
  const KeyExpression& expression;
  KeyDescription key;
};

// Every route ends the same way: the index becomes the controlling one in
// place of any other, and the area goes to its top.
void install(WorkArea& area, std::unique_ptr<ntx::NtxIndex> index) {
  if (ControllingIndex* other = area.controlling_index()) other->close();
  area.set_controlling_index(std::move(index));
  area.go_top();
}

// Reuse: the file an unchanged earlier build left is taken as it is.
bool reuse_unchanged_build(WorkArea& area, const IndexRequest& request) {
  std::unique_ptr<ntx::NtxIndex> reopened = ntx::reopen_unchanged_build(
      area, request.file_name, std::string(request.key_expression), request.key, request.expression);
  if (!reopened) return false;
  install(area, std::move(reopened));
  return true;
}

// The new empty file (retry and default offered while it cannot be made)
// with its index; null when the creation was given up.
std::unique_ptr<ntx::NtxIndex> create_index_file(const IndexRequest& request) {
  OpenResult created;
  while (!(created = file_system().create(request.file_name)).file) {
    ErrorRecord r =
        ntx::driver_error(generic::kCreate, sub_code::kIndexCreate, request.file_name, created.os_code);
    r.can_retry = true;
    r.can_default = true;
    if (raise_error(r) != Answer::Retry) return nullptr;
  }
  return std::make_unique<ntx::NtxIndex>(
      std::make_unique<ntx::IndexFile>(std::move(created.file), request.file_name,
                                       std::string(request.key_expression), request.key),
      request.expression);
}

// Read: the keys of every record, read from the table file.
bool build_by_reading(WorkArea& area, ntx::NtxIndex& index) { return index.build(area); }

// Taken keys: the keys taken as the table was filled stand for its records
// where they are sound; otherwise they are let go and the table is read.
bool build_from_taken_keys(WorkArea& area, ntx::NtxIndex& index, ntx::TakenKeys& taken,
                           const IndexRequest& request) {
  auto taken_sound = [&] { return taken.sound(area, request.key_expression, request.key); };
  if (!taken_sound()) {
    taken.release();
    return build_by_reading(area, index);
  }
  return index.build_from_sorter(area, taken.sorter_for_build(), taken_sound);
}

// With `taken`, the keys taken as the table was filled may stand for its
// records; every other step is the same. The routes in turn: reuse, then
// taken keys or read.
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
    if (raise_operation_error(generic::kNoVariable, sub_code::kNoVariable,
                              KeyExpression::field_name_of(key_expression), Offer{true, true}) != Answer::Retry)
      return false;
    expression = KeyExpression::parse(key_expression, area->fields());
  }
  KeyDescription key;
  if (!describe_key(*area, *expression, key)) return false;
  const IndexRequest request{with_default_extension(name, kIndexExtension), key_expression, *expression, key};

  auto* open = dynamic_cast<ntx::NtxIndex*>(area->controlling_index());
  if (open != nullptr && equal_ignoring_ascii_case(open->file_name(), request.file_name)) {
    open->close();
    area->set_controlling_index(nullptr);
  }

  if (reuse_unchanged_build(*area, request)) return true;
  std::unique_ptr<ntx::NtxIndex> index = create_index_file(request);
  if (!index) return false;
  const bool built = taken != nullptr ? build_from_taken_keys(*area, *index, *taken, request)
                                      : build_by_reading(*area, *index);
  if (!built) {
    index->close();
    return false;
  }
  install(*area, std::move(index));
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
    raise_operation_error(generic::kArgument, sub_code::kSeekArgument, kOperation,
                          Offer{});
    return false;
  }
  area->write_back();
  auto* index = dynamic_cast<ntx::NtxIndex*>(area->controlling_index());
  if (index == nullptr) {
    ErrorRecord r = ntx::driver_error(generic::kWorkareaNotIndexed, sub_code::kNotIndexed, "");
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
