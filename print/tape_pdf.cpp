#include "tape_pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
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
  std::int64_t written = 0;
  std::string* tail = nullptr;  // when set, keeps a copy of what is written
};

cairo_status_t write_to_stream(void* closure, const unsigned char* data, unsigned int length) {
  auto& stream = *static_cast<PdfStream*>(closure);
  if (stream.abandoned || stream.failure) return CAIRO_STATUS_WRITE_ERROR;
  try {
    const std::string_view bytes(reinterpret_cast<const char*>(data), length);
    stream.file.write(bytes);
    stream.written += length;
    if (stream.tail) stream.tail->append(bytes);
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

  // Writes the rest of the file (fonts, catalog, cross references), then an update that asks viewers to
  // print at actual size; throws as check does.
  void finish(const std::filesystem::path& out) {
    cairo_destroy(cr_);
    cr_ = nullptr;
    std::string tail;
    stream_.tail = &tail;
    cairo_surface_finish(surface_);
    stream_.tail = nullptr;
    finished_ = true;
    check(out);
    const std::string update = print_at_actual_size(tail, stream_.written);
    if (update.empty()) {
      throw GeneralFailure("无法写入 PDF 文件 " + path_text(out) + ": 找不到 PDF 的目录对象");
    }
    stream_.file.write(update);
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

// The number after `key` in `text` from `from` on, or -1.
std::int64_t number_after(std::string_view text, std::string_view key, std::size_t from = 0) {
  const std::size_t at = text.find(key, from);
  if (at == std::string_view::npos) return -1;
  std::size_t i = at + key.size();
  while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\r')) ++i;
  std::int64_t value = -1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = (value < 0 ? 0 : value * 10) + (text[i] - '0');
  return value;
}

}  // namespace

std::string print_at_actual_size(std::string_view tail, std::int64_t file_size) {
  // cairo writes the catalog, the cross-reference table and the trailer last: the update rewrites the
  // catalog with the viewer preference and points to the table before it.
  const std::size_t trailer = tail.rfind("trailer");
  const std::size_t startxref = tail.rfind("startxref");
  if (trailer == std::string_view::npos || startxref == std::string_view::npos || startxref < trailer)
    return {};
  const std::int64_t root = number_after(tail, "/Root", trailer);
  const std::int64_t size = number_after(tail, "/Size", trailer);
  const std::int64_t previous = number_after(tail, "startxref", startxref);
  const std::int64_t info = number_after(tail, "/Info", trailer);
  if (root < 0 || size <= root || previous < 0) return {};
  const std::string header = std::to_string(root) + " 0 obj";
  std::size_t object = tail.rfind("\n" + header);
  if (object != std::string_view::npos) {
    object += 1;
  } else if (tail.starts_with(header)) {
    object = 0;
  } else {
    return {};
  }
  const std::size_t open = tail.find("<<", object);
  const std::size_t close = tail.rfind(">>", tail.find("endobj", object));
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return {};
  const std::string_view entries = tail.substr(open + 2, close - open - 2);
  if (entries.find("/ViewerPreferences") != std::string_view::npos) return {};

  std::string update = "\n";
  const std::int64_t offset = file_size + 1;
  update += header + "\n<<" + std::string(entries) +
            "   /ViewerPreferences << /PrintScaling /None >>\n>>\nendobj\n";
  const std::int64_t table = file_size + static_cast<std::int64_t>(update.size());
  char entry[32];
  std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(offset));
  update += "xref\n" + std::to_string(root) + " 1\n" + entry;
  update += "trailer\n<< /Size " + std::to_string(size) + " /Root " + std::to_string(root) + " 0 R";
  if (info >= 0) update += " /Info " + std::to_string(info) + " 0 R";
  update += " /Prev " + std::to_string(previous) + " >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
  return update;
}

namespace {

void show_text(cairo_t* cr, const TextLine& line) {
  cairo_save(cr);
  cairo_set_font_size(cr, line.font_mm);
  cairo_translate(cr, line.anchor.x, line.anchor.y);
  cairo_rotate(cr, std::atan2(line.direction.y, line.direction.x));
  cairo_move_to(cr, line.align == TextAlign::centre ? -line.width_mm / 2 : 0, 0);
  cairo_show_text(cr, line.text.c_str());
  cairo_restore(cr);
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
  PageDrawer(const CodeRows& columns, const DrawingSource& drawing_of, DrawingRecordings& recordings)
      : columns_(columns), drawing_of_(drawing_of), recordings_(recordings) {}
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
    for (const ScaleCheck& check : page.scale_checks) {
      stroke_lines(cr, &check.bar, 1);
      stroke_lines(cr, check.end_marks.data(), check.end_marks.size());
    }
    for (const TextLine& line : page.texts) show_text(cr, line);
    cairo_restore(cr);
  }

 private:
  void draw_strip(cairo_t* cr, const Strip& strip) {
    stroke_lines(cr, strip.cut_marks.data(), strip.cut_marks.size());
    for (const TextLine& line : strip.text) show_text(cr, line);

    // The tape in its own coordinates, along from the strip's begin cut and across from the inner top edge,
    // so that positions stay small however far along the tape the strip lies.
    cairo_save(cr);
    const double base = static_cast<double>(strip.first_column) * COLUMN_PITCH_MM;
    cairo_matrix_t tape;
    cairo_matrix_init(&tape, strip.along_axis.x, strip.along_axis.y, strip.across_axis.x, strip.across_axis.y,
                      strip.origin.x, strip.origin.y);
    cairo_transform(cr, &tape);

    // The frame's top and bottom edges from cut to cut, and the tick marks, as one filled path.
    const double begin = strip.begin_mm - base;
    const double end = strip.end_mm - base;
    cairo_rectangle(cr, begin, -BORDER_TOP_MM, end - begin, BORDER_TOP_MM);
    cairo_rectangle(cr, begin, INNER_HEIGHT_MM, end - begin, BORDER_BOTTOM_MM);
    for (const TickPlacement& tick : strip.ticks) {
      cairo_rectangle(cr, tick.mark_mm - base, INNER_HEIGHT_MM - TICK_HEIGHT_MM, TICK_WIDTH_MM,
                      TICK_HEIGHT_MM);
    }
    cairo_fill(cr);

    cairo_set_font_size(cr, LABEL_FONT_MM);
    for (const LabelPlacement& label : strip.labels) {
      cairo_move_to(cr, label.begin_mm - base, LABEL_BASELINE_MM);
      cairo_show_text(cr, label.text.c_str());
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
  const PrintPlan plan(layout, paper, job.title);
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
  PageDrawer drawer(columns, job.drawing_of, recordings);
  {
    PdfSurface pdf(stream, paper);
    const std::string title = path_text(out.stem());
    cairo_pdf_surface_set_metadata(pdf.surface(), CAIRO_PDF_METADATA_TITLE, title.c_str());
    const std::int64_t pages = plan.page_count();
    for (std::int64_t index = 0; index < pages; ++index) {
      if (stop.stop_requested()) throw GenerationStopped();
      const PrintPage page = plan.page(index);
      cairo_pdf_surface_set_size(pdf.surface(), page.width_mm * POINTS_PER_MM,
                                 page.height_mm * POINTS_PER_MM);
      drawer.draw(pdf.cr(), page);
      cairo_show_page(pdf.cr());
      pdf.check(out);
      if (job.progress) job.progress(index + 1, pages);
    }
    pdf.finish(out);
  }
  file.commit();
}

}  // namespace tape::print
