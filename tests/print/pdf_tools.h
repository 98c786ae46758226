// Test support: looking into PDF files with poppler-utils (pdfinfo, pdffonts, pdftoppm) as a printer would
// see them. Helpers throw std::runtime_error with the tool's output when a tool fails.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tape::print_testing {

// Whether /usr/bin/<name> can be run.
[[nodiscard]] bool have_tool(const std::string& name);

// Runs /usr/bin/<tool> with `args` and returns its standard output.
[[nodiscard]] std::string run_tool(const std::string& tool, const std::vector<std::string>& args);

struct PageSize {
  double width_mm = 0;
  double height_mm = 0;
};

// Every page's size as pdfinfo reports it (in points, converted to mm).
[[nodiscard]] std::vector<PageSize> page_sizes(const std::filesystem::path& pdf);

// pdffonts' table rows: one per font.
struct FontRow {
  std::string name;
  bool embedded = false;
  bool subset = false;
};
[[nodiscard]] std::vector<FontRow> fonts(const std::filesystem::path& pdf);

// Each page (from first_page to last_page, counted from 1, when given) rendered by pdftoppm as an 8-bit grey
// image at `dpi`, written into `folder`; the files in page order.
[[nodiscard]] std::vector<std::filesystem::path> rasterise(const std::filesystem::path& pdf, int dpi,
                                                           const std::filesystem::path& folder,
                                                           int first_page = 0, int last_page = 0);

// An 8-bit grey image read from a binary PGM file: row by row, 0 black.
struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  [[nodiscard]] std::uint8_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * width + x];
  }
};
[[nodiscard]] GreyImage read_pgm(const std::filesystem::path& path);

// How often `text` occurs in the file's bytes.
[[nodiscard]] std::size_t count_in_file(const std::filesystem::path& path, const std::string& text);

}  // namespace tape::print_testing
