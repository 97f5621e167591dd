// The registry of work areas: which is current, selection by number, letter
// or alias, installing an opened table under its alias, and closing, with
// closed areas retired while the store is busy (see the top of work_area.h).
#include <algorithm>
#include <exception>

#include "tables/alias.h"
#include "tables/store_errors.h"
#include "tables/table_file.h"
#include "tables/work_area.h"
#include "values/bytes.h"

namespace wrdfrq {

std::uint16_t WorkAreas::current_number() const { return current_; }

std::uint16_t WorkAreas::first_free() const {
  for (std::size_t n = 1; n < areas_.size(); ++n)
    if (!areas_[n]) return static_cast<std::uint16_t>(n);
  return static_cast<std::uint16_t>(areas_.empty() ? 1 : std::min<std::size_t>(areas_.size(), kMaxWorkArea));
}

void WorkAreas::select(std::uint16_t number) {
  if (number == 0) {
    current_ = first_free();
  } else if (number <= kMaxWorkArea) {
    current_ = number;
  }
}

void WorkAreas::select(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  std::string_view rest = text.substr(start);
  if (!rest.empty() && rest[0] >= '0' && rest[0] <= '9') {
    std::uint32_t number = 0;
    for (char c : rest) {
      if (c < '0' || c > '9') break;
      number = std::min<std::uint32_t>(number * 10 + static_cast<std::uint32_t>(c - '0'), 100000);
    }
    if (number <= kMaxWorkArea) select(static_cast<std::uint16_t>(number));
    return;
  }
  if (int letter = area_letter_number(text); letter != 0) {
    current_ = static_cast<std::uint16_t>(letter);
    return;
  }
  std::string alias = ascii_upper(text);
  while (!alias.empty() && alias.back() == ' ') alias.pop_back();
  for (;;) {
    for (std::size_t n = 1; n < areas_.size(); ++n) {
      if (areas_[n] && !areas_[n]->alias().empty() && areas_[n]->alias() == alias) {
        current_ = static_cast<std::uint16_t>(n);
        return;
      }
    }
    if (raise_operation_error(generic::kNoAlias, sub_code::kAliasNotFound, alias,
                              Offer{true, false}) != Answer::Retry)
      return;
  }
}

bool WorkAreas::install(std::unique_ptr<TableFile> table, bool with_alias) {
  close_current();
  std::string alias;
  if (with_alias) {
    alias = alias_from_file_name(table->file_name());
    bool refused = false;
    if (!alias_is_legal(alias)) {
      refused = true;
      raise_operation_error(generic::kIllegalAlias, sub_code::kIllegalAlias,
                            alias, Offer{false, true});
    } else {
      bool in_use = alias_is_reserved(alias);
      for (std::size_t n = 1; n < areas_.size() && !in_use; ++n)
        in_use = areas_[n] && areas_[n]->alias() == alias;
      if (in_use) {
        refused = true;
        raise_operation_error(generic::kAliasInUse, sub_code::kAliasInUse, alias,
                              Offer{false, true});
      }
    }
    if (refused) {
      table->close();  // a created file stays on disk as it was written
      return false;
    }
  }
  if (areas_.size() <= current_) areas_.resize(std::size_t{current_} + 1);
  areas_[current_] = std::make_unique<WorkArea>(current_, std::move(table), std::move(alias));
  areas_[current_]->go_top();
  return true;
}

void WorkAreas::free_retired_if_idle() {
  if (!StoreBusy::active()) retired_.clear();
}

void WorkAreas::close_area(std::uint16_t number) {
  WorkArea* closing = area(number);
  if (closing == nullptr) {
    free_retired_if_idle();
    return;
  }
  std::exception_ptr error;
  try {
    closing->close();
  } catch (...) {
    error = std::current_exception();
  }
  // A nested close (from an error handler) may have emptied the slot already.
  if (number < areas_.size() && areas_[number].get() == closing)
    retired_.push_back(std::move(areas_[number]));
  free_retired_if_idle();
  if (error) std::rethrow_exception(error);
}

void WorkAreas::close_current() { close_area(current_); }

void WorkAreas::close_all() {
  std::exception_ptr first_error;
  for (std::size_t n = 1; n < areas_.size(); ++n) {
    if (!areas_[n]) continue;
    try {
      close_area(static_cast<std::uint16_t>(n));
    } catch (...) {
      if (!first_error) first_error = std::current_exception();
    }
  }
  areas_.clear();
  // areas_ is emptied only once nothing refers to the slots any more.
  current_ = 1;
  free_retired_if_idle();
  // At the program's ending (closing while an end is already in hand) a
  // further end raised by a failing close is not passed on: every table has
  // been closed and the first end decides.
  const bool ending = std::uncaught_exceptions() > 0 || std::current_exception() != nullptr;
  if (first_error && !ending) std::rethrow_exception(first_error);
}

}  // namespace wrdfrq
