// Deterministic generator of segmented text for the benchmarks: a fixed
// seed, a vocabulary with Zipf-distributed frequencies (about a third of the
// words multi-byte UTF-8), lines of 5 to 40 words separated by one blank,
// CR LF line ends.
//
//   gen_text <megabytes> > text.txt
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kSeed = 20261215;
constexpr std::size_t kVocabulary = 200000;
constexpr double kZipfExponent = 1.07;
// Zipf-Mandelbrot shift: keeps the most frequent word near 1.3% of the text,
// so that even 160 MB stays below the counts a 6-digit field can hold.
constexpr double kZipfShift = 10.0;
constexpr int kMinWordsPerLine = 5;
constexpr int kMaxWordsPerLine = 40;

std::string make_word(std::mt19937_64& rng, std::size_t rank) {
  std::string word;
  if (rank % 3 == 1) {
    // One to four CJK ideographs (U+4E00..U+9FFF), three bytes each.
    int length = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < length; ++i) {
      unsigned code = 0x4E00 + static_cast<unsigned>(rng() % 0x5200);
      word += static_cast<char>(0xE0 | (code >> 12));
      word += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      word += static_cast<char>(0x80 | (code & 0x3F));
    }
  } else {
    int length = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < length; ++i) word += static_cast<char>('a' + rng() % 26);
  }
  // Unique by construction: the rank in base 36 as a suffix on rare words.
  if (rank >= 1000) {
    std::size_t r = rank;
    do {
      word += "0123456789abcdefghijklmnopqrstuvwxyz"[r % 36];
      r /= 36;
    } while (r != 0);
  }
  return word;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_text <megabytes>\n");
    return 2;
  }
  const std::uint64_t target = std::strtoull(argv[1], nullptr, 10) * 1000000ull;
  std::mt19937_64 rng(kSeed);

  std::vector<std::string> vocabulary;
  vocabulary.reserve(kVocabulary);
  for (std::size_t i = 0; i < kVocabulary; ++i) vocabulary.push_back(make_word(rng, i));

  // Cumulative Zipf weights for sampling by binary search.
  std::vector<double> cumulative(kVocabulary);
  double sum = 0;
  for (std::size_t i = 0; i < kVocabulary; ++i) {
    sum += 1.0 / std::pow(static_cast<double>(i + 1) + kZipfShift, kZipfExponent);
    cumulative[i] = sum;
  }
  std::uniform_real_distribution<double> uniform(0.0, sum);
  std::uniform_int_distribution<int> words_per_line(kMinWordsPerLine, kMaxWordsPerLine);

  std::string buffer;
  buffer.reserve(1 << 20);
  std::uint64_t written = 0;
  while (written < target) {
    int n = words_per_line(rng);
    std::string line;
    for (int i = 0; i < n; ++i) {
      double u = uniform(rng);
      auto it = std::lower_bound(cumulative.begin(), cumulative.end(), u);
      std::size_t rank = std::min<std::size_t>(it - cumulative.begin(), kVocabulary - 1);
      if (i) line += ' ';
      line += vocabulary[rank];
    }
    line += "\r\n";
    written += line.size();
    buffer += line;
    if (buffer.size() >= (1 << 20)) {
      std::fwrite(buffer.data(), 1, buffer.size(), stdout);
      buffer.clear();
    }
  }
  std::fwrite(buffer.data(), 1, buffer.size(), stdout);
  return 0;
}
