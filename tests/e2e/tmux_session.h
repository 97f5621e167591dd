// A program run in a tmux server of the test's own, its screen read back
// with capture-pane: for the tests that look at what a terminal shows.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace wrdfrq::testing {

inline std::string run_output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char block[4096];
    std::size_t n;
    while ((n = fread(block, 1, sizeof block, pipe)) > 0) out.append(block, n);
    pclose(pipe);
  }
  return out;
}

// A UTF-8 line as code points, so that columns can be counted.
inline std::u32string code_points(const std::string& line) {
  std::u32string out;
  for (std::size_t i = 0; i < line.size();) {
    const auto lead = static_cast<unsigned char>(line[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length && i + k < line.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
    }
    out.push_back(cp);
    i += length;
  }
  return out;
}

class Tmux {
 public:
  explicit Tmux(const std::string& name, int width = 80, int height = 25)
      : socket_("wrdfrq-" + name + "-" + std::to_string(getpid())), width_(width), height_(height) {}
  ~Tmux() { std::system((base() + " kill-server >/dev/null 2>&1").c_str()); }

  static bool available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

  // `program` and its arguments (no single quotes), run in a UTF-8 locale
  // in `directory` (none: the test's own).
  bool start(const std::string& program, const std::string& directory = "") {
    const std::string command = "env LANG=C.UTF-8 LC_ALL=C.UTF-8 " + program + "; echo PROGRAM-EXIT=$?; sleep 600";
    return std::system((base() + " new-session -d -x " + std::to_string(width_) + " -y " + std::to_string(height_) +
                        (directory.empty() ? "" : " -c '" + directory + "'") + " '" + command + "'")
                           .c_str()) == 0;
  }
  void keys(const std::string& keys) { std::system((base() + " send-keys -t 0 " + keys).c_str()); }
  std::vector<std::string> screen() {
    std::vector<std::string> rows;
    std::istringstream text(run_output(base() + " capture-pane -p -t 0"));
    for (std::string row; std::getline(text, row);) rows.push_back(row);
    rows.resize(static_cast<std::size_t>(height_));
    return rows;
  }
  std::string coloured_screen() { return run_output(base() + " capture-pane -p -e -t 0"); }

  // Polls the screen until `ready` holds or a generous time has passed.
  template <typename Ready>
  bool wait_for(Ready ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (ready(screen())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool wait_for_text(const std::string& text) {
    return wait_for([&](const std::vector<std::string>& rows) {
      for (const auto& row : rows) {
        if (row.find(text) != std::string::npos) return true;
      }
      return false;
    });
  }

 private:
  std::string base() const { return "tmux -L " + socket_ + " -f /dev/null"; }
  std::string socket_;
  int width_, height_;
};

}  // namespace wrdfrq::testing
