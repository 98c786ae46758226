// Reading cairo's PDF syntax: references among strings, names and comments that only look like one,
// dictionary entries at any depth of nesting, objects with direct and indirect stream lengths, the
// cross-reference table, and what cannot be read.
#include "pdf_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tape::print::pdf {
namespace {

std::string text_of(std::string_view text, Span span) {
  return std::string(text.substr(span.at, span.length));
}

struct ReferencesCase {
  std::string value;
  std::vector<std::int64_t> numbers;
};

TEST(PdfReferences, AreFoundWhereTheyAreAndNowhereElse) {
  const std::vector<ReferencesCase> cases = {
      {"<< /Length 27 0 R /Filter /FlateDecode >>", {27}},
      {"[ 2 0 R 62 0 R\n66 0 R ]", {2, 62, 66}},
      {"<< /a0 << /CA 1 /ca 1 >> /x7 7 0 R >>", {7}},
      {"<< /Title (1 0 R) /R 5 /T <31> >>", {}},    // a string, a name and a number
      {"<< /A 1 0 R% 2 0 R\n/B 3 0 R >>", {1, 3}},  // a comment
      {"(a (nested) \\) 4 0 R) 5 0 R", {5}},        // parentheses nested and escaped
      {"1 0 obj", {}},
      {"12 0", {}},
      {"", {}},
  };
  for (const ReferencesCase& c : cases) {
    SCOPED_TRACE(c.value);
    std::vector<std::int64_t> found;
    for (const Reference& reference : references_in(c.value)) {
      found.push_back(reference.number);
      EXPECT_EQ(text_of(c.value, reference.span).back(), 'R');
    }
    EXPECT_EQ(found, c.numbers);
  }
  const std::string value = "<< /Length 27 0 R >>";
  ASSERT_EQ(references_in(value).size(), 1u);
  EXPECT_EQ(text_of(value, references_in(value)[0].span), "27 0 R");
}

struct EntryCase {
  std::string dictionary;
  std::string key;
  std::optional<std::string> value;
};

TEST(PdfEntries, AreTheValuesOfTheOuterDictionary) {
  const std::string page =
      "<< /Type /Page % 1\n   /Parent 1 0 R\n   /MediaBox [ 0 0 841.889764 595.275591 ]\n   /Contents 4 0 R\n"
      "   /Group <<\n      /Type /Group\n      /S /Transparency\n   >>\n   /Resources 3 0 R\n>>";
  const std::vector<EntryCase> cases = {
      {page, "/Type", "/Page"},
      {page, "/Parent", "1 0 R"},
      {page, "/MediaBox", "[ 0 0 841.889764 595.275591 ]"},
      {page, "/Group", "<<\n      /Type /Group\n      /S /Transparency\n   >>"},
      {page, "/Resources", "3 0 R"},
      {page, "/S", std::nullopt},  // only in a dictionary inside
      {page, "/Annots", std::nullopt},
      {"  << /Title (a >> b) /N 12 >>", "/N", "12"},
      {"<< /A [ << /B 1 >> ] /C true >>", "/C", "true"},
      {"<< >>", "/A", std::nullopt},
      {"[ /A 1 ]", "/A", std::nullopt},     // not a dictionary
      {"<< /A 1 0 R", "/B", std::nullopt},  // cut short
      {"<< /A ) >>", "/A", std::nullopt},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.dictionary + " " + c.key);
    const std::optional<Span> span = entry_in(c.dictionary, c.key);
    ASSERT_EQ(span.has_value(), c.value.has_value());
    if (span) {
      EXPECT_EQ(text_of(c.dictionary, *span), *c.value);
    }
  }
  EXPECT_EQ(dictionary_end("<< /A << /B 1 >> >> trailing"), 17u);
  EXPECT_EQ(dictionary_end("<< /A 1"), std::nullopt);
  EXPECT_EQ(reference_value(" 12 0 R\n"), 12);
  EXPECT_EQ(reference_value("12 0 R 13 0 R"), std::nullopt);
  EXPECT_EQ(integer_value("   105\n"), 105);
  EXPECT_EQ(integer_value("105 0"), std::nullopt);
  EXPECT_EQ(integer_value("-1"), std::nullopt);
}

// A file as cairo writes one: a stream whose length is an object after it, a stream of direct length, a
// dictionary, and the cross-reference table with its free entry.
std::string cairo_like_file() {
  std::string file = "%PDF-1.5\n";
  std::vector<std::size_t> offsets;
  const auto object = [&](const std::string& text) {
    offsets.push_back(file.size());
    file += text;
  };
  object("1 0 obj\n<< /Length 2 0 R >>\nstream\nendstream in the data\nendstream\nendobj\n");
  object("2 0 obj\n   21\nendobj\n");
  object("3 0 obj\n<< /Length 4 >>\nstream\r\nabcd\nendstream\nendobj\n");
  object("4 0 obj\n<< /Type /Catalog >>\nendobj\n");
  const std::size_t table = file.size();
  file += "xref\n0 5\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    file += entry;
  }
  file += "trailer\n<< /Size 5 /Root 4 0 R >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
  return file;
}

TEST(PdfObjects, AreReadWithTheirStreamsThroughTheCrossReferenceTable) {
  const std::string file = cairo_like_file();
  const ObjectOffsets offsets = object_offsets(file);
  ASSERT_EQ(offsets.size(), 4u);
  for (const auto& [number, offset] : offsets)
    EXPECT_EQ(file.compare(offset, 2, std::to_string(number) + " "), 0);

  const std::optional<Object> first = object_at(file, offsets.at(1), &offsets);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->number, 1);
  EXPECT_TRUE(first->has_stream);
  EXPECT_EQ(text_of(file, first->stream), "endstream in the data");
  EXPECT_EQ(text_of(file, first->value), "<< /Length 2 0 R >>");
  EXPECT_EQ(file.substr(first->whole.at + first->whole.length - 6, 6), "endobj");
  // Without the table the length cannot be had.
  EXPECT_FALSE(object_at(file, offsets.at(1)));

  const std::optional<Object> third = object_at(file, offsets.at(3));
  ASSERT_TRUE(third);
  EXPECT_EQ(text_of(file, third->stream), "abcd");
  const std::optional<Object> catalog = object_at(file, offsets.at(4) - 1);  // white space before it
  ASSERT_TRUE(catalog);
  EXPECT_FALSE(catalog->has_stream);
  EXPECT_EQ(text_of(file, catalog->value), "<< /Type /Catalog >>");
}

TEST(PdfObjects, WhatCannotBeReadIsNotRead) {
  const std::vector<std::string> broken = {
      "",
      "1 0 obj\n<< /A 1 >>\n",
      "1 0 obj\n<< /A 1 >>\nendstream\nendobj",
      "x 0 obj\n1\nendobj",
      "1 0 obj\n<< /Length 40 >>\nstream\nshort\nendstream\nendobj",  // longer than the file
      "1 0 obj\n<< /Length 2 >>\nstream\nabcd\nendstream\nendobj",    // data where endstream should be
      "1 0 obj\n<< /Length 4 >>\nstreamabcd\nendstream\nendobj",      // no end of line after stream
  };
  for (const std::string& text : broken) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(object_at(text, 0));
  }
  std::string file = cairo_like_file();
  EXPECT_TRUE(object_offsets(file.substr(0, file.rfind("startxref"))).empty());
  const std::size_t table = file.find("xref\n");
  std::string bad_entry = file;
  bad_entry[table + 9 + 20 + 17] = 'x';  // the first entry in use is neither n nor f
  EXPECT_TRUE(object_offsets(bad_entry).empty());
  const std::size_t where = file.rfind("startxref") + 10;
  const std::string beyond =
      file.substr(0, where) + "99999" + file.substr(where + std::to_string(table).size());
  EXPECT_TRUE(object_offsets(beyond).empty());
}

}  // namespace
}  // namespace tape::print::pdf
