// Photos of one damaged stretch of tape, read and placed together: where the stretch lies on which tape, and
// which of its columns could not be read. Pure functions of the photo files; safe to call from several
// threads at once; each photo takes tens of milliseconds to about a second, so windows call it off their UI
// thread.
#pragma once

#include <filesystem>
#include <stop_token>
#include <vector>

#include "photo_reading.h"
#include "tape_location.h"

namespace tape::repair {

struct Survey {
  std::vector<reading::PhotoRead> photos;  // each photo as read, in the order given
  std::vector<reading::TapePlace> places;  // where each photo lies
  // All photos together: their book, the first and last column any of them read, and the columns between
  // them that none of them read (the damage).
  reading::TapePlace place;
};

// Reads and places each photo with `hint` (reading::locate), then joins them. Photos must agree: the same
// kind of tape and book, and stretches that overlap or touch, so that they show one stretch. Throws what
// reading a photo throws (GeneralFailure naming an unreadable file, reading::ReadingRefused with the reason a
// photo cannot be read or placed, InvalidInput for a bad parent range), ReadingRefused when the photos
// disagree, and GenerationStopped between photos once `stop` is requested. REQUIRES: photos is not empty.
[[nodiscard]] Survey survey_photos(const std::vector<std::filesystem::path>& photos, const TapeHint& hint,
                                   std::stop_token stop = {});

// Places photos already read (photos[i] read from paths[i]) with `hint` and joins them, as survey_photos
// does after reading them. Throws as survey_photos does. REQUIRES: photos is not empty, paths as many.
[[nodiscard]] Survey place_photos(std::vector<reading::PhotoRead> photos,
                                  const std::vector<std::filesystem::path>& paths, const TapeHint& hint);

// Joins places of the same tape as survey_photos does. Throws ReadingRefused when they disagree.
// REQUIRES: places is not empty.
[[nodiscard]] reading::TapePlace joined_place(const std::vector<reading::TapePlace>& places);

}  // namespace tape::repair
