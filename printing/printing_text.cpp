#include "printing_text.h"

#include <cmath>

#include "number_text.h"

namespace tape::printing {

namespace {

std::string millimetres(double value) {
  const double tenths = std::round(value * 10) / 10;
  return fixed_text(tenths, tenths == std::round(tenths) ? 0 : 1);
}

}  // namespace

std::string size_name(double width_mm, double length_mm) {
  return millimetres(width_mm) + " × " + millimetres(length_mm) + " mm";
}

std::string paper_name(const print::Paper& paper, bool length_known) {
  if (paper.kind == print::PaperKind::sheet) {
    // As the print-file choice shows them: "A4", "A3", "Letter".
    std::string name = paper.name;
    if (name == "letter") {
      name = "Letter";
    } else {
      for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
    }
    return name + "（" + size_name(paper.width_mm, paper.height_mm) + "）";
  }
  if (!length_known) return "卷纸宽 " + millimetres(paper.width_mm) + " mm";
  return "卷纸 " + size_name(paper.width_mm, paper.height_mm);
}

std::string correction_line(double along, double across) {
  return "已按打印机校准：" + std::string(ALONG_NAME) + " ×" + fixed_text(along, 4) + "，" + ACROSS_NAME +
         " ×" + fixed_text(across, 4);
}

std::string sent_line(std::string_view printer, std::string_view file, std::int64_t pages) {
  return "已交给打印机 " + std::string(printer) + ": " + std::string(file) + "（" + std::to_string(pages) +
         " 页）";
}

}  // namespace tape::printing
