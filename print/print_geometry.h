// Sizes of a printed tape in millimetres: the tape's own geometry (tape_geometry.h) as the document draws it,
// and what the print adds around the tape: margins, texts, cut marks and the scale checks.
#pragma once

#include "tape_geometry.h"

namespace tape::print {

inline constexpr double POINTS_PER_MM = 1 / MM_PER_POINT;

// The tape, measured along it from the frame's inner left edge and across it from the frame's inner top edge.
inline constexpr double BORDER_TOP_MM = mm_of_px(BORDER_TOP_PX);
inline constexpr double BORDER_RIGHT_MM = mm_of_px(BORDER_RIGHT_PX);
inline constexpr double BORDER_LEFT_MM = mm_of_px(BORDER_LEFT_PX);
inline constexpr double BORDER_BOTTOM_MM = mm_of_px(BORDER_BOTTOM_PX);
inline constexpr double INNER_HEIGHT_MM = mm_of_px(FRAME_INNER_HEIGHT_PX);
inline constexpr double TAPE_HEIGHT_MM = BORDER_TOP_MM + INNER_HEIGHT_MM + BORDER_BOTTOM_MM;  // 46.90 mm
inline constexpr double TICK_WIDTH_MM = mm_of_px(TICK_WIDTH_PX);    // standing right of its position
inline constexpr double TICK_HEIGHT_MM = mm_of_px(TICK_HEIGHT_PX);  // standing on the inner bottom edge
inline constexpr double LABEL_FONT_MM = mm_of_px(LABEL_FONT_PX);
// A label starts 3 px right of its tick and is moved right by LABEL_WIDTH_SHIFT of its own width.
inline constexpr double LABEL_SHIFT_MM = mm_of_px(LABEL_SHIFT_PX);
// Where a 12 px label whose box ends 1 px below the inner bottom edge has its baseline in a browser.
inline constexpr double LABEL_BASELINE_MM = INNER_HEIGHT_MM - mm_of_px(1.8);

// The one font of printed tapes (Debian fonts-wqy-microhei): digits, Latin and Chinese captions alike. Its
// digits are 0.551 em wide and its hyphen 0.322 em; the layout places labels with these widths.
inline constexpr char PRINT_FONT_FAMILY[] = "WenQuanYi Micro Hei";
inline constexpr char PRINT_FONT_PACKAGE[] = "fonts-wqy-microhei";
// Where a program that brings its own copy of the font keeps it (the Windows release): beside the executable.
inline constexpr char PRINT_FONT_FOLDER[] = "fonts";
inline constexpr char PRINT_FONT_FILE[] = "wqy-microhei.ttc";
inline constexpr double DIGIT_ADVANCE_EM = 0.551;
inline constexpr double HYPHEN_ADVANCE_EM = 0.322;

// Ink of the print font's glyphs above and below the baseline, in em, rounded outward: Chinese, Latin and
// digits; and of digits alone (tick labels).
inline constexpr double TEXT_ASCENT_EM = 0.85;
inline constexpr double TEXT_DESCENT_EM = 0.25;
inline constexpr double DIGIT_ASCENT_EM = 0.74;
inline constexpr double DIGIT_DESCENT_EM = 0.02;

inline constexpr double LINE_WIDTH_MM = 0.25;  // cut marks and the scale bars
// Cut marks stand on the cut line outside the tape: this far from its edge, this long.
inline constexpr double CUT_MARK_GAP_MM = 0.5;
inline constexpr double CUT_MARK_LENGTH_MM = 2.5;
// The scale checks: a bar along the tape and one across it, each with a short mark across it at both ends.
inline constexpr double SCALE_BAR_MM = 100;
inline constexpr double CROSS_BAR_MM = 40;
inline constexpr double SCALE_END_MARK_MM = 3;

// A strip's own line stands inside the tape, between its top edge and the top row of cells, and when it needs
// a second line between the two rows; it keeps this far from the cut lines, and shrinks from its usual size
// only when a short strip cannot hold it.
inline constexpr double STRIP_TEXT_FONT_MM = 2.2;
inline constexpr double STRIP_TEXT_MIN_FONT_MM = 1.4;
inline constexpr double STRIP_TEXT_CUT_CLEARANCE_MM = 1.5;
// A label keeps this far from a cut line and from a tick mark it is moved beside.
inline constexpr double LABEL_CUT_CLEARANCE_MM = 0.3;

// Sheets in landscape: margins an office printer prints within; a head with the page's line, the
// instructions (first page) and the bar along the tape; then the strips stacked downward, each with a band
// above and below it for its cut marks; the bar across the tape in a column at the right.
inline constexpr double SHEET_MARGIN_MM = 10;
inline constexpr double SHEET_FONT_MM = 2.8;
inline constexpr double SHEET_LINE_PITCH_MM = 4;
inline constexpr double SHEET_HEAD_MM = 14;  // below the top margin
inline constexpr double STRIP_BAND_MM = CUT_MARK_GAP_MM + CUT_MARK_LENGTH_MM + 0.5;
inline constexpr double STRIP_SPACING_MM = 2;
inline constexpr double SHEET_CROSS_COLUMN_MM = 8;
inline constexpr double SHEET_STRIP_INSET_MM = 0.5;  // keeps the first cut marks' ink inside the margin

// Rolls: roll printers print almost to the edge, so the roll holds just the tape with its cut marks beside
// it. A page begins with a head of at most ROLL_HEAD_MAX_MM: the page's line, the instructions (first page)
// or a reminder of the checks, and the bar across the tape; the bar along the tape stands beside the strip,
// running on past a strip shorter than itself. The last page ends a little after what it holds.
inline constexpr double ROLL_EDGE_MM = 3;  // at the page's top and bottom
// Beside the tape on a roll, the bar along the tape next to its top edge, its end marks pointing outward, and
// the cut marks beyond it, so that a short last strip's end cut passes the bar without touching it.
inline constexpr double ROLL_BAR_OFFSET_MM = 0.625;
inline constexpr double ROLL_CUT_MARK_GAP_MM = 1.25;
inline constexpr double ROLL_CUT_MARK_LENGTH_MM = 2;
inline constexpr double ROLL_SIDE_MM = 4;
static_assert(ROLL_SIDE_MM > ROLL_CUT_MARK_GAP_MM + ROLL_CUT_MARK_LENGTH_MM + LINE_WIDTH_MM &&
              ROLL_SIDE_MM > ROLL_BAR_OFFSET_MM + SCALE_END_MARK_MM);
inline constexpr double ROLL_FONT_MM = 2.3;
inline constexpr double ROLL_LINE_PITCH_MM = 3.2;
inline constexpr double ROLL_TEXT_SIDE_MM = 2;  // head text from the roll's edges
inline constexpr double ROLL_HEAD_MAX_MM = 30;
inline constexpr double ROLL_BAR_CLEARANCE_MM = 2;  // between the bar along the tape and a cut line

// What a roll must hold: the tape's height with its cut marks beside it; the head and the bar along the
// tape beside the strip, and the bottom edge. Whole millimetres for the messages.
inline constexpr double ROLL_MIN_WIDTH_MM = 55;
inline constexpr double ROLL_MIN_LENGTH_MM = 166;
static_assert(ROLL_MIN_WIDTH_MM >= TAPE_HEIGHT_MM + 2 * ROLL_SIDE_MM &&
              ROLL_MIN_WIDTH_MM - 1 < TAPE_HEIGHT_MM + 2 * ROLL_SIDE_MM);
static_assert(ROLL_MIN_LENGTH_MM >=
              ROLL_HEAD_MAX_MM + SCALE_BAR_MM + 2 * ROLL_BAR_CLEARANCE_MM + ROLL_EDGE_MM + COLUMN_PITCH_MM);

// PDF viewers and printers refuse pages larger than 14400 points on a side.
inline constexpr double MAX_PAGE_MM = 5080;

}  // namespace tape::print
