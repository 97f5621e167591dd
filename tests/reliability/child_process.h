// The real program as a child process, for the tests that need a process of
// its own: piped keys on standard input, standard output and error caught in
// files, optionally run as user "nobody" (the tests run as root, for whom
// permissions do not hold), and signals sent while it works.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace wrdfrq::reliability {

inline constexpr uid_t kNobody = 65534;

inline std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Finished {
  bool exited = false;  // false: ended by a signal
  int status = -1;      // exit status, or the signal number
  std::string output;   // standard output (the screen transcript)
  std::string errors;   // standard error (the reports)
};

class ChildProcess {
 public:
  // Starts `binary` in `dir` with `keys` written to its standard input.
  // With keep_input_open the pipe stays open after the keys (more keys may
  // follow); otherwise it is closed, which the program takes as the end of
  // the keyboard.
  // `in_child` runs in the child just before the program starts (a limit set).
  ChildProcess(const std::string& binary, const std::string& dir, const std::string& keys,
               bool keep_input_open = false, bool as_nobody = false, std::function<void()> in_child = {})
      : output_file_(capture_path("out")), error_file_(capture_path("err")) {
    int input[2];
    if (::pipe(input) != 0) {
      ADD_FAILURE() << "pipe failed";
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(input[0], 0);
      ::close(input[0]);
      ::close(input[1]);
      const int out = ::open(output_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open(error_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::chdir(dir.c_str()) != 0) _exit(121);
      if (as_nobody && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) _exit(122);
      if (in_child) in_child();
      ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
      _exit(123);
    }
    ::close(input[0]);
    input_ = input[1];
    send(keys);
    if (!keep_input_open) close_input();
  }
  ~ChildProcess() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    close_input();
    std::filesystem::remove(output_file_);
    std::filesystem::remove(error_file_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  void send(const std::string& keys) {
    if (input_ < 0 || keys.empty()) return;
    EXPECT_EQ(::write(input_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  void close_input() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  void signal(int number) { ::kill(pid_, number); }
  bool running() {
    if (reaped_) return false;
    int status = 0;
    const pid_t got = ::waitpid(pid_, &status, WNOHANG);
    if (got == pid_) {
      reaped_ = true;
      status_ = status;
      return false;
    }
    return true;
  }

  // Waits for the end (at most `limit`; then the child is killed and the
  // test fails).
  Finished wait(std::chrono::seconds limit = std::chrono::seconds(120)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (running()) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the program did not end in time";
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status_, 0);
        reaped_ = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    close_input();
    Finished done;
    done.exited = WIFEXITED(status_);
    done.status = done.exited ? WEXITSTATUS(status_) : WTERMSIG(status_);
    done.output = read_whole(output_file_);
    done.errors = read_whole(error_file_);
    return done;
  }

 private:
  static std::string capture_path(const char* what) {
    static int serial = 0;
    return (std::filesystem::temp_directory_path() /
            ("wrdfrq-child-" + std::to_string(::getpid()) + "-" + std::to_string(++serial) + "." + what))
        .string();
  }

  std::string output_file_, error_file_;
  pid_t pid_ = -1;
  int input_ = -1;
  bool reaped_ = false;
  int status_ = 0;
};

// Polls `condition` every millisecond while the child runs; true once it held.
inline bool wait_until(ChildProcess& child, const std::function<bool()>& condition,
                       std::chrono::seconds limit = std::chrono::seconds(120)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    if (!child.running()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Stops a process and waits until it really stands still (a write under
// way when the signal came has completed).
inline void stop_and_wait(pid_t pid) {
  if (::kill(pid, SIGSTOP) != 0) {
    ADD_FAILURE() << "no process " << pid << " to stop";
    return;
  }
  const std::string stat_file = "/proc/" + std::to_string(pid) + "/stat";
  for (int i = 0; i < 5000; ++i) {
    const std::string stat = read_whole(stat_file);
    const std::size_t after_name = stat.rfind(')');
    if (after_name == std::string::npos || after_name + 2 >= stat.size()) return;  // gone
    if (stat[after_name + 2] == 'T' || stat[after_name + 2] == 't') return;
    ::usleep(1000);
  }
  ADD_FAILURE() << "process " << pid << " did not stop";
}

inline std::uintmax_t size_of(const std::string& path) {
  std::error_code ignored;
  const std::uintmax_t size = std::filesystem::file_size(path, ignored);
  return ignored ? 0 : size;
}

}  // namespace wrdfrq::reliability
