// Turns a code page (an HTML file holding one code's drawing as inline SVG) into the markup of one grid cell:
// extract every svg element without its text elements, rescale its numbers to printed size, and move every x
// and y value up and to the left by one unit. All functions are pure apart from reading the page; safe to
// call from several threads at once, on the same page or on different ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "svg_extract.h"

namespace tape {

class DrawingMemo;

// One unit of the code pages (40) after scaling; the shift moves every x and y value by it.
inline constexpr double subtract_value = 7.092198581560284;

// "im" + code + ".html" inside the code folder.
[[nodiscard]] std::filesystem::path code_page_path(const std::filesystem::path& code_folder,
                                                   std::int64_t code);

// Reads the page and extracts its drawing. Throws GeneralFailure naming the path when the page cannot be
// read.
[[nodiscard]] std::string get_qr_code_svg(const std::filesystem::path& page);

// The ten whole-word replacements of the scale table ("40" -> "7.092198581560284", ... "420" ->
// "56.73758865248227"). Whole word means no word character (Unicode letters, digits, numerics, underscore)
// touches the token on either side.
[[nodiscard]] std::string data_scaling(std::string_view markup);

// Replacement for one match of the shift: letter, '="', the number minus subtract_value with 4 decimals, '"'.
// `number` holds decimal digits of any script with an optional "." and fraction.
[[nodiscard]] std::string subtract_coords(char letter, std::string_view number);

// Every x="digits[.digits]" and y="..." (the letter may end a longer attribute name such as cx) shifted by
// subtract_value; anything else is left as it is.
[[nodiscard]] std::string shift_coordinates(std::string_view markup);

struct ProcessedDrawing {
  std::string markup;         // scaled and shifted; what the tape document places into grid cells
  std::size_t svg_count = 0;  // svg elements found on the page; a usable code page has exactly one
};

// Extraction, scaling and shifting of a page's bytes; a pure function of the bytes.
[[nodiscard]] ProcessedDrawing process_page_bytes(std::string_view page_bytes);

// process_page_bytes through extract_single_svg: a page without exactly one drawing comes back with its count
// and no markup. What the generations use, since they refuse such pages anyway.
[[nodiscard]] ProcessedDrawing process_single_drawing_page(std::string_view page_bytes);

// Reads the page of `code` in the code folder and processes it. Throws GeneralFailure naming the path when
// the page cannot be read, and the UTF-8 failure of extract_svg.
[[nodiscard]] ProcessedDrawing process_code(const std::filesystem::path& code_folder, std::int64_t code);

// Refuses a drawing that does not hold exactly one svg element, as process_code_checked does, naming `page`.
void require_one_drawing(const ProcessedDrawing& drawing, const std::filesystem::path& page);

// The drawing of the code page at `page`: its bytes read and processed (through `memo` when given), holding
// exactly one drawing (one drawing fills one grid cell; any other count would shift every later cell onto the
// wrong column). Every failure is a GeneralFailure that names the page: a page that cannot be read (with the
// platform's message), and "码文件 " + path + ": " + why for one that is not UTF-8, nests too deep or cannot
// be parsed, or "码文件 " + path + " 应只含一个 svg 图形，实际含 N 个".
[[nodiscard]] std::shared_ptr<const ProcessedDrawing> code_page_drawing(const std::filesystem::path& page,
                                                                        DrawingMemo* memo = nullptr);

// The markup of code_page_drawing for the page of `code`.
[[nodiscard]] std::string process_code_checked(const std::filesystem::path& code_folder, std::int64_t code);

}  // namespace tape
