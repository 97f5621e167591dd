// The I/O floor of a run: writes exactly the bytes a run wrote, as files of
// the given sizes in the given directory, the way the best plain writer
// would. Nothing is computed, nothing is read back.
//
//   floor plain DIR SIZE...   1 MB writes, fsync per file at its close
//   floor early DIR SIZE...   the same, with each file's write-back started
//                             every 8 MB (sync_file_range WRITE), still one
//                             fsync per file at its close
//
// The files are named floor-0, floor-1, ... and left in place: removing
// them is not part of the floor.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kWriteSize = std::size_t{1} << 20;
constexpr std::uint64_t kWriteBackStep = std::uint64_t{8} << 20;

bool write_file(const std::string& path, std::uint64_t size, bool early, const char* block) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    std::perror(path.c_str());
    return false;
  }
  std::uint64_t done = 0;
  std::uint64_t started = 0;  // write-back asked for [0, started)
  while (done < size) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kWriteSize, size - done));
    ssize_t w = ::pwrite(fd, block, n, static_cast<off_t>(done));
    if (w <= 0) {
      std::perror(path.c_str());
      ::close(fd);
      return false;
    }
    done += static_cast<std::uint64_t>(w);
    if (early && done - started >= kWriteBackStep) {
      ::sync_file_range(fd, static_cast<off_t>(started), static_cast<off_t>(done - started),
                        SYNC_FILE_RANGE_WRITE);
      started = done;
    }
  }
  if (::fsync(fd) != 0) std::perror(path.c_str());
  ::close(fd);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (std::strcmp(argv[1], "plain") != 0 && std::strcmp(argv[1], "early") != 0)) {
    std::fprintf(stderr, "usage: floor plain|early DIR SIZE...\n");
    return 2;
  }
  const bool early = std::strcmp(argv[1], "early") == 0;
  const std::string dir = argv[2];
  // Non-zero bytes, so that no layer below can treat the data as holes.
  std::vector<char> block(kWriteSize, 'x');
  for (int i = 3; i < argc; ++i) {
    std::uint64_t size = std::strtoull(argv[i], nullptr, 10);
    if (!write_file(dir + "/floor-" + std::to_string(i - 3), size, early, block.data())) return 1;
  }
  return 0;
}
