// Printing a print file (or the calibration sheet) at 100 %: what the chosen printer cannot do refused with
// its reason before anything prints (the paper it was given is not the file's, it cannot print where a cut
// mark or a scale bar stands, a roll page is longer than it feeds), then each page sent turned only as the
// page asks (a landscape sheet a quarter turn, its top to the paper's left), scaled by the printer's
// correction for that paper, and saying so in its head. Safe to call from several threads at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "calibration.h"
#include "page_source.h"
#include "printer_system.h"

namespace tape::printing {

// The paper a page source is printed on, as fed: a sheet's landscape page on its sheet upright, a roll page
// as it is (a roll of one page as long as that page, or `chosen_length_mm` when given).
[[nodiscard]] PaperSize fed_size(const PageSource& source, double chosen_length_mm = 0);

// The print file's paper that a printer's paper of `size` is: a sheet within a millimetre either way round,
// or a roll of that width and length; none when no print file can be made for it.
[[nodiscard]] std::optional<print::Paper> paper_of_size(PaperSize size);

// Why a print file on `paper` (a roll's length unknown when not `length_known`, its longest page then
// `longest_page_mm`) cannot be printed on paper of `chosen`, naming both; none when it can.
[[nodiscard]] std::optional<std::string> paper_refusal(const print::Paper& paper, bool length_known,
                                                       double longest_page_mm, PaperSize chosen,
                                                       const std::string& printer);

// Told after each page is taken: the pages sent so far and the pages of the whole print.
using PagesSent = std::function<void(std::int64_t sent, std::int64_t total)>;

// One print: the printer (empty for the system's default), and the paper its dialog gave, when one did.
struct PrintOrder {
  std::string printer;
  std::optional<PaperSize> chosen;
};

struct PrintedFile {
  std::filesystem::path path;
  std::int64_t pages = 0;
  Correction correction;  // the printer's for that paper; identity when none is stored
};

struct PrintOutcome {
  std::string printer;
  std::vector<PrintedFile> files;
};

// Prints the print files at `paths`, one job each, on `order`'s printer, each scaled by the correction
// `calibrations` hold for that printer and the file's paper. Every file is read and checked before any page
// is sent: throws InvalidInput with the reason (a file that is not this program's print file, a printer that
// does not exist or cannot print it, and why) and nothing prints. GeneralFailure when the printing system
// fails; GenerationStopped within a page once `stop` is requested, the job in progress cancelled.
PrintOutcome print_files(const PrinterSystem& system, const std::vector<std::filesystem::path>& paths,
                         const PrintOrder& order, const Calibrations& calibrations,
                         const PagesSent& progress = {}, std::stop_token stop = {});

// Prints the calibration sheet of `paper` on `order`'s printer, without any correction, after the same
// checks. Returns the printer it went to.
std::string print_calibration_sheet(const PrinterSystem& system, const print::Paper& paper,
                                    const PrintOrder& order, std::stop_token stop = {});

// The printer `order` names, or the system's default. Throws InvalidInput when it names none and there is no
// default.
[[nodiscard]] std::string chosen_printer(const PrinterSystem& system, const PrintOrder& order);

// The rows of page `page` of `source` as they are sent on `paper` at `dpi`, scaled by `correction` about the
// page's centre and carrying `line` (when not empty) in its free head: rows [row, row + rows) of the paper.
// What the printer is sent, for the tests too.
[[nodiscard]] GreyImage fed_rows(const PageSource& source, std::int64_t page, PaperSize paper, int dpi,
                                 const Correction& correction, const std::string& line, int row, int rows);

}  // namespace tape::printing
