// make_code_pages: writes the code pages im1.html .. imN.html that the programs read from code_ims. Each page
// holds one inline svg drawing the ArUco marker (DICT_6X6_1000) whose id is the code number.
//
// Every number in the drawing is one the code image pipeline rescales (40 .. 320, 400, 420) or 0: a number
// outside that table would keep its page size and overflow the printed grid cell.

#include <CLI/CLI.hpp>
#include <charconv>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <opencv2/aruco.hpp>
#include <opencv2/core.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr int MARKER_BITS = 6;  // inner cells per side of a DICT_6X6 marker
constexpr int CELL = 40;        // one cell of the drawing, the pipeline's unit
constexpr int MAX_COUNT = 999;  // DICT_6X6_1000 holds ids 0..999, and code numbers start at 1
constexpr int DEFAULT_COUNT = 999;

constexpr std::string_view USAGE =
    "usage: make_code_pages DIR [--count N]\n"
    "\n"
    "Writes im1.html .. imN.html into DIR (created if missing): one inline svg per page drawing the\n"
    "DICT_6X6_1000 ArUco marker whose id is the code number.\n"
    "\n"
    "  --count N   how many pages, 1 to 999 (default 999)\n"
    "  --help      print this text and exit\n";

struct Options {
  fs::path dir;
  int count = DEFAULT_COUNT;
};

// A bad command line; main prints the message and the usage and exits with 2.
struct UsageError {
  std::string message;
};

int parse_count(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    throw UsageError{"--count needs a whole number, got \"" + std::string(text) + "\""};
  }
  if (value < 1 || value > MAX_COUNT) {
    throw UsageError{"--count " + std::string(text) +
                     " is out of range: DICT_6X6_1000 has markers for code numbers 1 to 999 only"};
  }
  return value;
}

// nullopt when --help was asked for.
std::optional<Options> parse_arguments(int argc, char** argv) {
  bool help = false;
  std::string dir, count;
  CLI::App app{"make_code_pages"};
  app.set_help_flag();
  app.add_flag("-h,--help", help);
  app.add_option("DIR", dir);
  CLI::Option* count_option = app.add_option("--count", count);
  // Words it does not know are kept, so that the message can say what they are.
  app.allow_extras();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ArgumentMismatch&) {
    throw UsageError{"--count needs a value"};
  } catch (const CLI::ParseError& e) {
    throw UsageError{e.what()};
  }
  if (help) return std::nullopt;
  for (const std::string& extra : app.remaining()) {
    throw UsageError{extra.starts_with('-') ? "unknown option " + extra : "more than one folder given"};
  }
  if (app.count("DIR") == 0) throw UsageError{"no folder given"};
  Options options;
  options.dir = fs::path(std::u8string(dir.begin(), dir.end()));
  if (*count_option) options.count = parse_count(count);
  return options;
}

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
    throw std::runtime_error("cannot write " + path.string());
  }
}

void make_pages(const Options& options) {
  fs::create_directories(options.dir);
  const cv::Ptr<cv::aruco::Dictionary> dictionary =
      cv::aruco::getPredefinedDictionary(cv::aruco::DICT_6X6_1000);
  for (int id = 1; id <= options.count; ++id) {
    const cv::Mat bits =
        cv::aruco::Dictionary::getBitsFromByteList(dictionary->bytesList.row(id), MARKER_BITS);
    write_file(options.dir / ("im" + std::to_string(id) + ".html"), page_html(id, bits));
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Options> options;
  try {
    options = parse_arguments(argc, argv);
  } catch (const UsageError& error) {
    std::cerr << "make_code_pages: " << error.message << "\n\n" << USAGE;
    return 2;
  }
  if (!options) {
    std::cout << USAGE;
    return 0;
  }
  try {
    make_pages(*options);
  } catch (const std::exception& error) {
    std::cerr << "make_code_pages: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
