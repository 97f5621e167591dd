// The error record and the one path by which every failure reaches the user.
//
// Raisers (table store, index store, text transfer, values) fill an
// ErrorRecord and call raise_error(). The program frame installs the default
// error handler at start-up; the call returns Retry or Default, or does not
// return at all because the program is ending (ProgramEnd is thrown).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace wrdfrq {

// The generic codes and their descriptions (the program raises only some).
namespace generic {
inline constexpr int kUnknown = 0;
inline constexpr int kArgument = 1;
inline constexpr int kBound = 2;
inline constexpr int kStringOverflow = 3;
inline constexpr int kNumericOverflow = 4;
inline constexpr int kDivisionByZero = 5;
inline constexpr int kNumeric = 6;
inline constexpr int kSyntax = 7;
inline constexpr int kTooComplex = 8;
inline constexpr int kMemoryLow = 11;
inline constexpr int kNoFunction = 12;
inline constexpr int kNoMethod = 13;
inline constexpr int kNoVariable = 14;
inline constexpr int kNoAlias = 15;
inline constexpr int kNoExportedVariable = 16;
inline constexpr int kIllegalAlias = 17;
inline constexpr int kAliasInUse = 18;
inline constexpr int kCreate = 20;
inline constexpr int kOpen = 21;
inline constexpr int kClose = 22;
inline constexpr int kRead = 23;
inline constexpr int kWrite = 24;
inline constexpr int kPrint = 25;
inline constexpr int kUnsupported = 30;
inline constexpr int kLimit = 31;
inline constexpr int kCorruption = 32;
inline constexpr int kDataType = 33;
inline constexpr int kDataWidth = 34;
inline constexpr int kWorkareaNotInUse = 35;
inline constexpr int kWorkareaNotIndexed = 36;
inline constexpr int kExclusiveRequired = 37;
inline constexpr int kLockRequired = 38;
inline constexpr int kWriteNotAllowed = 39;
inline constexpr int kLockTimeout = 40;
inline constexpr int kLockFailure = 41;
}  // namespace generic

// The description that belongs to a generic code ("Open error", ...).
// Codes without a description of their own give an empty optional.
std::optional<std::string> generic_description(int generic_code);

struct ErrorRecord {
  int severity = 2;                        // > 1 error, <= 1 warning
  int generic_code = 0;
  std::optional<std::string> subsystem;    // "DBFNTX", "SDF", "DBCMD", "BASE"
  std::optional<int> sub_code;             // 1001, 1004, ...
  std::optional<std::string> description;  // filled from generic_code by raise_error when unset
  std::string operation;                   // failing operation or field, when no file is concerned
  std::string file_name;                   // final form, extension included
  int os_code = 0;                         // host error in the program's numbering
  bool can_retry = false;
  bool can_substitute = false;
  bool can_default = false;
  int tries = 0;                           // times handed over while can_retry was set
};

enum class Answer { Retry, Default };

class ErrorHandler {
 public:
  virtual ~ErrorHandler() = default;
  // Returns an answer the record allows, or throws ProgramEnd.
  virtual Answer handle(ErrorRecord& record) = 0;
};

// Installs the handler for all errors (nullptr: none). Returns the old one.
ErrorHandler* set_error_handler(ErrorHandler* handler);

// Hands the record to the installed handler. Fills the description from the
// generic code when it is unset and counts tries. Without a handler the call
// ends the program with status 1 (ProgramEnd).
Answer raise_error(ErrorRecord& record);

// Errors handed over so far in this process: a step that equal counts
// enclose met no failure, answered or not.
std::uint64_t errors_raised();

// "The program ends": thrown by the frame on Quit, on a cancel request and on
// the normal end by two Esc keys; caught only in main, so that the closing of
// every table and the console restore always run.
struct ProgramEnd {
  int exit_status = 0;
  bool run_closing = true;  // false for unrecoverable errors: exit at once
};

}  // namespace wrdfrq
