// tape_locate: finds which stretch of a tape a photo or screenshot shows. It reads the columns of markers in
// the image, places the run of columns in the tape's code book and prints the left-most column read.

#include <CLI/CLI.hpp>
#include <exception>
#include <filesystem>
#include <iostream>
#include <opencv2/imgcodecs.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "failures.h"
#include "metres_parsing.h"
#include "new_tape_generation.h"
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
  bool help = false;
  std::string image, book_end;
  CLI::App app{"tape_locate"};
  app.set_help_flag();
  app.add_flag("-h,--help", help);
  app.add_option("IMAGE", image);
  CLI::Option* new_option = app.add_flag("--new");
  CLI::Option* book_end_option = app.add_option("--book-end", book_end);
  // Words it does not know are kept, so that the message can say what they are.
  app.allow_extras();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ArgumentMismatch& e) {
    throw UsageError{new_option->count() > 1 || book_end_option->count() > 1
                         ? "give one of --new and --book-end, once"
                         : "--book-end needs a value"};
  } catch (const CLI::ParseError& e) {
    throw UsageError{e.what()};
  }
  if (help) return std::nullopt;
  for (const std::string& extra : app.remaining()) {
    throw UsageError{extra.starts_with('-') ? "unknown option " + extra : "more than one image given"};
  }
  if (app.count("IMAGE") == 0) throw UsageError{"no image given"};
  if (new_option->count() + book_end_option->count() > 1)
    throw UsageError{"give one of --new and --book-end, once"};
  Options options;
  options.image = std::filesystem::path(std::u8string(image.begin(), image.end()));
  if (*new_option) {
    options.book_size = tape::new_tape::NEW_TAPE_BOOK_SIZE;
  } else if (*book_end_option) {
    options.book_size = book_size_for(book_end);
  } else {
    throw UsageError{"say which code book: --new or --book-end METRES"};
  }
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
