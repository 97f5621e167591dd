/*
 * Holds one process-wide pointer to the installed file system; while it is null, callers get the
 * POSIX one.
 */
#include "files/host_files.h"

namespace wrdfrq {

namespace {
FileSystem* g_installed = nullptr;  // null: the host's own
}

FileSystem& file_system() { return g_installed != nullptr ? *g_installed : posix_file_system(); }

FileSystem* set_file_system(FileSystem* fs) {
  FileSystem* previous = &file_system();
  g_installed = fs;
  return previous;
}

}  // namespace wrdfrq
