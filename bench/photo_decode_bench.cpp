// photo_decode_bench: what taking one photo file costs, as tapegen and the windows take it (decode_photo: the
// file read within its limits, decoded or refused). It links the reading library and nothing of the tests,
// so that the libraries in its memory are those tapegen's reading loads too.
//
//   photo_decode_bench FILE
//
// Prints one line: the milliseconds, the resident memory in MB before the file was touched (the libraries),
// and what came of it: the decoded size ("7875x7000") or the refusal's reason. bench/run runs it under
// /usr/bin/time for each file of the table, so that its peak memory is the process's.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "failures.h"
#include "photo_file.h"

namespace {

// Resident memory in MB, from /proc (the benchmarks run on Linux).
double resident_mb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * 4096 / (1 << 20);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: photo_decode_bench FILE\n";
    return 2;
  }
  const double before = resident_mb();
  const auto start = std::chrono::steady_clock::now();
  std::string outcome;
  try {
    const cv::Mat image = tape::reading::decode_photo(argv[1]);
    outcome = std::to_string(image.cols) + "x" + std::to_string(image.rows);
  } catch (const tape::GeneralFailure& e) {
    const std::string message = e.what();
    const std::size_t reason = message.find(": ");
    outcome = reason == std::string::npos ? message : message.substr(reason + 2);
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.0f %.1f %s\n", ms, before, outcome.c_str());
  return 0;
}
