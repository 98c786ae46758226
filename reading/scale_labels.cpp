#include "scale_labels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <opencv2/imgproc.hpp>

#include "grey_image.h"
#include "reading_text.h"
#include "tape_geometry.h"

namespace tape::reading {

namespace {

constexpr double INNER_HEIGHT_MM = mm_of_px(FRAME_INNER_HEIGHT_PX);
constexpr double TICK_WIDTH_MM = mm_of_px(TICK_WIDTH_PX);
constexpr double LABEL_SHIFT_MM = mm_of_px(LABEL_SHIFT_PX);
// Ticks stand on column edges and centres: every 10 mm from a column's start.
constexpr std::int64_t TICK_STEP_MM = COLUMN_PITCH_WHOLE_MM / 2;

// The band the labels stand in, across the tape: from below the bottom markers (which end 4.8 mm above the
// frame's inner bottom edge) to just above that edge. A label's digits stand from 2.8 to 0.45 mm above it, a
// tick from 2.6 mm above it down to it.
constexpr double BAND_TOP_MM = INNER_HEIGHT_MM - 4.0;
constexpr double BAND_BOTTOM_MM = INNER_HEIGHT_MM - 0.05;
// The band is rectified at this scale: digits some 38 pixels tall, which the engine reads more surely than
// smaller ones.
constexpr double BAND_PX_PER_MM = 16;
// Where a tick's mark is looked for, across the tape, and its neighbourhood along it on either side.
constexpr double TICK_TOP_MM = INNER_HEIGHT_MM - 2.2;
constexpr double TICK_BOTTOM_MM = INNER_HEIGHT_MM - 0.35;
constexpr double TICK_SIDE_NEAR_MM = 0.35;
constexpr double TICK_SIDE_FAR_MM = 0.9;
// How much darker than both sides a tick's mark must be, as a share of the band's contrast.
constexpr double TICK_CONTRAST = 0.3;
// A label's digits stand across the tape from here to here (above the frame's bottom border, which the fit
// may bring a little closer).
constexpr double LABEL_TOP_MM = INNER_HEIGHT_MM - 3.5;
constexpr double LABEL_BOTTOM_MM = INNER_HEIGHT_MM - 0.3;
// A label lies from its tick to this far past it (seven digits), clear of the tick's own mark.
constexpr double LABEL_FROM_MM = 1.0;
constexpr double LABEL_TO_MM = 19.0;
// A digit's advance is 0.55 em of the 12 px font (about 1.75 mm); its ink, a little less.
constexpr double MIN_DIGIT_MM = 1.2;
constexpr double MAX_DIGIT_MM = 2.1;
// How far the label's ink may start from where the document puts it beside its tick.
constexpr double LABEL_PLACE_TOLERANCE_MM = 1.2;
constexpr std::size_t MIN_LABEL_DIGITS = 2;
constexpr std::size_t MAX_LABEL_DIGITS = 7;
// The engine's word must cover the ink beside the tick to within this: a digit it did not read leaves ink
// out.
constexpr double INK_COVER_MM = 0.5;
// A digit's advance exceeds its ink by about this share of it.
constexpr double DIGIT_BEARINGS = 0.15;
// Each label is read twice: at the band's scale and at this share of it.
constexpr double SECOND_READ_SCALE = 0.75;
// A label whose ink reaches this close to where the photo ends may be cut off.
constexpr double CUT_MARGIN_MM = 0.6;
// Paper around a label's ink that the engine is given with it.
constexpr double INK_SURROUND_MM = 1.2;
// White paper around what the engine is given.
constexpr int ENGINE_MARGIN_PX = 16;
// How far beyond the columns read the band is looked for, in millimetres.
constexpr double SEARCH_BEYOND_MM = 1000;

// Where tape point (u, v) lies in the image; nullopt where the mapping gives no point there.
std::optional<cv::Point2d> image_of(const PhotoRead& photo, double u, double v) {
  const ImagePoint p = image_point(photo, u, v);
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
  return cv::Point2d(p.x, p.y);
}

bool inside(const cv::Mat& image, const std::optional<cv::Point2d>& p) {
  return p && p->x >= 1 && p->y >= 1 && p->x <= image.cols - 2 && p->y <= image.rows - 2;
}

// The stretch of tape [begin, end) in millimetres along it whose label band the photo shows whole.
struct Span {
  double begin = 0;
  double end = 0;
};

Span visible_span(const cv::Mat& image, const PhotoRead& photo) {
  const double middle = COLUMN_PITCH_MM * (static_cast<double>(photo.columns.back().codes.offset) + 1) / 2;
  const auto shown = [&](double u) {
    return inside(image, image_of(photo, u, BAND_TOP_MM)) &&
           inside(image, image_of(photo, u, BAND_BOTTOM_MM));
  };
  Span span{middle, middle};
  if (!shown(middle)) return span;
  while (span.begin > middle - SEARCH_BEYOND_MM && shown(span.begin - 1)) span.begin -= 1;
  while (span.end < middle + SEARCH_BEYOND_MM && shown(span.end + 1)) span.end += 1;
  return span;
}

// Photo pixels per millimetre of tape along the band at u.
double native_scale(const PhotoRead& photo, double u) {
  const auto a = image_of(photo, u, INNER_HEIGHT_MM - 1.5);
  const auto b = image_of(photo, u + 1, INNER_HEIGHT_MM - 1.5);
  return a && b ? cv::norm(*b - *a) : 0;
}

// The band over `span`, rectified: x = (u - span.begin) * BAND_PX_PER_MM, y = (v - BAND_TOP_MM) * same.
cv::Mat rectified_band(const cv::Mat& grey, const PhotoRead& photo, const Span& span) {
  const cv::Size size(static_cast<int>(std::ceil((span.end - span.begin) * BAND_PX_PER_MM)),
                      static_cast<int>(std::ceil((BAND_BOTTOM_MM - BAND_TOP_MM) * BAND_PX_PER_MM)));
  // Where each column of the band stands in the photo, at the band's top and bottom edges: the band is a
  // few millimetres high, across which the strip is as flat as a plane seen straight.
  std::vector<cv::Point2d> tops, bottoms;
  const double bottom_v = BAND_TOP_MM + (size.height - 1) / BAND_PX_PER_MM;
  for (int x = 0; x < size.width; ++x) {
    const double u = span.begin + x / BAND_PX_PER_MM;
    tops.push_back(*image_of(photo, u, BAND_TOP_MM));
    bottoms.push_back(*image_of(photo, u, bottom_v));
  }
  // The region of the photo the band covers, reduced first when the photo is much finer than the band, so
  // that no pixel of the photo is skipped.
  std::vector<cv::Point2f> corners;
  for (const auto* edge : {&tops, &bottoms}) {
    for (const cv::Point2d& p : *edge) corners.emplace_back(p);
  }
  const cv::Rect region = cv::boundingRect(corners) & cv::Rect(0, 0, grey.cols, grey.rows);
  const double finest = std::max(native_scale(photo, span.begin), native_scale(photo, span.end));
  const int factor = std::max(1, static_cast<int>(finest / (1.5 * BAND_PX_PER_MM)));
  cv::Mat source = grey(region);
  if (factor > 1) {
    cv::resize(source, source,
               cv::Size(std::max(1, region.width / factor), std::max(1, region.height / factor)), 0, 0,
               cv::INTER_AREA);
  }
  // Band pixel -> tape mm -> photo pixel -> source pixel.
  const double sx = static_cast<double>(source.cols) / region.width;
  const double sy = static_cast<double>(source.rows) / region.height;
  cv::Mat map_x(size, CV_32F), map_y(size, CV_32F);
  for (int y = 0; y < size.height; ++y) {
    const double f = size.height > 1 ? static_cast<double>(y) / (size.height - 1) : 0;
    auto* mx = map_x.ptr<float>(y);
    auto* my = map_y.ptr<float>(y);
    for (int x = 0; x < size.width; ++x) {
      const cv::Point2d p =
          tops[static_cast<std::size_t>(x)] * (1 - f) + bottoms[static_cast<std::size_t>(x)] * f;
      mx[x] = static_cast<float>((p.x - region.x + 0.5) * sx - 0.5);
      my[x] = static_cast<float>((p.y - region.y + 0.5) * sy - 0.5);
    }
  }
  cv::Mat band;
  cv::remap(source, band, map_x, map_y, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
  return band;
}

int column_of(const Span& span, double u) {
  return static_cast<int>(std::lround((u - span.begin) * BAND_PX_PER_MM));
}
int row_of(double v) { return static_cast<int>(std::lround((v - BAND_TOP_MM) * BAND_PX_PER_MM)); }

double mean_of(const cv::Mat& band, const Span& span, double u0, double u1, double v0, double v1) {
  const cv::Rect cell =
      cv::Rect(cv::Point(column_of(span, u0), row_of(v0)), cv::Point(column_of(span, u1), row_of(v1))) &
      cv::Rect(0, 0, band.cols, band.rows);
  if (cell.area() == 0) return std::numeric_limits<double>::quiet_NaN();
  return cv::mean(band(cell))[0];
}

// The ticks the band shows, along the tape from the start of the column at offset 0.
std::vector<std::int64_t> ticks_on(const cv::Mat& band, const Span& span) {
  // Paper and ink as the band shows them.
  cv::Mat sorted = band.reshape(1, 1).clone();
  cv::sort(sorted, sorted, cv::SORT_ASCENDING);
  const double ink = sorted.at<std::uint8_t>(0, sorted.cols / 50);
  const double paper = sorted.at<std::uint8_t>(0, sorted.cols * 9 / 10);
  const double needed = TICK_CONTRAST * (paper - ink);
  std::vector<std::int64_t> ticks;
  if (!(needed > 0)) return ticks;
  const auto first = static_cast<std::int64_t>(std::ceil((span.begin + TICK_SIDE_FAR_MM) / TICK_STEP_MM));
  const auto last = static_cast<std::int64_t>(std::floor((span.end - TICK_SIDE_FAR_MM) / TICK_STEP_MM));
  for (std::int64_t k = first; k <= last; ++k) {
    const double t = static_cast<double>(k * TICK_STEP_MM);
    const double mark = mean_of(band, span, t + 0.1, t + TICK_WIDTH_MM - 0.1, TICK_TOP_MM, TICK_BOTTOM_MM);
    const double before =
        mean_of(band, span, t - TICK_SIDE_FAR_MM, t - TICK_SIDE_NEAR_MM, TICK_TOP_MM, TICK_BOTTOM_MM);
    const double after = mean_of(band, span, t + TICK_WIDTH_MM + TICK_SIDE_NEAR_MM - 0.2,
                                 t + TICK_WIDTH_MM + TICK_SIDE_FAR_MM - 0.2, TICK_TOP_MM, TICK_BOTTOM_MM);
    if (mark + needed < before && mark + needed < after) ticks.push_back(k * TICK_STEP_MM);
  }
  return ticks;
}

// `count` of `ticks`, spread along them.
std::vector<std::int64_t> spread(const std::vector<std::int64_t>& ticks, std::size_t count) {
  if (ticks.size() <= count) return ticks;
  std::vector<std::int64_t> chosen;
  for (std::size_t i = 0; i < count; ++i) chosen.push_back(ticks[i * (ticks.size() - 1) / (count - 1)]);
  return chosen;
}

// The label's part of the band, its contrast stretched, rows that are a line across it (the frame's border,
// where the fit or blur brings it in) made paper.
cv::Mat cleaned(const cv::Mat& band, const cv::Rect& cell) {
  cv::Mat label;
  cv::normalize(band(cell), label, 0, 255, cv::NORM_MINMAX);
  for (int y = 0; y < label.rows; ++y) {
    cv::Mat row = label.row(y);
    if (cv::countNonZero(row < 128) > label.cols * 3 / 5) row.setTo(255);
  }
  return label;
}

// What the engine is given: `label` on white paper.
cv::Mat engine_image(const cv::Mat& label) {
  cv::Mat framed;
  cv::copyMakeBorder(label, framed, ENGINE_MARGIN_PX, ENGINE_MARGIN_PX, ENGINE_MARGIN_PX, ENGINE_MARGIN_PX,
                     cv::BORDER_CONSTANT, cv::Scalar(255));
  return framed;
}

bool all_digits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Where the ink of the engine's image runs along it, in its pixels: from the first to the last column with
// ink, when there is any.
std::optional<std::pair<double, double>> ink_extent(const cv::Mat& engine) {
  cv::Mat ink;
  cv::threshold(engine, ink, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
  cv::Mat per_column;
  cv::reduce(ink, per_column, 0, cv::REDUCE_SUM, CV_32S);
  int first = -1, last = -1;
  for (int x = 0; x < per_column.cols; ++x) {
    // Two pixels of ink in a column, not a speck.
    if (per_column.at<std::int32_t>(0, x) >= 2 * 255) {
      if (first < 0) first = x;
      last = x;
    }
  }
  if (first < 0) return std::nullopt;
  return std::pair{static_cast<double>(first), static_cast<double>(last + 1)};
}

// Where a label's ink and digits stand in an image of it: `px_per_mm` of the image, whose pixel `origin_px`
// lies `from` mm along the tape.
struct LabelImage {
  double from = 0;
  double origin_px = 0;
  double px_per_mm = 0;
  [[nodiscard]] double along(double px) const { return from + (px - origin_px) / px_per_mm; }
};

// A label read: its digits, and whether they witness: a confident single word of two to seven digits that
// covers all the ink [left, right] mm, each digit as wide as a digit, standing where the document puts the
// label of the tick at `tick` mm and not cut off by the photo's edge at `to` mm.
LabelRead assessed(const DigitsRead& digits, const LabelImage& image, double left, double right, double to,
                   std::int64_t tick) {
  LabelRead label;
  label.text = digits.text;
  label.confidence = digits.confidence;
  label.tick_mm = tick;
  const std::size_t count = digits.text.size();
  if (count == 0 || count > MAX_LABEL_DIGITS || !all_digits(digits.text)) return label;
  label.value_cm = std::stoll(digits.text);
  const double width = right - left;
  const double digit = width / static_cast<double>(count);
  // The document starts a label LABEL_SHIFT right of its tick, moved right by LABEL_WIDTH_SHIFT of its width
  // (its digits' advance, a little more than their ink).
  const double expected_left =
      static_cast<double>(tick) + LABEL_SHIFT_MM + LABEL_WIDTH_SHIFT * (width + DIGIT_BEARINGS * digit);
  const bool covers_the_ink = std::abs(image.along(digits.left_px) - left) <= INK_COVER_MM &&
                              std::abs(image.along(digits.right_px) - right) <= INK_COVER_MM;
  label.confident = digits.one_word && digits.confidence >= MIN_LABEL_CONFIDENCE &&
                    count >= MIN_LABEL_DIGITS && covers_the_ink && digit >= MIN_DIGIT_MM &&
                    digit <= MAX_DIGIT_MM && std::abs(left - expected_left) <= LABEL_PLACE_TOLERANCE_MM &&
                    right < to - CUT_MARGIN_MM;
  return label;
}

// The label of the tick at `tick` mm, read; none where the band holds no ink beside the tick.
std::optional<LabelRead> label_at(const cv::Mat& band, const Span& span, std::int64_t tick,
                                  const PhotoRead& photo, DigitReader& reader) {
  const double from = static_cast<double>(tick) + LABEL_FROM_MM;
  const double to = std::min(static_cast<double>(tick) + LABEL_TO_MM, span.end);
  const cv::Rect cell = cv::Rect(cv::Point(column_of(span, from), row_of(LABEL_TOP_MM)),
                                 cv::Point(column_of(span, to), row_of(LABEL_BOTTOM_MM))) &
                        cv::Rect(0, 0, band.cols, band.rows);
  if (cell.width < 2 * BAND_PX_PER_MM) return std::nullopt;
  const cv::Mat wide = cleaned(band, cell);
  const std::optional<std::pair<double, double>> ink = ink_extent(wide);
  if (!ink) return std::nullopt;
  const LabelImage whole{from, 0, BAND_PX_PER_MM};
  const double left = whole.along(ink->first);
  const double right = whole.along(ink->second);
  // The engine is given the ink and a little paper around it.
  const int keep = static_cast<int>(INK_SURROUND_MM * BAND_PX_PER_MM);
  const int first_px = std::max(0, static_cast<int>(ink->first) - keep);
  const int end_px = std::min(wide.cols, static_cast<int>(ink->second) + keep);
  const cv::Mat engine = engine_image(wide.colRange(first_px, end_px));
  const LabelImage image{whole.along(first_px), ENGINE_MARGIN_PX, BAND_PX_PER_MM};
  LabelRead label = assessed(reader.read_line(engine), image, left, right, to, tick);
  if (label.text.empty()) return std::nullopt;
  if (label.confident) {
    // Read again at another size: the engine's misreads of blurred digits rarely repeat, so a label counts
    // only when both reads give the same digits surely.
    cv::Mat smaller;
    cv::resize(engine, smaller, cv::Size(), SECOND_READ_SCALE, SECOND_READ_SCALE, cv::INTER_AREA);
    const LabelImage second_image{image.from, ENGINE_MARGIN_PX * SECOND_READ_SCALE,
                                  BAND_PX_PER_MM * SECOND_READ_SCALE};
    const LabelRead second = assessed(reader.read_line(smaller), second_image, left, right, to, tick);
    label.confident = second.confident && second.text == label.text;
    if (second.text == label.text) label.confidence = std::min(label.confidence, second.confidence);
  }
  label.box = {image_point(photo, left, LABEL_TOP_MM), image_point(photo, right, LABEL_TOP_MM),
               image_point(photo, right, LABEL_BOTTOM_MM), image_point(photo, left, LABEL_BOTTOM_MM)};
  return label;
}

}  // namespace

LabelReading read_labels(const cv::Mat& image, const PhotoRead& photo, DigitReader& reader) {
  LabelReading reading;
  if (image.empty() || photo.columns.empty()) return reading;
  if (const std::optional<std::string> why = reader.unavailable()) {
    reading.note = *why;
    return reading;
  }
  const cv::Mat grey = grey_of(image);
  const Span span = visible_span(grey, photo);
  if (span.end - span.begin < 2 * LABEL_TO_MM) {
    reading.note = no_label_read_text();
    return reading;
  }
  const double scale = std::max(native_scale(photo, span.begin), native_scale(photo, span.end));
  if (scale < MIN_LABEL_PX_PER_MM) {
    reading.note = labels_too_small_text(scale);
    return reading;
  }
  const cv::Mat band = rectified_band(grey, photo, span);
  for (const std::int64_t tick : spread(ticks_on(band, span), MAX_LABELS_READ)) {
    // A label the photo shows too coarsely where the slant shrinks it is not read.
    if (native_scale(photo, static_cast<double>(tick)) < MIN_LABEL_PX_PER_MM) continue;
    if (std::optional<LabelRead> label = label_at(band, span, tick, photo, reader)) {
      reading.labels.push_back(std::move(*label));
    }
  }
  const bool any_confident = std::any_of(reading.labels.begin(), reading.labels.end(),
                                         [](const LabelRead& l) { return l.confident; });
  if (!any_confident) reading.note = no_label_read_text();
  return reading;
}

}  // namespace tape::reading
