// The windows' icons come with the programs: each kind's drawing at every size it was drawn, in its kind's
// colour (yellow tape for the old-tape generator, blue for the new), so that a taskbar tells the two apart.
#include "program_icon.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QMap>
#include <QSize>

namespace tape {
namespace {

// The colour most pixels of `image` have, the black ink of the markers left out.
QColor main_colour(const QImage& image) {
  QMap<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor colour = image.pixelColor(x, y);
      if (colour.alpha() == 255 && colour.value() > 80) ++counts[colour.rgb()];
    }
  }
  QRgb most = 0;
  int most_count = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    if (it.value() > most_count) {
      most = it.key();
      most_count = it.value();
    }
  }
  return QColor::fromRgb(most);
}

TEST(ProgramIcon, EachKindAtEverySizeInItsColour) {
  const struct {
    ProgramIcon program;
    const char* kind;
    int hue_from, hue_to;  // of the tape, in degrees
  } cases[] = {
      {ProgramIcon::old_tape, "old tape", 35, 55},
      {ProgramIcon::new_tape, "new tape", 190, 215},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const QIcon icon = program_icon(c.program);
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (const int size : {16, 20, 24, 32, 40, 48, 64, 96, 128, 256}) {
      SCOPED_TRACE(size);
      EXPECT_TRUE(sizes.contains(QSize(size, size)));
      const QImage image = icon.pixmap(QSize(size, size)).toImage();
      ASSERT_EQ(image.size(), QSize(size, size));
      const QColor tape = main_colour(image);
      EXPECT_GE(tape.hue(), c.hue_from) << tape.name().toStdString();
      EXPECT_LE(tape.hue(), c.hue_to) << tape.name().toStdString();
      EXPECT_GT(tape.saturation(), 80);
    }
  }
}

}  // namespace
}  // namespace tape
