// Test support for reading tapes back: making documents with tapegen, rendering them in headless Chromium as
// an operator's browser shows them at 100 %, and finding the frame in the screenshot. Helpers throw
// std::runtime_error with the failing program's output when a step fails.
#pragma once

#include <cstdint>
#include <filesystem>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tape::readback {

inline constexpr char CHROMIUM[] = "/usr/bin/chromium";

// The page geometry at 100 %: 37.825059101654844 CSS px per centimetre of tape.
inline constexpr double PX_PER_CM = 37.825059101654844;
inline constexpr double COLUMN_PITCH = 2 * PX_PER_CM;     // column to column, and top row to bottom row
inline constexpr double CELL = 1.5 * PX_PER_CM;           // a marker fills its cell
inline constexpr double FIRST_CENTRE_X = PX_PER_CM;       // from the frame's inner left edge
inline constexpr double TOP_CENTRE_Y = 1.25 * PX_PER_CM;  // from the frame's inner top edge
inline constexpr int WINDOW_HEIGHT = 260;                 // the frame (at 10 %) and its scale with room below

[[nodiscard]] bool have_chromium();

struct RunResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs `program` with `args`, its output caught in files inside `scratch`.
[[nodiscard]] RunResult run_program(const std::filesystem::path& program,
                                    const std::vector<std::string>& args,
                                    const std::filesystem::path& scratch);

// tapegen with `args` and --out `out`; throws unless it succeeds.
void make_tape(const std::vector<std::string>& args, const std::filesystem::path& out,
               const std::filesystem::path& scratch);

// A browser window wide enough for a document of `columns` columns (the frame starts at 2 % of it), a whole
// multiple of 50 px so that the frame starts on a whole pixel.
[[nodiscard]] int window_width_for(std::int64_t columns);

struct Page {
  std::filesystem::path document;
  int window_width = 0;
};

struct Tile {
  cv::Mat image;   // BGR, WINDOW_HEIGHT rows
  int offset = 0;  // x of the tile's left edge in the document's window
};

// Every page rendered in a window of its width and WINDOW_HEIGHT, cut into tiles of at most `tile_width` px
// that overlap by more than a column, so that each marker lies whole in some tile; a tile stays far below the
// 32767 px that OpenCV's detector takes. All pages are shown by one Chromium run, each tile through a frame
// of its own.
[[nodiscard]] std::vector<std::vector<Tile>> render_pages(const std::vector<Page>& pages,
                                                          const std::filesystem::path& scratch,
                                                          int tile_width = 4000);

// Edges in the coordinates OpenCV gives marker corners in: whole numbers at pixel centres, so the edge
// between pixels 5 and 6 lies at 5.5.
struct Frame {
  double outer_left = 0;
  double inner_left = 0;  // the black 6 px border's right edge, to a fraction of a pixel
  double outer_top = 0;
  double inner_top = 0;  // the black 2 px border's lower edge
};

// The frame's left and top borders measured in the tile that holds the document's left end; nullopt when no
// border is seen where the page puts the frame.
[[nodiscard]] std::optional<Frame> find_frame(const cv::Mat& first_tile);

}  // namespace tape::readback
