// make_code_pages: writes the code pages im1.html .. imN.html that the programs read from code_ims. Each page
// holds one inline svg drawing the ArUco marker (DICT_6X6_1000) whose id is the code number.
//
// Every number in the drawing is one the code image pipeline rescales (40 .. 320, 400, 420) or 0: a number
// outside that table would keep its page size and overflow the printed grid cell.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <opencv2/aruco.hpp>
#include <opencv2/core.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "command_line_usage.h"
#include "tools_text.h"

namespace {

namespace fs = std::filesystem;

constexpr int MARKER_BITS = 6;  // inner cells per side of a DICT_6X6 marker
constexpr int CELL = 40;        // one cell of the drawing, the pipeline's unit
constexpr int MAX_COUNT = 999;  // DICT_6X6_1000 holds ids 0..999, and code numbers start at 1
constexpr int DEFAULT_COUNT = 999;

struct Options {
  std::string dir;
  int count = DEFAULT_COUNT;
};

void append_rect(std::string& out, int x, int y, int width, int height, std::string_view fill) {
  out += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
         std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" fill=\"";
  out += fill;
  out += "\"/>\n";
}

// `bits` is the 6x6 CV_8UC1 matrix of the marker, 1 for a white cell (drawMarker paints 1 as 255).
std::string page_html(int id, const cv::Mat& bits) {
  const std::string number = std::to_string(id);
  std::string out;
  out.reserve(2048);
  out +=
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"UTF-8\">\n"
      "<title>Code " +
      number +
      "</title>\n"
      "</head>\n"
      "<body>\n"
      "<svg width=\"400\" height=\"400\" viewBox=\"0 0 400 400\" xmlns=\"http://www.w3.org/2000/svg\">\n";
  // Border and black bits in one piece; the white bits are cut out of it below.
  append_rect(out, CELL, CELL, (MARKER_BITS + 2) * CELL, (MARKER_BITS + 2) * CELL, "black");
  for (int row = 0; row < MARKER_BITS; ++row) {
    const unsigned char* line = bits.ptr<unsigned char>(row);
    for (int col = 0; col < MARKER_BITS;) {
      if (line[col] == 0) {
        ++col;
        continue;
      }
      const int first = col;
      while (col < MARKER_BITS && line[col] != 0) ++col;
      append_rect(out, (first + 2) * CELL, (row + 2) * CELL, (col - first) * CELL, CELL, "white");
    }
  }
  out += "<text x=\"200\" y=\"400\" font-size=\"40\" text-anchor=\"middle\" fill=\"black\">" + number +
         "</text>\n"
         "</svg>\n"
         "</body>\n"
         "</html>\n";
  return out;
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file) file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (file) file.close();
  if (!file) {
    throw std::runtime_error(tape::tools::cannot_write_page_text(path.string()));
  }
}

void make_pages(const Options& options) {
  const fs::path dir(std::u8string(options.dir.begin(), options.dir.end()));
  fs::create_directories(dir);
  const cv::Ptr<cv::aruco::Dictionary> dictionary =
      cv::aruco::getPredefinedDictionary(cv::aruco::DICT_6X6_1000);
  for (int id = 1; id <= options.count; ++id) {
    const cv::Mat bits =
        cv::aruco::Dictionary::getBitsFromByteList(dictionary->bytesList.row(id), MARKER_BITS);
    write_file(dir / ("im" + std::to_string(id) + ".html"), page_html(id, bits));
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  CLI::App app{tape::tools::CODE_PAGES_DESCRIPTION, tape::tools::CODE_PAGES_PROGRAM};
  tape::speak_chinese(app, {tape::tools::CODE_PAGES_PROGRAM, tape::tools::CODE_PAGES_USAGE, {}});
  app.add_option("DIR", options.dir, tape::tools::CODE_PAGES_DIR_TEXT)->required()->type_name("");
  app.add_option("--count", options.count, tape::tools::CODE_PAGES_COUNT_TEXT)
      ->transform(tape::decimal_whole_number(1, MAX_COUNT))
      ->type_name("N")
      ->capture_default_str();
  // CLI11 takes the words in reverse order.
  std::vector<std::string> words =
      tape::values_kept_as_values(app, std::vector<std::string>(argv + 1, argv + argc));
  std::reverse(words.begin(), words.end());
  try {
    app.parse(words);
  } catch (const CLI::ParseError& e) {
    return tape::exit_on_parse_error(app, e, std::cout, std::cerr);
  }
  try {
    make_pages(options);
  } catch (const std::exception& error) {
    std::cerr << tape::tools::tool_failure_text(tape::tools::CODE_PAGES_PROGRAM, error.what()) << '\n';
    return 1;
  }
  return 0;
}
