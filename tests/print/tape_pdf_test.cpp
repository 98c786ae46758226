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
#include <optional>
#include <regex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "code_folder.h"
#include "failures.h"
#include "flate.h"
#include "pdf_objects.h"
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
    // Viewers are asked to print at actual size: the catalog that the last cross-reference section and its
    // trailer name carries the preference, and poppler reads the file with its update.
    const std::string bytes = testing_support::read_text(out);
    const std::size_t last_table =
        static_cast<std::size_t>(std::stoll(bytes.substr(bytes.rfind("startxref") + 10)));
    EXPECT_EQ(bytes.compare(last_table, 5, "xref\n"), 0);
    const std::string trailer = bytes.substr(bytes.rfind("trailer"));
    const std::int64_t root = std::stoll(trailer.substr(trailer.find("/Root ") + 6));
    const pdf::ObjectOffsets last_section = pdf::object_offsets(bytes);
    ASSERT_TRUE(last_section.contains(root));
    const std::size_t catalog = last_section.at(root);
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

// Reading a print file as a PDF reader does: every cross-reference section (the update's before cairo's),
// the pages, their content streams inflated, and the forms they name.
class PdfFile {
 public:
  explicit PdfFile(const fs::path& path) : bytes_(read_text(path)) {
    std::string_view rest = bytes_;
    for (;;) {
      const pdf::ObjectOffsets section = pdf::object_offsets(rest);
      if (section.empty()) break;
      for (const auto& [number, offset] : section) offsets_.emplace(number, offset);
      const std::size_t end = rest.rfind("%%EOF", rest.rfind("startxref"));
      if (end == std::string_view::npos) break;
      rest = rest.substr(0, end + 5);
    }
    const std::string trailer = bytes_.substr(bytes_.rfind("trailer"));
    root_ = std::stoll(trailer.substr(trailer.find("/Root ") + 6));
  }

  [[nodiscard]] std::vector<std::int64_t> pages() const {
    const std::string kids = entry(reference(value(root_), "/Pages"), "/Kids");
    std::vector<std::int64_t> numbers;
    for (const pdf::Reference& kid : pdf::references_in(kids)) numbers.push_back(kid.number);
    return numbers;
  }

  // The page's content streams, inflated, in order.
  [[nodiscard]] std::vector<std::string> contents(std::int64_t page) const {
    std::vector<std::string> streams;
    for (const pdf::Reference& stream : pdf::references_in(entry(page, "/Contents"))) {
      streams.push_back(inflated_stream(stream.number));
    }
    return streams;
  }

  // What the form named `name` on `page` draws: its content, inflated.
  [[nodiscard]] std::string form(std::int64_t page, const std::string& name) const {
    const std::string resources = value(reference(value(page), "/Resources"));
    const std::optional<pdf::Span> xobjects = pdf::entry_in(resources, "/XObject");
    if (!xobjects) throw std::runtime_error("no forms on page " + std::to_string(page));
    const std::string names = resources.substr(xobjects->at, xobjects->length);
    const std::optional<pdf::Span> form = pdf::entry_in(names, name);
    if (!form) throw std::runtime_error("no form " + name + " on page " + std::to_string(page));
    return inflated_stream(*pdf::reference_value(names.substr(form->at, form->length)));
  }

 private:
  [[nodiscard]] pdf::Object object(std::int64_t number) const {
    const std::optional<pdf::Object> found = pdf::object_at(bytes_, offsets_.at(number), &offsets_);
    if (!found) throw std::runtime_error("object " + std::to_string(number) + " cannot be read");
    return *found;
  }
  [[nodiscard]] std::string value(std::int64_t number) const {
    const pdf::Object found = object(number);
    return bytes_.substr(found.value.at, found.value.length);
  }
  [[nodiscard]] std::string inflated_stream(std::int64_t number) const {
    const pdf::Object found = object(number);
    const std::optional<std::string> bytes =
        inflated(std::string_view(bytes_).substr(found.stream.at, found.stream.length), 100'000'000);
    if (!bytes) throw std::runtime_error("stream " + std::to_string(number) + " cannot be inflated");
    return *bytes;
  }
  [[nodiscard]] std::string entry(std::int64_t number, std::string_view key) const {
    const std::string text = value(number);
    const std::optional<pdf::Span> span = pdf::entry_in(text, key);
    if (!span) throw std::runtime_error(std::string(key) + " missing in object " + std::to_string(number));
    return text.substr(span->at, span->length);
  }
  [[nodiscard]] std::int64_t reference(const std::string& dictionary, std::string_view key) const {
    const std::optional<pdf::Span> span = pdf::entry_in(dictionary, key);
    if (!span) throw std::runtime_error(std::string(key) + " missing");
    return *pdf::reference_value(dictionary.substr(span->at, span->length));
  }

  std::string bytes_;
  pdf::ObjectOffsets offsets_;
  std::int64_t root_ = 0;
};

// A drawing's form painted in a page's content: "q", the matrix, the form (with cairo, after its alpha),
// "Q".
struct PaintedForm {
  std::string matrix;
  std::string name;
};

struct ContentParts {
  std::vector<PaintedForm> forms;
  std::string rest;  // the content without them
};

ContentParts parts_of(const std::string& content) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < content.size()) {
    const std::size_t end = content.find('\n', from);
    lines.push_back(content.substr(from, end == std::string::npos ? std::string::npos : end - from));
    from = end == std::string::npos ? content.size() : end + 1;
  }
  static const std::regex paint(R"((?:/a\d+ gs )?(/x\d+) Do)");
  ContentParts parts;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch match;
    if (i + 3 < lines.size() && lines[i] == "q" && lines[i + 1].ends_with(" cm") &&
        std::regex_match(lines[i + 2], match, paint) && lines[i + 3] == "Q") {
      parts.forms.push_back({lines[i + 1].substr(0, lines[i + 1].size() - 3), match[1]});
      i += 3;
    } else {
      parts.rest += lines[i] + "\n";
    }
  }
  return parts;
}

// cairo draws the page as before but the cells; the writer places every cell's form with the matrix cairo
// writes when it paints the cell itself, in content of its own before cairo's, and the forms are what cairo
// writes for the drawings: so the pages are the same as those cairo paints alone.
TEST_F(TapePdfTest, CellsArePlacedAsCairoPaintsThem) {
  const std::vector<PageCase> cases = {
      {old_layout(40, 0), "a4"},
      {old_layout(100, 12.35), "letter"},
      {old_layout(100, 5), "roll:60x1000"},
      {new_layout(600, 4700, 1), "roll:62.5x5080"},
      {new_layout(250, 0, 2), "a3"},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.paper + ", " + std::to_string(c.layout.length) + " columns");
    const Paper paper = parse_paper(c.paper);
    const CodeRows columns = columns_of(700, 0, c.layout.length);
    const fs::path placed_path = folder_.path() / "placed.pdf";
    const fs::path painted_path = folder_.path() / "painted.pdf";
    write_tape_pdf({placed_path, c.layout, columns, plain_source(), paper});
    PdfJob painted_job{painted_path, c.layout, columns, plain_source(), paper};
    painted_job.cells = CellDrawing::painted_by_cairo;
    write_tape_pdf(painted_job);
    const PdfFile placed(placed_path);
    const PdfFile painted(painted_path);
    const std::vector<std::int64_t> placed_pages = placed.pages();
    const std::vector<std::int64_t> painted_pages = painted.pages();
    ASSERT_EQ(placed_pages.size(), painted_pages.size());
    std::size_t cells = 0;
    for (std::size_t p = 0; p < painted_pages.size(); ++p) {
      SCOPED_TRACE("page " + std::to_string(p + 1));
      const std::vector<std::string> by_cairo = painted.contents(painted_pages[p]);
      const std::vector<std::string> by_writer = placed.contents(placed_pages[p]);
      ASSERT_EQ(by_cairo.size(), 1u);
      ASSERT_EQ(by_writer.size(), 2u);
      const ContentParts reference = parts_of(by_cairo[0]);
      const ContentParts own = parts_of(by_writer[0]);
      const ContentParts rest = parts_of(by_writer[1]);
      EXPECT_TRUE(rest.forms.empty());
      EXPECT_TRUE(rest.rest == reference.rest);
      // The writer's content: the cells in a state of their own, the page turned as cairo turns its own.
      EXPECT_EQ(own.rest, "q\n" + reference.rest.substr(0, reference.rest.find('\n') + 1) + "Q\n");
      ASSERT_EQ(own.forms.size(), reference.forms.size());
      for (std::size_t i = 0; i < own.forms.size(); ++i) {
        EXPECT_EQ(own.forms[i].matrix, reference.forms[i].matrix) << "cell " << i;
        EXPECT_EQ(placed.form(placed_pages[p], own.forms[i].name),
                  painted.form(painted_pages[p], reference.forms[i].name))
            << "cell " << i;
      }
      cells += own.forms.size();
    }
    EXPECT_EQ(cells, 2 * static_cast<std::size_t>(c.layout.length));
  }
}

// Drawings of every kind the cells may hold, with groups of their own (opacity), beyond their box, empty
// (which cairo does not write as a form: cairo paints those itself), strokes and arcs; rendered at 300 dpi,
// the pages the writer makes are those cairo makes alone, pixel for pixel.
TEST_F(TapePdfTest, PagesOfEveryKindOfDrawingRenderAsCairoPaintsThem) {
  const DrawingSource kinds = [](std::int32_t code) {
    const std::string size = std::string("width=\"") + CELL_PX + "\" height=\"" + CELL_PX + "\"";
    const int at = 4 + code % 20;
    std::string markup;
    switch (code % 5) {
      case 0:
        markup = drawing_for(code);
        break;
      case 1:
        markup = "<svg " + size + "><rect " + size + "/><g opacity=\"0.5\"><rect x=\"" + std::to_string(at) +
                 "\" y=\"10\" width=\"20\" height=\"20\" fill=\"white\"/></g></svg>";
        break;
      case 2:
        markup = "<svg " + size + "><rect x=\"" + std::to_string(at) +
                 "\" y=\"28\" width=\"56\" height=\"56\"/></svg>";
        break;
      case 3:
        markup = "<svg " + size + "></svg>";
        break;
      default:
        markup = "<svg " + size + "><circle cx=\"28\" cy=\"28\" r=\"" + std::to_string(at) +
                 "\" fill=\"none\" stroke=\"black\" stroke-width=\"3\"/><path d=\"M5 5 A 10 10 0 0 1 25 " +
                 std::to_string(at) + "\" stroke=\"black\" fill=\"none\" stroke-dasharray=\"2 1\"/></svg>";
    }
    return std::make_shared<const std::string>(markup);
  };
  for (const std::string paper_name : {"a4", "roll:60x300"}) {
    SCOPED_TRACE(paper_name);
    const DocumentLayout layout = old_layout(30, 0);
    const Paper paper = parse_paper(paper_name);
    const CodeRows columns = columns_of(15, 0, layout.length);
    const fs::path placed_path = folder_.path() / "placed.pdf";
    const fs::path painted_path = folder_.path() / "painted.pdf";
    write_tape_pdf({placed_path, layout, columns, kinds, paper});
    PdfJob painted_job{painted_path, layout, columns, kinds, paper};
    painted_job.cells = CellDrawing::painted_by_cairo;
    write_tape_pdf(painted_job);
    // Both kinds of cell on the first page: the writer's forms, and the empty drawings cairo paints.
    const PdfFile placed(placed_path);
    const std::vector<std::string> first_page = placed.contents(placed.pages().front());
    ASSERT_EQ(first_page.size(), 2u);
    EXPECT_FALSE(parts_of(first_page[0]).forms.empty());

    const fs::path placed_pages = folder_.path() / "placed";
    const fs::path painted_pages = folder_.path() / "painted";
    fs::remove_all(placed_pages);
    fs::remove_all(painted_pages);
    fs::create_directories(placed_pages);
    fs::create_directories(painted_pages);
    const std::vector<fs::path> by_writer = rasterise(placed_path, 300, placed_pages);
    const std::vector<fs::path> by_cairo = rasterise(painted_path, 300, painted_pages);
    ASSERT_EQ(by_writer.size(), by_cairo.size());
    ASSERT_FALSE(by_writer.empty());
    for (std::size_t p = 0; p < by_writer.size(); ++p) {
      const GreyImage mine = read_pgm(by_writer[p]);
      const GreyImage cairos = read_pgm(by_cairo[p]);
      ASSERT_EQ(mine.width, cairos.width);
      ASSERT_EQ(mine.height, cairos.height);
      std::size_t differ = 0;
      for (std::size_t i = 0; i < mine.pixels.size(); ++i) differ += mine.pixels[i] != cairos.pixels[i];
      EXPECT_EQ(differ, 0u) << "page " << p + 1;
      // The page shows the cells at all: some black on it.
      EXPECT_LT(*std::min_element(mine.pixels.begin(), mine.pixels.end()), 64);
    }
  }
}

}  // namespace
}  // namespace tape::print
