// The platform's printing system, behind one interface: the printers, what paper a printer takes with the
// margins it cannot print in, and jobs of raster pages handed to it. CUPS on Linux, the Windows print system
// (winspool and GDI) on Windows; the one place that calls either. A PrinterSystem is safe to use from several
// threads at once; a job belongs to the thread that started it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "page_source.h"

namespace tape::printing {

// A paper as the printer feeds it: `width_mm` across the feed, `length_mm` along it.
struct PaperSize {
  double width_mm = 0;
  double length_mm = 0;
};

// How far from each edge of the paper, as fed, a printer cannot print; `top` is the edge fed first.
struct Margins {
  double left_mm = 0;
  double right_mm = 0;
  double top_mm = 0;
  double bottom_mm = 0;
};

// A paper a printer takes: its size and margins, and the name the printing system knows it by.
struct PrinterPaper {
  PaperSize size;
  Margins margins;
  std::string name;
};

class PrinterJob {
 public:
  // Cancels a job not finished: the printing system drops what it was sent, and nothing of it prints.
  virtual ~PrinterJob() = default;

  // Pixels per inch of the rows the job takes.
  [[nodiscard]] virtual int dpi() const = 0;
  virtual void begin_page() = 0;
  // The page's next rows, as wide as the paper at dpi(), top (the edge fed first) to bottom.
  virtual void add_rows(const GreyImage& rows) = 0;
  virtual void end_page() = 0;
  // Hands the job over: once it returns the printing system has taken every page. Throws GeneralFailure
  // naming the printer when it does not.
  virtual void finish() = 0;
};

class PrinterSystem {
 public:
  virtual ~PrinterSystem() = default;

  // The printers' names, in the system's order.
  [[nodiscard]] virtual std::vector<std::string> printers() const = 0;
  [[nodiscard]] virtual std::optional<std::string> default_printer() const = 0;
  // How `printer` takes paper of `size`: none when it takes no such paper (within a millimetre, either way
  // round, or as a custom size within its range). Throws InvalidInput when there is no printer of that name,
  // GeneralFailure when the system cannot be asked.
  [[nodiscard]] virtual std::optional<PrinterPaper> paper(const std::string& printer,
                                                          PaperSize size) const = 0;
  // The longest paper the printer feeds, in mm; 0 when it does not say.
  [[nodiscard]] virtual double longest_paper_mm(const std::string& printer) const = 0;
  // Starts a job named `title` on `paper`, at 100 %: nothing scaled, turned or moved by the system. Throws
  // GeneralFailure naming the printer when the system refuses it.
  [[nodiscard]] virtual std::unique_ptr<PrinterJob> start_job(const std::string& printer,
                                                              const std::string& title,
                                                              const PrinterPaper& paper) const = 0;
};

// The platform's printing system, for the life of the process.
[[nodiscard]] const PrinterSystem& system_printers();

}  // namespace tape::printing
