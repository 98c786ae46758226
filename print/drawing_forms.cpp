#include "drawing_forms.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>

#include "cell_placement.h"
#include "drawing_text.h"
#include "failures.h"
#include "flate.h"
#include "pdf_numbers.h"
#include "pdf_update.h"
#include "print_geometry.h"
#include "svg_drawing.h"

namespace tape::print {

namespace {

// Drawings kept in the process: every drawing of the largest code book (700) and more, some kB each.
constexpr std::size_t KEPT_DRAWINGS = 1024;
// The most a scratch page's content may hold: one form drawn, and nothing else.
constexpr std::size_t SCRATCH_CONTENT_LIMIT = 4096;

struct RecordingDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Recording = std::unique_ptr<cairo_surface_t, RecordingDeleter>;

// One drawing's place in the cache: its form once made, and until then the recording a pre-check made.
struct Entry {
  std::mutex mutex;
  // Guarded by mutex.
  std::shared_ptr<const DrawingForm> form;
  Recording recording;
};

class DrawingCache {
 public:
  // The entry of `markup`, made when there is none; every entry is forgotten first when the cache is full.
  std::shared_ptr<Entry> entry(const std::string& markup) {
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(markup);
    if (found != entries_.end()) return found->second;
    if (entries_.size() >= KEPT_DRAWINGS) entries_.clear();
    return entries_.emplace(markup, std::make_shared<Entry>()).first->second;
  }

  // The entry of `markup` when there is one.
  std::shared_ptr<Entry> find(const std::string& markup) {
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(markup);
    return found == entries_.end() ? nullptr : found->second;
  }

 private:
  std::mutex mutex_;
  // Guarded by mutex_.
  std::unordered_map<std::string, std::shared_ptr<Entry>> entries_;
};

DrawingCache& cache() {
  static DrawingCache the_cache;
  return the_cache;
}

Recording record(std::int32_t code, const std::string& markup) {
  try {
    return Recording(record_svg_drawing(markup));
  } catch (const GeneralFailure& refused) {
    throw GeneralFailure(drawing_failure_text(code, refused.what()));
  }
}

cairo_status_t append_to(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// A PDF of one page that shows `recording` as a cell shows it, scaled from mm to points at the page's corner;
// `placement` is then the matrix its page gives the drawing.
std::string scratch_pdf(std::int32_t code, cairo_surface_t* recording, cairo_matrix_t& placement,
                        double& page_height) {
  cairo_rectangle_t box{};
  cairo_recording_surface_get_extents(recording, &box);
  std::string bytes;
  cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(append_to, &bytes, box.width * POINTS_PER_MM,
                                                             box.height * POINTS_PER_MM);
  page_height = box.height * POINTS_PER_MM;
  cairo_t* cr = cairo_create(pdf);
  cairo_scale(cr, POINTS_PER_MM, POINTS_PER_MM);
  placement = cell_placement(device_to_user_matrix(cr), 0, 0);
  cairo_set_source_surface(cr, recording, 0, 0);
  cairo_paint(cr);
  cairo_show_page(cr);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_finish(pdf);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(pdf);
  cairo_surface_destroy(pdf);
  if (status != CAIRO_STATUS_SUCCESS) {
    throw GeneralFailure(
        drawing_failure_text(code, drawing_library_text("cairo", cairo_status_to_string(status))));
  }
  return bytes;
}

// The object `number` of `file`, read with `offsets`.
std::optional<pdf::Object> object_of(std::string_view file, const pdf::ObjectOffsets& offsets,
                                     std::int64_t number) {
  const auto found = offsets.find(number);
  if (found == offsets.end()) return std::nullopt;
  return pdf::object_at(file, found->second, &offsets);
}

std::string_view text_of(std::string_view file, pdf::Span span) { return file.substr(span.at, span.length); }

// The object named by `key` in the dictionary `value` of `file`.
std::optional<pdf::Object> referred(std::string_view file, const pdf::ObjectOffsets& offsets,
                                    std::string_view value, std::string_view key) {
  const std::optional<pdf::Span> entry = pdf::entry_in(value, key);
  if (!entry) return std::nullopt;
  const std::optional<std::int64_t> number = pdf::reference_value(value.substr(entry->at, entry->length));
  if (!number) return std::nullopt;
  return object_of(file, offsets, *number);
}

// The one form that the scratch page draws, and nothing else on it, with the matrix `placement`; nullopt when
// the page is anything else.
std::optional<std::int64_t> the_pages_form(std::string_view file, const pdf::ObjectOffsets& offsets,
                                           const cairo_matrix_t& placement, double page_height) {
  const std::optional<PdfTail> tail = read_pdf_tail(file);
  if (!tail) return std::nullopt;
  const std::optional<pdf::Object> catalog = object_of(file, offsets, tail->root);
  if (!catalog) return std::nullopt;
  const std::optional<pdf::Object> pages = referred(file, offsets, text_of(file, catalog->value), "/Pages");
  if (!pages) return std::nullopt;
  const std::string_view pages_value = text_of(file, pages->value);
  const std::optional<pdf::Span> kids = pdf::entry_in(pages_value, "/Kids");
  if (!kids) return std::nullopt;
  const std::vector<pdf::Reference> page_list =
      pdf::references_in(pages_value.substr(kids->at, kids->length));
  if (page_list.size() != 1) return std::nullopt;
  const std::optional<pdf::Object> page = object_of(file, offsets, page_list.front().number);
  if (!page) return std::nullopt;
  const std::string_view page_value = text_of(file, page->value);
  const std::optional<pdf::Object> resources = referred(file, offsets, page_value, "/Resources");
  const std::optional<pdf::Object> content = referred(file, offsets, page_value, "/Contents");
  if (!resources || !content || !content->has_stream) return std::nullopt;
  const std::string_view resources_value = text_of(file, resources->value);
  const std::optional<pdf::Span> xobjects = pdf::entry_in(resources_value, "/XObject");
  if (!xobjects) return std::nullopt;
  const std::vector<pdf::Reference> forms =
      pdf::references_in(resources_value.substr(xobjects->at, xobjects->length));
  if (forms.size() != 1) return std::nullopt;
  const std::int64_t form = forms.front().number;

  // The page's content, exactly as cairo writes one cell's drawing.
  const std::optional<std::string> drawn = inflated(text_of(file, content->stream), SCRATCH_CONTENT_LIMIT);
  std::string expected = "1 0 0 -1 0 ";
  append_cairo_number(expected, page_height);
  expected += " cm\nq\nq\n";
  append_cairo_matrix(expected, placement);
  expected += " cm\n/a0 gs /x" + std::to_string(form) + " Do\nQ\nQ\n";
  if (!drawn || *drawn != expected) return std::nullopt;

  const std::optional<pdf::Object> form_object = object_of(file, offsets, form);
  if (!form_object || !form_object->has_stream) return std::nullopt;
  const std::string_view form_value = text_of(file, form_object->value);
  const std::optional<pdf::Span> subtype = pdf::entry_in(form_value, "/Subtype");
  if (!subtype || text_of(form_value, *subtype) != "/Form") return std::nullopt;
  return form;
}

// The form `form` of `file` with every object it uses, the form first.
std::optional<DrawingForm> copy_of_form(std::string_view file, const pdf::ObjectOffsets& offsets,
                                        std::int64_t form) {
  std::map<std::int64_t, std::size_t> index{{form, 0}};
  std::deque<std::int64_t> queue{form};
  std::vector<pdf::Object> objects;
  while (!queue.empty()) {
    const std::optional<pdf::Object> object = object_of(file, offsets, queue.front());
    queue.pop_front();
    if (!object) return std::nullopt;
    objects.push_back(*object);
    for (const pdf::Reference& reference : pdf::references_in(text_of(file, object->value))) {
      if (index.emplace(reference.number, index.size()).second) queue.push_back(reference.number);
    }
  }
  DrawingForm copy;
  for (const pdf::Object& object : objects) {
    FormObject& out = copy.objects.emplace_back();
    // From the value to the end of its stream, or of the value.
    const std::size_t end =
        object.has_stream ? object.stream.at + object.stream.length : object.value.at + object.value.length;
    out.body = std::string(file.substr(object.value.at, end - object.value.at));
    if (object.has_stream) out.body += "\nendstream";
    for (const pdf::Reference& reference : pdf::references_in(text_of(file, object.value))) {
      out.links.push_back({reference.span, index.at(reference.number)});
    }
  }
  return copy;
}

std::shared_ptr<const DrawingForm> make_form(std::int32_t code, cairo_surface_t* recording) {
  cairo_matrix_t placement;
  double page_height = 0;
  const std::string file = scratch_pdf(code, recording, placement, page_height);
  const pdf::ObjectOffsets offsets = pdf::object_offsets(file);
  std::optional<DrawingForm> form;
  if (const std::optional<std::int64_t> number = the_pages_form(file, offsets, placement, page_height)) {
    form = copy_of_form(file, offsets, *number);
  }
  return std::make_shared<const DrawingForm>(form.value_or(DrawingForm{}));
}

}  // namespace

std::shared_ptr<const DrawingForm> drawing_form(std::int32_t code, const std::string& markup) {
  const std::shared_ptr<Entry> entry = cache().entry(markup);
  const std::lock_guard lock(entry->mutex);
  if (entry->form) return entry->form;
  Recording recording = std::move(entry->recording);
  if (!recording) recording = record(code, markup);
  entry->form = make_form(code, recording.get());
  return entry->form;
}

std::optional<std::string> drawing_refusal(const std::string& markup) {
  if (const std::shared_ptr<Entry> known = cache().find(markup)) {
    const std::lock_guard lock(known->mutex);
    if (known->form || known->recording) return std::nullopt;
  }
  Recording recording;
  try {
    recording = Recording(record_svg_drawing(markup));
  } catch (const GeneralFailure& refused) {
    return refused.what();
  }
  const std::shared_ptr<Entry> entry = cache().entry(markup);
  const std::lock_guard lock(entry->mutex);
  if (!entry->form && !entry->recording) entry->recording = std::move(recording);
  return std::nullopt;
}

}  // namespace tape::print
