// How numbers become text in documents, file names, entry fields and messages. Pure functions, safe from any
// thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tape {

// The shortest digits that read back as exactly x, written positionally for exponents -4 < p <= 16 and in
// scientific form otherwise: 5 -> "5.0", 1e-05 -> "1e-05", 1e16 -> "1e+16", -0.0 -> "-0.0", NaN -> "nan".
[[nodiscard]] std::string shortest_text(double x);
void append_shortest_text(std::string& out, double x);

// x correctly rounded to `decimals` digits after the point (ties to even on the exact binary value):
// fixed_text(12.35, 1) == "12.3", fixed_text(-0.00001, 4) == "-0.0000". NaN -> "nan", infinities
// "inf"/"-inf". REQUIRES: 0 <= decimals <= 17.
[[nodiscard]] std::string fixed_text(double x, int decimals);
void append_fixed_text(std::string& out, double x, int decimals);

// Metres as written in file names, labels and messages: fixed text with one decimal.
[[nodiscard]] std::string _format_m(double metres);

// Characters after the "." of shortest_text(x), an exponent part included; nullopt when there is no "."
// (exponent forms with a single digit such as "1e-05", infinities, NaN).
[[nodiscard]] std::optional<int> digits_after_point(double x);

// digits_after_point(x), or 0 when there is no ".".
[[nodiscard]] int _decimal_places(double x);

}  // namespace tape
