// Shared by the table store and text transfer tests: a fresh current
// directory per test, the recording error handler installed, and helpers
// for building tables and reading file bytes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/temp_directory.h"
#include "tables/commands.h"
#include "tables/structure.h"
#include "tables/table_file.h"
#include "tables/work_area.h"
#include "values/bytes.h"
#include "values/error.h"
#include "values/recording_handler.h"

namespace wrdfrq::testing {

// What the tests look at in the current work area (an empty one counts as
// at the start and not deleted).
inline bool at_start() {
  WorkArea* area = work_areas().current();
  return area == nullptr || area->bof();
}
inline bool is_deleted() {
  WorkArea* area = work_areas().current();
  return area != nullptr && area->deleted();
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    previous_directory_ = here;
    ASSERT_EQ(::chdir(directory_.path().c_str()), 0);
    handler_guard_.emplace(handler_);
  }

  void TearDown() override {
    try {
      work_areas().close_all();
    } catch (const ProgramEnd&) {
    }
    handler_guard_.reset();
    ASSERT_EQ(::chdir(previous_directory_.c_str()), 0);
  }

  std::string bytes(const std::string& name) const { return directory_.read(name); }
  void put(const std::string& name, const std::string& content) const { directory_.put(name, content); }
  bool has(const std::string& name) const { return directory_.has(name); }

  // Creates `name` with the fields given and leaves it open in the current area.
  void create_table(const std::string& name, std::vector<Field> fields) {
    auto table = TableFile::create(name, std::move(fields));
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(work_areas().install(std::move(table), true));
  }

  // Appends one record per row, assigning the fields in order.
  void append_rows(const std::vector<std::vector<Value>>& rows) {
    WorkArea* area = work_areas().current();
    ASSERT_NE(area, nullptr);
    for (const auto& row : rows) {
      area->append_blank();
      for (std::size_t i = 0; i < row.size(); ++i) area->assign_field(static_cast<int>(i), row[i]);
    }
  }

  const ErrorRecord* last_error() const {
    return handler_.records.empty() ? nullptr : &handler_.records.back();
  }

  TempDirectory directory_;
  RecordingHandler handler_;

 private:
  std::string previous_directory_;
  std::optional<ErrorHandlerGuard> handler_guard_;
};

inline Field character(const std::string& name, int width) {
  return {name, FieldType::Character, width, 0, 0};
}
inline Field numeric(const std::string& name, int width, int decimals = 0) {
  return {name, FieldType::Numeric, width, decimals, 0};
}
inline Value text(const std::string& value) { return Value{value}; }
inline Value number(std::int64_t value) { return Value{Number::whole_number(value)}; }

// The text of a value ("<not text>" otherwise) and the whole number of a
// numeric value (-999999999 otherwise), for plain comparisons.
inline std::string as_text(const Value& value) {
  const std::string* t = std::get_if<std::string>(&value);
  return t ? *t : std::string("<not text>");
}
inline std::int64_t as_whole(const Value& value) {
  const Number* n = std::get_if<Number>(&value);
  if (n == nullptr) return -999999999;
  return n->whole ? n->integer : static_cast<std::int64_t>(n->fraction);
}

// Bytes of a file with the three date bytes of its header blanked out.
inline std::string without_date(std::string file) {
  for (std::size_t i = table_format::kYearOffset; i <= table_format::kDayOffset && i < file.size(); ++i)
    file[i] = '\0';
  return file;
}

inline std::string today_bytes() {
  LocalDate date = today();
  return std::string{static_cast<char>((date.year - 1900) % 256), static_cast<char>(date.month),
                     static_cast<char>(date.day)};
}

inline std::uint32_t le32(const std::string& file, std::size_t at) {
  return get_le32(reinterpret_cast<const std::uint8_t*>(file.data() + at));
}

}  // namespace wrdfrq::testing
