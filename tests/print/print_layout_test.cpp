// The print layout as data: strips cut in the gaps and joining at the column pitch, every column and tick
// mark exactly once in tape order, the HTML document's labels at the document's places, captions that agree
// with them, and everything on the paper.
#include "print_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <string>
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
};

struct HtmlTick {
  double left_mm;
  std::int64_t label;
};

// The ticks of the HTML document of the same layout, as the document writer writes them.
std::vector<HtmlTick> html_ticks(const DocumentLayout& layout, const fs::path& folder) {
  const fs::path out = folder / "document.html";
  write_tape_document(out, layout, [](DocumentSink&) {});
  const std::string text = testing_support::read_text(out);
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
    EXPECT_EQ(page.height_mm, plan.paper().height_mm);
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
      EXPECT_EQ(s.tape_start, k == 0);
      EXPECT_EQ(s.tape_end, k + 1 == strips.size());
      // Cuts at multiples of the pitch, which is the middle of the gap; the true ends at the frame's outer
      // edges.
      EXPECT_EQ(s.begin_mm, s.tape_start ? -BORDER_LEFT_MM : 20.0 * static_cast<double>(s.first_column));
      EXPECT_EQ(s.end_mm, s.tape_end ? 20.0 * static_cast<double>(s.end_column) + BORDER_RIGHT_MM
                                     : 20.0 * static_cast<double>(s.end_column));
      // On the page: neighbouring cells one pitch apart, the outer cells half a gap and a grid margin (10 mm
      // from centre) inside the cut lines, so strips laid end to end continue the pitch.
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
      EXPECT_NEAR(first_centre, s.tape_start ? BORDER_LEFT_MM + 10 : 10, EXACT);
      EXPECT_NEAR(strip_length - last_centre, s.tape_end ? 10 + BORDER_RIGHT_MM : 10, EXACT);
    }
    EXPECT_EQ(next, c.layout.length) << "columns lost at the end";
  }
}

// Where the paper lets the strips go: within the margins on sheets, the page's edges on rolls.
struct Printable {
  double left, top, right, bottom;
};

Printable printable(const Paper& paper) {
  if (paper.kind == PaperKind::sheet) {
    return {SHEET_MARGIN_MM, SHEET_MARGIN_MM, paper.width_mm - SHEET_MARGIN_MM,
            paper.height_mm - SHEET_MARGIN_MM};
  }
  return {1, ROLL_EDGE_MM, paper.width_mm - 1, paper.height_mm - ROLL_EDGE_MM};
}

void expect_inside(const Printable& area, Point p, const std::string& what) {
  EXPECT_GE(p.x, area.left - EXACT) << what;
  EXPECT_LE(p.x, area.right + EXACT) << what;
  EXPECT_GE(p.y, area.top - EXACT) << what;
  EXPECT_LE(p.y, area.bottom + EXACT) << what;
}

TEST(PrintLayout, EverythingLiesOnThePaperAndStripsDoNotOverlap) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(describe(c));
    const Paper paper = parse_paper(c.paper);
    const Printable area = printable(paper);
    const PrintPlan plan(c.layout, paper);
    for (std::int64_t p = 0; p < plan.page_count(); ++p) {
      const PrintPage page = plan.page(p);
      double previous_bottom = -1;
      for (const Strip& s : page.strips) {
        SCOPED_TRACE("strip " + std::to_string(s.number));
        // The tape's four outer corners, and how far its labels reach at the true end.
        for (const double along : {s.clip_begin_mm, s.clip_end_mm}) {
          for (const double across : {-BORDER_TOP_MM, INNER_HEIGHT_MM + BORDER_BOTTOM_MM}) {
            expect_inside(area, s.at(along, across), "tape corner");
          }
        }
        for (const Line& mark : s.cut_marks) {
          expect_inside(area, mark.from, "cut mark");
          expect_inside(area, mark.to, "cut mark");
        }
        expect_inside(area, s.caption.anchor, "caption");
        if (paper.kind == PaperKind::sheet) {
          // Stacked top to bottom, with their captions and marks between them.
          const double top = std::min(s.cut_marks[0].to.y, s.caption.anchor.y - s.caption.font_mm);
          EXPECT_GT(top, previous_bottom);
          previous_bottom = s.cut_marks[1].to.y;
        }
      }
      // The scale check: 100 mm between its end marks, along the way the tape runs on the page, on the paper.
      const ScaleCheck& check = page.scale_check;
      EXPECT_NEAR(std::hypot(check.bar.to.x - check.bar.from.x, check.bar.to.y - check.bar.from.y), 100,
                  EXACT);
      const Point direction{(check.bar.to.x - check.bar.from.x) / 100,
                            (check.bar.to.y - check.bar.from.y) / 100};
      EXPECT_NEAR(dot(direction, page.strips.front().along_axis), 1, EXACT);
      expect_inside(area, check.bar.from, "scale bar");
      expect_inside(area, check.bar.to, "scale bar");
      for (const TextLine& line : check.caption) expect_inside(area, line.anchor, "scale caption");
      if (paper.kind == PaperKind::sheet) {
        EXPECT_LT(check.bar.from.y + SCALE_END_MARK_MM / 2, page.strips.front().cut_marks[0].to.y);
      } else {
        EXPECT_LT(check.bar.to.y, page.strips.front().caption.anchor.y - CAPTION_FONT_MM);
      }
    }
  }
}

// Columns per strip and strips per page that each paper holds: the printable length over 20 mm (less the
// thick left border on the first strip), and as many strips of 46.9 mm with their bands as the height holds.
struct Capacity {
  std::string paper;
  std::int64_t first_strip;  // columns
  std::int64_t strip;        // columns of later strips
  std::int64_t strips_per_page;
};

const std::vector<Capacity> CAPACITIES = {
    {"a4", 13, 13, 3},            // 277 mm: 13 columns; 190 mm high
    {"a3", 19, 20, 4},            // 400 mm: 20 columns, 19 beside the 1.59 mm border; 277 mm high
    {"letter", 12, 12, 3},        // 259.4 mm: 12 columns
    {"roll:60x1000", 43, 43, 1},  // 1000 - 121 - 3 = 876 mm: 43 columns
    {"roll:60x5080", 247, 247, 1},
    {"roll:55x166", 2, 2, 1},  // the shortest roll: 166 - 124 = 42 mm
};

TEST(PrintLayout, StripsAreAsLongAsThePaperAllows) {
  for (const Capacity& row : CAPACITIES) {
    SCOPED_TRACE(row.paper);
    // 99997 columns end 40 mm after a tick, whose label stays on the frame, and leave each paper's last strip
    // short of full: it needs no room beyond its border.
    const PrintPlan plan(old_layout(99997, 0), parse_paper(row.paper));
    EXPECT_EQ(plan.strips_per_page(), row.strips_per_page);
    const Strip first = plan.strip(0);
    const Strip second = plan.strip(1);
    EXPECT_EQ(first.end_column - first.first_column, row.first_strip);
    EXPECT_EQ(second.end_column - second.first_column, row.strip);
    EXPECT_EQ(plan.strip_count(), 1 + (99997 - row.first_strip + row.strip - 1) / row.strip);
  }
}

TEST(PrintLayout, EveryTickMarkOnceWithTheDocumentsLabelAtTheDocumentsPlace) {
  const TempFolder folder("print_layout_ticks");
  for (const Case& c : CASES) {
    SCOPED_TRACE(describe(c));
    const std::vector<HtmlTick> html = html_ticks(c.layout, folder.path());
    const PrintPlan plan(c.layout, parse_paper(c.paper));
    std::vector<TickPlacement> printed;
    for (const Strip& s : all_strips(plan)) {
      for (const TickPlacement& tick : s.ticks) {
        // Owned by the strip whose stretch [begin cut, end cut) holds it; at the true end the edge belongs
        // too.
        EXPECT_GE(tick.along_mm, 20.0 * static_cast<double>(s.first_column)) << "tick " << tick.index;
        if (s.tape_end) {
          EXPECT_LE(tick.along_mm, 20.0 * static_cast<double>(s.end_column)) << "tick " << tick.index;
        } else {
          EXPECT_LT(tick.along_mm, 20.0 * static_cast<double>(s.end_column)) << "tick " << tick.index;
        }
        printed.push_back(tick);
      }
    }
    ASSERT_EQ(printed.size(), html.size()) << "tick marks lost or doubled";
    for (std::size_t i = 0; i < html.size(); ++i) {
      SCOPED_TRACE("tick " + std::to_string(i));
      EXPECT_EQ(printed[i].index, static_cast<std::int64_t>(i));
      EXPECT_EQ(printed[i].label, html[i].label);
      EXPECT_NEAR(printed[i].along_mm, html[i].left_mm, 1e-6);
    }
  }
}

TEST(PrintLayout, LabelsCrossingACutArePrintedInPartsThatJoin) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(describe(c));
    const PrintPlan plan(c.layout, parse_paper(c.paper));
    const std::vector<Strip> strips = all_strips(plan);
    std::map<std::int64_t, std::vector<std::pair<const Strip*, const LabelPlacement*>>> shown;
    for (const Strip& s : strips) {
      for (const LabelPlacement& label : s.labels) shown[label.tick].push_back({&s, &label});
    }
    const std::int64_t ticks = c.layout.last_tick + 1;
    ASSERT_EQ(static_cast<std::int64_t>(shown.size()), ticks) << "a label shown nowhere";
    for (const auto& [tick, parts] : shown) {
      SCOPED_TRACE("label of tick " + std::to_string(tick));
      const LabelPlacement& label = *parts.front().second;
      EXPECT_EQ(label.text, std::to_string(tick_label(c.layout, tick)));
      // 3 px right of the tick, then 45 % of its width further.
      const double width = label.end_mm - label.begin_mm;
      EXPECT_NEAR(width, label_width_mm(label.text), EXACT);
      EXPECT_NEAR(label.begin_mm, 50.0 * static_cast<double>(tick) + LABEL_SHIFT_MM + 0.45 * width, EXACT);
      if (parts.size() == 1) {
        EXPECT_TRUE(label.whole);
        EXPECT_GE(label.begin_mm, parts.front().first->clip_begin_mm);
        EXPECT_LE(label.end_mm, parts.front().first->clip_end_mm);
        continue;
      }
      // In parts: neighbouring strips whose printed stretches meet at a cut line and together cover the
      // label.
      for (std::size_t i = 0; i < parts.size(); ++i) {
        const Strip& s = *parts[i].first;
        EXPECT_FALSE(parts[i].second->whole);
        EXPECT_EQ(parts[i].second->begin_mm, label.begin_mm);
        if (i > 0) {
          EXPECT_EQ(s.number, parts[i - 1].first->number + 1);
          EXPECT_EQ(s.clip_begin_mm, parts[i - 1].first->clip_end_mm);
        }
      }
      EXPECT_LE(parts.front().first->clip_begin_mm, label.begin_mm);
      EXPECT_GE(parts.back().first->clip_end_mm, label.end_mm);
    }
  }
}

TEST(PrintLayout, ALastStripWithoutRoomForTheEndsLabelGivesItsLastColumnAStripOfItsOwn) {
  // roll:60x1000 holds 43 columns (860 of 876 mm). 215 columns from 4700 m end on a tick whose label 470430
  // runs 16.0013 mm past the frame; five strips of 43 would leave the last one 16 mm.
  const DocumentLayout layout = new_layout(215, 4700, 1);
  ASSERT_EQ(layout.last_tick + 1, 87);  // the tick at 4300 mm, on the frame's right edge
  const PrintPlan plan(layout, parse_paper("roll:60x1000"));
  ASSERT_EQ(plan.strip_count(), 6);
  EXPECT_EQ(plan.strip(4).end_column - plan.strip(4).first_column, 42);
  const Strip last = plan.strip(5);
  EXPECT_EQ(last.first_column, 214);
  ASSERT_FALSE(last.labels.empty());
  EXPECT_EQ(last.labels.back().text, "470430");
  EXPECT_TRUE(last.labels.back().whole);
  EXPECT_LE(last.at(last.clip_end_mm, 0).y, 1000 - ROLL_EDGE_MM);
  // Without the label past the end (one column less), five strips hold it.
  EXPECT_EQ(PrintPlan(new_layout(214, 4700, 1), parse_paper("roll:60x1000")).strip_count(), 5);
}

TEST(PrintLayout, CaptionsGiveTheStretchInTheLabelsMetresAndTheStripNumber) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(describe(c));
    const PrintPlan plan(c.layout, parse_paper(c.paper));
    const std::vector<Strip> strips = all_strips(plan);
    const std::int64_t origin = tick_label(c.layout, 0);
    for (std::size_t k = 0; k < strips.size(); ++k) {
      const Strip& s = strips[k];
      SCOPED_TRACE("strip " + std::to_string(k + 1));
      if (k > 0) {
        EXPECT_EQ(s.from_cm, strips[k - 1].to_cm);
      }
      // The label value at each cut line, as the ticks printed on the strip count it.
      EXPECT_EQ(s.from_cm, origin + 2 * s.first_column);
      EXPECT_EQ(s.to_cm, origin + 2 * s.end_column);
      for (const TickPlacement& tick : s.ticks) {
        EXPECT_EQ(tick.label - s.from_cm, std::llround((tick.along_mm - 20.0 * s.first_column) / 10));
        EXPECT_LE(tick.label, s.to_cm);
      }
      EXPECT_EQ(s.caption.text, metres_text(s.from_cm) + " – " + metres_text(s.to_cm) + " m   " +
                                    std::to_string(k + 1) + "/" + std::to_string(strips.size()));
    }
    EXPECT_EQ(strips.back().to_cm, origin + 2 * c.layout.length);
  }
}

TEST(PrintLayout, CaptionsFollowTheLabelsNotTheColumnGrid) {
  // 12.35 m lies in the column that starts at 12.34 m; the document's first label says 1235.
  const PrintPlan plan(old_layout(26, 12.35), parse_paper("a4"));
  EXPECT_EQ(plan.strip(0).caption.text, "12.35 – 12.61 m   1/2");
  EXPECT_EQ(plan.strip(1).caption.text, "12.61 – 12.87 m   2/2");
  // Segment 2 of a new tape counts on from 100 m.
  EXPECT_EQ(PrintPlan(new_layout(5000, 0, 2), parse_paper("a4")).strip(0).caption.text,
            "100.00 – 100.26 m   1/385");
}

TEST(PrintLayout, CutMarksStandOnTheCutLinesOutsideTheTape) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(describe(c));
    const PrintPlan plan(c.layout, parse_paper(c.paper));
    for (const Strip& s : all_strips(plan)) {
      for (std::size_t m = 0; m < s.cut_marks.size(); ++m) {
        const double cut = m < 2 ? s.begin_mm : s.end_mm;
        for (const Point end : {s.cut_marks[m].from, s.cut_marks[m].to}) {
          EXPECT_NEAR(along_on_page(s, end), cut - s.begin_mm, EXACT);
          const double across = across_on_page(s, end);
          EXPECT_TRUE(across < -BORDER_TOP_MM || across > INNER_HEIGHT_MM + BORDER_BOTTOM_MM) << across;
        }
      }
    }
  }
}

TEST(PrintLayout, PagesOfAVeryLongTapeAreLaidOutOneAtATime) {
  // A billion columns: only the pages asked for are made, the last as cheaply as the first.
  const std::int64_t length = 1'000'000'000;
  const PrintPlan plan(old_layout(length, 0), parse_paper("a4"));
  const PrintPage last = plan.page(plan.page_count() - 1);
  const Strip& end = last.strips.back();
  EXPECT_TRUE(end.tape_end);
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
