/*
 * Takes a photo from a path to a place on the tape in three stages, each built on the one before:
 * decode the file, read the image, locate its columns. Failures of reading or decoding the file
 * get the path added here, since the byte decoder never sees it.
 */
#include "photo_file.h"

#include <string>

#include "failures.h"
#include "file_system.h"
#include "photo_decoding.h"
#include "reading_text.h"

namespace tape::reading {

cv::Mat decode_photo(const std::filesystem::path& path, std::stop_token stop) {
  const LimitedRead file = read_regular_file(path, MAX_PHOTO_FILE_BYTES, stop);
  switch (file.outcome) {
    case LimitedRead::Outcome::not_regular:
      throw GeneralFailure(photo_failure_text(path, NOT_REGULAR_FILE_TEXT));
    case LimitedRead::Outcome::too_large:
      throw GeneralFailure(photo_failure_text(path, photo_file_too_large_text(file.size)));
    case LimitedRead::Outcome::read:
      break;
  }
  try {
    return decode_photo_bytes(file.bytes, stop);
  } catch (const GeneralFailure& e) {
    throw GeneralFailure(photo_failure_text(path, e.what()));
  }
}

PhotoRead read_photo_file(const std::filesystem::path& path, std::stop_token stop) {
  return read_photo(decode_photo(path, stop));
}

PhotoLocation locate_photo_file(const std::filesystem::path& path, const TapeHint& hint,
                                std::stop_token stop) {
  PhotoRead photo = read_photo_file(path, stop);
  TapePlace place = locate(column_codes(photo), scale_labels(photo), hint);
  // The photo is moved out only now, after its codes and labels have been taken from it for
  // locate.
  return {std::move(photo), std::move(place)};
}

}  // namespace tape::reading
