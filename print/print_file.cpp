#include "print_file.h"

#include "console.h"
#include "file_system.h"
#include "tape_range.h"

namespace tape::print {

void write_print_file(const std::filesystem::path& document, const DocumentLayout& layout,
                      const CodeRows& columns, const DrawingSource& drawing_of, const Paper& paper,
                      JobProgress* progress, std::stop_token stop) {
  const std::filesystem::path out = print_file_path(document);
  const std::int64_t cells = 2 * layout.length;
  std::int64_t reported = 0;
  const PrintProgress count_pages = [&](std::int64_t pages_done, std::int64_t pages_total) {
    if (!progress || pages_total <= 0) return;
    const std::int64_t done = cells * pages_done / pages_total;
    progress->add_done(done - reported);
    reported = done;
  };
  write_tape_pdf(out, layout, columns, drawing_of, paper, count_pages, std::move(stop));
  log_line("pdf 文件已保存至" + path_text(out));
}

}  // namespace tape::print
