// The PDF writer: pages as planned and of the paper's exact size, drawings stored once, fonts embedded, cells
// where the layout puts them, written atomically (an earlier file survives every failure and a stop), and
// several files written at once from different threads.
#include "tape_pdf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "code_folder.h"
#include "failures.h"
#include "pdf_tools.h"
#include "print_font.h"
#include "print_geometry.h"
#include "print_layout.h"
#include "tape_layouts.h"

namespace tape::print {
namespace {

using testing_support::new_layout;
using testing_support::old_layout;

namespace fs = std::filesystem;
using namespace print_testing;
using testing_support::read_text;
using testing_support::TempFolder;

constexpr char CELL_PX[] = "56.73758865248227";

// A drawing as the code pipeline makes them: a black cell with a white mark whose place tells the code.
// Even codes leave out xmlns, as an svg inside HTML may.
std::string drawing_for(std::int32_t code) {
  const std::string xmlns = code % 2 == 0 ? "" : " xmlns=\"http://www.w3.org/2000/svg\"";
  const int x = 7 + code % 35;
  const int y = 7 + (code / 35) % 35;
  return std::string("<svg width=\"") + CELL_PX + "\" height=\"" + CELL_PX + "\" viewBox=\"0 0 " + CELL_PX +
         " " + CELL_PX + "\"" + xmlns + ">\n<rect x=\"0.0000\" y=\"0.0000\" width=\"" + CELL_PX +
         "\" height=\"" + CELL_PX + "\" fill=\"black\"/>\n<rect x=\"" + std::to_string(x) + "\" y=\"" +
         std::to_string(y) + "\" width=\"7.09\" height=\"7.09\" " + "fill=\"white\"/>\n</svg>\n";
}

// Hands out drawing_for(code) and counts the requests.
class CountingSource {
 public:
  [[nodiscard]] DrawingSource source() {
    return [this](std::int32_t code) {
      const std::lock_guard lock(mutex_);
      ++requests_[code];
      return std::make_shared<const std::string>(drawing_for(code));
    };
  }
  [[nodiscard]] std::map<std::int32_t, int> requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::int32_t, int> requests_;
};

DrawingSource plain_source() {
  return [](std::int32_t code) { return std::make_shared<const std::string>(drawing_for(code)); };
}

CodeRows columns_of(std::int32_t book, std::int64_t first, std::int64_t count) {
  return code_rows_slice(book, first, count);
}

class TapePdfTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!have_tool("pdfinfo") || !have_tool("pdftoppm") || !have_tool("pdffonts") ||
        !have_tool("pdfimages")) {
      GTEST_SKIP() << "poppler-utils (pdfinfo, pdftoppm, pdffonts, pdfimages) is not installed";
    }
  }

  [[nodiscard]] std::vector<std::string> folder_entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempFolder folder_{"tape_pdf_test"};
};

struct PageCase {
  DocumentLayout layout;
  std::string paper;
};

TEST_F(TapePdfTest, WritesThePlannedVectorPagesAtThePapersExactSize) {
  const std::vector<PageCase> cases = {
      {old_layout(40, 0), "a4"},
      {old_layout(1, 0), "a3"},
      {old_layout(100, 12.35), "letter"},
      {old_layout(100, 5), "roll:60x1000"},
      {new_layout(600, 4700, 1), "roll:62.5x5080"},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.paper + ", " + std::to_string(c.layout.length) + " columns");
    const Paper paper = parse_paper(c.paper);
    const fs::path out = folder_.path() / "tape.pdf";
    write_tape_pdf({out, c.layout, columns_of(700, 0, c.layout.length), plain_source(), paper});
    const std::vector<PageSize> sizes = page_sizes(out);
    const PrintPlan plan(c.layout, paper);
    ASSERT_EQ(static_cast<std::int64_t>(sizes.size()), plan.page_count());
    for (std::size_t p = 0; p < sizes.size(); ++p) {
      // pdfinfo rounds to 0.01 pt (0.0035 mm). Each page as planned: the paper's size, a roll's last page
      // shorter.
      const PrintPage page = plan.page(static_cast<std::int64_t>(p));
      EXPECT_NEAR(sizes[p].width_mm, paper.width_mm, 0.005);
      EXPECT_NEAR(sizes[p].height_mm, page.height_mm, 0.005);
      if (p + 1 < sizes.size() || paper.kind == PaperKind::sheet) {
        EXPECT_EQ(page.height_mm, paper.height_mm);
      } else {
        EXPECT_LT(page.height_mm, paper.height_mm);
      }
    }
    // Viewers are asked to print at actual size: the catalog the last cross-reference section points to
    // carries the preference, and poppler reads the file with its update.
    const std::string bytes = testing_support::read_text(out);
    const std::size_t last_table =
        static_cast<std::size_t>(std::stoll(bytes.substr(bytes.rfind("startxref") + 10)));
    EXPECT_EQ(bytes.compare(last_table, 5, "xref\n"), 0);
    const std::size_t entry = bytes.find('\n', bytes.find('\n', last_table) + 1) + 1;
    const std::size_t catalog = static_cast<std::size_t>(std::stoll(bytes.substr(entry, 10)));
    const std::string object = bytes.substr(catalog, bytes.find("endobj", catalog) - catalog);
    EXPECT_NE(object.find("/Type /Catalog"), std::string::npos) << object;
    EXPECT_NE(object.find("/ViewerPreferences << /PrintScaling /None >>"), std::string::npos) << object;
    EXPECT_NE(bytes.find("/Prev "), std::string::npos);
    // Vector throughout: no part of a page fell back to an image. pdfimages lists two header lines and then
    // one line per image.
    const std::string images = run_tool("pdfimages", {"-list", out.string()});
    EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2) << images;
  }
}

TEST_F(TapePdfTest, EachDistinctDrawingIsStoredOnceAndAskedForOnce) {
  // A book of 15 codes: its 105 columns show every code many times over.
  const CodeRows columns = columns_of(15, 0, 105);
  CountingSource counting;
  const fs::path out = folder_.path() / "book15.pdf";
  write_tape_pdf({out, old_layout(105, 0), columns, counting.source(), parse_paper("a4")});
  const std::size_t distinct = distinct_codes(columns).size();
  const auto requests = counting.requests();
  EXPECT_EQ(requests.size(), distinct);
  for (const auto& [code, count] : requests) EXPECT_EQ(count, 1) << "code " << code;
  EXPECT_EQ(count_in_file(out, "/Subtype /Form"), distinct);

  // Two codes with the same drawing share it.
  const DrawingSource twins = [](std::int32_t code) {
    return std::make_shared<const std::string>(drawing_for(code == 2 ? 1 : code));
  };
  write_tape_pdf({out, old_layout(105, 0), columns, twins, parse_paper("a4")});
  EXPECT_EQ(count_in_file(out, "/Subtype /Form"), distinct - 1);
}

TEST_F(TapePdfTest, FontsAreEmbeddedSubsetsWhoseDigitsAreAsWideAsTheLayoutPlacesThem) {
  const fs::path out = folder_.path() / "fonts.pdf";
  write_tape_pdf({out, old_layout(30, 0), columns_of(15, 0, 30), plain_source(), parse_paper("a4")});
  const std::vector<FontRow> rows = fonts(out);
  ASSERT_FALSE(rows.empty());
  for (const FontRow& row : rows) {
    EXPECT_TRUE(row.embedded) << row.name;
    EXPECT_TRUE(row.subset) << row.name;
  }
  EXPECT_NEAR(print_font_advance_em("0123456789"), 10 * DIGIT_ADVANCE_EM, 0.005);
  EXPECT_NEAR(print_font_advance_em("-"), HYPHEN_ADVANCE_EM, 0.0005);
  // The ink the layout keeps clear around each text: every text of a request's pages, and every glyph of
  // the labels.
  const PrintPlan plan(old_layout(400, 0), parse_paper("roll:55x166"),
                       PrintTitle{"子码带 5–10 m（母码带 0–20 m）", "0.0_20.0_sub_5.0_10.0", 0, 0, false});
  std::vector<std::string> texts = {"0123456789-"};
  for (const std::int64_t p : {std::int64_t{0}, std::int64_t{1}}) {
    const PrintPage page = plan.page(p);
    for (const TextLine& line : page.texts) texts.push_back(line.text);
    for (const TextLine& line : page.strips.front().text) texts.push_back(line.text);
  }
  const PrintPage sheet = PrintPlan(old_layout(30, 0), parse_paper("a4")).page(0);
  for (const TextLine& line : sheet.texts) texts.push_back(line.text);
  for (const std::string& text : texts) {
    const InkReach ink = print_font_ink_em(text);
    const bool digits = text == "0123456789-";
    EXPECT_LE(ink.above_em, digits ? DIGIT_ASCENT_EM : TEXT_ASCENT_EM) << text;
    EXPECT_LE(ink.below_em, digits ? DIGIT_DESCENT_EM : TEXT_DESCENT_EM) << text;
  }
}

// Mean of the pixels within `radius` of a point given in mm.
double grey_at(const GreyImage& image, Point mm, int dpi, int radius = 2) {
  const int cx = static_cast<int>(std::lround(mm.x / 25.4 * dpi));
  const int cy = static_cast<int>(std::lround(mm.y / 25.4 * dpi));
  double sum = 0;
  int count = 0;
  for (int y = cy - radius; y <= cy + radius; ++y) {
    for (int x = cx - radius; x <= cx + radius; ++x) {
      sum += image.at(x, y);
      ++count;
    }
  }
  return sum / count;
}

// The darkest pixel of the axis-aligned box spanned by two points given in mm.
int darkest_in(const GreyImage& image, Point a, Point b, int dpi) {
  const auto px = [dpi](double mm) { return static_cast<int>(std::lround(mm / 25.4 * dpi)); };
  int darkest = 255;
  for (int y = px(std::min(a.y, b.y)); y <= px(std::max(a.y, b.y)); ++y) {
    for (int x = px(std::min(a.x, b.x)); x <= px(std::max(a.x, b.x)); ++x)
      darkest = std::min<int>(darkest, image.at(x, y));
  }
  return darkest;
}

TEST_F(TapePdfTest, TheTapeIsDrawnWhereTheLayoutPutsIt) {
  constexpr int DPI = 200;
  for (const std::string name : {"a4", "roll:60x1000"}) {
    SCOPED_TRACE(name);
    const DocumentLayout layout = old_layout(60, 0);
    const Paper paper = parse_paper(name);
    const fs::path out = folder_.path() / "cells.pdf";
    write_tape_pdf({out, layout, columns_of(15, 0, 60), plain_source(), paper});
    const fs::path pages_folder = folder_.path() / "pages";
    fs::remove_all(pages_folder);
    fs::create_directories(pages_folder);
    const std::vector<fs::path> pages = rasterise(out, DPI, pages_folder);
    const PrintPlan plan(layout, paper);
    ASSERT_EQ(static_cast<std::int64_t>(pages.size()), plan.page_count());
    for (std::int64_t p = 0; p < plan.page_count(); ++p) {
      const GreyImage image = read_pgm(pages[p]);
      const PrintPage page = plan.page(p);
      for (const Strip& strip : page.strips) {
        SCOPED_TRACE("strip " + std::to_string(strip.number));
        for (std::int64_t column = strip.first_column; column < strip.end_column; ++column) {
          for (int row = 0; row < 2; ++row) {
            // Drawings with and without xmlns: black at a corner of the cell; white in the gap to the next
            // column (within the strip) and between the rows.
            const double left = 20.0 * column + GRID_LEFT_MM;
            const double top = GRID_TOP_MM + 20.0 * row;
            EXPECT_LT(grey_at(image, strip.at(left + 1.5, top + 13.5), DPI), 64)
                << "column " << column << " row " << row;
            if (column + 1 < strip.end_column) {
              EXPECT_GT(grey_at(image, strip.at(left + CELL_MM + GAP_MM / 2, top + 7.5), DPI), 192)
                  << "gap after column " << column << " row " << row;
            }
            if (row == 0) {
              EXPECT_GT(grey_at(image, strip.at(left + 7.5, top + CELL_MM + GAP_MM / 2), DPI), 192)
                  << "between the rows of column " << column;
            }
          }
        }
        // The frame's top and bottom edges from cut to cut; no left or right edge, at the document's ends
        // neither, since either would move a cut.
        for (const double along :
             {strip.begin_mm + 0.3, (strip.begin_mm + strip.end_mm) / 2, strip.end_mm - 0.3}) {
          EXPECT_LT(grey_at(image, strip.at(along, -BORDER_TOP_MM / 2), DPI, 0), 64);
          EXPECT_LT(grey_at(image, strip.at(along, INNER_HEIGHT_MM + BORDER_BOTTOM_MM / 2), DPI, 0), 64);
        }
        for (const double along : {strip.begin_mm + 0.6, strip.end_mm - 0.6}) {
          EXPECT_GT(grey_at(image, strip.at(along, 20), DPI, 0), 192)
              << "an edge across the tape at " << along;
        }
        // Tick marks and some ink of every label, the strip's line and the cut marks.
        for (const TickPlacement& tick : strip.ticks) {
          EXPECT_LT(
              darkest_in(image, strip.at(tick.mark_mm, INNER_HEIGHT_MM - TICK_HEIGHT_MM / 2),
                         strip.at(tick.mark_mm + TICK_WIDTH_MM, INNER_HEIGHT_MM - TICK_HEIGHT_MM / 2), DPI),
              64)
              << "tick " << tick.index;
        }
        for (const LabelPlacement& label : strip.labels) {
          EXPECT_LT(darkest_in(image, strip.at(label.begin_mm, LABEL_BASELINE_MM - 0.3),
                               strip.at(label.end_mm, LABEL_BASELINE_MM - 1.5), DPI),
                    64)
              << "label " << label.text;
        }
        for (const TextLine& line : strip.text) {
          const Box box = line.box();
          EXPECT_LT(darkest_in(image, {box.left, box.top}, {box.right, box.bottom}, DPI), 64) << line.text;
        }
        for (const Line& mark : strip.cut_marks) {
          const Point middle{(mark.from.x + mark.to.x) / 2, (mark.from.y + mark.to.y) / 2};
          EXPECT_LT(
              darkest_in(image, {middle.x - 0.2, middle.y - 0.2}, {middle.x + 0.2, middle.y + 0.2}, DPI), 64);
        }
      }
      for (const ScaleCheck& check : page.scale_checks) {
        const Line& bar = check.bar;
        const Point bar_middle{(bar.from.x + bar.to.x) / 2, (bar.from.y + bar.to.y) / 2};
        EXPECT_LT(darkest_in(image, {bar_middle.x - 0.2, bar_middle.y - 0.2},
                             {bar_middle.x + 0.2, bar_middle.y + 0.2}, DPI),
                  64);
      }
      for (const TextLine& line : page.texts) {
        const Box box = line.box();
        EXPECT_LT(darkest_in(image, {box.left, box.top}, {box.right, box.bottom}, DPI), 64) << line.text;
      }
    }
  }
}

// A drawing that reaches beyond its box is cut at the box, as a browser shows an inline svg: here a black
// square whose lower right quarter lies outside the cell, over the gap to the next column and the next row.
TEST_F(TapePdfTest, DrawingsAreCutAtTheirBox) {
  constexpr int DPI = 200;
  const DocumentLayout layout = old_layout(3, 0);
  const Paper paper = parse_paper("a4");
  const DrawingSource overflowing = [](std::int32_t) {
    return std::make_shared<const std::string>(
        std::string("<svg width=\"") + CELL_PX + "\" height=\"" + CELL_PX +
        "\"><rect x=\"28\" y=\"28\" width=\"56\" height=\"56\"/></svg>");
  };
  const fs::path out = folder_.path() / "cut.pdf";
  write_tape_pdf({out, layout, columns_of(3, 0, 3), overflowing, paper});
  const fs::path pages_folder = folder_.path() / "pages";
  fs::create_directories(pages_folder);
  const std::vector<fs::path> pages = rasterise(out, DPI, pages_folder);
  ASSERT_EQ(pages.size(), 1u);
  const GreyImage image = read_pgm(pages[0]);
  const Strip strip = PrintPlan(layout, paper).page(0).strips.at(0);
  for (int row = 0; row < 2; ++row) {
    const double left = GRID_LEFT_MM;
    const double top = GRID_TOP_MM + 20.0 * row;
    EXPECT_LT(grey_at(image, strip.at(left + CELL_MM - 1, top + CELL_MM - 1), DPI), 64) << "row " << row;
    EXPECT_GT(grey_at(image, strip.at(left + CELL_MM + 1.5, top + CELL_MM - 1), DPI), 192) << "row " << row;
    EXPECT_GT(grey_at(image, strip.at(left + CELL_MM - 1, top + CELL_MM + 1.5), DPI), 192) << "row " << row;
  }
}

TEST_F(TapePdfTest, TellsProgressAfterEveryPage) {
  std::vector<std::pair<std::int64_t, std::int64_t>> told;
  write_tape_pdf({folder_.path() / "progress.pdf", old_layout(100, 0), columns_of(15, 0, 100), plain_source(),
                  parse_paper("a4"),
                  [&](std::int64_t done, std::int64_t total) { told.emplace_back(done, total); }});
  const std::int64_t pages = PrintPlan(old_layout(100, 0), parse_paper("a4")).page_count();
  ASSERT_EQ(static_cast<std::int64_t>(told.size()), pages);
  for (std::int64_t i = 0; i < pages; ++i) EXPECT_EQ(told[i], std::make_pair(i + 1, pages));
}

struct Failure {
  std::string name;
  std::function<void(const fs::path&)> write;
  std::string message_start;  // empty: any message
};

TEST_F(TapePdfTest, AnEarlierFileStaysIntactOnEveryFailureAndNothingIsLeftBeside) {
  const DocumentLayout layout = old_layout(100, 0);  // 3 pages on A4
  const CodeRows columns = columns_of(15, 0, 100);
  const Paper a4 = parse_paper("a4");
  // Code 15 first shows in column 13, on page 2.
  const std::vector<Failure> failures = {
      {"a drawing that cannot be had, on page 2",
       [&](const fs::path& out) {
         write_tape_pdf({out, layout, columns,
                         [](std::int32_t code) -> std::shared_ptr<const std::string> {
                           if (code == 15) throw GeneralFailure("缺少码文件 im15.html");
                           return std::make_shared<const std::string>(drawing_for(code));
                         },
                         a4});
       },
       "缺少码文件 im15.html"},
      {"a drawing that cannot be drawn",
       [&](const fs::path& out) {
         write_tape_pdf({out, layout, columns,
                         [](std::int32_t code) {
                           return std::make_shared<const std::string>(
                               code == 15 ? "<svg><text>15</text></svg>" : drawing_for(code));
                         },
                         a4});
       },
       "无法绘制码 15 的图形: "},
      {"no drawing at all",
       [&](const fs::path& out) {
         write_tape_pdf(
             {out, layout, columns, [](std::int32_t) { return std::shared_ptr<const std::string>(); }, a4});
       },
       "码 "},
      {"a stop after the first page",
       [&](const fs::path& out) {
         std::stop_source stop;
         write_tape_pdf({out, layout, columns, plain_source(), a4,
                         [&](std::int64_t, std::int64_t) { stop.request_stop(); }, stop.get_token()});
       },
       "generation stopped"},
      {"rows shorter than the document",
       [&](const fs::path& out) {
         write_tape_pdf({out, layout, columns_of(15, 0, 99), plain_source(), a4});
       },
       "码带的列数与码行不符: 100 列"},
      {"a failing progress callback",
       [&](const fs::path& out) {
         write_tape_pdf({out, layout, columns, plain_source(), a4, [](std::int64_t done, std::int64_t) {
                           if (done == 2) throw std::runtime_error("window closed");
                         }});
       },
       "window closed"},
  };
  const fs::path out = folder_.path() / "tape.pdf";
  for (const Failure& failure : failures) {
    SCOPED_TRACE(failure.name);
    std::ofstream(out, std::ios::binary) << "earlier file";
    try {
      failure.write(out);
      ADD_FAILURE() << "no failure";
    } catch (const std::exception& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(failure.message_start)) << e.what();
    }
    EXPECT_EQ(read_text(out), "earlier file");
    EXPECT_EQ(folder_entries(), std::vector<std::string>{"tape.pdf"});
  }
}

// The update appended to cairo's file: the catalog again with the viewer preference, a cross-reference
// section for it alone that points back to cairo's, at the offsets the file will have.
TEST(PrintAtActualSize, RewritesTheCatalogInAnUpdateAtTheFilesOffsets) {
  const std::string tail =
      "7 0 obj\n<< /Type /Catalog\n   /Pages 1 0 R\n>>\nendobj\nxref\n0 9\n0000000000 65535 f \n"
      "trailer\n<< /Size 9\n   /Root 7 0 R\n   /Info 8 0 R\n>>\nstartxref\n1234\n%%EOF\n";
  const std::int64_t size = 2000;
  const std::string update = print_at_actual_size(tail, size);
  EXPECT_EQ(
      update,
      "\n7 0 obj\n<< /Type /Catalog\n   /Pages 1 0 R\n   /ViewerPreferences << /PrintScaling /None >>\n>>\n"
      "endobj\nxref\n7 1\n0000002001 00000 n \ntrailer\n<< /Size 9 /Root 7 0 R /Info 8 0 R /Prev 1234 >>\n"
      "startxref\n2101\n%%EOF\n");
  // The offsets it names: the object one byte in, the section where startxref says.
  EXPECT_EQ(update.compare(2001 - size, 9, "7 0 obj\n<"), 0);
  EXPECT_EQ(update.compare(2101 - size, 5, "xref\n"), 0);
  // Without what it needs, nothing: the writer then fails rather than write a broken file.
  for (const std::string& broken : {std::string(), std::string("%PDF-1.5 no trailer"),
                                    tail.substr(tail.find("xref")), tail.substr(0, tail.find("startxref"))}) {
    EXPECT_TRUE(print_at_actual_size(broken, size).empty()) << broken;
  }
}

TEST_F(TapePdfTest, FailuresBeforeWritingLeaveNoFile) {
  std::stop_source stop;
  stop.request_stop();
  const fs::path out = folder_.path() / "never.pdf";
  EXPECT_THROW(write_tape_pdf({out,
                               old_layout(10, 0),
                               columns_of(15, 0, 10),
                               plain_source(),
                               parse_paper("a4"),
                               {},
                               stop.get_token()}),
               GenerationStopped);
  const fs::path missing = folder_.path() / "no such folder" / "tape.pdf";
  try {
    write_tape_pdf({missing, old_layout(10, 0), columns_of(15, 0, 10), plain_source(), parse_paper("a4")});
    ADD_FAILURE() << "no failure";
  } catch (const GeneralFailure& e) {
    EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos) << e.what();
  }
  EXPECT_TRUE(folder_entries().empty());
}

// The file without its creation date, which is all that may differ between two writes of one file name.
std::string without_date(const fs::path& pdf) {
  static const std::regex date(R"(/CreationDate \(D:[^)]*\))");
  return std::regex_replace(read_text(pdf), date, "");
}

TEST_F(TapePdfTest, SeveralFilesWrittenAtOnceComeOutAsWrittenAlone) {
  const std::vector<PageCase> jobs = {
      {new_layout(300, 0, 1), "a4"},
      {new_layout(300, 4700, 1), "roll:60x1000"},
      {old_layout(200, 12.35), "letter"},
      {new_layout(250, 0, 2), "a3"},
  };
  // The same names in two folders: the title inside the file is the name.
  fs::create_directories(folder_.path() / "alone");
  fs::create_directories(folder_.path() / "together");
  const auto path = [&](std::size_t i, const char* kind) {
    return folder_.path() / kind / ("tape" + std::to_string(i) + ".pdf");
  };
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    write_tape_pdf({path(i, "alone"), jobs[i].layout, columns_of(700, 0, jobs[i].layout.length),
                    plain_source(), parse_paper(jobs[i].paper)});
  }
  for (int round = 0; round < 2; ++round) {
    std::vector<std::thread> threads;
    std::atomic<int> failed{0};
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      threads.emplace_back([&, i] {
        try {
          write_tape_pdf({path(i, "together"), jobs[i].layout, columns_of(700, 0, jobs[i].layout.length),
                          plain_source(), parse_paper(jobs[i].paper)});
        } catch (...) {
          ++failed;
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failed.load(), 0);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      SCOPED_TRACE(jobs[i].paper);
      EXPECT_TRUE(without_date(path(i, "together")) == without_date(path(i, "alone")));
    }
  }
}

}  // namespace
}  // namespace tape::print
