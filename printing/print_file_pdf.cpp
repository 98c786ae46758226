#include "print_file_pdf.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "failures.h"
#include "file_system.h"
#include "print_geometry.h"
#include "print_text.h"
#include "printing_text.h"

namespace tape::printing {

namespace {

constexpr double POINTS_PER_INCH = 72;
constexpr double MM_PER_INCH = 25.4;
constexpr double SIZE_TOLERANCE_MM = 0.05;
// What the print files' update asks viewers (tape_pdf.h, print_at_actual_size).
constexpr std::string_view ACTUAL_SIZE_MARK = "/ViewerPreferences << /PrintScaling /None >>";
// Matched, not shown: the dash between a strip's two ends, as stretch_metres_text writes it (print_text.h).
constexpr std::string_view EN_DASH = "\xE2\x80\x93";
// A sheet's head: the page's line stands on its first baseline from the top margin, the rest of the line is
// free for one more.
constexpr double HEAD_LINE_GAP_MM = 4;
// On a roll the page's first line starts ROLL_EDGE_MM below its top: a small line fits above it.
constexpr double ROLL_TOP_LINE_MM = 0.7;

void silence_poppler() {
  static std::once_flag silenced;
  std::call_once(silenced,
                 [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

std::string utf8(const poppler::ustring& text) {
  const poppler::byte_array bytes = text.to_utf8();
  return std::string(bytes.begin(), bytes.end());
}

// The text without white space, so that how poppler spaces words does not matter.
std::string packed(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '\f') out += c;
  }
  return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Centimetres of metres written with two decimals ending just before `end` in `text` ("12.35" -> 1235).
std::optional<std::int64_t> centimetres_before(std::string_view text, std::size_t end) {
  if (end < 4 || !is_digit(text[end - 1]) || !is_digit(text[end - 2]) || text[end - 3] != '.')
    return std::nullopt;
  std::size_t begin = end - 3;
  while (begin > 0 && is_digit(text[begin - 1])) --begin;
  if (begin == end - 3) return std::nullopt;
  std::int64_t value = 0;
  for (std::size_t i = begin; i < end; ++i) {
    if (text[i] != '.') value = value * 10 + (text[i] - '0');
    if (value > 100000000000) return std::nullopt;
  }
  return value;
}

// Centimetres of metres with two decimals starting at `begin`, and where they end.
std::optional<std::pair<std::int64_t, std::size_t>> centimetres_after(std::string_view text,
                                                                      std::size_t begin) {
  std::size_t i = begin;
  std::int64_t value = 0;
  while (i < text.size() && is_digit(text[i])) {
    value = value * 10 + (text[i] - '0');
    if (value > 1000000000) return std::nullopt;
    ++i;
  }
  if (i == begin || i + 2 >= text.size() || text[i] != '.' || !is_digit(text[i + 1]) ||
      !is_digit(text[i + 2]))
    return std::nullopt;
  return std::pair{value * 100 + (text[i + 1] - '0') * 10 + (text[i + 2] - '0'), i + 3};
}

// The stretches the strips of a page name, in centimetres: "0.26–0.52 m" followed by the strip's number
// "2/77", in the packed text.
std::vector<std::pair<std::int64_t, std::int64_t>> strip_stretches(std::string_view text) {
  std::vector<std::pair<std::int64_t, std::int64_t>> stretches;
  for (std::size_t at = text.find(EN_DASH); at != std::string_view::npos; at = text.find(EN_DASH, at + 1)) {
    const std::optional<std::int64_t> from = centimetres_before(text, at);
    const auto to = centimetres_after(text, at + EN_DASH.size());
    if (!from || !to) continue;
    std::size_t i = to->second;
    if (i >= text.size() || text[i] != 'm') continue;
    ++i;
    const std::size_t digits = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    if (i == digits || i >= text.size() || text[i] != '/') continue;
    stretches.emplace_back(*from, to->first);
  }
  return stretches;
}

// A strip's stretch as its line names it, packed: "0.26–0.52m".
std::string metres_stretch(std::int64_t from_cm, std::int64_t to_cm) {
  return packed(print::stretch_metres_text(print::metres_text(from_cm), print::metres_text(to_cm)));
}

[[noreturn]] void refuse(const std::filesystem::path& path, std::string_view why) {
  throw InvalidInput(path_text(path) + " " + std::string(why));
}

bool looks_like_html(std::string_view bytes) {
  std::string head(bytes.substr(0, 512));
  for (char& c : head) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return head.find("<!doctype html") != std::string::npos || head.find("<html") != std::string::npos;
}

std::optional<print::Paper> sheet_of(double width_mm, double height_mm) {
  for (const char* name : {"a4", "a3", "letter"}) {
    const print::Paper paper = print::parse_paper(name);
    if (std::abs(paper.width_mm - width_mm) <= SIZE_TOLERANCE_MM &&
        std::abs(paper.height_mm - height_mm) <= SIZE_TOLERANCE_MM)
      return paper;
  }
  return std::nullopt;
}

double rounded_mm(double mm) { return std::round(mm * 100) / 100; }

}  // namespace

struct PrintFilePdf::Pdf {
  std::string bytes;
  std::unique_ptr<poppler::document> document;
  std::vector<std::unique_ptr<poppler::page>> pages;
  std::vector<print::PrintPage> planned;  // filled once the plan is known
};

PrintFilePdf::PrintFilePdf(std::filesystem::path path, std::unique_ptr<Pdf> pdf, print::Paper paper,
                           bool length_known, DocumentLayout layout)
    : path_(std::move(path)),
      pdf_(std::move(pdf)),
      paper_(std::move(paper)),
      length_known_(length_known),
      layout_(layout),
      plan_(layout_,
            length_known_ || paper_.kind == print::PaperKind::sheet
                ? paper_
                : print::Paper{print::PaperKind::roll, "roll", paper_.width_mm, print::MAX_PAGE_MM}) {}

PrintFilePdf::~PrintFilePdf() = default;

std::unique_ptr<PrintFilePdf> PrintFilePdf::open(const std::filesystem::path& path) {
  silence_poppler();
  auto pdf = std::make_unique<Pdf>();
  pdf->bytes = read_file(path);
  const std::string_view bytes = pdf->bytes;
  if (!bytes.starts_with("%PDF-"))
    refuse(path, looks_like_html(bytes) ? HTML_NOT_PRINT_FILE_TEXT : NOT_PDF_TEXT);
  pdf->document.reset(
      poppler::document::load_from_raw_data(pdf->bytes.data(), static_cast<int>(pdf->bytes.size())));
  if (!pdf->document || pdf->document->is_locked())
    throw GeneralFailure(unreadable_print_file_text(path_text(path)));
  const int count = pdf->document->pages();
  if (count < 1 || bytes.find(ACTUAL_SIZE_MARK) == std::string_view::npos) refuse(path, OTHER_PDF_TEXT);
  std::vector<std::string> texts;
  std::vector<std::pair<double, double>> sizes;
  for (int i = 0; i < count; ++i) {
    std::unique_ptr<poppler::page> page(pdf->document->create_page(i));
    if (!page) throw GeneralFailure(unreadable_print_file_text(path_text(path)));
    const poppler::rectf box = page->page_rect(poppler::media_box);
    sizes.emplace_back(box.width() / POINTS_PER_INCH * MM_PER_INCH,
                       box.height() / POINTS_PER_INCH * MM_PER_INCH);
    texts.push_back(packed(utf8(page->text())));
    pdf->pages.push_back(std::move(page));
  }

  // The paper, from the first page: a sheet's exact size, or a roll as wide as the pages and as long as all
  // but the last.
  print::Paper paper;
  bool length_known = true;
  if (const std::optional<print::Paper> sheet = sheet_of(sizes[0].first, sizes[0].second)) {
    paper = *sheet;
  } else {
    length_known = count > 1;
    try {
      paper = print::roll_paper(rounded_mm(sizes[0].first),
                                length_known ? rounded_mm(sizes[0].second) : print::MAX_PAGE_MM);
    } catch (const InvalidInput&) {
      refuse(path, OTHER_PDF_TEXT);
    }
  }

  // The document: its first label and its columns, from the stretches of its first and last strips.
  const auto first = strip_stretches(texts.front());
  const auto last = strip_stretches(texts.back());
  if (first.empty() || last.empty()) refuse(path, OTHER_PDF_TEXT);
  std::int64_t from_cm = first.front().first;
  for (const auto& stretch : first) from_cm = std::min(from_cm, stretch.first);
  std::int64_t to_cm = last.front().second;
  for (const auto& stretch : last) to_cm = std::max(to_cm, stretch.second);
  if (to_cm <= from_cm || (to_cm - from_cm) % 2 != 0) refuse(path, OTHER_PDF_TEXT);
  const std::int64_t length = (to_cm - from_cm) / 2;

  // Laid out again, the pages must be these: their number and sizes, the heading's page numbers, the first
  // page's instructions and every strip's stretch. Both of the two ways a kind may end its ticks are tried.
  const std::int64_t by_quotient = last_tick_by_quotient(length);
  for (const std::int64_t last_tick : {last_tick_by_position(length, by_quotient + 1), by_quotient}) {
    std::unique_ptr<PrintFilePdf> file;
    try {
      file.reset(
          new PrintFilePdf(path, nullptr, paper, length_known, DocumentLayout{length, from_cm, last_tick}));
    } catch (const GeneralFailure&) {
      continue;  // no layout of ours: labels too long for the tape
    }
    const print::PrintPlan& plan = file->plan_;
    if (plan.page_count() != count) continue;
    bool same = texts.front().find(packed(print::instruction_phrases().front())) != std::string::npos;
    std::vector<print::PrintPage> planned;
    for (int i = 0; i < count && same; ++i) {
      print::PrintPage page = plan.page(i);
      same = std::abs(page.width_mm - sizes[i].first) <= SIZE_TOLERANCE_MM &&
             std::abs(page.height_mm - sizes[i].second) <= SIZE_TOLERANCE_MM &&
             texts[i].find(packed(print::page_number_text(i + 1, count))) != std::string::npos;
      for (const print::Strip& strip : page.strips) {
        same = same && texts[i].find(metres_stretch(strip.from_cm, strip.to_cm)) != std::string::npos;
      }
      planned.push_back(std::move(page));
    }
    if (!same) continue;
    pdf->planned = std::move(planned);
    file->pdf_ = std::move(pdf);
    return file;
  }
  refuse(path, OTHER_PDF_TEXT);
}

std::int64_t PrintFilePdf::page_count() const { return static_cast<std::int64_t>(pdf_->planned.size()); }

double PrintFilePdf::page_width_mm(std::int64_t page) const {
  return pdf_->planned.at(static_cast<std::size_t>(page)).width_mm;
}

double PrintFilePdf::page_height_mm(std::int64_t page) const {
  return pdf_->planned.at(static_cast<std::size_t>(page)).height_mm;
}

std::vector<Mark> PrintFilePdf::marks(std::int64_t page) const {
  const print::PrintPage& planned = pdf_->planned.at(static_cast<std::size_t>(page));
  std::vector<Mark> marks;
  for (const print::Strip& strip : planned.strips) {
    for (const print::Line& line : strip.cut_marks) marks.push_back({Mark::Kind::cut_mark, line_box(line)});
  }
  for (const print::ScaleCheck& check : planned.scale_checks) {
    marks.push_back({Mark::Kind::scale_bar, line_box(check.bar)});
    for (const print::Line& line : check.end_marks) marks.push_back({Mark::Kind::scale_bar, line_box(line)});
  }
  return marks;
}

print::Box PrintFilePdf::free_head(std::int64_t page) const {
  const print::PrintPage& planned = pdf_->planned.at(static_cast<std::size_t>(page));
  if (paper_.kind == print::PaperKind::roll) {
    // Above the page's first line, across the roll within its text's sides.
    return {print::ROLL_TEXT_SIDE_MM, ROLL_TOP_LINE_MM, planned.width_mm - print::ROLL_TEXT_SIDE_MM,
            print::ROLL_EDGE_MM - 0.3};
  }
  // The rest of the page's line, right of its text.
  const print::Box heading = planned.texts.front().box();
  return {heading.right + HEAD_LINE_GAP_MM, heading.top, planned.width_mm - print::SHEET_MARGIN_MM,
          heading.bottom};
}

GreyImage PrintFilePdf::draw(std::int64_t page, double x_dpi, double y_dpi, int x, int y, int width,
                             int height) const {
  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  renderer.set_paper_color(0xffffffff);
  renderer.set_image_format(poppler::image::format_gray8);
  const poppler::image image = renderer.render_page(pdf_->pages.at(static_cast<std::size_t>(page)).get(),
                                                    x_dpi, y_dpi, x, y, width, height);
  if (!image.is_valid() || image.format() != poppler::image::format_gray8) {
    throw GeneralFailure(undrawable_page_text(path_text(path_), page + 1));
  }
  GreyImage grey;
  grey.width = image.width();
  grey.height = image.height();
  grey.pixels.resize(static_cast<std::size_t>(grey.width) * static_cast<std::size_t>(grey.height));
  for (int row = 0; row < grey.height; ++row) {
    std::memcpy(grey.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(grey.width),
                image.const_data() + static_cast<std::ptrdiff_t>(row) * image.bytes_per_row(),
                static_cast<std::size_t>(grey.width));
  }
  return grey;
}

}  // namespace tape::printing
