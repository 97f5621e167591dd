// Error records shared by the frame's tests.
#pragma once

#include "files/host_files.h"
#include "values/error.h"

namespace wrdfrq::testing {

// The missing input text with the default base name: SDF/1001 "Open error"
// on TEXT.txt, OS code 2, retry and default offered.
inline ErrorRecord missing_input() {
  ErrorRecord r;
  r.generic_code = generic::kOpen;
  r.subsystem = "SDF";
  r.sub_code = 1001;
  r.description = "Open error";
  r.file_name = "TEXT.txt";
  r.os_code = os_code::kNotFound;
  r.can_retry = r.can_default = true;
  return r;
}

}  // namespace wrdfrq::testing
