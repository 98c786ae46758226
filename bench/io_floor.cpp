// The I/O floor of a tapegen job: reads the code pages the job must read, as often as it must read them (an
// old tape each distinct code of its columns once, a new tape every cell's page), and writes as many bytes
// into as many files in the output folder as the job wrote, with the same parallelism as the job and nothing
// else: no parsing, no processing, no document text. bench/run times it beside the job to tell how far the
// job stands from the machine's limit.
//
//   io_floor old START END --codes DIR --out DIR --sizes BYTES[,BYTES...]
//   io_floor new START END --codes DIR --out DIR --sizes BYTES[,BYTES...]
//
// --sizes lists the job's documents' sizes, one file each (a new tape's in segment order). Prints the pages
// read and the bytes written.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "code_pipeline.h"
#include "new_tape_generation.h"
#include "old_tape_generation.h"
#include "tape_arithmetic.h"
#include "worker_pool.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t WRITE_CHUNK = 1 << 20;

[[noreturn]] void fail(const std::string& what) {
  std::cerr << "io_floor: " << what << '\n';
  std::exit(1);
}

[[noreturn]] void fail_errno(const std::string& what) {
  fail(what + ": " + std::generic_category().message(errno));
}

// Opens, reads to the end and closes: a short read of a regular file is its end.
std::size_t read_page(const std::string& path, std::vector<char>& buffer) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail_errno("cannot open " + path);
  std::size_t total = 0;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0) fail_errno("cannot read " + path);
    total += static_cast<std::size_t>(got);
    if (static_cast<std::size_t>(got) < buffer.size()) break;
  }
  ::close(fd);
  return total;
}

void write_file(const fs::path& path, std::uint64_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) fail_errno("cannot create " + path.string());
  const std::vector<char> chunk(WRITE_CHUNK, 'x');
  while (size > 0) {
    const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(size, chunk.size()));
    const ssize_t written = ::write(fd, chunk.data(), piece);
    if (written < 0) fail_errno("cannot write " + path.string());
    size -= static_cast<std::uint64_t>(written);
  }
  if (::close(fd) != 0) fail_errno("cannot close " + path.string());
}

// Runs task(i) for i in [0, count) on `workers` threads, each taking the next index in turn.
template <typename Task>
void run_parallel(std::size_t workers, std::size_t count, const Task& task) {
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> threads;
  for (std::size_t w = 0; w < std::min(workers, count); ++w) {
    threads.emplace_back([&] {
      for (std::size_t i; (i = next.fetch_add(1)) < count;) task(i);
    });
  }
  for (std::thread& thread : threads) thread.join();
}

struct Totals {
  std::atomic<std::uint64_t> pages{0};
  std::atomic<std::uint64_t> bytes_read{0};
};

// The old tape reads each distinct code of its columns once, on the preload pool, then writes one document.
void old_floor(double start, double end, const fs::path& codes, const fs::path& out,
               const std::vector<std::uint64_t>& sizes, Totals& totals) {
  const std::int64_t first = tape::column_index(start);
  const std::int64_t length = tape::column_index(end) - first;
  const tape::CodeRows rows = tape::code_rows_slice(tape::codebook_size_for_end(end), first, length);
  std::vector<std::string> pages;
  for (const std::int32_t code : tape::distinct_codes(rows))
    pages.push_back(tape::code_page_path(codes, code).string());
  run_parallel(tape::pool_workers(std::thread::hardware_concurrency(), 1), pages.size(), [&](std::size_t i) {
    thread_local std::vector<char> buffer(64 * 1024);
    totals.bytes_read += read_page(pages[i], buffer);
    ++totals.pages;
  });
  for (std::size_t k = 0; k < sizes.size(); ++k)
    write_file(out / ("floor_" + std::to_string(k + 1)), sizes[k]);
}

// The new tape reads every cell's page; each segment worker reads its segment's cells and writes its
// document.
void new_floor(double start, double end, const fs::path& codes, const fs::path& out,
               const std::vector<std::uint64_t>& sizes, Totals& totals) {
  const tape::CodeRows rows = tape::build_code_rows(tape::new_tape::NEW_TAPE_BOOK_SIZE);
  const std::int64_t first = tape::column_index(start);
  const std::int64_t last =
      std::min(tape::column_index(end), tape::row_length(tape::new_tape::NEW_TAPE_BOOK_SIZE));
  std::vector<std::string> page_of(tape::new_tape::NEW_TAPE_BOOK_SIZE + 1);
  for (std::int32_t code = 1; code <= tape::new_tape::NEW_TAPE_BOOK_SIZE; ++code) {
    page_of[code] = tape::code_page_path(codes, code).string();
  }
  const std::vector<tape::new_tape::Segment> segments = tape::new_tape::split_segments(first, last);
  if (segments.size() != sizes.size())
    fail("the job wrote " + std::to_string(sizes.size()) + " documents, expected " +
         std::to_string(segments.size()));
  run_parallel(tape::pool_workers(std::thread::hardware_concurrency(), 2), segments.size(),
               [&](std::size_t k) {
                 thread_local std::vector<char> buffer(64 * 1024);
                 const auto begin = static_cast<std::size_t>(segments[k].first_column);
                 const auto stop = static_cast<std::size_t>(segments[k].end_column);
                 for (const auto* row : {&rows.row1, &rows.row2}) {
                   for (std::size_t c = begin; c < stop; ++c) {
                     totals.bytes_read += read_page(page_of[(*row)[c]], buffer);
                     ++totals.pages;
                   }
                 }
                 write_file(out / ("floor_" + std::to_string(k + 1)), sizes[k]);
               });
}

std::vector<std::uint64_t> parse_sizes(const std::string& text) {
  std::vector<std::uint64_t> sizes;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    const std::size_t comma = std::min(text.find(',', pos), text.size());
    sizes.push_back(std::stoull(text.substr(pos, comma - pos)));
    pos = comma + 1;
  }
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> values;
  fs::path codes;
  fs::path out;
  std::vector<std::uint64_t> sizes;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      if ((arg == "--codes" || arg == "--out" || arg == "--sizes") && i + 1 < argc) {
        const std::string value = argv[++i];
        if (arg == "--codes") codes = value;
        if (arg == "--out") out = value;
        if (arg == "--sizes") sizes = parse_sizes(value);
      } else {
        values.push_back(arg);
      }
    }
    if (values.size() != 3 || (values[0] != "old" && values[0] != "new") || codes.empty() || out.empty() ||
        sizes.empty()) {
      fail("usage: io_floor old|new START END --codes DIR --out DIR --sizes BYTES[,BYTES...]");
    }
    const double start = std::stod(values[1]);
    const double end = std::stod(values[2]);
    Totals totals;
    if (values[0] == "old") {
      old_floor(start, end, codes, out, sizes, totals);
    } else {
      new_floor(start, end, codes, out, sizes, totals);
    }
    std::uint64_t written = 0;
    for (const std::uint64_t size : sizes) written += size;
    std::cout << totals.pages << " pages read (" << totals.bytes_read << " bytes), " << written
              << " bytes written in " << sizes.size() << " files\n";
  } catch (const std::exception& e) {
    fail(e.what());
  }
  return 0;
}
