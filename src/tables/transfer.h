// The transfer loop: the one record loop that copies a table into a new
// table, appends another table to the current one, imports a text file and
// exports a table as text. Each side is reached through an interface that a
// work area and the fixed-width text table both implement.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tables/fill_watch.h"
#include "tables/work_area.h"
#include "values/value.h"

namespace wrdfrq {

class TransferSource {
 public:
  virtual ~TransferSource() = default;
  virtual const std::vector<Field>& fields() const = 0;
  virtual void go_top() = 0;
  virtual bool at_end() = 0;
  virtual void skip() = 0;
  virtual bool deleted() = 0;
  // Whether record_image() can stand for the record (only character and
  // numeric fields, no memo parts).
  virtual bool gives_images() const = 0;
  // The record as L bytes, deletion flag first.
  virtual std::string_view record_image() = 0;
  virtual Value field_value(int index) = 0;
};

class TransferDestination {
 public:
  virtual ~TransferDestination() = default;
  virtual const std::vector<Field>& fields() const = 0;
  virtual bool accepts_images() const = 0;
  virtual void append_blank() = 0;
  virtual void put_record_image(std::string_view image) = 0;
  // append_blank, then put_record_image(image), in one step where the side
  // can take the image in place of the blank record.
  virtual void append_image(std::string_view image) {
    append_blank();
    put_record_image(image);
  }
  // False when the value could not be stored at all.
  virtual bool assign_field(int index, const Value& value) = 0;
  // Sets the deletion flag of the appended record (a text file withdraws it).
  virtual void delete_record() = 0;
  // Whether the current record is a blank one just appended, still open, so
  // that putting an image laid from character fields is the same as
  // assigning those fields one by one: the next record of a fill that
  // keeps the rule of FillWatch, nothing put into it yet.
  virtual bool holds_fresh_blank_record() { return false; }
};

struct FieldPair {
  int source = 0;
  int destination = 0;
};

struct TransferPlan {
  std::vector<FieldPair> pairs;
  // Every source field paired with the destination field at its own
  // position, with the same type, width and decimals.
  bool match = false;
};

// Pairs (1, 1), (2, 2), ... for a destination made with the source's fields.
TransferPlan pair_by_position(const std::vector<Field>& fields);
// Pairs each source field with the destination field of the same name
// (letter case ignored), each destination field at most once.
TransferPlan pair_by_name(const std::vector<Field>& source, const std::vector<Field>& destination);

// Whole records when the plan matches, the source can give images and the
// destination accepts them; field by field otherwise.
bool copies_whole_records(const TransferPlan& plan, const TransferSource& source,
                          const TransferDestination& destination);

// A transfer between character fields paired by name but not matching:
// each source field's bytes, cut or padded to its destination field's
// width, copied into a blank destination image, which is what storing the
// field values gives (a text into a character field never fails).
class FieldBytesPlan {
 public:
  // Null unless every pair joins two character fields and the source gives
  // record images.
  static std::unique_ptr<FieldBytesPlan> for_transfer(const TransferPlan& plan, const TransferSource& source,
                                                      const TransferDestination& destination);
  // The destination record image, deletion flag blank, for a source image.
  std::string_view lay(std::string_view source_image);

 private:
  struct Piece {
    std::size_t from = 0;
    std::size_t to = 0;
    std::size_t length = 0;  // the narrower width; a wider destination keeps its blanks
  };
  std::vector<Piece> pieces_;
  std::string image_;
};

// From the top of the source to its end. False when a record could not be
// stored (that record then carries the deletion flag).
bool run_transfer(TransferSource& source, TransferDestination& destination, const TransferPlan& plan);

// A work area as either side of a transfer.
class TableSide final : public TransferSource, public TransferDestination {
 public:
  explicit TableSide(WorkArea& area) : area_(area), fill_(&area) {}
  const std::vector<Field>& fields() const override { return area_.fields(); }
  void go_top() override { area_.go_top(); }
  bool at_end() override { return area_.eof() || area_.closed(); }
  void skip() override { area_.skip(1); }
  bool deleted() override { return area_.deleted(); }
  bool gives_images() const override { return true; }
  std::string_view record_image() override { return area_.record_image(); }
  Value field_value(int index) override { return area_.read_field(index); }
  bool accepts_images() const override { return true; }
  void append_blank() override {
    area_.append_blank();
    fresh_ = fill_.appended(&area_);
  }
  void put_record_image(std::string_view image) override {
    fresh_ = false;
    area_.put_record_image(image);
  }
  void append_image(std::string_view image) override {
    area_.append_image(image);
    fill_.appended(&area_);
    fresh_ = false;
  }
  bool assign_field(int index, const Value& value) override {
    fresh_ = false;
    return area_.assign_field(index, value);
  }
  void delete_record() override {
    fresh_ = false;
    area_.delete_record();
  }
  bool holds_fresh_blank_record() override { return fresh_; }

 private:
  WorkArea& area_;
  FillWatch fill_;      // of the records appended through this side
  bool fresh_ = false;  // the current record is the one fill_ was last told, untouched
};

// A table destination that hands each appended record, once filled, to a
// callback while it is still the current record and not yet written: at the
// next append, and at finish() after the last one.
class FilledRecordHook final : public TransferDestination {
 public:
  FilledRecordHook(TableSide& table, const std::function<void()>& after_each)
      : table_(table), after_each_(after_each) {}
  const std::vector<Field>& fields() const override { return table_.fields(); }
  bool accepts_images() const override { return table_.accepts_images(); }
  void append_blank() override {
    finish();
    table_.append_blank();
    pending_ = true;
  }
  void put_record_image(std::string_view image) override { table_.put_record_image(image); }
  void append_image(std::string_view image) override {
    finish();
    table_.append_image(image);
    pending_ = true;
  }
  bool assign_field(int index, const Value& value) override { return table_.assign_field(index, value); }
  void delete_record() override { table_.delete_record(); }
  bool holds_fresh_blank_record() override { return table_.holds_fresh_blank_record(); }
  void finish() {
    if (!pending_) return;
    pending_ = false;
    after_each_();
  }

 private:
  TableSide& table_;
  const std::function<void()>& after_each_;
  bool pending_ = false;
};

// Copy table and append from table on the current work area.
bool copy_table_to(std::string_view name);
// A copy in the order of a controlling index visits the records out of
// their order in the file, so the window's small loads at each jump read
// the table many times over: the copy holds the table whole
// (TableFile::hold_whole, at most TableFile::kWholeTableBytes) and reads it
// once. Shortcuts allowed (WorkArea::allow_shortcuts), else record by record.
bool copy_reads_table_whole(const WorkArea& source);
bool append_from_table(std::string_view name);
// The same append, running `after_each_record` once per appended record,
// with it current and filled, before it is first written.
bool append_from_table(std::string_view name, const std::function<void()>& after_each_record);
// The same append with the table's records read from the source `stand_in`
// gives for the table's fields, when it gives one: a source the caller knows
// to hold exactly the table's records (a text whose import filled it). The
// table is opened as always, so that its opening fails as it fails; with no
// source given its records are read.
using StandInSource = std::function<std::unique_ptr<TransferSource>(const std::vector<Field>& fields)>;
bool append_from_table(std::string_view name, const std::function<void()>& after_each_record,
                       const StandInSource& stand_in);

}  // namespace wrdfrq
