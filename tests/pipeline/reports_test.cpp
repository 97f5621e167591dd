/*
 * Pins the exact text of the error, cancel and unrecoverable reports by comparing whole strings,
 * so that a changed blank or line end fails. The one-line message is checked first, then the OS
 * code piece, then the full reports that join these with a call chain. Chains are given innermost
 * step first, with MAIN last. The tests are pure string checks and share no state.
 */
#include "pipeline/reports.h"
#include "pipeline/error_records.h"

#include <gtest/gtest.h>

namespace wrdfrq {
namespace {

using testing::missing_input;

struct MessageCase {
  const char* what;
  ErrorRecord record;
  const char* expected;
};

TEST(MessageText, IsBuiltPieceByPiece) {
  ErrorRecord width;
  width.subsystem = "DBFNTX";
  width.sub_code = 1021;
  width.description = "Data width error";
  width.operation = "NR";

  ErrorRecord both = width;  // a file name wins over the operation
  both.file_name = "wrdfrq.dbf";

  ErrorRecord warning = width;
  warning.severity = 1;

  // The reset leaves the description without a value, which is not the same as an empty text.
  ErrorRecord bare;  // no subsystem, no sub-code, no description
  bare.description.reset();

  ErrorRecord no_description = width;
  no_description.description.reset();

  // The question marks are escaped because two of them before a slash form a trigraph, which older
  // C++ standards read as a backslash. Without a description its two leading blanks go too, so the
  // colon follows 1021 directly.
  const MessageCase cases[] = {
      {"missing input", missing_input(), "Error SDF/1001  Open error: TEXT.txt"},
      {"operation", width, "Error DBFNTX/1021  Data width error: NR"},
      {"file over operation", both, "Error DBFNTX/1021  Data width error: wrdfrq.dbf"},
      {"warning", warning, "Warning DBFNTX/1021  Data width error: NR"},
      {"unknown pieces", bare, "Error ?\?\?/?\?\?"},
      {"no description", no_description, "Error DBFNTX/1021: NR"},
  };
  for (const auto& c : cases) EXPECT_EQ(message_text(c.record), c.expected) << c.what;
}

TEST(MessageText, OsLineOnlyWhenTheHostReported) {
  EXPECT_EQ(os_line(missing_input()), "(DOS Error 2)");
  ErrorRecord none = missing_input();
  none.os_code = 0;
  EXPECT_EQ(os_line(none), "");
  none.os_code = os_code::kInUse;
  EXPECT_EQ(os_line(none), "(DOS Error 32)");
}

// Here a line end opens each line and none closes the report; the two blanks after each call step
// belong to the format.
TEST(ErrorReport, MissingInputByteForByte) {
  std::vector<CallStep> chain{{"DBAPPEND", 117}, {"MAIN", 21}};
  EXPECT_EQ(error_report(missing_input(), chain),
            "\r\nError SDF/1001  Open error: TEXT.txt (DOS Error 2)"
            "\r\nCalled from DBAPPEND(117)  "
            "\r\nCalled from MAIN(21)  ");
}

TEST(ErrorReport, NoOsLineWithoutOsCode) {
  ErrorRecord r;
  r.subsystem = "DBCMD";
  r.sub_code = 2001;
  r.description = "Workarea not in use";
  r.operation = "DBAPPEND";
  EXPECT_EQ(error_report(r, {{"MAIN", 5}}),
            "\r\nError DBCMD/2001  Workarea not in use: DBAPPEND\r\nCalled from MAIN(5)  ");
}

TEST(CancelReport, FirstStepContinuesTheLine) {
  EXPECT_EQ(cancel_report({{"DBSKIP", 9}, {"WRDFRQ", 40}, {"MAIN", 3}}),
            "\r\nCancelled at: DBSKIP (9)\r\nWRDFRQ (40)\r\nMAIN (3)\r\n");
}

// Unlike the error report, each line is also closed by a line end, and call steps carry no
// trailing blanks. An empty chain leaves just the first line.
TEST(UnrecoverableReport, TextAndChain) {
  EXPECT_EQ(unrecoverable_report(10001, "Can't allocate console", {}),
            "\r\nUnrecoverable error 10001: Can't allocate console\r\n");
  EXPECT_EQ(unrecoverable_report(9003, "Too many recursive error handler calls",
                                 {{"STOPWORD", 7}, {"MAIN", 2}}),
            "\r\nUnrecoverable error 9003: Too many recursive error handler calls\r\n"
            "Called from STOPWORD(7)\r\nCalled from MAIN(2)\r\n");
}

}  // namespace
}  // namespace wrdfrq
