// Each drawing's form as cairo writes it: the form first with what it uses, references among them where the
// objects say; made once for the process; none for a drawing cairo does not write as one form; and the
// failures of a drawing that cannot be drawn, named for its code.
#include "drawing_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "drawing_text.h"
#include "failures.h"
#include "flate.h"

namespace tape::print {
namespace {

constexpr char SIZE[] = "width=\"56.73758865248227\" height=\"56.73758865248227\"";

std::string drawing(const std::string& content) {
  return std::string("<svg ") + SIZE + ">" + content + "</svg>";
}

// What the form draws: its stream, inflated.
std::string drawn(const FormObject& form) {
  const std::size_t stream = form.body.find("stream\n") + 7;
  const std::size_t end = form.body.rfind("\nendstream");
  const std::optional<std::string> content =
      inflated(std::string_view(form.body).substr(stream, end - stream), 1'000'000);
  return content.value_or("<not inflated>");
}

struct FormCase {
  std::string name;
  std::string markup;
  std::size_t forms;  // form XObjects among the objects: the drawing's and its groups'
  std::string drawn;  // a part of what the drawing's form draws
};

TEST(DrawingForms, AreTheFormsCairoWritesWithWhatTheyUse) {
  const std::vector<FormCase> cases = {
      {"squares",
       drawing("<rect width=\"56\" height=\"56\"/><rect x=\"8\" y=\"8\" width=\"8\" height=\"8\" "
               "fill=\"white\"/>"),
       1, "1 1 1 rg"},
      {"a group of its own",
       drawing("<rect width=\"56\" height=\"56\"/><g opacity=\"0.5\"><rect width=\"8\" height=\"8\" "
               "fill=\"white\"/></g>"),
       2, " Do"},
      {"strokes and arcs",
       drawing("<circle cx=\"28\" cy=\"28\" r=\"20\" fill=\"none\" stroke=\"black\" stroke-width=\"3\"/>"), 1,
       " S"},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name + ": " + c.markup);
    const std::shared_ptr<const DrawingForm> form = drawing_form(7, c.markup);
    ASSERT_FALSE(form->objects.empty());
    const FormObject& first = form->objects.front();
    EXPECT_NE(first.body.find("/Subtype /Form"), std::string::npos) << first.body;
    EXPECT_NE(first.body.find("/BBox [ 0 0 15 15 ]"), std::string::npos) << first.body;  // the cell, in mm
    EXPECT_NE(drawn(first).find(c.drawn), std::string::npos) << drawn(first);
    std::size_t forms = 0;
    for (const FormObject& object : form->objects) {
      forms += object.body.find("/Subtype /Form") != std::string::npos;
      EXPECT_EQ(object.body.find("endobj"), std::string::npos);
      for (const FormObject::Link& link : object.links) {
        ASSERT_LT(link.target, form->objects.size());
        EXPECT_EQ(object.body.substr(link.span.at + link.span.length - 4, 4), " 0 R");
      }
    }
    EXPECT_EQ(forms, c.forms);
    // The stream's length, an object of its own, is among those the form names.
    EXPECT_GE(form->objects.size(), 3u);
  }
}

TEST(DrawingForms, AreMadeOnceForTheProcessAndSharedByItsThreads) {
  const std::string markup = drawing("<rect x=\"3\" width=\"50\" height=\"56\"/>");
  std::vector<std::shared_ptr<const DrawingForm>> made(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < made.size(); ++i) {
    threads.emplace_back([&, i] { made[i] = drawing_form(static_cast<std::int32_t>(i + 1), markup); });
  }
  for (std::thread& thread : threads) thread.join();
  for (const auto& form : made) EXPECT_EQ(form, made.front());
  // After the pre-check, which draws the drawing to find out, the same.
  const std::string checked_first = drawing("<rect x=\"4\" width=\"50\" height=\"56\"/>");
  EXPECT_EQ(drawing_refusal(checked_first), std::nullopt);
  const std::shared_ptr<const DrawingForm> form = drawing_form(3, checked_first);
  EXPECT_FALSE(form->objects.empty());
  EXPECT_EQ(drawing_form(4, checked_first), form);
  EXPECT_EQ(drawing_refusal(checked_first), std::nullopt);
}

TEST(DrawingForms, NoneForADrawingCairoDoesNotWriteAsOneForm) {
  // Nothing to draw: cairo paints nothing, no form.
  for (const std::string& markup :
       {drawing(""), drawing("<rect width=\"56\" height=\"56\" display=\"none\"/>"),
        drawing("<g opacity=\"0\"><rect width=\"56\" height=\"56\"/></g>")}) {
    SCOPED_TRACE(markup);
    EXPECT_EQ(drawing_refusal(markup), std::nullopt);
    EXPECT_TRUE(drawing_form(5, markup)->objects.empty());
  }
}

TEST(DrawingForms, ADrawingThatCannotBeDrawnFailsNamingItsCode) {
  const std::string markup = drawing("<text>5</text>");
  EXPECT_EQ(drawing_refusal(markup), unsupported_element_text("text"));
  try {
    (void)drawing_form(15, markup);
    ADD_FAILURE() << "drawn";
  } catch (const GeneralFailure& e) {
    EXPECT_EQ(std::string(e.what()), "无法绘制码 15 的图形: 不支持的元素 text");
  }
  // Refused again: a failure is not kept.
  EXPECT_THROW((void)drawing_form(16, markup), GeneralFailure);
}

}  // namespace
}  // namespace tape::print
