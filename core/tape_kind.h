// The one shape both tape kinds offer the windows, tapegen and the tests: entry texts and folders in, a job
// out; a job in, documents written. What differs between the kinds (code book, tick rule, segments,
// sub-tapes, entry checks, file names) lives behind it, so a front-end never asks which kind it holds.
#pragma once

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string_view>

#include "app_folders.h"
#include "failure_text.h"
#include "job_progress.h"
#include "paper.h"
#include "tape_range.h"

namespace tape {

// A checked request and where its documents go: what a Generate click hands to the runner.
struct GenerationJob {
  TapeRange request;
  std::filesystem::path output_file;    // the document (the first segment's, for a new tape)
  std::filesystem::path output_folder;  // what the open-folder button opens afterwards
  std::filesystem::path code_folder;    // where the code pages are read
};

// The job of `request` named `file_name`, once the folders are ready: _output_dir creates the output folder
// when missing and requires it and the code folder (GeneralFailure otherwise). What every kind's plan() ends
// with.
[[nodiscard]] GenerationJob job_in_output_folder(const TapeRange& request, std::string_view file_name,
                                                 const AppFolders& folders);

// How a job is written, the same for every kind.
struct GenerationOptions {
  JobProgress* progress = nullptr;  // told how far the job is, when not null; must outlive the generation
  std::optional<print::Paper>
      print_paper;  // with a paper, each document's PDF is written beside it on that paper
};

// Implementations are immutable and safe to use from several threads at once.
class TapeKind {
 public:
  virtual ~TapeKind() = default;

  // Where the failures of plan() are shown.
  [[nodiscard]] virtual FailureScene entry_scene() const = 0;

  // Parses and checks the two typed texts, names the output file and prepares the folders (the output folder
  // is created when missing). Throws InvalidInput for the entries and GeneralFailure for the folders; nothing
  // but the output folder changes on failure.
  [[nodiscard]] virtual GenerationJob plan(std::string_view start_text, std::string_view end_text,
                                           const AppFolders& folders) const = 0;

  // Writes the job's documents as `options` ask, with progress lines and any failure on standard output.
  // Throws GeneralFailure with the message the user sees, or GenerationStopped once `stop` is requested; an
  // earlier document of the same name stays intact either way.
  virtual void generate(const GenerationJob& job, const GenerationOptions& options,
                        std::stop_token stop) const = 0;
};

}  // namespace tape
