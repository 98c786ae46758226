#include "drawing_memo.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "failures.h"

namespace tape {
namespace {

// A code page whose drawing carries `x` (shifted) and `width` (scaled), so pages that differ in one digit
// differ in their drawings.
std::string page(int x, int width) {
  return "<html><body><svg><rect x=\"" + std::to_string(x) + "\" width=\"" + std::to_string(width) +
         "\"/><text>caption</text></svg></body></html>\n";
}

std::uint64_t always_colliding(std::string_view) { return 7; }

void expect_fresh(DrawingMemo& memo, const std::string& bytes) {
  SCOPED_TRACE(bytes);
  const ProcessedDrawing fresh = process_single_drawing_page(bytes);
  const auto remembered = memo.process(bytes);
  ASSERT_NE(remembered, nullptr);
  EXPECT_EQ(remembered->markup, fresh.markup);
  EXPECT_EQ(remembered->svg_count, fresh.svg_count);
}

TEST(DrawingMemo, GivesWhatProcessingTheExactBytesGives) {
  // The pages differ in one byte at the start, the middle or the end (the caption's case, the line end).
  const std::vector<std::string> pages = {page(40, 80),
                                          page(80, 80),
                                          page(40, 120),
                                          page(40, 80) + " ",
                                          "<html><body><svg><rect x=\"40\"/></svg>\n",
                                          "",
                                          "<p>no drawing</p>"};
  DrawingMemo memo;
  DrawingMemo colliding(DrawingMemo::DEFAULT_CAPACITY_BYTES, &always_colliding);
  for (int round = 0; round < 2; ++round) {
    for (const std::string& bytes : pages) {
      expect_fresh(memo, bytes);
      expect_fresh(colliding, bytes);
    }
  }
  // Same bytes, same entry: the second look did not process the page again.
  EXPECT_EQ(memo.process(pages[0]), memo.process(std::string(pages[0])));
}

TEST(DrawingMemo, StaysWithinItsCapacity) {
  const std::string a = page(40, 80);
  const std::string b = page(80, 120);
  const std::size_t one_entry = a.size() + process_single_drawing_page(a).markup.size();
  DrawingMemo memo(one_entry + 8);
  for (const std::string* bytes : {&a, &b, &a, &b}) {
    expect_fresh(memo, *bytes);
    EXPECT_LE(memo.held_bytes(), one_entry + 8);
  }
  // An entry larger than the whole capacity is processed but not kept.
  DrawingMemo tiny(16);
  expect_fresh(tiny, a);
  EXPECT_EQ(tiny.held_bytes(), 0u);
}

TEST(DrawingMemo, RemembersNoFailure) {
  DrawingMemo memo;
  const std::string broken = "<svg x=\"\xff\"/>";
  for (int round = 0; round < 2; ++round) {
    try {
      (void)memo.process(broken);
      ADD_FAILURE() << "no failure in round " << round;
    } catch (const GeneralFailure& failure) {
      EXPECT_EQ(std::string(failure.what()), "UTF-8 解码失败: 位置 8 处的字节 0xff 无效");
    }
  }
  EXPECT_EQ(memo.held_bytes(), 0u);
}

TEST(DrawingMemo, ThreadsSharingItEachGetTheirPagesDrawing) {
  std::vector<std::string> pages;
  std::vector<std::string> expected;
  for (int x = 0; x < 12; ++x) {
    pages.push_back(page(40 * x, 80));
    expected.push_back(process_single_drawing_page(pages.back()).markup);
  }
  // Room for a few entries only, so that stores and evictions race with lookups.
  DrawingMemo memo(4 * (pages[0].size() + expected[0].size()));
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < wrong.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        const std::size_t p = (t * 5 + static_cast<std::size_t>(i) * 7) % pages.size();
        if (memo.process(pages[p])->markup != expected[p]) ++wrong[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(wrong.size(), 0));
}

}  // namespace
}  // namespace tape
