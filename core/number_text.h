// How numbers become text in documents, file names, entry fields and messages, and how typed metres become
// numbers. Pure functions, safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace tape {

// The shortest digits that read back as exactly x, written positionally for exponents -4 < p <= 16 and in
// scientific form otherwise: 5 -> "5.0", 1e-05 -> "1e-05", 1e16 -> "1e+16", -0.0 -> "-0.0", NaN -> "nan".
[[nodiscard]] std::string shortest_text(double x);
void append_shortest_text(std::string& out, double x);

// x correctly rounded to `decimals` digits after the point (ties to even on the exact binary value):
// fixed_text(12.35, 1) == "12.3", fixed_text(-0.00001, 4) == "-0.0000". NaN -> "nan", infinities "inf"/"-inf".
// REQUIRES: 0 <= decimals <= 17.
[[nodiscard]] std::string fixed_text(double x, int decimals);
void append_fixed_text(std::string& out, double x, int decimals);

// Metres as written in file names, labels and messages: fixed text with one decimal.
[[nodiscard]] std::string _format_m(double metres);

// Characters after the "." of shortest_text(x), an exponent part included; 0 when there is no ".".
[[nodiscard]] int _decimal_places(double x);

// Reads typed metres: surrounding Unicode white space is ignored; then an optional sign and either
// inf/infinity/nan in any letter case, or a decimal number with an optional exponent, where digits of any script
// count and a single underscore may stand between two digits. Overflow gives an infinity of the sign, underflow
// zero. Anything else (the empty text, invalid UTF-8 included) throws InvalidInput naming the rejected text.
[[nodiscard]] double parse_metres(std::string_view text);

}  // namespace tape
