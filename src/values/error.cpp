#include "values/error.h"

namespace wrdfrq {

namespace {
ErrorHandler* g_handler = nullptr;
}

std::optional<std::string> generic_description(int generic_code) {
  switch (generic_code) {
    case generic::kUnknown: return "Unknown error";
    case generic::kArgument: return "Argument error";
    case 2: return "Bound error";
    case 3: return "String overflow";
    case 4: return "Numeric overflow";
    case generic::kDivisionByZero: return "Zero divisor";
    case 6: return "Numeric error";
    case 7: return "Syntax error";
    case 8: return "Operation too complex";
    case 11: return "Memory low";
    case 12: return "Undefined function";
    case 13: return "No exported method";
    case generic::kNoVariable: return "Variable does not exist";
    case generic::kNoAlias: return "Alias does not exist";
    case 16: return "No exported variable";
    case generic::kIllegalAlias: return "Illegal characters in alias";
    case generic::kAliasInUse: return "Alias already in use";
    case generic::kCreate: return "Create error";
    case generic::kOpen: return "Open error";
    case 22: return "Close error";
    case generic::kRead: return "Read error";
    case generic::kWrite: return "Write error";
    case 25: return "Print error";
    case 30: return "Operation not supported";
    case 31: return "Limit exceeded";
    case generic::kCorruption: return "Corruption detected";
    case generic::kDataType: return "Data type error";
    case generic::kDataWidth: return "Data width error";
    case generic::kWorkareaNotInUse: return "Workarea not in use";
    case generic::kWorkareaNotIndexed: return "Workarea not indexed";
    case generic::kExclusiveRequired: return "Exclusive required";
    case 38: return "Lock required";
    case generic::kWriteNotAllowed: return "Write not allowed";
    case generic::kLockTimeout: return "Append lock failed";
    case generic::kLockFailure: return "Lock Failure";
    default: return std::nullopt;
  }
}

ErrorHandler* set_error_handler(ErrorHandler* handler) {
  ErrorHandler* old = g_handler;
  g_handler = handler;
  return old;
}

Answer raise_error(ErrorRecord& record) {
  if (!record.description) record.description = generic_description(record.generic_code);
  if (record.can_retry) ++record.tries;
  if (g_handler == nullptr) throw ProgramEnd{1, true};
  return g_handler->handle(record);
}

}  // namespace wrdfrq
