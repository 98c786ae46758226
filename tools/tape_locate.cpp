// tape_locate: finds which stretch of a tape a photo or screenshot shows, through the reading library: the
// columns read, placed in every code book (or checked against the tape named), and the columns between them
// that could not be read. A thin tool until tapegen locates.

#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "command_line_exit.h"
#include "failure_text.h"
#include "failures.h"
#include "file_system.h"
#include "metres_parsing.h"
#include "number_text.h"
#include "photo_file.h"
#include "tape_arithmetic.h"

namespace {

// Gives a column's number and the metres where it begins, to the centimetre: at 2 cm a column,
// column 50 begins at 1.00 m. The cast comes before the division, so the metres keep their
// fraction.
std::string column_text(std::int64_t column) {
  return std::to_string(column) + "（" +
         tape::fixed_text(static_cast<double>(tape::COLUMN_CM * column) / tape::m2cm, 2) + " m）";
}

// Needs a finished location, since failures leave locate_photo_file as exceptions; standard output
// therefore holds either the whole result or none of it.
void print_place(const tape::reading::PhotoLocation& found) {
  const tape::reading::TapePlace& place = found.place;
  std::cout << "码本: " << place.book_size;
  if (place.new_tape) {
    std::cout << "（新码带）\n";
  } else {
    std::cout << "（旧码带，母码带终点 " << tape::fixed_text(place.parent_end_min, 2) << "–"
              << tape::fixed_text(place.parent_end_max, 2) << " m）\n";
  }
  // With columns 10, 11 and 13 read, these lines show 10 as the first, 13 as the last and a count
  // of 3, and column 12 is listed as unread.
  std::cout << "首列: " << column_text(place.first_column) << '\n'
            << "末列: " << column_text(place.last_column) << '\n'
            << "读出的列: " << found.photo.columns.size() << '\n'
            << "未读出的列:";
  if (place.unread_columns.empty()) std::cout << " 无";
  for (const std::int64_t column : place.unread_columns) std::cout << ' ' << column;
  std::cout << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  // CLI11 fills these variables during parse, so they must outlive it; an empty parent afterwards
  // means that --parent was not given.
  std::string image;
  std::vector<std::string> parent;
  CLI::App app{
      "Finds which stretch of a code tape IMAGE (a photo or screenshot of at least two neighbouring "
      "columns)\n"
      "shows: the code book, the first and last column read with the metres where they begin, and the "
      "columns\n"
      "between them that could not be read. Without --new or --parent every code book the programs make is\n"
      "searched. Exit status: 0 located; 1 not located (unreadable image, too few columns, or not exactly "
      "one\n"
      "place fits); 2 a command line it cannot understand.",
      "tape_locate"};
  app.add_option("IMAGE", image, "the photo or screenshot")->required()->type_name("");
  bool new_tape = false;
  CLI::Option* new_option = app.add_flag("--new", new_tape, "the tape is a new tape (the 700-code book)");
  // CLI11 takes an empty string as acceptance and other text as the error message. Checking here
  // turns bad metres into a parse error, so the later parse_metres calls, which stand outside the
  // try blocks, only repeat conversions that succeeded.
  const CLI::Validator metres(
      [](std::string& text) {
        try {
          (void)tape::parse_metres(text);
          return std::string();
        } catch (const tape::InvalidInput& e) {
          return std::string(e.what());
        }
      },
      "METRES");
  // Takes exactly two values, each checked on its own. Excluding --new means at most one of the
  // assignments to hint below runs.
  app.add_option("--parent", parent,
                 "the tape is an old tape, or a sub-tape of one, whose parent runs from START to END m")
      ->expected(2)
      ->type_name("START END")
      ->check(metres)
      ->excludes(new_option);
  try {
    // A request for help also arrives as a ParseError, so the handler leaves the exit status to
    // exit_on_parse_error.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return tape::exit_on_parse_error(app, e, std::cout, std::cerr);
  }

  // Left as constructed when neither option is given, which searches every code book.
  tape::reading::TapeHint hint;
  if (new_tape) hint = tape::reading::TapeHint::new_tape();
  if (!parent.empty()) {
    hint = tape::reading::TapeHint::parent(tape::parse_metres(parent[0]), tape::parse_metres(parent[1]));
  }
  try {
    print_place(tape::reading::locate_photo_file(tape::path_from_utf8(image), hint));
    return tape::EXIT_OK;
  } catch (const tape::InvalidInput& e) {
    std::cerr << "tape_locate: " << e.what() << '\n';
    return tape::EXIT_INVALID_INPUT;
  } catch (const std::exception& e) {
    std::cerr << "tape_locate: " << e.what() << '\n';
    return tape::EXIT_FAILURE_GENERAL;
  }
}
