/*
 * Turns table structures into records and back: it creates empty structure tables, writes the
 * fields of an open table into one, and creates a table from the records of one. Both directions
 * pass through a StructureList that holds full widths; the split of wide character fields into two
 * columns is made just before records are written and undone just after they are read. The
 * operations work through the current work area, closing what it holds before they open or create
 * a table there.
 */
#include "tables/structure.h"

#include <array>

#include "tables/store_errors.h"
#include "tables/table_file.h"
#include "values/work_poll.h"

namespace wrdfrq {

namespace {

constexpr const char* kCreateOperation = "__DBCREATE";
constexpr const char* kAppendOperation = "DBAPPEND";

constexpr int kHighPartFactor = 256;

// The order matches structure_table_fields(), so these values serve directly as field indexes in a
// table created here. A structure table opened from disk may order its columns differently, which
// is why read_structure looks them up by name.
enum StructureColumn { kNameColumn, kTypeColumn, kLengthColumn, kDecimalsColumn, kColumnCount };
constexpr std::array<const char*, kColumnCount> kColumnNames = {"FIELD_NAME", "FIELD_TYPE",
                                                                "FIELD_LEN", "FIELD_DEC"};

// The value must already be known to be a number, since std::get throws on any other kind.
std::int64_t whole_value(const Value& value) {
  const Number& number = std::get<Number>(value);
  return number.whole ? number.integer : static_cast<std::int64_t>(number.fraction);
}

Number whole(std::int64_t value) { return Number::whole_number(value); }

// Always false, so that a check can raise the error and refuse in one return statement.
bool raise_argument_error(std::string_view operation) {
  raise_operation_error(generic::kArgument, sub_code::kArgument, operation, Offer{});
  return false;
}

}  // namespace

std::vector<Field> structure_table_fields() {
  return {
      {kColumnNames[kNameColumn], FieldType::Character, 10, 0, 0},
      {kColumnNames[kTypeColumn], FieldType::Character, 1, 0, 0},
      {kColumnNames[kLengthColumn], FieldType::Numeric, 3, 0, 0},
      {kColumnNames[kDecimalsColumn], FieldType::Numeric, 3, 0, 0},
  };
}

StructureList structure_of(const std::vector<Field>& fields) {
  StructureList list;
  for (const Field& field : fields) {
    list.push_back({field.name, std::string(1, static_cast<char>(field.type)), whole(field.width),
                    whole(field.type == FieldType::Character ? 0 : field.decimals)});
  }
  return list;
}

bool fields_from_structure(const StructureList& list, std::string_view operation,
                           std::vector<Field>& fields) {
  fields.clear();
  // Kinds are checked over the whole list first. An entry of the wrong kind is therefore reported
  // even when an earlier entry has an empty name, which alone would end the second loop in
  // silence.
  for (const StructureEntry& entry : list) {
    if (!is_text(entry.name) || !is_text(entry.type) || !is_number(entry.width) ||
        !is_number(entry.decimals))
      return raise_argument_error(operation);
  }
  for (const StructureEntry& entry : list) {
    Field field;
    // Negative widths and decimals count as 0. The value stays 64 bits wide until it has been
    // compared with the limit, so the cast to int below cannot cut it.
    const std::int64_t width = std::max<std::int64_t>(whole_value(entry.width), 0);
    const std::int64_t decimals = std::max<std::int64_t>(whole_value(entry.decimals), 0);
    const std::string& type = std::get<std::string>(entry.type);
    const char letter = type.empty() ? '\0' : type[0];
    switch (letter) {
      case 'C':
      case 'c':
        // A width that does not fit the 16-bit width is refused, never cut.
        if (width > table_format::kMaxCharacterWidth) return raise_argument_error(operation);
        field.type = FieldType::Character;
        field.width = static_cast<int>(width);
        field.decimals = 0;
        break;
      case 'N':
      case 'n':
        if (width > table_format::kMaxNumericWidth || decimals > table_format::kMaxDecimals)
          return raise_argument_error(operation);
        field.type = FieldType::Numeric;
        field.width = static_cast<int>(width);
        field.decimals = static_cast<int>(decimals);
        break;
      default:
        return raise_argument_error(operation);
    }
    field.name = normalize_field_name(std::get<std::string>(entry.name));
    // The cut comes after normalizing, so the limit applies to the name as it will be held.
    if (field.name.size() > table_format::kMaxNameInMemory) field.name.resize(table_format::kMaxNameInMemory);
    if (field.name.empty()) return false;  // no report: nothing is created
    fields.push_back(std::move(field));
  }
  return true;
}

bool create_structure_table_here(std::string_view name) {
  WorkAreas& areas = work_areas();
  // With the area emptied first, a table found in it at the end can only be the new one.
  areas.close_current();
  if (std::unique_ptr<TableFile> table = TableFile::create(name, structure_table_fields()))
    areas.install(std::move(table), true);
  return areas.current() != nullptr;
}

namespace {

// Reads every record of the structure table open in `area`, deleted ones
// included. False when a column is missing and the error was not retried.
bool read_structure(WorkArea& area, StructureList& list) {
  std::array<int, kColumnCount> column{};
  area.go_top();
  // A table without records gives an empty list and success before its columns are looked up, so
  // missing columns raise nothing here.
  if (area.eof()) return true;
  for (int c = 0; c < kColumnCount; ++c) {
    // Retry looks up the same column again; any other answer abandons the read.
    while ((column[c] = area.field_index(kColumnNames[c])) < 0) {
      if (raise_operation_error(generic::kNoVariable, sub_code::kNoVariable,
                                kColumnNames[c], Offer{true, false}) != Answer::Retry)
        return false;
    }
  }
  while (!area.eof() && !area.closed()) {
    work_tick();
    list.push_back({area.read_field(column[kNameColumn]), area.read_field(column[kTypeColumn]),
                    area.read_field(column[kLengthColumn]), area.read_field(column[kDecimalsColumn])});
    area.skip(1);
  }
  return true;
}

}  // namespace

bool create_table_from_structure(std::string_view name, std::string_view structure_name) {
  // Reading can raise errors whose handler closes work areas; this keeps the object behind `area`
  // valid until the function returns.
  StoreBusy busy;
  WorkAreas& areas = work_areas();
  // Also when the structure table itself is open here: its pending records
  // and header are written before it is read.
  areas.close_current();
  if (std::unique_ptr<TableFile> structure = TableFile::open(structure_name, OpenMode::Exclusive))
    areas.install(std::move(structure), false);
  WorkArea* area = areas.current();
  if (area == nullptr) {
    raise_not_in_use(kCreateOperation);
    return false;
  }
  StructureList list;
  const bool complete = read_structure(*area, list);
  // Closed before the outcome is tested, so that an abandoned read does not leave the structure
  // table open and the new table finds the area free.
  areas.close_current();
  if (!complete) return false;

  for (StructureEntry& entry : list) {
    // Entries of the wrong kind are passed over because std::get would throw on them;
    // fields_from_structure raises the error for them below.
    if (!is_text(entry.type) || !is_number(entry.width) || !is_number(entry.decimals)) continue;
    const std::string& type = std::get<std::string>(entry.type);
    const std::int64_t decimals = whole_value(entry.decimals);
    if (!type.empty() && (type[0] == 'C' || type[0] == 'c') && decimals != 0) {
      // Joins the two columns again: FIELD_LEN 44 with FIELD_DEC 1 gives 44 + 1 * 256 = 300. The
      // decimals then become 0, as the width now holds both parts.
      entry.width = whole(whole_value(entry.width) + decimals * kHighPartFactor);
      entry.decimals = whole(0);
    }
  }
  std::vector<Field> fields;
  if (!fields_from_structure(list, kCreateOperation, fields)) return false;
  if (std::unique_ptr<TableFile> table = TableFile::create(name, std::move(fields)))
    areas.install(std::move(table), true);
  return areas.current() != nullptr;
}

bool copy_structure_as_table(std::string_view name) {
  StoreBusy busy;
  WorkAreas& areas = work_areas();
  WorkArea* area = areas.current();
  if (area == nullptr || area->fields().empty()) return false;
  // The list holds its own values, so the source table is not needed again once another area is
  // selected.
  const StructureList list = structure_of(area->fields());
  const std::uint16_t home = areas.current_number();

  areas.select(0);
  create_structure_table_here(name);
  WorkArea* structure = areas.current();
  if (structure == nullptr) {
    // The first append finds the empty work area.
    raise_not_in_use(kAppendOperation);
  } else {
    for (const StructureEntry& entry : list) {
      std::int64_t width = whole_value(entry.width);
      std::int64_t decimals = whole_value(entry.decimals);
      // Comparing with the capital letter is enough, since structure_of writes the letter of the
      // enum. Width 300 becomes 44 and 1, and 256 becomes 0 and 1; 255 is stored unchanged with 0
      // decimals, so it reads back as it was.
      if (std::get<std::string>(entry.type) == "C" && width > 255) {
        decimals = width / kHighPartFactor;
        width %= kHighPartFactor;
      }
      structure->append_blank();
      structure->assign_field(kNameColumn, entry.name);
      structure->assign_field(kTypeColumn, entry.type);
      structure->assign_field(kLengthColumn, whole(width));
      structure->assign_field(kDecimalsColumn, whole(decimals));
    }
  }
  // If the new table went into another area, it is closed and the source area selected again. If
  // the number is unchanged, nothing is closed and the new table stays open.
  if (areas.current_number() != home) {
    areas.close_current();
    areas.select(home);
  }
  return structure != nullptr;
}

}  // namespace wrdfrq
