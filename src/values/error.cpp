/*
 * Counts each raised error, completes its record and hands it to the one installed handler, whose
 * answer goes back to the code that raised it. The handler, the counter and the code-to-text table
 * are shared by the whole program, with no locking around them.
 */
#include "values/error.h"

namespace wrdfrq {

namespace {
ErrorHandler* g_handler = nullptr;
std::uint64_t g_errors_raised = 0;
}

// An unlisted code gives no text rather than a general one, so the description of such a record
// stays empty unless the raiser set it.
std::optional<std::string> generic_description(int generic_code) {
  switch (generic_code) {
    case generic::kUnknown: return "Unknown error";
    case generic::kArgument: return "Argument error";
    case generic::kBound: return "Bound error";
    case generic::kStringOverflow: return "String overflow";
    case generic::kNumericOverflow: return "Numeric overflow";
    case generic::kDivisionByZero: return "Zero divisor";
    case generic::kNumeric: return "Numeric error";
    case generic::kSyntax: return "Syntax error";
    case generic::kTooComplex: return "Operation too complex";
    case generic::kMemoryLow: return "Memory low";
    case generic::kNoFunction: return "Undefined function";
    case generic::kNoMethod: return "No exported method";
    case generic::kNoVariable: return "Variable does not exist";
    case generic::kNoAlias: return "Alias does not exist";
    case generic::kNoExportedVariable: return "No exported variable";
    case generic::kIllegalAlias: return "Illegal characters in alias";
    case generic::kAliasInUse: return "Alias already in use";
    case generic::kCreate: return "Create error";
    case generic::kOpen: return "Open error";
    case generic::kClose: return "Close error";
    case generic::kRead: return "Read error";
    case generic::kWrite: return "Write error";
    case generic::kPrint: return "Print error";
    case generic::kUnsupported: return "Operation not supported";
    case generic::kLimit: return "Limit exceeded";
    case generic::kCorruption: return "Corruption detected";
    case generic::kDataType: return "Data type error";
    case generic::kDataWidth: return "Data width error";
    case generic::kWorkareaNotInUse: return "Workarea not in use";
    case generic::kWorkareaNotIndexed: return "Workarea not indexed";
    case generic::kExclusiveRequired: return "Exclusive required";
    case generic::kLockRequired: return "Lock required";
    case generic::kWriteNotAllowed: return "Write not allowed";
    case generic::kLockTimeout: return "Append lock failed";
    case generic::kLockFailure: return "Lock Failure";
    default: return std::nullopt;
  }
}

std::uint64_t errors_raised() { return g_errors_raised; }

// Returns the handler it replaces, so a caller can put that one back later. Null is accepted and
// leaves no handler installed.
ErrorHandler* set_error_handler(ErrorHandler* handler) {
  ErrorHandler* old = g_handler;
  g_handler = handler;
  return old;
}

// The count goes up before the handler runs, so an error raised inside the handler is counted too.
// A description already set is kept. Tries grows only on records that allow a retry: raising the
// same record three times gives 1, 2, 3.
Answer raise_error(ErrorRecord& record) {
  ++g_errors_raised;
  if (!record.description) record.description = generic_description(record.generic_code);
  if (record.can_retry) ++record.tries;
  // With no handler there is nobody to answer, so the raise leaves by exception and does not
  // return to its caller.
  if (g_handler == nullptr) throw ProgramEnd{1, true};
  return g_handler->handle(record);
}

}  // namespace wrdfrq
