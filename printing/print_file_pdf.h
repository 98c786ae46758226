// A print file read for printing: only a PDF that this program wrote is taken, recognised by what its pages
// say and where they stand (the paper from the pages' size, the document's columns and labels from the
// stretches its strips name, every page then laid out again and compared), so that where its cut marks and
// scale bars stand is known before anything prints. Its pages are drawn through poppler. Not thread-safe:
// one reader per file.
#pragma once

#include <filesystem>
#include <memory>

#include "page_source.h"
#include "print_layout.h"
#include "tape_document.h"

namespace tape::printing {

class PrintFilePdf final : public PageSource {
 public:
  // Reads the file at `path`. Throws InvalidInput, naming the file, for a tape document (HTML), a file that
  // is no PDF and a PDF this program did not write; GeneralFailure naming it when it cannot be read.
  [[nodiscard]] static std::unique_ptr<PrintFilePdf> open(const std::filesystem::path& path);
  ~PrintFilePdf() override;
  PrintFilePdf(const PrintFilePdf&) = delete;
  PrintFilePdf& operator=(const PrintFilePdf&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  // The document's layout as its strips show it.
  [[nodiscard]] const DocumentLayout& layout() const { return layout_; }

  [[nodiscard]] const print::Paper& paper() const override { return paper_; }
  [[nodiscard]] bool length_known() const override { return length_known_; }
  [[nodiscard]] std::int64_t page_count() const override;
  [[nodiscard]] double page_width_mm(std::int64_t page) const override;
  [[nodiscard]] double page_height_mm(std::int64_t page) const override;
  [[nodiscard]] std::vector<Mark> marks(std::int64_t page) const override;
  [[nodiscard]] print::Box free_head(std::int64_t page) const override;
  [[nodiscard]] GreyImage draw(std::int64_t page, double x_dpi, double y_dpi, int x, int y, int width,
                               int height) const override;

 private:
  struct Pdf;
  PrintFilePdf(std::filesystem::path path, std::unique_ptr<Pdf> pdf, print::Paper paper, bool length_known,
               DocumentLayout layout);

  std::filesystem::path path_;
  std::unique_ptr<Pdf> pdf_;
  print::Paper paper_;
  bool length_known_;
  DocumentLayout layout_;
  print::PrintPlan plan_;
};

}  // namespace tape::printing
