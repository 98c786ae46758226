// The paper a tape is printed on: an office sheet in landscape with the tape along its long side, or a roll
// that a roll or label printer feeds in pages of a chosen length. Pure functions, safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace tape::print {

enum class PaperKind { sheet, roll };

struct Paper {
  PaperKind kind = PaperKind::sheet;
  std::string name;      // "a4", "a3", "letter"; "roll" for every roll
  double width_mm = 0;   // the page across as printed: a sheet's long side, a roll's width
  double height_mm = 0;  // the page down as printed: a sheet's short side, a roll page's length
  friend bool operator==(const Paper&, const Paper&) = default;
};

// "a4", "a3", "letter" (landscape sheets), or "roll:WIDTHxLENGTH" in millimetres ("roll:60x1000", decimals
// such as "roll:62.5x1000" allowed). Letter case and white space around the text do not matter. Throws
// InvalidInput with a message that says what is wrong and what is accepted: an unknown or malformed text, a
// roll too narrow for the tape or too short for one column beside the scale check, or a side longer than a
// PDF page may be (5080 mm).
[[nodiscard]] Paper parse_paper(std::string_view text);

// A roll `width_mm` wide fed in pages `length_mm` long, checked as parse_paper checks a roll's text.
[[nodiscard]] Paper roll_paper(double width_mm, double length_mm);

// The text parse_paper reads back as the same paper: "a4", "roll:60x1000", "roll:62.5x1000".
[[nodiscard]] std::string paper_text(const Paper& paper);

// The checks of parse_paper on a paper built by hand: throws InvalidInput as parse_paper does.
void check_paper(const Paper& paper);

}  // namespace tape::print
