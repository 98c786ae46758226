// Read-back: tape documents made by tapegen and rendered by Chromium as an operator's browser shows them
// decode, column by column, to the code book's codes at the tape's scale. The check is also shown to catch
// documents altered the ways a generation could go wrong.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "browser_rendering.h"
#include "code_folder.h"
#include "marker_detection.h"

namespace {

namespace fs = std::filesystem;
using tape::testing_support::TempFolder;
using namespace tape::readback;

// The first centre's distance from the frame, each centre's from its neighbour's, the rows' from the frame's
// top.
constexpr double TOLERANCE_PX = 1.0;
// Chromium lays grid tracks and gaps out in whole 1/64 px, so each column comes a little short (75.640625 px
// for 75.650118) and the shortfall adds up along a document: about 1 px over 100 columns, 47 px over a
// 5000-column segment. The document asks for exact places; through this browser the pitch holds to 1/64 px.
constexpr double PITCH_TOLERANCE_PX = 1.0 / 64;
constexpr double SAME_MARKER_PX = 0.5;  // one marker seen in two overlapping tiles
constexpr double BORDER_TOLERANCE_PX = 1.0;

// Code numbers of a column of the book of n codes, taken straight from the pair sequence 1 2 1 3 ... (n-1) n:
// row 1 is its first half and row 2 its second, column c shows entry c of each.
class PairSequence {
 public:
  explicit PairSequence(int n) {
    for (int i = 1; i <= n; ++i) {
      for (int j = i + 1; j <= n; ++j) entries_.insert(entries_.end(), {i, j});
    }
  }
  [[nodiscard]] std::int64_t columns() const { return static_cast<std::int64_t>(entries_.size() / 2); }
  [[nodiscard]] std::pair<int, int> codes(std::int64_t column) const {
    return {entries_.at(column), entries_.at(column + columns())};
  }

 private:
  std::vector<int> entries_;
};

struct DocumentCase {
  std::string name;
  std::vector<std::string> tapegen_args;
  std::string document;  // the file tapegen writes
  int book = 0;          // codes in the code book
  std::int64_t first_column = 0;
  std::int64_t columns = 0;
};

// 0-2 m ends in column 100, which a book of n codes reaches when n (n - 1) >= 200: 15 codes (210).
const DocumentCase OLD_TAPE{"old tape 0-2 m", {"old", "0", "2"}, "0.0_2.0.html", 15, 0, 100};

const std::vector<DocumentCase> DOCUMENTS = {
    OLD_TAPE,
    {"sub-tape 0.5-1.2 m of 0-2 m", {"sub", "0", "2", "0.5", "1.2"}, "0.0_2.0_sub_0.5_1.2.html", 15, 25, 35},
    {"new tape 0-2 m", {"new", "0", "2"}, "0.0_2.0.html", 700, 0, 100},
    {"new tape 4700-4702 m", {"new", "4700", "4702"}, "4700.0_4702.0.html", 700, 235000, 100},
};

struct Faults {
  std::vector<std::string> frame;       // the frame's border is not where the page puts it
  std::vector<std::string> missing;     // a cell whose marker was not found
  std::vector<std::string> wrong_code;  // a marker that is not the book's code for its cell
  std::vector<std::string> misplaced;   // a centre off its place, or a marker outside the cells
  // Measured, px: the largest distance of a centre from its ideal place along and across the tape, the
  // largest error of a step between neighbours, and the pitch fitted to all centres.
  double worst_along = 0;
  double worst_across = 0;
  double worst_step = 0;
  double pitch = 0;

  [[nodiscard]] bool empty() const {
    return frame.empty() && missing.empty() && wrong_code.empty() && misplaced.empty();
  }
};

std::ostream& operator<<(std::ostream& out, const Faults& faults) {
  for (const auto* list : {&faults.frame, &faults.missing, &faults.wrong_code, &faults.misplaced}) {
    for (std::size_t i = 0; i < list->size() && i < 8; ++i) out << "\n  " << (*list)[i];
    if (list->size() > 8) out << "\n  ... and " << list->size() - 8 << " more like it";
  }
  return out;
}

std::string px(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string cell_name(const DocumentCase& doc, std::int64_t column, int row) {
  return "column " + std::to_string(doc.first_column + column) + " (cell " + std::to_string(column) +
         ") row " + std::to_string(row + 1);
}

struct Seen {
  int id;
  cv::Point2d centre;  // in the document's window
};

// Reads the rendered document back: every cell must hold the book's code for its column, centred within
// TOLERANCE_PX of where the tape's scale puts it.
Faults check_document(const std::vector<Tile>& tiles, const DocumentCase& doc, int window_width) {
  Faults faults;
  const std::optional<Frame> frame = find_frame(tiles.front().image);
  if (!frame) {
    faults.frame.push_back("no frame border found");
    return faults;
  }
  const auto expect_near = [&](const std::string& what, double value, double expected) {
    if (std::abs(value - expected) > BORDER_TOLERANCE_PX) {
      faults.frame.push_back(what + " is " + px(value) + " px, not " + px(expected));
    }
  };
  // The page puts the frame at 2 % and 10 % of the window; a pixel's left edge lies half a pixel before its
  // centre.
  expect_near("the frame's left edge", frame->outer_left, 0.02 * window_width - 0.5);
  expect_near("the left border's width", frame->inner_left - frame->outer_left, 6);
  expect_near("the frame's top edge", frame->outer_top, 0.1 * WINDOW_HEIGHT - 0.5);
  expect_near("the top border's width", frame->inner_top - frame->outer_top, 2);

  const double first_x = frame->inner_left + FIRST_CENTRE_X;
  const double top_y = frame->inner_top + TOP_CENTRE_Y;
  std::map<std::pair<std::int64_t, int>, Seen> cells;  // (column, row) -> marker
  for (const Tile& tile : tiles) {
    for (const auto& marker : tape::reading::detect_markers(tile.image, 0.8 * CELL, 1.25 * CELL)) {
      const cv::Point2d centre = marker.centre + cv::Point2d(tile.offset, 0);
      const auto column = static_cast<std::int64_t>(std::lround((centre.x - first_x) / COLUMN_PITCH));
      const auto row = static_cast<int>(std::lround((centre.y - top_y) / COLUMN_PITCH));
      if (column < 0 || column >= doc.columns || row < 0 || row > 1) {
        faults.misplaced.push_back("marker " + std::to_string(marker.id) + " at (" + px(centre.x) + ", " +
                                   px(centre.y) + ") lies outside the tape's cells");
        continue;
      }
      const auto [at, fresh] = cells.try_emplace({column, row}, Seen{marker.id, centre});
      if (!fresh && (at->second.id != marker.id || cv::norm(at->second.centre - centre) > SAME_MARKER_PX)) {
        faults.misplaced.push_back(
            cell_name(doc, column, row) + " holds two markers: " + std::to_string(at->second.id) + " at x " +
            px(at->second.centre.x) + " and " + std::to_string(marker.id) + " at x " + px(centre.x));
      }
    }
  }

  const PairSequence book(doc.book);
  for (std::int64_t column = 0; column < doc.columns; ++column) {
    const auto [top, bottom] = book.codes(doc.first_column + column);
    for (int row = 0; row < 2; ++row) {
      const int expected = row == 0 ? top : bottom;
      const auto found = cells.find({column, row});
      if (found == cells.end()) {
        faults.missing.push_back(cell_name(doc, column, row) + ": no marker found");
      } else if (found->second.id != expected) {
        faults.wrong_code.push_back(cell_name(doc, column, row) + ": code " +
                                    std::to_string(found->second.id) + ", the book has " +
                                    std::to_string(expected));
      }
    }
  }

  // The scale: the first column from the frame, each column from its neighbour, the rows from the frame's
  // top, and the pitch over the whole document.
  const auto off = [&](const std::string& what, double by, double tolerance) {
    if (std::abs(by) > tolerance) faults.misplaced.push_back(what + " is off by " + px(by) + " px");
  };
  double sum_c = 0, sum_x = 0, sum_cc = 0, sum_cx = 0, count = 0;
  for (const auto& [place, seen] : cells) {
    const auto [column, row] = place;
    const auto c = static_cast<double>(column);
    const cv::Point2d ideal(first_x + c * COLUMN_PITCH, top_y + row * COLUMN_PITCH);
    const std::string name = cell_name(doc, column, row);
    if (column == 0)
      off(name + ": the centre's distance from the frame", seen.centre.x - ideal.x, TOLERANCE_PX);
    const auto before = cells.find({column - 1, row});
    if (before != cells.end()) {
      const double step_error = seen.centre.x - before->second.centre.x - COLUMN_PITCH;
      off(name + ": the step from the column before", step_error, TOLERANCE_PX);
      faults.worst_step = std::max(faults.worst_step, std::abs(step_error));
    }
    off(name + ": the centre's height", seen.centre.y - ideal.y, TOLERANCE_PX);
    faults.worst_along = std::max(faults.worst_along, std::abs(seen.centre.x - ideal.x));
    faults.worst_across = std::max(faults.worst_across, std::abs(seen.centre.y - ideal.y));
    sum_c += c;
    sum_x += seen.centre.x;
    sum_cc += c * c;
    sum_cx += c * seen.centre.x;
    ++count;
  }
  if (count >= 2 && count * sum_cc > sum_c * sum_c) {
    faults.pitch = (count * sum_cx - sum_c * sum_x) / (count * sum_cc - sum_c * sum_c);
    off("the pitch fitted to all centres", faults.pitch - COLUMN_PITCH, PITCH_TOLERANCE_PX);
  }
  return faults;
}

fs::path make_document(const DocumentCase& doc, const fs::path& scratch, const std::string& folder) {
  const fs::path out = scratch / folder;
  make_tape(doc.tapegen_args, out, scratch);
  return out / doc.document;
}

TEST(ReadBack, EveryColumnDecodesToItsCodesAtTheTapeScale) {
  if (!have_chromium()) GTEST_SKIP() << "no " << CHROMIUM << ": the read-back needs Debian's chromium";
  const TempFolder scratch("readback");
  std::vector<Page> pages;
  for (std::size_t i = 0; i < DOCUMENTS.size(); ++i) {
    pages.push_back({make_document(DOCUMENTS[i], scratch.path(), "doc" + std::to_string(i)),
                     window_width_for(DOCUMENTS[i].columns)});
  }
  const auto rendered = render_pages(pages, scratch.path());
  for (std::size_t i = 0; i < DOCUMENTS.size(); ++i) {
    SCOPED_TRACE(DOCUMENTS[i].name);
    const Faults faults = check_document(rendered[i], DOCUMENTS[i], pages[i].window_width);
    EXPECT_TRUE(faults.empty()) << faults;
    std::cout << DOCUMENTS[i].name << ": " << DOCUMENTS[i].columns << " columns in " << rendered[i].size()
              << " tile(s); steps between neighbours off by at most " << px(faults.worst_step)
              << " px; pitch " << faults.pitch << " px; centres at most " << px(faults.worst_along)
              << " px along and " << px(faults.worst_across)
              << " px across the tape from their ideal places\n";
  }
}

// The ways a document can go wrong that string checks miss, each made by altering a good document.
std::string drop_first_drawing(const std::string& text) {
  const auto start = text.find("<svg");
  const auto end = text.find("</svg>\n", start) + std::string("</svg>\n").size();
  return text.substr(0, start) + text.substr(end);
}

std::string undo_coordinate_shift(const std::string& text) {
  static const std::regex coordinate(R"re(\b([xy])="([0-9.]+)")re");
  std::string result;
  auto last = text.cbegin();
  for (auto it = std::sregex_iterator(text.begin(), text.end(), coordinate); it != std::sregex_iterator();
       ++it) {
    result.append(last, (*it)[0].first);
    char value[64];
    std::snprintf(value, sizeof value, "%.4f", std::stod((*it)[2]) + 7.092198581560284);
    result += (*it)[1].str() + "=\"" + value + "\"";
    last = (*it)[0].second;
  }
  return result.append(last, text.cend());
}

std::string widen_column_gap(const std::string& text) {
  const std::string gap = "grid-gap: 18.91252955082742px 18.91252955082742px";
  return std::string(text).replace(text.find(gap), gap.size(),
                                   "grid-gap: 18.91252955082742px 18.96252955082742px");
}

TEST(ReadBack, CatchesDocumentsWithMisplacedOrWrongCodes) {
  if (!have_chromium()) GTEST_SKIP() << "no " << CHROMIUM << ": the read-back needs Debian's chromium";
  struct Alteration {
    std::string name;
    std::string (*alter)(const std::string&);
    std::vector<std::string> Faults::*expected;
  };
  const std::vector<Alteration> alterations = {
      {"first drawing dropped, so every later cell moves on by one", drop_first_drawing, &Faults::wrong_code},
      {"drawings not shifted onto their cells", undo_coordinate_shift, &Faults::missing},
      // 0.05 px a column: each step looks right, the document drifts 5 px over its 100 columns.
      {"columns 0.05 px too far apart", widen_column_gap, &Faults::misplaced},
  };
  const TempFolder scratch("readback_altered");
  const fs::path good = make_document(OLD_TAPE, scratch.path(), "good");
  const std::string text = tape::testing_support::read_text(good);
  std::vector<Page> pages;
  for (std::size_t i = 0; i < alterations.size(); ++i) {
    const std::string altered = alterations[i].alter(text);
    ASSERT_NE(altered, text) << alterations[i].name;
    const fs::path path = scratch.path() / ("altered" + std::to_string(i) + ".html");
    std::ofstream(path, std::ios::binary) << altered;
    pages.push_back({path, window_width_for(OLD_TAPE.columns)});
  }
  const auto rendered = render_pages(pages, scratch.path());
  for (std::size_t i = 0; i < alterations.size(); ++i) {
    SCOPED_TRACE(alterations[i].name);
    const Faults faults = check_document(rendered[i], OLD_TAPE, pages[i].window_width);
    EXPECT_FALSE((faults.*alterations[i].expected).empty()) << "faults found:" << faults;
  }
}

}  // namespace
