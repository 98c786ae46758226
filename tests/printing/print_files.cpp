/*
 * Makes print files through the tape kind's own planning and generation, and stands in for a
 * printing system that keeps in memory what it is sent. A print passes from paper lookup to
 * start_job, whose job stacks bands of rows into pages. The job and the printer system share one
 * FakeJob record, so a test can read the result after the job object is gone.
 */
#include "print_files.h"

#include <cmath>
#include <functional>
#include <stdexcept>

#include "failures.h"
#include "paper.h"
#include "print_file.h"
#include "tape_range.h"

namespace tape::printing_testing {

MadePrintFiles make_print_files(const TapeKind& kind, const std::string& start, const std::string& end,
                                const std::string& paper, const std::filesystem::path& folder,
                                const std::filesystem::path& code_folder) {
  AppFolders folders;
  folders.code_folder = code_folder;
  folders.output_folder = folder;
  const GenerationJob job = kind.plan(start, end, folders);
  GenerationOptions options;
  options.print_files = print::print_files_on(print::parse_paper(paper));
  options.announce_files = false;
  kind.generate(job, options);
  // The plan goes in first because the loop derives each print file's path from its document's
  // path, which keeps both lists in the same order.
  MadePrintFiles made{kind.documents(job), {}};
  for (const PlannedDocument& document : made.plan.documents)
    made.print_files.push_back(print_file_path(document.path));
  return made;
}

namespace {

class Job final : public printing::PrinterJob {
 public:
  Job(std::shared_ptr<FakeJob> job, int dpi, std::function<void(int)> on_rows)
      : job_(std::move(job)), dpi_(dpi), on_rows_(std::move(on_rows)) {}

  [[nodiscard]] int dpi() const override { return dpi_; }
  void begin_page() override { job_->pages.emplace_back(); }
  // Needs an earlier begin_page, since back() on an empty page list is undefined. The callback
  // runs before the band is stored and gets the rows already on this page: with bands of 100 rows
  // it sees 0, 100, 200. If it throws, the band is not added.
  void add_rows(const printing::GreyImage& rows) override {
    printing::GreyImage& page = job_->pages.back();
    if (on_rows_) on_rows_(page.height);
    page.width = rows.width;
    page.height += rows.height;
    page.pixels.insert(page.pixels.end(), rows.pixels.begin(), rows.pixels.end());
  }
  void end_page() override {}
  void finish() override { job_->finished = true; }

 private:
  std::shared_ptr<FakeJob> job_;
  int dpi_;
  std::function<void(int)> on_rows_;
};

// Differences up to and including 1 mm count as equal, so 210.4 x 296.5 finds the 210 x 297 paper.
bool near(double a, double b) { return std::abs(a - b) <= 1; }

}  // namespace

std::vector<std::string> FakePrinters::printers() const {
  std::vector<std::string> names;
  for (const auto& [name, printer] : printers_) names.push_back(name);
  return names;
}

std::optional<std::string> FakePrinters::default_printer() const {
  if (default_.empty()) return std::nullopt;
  return default_;
}

std::optional<printing::PrinterPaper> FakePrinters::paper(const std::string& printer,
                                                          printing::PaperSize size) const {
  const auto found = printers_.find(printer);
  if (found == printers_.end())
    throw InvalidInput("没有名为 " + printer + " 的打印机（tapegen printers 列出打印机）");
  for (const printing::PrinterPaper& paper : found->second.papers) {
    if (near(paper.size.width_mm, size.width_mm) && near(paper.size.length_mm, size.length_mm)) return paper;
  }
  // Reached when no listed paper fits. A longest_mm of 0 means no limit; with 500, a length of 499
  // gets a custom paper and 1000 gets none.
  if (!found->second.custom_sizes ||
      (found->second.longest_mm > 0 && size.length_mm > found->second.longest_mm))
    return std::nullopt;
  return printing::PrinterPaper{size, found->second.custom_margins, "custom"};
}

double FakePrinters::longest_paper_mm(const std::string& printer) const {
  const auto found = printers_.find(printer);
  // An unknown printer gives 0 here, whereas paper() throws for it.
  return found == printers_.end() ? 0 : found->second.longest_mm;
}

std::unique_ptr<printing::PrinterJob> FakePrinters::start_job(const std::string& printer,
                                                              const std::string& title,
                                                              const printing::PrinterPaper& paper) const {
  auto job = std::make_shared<FakeJob>();
  job->printer = printer;
  job->title = title;
  job->paper = paper;
  jobs_->push_back(job);
  // The job copies on_rows now, so a callback set later reaches only jobs started after it.
  return std::make_unique<Job>(job, dpi_, on_rows);
}

FakePrinter office_printer(double margin_mm, double longest_mm) {
  const printing::Margins margins{margin_mm, margin_mm, margin_mm, margin_mm};
  return {{{{210, 297}, margins, "iso_a4_210x297mm"},
           {{297, 420}, margins, "iso_a3_297x420mm"},
           {{215.9, 279.4}, margins, "na_letter_8.5x11in"}},
          true,
          margins,
          longest_mm};
}

}  // namespace tape::printing_testing
