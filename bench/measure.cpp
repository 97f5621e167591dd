// Runs a command and reports what it cost: wall time, user and system CPU,
// peak memory and the bytes it wrote and read (from the kernel's I/O
// accounting of the finished process, read before it is reaped).
//
//   measure [--stdin FILE] [--stdout FILE] -- command args...
// prints: wall_s user_s sys_s maxrss_kb wchar_bytes exit_status rchar_bytes
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  const char* in = nullptr;
  const char* out = nullptr;
  int i = 1;
  for (; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--stdin") && i + 1 < argc) in = argv[++i];
    else if (!std::strcmp(argv[i], "--stdout") && i + 1 < argc) out = argv[++i];
    else if (!std::strcmp(argv[i], "--")) { ++i; break; }
    else break;
  }
  if (i >= argc) {
    std::fprintf(stderr, "usage: measure [--stdin F] [--stdout F] -- command...\n");
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (in) { int fd = open(in, O_RDONLY); if (fd < 0) _exit(127); dup2(fd, 0); close(fd); }
    if (out) { int fd = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644); if (fd < 0) _exit(127); dup2(fd, 1); close(fd); }
    execvp(argv[i], argv + i);
    _exit(127);
  }
  siginfo_t info{};
  waitid(P_PID, pid, &info, WEXITED | WNOWAIT);
  auto end = std::chrono::steady_clock::now();
  unsigned long long wchar = 0;
  unsigned long long rchar = 0;
  {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    unsigned long long value;
    while (io >> key >> value)
      if (key == "wchar:") wchar = value;
      else if (key == "rchar:") rchar = value;
  }
  int status = 0;
  struct rusage usage{};
  wait4(pid, &status, 0, &usage);
  double wall = std::chrono::duration<double>(end - start).count();
  std::printf("%.3f %.3f %.3f %ld %llu %d %llu\n", wall,
              usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6,
              usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6, usage.ru_maxrss, wchar,
              WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), rchar);
  return 0;
}
