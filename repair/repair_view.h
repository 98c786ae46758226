// What a window shows of a repair before the piece is made: each photo decoded and read, also when the photos
// cannot be placed (so that what was read can still be outlined), where they lie, and what is drawn over each
// photo: the columns read with their metres, the damage, and the piece. Pure functions; safe from any thread.
// Decoding and reading take up to about a second a photo, so windows call look_at_photos off their UI thread.
#pragma once

#include <exception>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "piece.h"
#include "survey.h"

namespace tape::repair {

// One photo as far as it could be taken.
struct PhotoSeen {
  std::filesystem::path path;
  cv::Mat image;                           // 8-bit grey, upright; empty when the file could not be decoded
  std::optional<reading::PhotoRead> read;  // empty when the image shows no strip that could be read
};

struct PhotoLook {
  std::vector<PhotoSeen> photos;  // in the order given
  std::optional<Survey> survey;   // when every photo was read and all were placed together
  std::exception_ptr failure;     // otherwise what survey_photos would have thrown first
};

// Decodes and reads every photo, then places them together as survey_photos does. A photo that cannot be
// decoded or read does not stop the others from being read; the place is looked for only when all were read.
// Throws GenerationStopped between photos once `stop` is requested; every other failure is in the answer.
// REQUIRES: paths is not empty.
[[nodiscard]] PhotoLook look_at_photos(const std::vector<std::filesystem::path>& paths, const TapeHint& hint,
                                       std::stop_token stop = {});

// What a window says of a look, and the piece it proposes.
struct LookSaid {
  // Where the photos lie (place_text), or why not as the failure table shows it for photo_locate; where they
  // lie and show no damage, both.
  std::string text;
  bool refused = false;        // no piece can be made from the look
  std::optional<Piece> piece;  // the proposed piece (propose_piece with the default margin)
};
[[nodiscard]] LookSaid describe_look(const PhotoLook& look, const TapeHint& hint);

// A column read, as drawn over its photo.
struct MarkedColumn {
  reading::ColumnOutline outline;
  std::string label;  // the metres of its start on the tape ("4700.08"); empty while the photo is not placed
};

// What is drawn over one photo, in its pixels.
struct PhotoMarks {
  std::vector<MarkedColumn> read;
  // The damage: the columns between those read that no photo read (of an unplaced photo: that it did not).
  std::vector<reading::ColumnOutline> unread;
  // The span of the piece, from its first column's start to its last column's end.
  std::optional<reading::ColumnOutline> piece;
};

// The marks of a photo whose place is unknown: its columns read, unlabelled, and the columns it left unread.
[[nodiscard]] PhotoMarks photo_marks(const reading::PhotoRead& photo);

// The marks of photo `index` of `survey`, with `piece` when one is given.
// REQUIRES: index < survey.photos.size().
[[nodiscard]] PhotoMarks photo_marks(const Survey& survey, std::size_t index,
                                     const std::optional<Piece>& piece);

}  // namespace tape::repair
