// tape_locate: finds which stretch of a tape a photo or screenshot shows, through the reading library: the
// columns read, placed in every code book (or the one of the tape named), and the columns between them that
// could not be read.

#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "failures.h"
#include "file_system.h"
#include "metres_parsing.h"
#include "number_text.h"
#include "photo_file.h"
#include "tape_arithmetic.h"

namespace {

constexpr int EXIT_NOT_LOCATED = 1;
constexpr int EXIT_USAGE = 2;

constexpr std::string_view USAGE =
    "usage: tape_locate IMAGE [--new | --parent START END]\n"
    "\n"
    "Finds which stretch of a code tape IMAGE (a photo or screenshot of at least two neighbouring columns)\n"
    "shows: the code book, the first and last column read with the metres where they begin, and the columns\n"
    "between them that could not be read. Without an option every code book the programs make is searched.\n"
    "\n"
    "  --new               the tape is a new tape (the 700-code book)\n"
    "  --parent START END  the tape is an old tape, or a sub-tape of one, whose parent runs from START to "
    "END m\n"
    "  --help              print this text and exit\n"
    "\n"
    "Exit status: 0 located; 1 not located (unreadable image, too few columns, or not exactly one place "
    "fits);\n"
    "2 a command line it cannot understand.\n";

struct Options {
  std::string image;
  tape::reading::TapeHint hint;
};

struct UsageError {
  std::string message;
};

double metres_of(const std::string& text) {
  try {
    return tape::parse_metres(text);
  } catch (const tape::InvalidInput&) {
    throw UsageError{"--parent needs two numbers of metres, got \"" + text + "\""};
  }
}

// nullopt when --help was asked for.
std::optional<Options> parse_arguments(int argc, char** argv) {
  bool help = false;
  std::string image;
  std::vector<std::string> parent;
  CLI::App app{"tape_locate"};
  app.set_help_flag();
  app.add_flag("-h,--help", help);
  app.add_option("IMAGE", image);
  CLI::Option* new_option = app.add_flag("--new");
  CLI::Option* parent_option = app.add_option("--parent", parent)->expected(2);
  // Words it does not know are kept, so that the message can say what they are.
  app.allow_extras();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    throw UsageError{parent_option->count() > 0 ? "--parent needs START and END" : e.what()};
  }
  if (help) return std::nullopt;
  for (const std::string& extra : app.remaining()) {
    throw UsageError{extra.starts_with('-') ? "unknown option " + extra : "more than one image given"};
  }
  if (app.count("IMAGE") == 0) throw UsageError{"no image given"};
  // count() is how often a flag was given, and how many values an option received.
  if (new_option->count() > 1 || parent.size() > 2 || (*new_option && *parent_option)) {
    throw UsageError{"give one of --new and --parent, once"};
  }
  Options options{image, {}};
  if (*new_option) options.hint = tape::reading::TapeHint::new_tape();
  if (*parent_option)
    options.hint = tape::reading::TapeHint::parent(metres_of(parent[0]), metres_of(parent[1]));
  return options;
}

std::string column_text(std::int64_t column) {
  return std::to_string(column) + "（" +
         tape::fixed_text(static_cast<double>(tape::COLUMN_CM * column) / tape::m2cm, 2) + " m）";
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
    const auto found = tape::reading::locate_photo_file(tape::path_from_utf8(options->image), options->hint);
    const tape::reading::TapePlace& place = found.place;
    std::cout << "码本: " << place.book_size;
    if (place.new_tape) {
      std::cout << "（新码带）\n";
    } else {
      std::cout << "（旧码带，母码带终点 " << tape::fixed_text(place.parent_end_min, 2) << "–"
                << tape::fixed_text(place.parent_end_max, 2) << " m）\n";
    }
    std::cout << "首列: " << column_text(place.first_column) << '\n'
              << "末列: " << column_text(place.last_column) << '\n'
              << "读出的列: " << found.photo.columns.size() << '\n'
              << "未读出的列:";
    if (place.unread_columns.empty()) std::cout << " 无";
    for (const std::int64_t column : place.unread_columns) std::cout << ' ' << column;
    std::cout << '\n';
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "tape_locate: " << e.what() << '\n';
    return EXIT_NOT_LOCATED;
  }
}
