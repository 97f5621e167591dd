// Shared by the microbenchmarks: a scratch directory made current for the
// duration, and a deterministic stream of Zipf-like words.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace wrdfrq::bench {

class ScratchDirectory {
 public:
  ScratchDirectory() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/wrdfrq-bench-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    path_ = ::mkdtemp(name.data());
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::filesystem::path previous_;
};

// Words of 1 to 12 letters drawn with Zipf-like frequencies from a fixed
// vocabulary; the same sequence on every run.
class WordStream {
 public:
  explicit WordStream(std::size_t vocabulary = 50000) : rng_(20261215) {
    for (std::size_t i = 0; i < vocabulary; ++i) {
      std::string w;
      int length = 1 + static_cast<int>(rng_() % 12);
      for (int j = 0; j < length; ++j) w += static_cast<char>('a' + rng_() % 26);
      w += std::to_string(i % 97);
      words_.push_back(w);
      total_ += 1.0 / std::pow(static_cast<double>(i) + 11.0, 1.07);
      cumulative_.push_back(total_);
    }
  }
  const std::string& next() {
    double u = std::uniform_real_distribution<double>(0.0, total_)(rng_);
    auto it = std::lower_bound(cumulative_.begin(), cumulative_.end(), u);
    std::size_t rank = std::min<std::size_t>(static_cast<std::size_t>(it - cumulative_.begin()), words_.size() - 1);
    return words_[rank];
  }

 private:
  std::mt19937_64 rng_;
  std::vector<std::string> words_;
  std::vector<double> cumulative_;
  double total_ = 0;
};

}  // namespace wrdfrq::bench
