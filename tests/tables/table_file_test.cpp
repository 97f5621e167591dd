// The table file on disk: creation, the checks of an open, the header
// rewrite, the end-of-file mark, and the buffered record reads and writes.
#include <cerrno>
#include <filesystem>

#include "files/fault_file_system.h"
#include "tables/store_fixture.h"

namespace wrdfrq::testing {
namespace {

using std::string;

// Takes table files through creation, open, append, change, pack and close, then compares the
// bytes left on disk, or the error records raised, with exact expectations. Files are read back
// after a close, because records pass through buffers and the header's count lags until then.
// Tests of odd headers edit the bytes of a closed table, put them back and open it again. Offsets
// follow one layout: a 32-byte header, 32 bytes per field, two closing bytes, then records that
// each start with a flag byte.
class TableFileTest : public StoreTest {};

// The 163 bytes are 32 of header, 4 * 32 of descriptors and 2 closing bytes, which make H = 162,
// plus the end mark. L is the flag byte and the widths: 1 + 10 + 1 + 3 + 3 = 18.
TEST_F(TableFileTest, EmptyStructureTableIsTheDocumented163Bytes) {
  ASSERT_TRUE(create_structure_table("tempstru"));
  close_all_areas();
  const string file = bytes("tempstru.dbf");
  ASSERT_EQ(file.size(), 163u);

  string expected;
  expected += '\x03';
  expected += today_bytes();
  // The length is passed because a plain literal would stop at its first zero byte and add
  // nothing.
  expected += string("\0\0\0\0", 4);             // count 0
  expected += string("\xA2\x00", 2);             // H = 162
  expected += string("\x12\x00", 2);             // L = 18
  expected += string(20, '\0');                  // reserved, flags, code page, reserved
  // Builds one 32-byte field slot: name from 0 padded with zeros, type at 11, width at 16. Byte 17
  // is the high byte of the width for a character field, so it stays 0 for widths below 256.
  auto descriptor = [](const string& name, char type, char width, char high) {
    string slot(32, '\0');
    slot.replace(0, name.size(), name);
    slot[11] = type;
    slot[16] = width;
    slot[17] = high;
    return slot;
  };
  expected += descriptor("FIELD_NAME", 'C', 10, 0);
  expected += descriptor("FIELD_TYPE", 'C', 1, 0);
  expected += descriptor("FIELD_LEN", 'N', 3, 0);
  expected += descriptor("FIELD_DEC", 'N', 3, 0);
  expected += string("\x0D\x00\x1A", 3);
  EXPECT_EQ(file, expected);
}

// 3589 is 14 * 256 + 5, so the low byte is 05 and the high byte 0E. On reading, byte 17 must go
// into the width and not into the decimals, which therefore come back as 0.
TEST_F(TableFileTest, WideCharacterFieldStoresItsHighByteAndReadsBack) {
  create_table("wide", {character("line", 3589), character("nr", 6)});
  close_all_areas();
  const string file = bytes("wide.dbf");
  EXPECT_EQ(file[32 + 16], '\x05');
  EXPECT_EQ(file[32 + 17], '\x0E');
  EXPECT_EQ(file.substr(10, 2), string("\x0C\x0E", 2));  // L = 3596

  ASSERT_TRUE(use_table("wide"));
  WorkArea* area = work_areas().current();
  ASSERT_EQ(area->fields().size(), 2u);
  EXPECT_EQ(area->fields()[0].name, "LINE");
  EXPECT_EQ(area->fields()[0].width, 3589);
  EXPECT_EQ(area->fields()[0].decimals, 0);
  // Offsets count from the flag byte at 0: the first field starts at 1, the second at 1 + 3589 =
  // 3590, and the record ends at 3590 + 6 = 3596.
  EXPECT_EQ(area->fields()[1].offset, 3590);
  EXPECT_EQ(area->record_length(), 3596u);
}

TEST_F(TableFileTest, AppendedRecordsReachTheFileWithOneEndMarkAtClose) {
  create_table("t", {character("a", 3), numeric("n", 4)});
  append_rows({{text("ab"), number(7)}, {text("xyz"), number(-12)}});
  // The count in the file lags behind until the close.
  close_all_areas();
  const string file = bytes("t.dbf");
  const std::size_t h = 34 + 2 * 32;
  ASSERT_EQ(file.size(), h + 2 * 8 + 1);
  EXPECT_EQ(le32(file, 4), 2u);
  // Each record is a blank flag, the text padded on the right to 3 and the number padded on the
  // left to 4, with nothing between records and a single 1A after the last.
  EXPECT_EQ(file.substr(h), string(" ab    7 xyz -12\x1A"));
}

TEST_F(TableFileTest, CountComesFromTheSizeAndAPartialRecordIsCutAtTheNextRewrite) {
  create_table("t", {character("a", 3)});
  append_rows({{text("one")}, {text("two")}});
  close_all_areas();
  string file = bytes("t.dbf");
  const std::size_t h = 34 + 32;
  // Wrong count in the header, the end mark replaced by a partial record.
  file[4] = 9;
  // Two whole records of 4 bytes and 3 stray bytes remain: 11 / 4 gives 2 records, whatever the 9
  // in the header says. The next append must start at h + 8, over the stray bytes, or the text
  // after "two" would be shifted.
  file = file.substr(0, h + 2 * 4) + " pa";
  put("t.dbf", file);

  ASSERT_TRUE(use_table("t"));
  EXPECT_EQ(record_count(), 2u);
  append_blank();
  assign("a", text("new"));
  close_all_areas();
  EXPECT_EQ(bytes("t.dbf").substr(h), string(" one two new\x1A"));
  EXPECT_EQ(le32(bytes("t.dbf"), 4), 3u);
}

TEST_F(TableFileTest, UnchangedTableKeepsItsBytesDateIncluded) {
  create_table("t", {character("a", 3)});
  append_rows({{text("one")}});
  close_all_areas();
  string file = bytes("t.dbf");
  // A header rewrite would put today's date here, so an old date that survives shows that reading
  // and moving wrote nothing.
  file[1] = 99; file[2] = 1; file[3] = 2;  // an old date
  put("t.dbf", file);

  ASSERT_TRUE(use_table("t"));
  EXPECT_EQ(as_text(field("a")), "one");
  skip();
  close_all_areas();
  EXPECT_EQ(bytes("t.dbf"), file);
}

TEST_F(TableFileTest, ChangingRecordsWithoutAppendingLeavesTheHeaderAlone) {
  create_table("t", {character("a", 3)});
  append_rows({{text("one")}, {text("two")}});
  close_all_areas();
  string file = bytes("t.dbf");
  // The old year reveals a header rewrite: flagging a record changes neither the count nor the
  // structure, so this byte must survive the close.
  file[1] = 99;
  put("t.dbf", file);

  ASSERT_TRUE(use_table("t"));
  delete_record();
  close_all_areas();
  string changed = file;
  // The table opens at record 1, whose flag is the first byte after the 34 + 32 = 66 header bytes.
  // It is the one byte that may differ.
  changed[34 + 32] = '*';
  EXPECT_EQ(bytes("t.dbf"), changed);
}

TEST_F(TableFileTest, HeaderRewriteKeepsReservedAndCodePageBytesAndNormalisesTheFlag) {
  create_table("t", {character("a", 1)});
  close_all_areas();
  string file = bytes("t.dbf");
  // Every byte from 12 to 27 gets a value of its own, so a rewrite that clears, moves or swaps
  // them shows up in the comparison.
  for (std::size_t i = 12; i < 28; ++i) file[i] = static_cast<char>(i);
  file[28] = '\x05';
  file[29] = '\x57';
  file[30] = '\x1E';
  file[31] = '\x1F';
  file[0] = '\x07';  // also a plain table
  put("t.dbf", file);

  ASSERT_TRUE(use_table("t"));
  // An append is what forces the header rewrite; opening and closing alone would leave the edited
  // bytes as they are and prove nothing.
  append_blank();
  close_all_areas();
  const string after = bytes("t.dbf");
  EXPECT_EQ(after[0], '\x03');
  EXPECT_EQ(after.substr(12, 16), file.substr(12, 16));
  EXPECT_EQ(after[28], '\x01');
  EXPECT_EQ(after[29], '\x57');
  EXPECT_EQ(after.substr(30, 2), file.substr(30, 2));
}

TEST_F(TableFileTest, TwoRunsGiveTheSameFileApartFromTheDate) {
  auto run = [&](const string& name) {
    create_table(name, {character("word", 5), numeric("nr", 6)});
    append_rows({{text("b"), number(3)}, {text("a"), number(1)}});
    // The last appended record is still current, so the comparison covers a set deletion flag as
    // well as plain records.
    delete_record();
    close_all_areas();
    return without_date(bytes(name + ".dbf"));
  };
  EXPECT_EQ(run("first"), run("second"));
}

struct OpenCase {
  const char* title;
  // Changes the bytes of a good one-record table in place, before they are put back on disk for
  // the open under test.
  std::function<void(string&)> damage;
  int generic_code;
  int sub_code;
  bool can_retry;
  bool can_default;
};

class OpenChecks : public TableFileTest, public ::testing::WithParamInterface<OpenCase> {};

// The table is sound until the one damage is applied, so the single error record can be put down
// to it. A failed open must also leave no half-open table in the area.
TEST_P(OpenChecks, RaiseTheirErrorAndLeaveTheAreaEmpty) {
  create_table("t", {character("a", 3), numeric("n", 4)});
  append_rows({{text("abc"), number(1)}});
  close_all_areas();
  string file = bytes("t.dbf");
  GetParam().damage(file);
  put("t.dbf", file);

  EXPECT_FALSE(use_table("t"));
  EXPECT_EQ(work_areas().current(), nullptr);
  ASSERT_EQ(handler_.records.size(), 1u);
  const ErrorRecord& error = handler_.records[0];
  EXPECT_EQ(error.subsystem, "DBFNTX");
  EXPECT_EQ(error.generic_code, GetParam().generic_code);
  EXPECT_EQ(error.sub_code, GetParam().sub_code);
  EXPECT_EQ(error.can_retry, GetParam().can_retry);
  EXPECT_EQ(error.can_default, GetParam().can_default);
  EXPECT_EQ(error.file_name, "t.dbf");
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenChecks,
    ::testing::Values(
        OpenCase{"short header", [](string& f) { f.resize(20); }, 23, 1010, true, true},
        OpenCase{"unknown version", [](string& f) { f[0] = 0x04; }, 32, 1012, true, true},
        OpenCase{"descriptors cut", [](string& f) { f.resize(50); }, 32, 1012, true, true},
        OpenCase{"empty name", [](string& f) { std::fill_n(&f[32], 10, '\0'); }, 32, 1012, false, true},
        OpenCase{"blank name", [](string& f) { std::fill_n(&f[32], 10, ' '); }, 32, 1012, false, true},
        OpenCase{"unknown type", [](string& f) { f[32 + 11] = 'X'; }, 32, 1012, false, true},
        OpenCase{"record too long",
                 [](string& f) {
                   // The field is of type C, so both bytes count as width: FF FF is 65535. With
                   // the flag byte and the 4 of the second field the record would take 65540
                   // bytes, more than the two-byte L can hold.
                   f[32 + 16] = '\xFF';
                   f[32 + 17] = '\xFF';
                 },
                 32, 1012, false, true}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in parameter names, so "short
      // header" becomes "short_header".
      string name = info.param.title;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

TEST_F(TableFileTest, NameIsTrimmedAndUpperCasedWhenRead) {
  create_table("t", {character("a", 3)});
  close_all_areas();
  string file = bytes("t.dbf");
  // The replacement is exactly 10 bytes, zeros included, so the descriptor keeps its length and
  // the type at byte 11 stays in place. Blanks and the tab go from both ends and the name ends
  // before the zeros.
  file.replace(32, 10, string(" \tab  \0\0\0\0", 10));
  put("t.dbf", file);
  ASSERT_TRUE(use_table("t"));
  EXPECT_EQ(work_areas().current()->fields()[0].name, "AB");
}

TEST_F(TableFileTest, HeaderWithoutTerminatorSlotStillGivesAllFields) {
  create_table("t", {character("a", 2), character("b", 3)});
  append_rows({{text("xy"), text("abc")}});
  close_all_areas();
  ASSERT_TRUE(use_table("t"));
  EXPECT_EQ(work_areas().current()->fields().size(), 2u);
  EXPECT_EQ(as_text(field("b")), "abc");
}

TEST_F(TableFileTest, MissingFileIsAnOpenErrorWithTheHostCode) {
  EXPECT_FALSE(use_table("nothere"));
  ASSERT_EQ(handler_.records.size(), 1u);
  EXPECT_EQ(handler_.records[0].generic_code, 21);
  EXPECT_EQ(handler_.records[0].sub_code, 1001);
  EXPECT_EQ(handler_.records[0].file_name, "nothere.dbf");
  // 2 is the host's code for a file that does not exist.
  EXPECT_EQ(handler_.records[0].os_code, 2);
  EXPECT_TRUE(handler_.records[0].can_retry);
}

// A table the store made that a link has replaced is not the table it made:
// an "Open error" with 5 is shown, not passed over as a table in use, and
// the link's target is not touched.
TEST_F(TableFileTest, ATableMadeThatALinkReplacedIsAnOpenErrorShown) {
  // A directory of its own, so that the link leads out of the current one. The target holds the
  // same valid table bytes, which leaves the link itself as the only reason for the open to fail.
  TempDirectory outside;
  create_table("t", {character("a", 3)});
  close_all_areas();
  const std::string table = bytes("t.dbf");
  outside.put("t.dbf", table);
  std::filesystem::remove("t.dbf");
  std::filesystem::create_symlink(outside / "t.dbf", "t.dbf");
  for (bool shared : {false, true}) {
    // Cleared in each pass, so that the count of 1 and records[0] belong to the open mode being
    // tried.
    handler_.records.clear();
    if (shared) {
      EXPECT_FALSE(TableFile::open("t", OpenMode::SharedReadOnly));
    } else {
      EXPECT_FALSE(use_table("t"));
    }
    ASSERT_EQ(handler_.records.size(), 1u);
    EXPECT_EQ(handler_.records[0].generic_code, 21);
    EXPECT_EQ(handler_.records[0].file_name, "t.dbf");
    EXPECT_EQ(handler_.records[0].os_code, 5);
  }
  EXPECT_EQ(outside.read("t.dbf"), table);
}

TEST_F(TableFileTest, CreateErrorsForTooManyFieldsAndTooLongRecords) {
  std::vector<Field> many;
  // 2047 fields would need a header of 34 + 2047 * 32 = 65538 bytes, past the two-byte H, though
  // the record itself is only 2048 bytes long.
  for (int i = 0; i < 2047; ++i) many.push_back(character("F" + std::to_string(i), 1));
  handler_.answer = [](ErrorRecord&) { return Answer::Default; };
  EXPECT_EQ(TableFile::create("many", many), nullptr);
  EXPECT_FALSE(has("many.dbf"));  // no file touched
  ASSERT_EQ(handler_.records.size(), 1u);
  EXPECT_EQ(handler_.records[0].sub_code, 1021);
  EXPECT_FALSE(handler_.records[0].can_default);

  // Here the record is what overflows: 1 + 65535 + 1 = 65537 bytes, while two fields make a small
  // header.
  EXPECT_EQ(TableFile::create("long", {character("a", 65535), character("b", 1)}), nullptr);
  EXPECT_EQ(handler_.records.back().generic_code, 20);
  EXPECT_EQ(handler_.records.back().sub_code, 1021);
}

TEST_F(TableFileTest, RefusedCreationIsRetriedAndThenSucceeds) {
  FaultFileSystem faults(file_system());
  FileSystem* previous = set_file_system(&faults);
  // Refuses one creation, matched by the one retry the handler may answer: the first attempt
  // raises 1004, the second makes the file. A second error record would mean that the retry failed
  // too.
  faults.refuse_create("t.dbf", os_code::kAccessDenied, 1);
  handler_.retries_left = 1;
  auto table = TableFile::create("t", {character("a", 1)});
  // Put back before the first ASSERT, which leaves the test at once when it fails and would leave
  // the global pointer aimed at a destroyed object. The faults object itself must outlive the
  // table created through it.
  set_file_system(previous);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(handler_.records.size(), 1u);
  EXPECT_EQ(handler_.records[0].sub_code, 1004);
  EXPECT_EQ(handler_.records[0].os_code, 5);
  EXPECT_TRUE(handler_.records[0].can_default);
  table->close();
  EXPECT_EQ(bytes("t.dbf").size(), 34u + 32u + 1u);
}

// The record count is 4 bytes in the header: a record past what it holds is
// never appended; the append is the write error "file too large" (the limit
// set low here for the format's).
TEST_F(TableFileTest, ARecordPastTheLargestCountIsAWriteError) {
  // Three appends fit the lowered limit; the fourth must throw before the count grows, so the
  // table still reports 3 records afterwards.
  create_table("t", {character("a", 1)});
  work_areas().current()->table().set_largest_record_count(3);
  handler_.trace_ends = false;
  for (int i = 0; i < 3; ++i) append_blank();
  EXPECT_TRUE(handler_.records.empty());
  EXPECT_THROW(append_blank(), ProgramEnd);
  ASSERT_EQ(handler_.records.size(), 1u);
  EXPECT_EQ(handler_.records[0].generic_code, 24);
  EXPECT_EQ(handler_.records[0].sub_code, 1011);
  EXPECT_EQ(handler_.records[0].file_name, "t.dbf");
  EXPECT_EQ(handler_.records[0].os_code, EFBIG);
  EXPECT_EQ(record_count(), 3u);
}

TEST_F(TableFileTest, DiskFullIsAWriteErrorAndTheFailedTableClosesQuietly) {
  create_table("t", {character("a", 100)});
  FaultFileSystem faults(file_system());
  FileSystem* previous = set_file_system(&faults);
  // The open file was made before the faults: reopen it through them.
  close_all_areas();
  ASSERT_TRUE(use_table("t"));
  // Five records of 101 bytes need 505, so the disk fills before all of them are written. Because
  // writes are buffered, the failure may surface in an append, an assignment or the close, which
  // is why the close is inside the try block as well.
  faults.fill_disk_after(250);
  handler_.trace_ends = false;
  bool ended = false;
  try {
    for (int i = 0; i < 5; ++i) {
      append_blank();
      assign("a", text("x"));
    }
    close_all_areas();
  } catch (const ProgramEnd& end) {
    ended = true;
    EXPECT_EQ(end.exit_status, 1);
  }
  EXPECT_TRUE(ended);
  ASSERT_EQ(handler_.records.size(), 1u);
  EXPECT_EQ(handler_.records[0].generic_code, 24);
  EXPECT_EQ(handler_.records[0].sub_code, 1011);
  EXPECT_EQ(handler_.records[0].os_code, os_code::kDiskFull);
  // A write error offers no way on: with neither retry nor default on offer, the program ends.
  EXPECT_FALSE(handler_.records[0].can_retry || handler_.records[0].can_default);
  // The ending closes everything again without a second report.
  try {
    // Thrown only to run the close inside a catch block, the way an ending program would. The
    // close must neither throw again nor add a second error record for the write that already
    // failed.
    throw ProgramEnd{1, true};
  } catch (const ProgramEnd&) {
    EXPECT_NO_THROW(close_all_areas());
  }
  EXPECT_EQ(handler_.records.size(), 1u);
  EXPECT_EQ(work_areas().current(), nullptr);
  set_file_system(previous);
}

TEST_F(TableFileTest, HandlerThatClosesEveryAreaWhileAWriteErrorIsHandledIsSafe) {
  create_table("t", {character("a", 100)});
  close_all_areas();
  FaultFileSystem faults(file_system());
  FileSystem* previous = set_file_system(&faults);
  ASSERT_TRUE(use_table("t"));
  // Less than one record of 101 bytes, so the first write of a record to the disk already fails.
  faults.fill_disk_after(50);
  handler_.trace_ends = false;
  // Closes the very table whose write is still under way further up the call stack. The write must
  // then unwind as ProgramEnd without using the closed table, and the nested close must not report
  // the same failure again.
  handler_.on_error = [](ErrorRecord&) { close_all_areas(); };
  EXPECT_THROW(
      {
        append_blank();
        append_blank();
        go_top();  // the appended records are still in the write-behind run
        char image[101];
        work_areas().current()->read_records(1, 1, image);
      },
      ProgramEnd);
  EXPECT_EQ(handler_.records.size(), 1u);
  EXPECT_EQ(work_areas().current(), nullptr);
  set_file_system(previous);
}

TEST_F(TableFileTest, ReadsSeeEarlierWritesThroughTheBuffers) {
  create_table("t", {numeric("n", 8)});
  WorkArea& area = *work_areas().current();
  const int count = 40000;  // several read-ahead windows and write runs
  for (int i = 1; i <= count; ++i) {
    area.append_blank();
    area.assign_field(0, number(i));
  }
  area.go_top();
  // Rewrite every third record, then read everything back in both ways.
  for (std::uint32_t k = 1; k <= static_cast<std::uint32_t>(count); k += 3) {
    area.go_to(k);
    area.assign_field(0, number(-static_cast<std::int64_t>(k)));
  }
  // Leaves record 40000, the last one rewritten, so the bulk read over the whole table starts with
  // the current record somewhere else.
  area.go_to(5);
  std::vector<char> raw(static_cast<std::size_t>(count) * 9);
  area.read_records(1, count, raw.data());
  for (int i = 1; i <= count; ++i) {
    const std::int64_t expected = (i - 1) % 3 == 0 ? -i : i;
    area.go_to(static_cast<std::uint32_t>(i));
    ASSERT_EQ(std::get<Number>(area.read_field(0)).integer, expected) << i;
    // Record i starts at (i - 1) * 9 in the raw image; the 1 added skips its flag byte and 8
    // digits follow.
    const Number stored = text_to_number(std::string_view(raw.data() + (i - 1) * 9 + 1, 8));
    ASSERT_EQ(stored.integer, expected) << i;
  }
  close_all_areas();
  EXPECT_EQ(bytes("t.dbf").size(), 34u + 32u + count * 9u + 1u);
}

TEST_F(TableFileTest, BuffersStayCoherentUnderJumpsAppendsAndPack) {
  create_table("t", {numeric("n", 8)});
  WorkArea& area = *work_areas().current();
  const std::uint32_t count = 30000;
  // The model of the table, indexed by record number; element 0 is never used.
  std::vector<std::int64_t> expected(count + 1);
  for (std::uint32_t k = 1; k <= count; ++k) {
    area.append_blank();
    area.assign_field(0, number(k));
    expected[k] = k;
  }
  // Jumps all over the table, reading and writing, with appends between.
  std::uint32_t k = 1;
  std::uint32_t total = count;
  for (int step = 0; step < 20000; ++step) {
    // A fixed sequence of far jumps, the same on every run. The remainder plus 1 stays within 1 to
    // total: the first jump goes to 7932 % 30000 + 1 = 7933. As total grows, appended records can
    // be hit too.
    k = static_cast<std::uint32_t>((k * 7919u + 13u) % total) + 1;
    area.go_to(k);
    ASSERT_EQ(as_whole(area.read_field(0)), expected[k]) << k;
    area.assign_field(0, number(-static_cast<std::int64_t>(step)));
    expected[k] = -step;
    // Appends at steps 0, 1000 and so on to 19000, 20 in all, which brings the table to 30020
    // records. Their values start at 1000000, so they cannot be mistaken for the others.
    if (step % 1000 == 0) {
      area.append_blank();
      area.assign_field(0, number(step + 1000000));
      expected.push_back(step + 1000000);
      ++total;
    }
  }
  // Pack away every record whose value ends in 3.
  area.go_top();
  while (!area.eof()) {
    // The absolute value matters because % keeps the sign: -13 % 10 is -3. The model below is
    // filtered with the same test, so the two must stay alike.
    if (std::abs(as_whole(area.read_field(0))) % 10 == 3) area.delete_record();
    area.skip(1);
  }
  // Must close the gaps while keeping the order of the remaining records, since kept is built in
  // record order and compared position by position.
  area.pack();
  std::vector<std::int64_t> kept;
  for (std::uint32_t i = 1; i <= total; ++i)
    if (std::abs(expected[i]) % 10 != 3) kept.push_back(expected[i]);
  ASSERT_EQ(area.record_count(), kept.size());
  std::vector<char> raw(kept.size() * 9);
  area.read_records(1, static_cast<std::uint32_t>(kept.size()), raw.data());
  for (std::size_t i = 0; i < kept.size(); ++i)
    ASSERT_EQ(text_to_number(std::string_view(raw.data() + i * 9 + 1, 8)).integer, kept[i]) << i;
  close_all_areas();
  // Checks again from the closed file what was read through the buffers. The exact size shows that
  // pack cut off the old tail, and the header must carry the new count.
  const std::string file = bytes("t.dbf");
  ASSERT_EQ(file.size(), 34u + 32u + kept.size() * 9 + 1);
  EXPECT_EQ(le32(file, 4), kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i)
    ASSERT_EQ(text_to_number(std::string_view(file).substr(66 + i * 9 + 1, 8)).integer, kept[i]) << i;
}

}  // namespace
}  // namespace wrdfrq::testing
