// make_icons: draws the programs' icons, a piece of code tape (two rows of square markers and a scale along
// its lower edge), at every size a Windows icon holds, into DIR: old_tape.ico, new_tape.ico and tapegen.ico
// (the executables' icons) and old_tape_SIZE.png, new_tape_SIZE.png (the windows' icons, which Qt reads). The
// kinds differ by the tape's colour, so that a taskbar holding both tells them apart.
//
// The drawing is a grid of cells, a whole number of pixels each, so that every size is sharp: small sizes get
// markers of fewer bits rather than blurred ones. The result is committed (icons/); the icon test checks that
// it is what this tool draws.

#include <cairo.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "command_line_usage.h"
#include "tools_text.h"

namespace {

namespace fs = std::filesystem;

// The sizes of a Windows icon: 16 to 48 for lists and title bars at 100 to 300 %, 256 for Explorer's large
// views; from 96 up kept as PNG inside the icon, which Windows reads since Vista.
constexpr std::array<int, 10> SIZES{16, 20, 24, 32, 40, 48, 64, 96, 128, 256};
constexpr int PNG_IN_ICON_FROM = 96;

struct Colour {
  double r, g, b;
};

struct Program {
  const char* name;
  Colour tape;
  bool window;  // whether Qt needs PNGs of it
};

constexpr Colour INK{0.08, 0.08, 0.08};
constexpr Colour EDGE{0.24, 0.24, 0.24};
const std::array<Program, 3> PROGRAMS{{
    {"old_tape", {0.97, 0.78, 0.16}, true},
    {"new_tape", {0.58, 0.82, 0.98}, true},
    {"tapegen", {0.86, 0.86, 0.86}, false},
}};

// The grid of a drawing with markers of `bits` x `bits` inner cells: a border cell around each marker, two
// markers across with two cells between them, two rows with a cell between, then a cell, two of ticks and the
// scale's line, which is the tape's lower edge; a cell of tape around the rest, its outer pixels the tape's
// edge.
struct Grid {
  int bits;
  int cell;  // pixels a cell
  [[nodiscard]] int marker() const { return bits + 2; }
  [[nodiscard]] int width() const { return 2 * marker() + 4; }
  [[nodiscard]] int height() const { return 2 * marker() + 6; }
};

// The finest markers whose grid fills most of `size`; the fullest grid when none fills that much.
Grid grid_for(int size) {
  Grid fullest{3, 1};
  for (int bits = 6; bits >= 3; --bits) {
    Grid grid{bits, size / Grid{bits, 1}.height()};
    if (grid.cell < 1) continue;
    if (grid.cell * grid.height() * 100 >= size * 85) return grid;
    if (grid.cell * grid.height() > fullest.cell * fullest.height()) fullest = grid;
  }
  return fullest;
}

// Whether inner cell (row, column) of marker `index` is white: a fixed scramble, the same on every run.
bool white_bit(int index, int bits, int row, int column) {
  std::uint32_t value = static_cast<std::uint32_t>(index * 131 + bits * 31 + row * 7 + column) * 2654435761U;
  value ^= value >> 15;
  value *= 2246822519U;
  value ^= value >> 13;
  return (value & 4U) != 0;
}

void fill(cairo_t* cr, Colour colour, double x, double y, double width, double height) {
  cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
  cairo_rectangle(cr, x, y, width, height);
  cairo_fill(cr);
}

// The icon of `program` at `size` x `size` pixels, on a transparent ground.
cairo_surface_t* draw(const Program& program, int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  const Grid grid = grid_for(size);
  const int u = grid.cell;
  const int m = grid.marker();
  const int left = (size - grid.width() * u) / 2;
  const int top = (size - grid.height() * u) / 2;
  const auto at = [&](int column, int row, int columns, int rows, Colour colour) {
    fill(cr, colour, left + column * u, top + row * u, columns * u, rows * u);
  };
  // The tape with a thin edge, which a cell of one pixel is all of.
  const int edge_px = std::max(1, u / 3);
  at(0, 0, grid.width(), grid.height(), EDGE);
  fill(cr, program.tape, left + edge_px, top + edge_px, grid.width() * u - 2 * edge_px,
       grid.height() * u - 2 * edge_px);
  int index = 0;
  for (const int row : {1, m + 2}) {
    for (const int column : {1, m + 3}) {
      at(column, row, m, m, INK);
      for (int r = 0; r < grid.bits; ++r) {
        for (int c = 0; c < grid.bits; ++c) {
          if (white_bit(index, grid.bits, r, c)) at(column + 1 + c, row + 1 + r, 1, 1, program.tape);
        }
      }
      ++index;
    }
  }
  // The scale: a long tick under each column's centre, short ones every second cell between.
  const int line = grid.height() - 1;
  at(0, line, grid.width(), 1, INK);
  const int tick_px = std::max(1, u / 2);
  const int centre_a = 1 + m / 2;
  const int centre_b = m + 3 + m / 2;
  for (int column = 1; column < grid.width() - 1; ++column) {
    const bool long_tick = column == centre_a || column == centre_b;
    const bool beside_long = column == centre_b - 1 || column == centre_b + 1;
    if (!long_tick && ((column - centre_a) % 2 != 0 || beside_long)) continue;
    const int rows = long_tick ? 2 : 1;
    fill(cr, INK, left + column * u + (u - tick_px) / 2, top + (line - rows) * u, tick_px, rows * u);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

cairo_status_t append_bytes(void* out, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

std::string png_bytes(cairo_surface_t* surface) {
  std::string out;
  if (cairo_surface_write_to_png_stream(surface, append_bytes, &out) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(tape::tools::CANNOT_WRITE_PNG_TEXT);
  }
  return out;
}

void put_u16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>((value >> 8) & 0xff);
}

void put_u32(std::string& out, std::uint32_t value) {
  put_u16(out, value & 0xffff);
  put_u16(out, value >> 16);
}

// A small size as an icon holds it: a 32-bit bitmap, bottom row first, of twice the height (the colours, then
// the 1-bit mask of transparent pixels that old readers use).
std::string bitmap_bytes(cairo_surface_t* surface) {
  const int size = cairo_image_surface_get_width(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* pixels = cairo_image_surface_get_data(surface);
  const int mask_stride = (size + 31) / 32 * 4;
  std::string out;
  put_u32(out, 40);
  put_u32(out, static_cast<std::uint32_t>(size));
  put_u32(out, static_cast<std::uint32_t>(2 * size));
  put_u16(out, 1);
  put_u16(out, 32);
  put_u32(out, 0);
  put_u32(out, static_cast<std::uint32_t>(size * size * 4 + size * mask_stride));
  for (int i = 0; i < 4; ++i) put_u32(out, 0);
  std::string mask;
  for (int y = size - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(pixels + y * stride);
    std::string mask_row(static_cast<std::size_t>(mask_stride), '\0');
    for (int x = 0; x < size; ++x) {
      // Every pixel is opaque or clear, so cairo's premultiplied colour is the colour itself.
      put_u32(out, row[x]);
      if ((row[x] >> 24) == 0)
        mask_row[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
    }
    mask += mask_row;
  }
  return out + mask;
}

// An .ico of `images`, one per size of SIZES in that order.
std::string icon_file(const std::vector<std::string>& images) {
  std::string out;
  put_u16(out, 0);
  put_u16(out, 1);
  put_u16(out, static_cast<unsigned>(images.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const int size = SIZES[i];
    out += static_cast<char>(size >= 256 ? 0 : size);
    out += static_cast<char>(size >= 256 ? 0 : size);
    out += '\0';
    out += '\0';
    put_u16(out, 1);
    put_u16(out, 32);
    put_u32(out, static_cast<std::uint32_t>(images[i].size()));
    put_u32(out, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const std::string& image : images) out += image;
  return out;
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error(tape::tools::cannot_write_icon_text(path.string()));
}

void make_icons(const fs::path& dir) {
  fs::create_directories(dir);
  for (const Program& program : PROGRAMS) {
    std::vector<std::string> images;
    for (const int size : SIZES) {
      cairo_surface_t* surface = draw(program, size);
      const std::string png = png_bytes(surface);
      images.push_back(size >= PNG_IN_ICON_FROM ? png : bitmap_bytes(surface));
      cairo_surface_destroy(surface);
      if (program.window) {
        write_file(dir / (std::string(program.name) + "_" + std::to_string(size) + ".png"), png);
      }
    }
    write_file(dir / (std::string(program.name) + ".ico"), icon_file(images));
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  CLI::App app{tape::tools::ICONS_DESCRIPTION, tape::tools::ICONS_PROGRAM};
  tape::speak_chinese(app, {tape::tools::ICONS_PROGRAM, tape::tools::ICONS_USAGE, {}});
  app.add_option("DIR", dir, tape::tools::ICONS_DIR_TEXT)->required()->type_name("");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return tape::exit_on_parse_error(app, e, std::cout, std::cerr);
  }
  try {
    make_icons(dir);
  } catch (const std::exception& error) {
    std::cerr << tape::tools::tool_failure_text(tape::tools::ICONS_PROGRAM, error.what()) << '\n';
    return 1;
  }
  return 0;
}
