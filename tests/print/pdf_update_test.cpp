// The update appended to cairo's file: objects added and written anew, the catalog again with the viewer
// preference, one cross-reference section for all of them at the offsets the file will have, pointing back to
// cairo's; and what the end of cairo's file must hold for it.
#include "pdf_update.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf_objects.h"

namespace tape::print {
namespace {

// The update appended to cairo's file: the catalog again with the viewer preference, a cross-reference
// section for it alone that points back to cairo's, at the offsets the file will have.
TEST(PrintAtActualSize, RewritesTheCatalogInAnUpdateAtTheFilesOffsets) {
  const std::string tail =
      "7 0 obj\n<< /Type /Catalog\n   /Pages 1 0 R\n>>\nendobj\nxref\n0 9\n0000000000 65535 f \n"
      "trailer\n<< /Size 9\n   /Root 7 0 R\n   /Info 8 0 R\n>>\nstartxref\n1234\n%%EOF\n";
  const std::int64_t size = 2000;
  const std::string update = print_at_actual_size(tail, size);
  EXPECT_EQ(
      update,
      "\n7 0 obj\n<< /Type /Catalog\n   /Pages 1 0 R\n   /ViewerPreferences << /PrintScaling /None >>\n>>\n"
      "endobj\nxref\n7 1\n0000002001 00000 n \ntrailer\n<< /Size 9 /Root 7 0 R /Info 8 0 R /Prev 1234 >>\n"
      "startxref\n2101\n%%EOF\n");
  // The offsets it names: the object one byte in, the section where startxref says.
  EXPECT_EQ(update.compare(2001 - size, 9, "7 0 obj\n<"), 0);
  EXPECT_EQ(update.compare(2101 - size, 5, "xref\n"), 0);
  // Without what it needs, nothing: the writer then fails rather than write a broken file.
  for (const std::string& broken : {std::string(), std::string("%PDF-1.5 no trailer"),
                                    tail.substr(tail.find("xref")), tail.substr(0, tail.find("startxref"))}) {
    EXPECT_TRUE(print_at_actual_size(broken, size).empty()) << broken;
  }
}

TEST(PdfUpdate, WritesItsObjectsInOneSectionOfRunsAtTheirOffsets) {
  const std::string tail =
      "7 0 obj\n<< /Type /Catalog\n   /Pages 1 0 R\n>>\nendobj\nxref\n0 9\n0000000000 65535 f \n"
      "trailer\n<< /Size 9\n   /Root 7 0 R\n>>\nstartxref\n1234\n%%EOF\n";
  const std::optional<PdfTail> read = read_pdf_tail(tail);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->root, 7);
  EXPECT_EQ(read->size, 9);
  EXPECT_EQ(read->info, -1);
  EXPECT_EQ(read->table, 1234);
  const std::int64_t size = 5000;
  std::string written;
  PdfUpdate update(*read, size, [&](std::string_view bytes) { written += bytes; });
  const std::int64_t first = update.new_object();
  const std::int64_t second = update.new_object();
  EXPECT_EQ(first, 9);
  EXPECT_EQ(second, 10);
  update.write_object(second, "<< /Length 3 >>\nstream\nabc\nendstream");
  update.write_object(3, "<< /Type /Page >>");  // one of cairo's, written anew
  update.write_object(first, "12");
  update.write_object(2, "[ 9 0 R ]");
  update.finish();

  // The file as a reader sees it: cairo's bytes (here only spaces) and the update.
  const std::string file = std::string(size, ' ') + written;
  const pdf::ObjectOffsets offsets = pdf::object_offsets(file);
  ASSERT_EQ(offsets.size(), 5u);
  for (const auto& [number, offset] : offsets) {
    const std::optional<pdf::Object> object = pdf::object_at(file, offset, &offsets);
    ASSERT_TRUE(object) << number;
    EXPECT_EQ(object->number, number);
  }
  EXPECT_NE(written.find("xref\n2 2\n"), std::string::npos) << written;  // 2 and 3 in a run
  EXPECT_NE(written.find("\n7 1\n"), std::string::npos) << written;
  EXPECT_NE(written.find("\n9 2\n"), std::string::npos) << written;
  EXPECT_NE(written.find("trailer\n<< /Size 11 /Root 7 0 R /Prev 1234 >>"), std::string::npos) << written;
  const std::optional<pdf::Object> catalog = pdf::object_at(file, offsets.at(7));
  ASSERT_TRUE(catalog);
  EXPECT_NE(file.substr(catalog->value.at, catalog->value.length).find("/PrintScaling /None"),
            std::string::npos);
}

}  // namespace
}  // namespace tape::print
