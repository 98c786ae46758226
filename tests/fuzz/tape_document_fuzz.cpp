// Fuzz target: tape documents for arbitrary column counts, first labels and last ticks by either rule (at
// most 20000 columns, so that a run stays quick). The ticks written are those the layout asks for: by the
// exact quotient, the last is the floor of frame width over interval; by position, none lies beyond the frame
// and every candidate inside it is written; each at i times the interval with its label.
//
// Input: 1 byte of choices (tick rule, label range, column range), 4 bytes column count, 4 bytes last
// candidate, 8 bytes first label, then the drawing markup (any bytes, passed through as they are).

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "failures.h"
#include "fuzz_support.h"
#include "number_text.h"
#include "tape_arithmetic.h"
#include "tape_document.h"

namespace {

using tape::fuzz::check;
namespace fs = std::filesystem;

// Most documents stay short, so that runs are quick; the short range holds the lengths where the two tick
// rules part (1075, 2500).
constexpr std::int64_t MAX_SHORT_COLUMNS = 2600;
constexpr std::int64_t MAX_COLUMNS = 20000;

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint64_t take(std::size_t bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes && pos_ < size_; ++i) value |= std::uint64_t{data_[pos_++]} << (8 * i);
    return value;
  }
  std::string_view rest() const { return {reinterpret_cast<const char*>(data_ + pos_), size_ - pos_}; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Never destroyed: the handler that removes the folder at exit runs after the destructors of the statics made
// later than it was registered, this one among them.
const fs::path& scratch_folder() {
  static const fs::path* const folder = [] {
    auto* path =
        new fs::path(fs::temp_directory_path() / ("tape_document_fuzz_" + std::to_string(::getpid())));
    fs::create_directories(*path);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(scratch_folder(), ignored);
    });
    return path;
  }();
  return *folder;
}

#ifdef _WIN32
// Each CR LF as a line feed: what a Windows document, whose every line ends in CR LF, reads back as.
std::string crlf_as_lf(std::string_view text) {
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') lines += text[i];
  }
  return lines;
}
#endif

// The document as Linux writes it.
std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
#ifdef _WIN32
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      check(i > 0 && text[i - 1] == '\r', "every line ends in CR LF", text.substr(i > 40 ? i - 40 : 0, 80));
    }
  }
  text = crlf_as_lf(text);
#endif
  return text;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

double read_double(std::string_view text) {
  const std::string copy(text);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  check(end == copy.c_str() + copy.size() && !copy.empty(), "a position is a number", text);
  return value;
}

// Consumes `expected` at the front of `text`.
void expect(std::string_view& text, std::string_view expected) {
  check(text.starts_with(expected), "the tick text has its fixed pieces", text.substr(0, 120));
  text.remove_prefix(expected.size());
}

std::string_view take_until(std::string_view& text, std::string_view end) {
  const std::size_t at = text.find(end);
  check(at != std::string_view::npos, "a tick line is complete", text.substr(0, 120));
  const std::string_view part = text.substr(0, at);
  text.remove_prefix(at);
  return part;
}

// The last tick index q of the old-tape rule, checked in exact arithmetic: q x interval <= width < (q + 1) x
// interval. fma rounds the exact difference once, which keeps its sign.
bool is_exact_floor(std::int64_t q, double width) {
  const double interval = tape::TICK_INTERVAL_PX;
  return std::fma(-static_cast<double>(q), interval, width) >= 0 &&
         std::fma(-static_cast<double>(q + 1), interval, width) < 0;
}

// How the layout's last tick was chosen.
struct TickChoice {
  bool by_position = false;
  std::int64_t last_candidate = 0;
};

void check_document(const std::string& page, std::string_view markup, const tape::DocumentLayout& layout,
                    const TickChoice& choice) {
  const double width = tape::frame_width(layout.length);
  const std::string width_line = "width: " + tape::shortest_text(width) + "px;";
  check(page.find(width_line) != std::string::npos, "the frame has its width", width_line);
  check(
      page.find("grid-template-columns: repeat(" + std::to_string(layout.length) + ", ") != std::string::npos,
      "the grid has its columns");

  const std::string grid_open = "id=\"outerContainer\">\n            ";
  const std::size_t markup_at = page.find(grid_open);
  check(markup_at != std::string::npos, "the grid is there");
  std::string_view rest = std::string_view(page).substr(markup_at + grid_open.size());
  check(rest.starts_with(markup), "the drawings stand in the grid as given");
  rest.remove_prefix(markup.size());
  expect(rest, " \n        </div>\n        ");
  constexpr std::string_view tail = "\n    </div>  \n    </body>\n    </html>\n    ";
  check(rest.ends_with(tail), "the page ends with its tail");
  rest.remove_suffix(tail.size());

  const std::int64_t base = layout.first_label_cm;
  std::int64_t count = 0;
  double last_position = 0;
  while (!rest.empty()) {
    expect(rest, "<div class=\"line\" style=\"left: ");
    const double position = read_double(take_until(rest, "px;\"></div>\n"));
    expect(rest, "px;\"></div>\n<div class=\"scale-value\" style=\"left: ");
    const double label_left = read_double(take_until(rest, "px;\">"));
    expect(rest, "px;\">");
    const std::string_view label_text = take_until(rest, "</div>\n");
    expect(rest, "</div>\n");
    std::int64_t label = 0;
    const auto parsed = std::from_chars(label_text.data(), label_text.data() + label_text.size(), label);
    check(parsed.ec == std::errc() && parsed.ptr == label_text.data() + label_text.size(),
          "a label is a number", label_text);

    check(same_bits(position, static_cast<double>(count) * tape::TICK_INTERVAL_PX),
          "tick i stands at i x interval");
    check(same_bits(label_left, position + 3.0), "a label stands 3 px right of its mark");
    check(label == base + 5 * count, "labels count 5 cm per tick from the first label", label_text);
    last_position = position;
    ++count;
  }

  check(count == layout.last_tick + 1, "the document has the layout's ticks");
  if (!choice.by_position) {
    check(is_exact_floor(count - 1, width), "ticks by quotient end at the exact floor of width / interval");
  } else {
    check(last_position <= width, "no tick by position lies beyond the frame");
    check(count == choice.last_candidate + 1 || static_cast<double>(count) * tape::TICK_INTERVAL_PX > width,
          "every candidate inside the frame is written");
    check(count == choice.last_candidate + 1 || is_exact_floor(count - 1, width) ||
              is_exact_floor(count - 2, width),
          "the position rule adds at most the tick on the right edge");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  tape::DocumentLayout layout;
  const std::uint64_t kind = input.take(1);
  const auto columns = static_cast<std::int64_t>(input.take(4));
  layout.length = 1 + columns % ((kind & 4) ? MAX_COLUMNS : MAX_SHORT_COLUMNS);
  TickChoice choice;
  choice.by_position = (kind & 1) != 0;
  choice.last_candidate = static_cast<std::int64_t>(input.take(4) % 300000);
  layout.last_tick = choice.by_position ? tape::last_tick_by_position(layout.length, choice.last_candidate)
                                        : tape::last_tick_by_quotient(layout.length);
  const auto label_bits = static_cast<std::int64_t>(input.take(8));
  // Labels as the kinds make them (up to 4800 m and 48 segments), or any a layout could hold.
  layout.first_label_cm = (kind & 2) ? label_bits % (std::int64_t{1} << 61) : label_bits % 1000000;
  const std::string_view markup = input.rest();

  const fs::path out = scratch_folder() / "tape.html";
  tape::write_tape_document(out, layout, [&](tape::DocumentSink& sink) { sink.write(markup); });
#ifdef _WIN32
  check_document(read_all(out), crlf_as_lf(markup), layout, choice);
#else
  check_document(read_all(out), markup, layout, choice);
#endif
  return 0;
}
