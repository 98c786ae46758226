// The one font of printed tapes (PRINT_FONT_FAMILY). It is taken once per process from the program's own
// fonts/ folder when it brings one (the Windows release), or else looked up through fontconfig, and opened
// with FreeType by this unit alone; cairo serialises every later use of the face, so one face serves every
// thread and no fontconfig lookup happens while pages are drawn.
#pragma once

#include <string_view>

// cairo's own declaration, so that this header needs no cairo include path.
typedef struct _cairo_font_face cairo_font_face_t;

namespace tape::print {

// The face, kept for the life of the process (callers neither reference nor destroy it). Throws
// GeneralFailure naming the font and its Debian package when it is not installed, on the first and on every
// later call.
[[nodiscard]] cairo_font_face_t* print_font_face();

// The advance of `text` (UTF-8) set in the print font, in em. Throws as print_font_face.
[[nodiscard]] double print_font_advance_em(std::string_view text);

// How far the ink of `text` set in the print font reaches above and below the baseline, in em. Throws as
// print_font_face.
struct InkReach {
  double above_em = 0;
  double below_em = 0;
};
[[nodiscard]] InkReach print_font_ink_em(std::string_view text);

}  // namespace tape::print
