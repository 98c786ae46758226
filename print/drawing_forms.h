// Each distinct code drawing as the PDF form object that cairo writes for it, made once in the whole process
// and copied into every print file that shows the drawing. The print file's writer places the copy on each of
// its cells itself, so that cairo neither weighs nor writes a drawing once per cell (cairo would replay the
// whole drawing for every cell it paints). Safe to use from any thread: the forms are shared and never
// change.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pdf_objects.h"

namespace tape::print {

// One object of a form as cairo wrote it: everything between "N 0 obj" and "endobj" (its value, and a
// stream's dictionary and bytes), and where that text names the form's other objects.
struct FormObject {
  struct Link {
    pdf::Span span;      // the reference ("12 0 R") in `body`
    std::size_t target;  // the form's object it names: an index into DrawingForm::objects
  };
  std::string body;
  std::vector<Link> links;
};

// A drawing's form: objects[0] is the form XObject, drawn in its own box in mm from its top-left corner (as
// svg_drawing.h records it), and the others are what it uses (its resources, stream lengths, groups). No
// objects when cairo does not write the drawing as one form alone: such a drawing is left to cairo to paint
// on each cell.
struct DrawingForm {
  std::vector<FormObject> objects;
};

// The form of `markup` (an svg element as the tape document holds it), made on its first request in the
// process (the process keeps some thousand drawings, forgetting all of them when it holds more; a form in
// use stays alive with its user). Throws GeneralFailure "无法绘制码 <code> 的图形: <reason>" when the drawing
// cannot be drawn, and when cairo fails.
[[nodiscard]] std::shared_ptr<const DrawingForm> drawing_form(std::int32_t code, const std::string& markup);

// Why a print file cannot draw `markup` (the reason alone, without the code); none when it can. What it draws
// to find out is kept for the drawing's form.
[[nodiscard]] std::optional<std::string> drawing_refusal(const std::string& markup);

}  // namespace tape::print
