/*
 * Carries out print, printers and calibrate through the printing system and writes what came of it
 * as text. Print and calibrate share the stored corrections: calibrate saves or removes one under
 * a printer and a paper key, and print passes all the stored ones along with its files. Each
 * command catches what it meets and returns the status of the failure line, with calibrate using a
 * scene of its own.
 */
#include "print_commands.h"

#include <algorithm>
#include <filesystem>

#include "calibration.h"
#include "failure_line.h"
#include "failure_text.h"
#include "failures.h"
#include "file_system.h"
#include "paper.h"
#include "print_job.h"
#include "printer_system.h"
#include "printing_text.h"
#include "tapegen_text.h"

namespace tape::cli {

int run_print(const PrintCommandLine& line, std::ostream& out, std::ostream& err, std::stop_token stop) {
  try {
    std::vector<std::filesystem::path> paths;
    for (const std::string& file : line.files) paths.push_back(path_from_utf8(file));
    // Without a printer option an empty name is passed on. The outcome names the printer used, and
    // the lines below report that one instead of the option.
    const printing::PrintOutcome outcome =
        printing::print_files(printing::system_printers(), paths, {line.printer.value_or(""), std::nullopt},
                              printing::stored_calibrations(), {}, std::move(stop));
    for (const printing::PrintedFile& file : outcome.files) {
      // An identity correction changes nothing, so its text stays empty and printed_file_line gets
      // no correction to show.
      const std::string correction =
          file.correction.is_identity()
              ? std::string()
              : printing::correction_line(file.correction.along, file.correction.across);
      out << printed_file_line(printing::sent_line(outcome.printer, path_text(file.path), file.pages),
                               correction)
          << '\n';
    }
    return EXIT_OK;
  } catch (...) {
    return report_failure(err, FailureScene::printing);
  }
}

// Having no printers is an answer, not a failure: it prints its line and returns EXIT_OK.
int run_printers(std::ostream& out, std::ostream& err) {
  try {
    const printing::PrinterSystem& system = printing::system_printers();
    const std::vector<std::string> printers = system.printers();
    const std::optional<std::string> default_printer = system.default_printer();
    if (printers.empty()) out << printing::NO_PRINTER_TEXT << '\n';
    for (const std::string& printer : printers) {
      // An empty optional equals no string, so without a default printer no line is marked.
      out << printer << (printer == default_printer ? printing::DEFAULT_MARK_TEXT : "") << '\n';
    }
    return EXIT_OK;
  } catch (...) {
    return report_failure(err, FailureScene::printing);
  }
}

// Does one of four things, tried in this order: list, reset, store measured lengths, print the
// sheet. An earlier one wins when several are given, and listing returns before the printer and
// paper are even looked at.
int run_calibrate(const PrintCommandLine& line, std::ostream& out, std::ostream& err, std::stop_token stop) {
  try {
    if (line.list) {
      const printing::Calibrations calibrations = printing::stored_calibrations();
      if (calibrations.entries().empty()) out << printing::NO_CALIBRATION_TEXT << '\n';
      for (const printing::StoredCorrection& stored : calibrations.entries())
        out << printing::stored_line(stored) << '\n';
      return EXIT_OK;
    }
    const std::string printer = line.printer.value_or("");
    const print::Paper paper = print::parse_paper(line.paper.value_or(""));
    // Removing and storing both use this key, so a reset finds what an earlier calibration of the
    // same printer and paper stored.
    const std::string key = printing::calibration_paper(paper);
    if (line.reset) {
      // Finding nothing to remove gets a different text but the same EXIT_OK.
      if (printing::remove_correction(printer, key)) {
        out << calibration_cleared_text(printer, key) << '\n';
      } else {
        out << no_stored_calibration_text(printer, key) << '\n';
      }
      return EXIT_OK;
    }
    const printing::PrinterSystem& system = printing::system_printers();
    if (line.measured.size() == 2) {
      // The lengths are turned into a correction and the printer is looked up before anything is
      // stored, so a failure in either leaves the stored corrections as they were.
      const printing::Correction correction = printing::measured_correction(
          printing::calibration_bars(paper), line.measured[0], line.measured[1]);
      const std::vector<std::string> printers = system.printers();
      // The name must equal a listed one exactly. The throw is caught below and shown like other
      // calibration failures.
      if (std::find(printers.begin(), printers.end(), printer) == printers.end())
        throw InvalidInput(printing::no_such_printer_text(printer));
      printing::store_correction(printer, key, correction);
      out << calibration_saved_text(printer, key,
                                    printing::correction_factors_text(correction.along, correction.across))
          << '\n';
      return EXIT_OK;
    }
    const std::string sent =
        printing::print_calibration_sheet(system, paper, {printer, std::nullopt}, std::move(stop));
    // Uses the name that came back from printing, since `printer` is empty when no option named
    // one; the calibrate command shown to the user then has a printer in it.
    out << calibration_sheet_sent_text(sent, printing::measure_bars_text(printing::calibration_bars(paper)),
                                       printing::calibrate_command_text(sent, print::paper_text(paper)))
        << '\n';
    return EXIT_OK;
  } catch (...) {
    return report_failure(err, FailureScene::calibration);
  }
}

}  // namespace tape::cli
