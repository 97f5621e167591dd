/*
 * Builds the error records of the table and text stores, passes them to the error handler, and
 * obtains files by asking the host again for as long as the handler answers Retry. Both record
 * builders end in one helper that marks the store busy while the handler runs. The overloads for
 * commands and base fill in the subsystem name themselves, while driver errors carry the name
 * their caller gives.
 */
#include "tables/store_errors.h"

namespace wrdfrq {

namespace {
// A depth, not a flag: an error raised inside a composite command takes it from 1 to 2 and back to
// 1, so the store stays busy until the outer guard goes.
int g_busy = 0;

Answer hand_over(ErrorRecord& record) {
  StoreBusy busy;
  return raise_error(record);
}
}  // namespace

StoreBusy::StoreBusy() { ++g_busy; }
StoreBusy::~StoreBusy() { --g_busy; }
bool StoreBusy::active() { return g_busy > 0; }

Answer raise_file_error(const char* driver, int generic_code, DriverCode sub_code,
                        const std::string& file_name, int os_code, Offer offer) {
  ErrorRecord record;
  record.generic_code = generic_code;
  record.subsystem = driver;
  record.sub_code = static_cast<int>(sub_code);
  record.file_name = file_name;
  record.os_code = os_code;
  record.can_retry = offer.retry;
  record.can_default = offer.default_;
  return hand_over(record);
}

namespace {
OpenResult try_obtain(const std::string& file_name, FileAccess access) {
  switch (access) {
    case FileAccess::Create: return file_system().create(file_name);
    case FileAccess::Exclusive: return file_system().open_exclusive(file_name);
    // Both kinds open the same way; they differ only in how obtain_file reports a refusal.
    case FileAccess::SharedRead:
    case FileAccess::TextRead: return file_system().open_shared_read(file_name);
  }
  return {};
}

// Creation and text reading are left out, so a refusal there keeps the host's own code.
bool opens_table(FileAccess access) { return access == FileAccess::Exclusive || access == FileAccess::SharedRead; }
}  // namespace

std::unique_ptr<HostFile> obtain_file(const char* driver, const std::string& file_name, FileAccess access) {
  const bool create = access == FileAccess::Create;
  for (;;) {
    OpenResult got = try_obtain(file_name, access);
    if (got.file) return std::move(got.file);
    // A refused table reads as one in use, passed over in silence; but one
    // the run made that another file or a link has replaced is shown.
    const int reported = opens_table(access) && got.os_code == os_code::kAccessDenied && !got.not_the_file_made
                             ? os_code::kInUse
                             : got.os_code;
    if (raise_file_error(driver, create ? generic::kCreate : generic::kOpen,
                         create ? sub_code::kCreate : sub_code::kOpen, file_name, reported,
                         Offer{true, true}) != Answer::Retry)
      return nullptr;
  }
}

namespace {
// The sub-code is a plain int here, so the typed overloads below are what keeps it paired with the
// right subsystem.
Answer raise_named_operation_error(const char* subsystem, int generic_code, int sub_code,
                                   std::string_view operation, Offer offer) {
  ErrorRecord record;
  record.generic_code = generic_code;
  record.subsystem = subsystem;
  record.sub_code = sub_code;
  record.operation = std::string(operation);
  record.can_retry = offer.retry;
  record.can_default = offer.default_;
  return hand_over(record);
}
}  // namespace

Answer raise_operation_error(const char* driver, int generic_code, DriverCode sub_code,
                             std::string_view operation, Offer offer) {
  return raise_named_operation_error(driver, generic_code, static_cast<int>(sub_code), operation, offer);
}

Answer raise_operation_error(int generic_code, CommandCode sub_code, std::string_view operation,
                             Offer offer) {
  return raise_named_operation_error(kCommandSubsystem, generic_code, static_cast<int>(sub_code),
                                     operation, offer);
}

Answer raise_operation_error(int generic_code, BaseCode sub_code, std::string_view operation,
                             Offer offer) {
  return raise_named_operation_error(kBaseSubsystem, generic_code, static_cast<int>(sub_code),
                                     operation, offer);
}

// Nothing is offered and the answer is dropped, so the caller must end its command itself.
void raise_not_in_use(std::string_view operation) {
  raise_operation_error(generic::kWorkareaNotInUse, sub_code::kNotInUse, operation, Offer{});
}

}  // namespace wrdfrq
