// The host file layer on POSIX.
//
// Exclusive use: every open and create takes a non-blocking flock, exclusive
// for read-write use and shared for reading. flock belongs to the open file
// description, so a second open of a file in this same process conflicts
// with the first just as another process's would.
//
// The host lets a file that someone holds open be removed or emptied, which
// the system assumes impossible; so erase and create leave a file whose lock
// they cannot take.
//
// The directory may be shared with others who plant links in it. So a file
// is never written through a name that was there before: create removes the
// exact name (a link goes, its target stays as it was) and makes a new file
// under it with O_EXCL and O_NOFOLLOW; and a file the program made is opened
// again only when the name still leads to that very file (device, inode and
// birth time noted at its creation, one link only), never through a link.
// The input texts are opened as any file is, links followed.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "files/commit_clock.h"
#include "files/host_files.h"
#include "values/bytes.h"

namespace wrdfrq {

int os_code_from_errno(int error_number) {
  switch (error_number) {
    case 0: return os_code::kNone;
    case ENOENT: return os_code::kNotFound;
    case ENOTDIR: return os_code::kNoDirectory;
    case EMFILE:
    case ENFILE: return os_code::kTooManyOpen;
    case EACCES:
    case EPERM:
    case EEXIST:
    case EROFS:
    case EISDIR: return os_code::kAccessDenied;
    case EBADF: return os_code::kBadHandle;
    case EWOULDBLOCK: return os_code::kInUse;
    case ENOSPC: return os_code::kDiskFull;
    default: return error_number;
  }
}

namespace {

constexpr std::string_view kTemporaryPattern = "wrdfrqXXXXXX";
constexpr const char* kDefaultTemporaryDirectory = "/tmp";
constexpr mode_t kNewFileMode = 0666;  // narrowed by the process's umask
// Times create removes a name that comes back (someone re-planting it)
// before it gives up with "access denied".
constexpr int kCreateAttempts = 3;

int last_os_code() { return os_code_from_errno(errno); }

// A name the host could only misread: the bytes after a NUL would be lost.
bool is_usable_name(const std::string& name) { return name.find('\0') == std::string::npos; }

// The name under which the file is used on disk: the name itself when an
// entry of that exact name exists; else the first entry, in byte order, of
// the same directory whose name equals the last component ignoring the case
// of A-Z; else the name itself (a new file takes the case it is created
// under). Only the last component is matched this way.
std::string name_on_disk(const std::string& name) {
  struct stat st;
  if (::lstat(name.c_str(), &st) == 0 || errno != ENOENT) return name;
  const std::size_t slash = name.rfind('/');
  const std::string directory =
      slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : name.substr(0, slash));
  const std::string_view component = slash == std::string::npos ? std::string_view(name)
                                                                : std::string_view(name).substr(slash + 1);
  if (component.empty()) return name;
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return name;
  std::string best;
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view candidate(entry->d_name);
    // string_view compares as unsigned bytes.
    if (equal_ignoring_ascii_case(candidate, component) && (!found || candidate < std::string_view(best))) {
      best.assign(candidate);
      found = true;
    }
  }
  ::closedir(dir);
  if (!found) return name;
  return name.substr(0, slash == std::string::npos ? 0 : slash + 1) + best;
}

bool is_hidden(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  return start < name.size() && name[start] == '.';
}

int open_retrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

void close_quietly(int fd) { ::close(fd); }

// Takes the advisory lock without waiting. Returns the OS code: 32 when
// another holder has it. A file system without flock support is used
// without the lock rather than refused.
int take_lock(int fd, int kind) {
  int result;
  do {
    result = ::flock(fd, kind | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return os_code::kNone;
  if (errno == EWOULDBLOCK) return os_code::kInUse;
  if (errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP) return os_code::kNone;
  return last_os_code();
}

// Writes and cuts made through this layer, per file (device and inode), so
// that a stamp sees a change the host's coarse file times may not show.
class WriteCounts {
 public:
  void count(std::uint64_t device, std::uint64_t inode) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++counts_[{device, inode}];
  }
  std::uint64_t of(std::uint64_t device, std::uint64_t inode) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = counts_.find({device, inode});
    return it == counts_.end() ? 0 : it->second;
  }

 private:
  std::mutex mutex_;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint64_t> counts_;
};

WriteCounts& write_counts() {
  static WriteCounts counts;
  return counts;
}

// Which file an open descriptor is: device and inode, and the birth time
// where the host keeps one, since a removed file's inode number is soon
// given to the next new file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t born_s = 0;
  std::uint32_t born_ns = 0;
  bool born_known = false;
  std::uint32_t links = 0;
  bool same_file(const FileIdentity& other) const {
    return device == other.device && inode == other.inode &&
           (!born_known || !other.born_known || (born_s == other.born_s && born_ns == other.born_ns));
  }
};

std::optional<FileIdentity> identity_of(int fd) {
  struct statx sx {};
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_NLINK | STATX_BTIME, &sx) != 0) return std::nullopt;
  FileIdentity identity;
  identity.device = static_cast<std::uint64_t>(::makedev(sx.stx_dev_major, sx.stx_dev_minor));
  identity.inode = sx.stx_ino;
  identity.links = sx.stx_nlink;
  if ((sx.stx_mask & STATX_BTIME) != 0) {
    identity.born_known = true;
    identity.born_s = sx.stx_btime.tv_sec;
    identity.born_ns = sx.stx_btime.tv_nsec;
  }
  return identity;
}

// The files create made, by name (absolute, the last component's A-Z folded,
// as the lookup matches it), until the name is erased.
class MadeFiles {
 public:
  void note(const std::string& name, FileIdentity identity) {
    std::lock_guard<std::mutex> lock(mutex_);
    made_[key_of(name)] = identity;
  }
  void forget(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    made_.erase(key_of(name));
  }
  std::optional<FileIdentity> find(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = made_.find(key_of(name));
    if (it == made_.end()) return std::nullopt;
    return it->second;
  }

 private:
  static std::string key_of(const std::string& name) {
    std::string key;
    if (name.empty() || name.front() != '/') {
      std::vector<char> cwd(4096);
      while (::getcwd(cwd.data(), cwd.size()) == nullptr && errno == ERANGE) cwd.resize(cwd.size() * 2);
      key = cwd.data();
      key += '/';
    }
    const std::size_t last = key.size() + (name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    key += name;
    for (std::size_t i = last; i < key.size(); ++i) {
      if (key[i] >= 'A' && key[i] <= 'Z') key[i] = static_cast<char>(key[i] - 'A' + 'a');
    }
    return key;
  }

  std::mutex mutex_;
  std::map<std::string, FileIdentity> made_;
};

MadeFiles& made_files() {
  static MadeFiles made;
  return made;
}

// Starts storage writes on a helper thread. Starting one is the kernel's
// work of mapping the blocks held back for the written range and handing
// them to the disk, which costs the program about as much as its writes;
// beside it, that work runs while the program goes on. Only the start is
// handed over: what a file holds, its writes and its commits stay on the
// caller's path, and a start that never comes only leaves more for the
// commit. A file's starts are over before its descriptor is closed, so no
// start reaches a descriptor the number of which is taken again.
// Only Linux can start a range's storage write without waiting for it;
// elsewhere nothing is started, and the commit at close writes it all.
void start_storage_write([[maybe_unused]] int fd, [[maybe_unused]] std::uint64_t offset,
                         [[maybe_unused]] std::uint64_t bytes) {
#if defined(__linux__)
  ::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(bytes), SYNC_FILE_RANGE_WRITE);
#endif
}

class StorageWriteStarter {
 public:
  static StorageWriteStarter& instance() {
    // Never destroyed: the helper waits on it until the process ends.
    static StorageWriteStarter* const starter = new StorageWriteStarter;
    return *starter;
  }

  // False when the start is not handed over (not allowed, no helper to be
  // had, or enough waiting already): the caller starts it itself.
  bool hand_over(int fd, std::uint64_t offset, std::uint64_t bytes) {
    if (!allowed_.load(std::memory_order_relaxed)) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!helper_started_ && !start_helper()) return false;
    if (waiting_.size() >= kMostWaiting) return false;
    waiting_.push_back({fd, offset, bytes});
    wake_.notify_one();
    return true;
  }

  // Drops the starts of `fd` still waiting and waits for the one running.
  void forget(int fd) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!helper_started_) return;
    std::erase_if(waiting_, [fd](const Start& s) { return s.fd == fd; });
    done_.wait(lock, [&] { return running_fd_ != fd; });
  }

  void allow(bool allowed) { allowed_.store(allowed, std::memory_order_relaxed); }

 private:
  struct Start {
    int fd;
    std::uint64_t offset;
    std::uint64_t bytes;
  };
  static constexpr std::size_t kMostWaiting = 16;

  bool start_helper() {
    try {
      std::thread([this] { serve(); }).detach();
    } catch (const std::system_error&) {
      return false;
    }
    helper_started_ = true;
    return true;
  }

  void serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return !waiting_.empty(); });
      const Start start = waiting_.front();
      waiting_.erase(waiting_.begin());
      running_fd_ = start.fd;
      lock.unlock();
      start_storage_write(start.fd, start.offset, start.bytes);
      lock.lock();
      running_fd_ = -1;
      done_.notify_all();
    }
  }

  std::atomic<bool> allowed_{true};
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<Start> waiting_;
  int running_fd_ = -1;
  bool helper_started_ = false;
};

std::atomic<bool> g_allocation_allowed{true};

class PosixHostFile final : public HostFile {
 public:
  PosixHostFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {
    struct stat st;
    if (::fstat(fd_, &st) == 0) {
      device_ = static_cast<std::uint64_t>(st.st_dev);
      inode_ = static_cast<std::uint64_t>(st.st_ino);
      allocated_end_ = static_cast<std::uint64_t>(st.st_size);
    } else {
      allocating_ = false;  // where the file ends is not known
    }
  }
  ~PosixHostFile() override {
    if (starts_handed_over_) StorageWriteStarter::instance().forget(fd_);
    close_quietly(fd_);
  }
  PosixHostFile(const PosixHostFile&) = delete;
  PosixHostFile& operator=(const PosixHostFile&) = delete;

  IoResult read_at(std::uint64_t offset, void* buffer, std::size_t length) override {
    IoResult result;
    auto* out = static_cast<char*>(buffer);
    while (result.bytes < length) {
      const ssize_t n = ::pread(fd_, out + result.bytes, length - result.bytes,
                                static_cast<off_t>(offset + result.bytes));
      if (n > 0) {
        result.bytes += static_cast<std::size_t>(n);
      } else if (n == 0) {
        break;  // end of file
      } else if (errno != EINTR) {
        result.os_code = last_os_code();
        break;
      }
    }
    return result;
  }

  IoResult write_at(std::uint64_t offset, const void* buffer, std::size_t length) override {
    allocate_for(offset, length);
    IoResult result = write_fully(offset, buffer, length);
    write_counts().count(device_, inode_);
    note_written(offset, result.bytes);
    return result;
  }

  int truncate(std::uint64_t length) override {
    write_counts().count(device_, inode_);
    int result;
    do {
      result = ::ftruncate(fd_, static_cast<off_t>(length));
    } while (result != 0 && errno == EINTR);
    if (result != 0) allocating_ = false;  // where the file ends is not known
    allocated_end_ = length;  // cut: nothing stays allocated past it; extended: a hole
    return result == 0 ? os_code::kNone : last_os_code();
  }

  SizeResult size() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return {0, last_os_code()};
    return {static_cast<std::uint64_t>(st.st_size), os_code::kNone};
  }

  int commit() override {
    const auto start = std::chrono::steady_clock::now();
    int result;
    do {
      result = ::fsync(fd_);
    } while (result != 0 && errno == EINTR);
    add_commit_time(static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
            .count()));
    return result == 0 ? os_code::kNone : last_os_code();
  }

  const std::string& name() const override { return name_; }

 private:
  static constexpr std::uint64_t kWriteBackStep = std::uint64_t{8} << 20;

  IoResult write_fully(std::uint64_t offset, const void* buffer, std::size_t length) {
    IoResult result;
    const auto* in = static_cast<const char*>(buffer);
    while (result.bytes < length) {
      const ssize_t n = ::pwrite(fd_, in + result.bytes, length - result.bytes,
                                 static_cast<off_t>(offset + result.bytes));
      if (n > 0) {
        result.bytes += static_cast<std::size_t>(n);
      } else if (n == 0) {
        result.os_code = os_code::kDiskFull;  // nothing more would go
        break;
      } else if (errno != EINTR) {
        result.os_code = last_os_code();
        break;
      }
    }
    return result;
  }

  // The blocks of a range written past the end are allocated in one call
  // before the write, the size kept, so that the write finds them and the
  // kernel does not reserve them one page at a time as it copies the data
  // in. Only the range written is allocated (a hole stays a hole), so the
  // file holds and takes what it would without it. Where the blocks cannot
  // all be had (a full disk, a file-size limit, a file system without it),
  // what was taken is given back (it lies past the end) and the file writes
  // as before from then on: the write meets the failure itself, as always.
  void allocate_for(std::uint64_t offset, std::size_t length) {
#if defined(__linux__)
    const std::uint64_t end = offset + length;
    if (!allocating_ || end <= allocated_end_ || !g_allocation_allowed.load(std::memory_order_relaxed)) return;
    const std::uint64_t from = std::max(offset, allocated_end_);
    int result;
    do {
      result = ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from), static_cast<off_t>(end - from));
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
      ::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from),
                  static_cast<off_t>(end - from));
      allocating_ = false;
      return;
    }
    allocated_end_ = end;
#else
    (void)offset;
    (void)length;
#endif
  }

  // Starts the storage write of what was written once the range not yet
  // started passes kWriteBackStep, so that the disk works while the program
  // goes on and the commit at close finds little left to do. It only starts
  // the writing: the file's contents and the commits stay as they are.
  void note_written(std::uint64_t offset, std::size_t bytes) {
    if (bytes == 0) return;
    const std::uint64_t end = offset + bytes;
    if (unstarted_end_ == unstarted_begin_) {
      unstarted_begin_ = offset;
      unstarted_end_ = end;
    } else {
      unstarted_begin_ = std::min(unstarted_begin_, offset);
      unstarted_end_ = std::max(unstarted_end_, end);
    }
    if (unstarted_end_ - unstarted_begin_ < kWriteBackStep) return;
    if (StorageWriteStarter::instance().hand_over(fd_, unstarted_begin_, unstarted_end_ - unstarted_begin_))
      starts_handed_over_ = true;
    else
      start_storage_write(fd_, unstarted_begin_, unstarted_end_ - unstarted_begin_);
    unstarted_begin_ = unstarted_end_ = 0;
  }

  int fd_;  // open and locked for the object's whole life
  std::string name_;
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
  std::uint64_t unstarted_begin_ = 0;  // written, storage write not yet started
  std::uint64_t unstarted_end_ = 0;
  bool starts_handed_over_ = false;  // the helper may hold a start of fd_
  // Blocks are allocated before writes past allocated_end_ (never below the
  // file's size) while allocating_.
  bool allocating_ = true;
  std::uint64_t allocated_end_ = 0;
};

// Opens `path` and checks that it is a regular file (and, when `expected` is
// given, that very file), then takes the lock. Returns the file, or the OS
// code of the failure.
OpenResult open_locked(const std::string& path, int flags, int lock_kind,
                       std::optional<FileIdentity> expected = std::nullopt) {
  OpenResult result;
  // O_NONBLOCK keeps a FIFO or device from stalling the open; it is cleared
  // again before the file is used.
  const int fd = open_retrying(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, kNewFileMode);
  if (fd < 0) {
    result.os_code = last_os_code();
    if (expected && errno == ELOOP) {  // a link now stands where the file was made
      result.os_code = os_code::kAccessDenied;
      result.not_the_file_made = true;
    }
    return result;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    result.os_code = last_os_code();
    close_quietly(fd);
    return result;
  }
  // One link only: a file the program made has no other name, and another
  // name planted for it would lead somewhere else.
  const std::optional<FileIdentity> found = expected ? identity_of(fd) : std::nullopt;
  if (expected && (!found || !found->same_file(*expected) || found->links != 1)) {
    result.os_code = os_code::kAccessDenied;
    result.not_the_file_made = true;
    close_quietly(fd);
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    result.os_code = os_code::kAccessDenied;
    close_quietly(fd);
    return result;
  }
  if (const int code = take_lock(fd, lock_kind); code != os_code::kNone) {
    result.os_code = code;
    close_quietly(fd);
    return result;
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  result.file = std::make_unique<PosixHostFile>(fd, path);
  return result;
}

// Opens an existing file: one the program made only when the name still
// leads to it, without following a link; any other as the host finds it.
OpenResult open_existing(const std::string& name, int flags, int lock_kind) {
  const std::string path = name_on_disk(name);
  if (const std::optional<FileIdentity> made = made_files().find(name))
    return open_locked(path, flags | O_NOFOLLOW, lock_kind, made);
  return open_locked(path, flags, lock_kind);
}

// Before a name is removed for a new file: an ordinary file of that name
// (or of another letter case, when the exact one is missing) that another
// holder has stays, and so does a read-only file of the exact name, as an
// open for writing would refuse it. Returns the OS code that refuses the
// creation, and in `held` an open of the file whose lock keeps others off it
// until the name is gone (or -1).
int refusal_to_replace(const std::string& name, int& held) {
  held = -1;
  const std::string path = name_on_disk(name);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return os_code::kNone;
  if (S_ISDIR(st.st_mode)) return path == name ? os_code::kAccessDenied : os_code::kNone;
  // A symlink, a hard link of a file named elsewhere too, a FIFO: only the
  // name goes, and what it leads to is never opened.
  if (!S_ISREG(st.st_mode) || st.st_nlink > 1) return os_code::kNone;
  const int fd = open_retrying(path.c_str(), (path == name ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC |
                                                 O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ELOOP || errno == ENOENT) return os_code::kNone;  // changed meanwhile: a new name
    return path == name ? last_os_code() : os_code::kNone;
  }
  if (const int code = take_lock(fd, LOCK_EX); code != os_code::kNone) {
    close_quietly(fd);
    return code;
  }
  held = fd;
  return os_code::kNone;
}

class PosixFileSystem final : public FileSystem {
 public:
  static constexpr std::uint64_t kFreeInBackgroundBytes = std::uint64_t{16} << 20;

  bool erase(const std::string& name) override {
    if (!is_usable_name(name)) return false;
    const std::string path = name_on_disk(name);
    struct stat st;
    // A link is removed as a name; what it leads to is never opened.
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      const int fd = open_retrying(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
      if (fd >= 0) {
        // A file held by anyone stays. The lock is kept until the entry is
        // gone, so nobody can take the file in between.
        if (take_lock(fd, LOCK_EX) != os_code::kNone) {
          close_quietly(fd);
          return false;
        }
        const bool removed = ::unlink(path.c_str()) == 0;
        if (removed) made_files().forget(name);
        if (removed && static_cast<std::uint64_t>(st.st_size) >= kFreeInBackgroundBytes) {
          // The name is gone now; the last close frees the file's blocks,
          // which takes long for a large file: a helper thread does it.
          // Without a thread to spare the main path closes it as before.
          try {
            std::thread([fd] { close_quietly(fd); }).detach();
          } catch (const std::system_error&) {
            close_quietly(fd);
          }
        } else {
          close_quietly(fd);
        }
        return removed;
      }
    }
    const bool removed = ::unlink(path.c_str()) == 0;
    if (removed) made_files().forget(name);
    return removed;
  }

  bool exists(const std::string& name) override {
    if (!is_usable_name(name)) return false;
    const std::string path = name_on_disk(name);
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !is_hidden(path);
  }

  OpenResult create(const std::string& name) override {
    if (!is_usable_name(name)) return {nullptr, os_code::kNotFound};
    int held = -1;
    if (const int code = refusal_to_replace(name, held); code != os_code::kNone) return {nullptr, code};
    int fd = -1;
    int failure = os_code::kAccessDenied;  // the name kept coming back
    for (int attempt = 0; attempt < kCreateAttempts && fd < 0; ++attempt) {
      ::unlink(name.c_str());  // the exact name: what it led to stays as it was
      fd = open_retrying(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, kNewFileMode);
      if (fd < 0 && errno != EEXIST) {
        failure = last_os_code();
        break;
      }
    }
    if (held >= 0) close_quietly(held);
    if (fd < 0) return {nullptr, failure};
    if (const int code = take_lock(fd, LOCK_EX); code != os_code::kNone) {
      close_quietly(fd);
      return {nullptr, code};
    }
    const std::optional<FileIdentity> identity = identity_of(fd);
    if (!identity) {
      const int code = last_os_code();
      close_quietly(fd);
      return {nullptr, code};
    }
    made_files().note(name, *identity);
    return {std::make_unique<PosixHostFile>(fd, name), os_code::kNone};
  }

  OpenResult open_exclusive(const std::string& name) override {
    if (!is_usable_name(name)) return {nullptr, os_code::kNotFound};
    return open_existing(name, O_RDWR, LOCK_EX);
  }

  std::optional<FileStamp> stamp(const std::string& name) override {
    if (!is_usable_name(name)) return std::nullopt;
    struct stat st;
    if (::stat(name_on_disk(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    FileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.modified_ns = std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changed_ns = std::int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec;
    stamp.writes = write_counts().of(stamp.device, stamp.inode);
    return stamp;
  }

  OpenResult open_shared_read(const std::string& name) override {
    if (!is_usable_name(name)) return {nullptr, os_code::kNotFound};
    return open_existing(name, O_RDONLY, LOCK_SH);
  }

  OpenResult create_temporary() override {
    const char* from_environment = std::getenv("TMPDIR");
    std::string path = (from_environment != nullptr && *from_environment != '\0') ? from_environment
                                                                                   : kDefaultTemporaryDirectory;
    if (path.back() != '/') path += '/';
    path += kTemporaryPattern;
    std::vector<char> pattern(path.begin(), path.end());
    pattern.push_back('\0');
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return {nullptr, last_os_code()};
    return {std::make_unique<PosixHostFile>(fd, std::string(pattern.data())), os_code::kNone};
  }

  void remove_temporary(const std::string& full_name) override {
    if (is_usable_name(full_name)) ::unlink(full_name.c_str());
  }
};

}  // namespace

void allow_storage_write_helper(bool allowed) { StorageWriteStarter::instance().allow(allowed); }
void allow_block_allocation_ahead(bool allowed) { g_allocation_allowed.store(allowed, std::memory_order_relaxed); }

FileSystem& posix_file_system() {
  static PosixFileSystem host;
  return host;
}

}  // namespace wrdfrq
