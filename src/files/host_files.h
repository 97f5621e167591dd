// The host file layer: the only place that touches the host's files. Every
// store and the text transfer go through FileSystem; tests replace it with a
// double that injects faults (see fault_file_system.h).
//
// OS codes are in the program's numbering: 2 not found, 3 directory not
// found, 4 too many open files, 5 access denied, 6 invalid handle, 32 in use.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace wrdfrq {

namespace os_code {
inline constexpr int kNone = 0;
inline constexpr int kNotFound = 2;
inline constexpr int kNoDirectory = 3;
inline constexpr int kTooManyOpen = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kBadHandle = 6;
inline constexpr int kInUse = 32;
// Not in the table of codes: the host's own number for a full disk, passed
// through as the host gives it.
inline constexpr int kDiskFull = 28;
// The host's own number for a file grown past what it may be (EFBIG: past
// the file-size limit, or past what a file format's offsets can address).
inline constexpr int kFileTooLarge = EFBIG;
}  // namespace os_code

// The program's number for a host error number (errno): ENOENT 2, ENOTDIR 3,
// EMFILE/ENFILE 4, EACCES/EPERM/EEXIST/EROFS/EISDIR 5, EBADF 6, a lock held
// elsewhere (EWOULDBLOCK) 32, ENOSPC kDiskFull; any other number unchanged.
int os_code_from_errno(int error_number);

struct IoResult {
  std::size_t bytes = 0;  // bytes transferred; less than asked on end of file or failure
  int os_code = 0;        // 0 unless the host reported an error
};

struct SizeResult {
  std::uint64_t bytes = 0;  // the file's size; 0 when the host could not tell
  int os_code = 0;          // 0 unless the host reported an error
};

class HostFile {
 public:
  virtual ~HostFile() = default;
  virtual IoResult read_at(std::uint64_t offset, void* buffer, std::size_t length) = 0;
  virtual IoResult write_at(std::uint64_t offset, const void* buffer, std::size_t length) = 0;
  virtual int truncate(std::uint64_t length) = 0;  // cut or extend; returns OS code
  virtual SizeResult size() = 0;
  virtual int commit() = 0;                         // to storage (fsync); returns OS code
  virtual const std::string& name() const = 0;      // the name as found or created on disk
};

// What tells whether a file was written between two moments without
// reading it: equal stamps mean nothing was written to it in between by
// this process (every write and cut through this layer is counted), nor by
// another one, as far as the host's file times tell.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  std::uint64_t writes = 0;  // writes and cuts through this layer in this process
  bool operator==(const FileStamp&) const = default;
};

struct OpenResult {
  std::unique_ptr<HostFile> file;  // null on failure
  int os_code = 0;
  // The name no longer leads to the file this layer made under it (a link
  // or another file stands there); os_code is then 5.
  bool not_the_file_made = false;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Never reports, never raises; a file held open through this layer (by
  // this process or another) stays. True when the file was removed.
  virtual bool erase(const std::string& name) = 0;
  // An ordinary, non-hidden file of that name (letter case ignored); not a
  // directory. Names beginning with '.' are hidden.
  virtual bool exists(const std::string& name) = 0;
  // Read-write, exclusive; a new, empty file under exactly that name. What
  // stood there before is removed, not written: a link's target stays as it
  // was. An ordinary file another holder has is left untouched and the call
  // fails with 32; a read-only one with 5; a name that keeps coming back
  // while it is removed, with 5 after three tries.
  virtual OpenResult create(const std::string& name) = 0;
  // Read-write, exclusive; fails with 2 when missing, 5 when refused (no
  // permission, not an ordinary file), 32 when another holder has it. A
  // file this layer created is opened only if the name still leads to it,
  // not through a link (else 5, marked not_the_file_made).
  virtual OpenResult open_exclusive(const std::string& name) = 0;
  // Read-only, shared with other readers; fails with 2 when missing, 5 when
  // refused (no read permission, not an ordinary file), 32 when held
  // exclusively. A file this layer created as open_exclusive says; any other
  // is found through links.
  virtual OpenResult open_shared_read(const std::string& name) = 0;
  // A new file in the host's temporary directory (TMPDIR, else /tmp) under
  // an unpredictable name; HostFile::name() is its full path.
  virtual OpenResult create_temporary() = 0;
  // Removes a file made by create_temporary (by its full name).
  virtual void remove_temporary(const std::string& full_name) = 0;
  // The stamp of an existing file (found as open finds it); nullopt when
  // there is none or this file system cannot tell, and nothing may then be
  // taken as unchanged.
  virtual std::optional<FileStamp> stamp(const std::string& /*name*/) { return std::nullopt; }
};

// The host's own file system (POSIX). Names are used as given, relative to
// the current directory or absolute. When no entry of the exact name exists,
// an entry of the same directory whose name equals it ignoring the case of
// A-Z is used instead (the first such in byte order), except by create,
// which makes its file under the exact name. Exclusive use is an
// advisory lock (flock) taken at open and create: a file held by another
// process, or through another open in this one, gives OS code 32.
FileSystem& posix_file_system();
// Whether the POSIX layer may start a written range's storage write on a
// helper thread (the default) or starts it on the writer's path. Only tests
// turn it off, to compare the two ways. Either way the files hold the same.
void allow_storage_write_helper(bool allowed);
// Whether the POSIX layer allocates the blocks of a range written past a
// file's end before writing it (the default). Only tests turn it off, to
// compare the two ways. Either way the files hold the same.
void allow_block_allocation_ahead(bool allowed);

// The file system in force (the POSIX one unless a test installed another).
FileSystem& file_system();
// Installs `fs` (nullptr: back to the POSIX one). Returns the previous one.
FileSystem* set_file_system(FileSystem* fs);

}  // namespace wrdfrq
