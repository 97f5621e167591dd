/*
 * Builds the texts for errors, cancels and fatal ends as strings; the callers do the writing.
 * message_text() and os_line() supply the pieces that error_report() joins with a space and
 * box_message() with its own line break. Each full report opens with a line end, so it starts
 * clear of whatever the cursor's line holds.
 */
#include "pipeline/reports.h"

#include "pipeline/settings.h"

namespace wrdfrq {

namespace {

constexpr const char* kErrorWord = "Error";
constexpr const char* kWarningWord = "Warning";
constexpr const char* kUnknownPiece = "???";
constexpr const char* kCalledFrom = "Called from ";
constexpr const char* kCancelledAt = "Cancelled at: ";
constexpr const char* kUnrecoverable = "Unrecoverable error ";

// Severities above this one are errors; the rest are warnings.
constexpr int kWarningSeverity = 1;

void append_step(std::string& out, const CallStep& step) {
  out += step.name;
  out += '(';
  out += std::to_string(step.position);
  out += ')';
}

}  // namespace

// Severity 2, subsystem ABC, sub-code 12, description "Bad key" and file X.DBF give "Error ABC/12
// Bad key: X.DBF". The operation is named only when there is no file name.
std::string message_text(const ErrorRecord& record) {
  std::string text = record.severity > kWarningSeverity ? kErrorWord : kWarningWord;
  text += ' ';
  text += record.subsystem ? *record.subsystem : kUnknownPiece;
  text += '/';
  text += record.sub_code ? std::to_string(*record.sub_code) : kUnknownPiece;
  if (record.description) {
    text += "  ";
    text += *record.description;
  }
  if (!record.file_name.empty()) {
    text += ": ";
    text += record.file_name;
  } else if (!record.operation.empty()) {
    text += ": ";
    text += record.operation;
  }
  return text;
}

// Code 0 means no system error; the empty result lets callers leave out the separator too.
std::string os_line(const ErrorRecord& record) {
  if (record.os_code == 0) return {};
  return "(DOS Error " + std::to_string(record.os_code) + ")";
}

std::string error_report(const ErrorRecord& record, const std::vector<CallStep>& chain) {
  std::string report(settings::kLineEnd);
  report += message_text(record);
  if (std::string os = os_line(record); !os.empty()) {
    report += ' ';
    report += os;
  }
  // The line end comes before each step, so the report stops after the last step's two blanks
  // without one.
  for (const CallStep& step : chain) {
    report += settings::kLineEnd;
    report += kCalledFrom;
    append_step(report, step);
    report += "  ";
  }
  return report;
}

std::string cancel_report(const std::vector<CallStep>& chain) {
  std::string report(settings::kLineEnd);
  report += kCancelledAt;
  // The first step shares the line of "Cancelled at: "; later ones stand alone on theirs.
  for (const CallStep& step : chain) {
    report += step.name;
    report += " (";
    report += std::to_string(step.position);
    report += ')';
    report += settings::kLineEnd;
  }
  return report;
}

std::string unrecoverable_report(int number, const std::string& text,
                                 const std::vector<CallStep>& chain) {
  std::string report(settings::kLineEnd);
  report += kUnrecoverable;
  report += std::to_string(number);
  report += ": ";
  report += text;
  report += settings::kLineEnd;
  // An empty chain, as run_program() passes when no console opens, leaves just the message line.
  for (const CallStep& step : chain) {
    report += kCalledFrom;
    append_step(report, step);
    report += settings::kLineEnd;
  }
  return report;
}

// The argument completes the sentence, as in "out of memory in the closing".
std::string out_of_memory_report(std::string_view doing) {
  std::string report(settings::kLineEnd);
  report += "out of memory in ";
  report += doing;
  report += settings::kLineEnd;
  return report;
}

}  // namespace wrdfrq
