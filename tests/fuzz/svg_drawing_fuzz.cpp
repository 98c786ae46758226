// Fuzz target: a print file's drawing of arbitrary markup. Either it is drawn (a recording of a finite,
// positive size whose cairo status is fine) or it is refused with a reason; the same markup gets the same
// answer again, and the pre-check says what the drawing does. A drawing drawn has a form to copy into print
// files, or none (cairo then paints it): a form is its objects with every reference among them in place.

#include <cairo.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "drawing_forms.h"
#include "failures.h"
#include "fuzz_support.h"
#include "svg_drawing.h"

namespace {

using tape::fuzz::check;

// What drawing the markup comes to: the recording's size in mm, or the reason it was refused.
struct Outcome {
  std::optional<std::string> refusal;
  double width_mm = 0;
  double height_mm = 0;
};

Outcome draw(const std::string& markup) {
  Outcome outcome;
  try {
    cairo_surface_t* recording = tape::print::record_svg_drawing(markup);
    check(cairo_surface_status(recording) == CAIRO_STATUS_SUCCESS, "a recording is usable");
    cairo_rectangle_t extents{};
    check(cairo_recording_surface_get_extents(recording, &extents), "a recording is bounded");
    outcome.width_mm = extents.width;
    outcome.height_mm = extents.height;
    cairo_surface_destroy(recording);
  } catch (const tape::GeneralFailure& e) {
    outcome.refusal = e.what();
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string markup(tape::fuzz::as_text(data, size));
  const Outcome first = draw(markup);
  if (first.refusal) {
    check(!first.refusal->empty(), "a refusal says why");
  } else {
    check(std::isfinite(first.width_mm) && std::isfinite(first.height_mm) && first.width_mm > 0 &&
              first.height_mm > 0,
          "a drawing has a size");
  }
  const Outcome second = draw(markup);
  check(second.refusal == first.refusal && second.width_mm == first.width_mm &&
            second.height_mm == first.height_mm,
        "drawing again gives the same", first.refusal.value_or(""));
  check(tape::print::drawing_refusal(markup) == first.refusal, "the pre-check agrees with the drawing");
  if (!first.refusal) {
    const std::shared_ptr<const tape::print::DrawingForm> form = tape::print::drawing_form(1, markup);
    check(form != nullptr, "a drawing drawn has a form, perhaps of no objects");
    if (!form->objects.empty()) {
      check(form->objects.front().body.find("/Subtype /Form") != std::string::npos, "a form comes first");
    }
    for (const tape::print::FormObject& object : form->objects) {
      for (const tape::print::FormObject::Link& link : object.links) {
        check(link.target < form->objects.size(), "a reference names one of the form's objects");
        check(link.span.at + link.span.length <= object.body.size() &&
                  object.body.compare(link.span.at + link.span.length - 1, 1, "R") == 0,
              "a reference stands where it is said to");
      }
    }
    check(tape::print::drawing_form(1, markup) == form, "a drawing's form is made once");
  }
  return 0;
}
