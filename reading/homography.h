// Plane-to-plane mappings as the reading fits them: a homography through pairs of points, each pair weighted,
// in the least-squares sense of the normalised linear fit. Internal to reading/. Pure functions; safe from
// any thread.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

namespace tape::reading {

using Homography = cv::Matx33d;

[[nodiscard]] cv::Point2d apply(const Homography& h, cv::Point2d p);

// The homography taking `from` to `to`, each pair counted with its weight (all alike when `weights` is
// empty). REQUIRES: at least four pairs of weight above zero, not all on one line.
[[nodiscard]] Homography fit_homography(const std::vector<cv::Point2d>& from,
                                        const std::vector<cv::Point2d>& to,
                                        const std::vector<double>& weights = {});

}  // namespace tape::reading
