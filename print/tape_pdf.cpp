#include "tape_pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <exception>
#include <unordered_map>

#include "atomic_file.h"
#include "drawing_recordings.h"
#include "failures.h"
#include "file_system.h"
#include "print_font.h"
#include "print_geometry.h"
#include "print_layout.h"

namespace tape::print {

namespace {

constexpr double POINTS_PER_MM = 1 / MM_PER_POINT;
// Recordings a thread keeps between PDFs: every drawing of the largest code book (700) and more, some 10 kB
// each.
constexpr std::size_t KEPT_RECORDINGS = 1024;

// What cairo writes goes into the atomic file. cairo is C: a failure is kept here and reported to cairo as a
// write error, to be thrown again once cairo returns. Once abandoned, nothing more is written (the file
// goes).
struct PdfStream {
  AtomicFile& file;
  std::exception_ptr failure;
  bool abandoned = false;
};

cairo_status_t write_to_stream(void* closure, const unsigned char* data, unsigned int length) {
  auto& stream = *static_cast<PdfStream*>(closure);
  if (stream.abandoned || stream.failure) return CAIRO_STATUS_WRITE_ERROR;
  try {
    stream.file.write(std::string_view(reinterpret_cast<const char*>(data), length));
  } catch (...) {
    stream.failure = std::current_exception();
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

// Owns the PDF surface and its context. On the way out after a failure or a stop the stream is abandoned
// first, so that cairo's closing writes go nowhere.
class PdfSurface {
 public:
  PdfSurface(PdfStream& stream, const Paper& paper)
      : stream_(stream),
        surface_(cairo_pdf_surface_create_for_stream(write_to_stream, &stream, paper.width_mm * POINTS_PER_MM,
                                                     paper.height_mm * POINTS_PER_MM)),
        cr_(cairo_create(surface_)) {}
  ~PdfSurface() {
    if (!finished_) stream_.abandoned = true;
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  PdfSurface(const PdfSurface&) = delete;
  PdfSurface& operator=(const PdfSurface&) = delete;

  [[nodiscard]] cairo_surface_t* surface() const { return surface_; }
  [[nodiscard]] cairo_t* cr() const { return cr_; }

  // Writes the rest of the file (fonts, cross references); throws as check does.
  void finish(const std::filesystem::path& out) {
    cairo_destroy(cr_);
    cr_ = nullptr;
    cairo_surface_finish(surface_);
    finished_ = true;
    check(out);
  }

  void check(const std::filesystem::path& out) const {
    if (stream_.failure) std::rethrow_exception(stream_.failure);
    cairo_status_t status = cr_ ? cairo_status(cr_) : CAIRO_STATUS_SUCCESS;
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface_);
    if (status != CAIRO_STATUS_SUCCESS) {
      throw GeneralFailure("无法写入 PDF 文件 " + path_text(out) + ": " + cairo_status_to_string(status));
    }
  }

 private:
  PdfStream& stream_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
  bool finished_ = false;
};

void show_text(cairo_t* cr, const TextLine& line) {
  cairo_set_font_size(cr, line.font_mm);
  double x = line.anchor.x;
  if (line.align == TextAlign::centre) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, line.text.c_str(), &extents);
    x -= extents.x_advance / 2;
  }
  cairo_move_to(cr, x, line.anchor.y);
  cairo_show_text(cr, line.text.c_str());
}

void stroke_lines(cairo_t* cr, const Line* lines, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    cairo_move_to(cr, lines[i].from.x, lines[i].from.y);
    cairo_line_to(cr, lines[i].to.x, lines[i].to.y);
  }
  cairo_set_line_width(cr, LINE_WIDTH_MM);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_stroke(cr);
}

class PageDrawer {
 public:
  PageDrawer(const PrintPlan& plan, const CodeRows& columns, const DrawingSource& drawing_of,
             DrawingRecordings& recordings)
      : plan_(plan), columns_(columns), drawing_of_(drawing_of), recordings_(recordings) {}
  ~PageDrawer() {
    for (auto& [code, surface] : by_code_) cairo_surface_destroy(surface);
  }
  PageDrawer(const PageDrawer&) = delete;
  PageDrawer& operator=(const PageDrawer&) = delete;

  // Draws the page in mm, y downward, from the page's top-left corner.
  void draw(cairo_t* cr, const PrintPage& page) {
    cairo_save(cr);
    cairo_scale(cr, POINTS_PER_MM, POINTS_PER_MM);
    cairo_set_font_face(cr, print_font_face());
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const Strip& strip : page.strips) draw_strip(cr, strip);
    const ScaleCheck& check = page.scale_check;
    stroke_lines(cr, &check.bar, 1);
    stroke_lines(cr, check.end_marks.data(), check.end_marks.size());
    for (const TextLine& line : check.caption) show_text(cr, line);
    cairo_restore(cr);
  }

 private:
  void draw_strip(cairo_t* cr, const Strip& strip) {
    stroke_lines(cr, strip.cut_marks.data(), strip.cut_marks.size());
    show_text(cr, strip.caption);

    // The tape in its own coordinates, along from the strip's begin cut and across from the inner top edge,
    // so that positions stay small however far along the tape the strip lies.
    cairo_save(cr);
    const double base = static_cast<double>(strip.first_column) * COLUMN_PITCH_MM;
    cairo_matrix_t tape;
    cairo_matrix_init(&tape, strip.along_axis.x, strip.along_axis.y, strip.across_axis.x, strip.across_axis.y,
                      strip.origin.x, strip.origin.y);
    cairo_transform(cr, &tape);

    // Frame and tick marks, as one filled path.
    const double width = static_cast<double>(plan_.layout().length) * COLUMN_PITCH_MM;
    const double begin = strip.begin_mm - base;
    const double end = strip.end_mm - base;
    const double bottom = INNER_HEIGHT_MM + BORDER_BOTTOM_MM;
    cairo_rectangle(cr, begin, -BORDER_TOP_MM, end - begin, BORDER_TOP_MM);
    cairo_rectangle(cr, begin, INNER_HEIGHT_MM, end - begin, BORDER_BOTTOM_MM);
    if (strip.tape_start) {
      cairo_rectangle(cr, -BORDER_LEFT_MM - base, -BORDER_TOP_MM, BORDER_LEFT_MM, bottom + BORDER_TOP_MM);
    }
    if (strip.tape_end) {
      cairo_rectangle(cr, width - base, -BORDER_TOP_MM, BORDER_RIGHT_MM, bottom + BORDER_TOP_MM);
    }
    for (const TickPlacement& tick : strip.ticks) {
      cairo_rectangle(cr, tick.along_mm - base, INNER_HEIGHT_MM - TICK_HEIGHT_MM, TICK_WIDTH_MM,
                      TICK_HEIGHT_MM);
    }
    cairo_fill(cr);

    cairo_set_font_size(cr, LABEL_FONT_MM);
    for (const LabelPlacement& label : strip.labels) {
      if (!label.whole) {
        cairo_save(cr);
        cairo_rectangle(cr, strip.clip_begin_mm - base, -BORDER_TOP_MM - LABEL_FONT_MM,
                        strip.clip_end_mm - strip.clip_begin_mm, bottom + BORDER_TOP_MM + 2 * LABEL_FONT_MM);
        cairo_clip(cr);
      }
      cairo_move_to(cr, label.begin_mm - base, LABEL_BASELINE_MM);
      cairo_show_text(cr, label.text.c_str());
      if (!label.whole) cairo_restore(cr);
    }

    for (std::int64_t column = strip.first_column; column < strip.end_column; ++column) {
      const auto c = static_cast<std::size_t>(column);
      const double x = static_cast<double>(column) * COLUMN_PITCH_MM + GRID_LEFT_MM - base;
      for (int row = 0; row < 2; ++row) {
        const std::int32_t code = row == 0 ? columns_.row1[c] : columns_.row2[c];
        cairo_set_source_surface(cr, recording_of(code), x, GRID_TOP_MM + row * (CELL_MM + GAP_MM));
        cairo_paint(cr);
      }
    }
    cairo_restore(cr);
  }

  cairo_surface_t* recording_of(std::int32_t code) {
    const auto found = by_code_.find(code);
    if (found != by_code_.end()) return found->second;
    const std::shared_ptr<const std::string> markup = drawing_of_(code);
    if (!markup) throw GeneralFailure("码 " + std::to_string(code) + " 没有图形");
    cairo_surface_t* surface = recordings_.recording(code, *markup);
    by_code_.emplace(code, cairo_surface_reference(surface));
    return surface;
  }

  const PrintPlan& plan_;
  const CodeRows& columns_;
  const DrawingSource& drawing_of_;
  DrawingRecordings& recordings_;
  // A reference of its own to each recording it draws, so that nothing the thread does meanwhile (another
  // PDF written from a callback) can take one away.
  std::unordered_map<std::int32_t, cairo_surface_t*> by_code_;
};

}  // namespace

void write_tape_pdf(const PdfJob& job) {
  const std::filesystem::path& out = job.out;
  const DocumentLayout& layout = job.layout;
  const CodeRows& columns = job.columns;
  const Paper& paper = job.paper;
  const std::stop_token& stop = job.stop;
  const PrintPlan plan(layout, paper);
  const auto length = static_cast<std::size_t>(layout.length);
  if (columns.row1.size() != length || columns.row2.size() != length) {
    throw GeneralFailure("码带的列数与码行不符: " + std::to_string(layout.length) + " 列，码行有 " +
                         std::to_string(columns.row1.size()) + " 和 " + std::to_string(columns.row2.size()) +
                         " 个码");
  }
  (void)print_font_face();  // a missing font fails before any file is made
  if (stop.stop_requested()) throw GenerationStopped();

  AtomicFile file(out, FileContent::binary);
  PdfStream stream{file, nullptr, false};
  DrawingRecordings& recordings = thread_recordings();
  recordings.trim(KEPT_RECORDINGS);
  PageDrawer drawer(plan, columns, job.drawing_of, recordings);
  {
    PdfSurface pdf(stream, paper);
    const std::string title = path_text(out.stem());
    cairo_pdf_surface_set_metadata(pdf.surface(), CAIRO_PDF_METADATA_TITLE, title.c_str());
    const std::int64_t pages = plan.page_count();
    for (std::int64_t index = 0; index < pages; ++index) {
      if (stop.stop_requested()) throw GenerationStopped();
      drawer.draw(pdf.cr(), plan.page(index));
      cairo_show_page(pdf.cr());
      pdf.check(out);
      if (job.progress) job.progress(index + 1, pages);
    }
    pdf.finish(out);
  }
  file.commit();
}

}  // namespace tape::print
