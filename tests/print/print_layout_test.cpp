// The print layout as data: strips cut in the gaps and joining at the column pitch, every column and tick
// mark exactly once in tape order, the HTML document's labels at the document's places and never divided,
// each strip's line inside it, nothing written over anything else, and everything on the paper.
#include "print_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "code_folder.h"
#include "failures.h"
#include "print_geometry.h"
#include "tape_arithmetic.h"
#include "tape_layouts.h"

namespace tape::print {
namespace {

using testing_support::new_layout;
using testing_support::old_layout;

namespace fs = std::filesystem;
using testing_support::TempFolder;

constexpr double EXACT = 1e-9;  // mm; positions are sums of a few exact millimetre values

struct Case {
  std::string name;
  DocumentLayout layout;
  std::string paper;
};

std::string describe(const Case& c) {
  return c.name + " (" + std::to_string(c.layout.length) + " columns, first label " +
         std::to_string(c.layout.first_label_cm) + " cm, last tick " + std::to_string(c.layout.last_tick) +
         ") on " + c.paper;
}

// Lengths around a strip's capacity (13 columns on A4), with and without a tick on the frame's right edge
// (multiples of 5 columns), a whole 100 m segment, and starts whose labels are not on the column grid.
const std::vector<Case> CASES = {
    {"one column", old_layout(1, 0), "a4"},
    {"one column", new_layout(1, 0, 1), "roll:60x1000"},
    {"a full A4 strip", old_layout(13, 0), "a4"},
    {"one more than an A4 strip", old_layout(14, 0), "a4"},
    {"a tick on the right edge", old_layout(5, 0), "a4"},
    {"a tick on the right edge", new_layout(5, 0, 1), "letter"},
    {"three full A4 strips and a tick on the edge", old_layout(40, 0), "a4"},
    {"start between columns", old_layout(26, 12.35), "a4"},
    {"start between columns", old_layout(100, 12.35), "roll:60x1000"},
    {"sub-tape", old_layout(100, 5.0), "roll:60x1000"},
    {"old tape 2500 columns", old_layout(2500, 0), "a3"},
    {"new tape 100 m", new_layout(5000, 0, 1), "a4"},
    {"new tape 100 m", new_layout(5000, 0, 1), "a3"},
    {"new tape 100 m", new_layout(5000, 0, 1), "letter"},
    {"new tape 100 m", new_layout(5000, 0, 1), "roll:60x1000"},
    {"new tape 100 m", new_layout(5000, 0, 1), "roll:60x5080"},
    {"new tape third segment", new_layout(5000, 0, 3), "a4"},
    {"new tape from 4700 m", new_layout(100, 4700, 1), "a3"},
    {"new tape from 4700.5 m", new_layout(137, 4700.5, 1), "roll:55x166"},
    // Five strips of 43 columns, but the label of the tick on the frame's right edge reaches 16.0013 mm past
    // the end, where the fifth strip leaves 16 mm.
    {"a label past the end that needs room", new_layout(215, 4700, 1), "roll:60x1000"},
    {"old tape 0-48 m", old_layout(2400, 0), "roll:100x300"},
    {"one column", old_layout(1, 0), "a3"},
    {"one column from 47 m", new_layout(1, 4700, 1), "a4"},
    {"three columns from 4700.5 m: an odd tick's label at the end", new_layout(3, 4700.5, 1), "letter"},
    {"0.07-1.13 m", old_layout(53, 0.07), "a4"},
};

const std::vector<std::string> PAPERS = {"a4", "a3", "letter", "roll:55x166", "roll:60x1000", "roll:100x300"};

const PrintTitle SUB_TAPE_TITLE{"子码带 5–10 m（母码带 0–20 m）", "0.0_20.0_sub_5.0_10.0", 0, 0, false};

struct HtmlTick {
  double left_mm;
  std::int64_t label;
};

// The ticks of the HTML document of the same layout, as the document writer writes them.
std::vector<HtmlTick> html_ticks(const DocumentLayout& layout, const fs::path& folder) {
  const fs::path out = folder / "document.html";
  write_tape_document(out, layout, [](DocumentSink&) {});
  const std::string text = testing_support::read_document(out);
  static const std::regex tick(
      "<div class=\"line\" style=\"left: ([^\"]*)px;\"></div>\n"
      "<div class=\"scale-value\" style=\"left: [^\"]*px;\">(-?[0-9]+)</div>");
  std::vector<HtmlTick> ticks;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), tick); it != std::sregex_iterator(); ++it) {
    ticks.push_back({std::stod((*it)[1]) / PX_PER_MM, std::stoll((*it)[2])});
  }
  EXPECT_EQ(testing_support::document_labels(text).size(), ticks.size());
  return ticks;
}

double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
Point minus(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }

// Along the tape from the strip's begin cut, in page terms.
double along_on_page(const Strip& strip, Point p) {
  return dot(minus(p, strip.at(strip.begin_mm, 0)), strip.along_axis);
}
double across_on_page(const Strip& strip, Point p) { return dot(minus(p, strip.origin), strip.across_axis); }

std::vector<Strip> all_strips(const PrintPlan& plan) {
  std::vector<Strip> strips;
  for (std::int64_t p = 0; p < plan.page_count(); ++p) {
    const PrintPage page = plan.page(p);
    EXPECT_EQ(page.index, p);
    EXPECT_EQ(page.width_mm, plan.paper().width_mm);
    if (plan.paper().kind == PaperKind::sheet || p + 1 < plan.page_count()) {
      EXPECT_EQ(page.height_mm, plan.paper().height_mm);
    }
    EXPECT_FALSE(page.strips.empty());
    if (p + 1 < plan.page_count()) {
      EXPECT_EQ(static_cast<std::int64_t>(page.strips.size()), plan.strips_per_page());
    }
    strips.insert(strips.end(), page.strips.begin(), page.strips.end());
  }
  return strips;
}

TEST(PrintLayout, StripsHoldEveryColumnOnceInOrderCutInTheGaps) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(describe(c));
    const PrintPlan plan(c.layout, parse_paper(c.paper));
    const std::vector<Strip> strips = all_strips(plan);
    ASSERT_EQ(static_cast<std::int64_t>(strips.size()), plan.strip_count());
    std::int64_t next = 0;
    for (std::size_t k = 0; k < strips.size(); ++k) {
      const Strip& s = strips[k];
      SCOPED_TRACE("strip " + std::to_string(k + 1));
      EXPECT_EQ(s.number, static_cast<std::int64_t>(k) + 1);
      EXPECT_EQ(s.count, plan.strip_count());
      EXPECT_EQ(s.first_column, next) << "a column lost or repeated between strips";
      EXPECT_LT(s.first_column, s.end_column);
      next = s.end_column;
      EXPECT_EQ(s.document_start, k == 0);
      EXPECT_EQ(s.document_end, k + 1 == strips.size());
      // Every cut, the document's first and last included, at a multiple of the pitch: the middle of a gap.
      EXPECT_EQ(s.begin_mm, 20.0 * static_cast<double>(s.first_column));
      EXPECT_EQ(s.end_mm, 20.0 * static_cast<double>(s.end_column));
      // A last strip of one column only in a document of one column.
      if (s.document_end && c.layout.length > 1) {
        EXPECT_GE(s.end_column - s.first_column, 2);
      }
      // On the page: neighbouring cells one pitch apart, the outer cells' centres half a pitch inside the
      // cut lines, so strips laid end to end continue the pitch.
      for (std::int64_t col = s.first_column; col < s.end_column; ++col) {
        for (int row = 0; row < 2; ++row) {
          const Point centre = s.cell_centre(col, row);
          EXPECT_NEAR(along_on_page(s, centre) - along_on_page(s, s.cell_centre(s.first_column, row)),
                      20.0 * static_cast<double>(col - s.first_column), EXACT);
          EXPECT_NEAR(across_on_page(s, centre), GRID_TOP_MM + 7.5 + 20 * row, EXACT);
        }
      }
      const double first_centre = along_on_page(s, s.cell_centre(s.first_column, 0));
      const double last_centre = along_on_page(s, s.cell_centre(s.end_column - 1, 0));
      const double strip_length = along_on_page(s, s.at(s.end_mm, 0));
      EXPECT_NEAR(first_centre, 10, EXACT);
      EXPECT_NEAR(strip_length - last_centre, 10, EXACT);
    }
    EXPECT_EQ(next, c.layout.length) << "columns lost at the end";
  }
}

// Where the paper lets the print go: within the margins on sheets, the page's edges on rolls.
Box printable(const PrintPage& page, const Paper& paper) {
  if (paper.kind == PaperKind::sheet) {
    return {SHEET_MARGIN_MM, SHEET_MARGIN_MM, page.width_mm - SHEET_MARGIN_MM,
            page.height_mm - SHEET_MARGIN_MM};
  }
  return {0.5, ROLL_EDGE_MM, page.width_mm - 0.5, page.height_mm - ROLL_EDGE_MM};
}

Box box_of(Point a, Point b, double grow = 0) {
  return {std::min(a.x, b.x) - grow, std::min(a.y, b.y) - grow, std::max(a.x, b.x) + grow,
          std::max(a.y, b.y) + grow};
}

Box line_box(const Line& line) { return box_of(line.from, line.to, LINE_WIDTH_MM / 2); }

// A rectangle of the tape, from (along, across) to (along, across), on the page.
Box tape_box(const Strip& s, double along1, double across1, double along2, double across2) {
  return box_of(s.at(along1, across1), s.at(along2, across2));
}

// Where a label's ink can lie.
Box label_box(const Strip& s, const LabelPlacement& label) {
  return tape_box(s, label.begin_mm, LABEL_BASELINE_MM - DIGIT_ASCENT_EM * LABEL_FONT_MM, label.end_mm,
                  LABEL_BASELINE_MM + DIGIT_DESCENT_EM * LABEL_FONT_MM);
}

std::string show(const Box& b) {
  char text[96];
  std::snprintf(text, sizeof text, "[%.3f, %.3f]-[%.3f, %.3f]", b.left, b.top, b.right, b.bottom);
  return text;
}

struct Drawn {
  std::string what;
  Box box;
};

// Every text of a page and every mark it must keep clear of: the texts overlap nothing but their own strip's
// paper, each strip's texts lie inside its kept part (between its cut lines, within the tape), everything
// lies on the paper.
void expect_clear_page(const PrintPage& page, const Paper& paper) {
  std::vector<Drawn> texts;
  std::vector<Drawn> marks;
  const Box area = printable(page, paper);
  for (const TextLine& line : page.texts) texts.push_back({"page text '" + line.text + "'", line.box()});
  for (const ScaleCheck& check : page.scale_checks) {
    marks.push_back({"scale check bar", line_box(check.bar)});
    for (const Line& end : check.end_marks) marks.push_back({"scale check end", line_box(end)});
  }
  for (const Strip& s : page.strips) {
    const std::string name = "strip " + std::to_string(s.number) + " ";
    const Box kept = tape_box(s, s.begin_mm, -BORDER_TOP_MM, s.end_mm, INNER_HEIGHT_MM + BORDER_BOTTOM_MM);
    for (const TextLine& line : s.text) {
      texts.push_back({name + "line '" + line.text + "'", line.box()});
      const Box inner = tape_box(s, s.begin_mm + 0.5, 0, s.end_mm - 0.5, INNER_HEIGHT_MM);
      EXPECT_TRUE(line.box().inside(inner))
          << name << "line '" << line.text << "' " << show(line.box()) << " leaves the strip " << show(inner);
    }
    for (const LabelPlacement& label : s.labels) {
      const Box box = label_box(s, label);
      texts.push_back({name + "label " + label.text, box});
      EXPECT_TRUE(box.inside(tape_box(s, s.begin_mm + LABEL_CUT_CLEARANCE_MM - EXACT, 0,
                                      s.end_mm - LABEL_CUT_CLEARANCE_MM + EXACT, INNER_HEIGHT_MM)))
          << name << "label " << label.text << " " << show(box) << " is divided or leaves its strip";
    }
    for (const Line& mark : s.cut_marks) {
      marks.push_back({name + "cut mark", line_box(mark)});
      EXPECT_TRUE(line_box(mark).inside(area)) << name << "cut mark " << show(line_box(mark));
      EXPECT_FALSE(line_box(mark).overlaps(kept)) << name << "cut mark on the tape";
    }
    for (std::int64_t col = s.first_column; col < s.end_column; ++col) {
      for (int row = 0; row < 2; ++row) {
        const Point c = s.cell_centre(col, row);
        marks.push_back(
            {name + "code of column " + std::to_string(col),
             box_of({c.x - CELL_MM / 2, c.y - CELL_MM / 2}, {c.x + CELL_MM / 2, c.y + CELL_MM / 2})});
      }
    }
    for (const TickPlacement& tick : s.ticks) {
      marks.push_back({name + "tick " + std::to_string(tick.index),
                       tape_box(s, tick.mark_mm, INNER_HEIGHT_MM - TICK_HEIGHT_MM,
                                tick.mark_mm + TICK_WIDTH_MM, INNER_HEIGHT_MM)});
      EXPECT_GE(tick.mark_mm, s.begin_mm - EXACT);
      EXPECT_LE(tick.mark_mm + TICK_WIDTH_MM, s.end_mm + EXACT);
    }
    marks.push_back({name + "top edge", tape_box(s, s.begin_mm, -BORDER_TOP_MM, s.end_mm, 0)});
    marks.push_back({name + "bottom edge",
                     tape_box(s, s.begin_mm, INNER_HEIGHT_MM, s.end_mm, INNER_HEIGHT_MM + BORDER_BOTTOM_MM)});
    EXPECT_TRUE(kept.inside(area)) << name << show(kept) << " off the paper " << show(area);
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_TRUE(texts[i].box.inside(area)) << texts[i].what << " " << show(texts[i].box) << " off the paper";
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      EXPECT_FALSE(texts[i].box.overlaps(texts[j].box)) << texts[i].what << " over " << texts[j].what;
    }
    for (const Drawn& mark : marks) {
      EXPECT_FALSE(texts[i].box.overlaps(mark.box))
          << texts[i].what << " " << show(texts[i].box) << " over " << mark.what << " " << show(mark.box);
    }
  }
}

// Every paper, lengths around each strip and page capacity and the tick period, labels of two to six digits,
// and the one-column strips: no text over anything, none divided, all on the paper.
TEST(PrintLayout, NoTextOverlapsAnythingAndNoneIsDividedOnAnyPaperOrLength) {
  std::vector<DocumentLayout> layouts;
  for (std::int64_t length = 1; length <= 60; ++length) {
    layouts.push_back(old_layout(length, 0));
    layouts.push_back(new_layout(length, 4700.5, 1));
  }
  for (const std::int64_t length :
       {97, 98, 99, 100, 101, 102, 103, 141, 142, 143, 196, 197, 198, 199, 1000}) {
    layouts.push_back(old_layout(length, 12.35));
    layouts.push_back(new_layout(length, 0, 3));
  }
  for (const std::string& paper_text : PAPERS) {
    const Paper paper = parse_paper(paper_text);
    for (const DocumentLayout& layout : layouts) {
      SCOPED_TRACE(describe({"", layout, paper_text}));
      for (const PrintTitle& title :
           {SUB_TAPE_TITLE, PrintTitle{"新码带 4700.5–4800 m", "4700.5_4800.0_part48", 9999, 19999,
                                       layout.length % 2 == 0}}) {
        const PrintPlan plan(layout, paper, title);
        for (std::int64_t p = 0; p < plan.page_count(); ++p) {
          const PrintPage page = plan.page(p);
          SCOPED_TRACE("page " + std::to_string(p + 1));
          expect_clear_page(page, paper);
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
}

// Columns per strip and strips per page that each paper holds: the length beside the column of the check
// across the tape (sheets) or below the head (rolls) over 20 mm, less one where the cut would divide a
// label; as many strips of 46.9 mm with their bands as the height holds.
struct Capacity {
  std::string paper;
  std::int64_t first_strip;  // columns
  std::int64_t strip;        // columns of later strips
  std::int64_t strips_per_page;
};

const std::vector<Capacity> CAPACITIES = {
    {"a4", 13, 13, 3},            // 269 mm: 13 columns; 190 mm high
    {"a3", 19, 19, 4},            // 392 mm: 19 columns; 277 mm high
    {"letter", 12, 12, 3},        // 251.4 mm: 12 columns
    {"roll:60x1000", 48, 48, 1},  // 1000 - 27.0 - 3 and 1000 - 17.4 - 3 mm
    {"roll:60x5080", 252, 252, 1},
    {"roll:55x166", 6, 7, 1},
};

TEST(PrintLayout, StripsAreAsLongAsThePaperAllowsAndHeadsShort) {
  for (const Capacity& row : CAPACITIES) {
    SCOPED_TRACE(row.paper);
    // Two-digit labels divide no cut, so every strip but the last is full.
    const PrintPlan plan(old_layout(40, 0), parse_paper(row.paper));
    EXPECT_EQ(plan.strips_per_page(), row.strips_per_page);
    const PrintPlan long_plan(old_layout(3000, 0), parse_paper(row.paper));
    const PrintPlan short_labels(old_layout(row.first_strip + row.strip + 3, 0), parse_paper(row.paper));
    EXPECT_EQ(short_labels.strip(0).end_column, row.first_strip);
    EXPECT_EQ(short_labels.strip(1).end_column - short_labels.strip(1).first_column, row.strip);
    // With four-digit labels a strip gives up a column where its cut would divide one (the last two strips
    // may share theirs otherwise).
    for (std::int64_t k = 0; k + 2 < long_plan.strip_count(); ++k) {
      const Strip s = long_plan.strip(k);
      const std::int64_t room = k == 0 ? row.first_strip : row.strip;
      EXPECT_GE(s.end_column - s.first_column, room - 1);
      EXPECT_LE(s.end_column - s.first_column, room);
      if (s.end_column - s.first_column < room) {
        EXPECT_EQ((s.first_column + room) % 5, 3);
      }
    }
    if (plan.paper().kind == PaperKind::roll) {
      // The checks and the page's lines: at most 30 mm of the page, the first page's instructions included.
      for (const std::int64_t p : {std::int64_t{0}, long_plan.page_count() - 1}) {
        EXPECT_LE(long_plan.page(p).strips.front().origin.y, ROLL_HEAD_MAX_MM) << "page " << p + 1;
      }
    }
  }
}

TEST(PrintLayout, ARollsLastPageEndsALittleAfterWhatItHolds) {
  // 148 columns on roll:60x1000: the last page holds 148 - 3 x 48 = 4 columns (80 mm), so the bar along the
  // tape (102 mm below the strip's begin) sets its end.
  const PrintPlan plan(old_layout(148, 0), parse_paper("roll:60x1000"));
  ASSERT_EQ(plan.page_count(), 4);
  const PrintPage last = plan.page(3);
  const Strip& s = last.strips.front();
  EXPECT_EQ(s.end_column - s.first_column, 4);
  const double bar_end = std::max(last.scale_checks[0].bar.from.y, last.scale_checks[0].bar.to.y);
  EXPECT_NEAR(last.height_mm, bar_end + LINE_WIDTH_MM + ROLL_EDGE_MM, EXACT);
  EXPECT_LT(last.height_mm, 150);
  // A long last strip sets it itself.
  const PrintPlan longer(old_layout(48 + 30, 0), parse_paper("roll:60x1000"));
  const PrintPage end = longer.page(1);
  EXPECT_NEAR(end.height_mm,
              end.strips.front().at(end.strips.front().end_mm, 0).y + LINE_WIDTH_MM + ROLL_EDGE_MM, EXACT);
}

TEST(PrintLayout, EveryTickMarkOnceWithTheDocumentsLabel) {
  const TempFolder folder("print_layout_ticks");
  for (const Case& c : CASES) {
    SCOPED_TRACE(describe(c));
    const std::vector<HtmlTick> html = html_ticks(c.layout, folder.path());
    for (const bool continued : {false, true}) {
      SCOPED_TRACE(continued ? "followed by the next document" : "the request's last document");
      const PrintPlan plan(c.layout, parse_paper(c.paper), PrintTitle{"", "", 0, 0, continued});
      const double end = 20.0 * static_cast<double>(c.layout.length);
      std::vector<TickPlacement> printed;
      for (const Strip& s : all_strips(plan)) {
        ASSERT_EQ(s.labels.size(), s.ticks.size());
        for (std::size_t t = 0; t < s.ticks.size(); ++t) {
          const TickPlacement& tick = s.ticks[t];
          const LabelPlacement& label = s.labels[t];
          // Owned by the strip whose stretch [begin cut, end cut) holds it; on the document's end, drawn just
          // inside it.
          EXPECT_GE(tick.along_mm, s.begin_mm) << "tick " << tick.index;
          EXPECT_LE(tick.along_mm, s.end_mm) << "tick " << tick.index;
          EXPECT_EQ(tick.mark_mm, tick.along_mm == end ? end - TICK_WIDTH_MM : tick.along_mm);
          EXPECT_EQ(label.tick, tick.index);
          EXPECT_EQ(label.text, std::to_string(tick.label));
          const double width = label.end_mm - label.begin_mm;
          EXPECT_NEAR(width, label_width_mm(label.text), EXACT);
          if (!label.moved) {
            // 3 px right of the tick, then 45 % of its width further: the document's place.
            EXPECT_NEAR(label.begin_mm, tick.along_mm + LABEL_SHIFT_MM + 0.45 * width, EXACT);
          } else {
            // Only where the document's place crosses the document's end: then just left of the mark.
            EXPECT_TRUE(s.document_end);
            EXPECT_GT(tick.along_mm + LABEL_SHIFT_MM + 1.45 * width, end - LABEL_CUT_CLEARANCE_MM);
            EXPECT_NEAR(label.end_mm, tick.mark_mm - LABEL_SHIFT_MM, EXACT);
          }
          printed.push_back(tick);
        }
      }
      // The tick on the document's end is the next document's first when one follows.
      const bool skip_end = continued && !html.empty() && std::abs(html.back().left_mm - end) < 1e-6;
      ASSERT_EQ(printed.size(), html.size() - (skip_end ? 1 : 0)) << "tick marks lost or doubled";
      for (std::size_t i = 0; i < printed.size(); ++i) {
        SCOPED_TRACE("tick " + std::to_string(i));
        EXPECT_EQ(printed[i].index, static_cast<std::int64_t>(i));
        EXPECT_EQ(printed[i].label, html[i].label);
        EXPECT_NEAR(printed[i].along_mm, html[i].left_mm, 1e-6);
      }
    }
  }
}

// The line of text inside each strip: the tape, the stretch between the strip's cut lines in the labels'
// metres, and the strip's number over the whole request.
TEST(PrintLayout, EachStripSaysWhatItIs) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(describe(c));
    const PrintPlan own(c.layout, parse_paper(c.paper), SUB_TAPE_TITLE);
    const std::int64_t n = own.strip_count();
    // As the third of three documents of a request, after 500 strips.
    const PrintPlan third(c.layout, parse_paper(c.paper),
                          PrintTitle{"新码带 0–800 m", "0.0_800.0_part3", 500, 500 + n + 7, false});
    const std::int64_t origin = tick_label(c.layout, 0);
    for (std::int64_t k = 0; k < n; ++k) {
      SCOPED_TRACE("strip " + std::to_string(k + 1));
      for (const auto& [plan, title, number] :
           {std::tuple{&own, std::string("子码带 5–10 m（母码带 0–20 m）"),
                       std::to_string(k + 1) + "/" + std::to_string(n)},
            std::tuple{&third, std::string("新码带 0–800 m"),
                       std::to_string(501 + k) + "/" + std::to_string(500 + n + 7)}}) {
        const Strip s = plan->strip(k);
        EXPECT_EQ(s.from_cm, origin + 2 * s.first_column);
        EXPECT_EQ(s.to_cm, origin + 2 * s.end_column);
        std::string all;
        for (const TextLine& line : s.text) all += line.text + "  ";
        ASSERT_FALSE(s.text.empty());
        EXPECT_LE(s.text.size(), 2u);
        const std::string stretch = metres_text(s.from_cm) + "–" + metres_text(s.to_cm) + " m";
        // In this order, whole, however the line is broken.
        const std::size_t at_title = all.find(title.substr(0, title.find("（")));
        const std::size_t at_stretch = all.find(stretch);
        const std::size_t at_number = all.find("  " + number + "  ");
        EXPECT_NE(at_title, std::string::npos) << all;
        EXPECT_NE(at_stretch, std::string::npos) << all;
        EXPECT_NE(at_number, std::string::npos) << all;
        EXPECT_LT(at_title, at_stretch) << all;
        EXPECT_LT(at_stretch, at_number) << all;
        if (title.find("（") != std::string::npos) {
          EXPECT_NE(all.find("（母码带 0–20 m）"), std::string::npos) << all;
        }
        for (const TextLine& line : s.text) EXPECT_GE(line.font_mm, 1.0) << line.text;
      }
    }
  }
  // 12.35 m lies in the column that starts at 12.34 m; the document's first label says 1235. Thirteen
  // columns would divide the label 1285, and the last strip takes two.
  const PrintPlan plan(old_layout(26, 12.35), parse_paper("a4"),
                       PrintTitle{"旧码带 12.35–12.87 m", "", 0, 0, false});
  EXPECT_EQ(plan.strip(0).text.at(0).text, "旧码带 12.35–12.87 m  12.35–12.59 m  1/3");
  EXPECT_EQ(plan.strip(1).text.at(0).text, "旧码带 12.35–12.87 m  12.59–12.83 m  2/3");
  // Two columns hold it on two lines.
  ASSERT_EQ(plan.strip(2).text.size(), 2u);
  EXPECT_EQ(plan.strip(2).text[0].text, "旧码带 12.35–12.87 m");
  EXPECT_EQ(plan.strip(2).text[1].text, "12.83–12.87 m  3/3");
}

// Each page names the document and its number; the first page tells how to print, check, cut and lay.
TEST(PrintLayout, PagesNameTheDocumentAndTheFirstTellsWhatToDo) {
  for (const std::string& paper : PAPERS) {
    SCOPED_TRACE(paper);
    const PrintPlan plan(old_layout(400, 0), parse_paper(paper),
                         PrintTitle{"旧码带 0–8 m", "0.0_8.0", 0, 0, false});
    ASSERT_GE(plan.page_count(), 2);
    for (std::int64_t p = 0; p < plan.page_count(); ++p) {
      std::string all;
      for (const TextLine& line : plan.page(p).texts) all += line.text + "\n";
      EXPECT_NE(all.find("0.0_8.0"), std::string::npos) << all;
      EXPECT_NE(all.find("第 " + std::to_string(p + 1) + "/" + std::to_string(plan.page_count()) + " 页"),
                std::string::npos)
          << all;
      std::string joined = all;
      joined.erase(std::remove(joined.begin(), joined.end(), '\n'), joined.end());
      for (const std::string& phrase : instruction_phrases()) {
        EXPECT_EQ(joined.find(phrase) != std::string::npos, p == 0) << phrase << " on page " << p + 1;
      }
    }
  }
}

TEST(PrintLayout, CutMarksStandOnTheCutLinesOutsideTheTapeAndChecksMeasureTheirLength) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(describe(c));
    const PrintPlan plan(c.layout, parse_paper(c.paper));
    for (std::int64_t p = 0; p < plan.page_count(); ++p) {
      const PrintPage page = plan.page(p);
      for (const Strip& s : page.strips) {
        for (std::size_t m = 0; m < s.cut_marks.size(); ++m) {
          const double cut = m < 2 ? s.begin_mm : s.end_mm;
          for (const Point end : {s.cut_marks[m].from, s.cut_marks[m].to}) {
            EXPECT_NEAR(along_on_page(s, end), cut - s.begin_mm, EXACT);
            const double across = across_on_page(s, end);
            EXPECT_TRUE(across < -BORDER_TOP_MM || across > INNER_HEIGHT_MM + BORDER_BOTTOM_MM) << across;
          }
        }
      }
      // The checks: 100 mm between its end marks along the way the tape runs on the page, 40 mm across it.
      const Strip& s = page.strips.front();
      for (const auto& [check, axis] : {std::pair{&page.scale_checks[0], s.along_axis},
                                        std::pair{&page.scale_checks[1], s.across_axis}}) {
        const Point d{check->bar.to.x - check->bar.from.x, check->bar.to.y - check->bar.from.y};
        EXPECT_NEAR(std::hypot(d.x, d.y), check->length_mm, EXACT);
        EXPECT_NEAR(std::abs(dot(d, axis)), check->length_mm, EXACT);
        // Each end mark crosses the bar's end, across the bar.
        for (const auto& [mark, bar_end] : {std::pair{check->end_marks[0], check->bar.from},
                                            std::pair{check->end_marks[1], check->bar.to}}) {
          const Point m{mark.to.x - mark.from.x, mark.to.y - mark.from.y};
          EXPECT_NEAR(std::hypot(m.x, m.y), SCALE_END_MARK_MM, EXACT);
          EXPECT_NEAR(dot(m, d), 0, EXACT);
          const Point from_end = minus(bar_end, mark.from);
          EXPECT_NEAR(from_end.x * m.y - from_end.y * m.x, 0, EXACT) << "the bar's end is not on its mark";
          EXPECT_GE(dot(from_end, m), -EXACT);
          EXPECT_LE(dot(from_end, m), dot(m, m) + EXACT);
        }
      }
      EXPECT_EQ(page.scale_checks[0].length_mm, 100);
      EXPECT_EQ(page.scale_checks[1].length_mm, 40);
    }
  }
}

TEST(PrintLayout, PagesOfAVeryLongTapeAreLaidOutOneAtATime) {
  // A billion columns: only the pages asked for are made, the last as cheaply as the first.
  const std::int64_t length = 1'000'000'000;
  const PrintPlan plan(old_layout(length, 0), parse_paper("a4"));
  const PrintPage last = plan.page(plan.page_count() - 1);
  const Strip& end = last.strips.back();
  EXPECT_TRUE(end.document_end);
  EXPECT_EQ(end.end_column, length);
  EXPECT_EQ(plan.strip(plan.strip_count() - 2).end_column, end.first_column);
  EXPECT_EQ(end.to_cm, 2 * length);
  ASSERT_FALSE(end.ticks.empty());
  EXPECT_EQ(end.ticks.back().index, plan.layout().last_tick);
}

TEST(PrintLayout, RefusesADocumentWithoutColumns) {
  EXPECT_THROW(PrintPlan(DocumentLayout{0, 0, 0}, parse_paper("a4")), GeneralFailure);
}

TEST(PrintLayout, MetresText) {
  const std::vector<std::pair<std::int64_t, std::string>> rows = {
      {0, "0.00"},
      {5, "0.05"},
      {1235, "12.35"},
      {470000, "4700.00"},
      {-5, "-0.05"},
      {-1235, "-12.35"},
      {std::numeric_limits<std::int64_t>::min(), "-92233720368547758.08"}};
  for (const auto& [centimetres, text] : rows) EXPECT_EQ(metres_text(centimetres), text) << centimetres;
}

}  // namespace
}  // namespace tape::print
