// Pages per second through the code-page pipeline and each of its stages, on a page shaped like the ones the
// code-page maker writes: a 400x400 drawing, a black 320x320 square, white bars in units of 40, a caption.

#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <string>
#include <string_view>

#include "code_pipeline.h"
#include "simple_svg_page.h"
#include "svg_extract.h"
#include "unicode_text.h"

namespace {

constexpr std::string_view kPage = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="UTF-8">
<title>Code 417</title>
</head>
<body>
<svg width="400" height="400" viewBox="0 0 400 400" xmlns="http://www.w3.org/2000/svg">
<rect x="40" y="40" width="320" height="320" fill="black"/>
<rect x="80" y="80" width="40" height="40" fill="white"/>
<rect x="160" y="80" width="120" height="40" fill="white"/>
<rect x="120" y="120" width="80" height="40" fill="white"/>
<rect x="240" y="120" width="40" height="40" fill="white"/>
<rect x="80" y="160" width="200" height="40" fill="white"/>
<rect x="80" y="200" width="40" height="40" fill="white"/>
<rect x="160" y="200" width="40" height="40" fill="white"/>
<rect x="240" y="200" width="40" height="40" fill="white"/>
<rect x="120" y="240" width="120" height="40" fill="white"/>
<rect x="280" y="240" width="40" height="40" fill="white"/>
<rect x="80" y="280" width="240" height="40" fill="white"/>
<rect x="200" y="80" width="80" height="40" fill="white"/>
<rect x="80" y="120" width="40" height="40" fill="white"/>
<rect x="200" y="240" width="40" height="40" fill="white"/>
<rect x="160" y="280" width="80" height="40" fill="white"/>
<text x="200" y="400" font-size="40" text-anchor="middle" fill="black">417</text>
</svg>
</body>
</html>
)";

// The same page with a comment in its head: outside the maker's plain shape, so it goes through the parser.
const std::string kParsedPage = [] {
  std::string page(kPage);
  page.insert(page.find("<title>"), "<!-- made elsewhere -->\n");
  return page;
}();

// Parse to shifted markup, the figure the target of 15,000 pages per second on one core is about: a maker
// page (direct path), and a page the parser has to take.
void BM_WholePipeline(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tape::process_page_bytes(kPage));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WholePipeline);

void BM_WholePipelineViaParser(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tape::process_page_bytes(kParsedPage));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WholePipelineViaParser);

// The stages one by one, in pipeline order: the UTF-8 check; then either the direct path for plain pages
// (parse and serialisation in one pass) or the parse and the serialisation; then the scaling and the shift.
void BM_Utf8Check(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tape::detail::first_invalid_utf8(kPage));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Utf8Check);

void BM_DirectExtract(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tape::detail::extract_simple_page(kPage));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DirectExtract);

void BM_Parse(benchmark::State& state) {
  for (auto _ : state) {
    const tape::detail::ParsedHtml parsed(kPage);
    benchmark::DoNotOptimize(&parsed);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Parse);

void BM_Serialize(benchmark::State& state) {
  const tape::detail::ParsedHtml parsed(kPage);
  for (auto _ : state) benchmark::DoNotOptimize(parsed.svg_elements());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Serialize);

void BM_Scaling(benchmark::State& state) {
  const std::string markup = tape::extract_svg(kPage).markup;
  for (auto _ : state) benchmark::DoNotOptimize(tape::data_scaling(markup));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Scaling);

void BM_Shift(benchmark::State& state) {
  const std::string scaled = tape::data_scaling(tape::extract_svg(kPage).markup);
  for (auto _ : state) benchmark::DoNotOptimize(tape::shift_coordinates(scaled));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Shift);

// Gumbo with its own allocator, for reference: the parse above uses a per-thread arena instead.
void BM_GumboDefaultParse(benchmark::State& state) {
  for (auto _ : state) {
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, kPage.data(), kPage.size());
    benchmark::DoNotOptimize(output);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GumboDefaultParse);

}  // namespace

BENCHMARK_MAIN();
