/*
 * Turns the pages of print files or of the calibration sheet into bands of grey rows as the
 * printer's paper is fed, and hands them to a print job. Each source first gets its correction and
 * passes checked_paper, which matches paper sizes and measures every mark against the printer's
 * margins; send then walks its pages band by band through fed_rows. print_files checks all its
 * files before it sends the first, so a refused file stops the run before anything is printed. One
 * mapping from page to paper is written out three times, in Placement::fed, in draw_line's matrix
 * and in fed_rows' shifts, and the three must change together or the margin check no longer
 * describes what is printed.
 */
#include "print_job.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "calibration_sheet.h"
#include "failures.h"
#include "file_system.h"
#include "print_file_pdf.h"
#include "print_font.h"
#include "print_geometry.h"
#include "printing_text.h"

namespace tape::printing {

namespace {

// Paper sizes count as equal up to and including this difference, since a printer's own figures
// for a paper may be rounded: 209.9 x 297 mm still passes for A4.
constexpr double SIZE_TOLERANCE_MM = 1;
// Rows drawn at a time: at most some 8 megapixels (32 as drawn), however wide the paper.
constexpr double BAND_PIXELS = 8e6;
// Applies to both directions, so each printed pixel is the mean of 2 x 2 drawn ones, and a band
// costs four times its own pixels while it is drawn.
constexpr int OVERSAMPLING = 2;

bool near(double a, double b) { return std::abs(a - b) <= SIZE_TOLERANCE_MM; }

// Where a point of the page lands on the paper as fed, in mm: scaled by the correction about the page's
// centre and, on a sheet, turned a quarter counterclockwise (its top to the paper's left).
struct Placement {
  // True for sheet paper, whose landscape page is turned to be fed; a roll's page keeps its
  // direction.
  bool sheet;
  double page_width;
  double page_height;
  Correction correction;

  [[nodiscard]] print::Point fed(print::Point p) const {
    // The tape runs along the page's width on a sheet and down its length on a roll, so `along`
    // scales x in the first case and y in the second.
    const double a = correction.along;
    const double b = correction.across;
    if (sheet) {
      // Scaling about the centre spreads the change over both edges. With a = 1.01 on a page 297
      // mm wide, x = 297 becomes 298.485, which lands at -1.485 mm, above the paper's top edge;
      // uncorrected it lands at exactly 0.
      const double x = a * p.x + (1 - a) * page_width / 2;
      const double y = b * p.y + (1 - b) * page_height / 2;
      return {y, page_width - x};
    }
    return {b * p.x + (1 - b) * page_width / 2, a * p.y + (1 - a) * page_height / 2};
  }
};

Placement placement_of(const PageSource& source, std::int64_t page, const Correction& correction) {
  return {source.paper().kind == print::PaperKind::sheet, source.page_width_mm(page),
          source.page_height_mm(page), correction};
}

// `width` x `height` white pixels with the part of the drawing (x, y, width, height) that lies on the page.
// The page is drawn at OVERSAMPLING times the resolution and each pixel is the mean of those it covers: the
// drawing moves edges to whole pixels of its own, and so a column stands within a quarter of a printed pixel
// of its place rather than half of one.
GreyImage drawn_within(const PageSource& source, std::int64_t page, double x_dpi, double y_dpi, int x, int y,
                       int width, int height) {
  const int n = OVERSAMPLING;
  // Rounded up so that a last pixel the page covers only in part is still drawn: 210 mm at 300 dpi
  // and twofold oversampling is 4960.6 pixels, so 4961.
  const int page_width = static_cast<int>(std::ceil(source.page_width_mm(page) / MM_PER_INCH * x_dpi * n));
  const int page_height = static_cast<int>(std::ceil(source.page_height_mm(page) / MM_PER_INCH * y_dpi * n));
  GreyImage out;
  out.width = width;
  out.height = height;
  out.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 255);
  // x and y are negative when the page starts inside the paper's edge. The request to the source
  // is cut to the page, and what was cut off stays white in the result.
  const int left = std::max(x * n, 0);
  const int top = std::max(y * n, 0);
  const int right = std::min((x + width) * n, page_width);
  const int bottom = std::min((y + height) * n, page_height);
  // The part lies wholly off the page, as at the end of a roll paper longer than its page.
  // Returning here also keeps an empty or negative size from reaching draw.
  if (right <= left || bottom <= top) return out;
  const GreyImage drawn = source.draw(page, x_dpi * n, y_dpi * n, left, top, right - left, bottom - top);
  // Sums of the fine pixels over each pixel, those beyond the page counting as white.
  std::vector<int> sums(out.pixels.size(), 255 * n * n);
  for (int row = 0; row < drawn.height; ++row) {
    // left and top are never negative, so the division rounds down to the right pixel; subtracting
    // a negative x or y then moves the drawing inwards. With x = -3, fine column 0 goes to output
    // column 3. The range checks cover a drawing that comes back larger than was asked for.
    const int out_row = (top + row) / n - y;
    if (out_row < 0 || out_row >= height) continue;
    for (int col = 0; col < drawn.width; ++col) {
      const int out_col = (left + col) / n - x;
      if (out_col < 0 || out_col >= width) continue;
      const std::uint8_t fine =
          drawn.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(drawn.width) +
                       static_cast<std::size_t>(col)];
      // Takes away only the darkness of the fine pixel, so that fine pixels never visited keep
      // counting as white.
      sums[static_cast<std::size_t>(out_row) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(out_col)] -= 255 - fine;
    }
  }
  // Adding half the divisor rounds to nearest: two black fine pixels of four leave 1020 - 510 =
  // 510, and (510 + 2) / 4 gives 128.
  for (std::size_t i = 0; i < sums.size(); ++i)
    out.pixels[i] = static_cast<std::uint8_t>((sums[i] + n * n / 2) / (n * n));
  return out;
}

// The correction's line in the page's free head, darkening `rows` (the paper's rows from `first_row`).
void draw_line(GreyImage& rows, int first_row, const PageSource& source, std::int64_t page,
               const Placement& place, int dpi, const std::string& line) {
  const print::Box head = source.free_head(page);
  // An empty line means there is no correction to name, and an empty box means the page has no
  // room for it; either way the rows stay as they are.
  if (line.empty() || head.right <= head.left || head.bottom <= head.top) return;
  const double em = print::print_font_advance_em(line);
  const double roll_font = print::ROLL_FONT_MM;
  const double largest = place.sheet ? print::SHEET_FONT_MM : roll_font;
  const double font =
      std::min({largest, (head.bottom - head.top) / (print::TEXT_ASCENT_EM + print::TEXT_DESCENT_EM),
                (head.right - head.left) / em});
  // The descent is kept above the box's bottom edge. On a sheet the line ends at the box's right
  // edge; on a roll it is centred.
  const double baseline = head.bottom - print::TEXT_DESCENT_EM * font;
  const double start = place.sheet ? head.right - em * font : (head.left + head.right - em * font) / 2;

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, rows.width, rows.height);
  cairo_t* cr = cairo_create(surface);
  const double s = MM_PER_INCH / dpi;
  const double a = place.correction.along;
  const double b = place.correction.across;
  // Maps page millimetres to pixels of this band, doing the same as Placement::fed divided by the
  // pixel size. Taking first_row off the vertical offset lets a line that crosses two bands
  // continue in the second, as each band draws the whole line and keeps its own part.
  cairo_matrix_t matrix;
  if (place.sheet) {
    cairo_matrix_init(&matrix, 0, -a / s, b / s, 0, (1 - b) * place.page_height / (2 * s),
                      (1 + a) * place.page_width / (2 * s) - first_row);
  } else {
    cairo_matrix_init(&matrix, b / s, 0, 0, a / s, (1 - b) * place.page_width / (2 * s),
                      (1 - a) * place.page_height / (2 * s) - first_row);
  }
  cairo_set_matrix(cr, &matrix);
  cairo_set_font_face(cr, print::print_font_face());
  cairo_set_font_size(cr, font);
  cairo_move_to(cr, start, baseline);
  cairo_show_text(cr, line.c_str());
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const unsigned char* ink = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Ink is coverage from 0 to 255 and multiplies what is there, so 0 leaves a pixel alone, 255
  // makes it black, and the line can never lighten the page. Cairo's rows may be padded, hence the
  // stride rather than the width.
  for (int row = 0; row < rows.height; ++row) {
    for (int col = 0; col < rows.width; ++col) {
      std::uint8_t& pixel = rows.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(rows.width) +
                                        static_cast<std::size_t>(col)];
      pixel = static_cast<std::uint8_t>(pixel * (255 - ink[row * stride + col]) / 255);
    }
  }
  cairo_surface_destroy(surface);
}

// Why `printer` cannot print the marks of `source` placed as `correction` puts them on `paper`; none when it
// can.
std::optional<std::string> margin_refusal(const PageSource& source, const std::string& name,
                                          const Correction& correction, const PrinterPaper& paper,
                                          const std::string& printer) {
  // Left, right, top, bottom: `distances` and PAPER_SIDE_NAMES are read with the same index and
  // must keep this order.
  const double margins[] = {paper.margins.left_mm, paper.margins.right_mm, paper.margins.top_mm,
                            paper.margins.bottom_mm};
  for (std::int64_t page = 0; page < source.page_count(); ++page) {
    const Placement place = placement_of(source, page, correction);
    for (const Mark& mark : source.marks(page)) {
      // On a sheet the turn swaps which corner is leftmost and topmost, so the distances take the
      // smaller and larger of the two.
      const print::Point a = place.fed({mark.box.left, mark.box.top});
      const print::Point b = place.fed({mark.box.right, mark.box.bottom});
      const double distances[] = {std::min(a.x, b.x), paper.size.width_mm - std::max(a.x, b.x),
                                  std::min(a.y, b.y), paper.size.length_mm - std::max(a.y, b.y)};
      for (int side = 0; side < 4; ++side) {
        // A mark exactly on the margin is accepted. The first failing side of the first failing
        // mark is reported, and a mark that falls off the paper is given as 0 mm from the edge,
        // not as a negative distance.
        if (distances[side] >= margins[side]) continue;
        return unprintable_margin_text(printer, PAPER_SIDE_NAMES[side], margins[side], name, page + 1,
                                       mark.kind == Mark::Kind::cut_mark ? CUT_MARK_NAME : SCALE_BAR_NAME,
                                       std::max(0.0, distances[side]));
      }
    }
  }
  return std::nullopt;
}

// The paper `printer` takes for `source`, checked: throws InvalidInput with the reason it cannot print it.
PrinterPaper checked_paper(const PrinterSystem& system, const std::string& printer, const PageSource& source,
                           const std::string& name, const std::optional<PaperSize>& chosen,
                           const Correction& correction) {
  // Needed for a roll of unknown length, where the chosen paper has to hold the longest page.
  double longest_page = 0;
  for (std::int64_t page = 0; page < source.page_count(); ++page)
    longest_page = std::max(longest_page, source.page_height_mm(page));
  if (chosen) {
    if (const auto refusal =
            paper_refusal(source.paper(), source.length_known(), longest_page, *chosen, printer))
      throw InvalidInput(*refusal);
  }
  // Without a chosen paper, 0 lets fed_size take the length from the source.
  const PaperSize size = fed_size(source, chosen ? chosen->length_mm : 0);
  if (source.paper().kind == print::PaperKind::roll) {
    const double longest = system.longest_paper_mm(printer);
    // A limit of 0 or less skips this check. The length suggested instead is rounded down, as
    // rounding 1117.6 up to 1118 would name a paper over the limit.
    if (longest > 0 && size.length_mm > longest + SIZE_TOLERANCE_MM) {
      const std::string shorter = print::paper_text(
          print::Paper{print::PaperKind::roll, "roll", source.paper().width_mm, std::floor(longest)});
      throw InvalidInput(page_too_long_text(name, size.length_mm, printer, longest, shorter));
    }
  }
  const std::optional<PrinterPaper> paper = system.paper(printer, size);
  if (!paper) {
    throw InvalidInput(paper_not_taken_text(printer, paper_name(source.paper(), source.length_known())));
  }
  // Comes last because the margins belong to the paper the system returned, and the correction can
  // push a mark into them.
  if (const auto refusal = margin_refusal(source, name, correction, *paper, printer))
    throw InvalidInput(*refusal);
  return *paper;
}

// A source that has passed checked_paper, with all that send needs to print it. `line` stays empty
// when no correction applies, and then nothing is added to the page's head.
struct CheckedFile {
  std::unique_ptr<PageSource> source;
  std::filesystem::path path;
  PrinterPaper paper;
  Correction correction;
  std::string line;
};

// Prints one file as one job. `sent` runs on across files so that progress counts pages of the
// whole order. A stop is looked for before the job starts, before each band and before finish, and
// leaves by GenerationStopped without finishing the job.
void send(const PrinterSystem& system, const std::string& printer, const CheckedFile& file,
          std::int64_t& sent, std::int64_t total, const PagesSent& progress, const std::stop_token& stop) {
  if (stop.stop_requested()) throw GenerationStopped();
  // The job is named for the file without its ".pdf": a printing system may take the name's extension for
  // what the job holds (CUPS does, for the PostScript that Wine's driver makes of the pages).
  const std::unique_ptr<PrinterJob> job = system.start_job(printer, path_text(file.path.stem()), file.paper);
  // Known only once the job exists, so the pixel size of the paper is worked out here and not
  // during the checks.
  const int dpi = job->dpi();
  const int width = static_cast<int>(std::lround(file.paper.size.width_mm / MM_PER_INCH * dpi));
  const int height = static_cast<int>(std::lround(file.paper.size.length_mm / MM_PER_INCH * dpi));
  // On paper 210 mm wide at 600 dpi, 4961 pixels, a band is 1612 rows, so a height of 7016 takes
  // four full bands and one of 568. The limits keep very wide paper from tiny bands and narrow
  // paper from huge ones.
  const int band = std::clamp(static_cast<int>(BAND_PIXELS / std::max(width, 1)), 64, 2048);
  for (std::int64_t page = 0; page < file.source->page_count(); ++page) {
    job->begin_page();
    for (int row = 0; row < height; row += band) {
      if (stop.stop_requested()) throw GenerationStopped();
      job->add_rows(fed_rows(*file.source, page, file.paper.size, dpi, file.correction, file.line, row,
                             std::min(band, height - row)));
    }
    job->end_page();
    ++sent;
    if (progress) progress(sent, total);
  }
  if (stop.stop_requested()) throw GenerationStopped();
  job->finish();
}

}  // namespace

// Grown by half the line's width on all sides, the ends included, so that the margin check
// measures ink and a vertical or horizontal line still has an area.
print::Box line_box(const print::Line& line) {
  const double half = print::LINE_WIDTH_MM / 2;
  return {std::min(line.from.x, line.to.x) - half, std::min(line.from.y, line.to.y) - half,
          std::max(line.from.x, line.to.x) + half, std::max(line.from.y, line.to.y) + half};
}

// A sheet's sides are swapped because its page is landscape and it is fed upright: 297 x 210 gives
// 210 x 297. The chosen length counts only for a roll of unknown length; when it is 0 the first
// page's height stands in.
PaperSize fed_size(const PageSource& source, double chosen_length_mm) {
  const print::Paper& paper = source.paper();
  if (paper.kind == print::PaperKind::sheet) return {paper.height_mm, paper.width_mm};
  if (source.length_known()) return {paper.width_mm, paper.height_mm};
  return {paper.width_mm, chosen_length_mm > 0 ? chosen_length_mm : source.page_height_mm(0)};
}

// Sheets are tried first and in either orientation, so a size close to one of them is never taken
// for a roll. Other sizes are rounded to 0.1 mm and must be accepted by roll_paper; one it rejects
// gives none.
std::optional<print::Paper> paper_of_size(PaperSize size) {
  for (const char* name : {"a4", "a3", "letter"}) {
    const print::Paper sheet = print::parse_paper(name);
    if ((near(size.width_mm, sheet.height_mm) && near(size.length_mm, sheet.width_mm)) ||
        (near(size.width_mm, sheet.width_mm) && near(size.length_mm, sheet.height_mm)))
      return sheet;
  }
  try {
    return print::roll_paper(std::round(size.width_mm * 10) / 10, std::round(size.length_mm * 10) / 10);
  } catch (const InvalidInput&) {
    return std::nullopt;
  }
}

std::optional<std::string> paper_refusal(const print::Paper& paper, bool length_known, double longest_page_mm,
                                         PaperSize chosen, const std::string& printer) {
  bool fits;
  if (paper.kind == print::PaperKind::sheet) {
    fits = (near(chosen.width_mm, paper.height_mm) && near(chosen.length_mm, paper.width_mm)) ||
           (near(chosen.width_mm, paper.width_mm) && near(chosen.length_mm, paper.height_mm));
  } else {
    // A roll's width must match either way. With a known length the paper must match that too;
    // otherwise any length will do that holds the longest page, so a page of 850 mm takes 849 mm
    // or more.
    fits = near(chosen.width_mm, paper.width_mm) &&
           (length_known ? near(chosen.length_mm, paper.height_mm)
                         : chosen.length_mm >= longest_page_mm - SIZE_TOLERANCE_MM);
  }
  if (fits) return std::nullopt;
  return paper_mismatch_text(printer, size_name(chosen.width_mm, chosen.length_mm),
                             paper_name(paper, length_known));
}

std::string chosen_printer(const PrinterSystem& system, const PrintOrder& order) {
  if (!order.printer.empty()) return order.printer;
  if (std::optional<std::string> printer = system.default_printer()) return *printer;
  throw InvalidInput(NO_DEFAULT_PRINTER_TEXT);
}

PrintOutcome print_files(const PrinterSystem& system, const std::vector<std::filesystem::path>& paths,
                         const PrintOrder& order, const Calibrations& calibrations, const PagesSent& progress,
                         std::stop_token stop) {
  // Settled before any file is opened, so having neither a named nor a default printer throws even
  // for an empty list.
  const std::string printer = chosen_printer(system, order);
  std::vector<CheckedFile> files;
  std::int64_t total = 0;
  for (const std::filesystem::path& path : paths) {
    if (stop.stop_requested()) throw GenerationStopped();
    CheckedFile file;
    file.path = path;
    file.source = PrintFilePdf::open(path);
    // Looked up by printer and paper; where none is stored, a default Correction is used.
    file.correction =
        calibrations.find(printer, calibration_paper(file.source->paper())).value_or(Correction{});
    if (!file.correction.is_identity())
      file.line = correction_line(file.correction.along, file.correction.across);
    file.paper = checked_paper(system, printer, *file.source, print_file_subject(path_text(path.filename())),
                               order.chosen, file.correction);
    total += file.source->page_count();
    files.push_back(std::move(file));
  }
  PrintOutcome outcome{printer, {}};
  std::int64_t sent = 0;
  // Every file has passed by now and `total` is final. Files go out one job after another, so a
  // stop or failure here leaves the jobs of earlier files already finished.
  for (const CheckedFile& file : files) {
    send(system, printer, file, sent, total, progress, stop);
    outcome.files.push_back({file.path, file.source->page_count(), file.correction});
  }
  return outcome;
}

std::string print_calibration_sheet(const PrinterSystem& system, const print::Paper& paper,
                                    const PrintOrder& order, std::stop_token stop) {
  const std::string printer = chosen_printer(system, order);
  CheckedFile file;
  // Serves only to name the job: send takes the stem, which removes this ending again.
  file.path = std::string(CALIBRATION_SHEET_TITLE) + ".pdf";
  file.source = std::make_unique<CalibrationSheet>(printer, paper);
  // The default correction and the empty `line` keep the sheet as the printer renders it
  // uncorrected.
  file.paper = checked_paper(system, printer, *file.source, CALIBRATION_SHEET_SUBJECT, order.chosen, {});
  std::int64_t sent = 0;
  send(system, printer, file, sent, 1, {}, stop);
  return printer;
}

// Draws rows [row, row + rows) of the paper. The correction goes into the resolution, which scales
// the page, and into a shift in whole pixels, which keeps it centred.
GreyImage fed_rows(const PageSource& source, std::int64_t page, PaperSize paper, int dpi,
                   const Correction& correction, const std::string& line, int row, int rows) {
  const Placement place = placement_of(source, page, correction);
  const double s = MM_PER_INCH / dpi;
  const double a = correction.along;
  const double b = correction.across;
  const int width = static_cast<int>(std::lround(paper.width_mm / s));
  GreyImage fed;
  if (place.sheet) {
    // The page's columns become the paper's rows, its right edge first.
    const int last = static_cast<int>(std::lround((1 + a) * place.page_width / (2 * s))) - 1;
    const int shift = static_cast<int>(std::lround((1 - b) * place.page_height / (2 * s)));
    const GreyImage drawn =
        drawn_within(source, page, dpi * a, dpi * b, last - (row + rows) + 1, -shift, rows, width);
    fed.width = width;
    fed.height = rows;
    fed.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows));
    // `drawn` is `rows` wide and `width` high. Reading its columns from right to left makes the
    // quarter turn: row j = 0 takes the last column, and the page's top row becomes the paper's
    // left column.
    for (int j = 0; j < rows; ++j) {
      for (int i = 0; i < width; ++i) {
        fed.pixels[static_cast<std::size_t>(j) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(i)] =
            drawn.pixels[static_cast<std::size_t>(i) * static_cast<std::size_t>(rows) +
                         static_cast<std::size_t>(rows - 1 - j)];
      }
    }
  } else {
    // Positive when the correction shrinks the page, leaving white before it: a = 0.99 on a page
    // of 1000 mm at 300 dpi gives 59 rows. When it enlarges the page the shift is negative and the
    // overhang is cut off.
    const int shift_x = static_cast<int>(std::lround((1 - b) * place.page_width / (2 * s)));
    const int shift_y = static_cast<int>(std::lround((1 - a) * place.page_height / (2 * s)));
    fed = drawn_within(source, page, dpi * b, dpi * a, -shift_x, row - shift_y, width, rows);
  }
  // Goes on last, over the finished rows, because it darkens what is already there.
  draw_line(fed, row, source, page, place, dpi, line);
  return fed;
}

}  // namespace tape::printing
