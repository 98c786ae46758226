#include "tape_pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "atomic_file.h"
#include "cell_placement.h"
#include "drawing_forms.h"
#include "drawing_recordings.h"
#include "failures.h"
#include "file_system.h"
#include "flate.h"
#include "pdf_numbers.h"
#include "pdf_objects.h"
#include "pdf_update.h"
#include "print_font.h"
#include "print_geometry.h"
#include "print_layout.h"
#include "print_text.h"

namespace tape::print {

namespace {

// Recordings a thread keeps between PDFs for the drawings cairo paints itself: every drawing of the largest
// code book (700) and more, some 10 kB each.
constexpr std::size_t KEPT_RECORDINGS = 1024;

// What cairo writes goes into the atomic file. cairo is C: a failure is kept here and reported to cairo as a
// write error, to be thrown again once cairo returns. Once abandoned, nothing more is written (the file
// goes).
struct PdfStream {
  AtomicFile& file;
  std::exception_ptr failure;
  bool abandoned = false;
  std::int64_t written = 0;
  std::string* copy = nullptr;  // when set, keeps a copy of what is written
};

cairo_status_t write_to_stream(void* closure, const unsigned char* data, unsigned int length) {
  auto& stream = *static_cast<PdfStream*>(closure);
  if (stream.abandoned || stream.failure) return CAIRO_STATUS_WRITE_ERROR;
  try {
    const std::string_view bytes(reinterpret_cast<const char*>(data), length);
    stream.file.write(bytes);
    stream.written += length;
    if (stream.copy) stream.copy->append(bytes);
  } catch (...) {
    stream.failure = std::current_exception();
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

[[noreturn]] void unreadable(const std::filesystem::path& out, std::string_view what) {
  throw GeneralFailure(cannot_write_pdf_text(path_text(out), what));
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

  // Shows the page drawn and returns what cairo wrote meanwhile (the page's content, resources and page
  // object, and the forms it painted first); throws as check does.
  std::string show_page(const std::filesystem::path& out) {
    std::string written;
    stream_.copy = &written;
    cairo_show_page(cr_);
    stream_.copy = nullptr;
    check(out);
    return written;
  }

  // Lets cairo write the rest of its file (fonts, catalog, cross references) and returns what it wrote
  // then; throws as check does.
  std::string finish(const std::filesystem::path& out) {
    cairo_destroy(cr_);
    cr_ = nullptr;
    std::string tail;
    stream_.copy = &tail;
    cairo_surface_finish(surface_);
    stream_.copy = nullptr;
    finished_ = true;
    check(out);
    return tail;
  }

  void check(const std::filesystem::path& out) const {
    if (stream_.failure) std::rethrow_exception(stream_.failure);
    cairo_status_t status = cr_ ? cairo_status(cr_) : CAIRO_STATUS_SUCCESS;
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface_);
    if (status != CAIRO_STATUS_SUCCESS) unreadable(out, cairo_status_to_string(status));
  }

 private:
  PdfStream& stream_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
  bool finished_ = false;
};

// What cairo wrote for a page that the update writes anew: the page object, which gets the writer's content
// beside cairo's, and its resources, which get the forms placed.
struct CairoPage {
  std::int64_t page = 0;
  std::string page_value;
  std::int64_t resources = 0;
  std::string resources_value;
};

std::string_view text_of(std::string_view text, pdf::Span span) { return text.substr(span.at, span.length); }

// The object numbered `number` among what cairo wrote while it showed a page, found by its header.
std::optional<pdf::Object> written_object(std::string_view written, std::int64_t number) {
  std::string header = "\n";
  header += std::to_string(number);
  header += " 0 obj\n";
  const std::size_t at = written.rfind(header);
  if (at == std::string_view::npos) return std::nullopt;
  return pdf::object_at(written, at + 1);
}

// The page object and its resources among what cairo wrote while it showed the page. cairo writes the page
// object as "N 0 obj\n<< /Type /Page % k" (the rest of what it writes then is text, or streams compressed,
// in which such a line does not occur).
std::optional<CairoPage> read_cairo_page(std::string_view written) {
  const std::size_t type = written.rfind(" 0 obj\n<< /Type /Page %");
  if (type == std::string_view::npos) return std::nullopt;
  const std::size_t line = written.rfind('\n', type);
  if (line == std::string_view::npos) return std::nullopt;
  const std::optional<pdf::Object> page = pdf::object_at(written, line + 1);
  if (!page || page->has_stream) return std::nullopt;
  CairoPage read;
  read.page = page->number;
  read.page_value = std::string(text_of(written, page->value));
  const std::optional<pdf::Span> resources = pdf::entry_in(read.page_value, "/Resources");
  if (!resources) return std::nullopt;
  const std::optional<std::int64_t> number = pdf::reference_value(text_of(read.page_value, *resources));
  if (!number) return std::nullopt;
  const std::optional<pdf::Object> dictionary = written_object(written.substr(0, line + 1), *number);
  if (!dictionary || dictionary->has_stream) return std::nullopt;
  read.resources = *number;
  read.resources_value = std::string(text_of(written, dictionary->value));
  return read;
}

}  // namespace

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

// The drawing a document shows for a code: its form, placed by the writer, or the recording cairo paints.
struct DocumentDrawing {
  std::shared_ptr<const DrawingForm> form;  // with objects: placed
  cairo_surface_t* recording = nullptr;     // otherwise, a reference of the document's own
  [[nodiscard]] bool placed() const { return form && !form->objects.empty(); }
};

// Where a cell's drawing stands in its strip's coordinates: along from the strip's begin cut, across from the
// tape's inner top edge.
struct CellOrigin {
  double x = 0;
  double y = 0;
};
CellOrigin cell_origin(std::int64_t first_column, std::int64_t column, int row) {
  const double base = static_cast<double>(first_column) * COLUMN_PITCH_MM;
  return {static_cast<double>(column) * COLUMN_PITCH_MM + GRID_LEFT_MM - base,
          GRID_TOP_MM + row * (CELL_MM + GAP_MM)};
}

// A strip whose cells the writer places: cairo's inverse transformation there, and its columns.
struct PlacedStrip {
  cairo_matrix_t device_to_user;
  std::int64_t first_column = 0;
  std::int64_t end_column = 0;
};

// What the update adds to one of cairo's pages.
struct PlacedPage {
  CairoPage cairo;
  double height_points = 0;
  std::vector<PlacedStrip> strips;
};

class PageDrawer {
 public:
  PageDrawer(const CodeRows& columns, const DrawingSource& drawing_of, CellDrawing cells,
             DrawingRecordings& recordings)
      : columns_(columns), drawing_of_(drawing_of), cells_(cells), recordings_(recordings) {}
  ~PageDrawer() {
    for (auto& [code, drawing] : by_code_) cairo_surface_destroy(drawing.recording);
  }
  PageDrawer(const PageDrawer&) = delete;
  PageDrawer& operator=(const PageDrawer&) = delete;

  // Draws the page in mm, y downward, from the page's top-left corner, all but the cells whose forms are
  // placed; returns the strips that hold those.
  std::vector<PlacedStrip> draw(cairo_t* cr, const PrintPage& page) {
    std::vector<PlacedStrip> placed;
    cairo_save(cr);
    cairo_scale(cr, POINTS_PER_MM, POINTS_PER_MM);
    cairo_set_font_face(cr, print_font_face());
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const Strip& strip : page.strips) {
      if (std::optional<PlacedStrip> strip_placed = draw_strip(cr, strip)) placed.push_back(*strip_placed);
    }
    for (const ScaleCheck& check : page.scale_checks) {
      stroke_lines(cr, &check.bar, 1);
      stroke_lines(cr, check.end_marks.data(), check.end_marks.size());
    }
    for (const TextLine& line : page.texts) show_text(cr, line);
    cairo_restore(cr);
    return placed;
  }

  // Looks up the drawing of every code the document shows, before its first page, looking at the stop
  // request before each. Several writers start together and need the same drawings, whose forms are made
  // once for all of them: each begins its round at a place of its own, so that they make different forms at
  // the same time.
  void look_up_drawings(std::size_t start, const std::stop_token& stop) {
    const std::vector<std::int32_t> codes = distinct_codes(columns_);
    for (std::size_t i = 0; i < codes.size(); ++i) {
      if (stop.stop_requested()) throw GenerationStopped();
      (void)drawing(codes[(start + i) % codes.size()]);
    }
  }

  // The drawing of `code`.
  const DocumentDrawing& drawing(std::int32_t code) {
    const auto found = by_code_.find(code);
    if (found != by_code_.end()) return found->second;
    const std::shared_ptr<const std::string> markup = drawing_of_(code);
    if (!markup) throw GeneralFailure(code_without_drawing_text(code));
    DocumentDrawing drawing;
    if (cells_ == CellDrawing::placed_forms) drawing.form = drawing_form(code, *markup);
    if (!drawing.placed()) drawing.recording = cairo_surface_reference(recordings_.recording(code, *markup));
    return by_code_.emplace(code, std::move(drawing)).first->second;
  }

  // The index of a placed drawing's form among the document's forms, which are numbered in the order of
  // their first cell.
  std::size_t form_index(const DocumentDrawing& drawing) {
    const auto [at, added] = form_index_.emplace(drawing.form.get(), forms_.size());
    if (added) forms_.push_back(drawing.form);
    return at->second;
  }

  // The forms placed, in the order of their first cell.
  [[nodiscard]] const std::vector<std::shared_ptr<const DrawingForm>>& forms() const { return forms_; }

  [[nodiscard]] std::int32_t code_at(std::int64_t column, int row) const {
    const auto c = static_cast<std::size_t>(column);
    return row == 0 ? columns_.row1[c] : columns_.row2[c];
  }

 private:
  std::optional<PlacedStrip> draw_strip(cairo_t* cr, const Strip& strip) {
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

    bool any_placed = false;
    for (std::int64_t column = strip.first_column; column < strip.end_column; ++column) {
      for (int row = 0; row < 2; ++row) {
        const DocumentDrawing& cell = drawing(code_at(column, row));
        if (cell.placed()) {
          (void)form_index(cell);
          any_placed = true;
          continue;
        }
        const CellOrigin origin = cell_origin(strip.first_column, column, row);
        cairo_set_source_surface(cr, cell.recording, origin.x, origin.y);
        cairo_paint(cr);
      }
    }
    std::optional<PlacedStrip> placed;
    if (any_placed) placed = PlacedStrip{device_to_user_matrix(cr), strip.first_column, strip.end_column};
    cairo_restore(cr);
    return placed;
  }

  const CodeRows& columns_;
  const DrawingSource& drawing_of_;
  const CellDrawing cells_;
  DrawingRecordings& recordings_;
  std::unordered_map<std::int32_t, DocumentDrawing> by_code_;
  std::vector<std::shared_ptr<const DrawingForm>> forms_;
  std::unordered_map<const DrawingForm*, std::size_t> form_index_;
};

// Writes the forms placed into `update`: each form's objects under new numbers; the numbers of the forms
// themselves, in the order of `forms`.
std::vector<std::int64_t> write_forms(PdfUpdate& update,
                                      const std::vector<std::shared_ptr<const DrawingForm>>& forms) {
  std::vector<std::int64_t> numbers;
  for (const std::shared_ptr<const DrawingForm>& form : forms) {
    std::vector<std::int64_t> objects;
    for (std::size_t i = 0; i < form->objects.size(); ++i) objects.push_back(update.new_object());
    numbers.push_back(objects.front());
    std::string body;
    for (std::size_t i = 0; i < form->objects.size(); ++i) {
      const FormObject& object = form->objects[i];
      body.clear();
      std::size_t from = 0;
      for (const FormObject::Link& link : object.links) {
        body.append(object.body, from, link.span.at - from);
        body += std::to_string(objects[link.target]) + " 0 R";
        from = link.span.at + link.span.length;
      }
      body.append(object.body, from);
      update.write_object(objects[i], body);
    }
  }
  return numbers;
}

// Writes `page` again with the cells the writer places: their content (before cairo's, each cell in a
// state of its own, so that the order of the two does not matter where nothing overlaps), the forms in its
// resources, and both in its page object.
void write_placed_page(PdfUpdate& update, const PlacedPage& page, PageDrawer& drawer,
                       const std::vector<std::int64_t>& form_numbers, const std::filesystem::path& out) {
  std::string content = "q\n1 0 0 -1 0 ";
  append_cairo_number(content, page.height_points);
  content += " cm\n";
  std::vector<std::int64_t> shown;  // the forms on the page, once each
  CairoMatrixTexts matrices;
  for (const PlacedStrip& placed : page.strips) {
    for (std::int64_t column = placed.first_column; column < placed.end_column; ++column) {
      for (int row = 0; row < 2; ++row) {
        const DocumentDrawing& cell = drawer.drawing(drawer.code_at(column, row));
        if (!cell.placed()) continue;
        const std::int64_t form = form_numbers[drawer.form_index(cell)];
        if (std::find(shown.begin(), shown.end(), form) == shown.end()) shown.push_back(form);
        const CellOrigin origin = cell_origin(placed.first_column, column, row);
        content += "q\n";
        matrices.append(content, cell_placement(placed.device_to_user, origin.x, origin.y));
        content += " cm\n/x" + std::to_string(form) + " Do\nQ\n";
      }
    }
  }
  content += "Q\n";
  const std::string stream = deflated(content);
  const std::int64_t content_number = update.new_object();
  update.write_object(content_number, "<< /Length " + std::to_string(stream.size()) +
                                          " /Filter /FlateDecode >>\nstream\n" + stream + "\nendstream");

  std::string names;
  for (const std::int64_t form : shown)
    names += " /x" + std::to_string(form) + " " + std::to_string(form) + " 0 R";
  std::string resources = page.cairo.resources_value;
  if (const std::optional<pdf::Span> xobjects = pdf::entry_in(resources, "/XObject")) {
    const std::optional<std::size_t> end = pdf::dictionary_end(text_of(resources, *xobjects));
    if (!end) unreadable(out, UNREADABLE_RESOURCES_TEXT);
    resources.insert(xobjects->at + *end, names + " ");
  } else {
    const std::optional<std::size_t> end = pdf::dictionary_end(resources);
    if (!end) unreadable(out, UNREADABLE_RESOURCES_TEXT);
    resources.insert(*end, "   /XObject <<" + names + " >>\n");
  }
  update.write_object(page.cairo.resources, resources);

  std::string page_value = page.cairo.page_value;
  const std::optional<pdf::Span> contents = pdf::entry_in(page_value, "/Contents");
  if (!contents || !pdf::reference_value(text_of(page_value, *contents))) {
    unreadable(out, UNREADABLE_PAGE_TEXT);
  }
  page_value.replace(
      contents->at, contents->length,
      "[ " + std::to_string(content_number) + " 0 R " + std::string(text_of(page_value, *contents)) + " ]");
  update.write_object(page.cairo.page, page_value);
}

// Appends the update to cairo's file of `cairo_size` bytes, which ends with `tail`: the forms placed, and the
// pages again with their cells. The stop request is looked at before each page.
void write_update(std::string_view tail, std::int64_t cairo_size, PageDrawer& drawer,
                  const std::vector<PlacedPage>& placed_pages, const std::stop_token& stop,
                  const std::filesystem::path& out, AtomicFile& file) {
  const std::optional<PdfTail> read = read_pdf_tail(tail);
  if (!read) unreadable(out, NO_CATALOG_TEXT);
  PdfUpdate update(*read, cairo_size, [&file](std::string_view bytes) { file.write(bytes); });
  const std::vector<std::int64_t> form_numbers = write_forms(update, drawer.forms());
  for (const PlacedPage& page : placed_pages) {
    if (stop.stop_requested()) throw GenerationStopped();
    write_placed_page(update, page, drawer, form_numbers, out);
  }
  update.finish();
}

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
    throw GeneralFailure(columns_mismatch_text(layout.length, columns.row1.size(), columns.row2.size()));
  }
  (void)print_font_face();  // a missing font fails before any file is made
  if (stop.stop_requested()) throw GenerationStopped();

  AtomicFile file(out, FileContent::binary);
  PdfStream stream{file, nullptr, false};
  DrawingRecordings& recordings = thread_recordings();
  recordings.trim(KEPT_RECORDINGS);
  PageDrawer drawer(columns, job.drawing_of, job.cells, recordings);
  drawer.look_up_drawings(std::hash<std::thread::id>()(std::this_thread::get_id()), stop);
  std::vector<PlacedPage> placed_pages;
  {
    PdfSurface pdf(stream, paper);
    const std::string title = path_text(out.stem());
    cairo_pdf_surface_set_metadata(pdf.surface(), CAIRO_PDF_METADATA_TITLE, title.c_str());
    const std::int64_t pages = plan.page_count();
    for (std::int64_t index = 0; index < pages; ++index) {
      if (stop.stop_requested()) throw GenerationStopped();
      const PrintPage page = plan.page(index);
      const double height_points = page.height_mm * POINTS_PER_MM;
      cairo_pdf_surface_set_size(pdf.surface(), page.width_mm * POINTS_PER_MM, height_points);
      std::vector<PlacedStrip> strips = drawer.draw(pdf.cr(), page);
      const std::string written = pdf.show_page(out);
      if (!strips.empty()) {
        const std::optional<CairoPage> cairo_page = read_cairo_page(written);
        if (!cairo_page) unreadable(out, UNREADABLE_PAGE_TEXT);
        placed_pages.push_back({*cairo_page, height_points, std::move(strips)});
      }
      if (job.progress) job.progress(index + 1, pages);
    }
    const std::string tail = pdf.finish(out);  // before stream.written is read: cairo writes its end here
    write_update(tail, stream.written, drawer, placed_pages, stop, out, file);
  }
  file.commit();
}

}  // namespace tape::print
