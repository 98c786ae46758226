// Photos of one damaged stretch of tape, read and placed together: where the stretch lies on which tape, and
// which of its columns could not be read. A photo that cannot be read or placed is set aside with its reason
// while the others still answer. Pure functions of the photo files; safe to call from several threads at
// once; each photo takes tens of milliseconds to about a second, so windows call it off their UI thread.
#pragma once

#include <exception>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <vector>

#include "photo_reading.h"
#include "tape_location.h"

namespace tape::repair {

// One photo of a survey: as read, and where it lies, or why it was set aside.
struct SurveyPhoto {
  std::filesystem::path path;
  std::optional<reading::PhotoRead> read;   // none when it could not be decoded or read as one strip
  std::optional<reading::TapePlace> place;  // none when it was set aside
  // Why it was set aside: what decoding, reading or placing it threw (a refusal names the photo).
  std::exception_ptr failure;
};

struct Survey {
  std::vector<SurveyPhoto> photos;  // in the order given
  // The photos placed, together: their book, the first and last column any of them read, and the columns
  // between them that none of them read (the damage).
  reading::TapePlace place;

  [[nodiscard]] bool set_aside(std::size_t index) const { return !photos.at(index).place.has_value(); }
};

// Places each photo read (reading::locate with its labels and `hint`) and joins those placed; a photo not
// read (its failure set) or that cannot be placed is set aside. Photos placed must agree: the same book of a
// kind, and stretches that overlap or touch, so that they show one stretch. Throws the first photo's failure
// when none is placed, reading::ReadingRefused when those placed disagree, and InvalidInput for a bad parent
// range. REQUIRES: photos is not empty; each photo is read or has its failure.
[[nodiscard]] Survey place_photos(std::vector<SurveyPhoto> photos, const TapeHint& hint);

// Reads each photo file (decoding failures and refusals kept with the photo), then place_photos. Throws as
// place_photos does, and GenerationStopped between photos once `stop` is requested. REQUIRES: paths is not
// empty.
[[nodiscard]] Survey survey_photos(const std::vector<std::filesystem::path>& paths, const TapeHint& hint,
                                   std::stop_token stop = {});

// Joins places of the same tape as place_photos does. Throws ReadingRefused when they disagree.
// REQUIRES: places is not empty.
[[nodiscard]] reading::TapePlace joined_place(const std::vector<reading::TapePlace>& places);

// A refusal of photo `path` as a survey names it: "照片 <path>: " and why.
[[nodiscard]] std::exception_ptr photo_refusal(const std::filesystem::path& path,
                                               const std::exception_ptr& failure);

}  // namespace tape::repair
