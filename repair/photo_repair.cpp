#include "photo_repair.h"

#include <atomic>
#include <chrono>
#include <string>
#include <system_error>

#include "failures.h"
#include "file_system.h"
#include "generation.h"
#include "print_file.h"
#include "tape_range.h"

namespace tape::repair {

namespace {

constexpr std::string_view STAGING_PREFIX = ".repair-";
// A repair takes seconds; a hidden folder of ours older than this was left by a process that ended early.
constexpr auto STALE_STAGING = std::chrono::minutes(10);

// A hidden folder in the output folder where the piece is made and read back; removed with what is left in
// it when it goes.
class Staging {
 public:
  explicit Staging(const std::filesystem::path& output_folder) {
    remove_stale(output_folder);
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ =
        output_folder / (std::string(STAGING_PREFIX) + std::to_string(now) + "-" + std::to_string(counter++));
    create_folders(path_);
  }
  ~Staging() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  static void remove_stale(const std::filesystem::path& output_folder) {
    std::error_code error;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& entry : std::filesystem::directory_iterator(output_folder, error)) {
      const std::string name = path_text(entry.path().filename());
      std::error_code ignored;
      if (name.starts_with(STAGING_PREFIX) && entry.is_directory(ignored) &&
          now - entry.last_write_time(ignored) > STALE_STAGING) {
        std::filesystem::remove_all(entry.path(), ignored);
      }
    }
  }

  std::filesystem::path path_;
};

}  // namespace

RepairResult make_piece(const Survey& survey, const TapeHint& hint, const Piece& piece,
                        const print::Paper& paper, const AppFolders& folders, JobProgress* progress,
                        std::stop_token stop) {
  check_covers(piece, survey.place);
  const std::filesystem::path output_folder = _output_dir(folders);
  const Staging staging(output_folder);
  const PieceMaking made = piece_job(piece, survey.place, hint, staging.path(), folders.code_folder);

  GenerationOptions options;
  options.progress = progress;
  options.print_files = print::print_files_on(paper);
  made.kind->generate(made.job, options, stop);

  // The piece is one document: a repair never spans 100 m.
  const GenerationPlan plan = made.kind->documents(made.job);
  if (plan.documents.size() != 1) throw GeneralFailure("修复片应为一个码带文件");
  const PlannedDocument& document = plan.documents.front();
  RepairResult result;
  result.piece = piece;
  result.read_back =
      read_back_print_file(print_file_path(document.path), document.layout, document.columns, paper, stop);
  if (stop.stop_requested()) throw GenerationStopped();

  result.document = output_folder / document.path.filename();
  result.print_file = print_file_path(result.document);
  replace_file(print_file_path(document.path), result.print_file);
  replace_file(document.path, result.document);
  return result;
}

}  // namespace tape::repair
