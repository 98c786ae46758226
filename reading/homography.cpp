/*
 * Fits a weighted homography by linear least squares. Both point sets are first normalised, each
 * pair then adds two equations to a 9 x 9 normal matrix, and the eigenvector of its smallest
 * eigenvalue, with the normalisation undone, is the mapping.
 */
#include "homography.h"

#include <algorithm>
#include <cmath>

namespace tape::reading {

namespace {

// Scales and shifts points to mean 0 and a spread of 1 on each axis, which keeps the linear fit well
// conditioned.
Homography normaliser(const std::vector<cv::Point2d>& points, const std::vector<double>& weights) {
  cv::Point2d mean;
  double total = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double w = weights.empty() ? 1 : weights[i];
    mean += w * points[i];
    total += w;
  }
  mean /= total;
  double sx = 0, sy = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double w = weights.empty() ? 1 : weights[i];
    sx += w * std::abs(points[i].x - mean.x);
    sy += w * std::abs(points[i].y - mean.y);
  }
  // Spread is the mean absolute deviation: x values 0 and 10 give mean 5 and spread 5, so they map
  // to -1 and 1. The floor avoids dividing by zero when all points share a coordinate.
  sx = std::max(sx / total, 1e-9);
  sy = std::max(sy / total, 1e-9);
  return {1 / sx, 0, -mean.x / sx, 0, 1 / sy, -mean.y / sy, 0, 0, 1};
}

}  // namespace

cv::Point2d apply(const Homography& h, cv::Point2d p) {
  const cv::Vec3d q = h * cv::Vec3d(p.x, p.y, 1);
  return {q[0] / q[2], q[1] / q[2]};
}

Homography fit_homography(const std::vector<cv::Point2d>& from, const std::vector<cv::Point2d>& to,
                          const std::vector<double>& weights) {
  const Homography tf = normaliser(from, weights);
  const Homography tt = normaliser(to, weights);
  cv::Matx<double, 9, 9> normal = cv::Matx<double, 9, 9>::zeros();
  for (std::size_t i = 0; i < from.size(); ++i) {
    const double w = weights.empty() ? 1 : weights[i];
    if (!(w > 0)) continue;
    const cv::Point2d p = apply(tf, from[i]);
    const cv::Point2d q = apply(tt, to[i]);
    // Each row is q times the mapping's denominator minus its numerator, zero for an exact fit.
    const double rows[2][9] = {{-p.x, -p.y, -1, 0, 0, 0, q.x * p.x, q.x * p.y, q.x},
                               {0, 0, 0, -p.x, -p.y, -1, q.y * p.x, q.y * p.y, q.y}};
    for (const auto& r : rows) {
      for (int a = 0; a < 9; ++a) {
        for (int b = a; b < 9; ++b) normal(a, b) += w * r[a] * r[b];
      }
    }
  }
  // Only the upper triangle was summed; cv::eigen needs the full symmetric matrix.
  for (int a = 0; a < 9; ++a) {
    for (int b = 0; b < a; ++b) normal(a, b) = normal(b, a);
  }
  cv::Mat values, vectors;
  cv::eigen(cv::Mat(normal), values, vectors);
  Homography hn;
  // Eigenvalues come in descending order with eigenvectors as rows, so row 8 has the least squared
  // residual.
  for (int k = 0; k < 9; ++k) hn(k / 3, k % 3) = vectors.at<double>(8, k);
  Homography h = tt.inv() * hn * tf;
  // The eigenvector's scale and sign are arbitrary; this fixes h(2, 2) at 1.
  return h * (1 / h(2, 2));
}

}  // namespace tape::reading
