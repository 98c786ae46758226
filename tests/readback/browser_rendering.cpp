#include "browser_rendering.h"

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

namespace tape::readback {

namespace fs = std::filesystem;

namespace {

// More than a cell and the detector's distance from the image edge: every marker lies whole in some tile.
constexpr int TILE_OVERLAP = 300;
// A hung browser fails the test instead of stalling the run.
constexpr char CHROMIUM_TIME_LIMIT[] = "120";

std::string read_bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string file_url(const fs::path& path) {
  static const char HEX[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (const unsigned char c : fs::absolute(path).string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += HEX[c >> 4];
      url += HEX[c & 15];
    }
  }
  return url;
}

// How dark a grey pixel is: 0 white, 1 black.
double darkness(const cv::Mat& grey, int row, int col) {
  if (row < 0 || col < 0 || row >= grey.rows || col >= grey.cols) return 0;
  return 1 - grey.at<unsigned char>(row, col) / 255.0;
}

struct Edges {
  double start = 0;
  double end = 0;
};

// The first dark run along a line of pixels, its ends measured from the partly covered pixels beside it.
template <typename Darkness>
std::optional<Edges> first_dark_run(int length, Darkness dark_at) {
  int first = 0;
  while (first < length && dark_at(first) < 0.5) ++first;
  if (first == length) return std::nullopt;
  int past = first;
  while (past < length && dark_at(past) >= 0.5) ++past;
  if (past == length) return std::nullopt;
  // Pixel i covers i - 0.5 .. i + 0.5; at most one pixel at each end is partly dark.
  return Edges{first - 0.5 - dark_at(first - 1) + (1 - dark_at(first)),
               past - 1.5 + dark_at(past - 1) + dark_at(past)};
}

}  // namespace

bool have_chromium() { return fs::exists(CHROMIUM); }

RunResult run_program(const fs::path& program, const std::vector<std::string>& args,
                      const fs::path& scratch) {
  const fs::path out = scratch / "program_stdout.txt";
  const fs::path err = scratch / "program_stderr.txt";
  std::string command = shell_quoted(program.string());
  for (const std::string& arg : args) command += ' ' + shell_quoted(arg);
  command += " >" + shell_quoted(out.string()) + " 2>" + shell_quoted(err.string()) + " </dev/null";
  const int status = std::system(command.c_str());
  RunResult result;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = read_bytes(out);
  result.err = read_bytes(err);
  fs::remove(out);
  fs::remove(err);
  return result;
}

void make_tape(const std::vector<std::string>& args, const fs::path& out, const fs::path& scratch) {
  std::vector<std::string> full = args;
  full.insert(full.end(), {"--out", out.string()});
  const RunResult result = run_program(TAPEGEN_PATH, full, scratch);
  if (result.exit_code != 0) {
    std::string line = "tapegen";
    for (const std::string& arg : full) line += ' ' + arg;
    throw std::runtime_error(line + " exited with " + std::to_string(result.exit_code) + ": " + result.err);
  }
}

int window_width_for(std::int64_t columns) {
  // The frame (border included) and a margin for the last label, behind 2 % of the window on the left.
  const double needed = (static_cast<double>(columns) * COLUMN_PITCH + 8 + 100) / 0.98;
  return static_cast<int>(std::ceil(needed / 50)) * 50;
}

std::vector<std::vector<Tile>> render_pages(const std::vector<Page>& pages, const fs::path& scratch,
                                            int tile_width) {
  struct Placement {
    std::size_t page;
    int offset;
    int width;
  };
  std::vector<Placement> placements;
  int widest = 0;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    for (int offset = 0;; offset += tile_width - TILE_OVERLAP) {
      const int width = std::min(tile_width, pages[p].window_width - offset);
      placements.push_back({p, offset, width});
      widest = std::max(widest, width);
      if (offset + width >= pages[p].window_width) break;
    }
  }

  // Each tile is a clipped view of the document in a frame as wide as its own window, so the document lays
  // out exactly as it would there.
  std::string wrapper =
      "<!DOCTYPE html>\n<html><head><meta charset=\"UTF-8\"><style>\n"
      "body { margin: 0; }\n"
      "div { position: relative; overflow: hidden; height: " +
      std::to_string(WINDOW_HEIGHT) +
      "px; }\n"
      "iframe { position: absolute; top: 0; border: 0; height: " +
      std::to_string(WINDOW_HEIGHT) +
      "px; }\n"
      "</style></head><body>\n";
  for (const Placement& at : placements) {
    wrapper += "<div style=\"width: " + std::to_string(at.width) + "px\"><iframe src=\"" +
               file_url(pages[at.page].document) + "\" style=\"left: " + std::to_string(-at.offset) +
               "px; width: " + std::to_string(pages[at.page].window_width) + "px\"></iframe></div>\n";
  }
  wrapper += "</body></html>\n";
  const fs::path wrapper_path = scratch / "tiles.html";
  std::ofstream(wrapper_path, std::ios::binary) << wrapper;

  const fs::path screenshot = scratch / "tiles.png";
  const fs::path profile = scratch / "chromium_profile";
  fs::create_directories(profile);
  const int height = static_cast<int>(placements.size()) * WINDOW_HEIGHT;
  const RunResult run = run_program(
      "timeout",
      {CHROMIUM_TIME_LIMIT, CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
       "--disable-background-networking", "--disable-component-update", "--disable-sync",
       "--user-data-dir=" + profile.string(), "--hide-scrollbars", "--force-device-scale-factor=1",
       "--window-size=" + std::to_string(widest) + "," + std::to_string(height),
       "--screenshot=" + screenshot.string(), file_url(wrapper_path)},
      scratch);
  const cv::Mat image = cv::imread(screenshot.string(), cv::IMREAD_COLOR);
  if (run.exit_code != 0 || image.empty()) {
    throw std::runtime_error("chromium exited with " + std::to_string(run.exit_code) +
                             " and left no screenshot: " + run.err);
  }
  if (image.cols != widest || image.rows != height) {
    throw std::runtime_error("chromium's screenshot is " + std::to_string(image.cols) + " x " +
                             std::to_string(image.rows) + " px, not the window's " + std::to_string(widest) +
                             " x " + std::to_string(height));
  }

  std::vector<std::vector<Tile>> tiles(pages.size());
  for (std::size_t i = 0; i < placements.size(); ++i) {
    const cv::Rect area(0, static_cast<int>(i) * WINDOW_HEIGHT, placements[i].width, WINDOW_HEIGHT);
    tiles[placements[i].page].push_back({image(area).clone(), placements[i].offset});
  }
  return tiles;
}

std::optional<Frame> find_frame(const cv::Mat& first_tile) {
  cv::Mat grey;
  cv::cvtColor(first_tile, grey, cv::COLOR_BGR2GRAY);
  // A line through the frame's height, left of the grid: nothing but page lies left of the border.
  const int row = static_cast<int>(0.1 * WINDOW_HEIGHT) + 90;
  const auto left = first_dark_run(grey.cols, [&](int x) { return darkness(grey, row, x); });
  if (!left) return std::nullopt;
  // Inside the frame, left of the grid: nothing but page lies above the top border.
  const int col = static_cast<int>(std::lround(left->end)) + 3;
  const auto top = first_dark_run(grey.rows, [&](int y) { return darkness(grey, y, col); });
  if (!top) return std::nullopt;
  return Frame{left->start, left->end, top->start, top->end};
}

}  // namespace tape::readback
