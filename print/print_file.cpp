/*
 * Writes the print PDF of one document in a generation plan, on the paper chosen when the object
 * was made. Each call works out where the document's strips fall in the whole request, hands the
 * drawing to write_tape_pdf(), and turns its page callbacks into job progress.
 */
#include "print_file.h"

#include "console.h"
#include "drawing_forms.h"
#include "file_system.h"
#include "print_layout.h"
#include "print_text.h"
#include "tape_pdf.h"
#include "tape_range.h"

namespace tape::print {

namespace {

// Holds nothing but the constant paper; the running counts are locals of write(), so calls do not
// disturb each other.
class PdfPrintFiles final : public PrintFiles {
 public:
  explicit PdfPrintFiles(Paper paper) : paper_(std::move(paper)) {}

  void write(const GenerationPlan& plan, std::size_t index, const GenerationOptions& options,
             std::stop_token stop) const override {
    JobProgress* const progress = options.progress;
    const PlannedDocument& document = plan.documents.at(index);
    const std::filesystem::path out = print_file_path(document.path);
    // Strips are counted over the whole request: each document's count needs only its layout.
    PrintTitle title{plan.title, path_text(out.stem()), 0, 0, index + 1 < plan.documents.size()};
    for (std::size_t k = 0; k < plan.documents.size(); ++k) {
      // With 3, 4 and 2 strips and index 1, strips_before is 3 and the total 9, so this document's
      // strips are numbered 4 to 7. The PrintPlan constructor throws on a layout it cannot print,
      // even another document's.
      const std::int64_t strips = PrintPlan(plan.documents[k].layout, paper_).strip_count();
      if (k < index) title.strips_before += strips;
      title.strips_in_request += strips;
    }
    const std::int64_t cells = 2 * document.layout.length;
    std::int64_t reported = 0;
    const PrintProgress count_pages = [&](std::int64_t pages_done, std::int64_t pages_total) {
      if (!progress || pages_total <= 0) return;
      // Rounded from the running total, so nothing is lost: 10 cells over 3 pages report 3, 3 and
      // 4.
      const std::int64_t done = cells * pages_done / pages_total;
      progress->add_done(done - reported, JobStep::print_files);
      reported = done;
    };
    write_tape_pdf({out, document.layout, document.columns, plan.drawing_of, paper_, count_pages,
                    std::move(stop), std::move(title)});
    if (options.announce_files) log_line(print_file_saved_line(out));
  }

  std::optional<std::string> drawing_refusal(const std::string& drawing) const override {
    // The qualifier is needed: the bare name would find this member and recurse.
    return print::drawing_refusal(drawing);
  }

 private:
  const Paper paper_;
};

}  // namespace

std::string print_file_saved_line(const std::filesystem::path& print_file) {
  return print_file_saved_text(path_text(print_file));
}

std::shared_ptr<const PrintFiles> print_files_on(const Paper& paper) {
  return std::make_shared<const PdfPrintFiles>(paper);
}

}  // namespace tape::print
