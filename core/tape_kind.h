// The one shape both tape kinds offer the windows, tapegen and the tests: entry texts and folders in, a job
// out; a job in, documents written. What differs between the kinds (entry checks, file names, and the
// documents with their rows, layouts and drawings) lives behind it, so a front-end never asks which kind it
// holds.
#pragma once

#include <filesystem>
#include <stop_token>
#include <string_view>

#include "app_folders.h"
#include "failure_text.h"
#include "generation.h"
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

  // Writes the job's documents as `options` ask, with progress lines and any failure on standard output
  // (create_html_with_qrcodes). Throws GeneralFailure with the message the user sees, or GenerationStopped
  // once `stop` is requested; an earlier document of the same name stays intact either way.
  void generate(const GenerationJob& job, const GenerationOptions& options, std::stop_token stop = {}) const;

  // The job's documents, with their rows and drawings. Throws GeneralFailure when they cannot be planned.
  [[nodiscard]] virtual GenerationPlan documents(const GenerationJob& job) const = 0;
};

}  // namespace tape
