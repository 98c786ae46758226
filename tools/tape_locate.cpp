// tape_locate: finds which stretch of a tape a photo or screenshot shows. It reads the columns of markers in
// the image, places the run of columns in the tape's code book and prints the left-most column read.

#include <exception>
#include <filesystem>
#include <iostream>
#include <opencv2/imgcodecs.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "failures.h"
#include "metres_parsing.h"
#include "number_text.h"
#include "tape_arithmetic.h"
#include "tape_reading.h"

namespace {

constexpr int EXIT_NOT_LOCATED = 1;
constexpr int EXIT_USAGE = 2;
// DICT_6X6_1000 has markers for code numbers up to 999, so no printed tape has a larger book.
constexpr std::int64_t MAX_PRINTABLE_BOOK = 999;

constexpr std::string_view USAGE =
    "usage: tape_locate IMAGE (--new | --book-end METRES)\n"
    "\n"
    "Finds which stretch of a code tape IMAGE (a photo or screenshot of at least two neighbouring columns)\n"
    "shows, and prints the left-most column it read, its position in centimetres from the tape's zero, and "
    "how\n"
    "many columns agreed with the code book.\n"
    "\n"
    "  --new              the tape is a new tape (the 700-code book)\n"
    "  --book-end METRES  the tape is an old tape, or a sub-tape of one, whose parent ends at METRES\n"
    "  --help             print this text and exit\n"
    "\n"
    "Exit status: 0 located; 1 not located (unreadable image, too few columns, or columns that contradict "
    "the\n"
    "code book); 2 a command line it cannot understand.\n";

struct Options {
  std::filesystem::path image;
  std::int64_t book_size = 0;
};

struct UsageError {
  std::string message;
};

std::int64_t book_size_for(std::string_view metres_text) {
  double metres = 0;
  try {
    metres = tape::parse_metres(metres_text);
  } catch (const tape::InvalidInput&) {
    throw UsageError{"--book-end needs a number of metres, got \"" + std::string(metres_text) + "\""};
  }
  if (!(metres > 0)) throw UsageError{"--book-end needs a tape end above 0 m"};
  std::int64_t size = 0;
  try {
    size = tape::codebook_size_for_end(metres);
  } catch (const tape::GeneralFailure&) {
    throw UsageError{"--book-end " + std::string(metres_text) + " is beyond any tape"};
  }
  if (size > MAX_PRINTABLE_BOOK) {
    throw UsageError{"a tape ending at " + std::string(metres_text) + " m needs " + std::to_string(size) +
                     " codes; markers exist for 999 only"};
  }
  return size;
}

// nullopt when --help was asked for.
std::optional<Options> parse_arguments(int argc, char** argv) {
  Options options;
  bool have_image = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return std::nullopt;
    if (arg == "--new" || arg == "--book-end") {
      if (options.book_size != 0) throw UsageError{"give one of --new and --book-end, once"};
      if (arg == "--new") {
        options.book_size = tape::NEW_TAPE_BOOK_SIZE;
      } else {
        if (i + 1 >= argc) throw UsageError{"--book-end needs a value"};
        options.book_size = book_size_for(argv[++i]);
      }
    } else if (arg.starts_with('-')) {
      throw UsageError{"unknown option " + std::string(arg)};
    } else if (have_image) {
      throw UsageError{"more than one image given"};
    } else {
      options.image = std::filesystem::path(std::u8string(arg.begin(), arg.end()));
      have_image = true;
    }
  }
  if (!have_image) throw UsageError{"no image given"};
  if (options.book_size == 0) throw UsageError{"say which code book: --new or --book-end METRES"};
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Options> options;
  try {
    options = parse_arguments(argc, argv);
  } catch (const UsageError& e) {
    std::cerr << "tape_locate: " << e.message << "\n\n" << USAGE;
    return EXIT_USAGE;
  }
  if (!options) {
    std::cout << USAGE;
    return 0;
  }
  try {
    const cv::Mat image = cv::imread(options->image.string(), cv::IMREAD_GRAYSCALE);
    if (image.empty()) {
      throw tape::reading::ReadingFailure("cannot read " + options->image.string() + " as an image");
    }
    const auto columns = tape::reading::group_columns(tape::reading::detect_markers_any_scale(image));
    const auto book = tape::build_code_rows(static_cast<std::int32_t>(options->book_size));
    const tape::reading::Location found = tape::reading::locate(columns, book);
    std::cout << "left-most column: " << found.first_column << '\n'
              << "position: " << tape::COLUMN_CM * found.first_column << " cm ("
              << tape::fixed_text(static_cast<double>(tape::COLUMN_CM * found.first_column) / tape::m2cm, 2)
              << " m)\n"
              << "columns agreed: " << found.columns_agreed << '\n';
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "tape_locate: " << e.what() << '\n';
    return EXIT_NOT_LOCATED;
  }
}
