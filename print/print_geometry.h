// Sizes of a printed tape in millimetres: the tape's own geometry (tape_geometry.h) as the document draws it,
// and what the print adds around the tape: margins, captions, cut marks and the scale check.
#pragma once

#include "tape_geometry.h"

namespace tape::print {

inline constexpr double MM_PER_POINT = 25.4 / 72;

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
// A label starts 3 px right of its tick and is moved right by 45 % of its own width.
inline constexpr double LABEL_SHIFT_MM = mm_of_px(LABEL_SHIFT_PX);
inline constexpr double LABEL_WIDTH_SHIFT = 0.45;
// Where a 12 px label whose box ends 1 px below the inner bottom edge has its baseline in a browser.
inline constexpr double LABEL_BASELINE_MM = INNER_HEIGHT_MM - mm_of_px(1.8);

// The one font of printed tapes (Debian fonts-wqy-microhei): digits, Latin and Chinese captions alike. Its
// digits are 0.551 em wide and its hyphen 0.322 em; the layout places labels with these widths.
inline constexpr char PRINT_FONT_FAMILY[] = "WenQuanYi Micro Hei";
inline constexpr char PRINT_FONT_PACKAGE[] = "fonts-wqy-microhei";
inline constexpr double DIGIT_ADVANCE_EM = 0.551;
inline constexpr double HYPHEN_ADVANCE_EM = 0.322;

inline constexpr double CAPTION_FONT_MM = 2.8;
inline constexpr double LINE_WIDTH_MM = 0.25;  // cut marks and the scale bar
// Cut marks stand on the cut line outside the tape: this far from its edge, this long.
inline constexpr double CUT_MARK_GAP_MM = 0.5;
inline constexpr double CUT_MARK_LENGTH_MM = 2.5;
inline constexpr double SCALE_BAR_MM = 100;
inline constexpr double SCALE_END_MARK_MM = 3;  // across the bar at each end

// Sheets in landscape: margins an office printer prints within, the scale check in a band at the top, then
// the strips stacked downward, each with a band above and below it for its caption and cut marks.
inline constexpr double SHEET_MARGIN_MM = 10;
inline constexpr double SHEET_SCALE_BAND_MM = 8;
inline constexpr double STRIP_BAND_MM = 4.5;
inline constexpr double STRIP_SPACING_MM = 3;

// Rolls: roll printers print almost to the edge, so the roll holds just the tape with its cut marks beside
// it; the scale check (caption lines, then the bar along the feed) and the strip's caption come first on each
// page.
inline constexpr double ROLL_EDGE_MM = 3;  // at the page's top and bottom
inline constexpr double ROLL_SIDE_MM = CUT_MARK_GAP_MM + CUT_MARK_LENGTH_MM + 1;  // beside the tape
inline constexpr double ROLL_SCALE_FONT_MM = 2.5;
inline constexpr double ROLL_SCALE_LINE_PITCH_MM = 3.5;
inline constexpr double ROLL_SCALE_BAR_TOP_MM = 12;
inline constexpr double ROLL_CAPTION_BASELINE_MM = ROLL_SCALE_BAR_TOP_MM + SCALE_BAR_MM + 5.5;
inline constexpr double ROLL_HEAD_MM = ROLL_CAPTION_BASELINE_MM + 3.5;  // where the strip begins

// Room past the frame's end on the last strip, for the label of a tick on the frame's right edge, which the
// document shows beyond the frame (a label of up to 8 digits).
inline constexpr double END_LABEL_ROOM_MM = 20;

// What a roll must hold: the tape's height with its cut marks beside it; the head, one column with the thick
// border and the room past the end, and the bottom edge. Whole millimetres for the messages.
inline constexpr double ROLL_MIN_WIDTH_MM = 55;
inline constexpr double ROLL_MIN_LENGTH_MM = 166;
static_assert(ROLL_MIN_WIDTH_MM >= TAPE_HEIGHT_MM + 2 * ROLL_SIDE_MM &&
              ROLL_MIN_WIDTH_MM - 1 < TAPE_HEIGHT_MM + 2 * ROLL_SIDE_MM);
static_assert(ROLL_MIN_LENGTH_MM >=
                  ROLL_HEAD_MM + BORDER_LEFT_MM + COLUMN_PITCH_MM + END_LABEL_ROOM_MM + ROLL_EDGE_MM &&
              ROLL_MIN_LENGTH_MM - 1 <
                  ROLL_HEAD_MM + BORDER_LEFT_MM + COLUMN_PITCH_MM + END_LABEL_ROOM_MM + ROLL_EDGE_MM);

// PDF viewers and printers refuse pages larger than 14400 points on a side.
inline constexpr double MAX_PAGE_MM = 5080;

}  // namespace tape::print
