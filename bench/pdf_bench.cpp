// The print-ready PDF of a 100 m tape document (5000 columns of the new-tape book, 700 distinct drawings of
// the build's real code pages) on each paper: the time on one core (the writer uses only the calling thread),
// the file's size and the process's peak memory. Targets: at most 1 s and 5 MB. The drawings are processed
// before the timing, as a generation holds them already. The process makes each drawing's form once and
// keeps it for its next PDFs: "cold" times a PDF whose drawings the process has not drawn yet (a job's first;
// each round's drawings differ from the last round's by a comment after them), the others later ones (the
// segments of a long new tape).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "code_pipeline.h"
#include "new_tape_generation.h"
#include "paper.h"
#include "print_font.h"
#include "print_layout.h"
#include "tape_arithmetic.h"
#include "tape_pdf.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t COLUMNS = 5000;

// The drawings of every code of the new-tape book, from the build's code pages; empty when they are missing.
const std::unordered_map<std::int32_t, std::shared_ptr<const std::string>>& drawings() {
  static const auto all = [] {
    std::unordered_map<std::int32_t, std::shared_ptr<const std::string>> map;
    const fs::path folder = fs::path(TAPE_BIN_DIR) / "code_ims";
    if (!fs::exists(tape::code_page_path(folder, tape::new_tape::NEW_TAPE_BOOK_SIZE))) return map;
    (void)tape::print::print_font_face();  // the font's lookup is once per process, not per PDF
    for (std::int32_t code = 1; code <= tape::new_tape::NEW_TAPE_BOOK_SIZE; ++code) {
      map.emplace(code, std::make_shared<const std::string>(tape::process_code_checked(folder, code)));
    }
    return map;
  }();
  return all;
}

// The process's peak resident memory; 0 where it is not measured.
double peak_memory_mb() {
#ifdef _WIN32
  return 0;
#else
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024;  // kB on Linux
#endif
}

void BM_TapePdf100m(benchmark::State& state, const char* paper_text, bool cold) {
  if (drawings().empty()) {
    state.SkipWithError("no code pages in " TAPE_BIN_DIR "/code_ims: build the code_pages target");
    return;
  }
  const tape::DocumentLayout layout = tape::new_tape::segment_layout(COLUMNS, 0, 1);
  const tape::CodeRows columns = tape::code_rows_slice(tape::new_tape::NEW_TAPE_BOOK_SIZE, 0, COLUMNS);
  const tape::print::Paper paper = tape::print::parse_paper(paper_text);
  // For a cold round, drawings that no round before has shown.
  std::unordered_map<std::int32_t, std::shared_ptr<const std::string>> fresh;
  int round = 0;
  const auto make_fresh = [&] {
    ++round;
    for (const auto& [code, drawing] : drawings()) {
      fresh[code] = std::make_shared<const std::string>(*drawing + "<!-- " + std::to_string(round) + " -->");
    }
  };
  const tape::DrawingSource source = [&](std::int32_t code) {
    return cold ? fresh.at(code) : drawings().at(code);
  };
  const fs::path out =
      fs::temp_directory_path() /
      ("pdf_bench_" + std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id())) + "_" +
       paper.name + ".pdf");
  const auto write = [&] { tape::print::write_tape_pdf({out, layout, columns, source, paper}); };
  if (!cold) write();  // the process's forms of the drawings
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      make_fresh();
      state.ResumeTiming();
    }
    write();
  }
  state.counters["MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
  state.counters["pages"] = static_cast<double>(tape::print::PrintPlan(layout, paper).page_count());
  state.counters["peak_MB"] = peak_memory_mb();
  fs::remove(out);
}
BENCHMARK_CAPTURE(BM_TapePdf100m, a4_cold, "a4", true)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_TapePdf100m, roll_60x1000_cold, "roll:60x1000", true)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_TapePdf100m, a4, "a4", false)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_TapePdf100m, letter, "letter", false)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_TapePdf100m, a3, "a3", false)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_TapePdf100m, roll_60x1000, "roll:60x1000", false)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_TapePdf100m, roll_60x5080, "roll:60x5080", false)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// The layout alone, every page of the document: what the writer spends before drawing anything.
void BM_PrintLayout100m(benchmark::State& state) {
  const tape::print::PrintPlan plan(tape::new_tape::segment_layout(COLUMNS, 0, 1),
                                    tape::print::parse_paper("a4"));
  for (auto _ : state) {
    for (std::int64_t page = 0; page < plan.page_count(); ++page) benchmark::DoNotOptimize(plan.page(page));
  }
}
BENCHMARK(BM_PrintLayout100m)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
