// Fuzz target: the code-page pipeline on arbitrary page bytes. A page is refused when it is not UTF-8, with
// the position and value of the first bad byte, and otherwise only when it nests elements deeper than the
// pipeline reads; a page it processes gives the same drawing again, the drawing is UTF-8, and it is empty
// exactly when the page holds no svg element.

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>

#include "code_pipeline.h"
#include "failures.h"
#include "fuzz_support.h"
#include "svg_extract.h"

namespace {

using tape::fuzz::check;

// Every svg element is written once for itself and once more inside each svg around it, so a page of nested
// svg elements yields a drawing that grows with the square of the page. Such pages are left out so that a run
// stays within memory; the count of "<svg" times the page size bounds the drawing.
constexpr std::size_t MAX_SVG_TIMES_SIZE = std::size_t{64} << 20;

std::size_t svg_tags(std::string_view page) {
  std::size_t count = 0;
  for (std::size_t i = 0; i + 4 <= page.size(); ++i) {
    if (page[i] == '<' && (page[i + 1] | 0x20) == 's' && (page[i + 2] | 0x20) == 'v' &&
        (page[i + 3] | 0x20) == 'g') {
      ++count;
    }
  }
  return count;
}

std::string decoding_message(std::string_view page, std::size_t position) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02x", static_cast<unsigned char>(page[position]));
  return "UTF-8 解码失败: 位置 " + std::to_string(position) + " 处的字节 " + hex + " 无效";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view page = tape::fuzz::as_text(data, size);
  if (svg_tags(page) * size > MAX_SVG_TIMES_SIZE) return -1;

  std::optional<tape::ProcessedDrawing> first;
  std::string failure;
  try {
    first = tape::process_page_bytes(page);
  } catch (const tape::GeneralFailure& e) {
    failure = e.what();
  }

  const std::optional<std::size_t> bad = tape::fuzz::first_invalid_utf8(page);
  if (bad) {
    check(failure == decoding_message(page, *bad),
          "a page that is not UTF-8 is refused at its first bad byte", failure);
    return 0;
  }
  if (!first) {
    check(failure.starts_with("元素嵌套超过 ") && tape::detail::nesting_depth(page) > tape::MAX_PAGE_DEPTH,
          "a UTF-8 page is refused only for nesting too deep", failure);
    return 0;
  }

  const tape::ProcessedDrawing second = tape::process_page_bytes(page);
  check(second.markup == first->markup && second.svg_count == first->svg_count,
        "processing again gives the same");
  check(first->markup.empty() == (first->svg_count == 0), "a drawing is empty exactly when there is no svg");
  if (first->svg_count > 0) check(first->markup.ends_with('\n'), "every svg ends with a line feed");
  check(!tape::fuzz::first_invalid_utf8(first->markup), "the drawing is UTF-8", first->markup);
  return 0;
}
