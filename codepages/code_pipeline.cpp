#include "code_pipeline.h"

#include <array>
#include <charconv>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

#include "code_page_text.h"
#include "drawing_memo.h"
#include "failures.h"
#include "file_system.h"
#include "number_text.h"
#include "tape_geometry.h"
#include "unicode_text.h"

namespace tape {

namespace {

// Tokens are whole numbers of two or three digits, so a word matches one when it reads as that number without
// a leading zero.
struct ScaleEntry {
  int token;
  std::string_view replacement;
};

constexpr std::array<ScaleEntry, 10> kScaleTable{{
    {40, "7.092198581560284"},
    {80, "14.18439716312057"},
    {120, "21.27659574468085"},
    {160, "28.36879432624113"},
    {200, "35.46099290780142"},
    {240, "42.55319148936170"},
    {280, "49.64539007092199"},
    {320, "56.73758865248227"},
    {400, "56.73758865248227"},
    {420, "56.73758865248227"},
}};

// Each replacement is the token's size at the tape's scale: a page unit per 40, and no more than a cell.
constexpr bool scale_table_fits_the_geometry() {
  for (const ScaleEntry& entry : kScaleTable) {
    const double units = entry.token < PAGE_UNITS_PER_CELL ? entry.token : PAGE_UNITS_PER_CELL;
    if (!geometry_detail::agrees(geometry_detail::leading_number(entry.replacement),
                                 units / 40 * PAGE_UNIT_PX)) {
      return false;
    }
  }
  return true;
}
static_assert(scale_table_fits_the_geometry());
static_assert(subtract_value == PAGE_UNIT_PX);

[[nodiscard]] constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

enum ByteClass : unsigned char { kAsciiOther, kAsciiWord, kNonAscii };

constexpr std::array<ByteClass, 256> kByteClasses = [] {
  std::array<ByteClass, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    const bool word = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    classes[c] = c >= 0x80 ? kNonAscii : word ? kAsciiWord : kAsciiOther;
  }
  return classes;
}();

[[nodiscard]] ByteClass byte_class(char c) { return kByteClasses[static_cast<unsigned char>(c)]; }

// The character at text[pos], which is not ASCII: its length, and whether it is a word character. A byte that
// begins no valid UTF-8 sequence counts as a one-byte non-word character.
struct WideChar {
  std::size_t length;
  bool word;
};

[[nodiscard]] WideChar wide_char_at(std::string_view text, std::size_t pos) {
  const auto decoded = detail::decode_utf8(text, pos);
  if (!decoded) return {1, false};
  return {decoded->length, detail::is_word_char(decoded->code_point)};
}

// End of the word that begins at pos.
[[nodiscard]] std::size_t word_end(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    const ByteClass c = byte_class(text[pos]);
    if (c == kAsciiWord) {
      ++pos;
    } else if (c == kAsciiOther) {
      break;
    } else {
      const WideChar wide = wide_char_at(text, pos);
      if (!wide.word) break;
      pos += wide.length;
    }
  }
  return pos;
}

[[nodiscard]] const ScaleEntry* find_scale_entry(std::string_view word) {
  if (word.size() < 2 || word.size() > 3 || word.front() == '0') return nullptr;
  int value = 0;
  for (const char c : word) {
    if (!is_ascii_digit(c)) return nullptr;
    value = value * 10 + (c - '0');
  }
  for (const ScaleEntry& entry : kScaleTable) {
    if (entry.token == value) return &entry;
  }
  return nullptr;
}

// Decimal digits of any script at text[pos]: their length in bytes and the value, or 0 length for none.
struct Digit {
  std::size_t length;
  int value;
};

[[nodiscard]] Digit digit_at(std::string_view text, std::size_t pos) {
  const char c = text[pos];
  if (is_ascii_digit(c)) return {1, c - '0'};
  if (static_cast<unsigned char>(c) < 0x80) return {0, -1};
  const auto decoded = detail::decode_utf8(text, pos);
  if (!decoded) return {0, -1};
  const int value = detail::decimal_digit_value(decoded->code_point);
  return value < 0 ? Digit{0, -1} : Digit{decoded->length, value};
}

// End of a run of one or more decimal digits starting at pos, or pos itself when there is none.
[[nodiscard]] std::size_t skip_digits(std::string_view text, std::size_t pos, bool& all_ascii) {
  while (pos < text.size()) {
    if (is_ascii_digit(text[pos])) {
      ++pos;
      continue;
    }
    const Digit digit = digit_at(text, pos);
    if (digit.length == 0) break;
    if (digit.length != 1) all_ascii = false;
    pos += digit.length;
  }
  return pos;
}

[[nodiscard]] double parse_ascii_number(std::string_view number) {
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Without an exponent only a long run of integer digits overflows; a long run of leading fraction zeros
    // underflows instead.
    const std::size_t nonzero = number.find_first_not_of('0');
    const bool huge = nonzero != std::string_view::npos && number[nonzero] != '.';
    return huge ? std::numeric_limits<double>::infinity() : 0.0;
  }
  if (error != std::errc{} || end != number.data() + number.size()) {
    throw GeneralFailure(coordinate_not_a_number_text(number));
  }
  return value;
}

// The value of digits[.digits] written in decimal digits of any script.
[[nodiscard]] double coordinate_value(std::string_view number, bool all_ascii) {
  if (all_ascii) return parse_ascii_number(number);
  std::string ascii;
  ascii.reserve(number.size());
  for (std::size_t pos = 0; pos < number.size();) {
    if (number[pos] == '.') {
      ascii += '.';
      ++pos;
      continue;
    }
    const Digit digit = digit_at(number, pos);
    if (digit.length == 0) throw GeneralFailure(coordinate_not_a_number_text(number));
    ascii += static_cast<char>('0' + digit.value);
    pos += digit.length;
  }
  return parse_ascii_number(ascii);
}

void append_subtracted(std::string& out, char letter, std::string_view number, bool all_ascii) {
  const double shifted = coordinate_value(number, all_ascii) - subtract_value;
  out += letter;
  out.append("=\"");
  append_fixed_text(out, shifted, 4);
  out += '"';
}

[[nodiscard]] bool is_ascii_only(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::filesystem::path code_page_path(const std::filesystem::path& code_folder, std::int64_t code) {
  return code_folder / ("im" + std::to_string(code) + ".html");
}

std::string get_qr_code_svg(const std::filesystem::path& page) { return extract_svg(read_file(page)).markup; }

// Every token and replacement begins and ends with a digit and no replacement holds a later token as a whole
// word, so replacing each whole word that equals a token in one pass gives what ten passes in table order
// would give.
std::string data_scaling(std::string_view markup) {
  std::string out;
  out.reserve(markup.size() + markup.size() / 2);
  std::size_t copied = 0;
  std::size_t pos = 0;
  while (pos < markup.size()) {
    const ByteClass c = byte_class(markup[pos]);
    if (c == kAsciiOther) {
      ++pos;
      continue;
    }
    if (c == kNonAscii) {
      const WideChar wide = wide_char_at(markup, pos);
      if (!wide.word) {
        pos += wide.length;
        continue;
      }
    }
    const std::size_t start = pos;
    pos = word_end(markup, pos);
    if (const ScaleEntry* entry = find_scale_entry(markup.substr(start, pos - start))) {
      out.append(markup, copied, start - copied);
      out.append(entry->replacement);
      copied = pos;
    }
  }
  out.append(markup, copied);
  return out;
}

std::string subtract_coords(char letter, std::string_view number) {
  std::string out;
  append_subtracted(out, letter, number, is_ascii_only(number));
  return out;
}

std::string shift_coordinates(std::string_view markup) {
  std::string out;
  out.reserve(markup.size() + markup.size() / 8);
  std::size_t copied = 0;
  std::size_t search_from = 0;
  // A match is the letter right before '="', so scanning the '="' pairs in order finds the matches in order.
  for (std::size_t equals; (equals = markup.find("=\"", search_from)) != std::string_view::npos;) {
    search_from = equals + 1;
    if (equals == 0) continue;
    const char letter = markup[equals - 1];
    if (letter != 'x' && letter != 'y') continue;
    const std::size_t number_start = equals + 2;
    bool all_ascii = true;
    std::size_t end = skip_digits(markup, number_start, all_ascii);
    if (end == number_start) continue;
    if (end < markup.size() && markup[end] == '.') {
      const std::size_t fraction_end = skip_digits(markup, end + 1, all_ascii);
      if (fraction_end == end + 1) continue;
      end = fraction_end;
    }
    if (end >= markup.size() || markup[end] != '"') continue;
    out.append(markup, copied, equals - 1 - copied);
    append_subtracted(out, letter, markup.substr(number_start, end - number_start), all_ascii);
    copied = end + 1;
    search_from = copied;
  }
  out.append(markup, copied);
  return out;
}

ProcessedDrawing process_page_bytes(std::string_view page_bytes) {
  SvgExtract extract = extract_svg(page_bytes);
  return ProcessedDrawing{shift_coordinates(data_scaling(extract.markup)), extract.svg_count};
}

ProcessedDrawing process_single_drawing_page(std::string_view page_bytes) {
  SvgExtract extract = extract_single_svg(page_bytes);
  if (extract.svg_count != 1) return ProcessedDrawing{std::string(), extract.svg_count};
  return ProcessedDrawing{shift_coordinates(data_scaling(extract.markup)), extract.svg_count};
}

ProcessedDrawing process_code(const std::filesystem::path& code_folder, std::int64_t code) {
  return process_page_bytes(read_file(code_page_path(code_folder, code)));
}

void require_one_drawing(const ProcessedDrawing& drawing, const std::filesystem::path& page) {
  if (drawing.svg_count != 1) {
    throw GeneralFailure(not_one_drawing_text(path_text(page), drawing.svg_count));
  }
}

std::shared_ptr<const ProcessedDrawing> code_page_drawing(const std::filesystem::path& page,
                                                          DrawingMemo* memo) {
  const std::string bytes = read_file(page);
  std::shared_ptr<const ProcessedDrawing> drawing;
  try {
    drawing = memo ? memo->process(bytes)
                   : std::make_shared<const ProcessedDrawing>(process_single_drawing_page(bytes));
  } catch (const GeneralFailure& e) {
    throw GeneralFailure(code_page_failure_text(path_text(page), e.what()));
  }
  require_one_drawing(*drawing, page);
  return drawing;
}

std::string process_code_checked(const std::filesystem::path& code_folder, std::int64_t code) {
  return code_page_drawing(code_page_path(code_folder, code))->markup;
}

}  // namespace tape
