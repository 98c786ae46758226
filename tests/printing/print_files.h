// Test support for printing: print files made as tapegen makes them, and a printing system of the test's own
// that takes what a printer would and remembers it.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "generation.h"
#include "paper.h"
#include "printer_system.h"
#include "tape_kind.h"

namespace tape::printing_testing {

// The documents and print files of `kind` from `start` to `end` on `paper`, written into `folder` with the
// code pages of `code_folder`; the print files in order, and the plan they were made from.
struct MadePrintFiles {
  GenerationPlan plan;
  std::vector<std::filesystem::path> print_files;
};
[[nodiscard]] MadePrintFiles make_print_files(const TapeKind& kind, const std::string& start,
                                              const std::string& end, const std::string& paper,
                                              const std::filesystem::path& folder,
                                              const std::filesystem::path& code_folder);

// A printer of the fake system: the papers it lists (each with its margins), the custom sizes it takes, and
// the longest paper it feeds.
struct FakePrinter {
  std::vector<printing::PrinterPaper> papers;
  bool custom_sizes = true;
  printing::Margins custom_margins;
  double longest_mm = 0;
};

// What a fake job was sent: each page's rows stacked, whether it was finished, and how it ended.
struct FakeJob {
  std::string printer;
  std::string title;
  printing::PrinterPaper paper;
  std::vector<printing::GreyImage> pages;
  bool finished = false;
};

class FakePrinters final : public printing::PrinterSystem {
 public:
  explicit FakePrinters(std::map<std::string, FakePrinter> printers, std::string default_printer = {},
                        int dpi = 100)
      : printers_(std::move(printers)), default_(std::move(default_printer)), dpi_(dpi) {}

  // Jobs started, in order; shared with the jobs, which fill them in as they are sent.
  [[nodiscard]] const std::vector<std::shared_ptr<FakeJob>>& jobs() const { return *jobs_; }
  // Called before each band is taken: a test may ask a stop there.
  std::function<void(int rows_so_far)> on_rows;

  [[nodiscard]] std::vector<std::string> printers() const override;
  [[nodiscard]] std::optional<std::string> default_printer() const override;
  [[nodiscard]] std::optional<printing::PrinterPaper> paper(const std::string& printer,
                                                            printing::PaperSize size) const override;
  [[nodiscard]] double longest_paper_mm(const std::string& printer) const override;
  [[nodiscard]] std::unique_ptr<printing::PrinterJob> start_job(
      const std::string& printer, const std::string& title,
      const printing::PrinterPaper& paper) const override;

 private:
  std::map<std::string, FakePrinter> printers_;
  std::string default_;
  int dpi_;
  std::shared_ptr<std::vector<std::shared_ptr<FakeJob>>> jobs_ =
      std::make_shared<std::vector<std::shared_ptr<FakeJob>>>();
};

// A printer that lists A4, A3 and Letter with `margin_mm` on every side and takes custom sizes up to
// `longest_mm`.
[[nodiscard]] FakePrinter office_printer(double margin_mm = 3, double longest_mm = 0);

}  // namespace tape::printing_testing
