#include "photo_repair.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <string>
#include <system_error>

#include "console.h"
#include "failures.h"
#include "file_system.h"
#include "generation.h"
#include "print_file.h"
#include "repair_text.h"
#include "tape_document.h"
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
  explicit Staging(const std::filesystem::path& output_folder) : path_(staging_path(output_folder)) {
    remove_stale(output_folder);
  }
  ~Staging() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  // Makes the folder. Throws GeneralFailure as create_folders does.
  void create() const { create_folders(path_); }

 private:
  static std::filesystem::path staging_path(const std::filesystem::path& output_folder) {
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return output_folder /
           (std::string(STAGING_PREFIX) + std::to_string(now) + "-" + std::to_string(counter++));
  }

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

// `text` with the hidden folder's path replaced by the output folder's: a person knows the files by the
// place they take there, and the hidden folder is gone once the repair ends.
std::string named_in_place(std::string text, const std::string& staging, const std::string& output_folder) {
  for (std::size_t at = text.find(staging); at != std::string::npos;
       at = text.find(staging, at + output_folder.size())) {
    text.replace(at, staging.size(), output_folder);
  }
  return text;
}

// Throws `failure` again, its message naming the files where they go rather than where they were made.
[[noreturn]] void throw_named_in_place(const std::exception_ptr& failure, const Staging& staging,
                                       const std::filesystem::path& output_folder) {
  const std::string from = path_text(staging.path());
  const std::string to = path_text(output_folder);
  try {
    std::rethrow_exception(failure);
  } catch (const InvalidInput& e) {
    throw InvalidInput(named_in_place(e.what(), from, to));
  } catch (const GenerationStopped&) {
    throw;
  } catch (const GeneralFailure& e) {
    throw GeneralFailure(named_in_place(e.what(), from, to), e.subject());
  } catch (const std::exception& e) {
    throw GeneralFailure(named_in_place(e.what(), from, to));
  }
}

}  // namespace

RepairResult make_piece(const Survey& survey, const TapeHint& hint, const Piece& piece,
                        const print::Paper& paper, const AppFolders& folders, JobProgress* progress,
                        std::stop_token stop) {
  check_covers(piece, survey.place);
  const std::filesystem::path output_folder = _output_dir(folders);
  const Staging staging(output_folder);
  RepairResult result;
  try {
    staging.create();
    const PieceMaking made = piece_job(piece, survey.place, hint, staging.path(), folders.code_folder);

    GenerationOptions options;
    options.progress = progress;
    options.print_files = print::print_files_on(paper);
    options.announce_files = false;
    made.kind->generate(made.job, options, stop);

    // The piece is one document: a repair never spans 100 m.
    const GenerationPlan plan = made.kind->documents(made.job);
    if (plan.documents.size() != 1) throw GeneralFailure(PIECE_NOT_ONE_DOCUMENT_TEXT);
    const PlannedDocument& document = plan.documents.front();
    result.piece = piece;
    result.read_back = read_back_print_file(print_file_path(document.path), document.layout, document.columns,
                                            paper, progress, stop);
    if (stop.stop_requested()) throw GenerationStopped();

    result.document = output_folder / document.path.filename();
    result.print_file = print_file_path(result.document);
    replace_file(print_file_path(document.path), result.print_file);
    replace_file(document.path, result.document);
  } catch (...) {
    throw_named_in_place(std::current_exception(), staging, output_folder);
  }
  log_line(document_saved_line(result.document));
  log_line(print::print_file_saved_line(result.print_file));
  return result;
}

}  // namespace tape::repair
