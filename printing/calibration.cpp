/*
 * Picks the bar lengths for a paper, turns typed measurements of them into scale factors, and
 * keeps those factors in a text file. Typed text passes through millimetres and factor_of, while
 * text from the file passes through fields, unescaped and factor_text. Calibrations holds the
 * entries in memory in file order, one for a given printer and paper. Storing or removing a
 * correction loads the whole file, changes the list and writes it all back, so a file that load
 * refuses is left as it was.
 */
#include "calibration.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "atomic_file.h"
#include "failures.h"
#include "file_system.h"
#include "number_text.h"
#include "print_geometry.h"
#include "printing_text.h"

namespace tape::printing {

namespace {

constexpr char FOLDER_NAME[] = "codetape";
constexpr char FILE_NAME[] = "printer_calibration.txt";
// On a roll the bars keep this far from the roll's edges across it, and from the head and the page's end
// along it.
constexpr double ROLL_BAR_SIDE_MM = 6;
// The calibration sheet for a roll starts its along bar 40 mm down the page, so this value and
// that position must change together, or the bar no longer stops ROLL_BAR_END_MM before the page's
// end.
constexpr double ROLL_BAR_HEAD_MM = 40;
constexpr double ROLL_BAR_END_MM = 6;

// Plain decimal millimetres, as typed: digits with an optional fraction.
std::optional<double> millimetres(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // from_chars would read both ".5" and "5.", so they are turned away here, together with a text
  // that held nothing but blanks.
  if (text.empty() || text.front() == '.' || text.back() == '.') return std::nullopt;
  int points = 0;
  // Letting only digits and points through keeps out forms that from_chars would take, such as
  // "2e2" or "inf", and also a decimal comma as in "250,5".
  for (const char c : text) {
    if (c == '.') {
      ++points;
    } else if (c < '0' || c > '9') {
      return std::nullopt;
    }
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Zero is refused too, because factor_of divides by the result.
  if (points > 1 || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
      value <= 0)
    return std::nullopt;
  return value;
}

// "60", "62.5".
std::string millimetres_text(double mm) {
  return mm == std::floor(mm) ? std::to_string(static_cast<long long>(mm)) : shortest_text(mm);
}

// The factor brings a printed bar back to its nominal length: a 250 mm bar measured as 248
// deviates by 0.008 and gives 250 / 248, about 1.0081, so the page is enlarged. The bound lets
// that bar measure from 242.5 to 257.5 mm.
double factor_of(double bar_mm, std::string_view text, const char* name) {
  const std::optional<double> measured = millimetres(text);
  if (!measured) {
    throw InvalidInput(not_millimetres_text(name, text));
  }
  const double deviation = std::abs(*measured - bar_mm) / bar_mm;
  // The bound itself is taken, whatever the rounding of the division.
  if (deviation > MAX_MEASURED_DEVIATION + 1e-12) {
    throw InvalidInput(measured_off_bar_text(name, bar_mm, millimetres_text(*measured), deviation));
  }
  return bar_mm / *measured;
}

// load splits at line feeds and tabs before it unescapes, so neither may stay raw in a printer's
// name. The backslash is doubled so that a name with a real backslash followed by t does not come
// back with a tab.
std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

// Reverses escaped. A backslash at the end or before an unknown letter gives nullopt, which load
// reports as an unreadable line.
std::optional<std::string> unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

// Stricter than millimetres about blanks, which are not trimmed, but an exponent is taken.
// from_chars also reads "inf" and "nan", hence the isfinite test.
std::optional<double> factor_text(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= 0)
    return std::nullopt;
  return value;
}

// Empty fields are kept, so there is one part more than there are tabs. The parts are views into
// the line's text and must not outlive it.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  for (std::size_t tab = line.find('\t'); tab != std::string_view::npos; tab = line.find('\t', from)) {
    parts.push_back(line.substr(from, tab - from));
    from = tab + 1;
  }
  parts.push_back(line.substr(from));
  return parts;
}

}  // namespace

// Rounding down keeps a roll's bars inside its margins: a roll page 60 mm wide and 200 mm high
// gets 48 mm across (60 - 12) and 154 mm along (200 - 46). Longer pages stop at the sheet's
// lengths.
CalibrationBars calibration_bars(const print::Paper& paper) {
  if (paper.kind == print::PaperKind::sheet) return {SHEET_ALONG_BAR_MM, SHEET_ACROSS_BAR_MM};
  const double along = std::floor(paper.height_mm - ROLL_BAR_HEAD_MM - ROLL_BAR_END_MM);
  const double across = std::floor(paper.width_mm - 2 * ROLL_BAR_SIDE_MM);
  return {std::min(SHEET_ALONG_BAR_MM, along), std::min(SHEET_ACROSS_BAR_MM, across)};
}

std::string calibration_paper(const print::Paper& paper) {
  if (paper.kind == print::PaperKind::sheet) return paper.name;
  return "roll:" + millimetres_text(paper.width_mm);
}

// The along text is judged first, so when both are bad the exception speaks of that one.
Correction measured_correction(const CalibrationBars& bars, std::string_view along_text,
                               std::string_view across_text) {
  const double along = factor_of(bars.along_mm, along_text, ALONG_NAME);
  const double across = factor_of(bars.across_mm, across_text, ACROSS_NAME);
  return {along, across};
}

std::filesystem::path calibration_file() {
#ifdef _WIN32
  const std::optional<std::filesystem::path> settings = environment_folder("APPDATA");
#else
  std::optional<std::filesystem::path> settings = environment_folder("XDG_CONFIG_HOME");
  if (!settings) {
    if (const std::optional<std::filesystem::path> home = environment_folder("HOME"))
      settings = *home / ".config";
  }
#endif
  if (!settings) throw GeneralFailure(NO_SETTINGS_FOLDER_TEXT);
  return *settings / FOLDER_NAME / FILE_NAME;
}

Calibrations Calibrations::load(const std::filesystem::path& file) {
  Calibrations calibrations;
  if (!entry_exists(file)) return calibrations;
  const std::string text = read_file(file);
  std::size_t from = 0;
  int number = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + from, end - from);
    from = end + 1;
    // Blank lines are counted before they are skipped, so the number in the error is the line's
    // place in the file, from 1.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const std::vector<std::string_view> parts = fields(line);
    std::optional<std::string> printer;
    std::optional<double> along, across;
    if (parts.size() == 4) {
      printer = unescaped(parts[0]);
      along = factor_text(parts[2]);
      across = factor_text(parts[3]);
    }
    if (!printer || !along || !across) {
      throw GeneralFailure(unreadable_calibration_line_text(path_text(file), number));
    }
    // Going through set means a later line for the same printer and paper replaces an earlier one.
    calibrations.set(*printer, parts[1], {*along, *across});
  }
  return calibrations;
}

std::optional<Correction> Calibrations::find(std::string_view printer, std::string_view paper) const {
  for (const StoredCorrection& stored : entries_) {
    if (stored.printer == printer && stored.paper == paper) return stored.correction;
  }
  return std::nullopt;
}

// A replaced correction keeps its place in the list and a new one goes to the end, which is the
// order save writes.
void Calibrations::set(std::string_view printer, std::string_view paper, const Correction& correction) {
  for (StoredCorrection& stored : entries_) {
    if (stored.printer == printer && stored.paper == paper) {
      stored.correction = correction;
      return;
    }
  }
  entries_.push_back({std::string(printer), std::string(paper), correction});
}

bool Calibrations::remove(std::string_view printer, std::string_view paper) {
  const auto before = entries_.size();
  std::erase_if(entries_, [&](const StoredCorrection& stored) {
    return stored.printer == printer && stored.paper == paper;
  });
  return entries_.size() != before;
}

void Calibrations::save(const std::filesystem::path& file) const {
  create_folders(file.parent_path());
  std::string text;
  for (const StoredCorrection& stored : entries_) {
    text += escaped(stored.printer) + "\t" + stored.paper + "\t" + shortest_text(stored.correction.along) +
            "\t" + shortest_text(stored.correction.across) + "\n";
  }
  AtomicFile out(file);
  out.write(text);
  out.commit();
}

// Only a missing settings folder is forgiven. load stands outside the try, so an unreadable file
// still throws instead of printing uncorrected.
Calibrations stored_calibrations() {
  std::filesystem::path file;
  try {
    file = calibration_file();
  } catch (const GeneralFailure&) {
    return {};
  }
  return Calibrations::load(file);
}

void store_correction(std::string_view printer, std::string_view paper, const Correction& correction) {
  const std::filesystem::path file = calibration_file();
  Calibrations calibrations = Calibrations::load(file);
  calibrations.set(printer, paper, correction);
  calibrations.save(file);
}

bool remove_correction(std::string_view printer, std::string_view paper) {
  const std::filesystem::path file = calibration_file();
  Calibrations calibrations = Calibrations::load(file);
  // Leaving before save means that a removal that finds nothing does not create or rewrite the
  // file.
  if (!calibrations.remove(printer, paper)) return false;
  calibrations.save(file);
  return true;
}

}  // namespace tape::printing
