// The second witness of where a photo lies: the centimetre labels printed under the scale's ticks. The band
// below the bottom markers is cut from the photo rectified with the mapping the markers gave (so any turn,
// slant or scale reads alike), the ticks are found on it where ticks can stand (on column edges and centres),
// and the label beside each tick is read by the digit reader. Pure functions of their arguments besides the
// reader; safe to call from several threads at once.
#pragma once

#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "digit_reader.h"
#include "photo_reading.h"

namespace tape::reading {

// Pixels a millimetre of tape must have in the photo for its labels to be read (a label's digits are 2.4 mm
// tall): coarser, the engine misreads too many.
inline constexpr double MIN_LABEL_PX_PER_MM = 3;
// The engine's confidence, 0-100, from which a label read counts as a witness.
inline constexpr double MIN_LABEL_CONFIDENCE = 90;
// Labels read in one photo at most, spread along it: a few settle a place, and each costs milliseconds.
inline constexpr std::size_t MAX_LABELS_READ = 10;

struct LabelReading {
  std::vector<LabelRead> labels;  // along the tape
  std::string note;               // when no label is confident: why (in Chinese)
};

// The labels `image` (8-bit grey, BGR or BGRA) shows beside the strip `photo` read from it, read by
// `reader`. A reader that cannot read gives no labels and says why.
[[nodiscard]] LabelReading read_labels(const cv::Mat& image, const PhotoRead& photo, DigitReader& reader);

}  // namespace tape::reading
