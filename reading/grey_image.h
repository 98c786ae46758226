// The one-channel image the marker detector and the label reader look at, from a photo as it was decoded
// (grey, BGR or BGRA). Pure; safe from any thread.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace tape::reading {

// The image itself when it is grey already (sharing its pixels), else a grey copy.
[[nodiscard]] inline cv::Mat grey_of(const cv::Mat& image) {
  if (image.channels() == 1) return image;
  cv::Mat grey;
  cv::cvtColor(image, grey, image.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
  return grey;
}

}  // namespace tape::reading
