// Repair from photos in one step: the photos of the damage read and placed, the piece that replaces the
// damaged columns made as the laid tape's own kind with its print file, and the print file read back before
// the piece is called right. What tapegen repair and both windows' repair page run. Safe to call from several
// threads at once; a repair takes about a second, so windows run it on a worker.
#pragma once

#include <filesystem>
#include <optional>
#include <stop_token>
#include <vector>

#include "app_folders.h"
#include "job_progress.h"
#include "paper.h"
#include "piece.h"
#include "print_check.h"
#include "survey.h"

namespace tape::repair {

struct RepairResult {
  Piece piece;
  std::filesystem::path document;    // the piece's tape document
  std::filesystem::path print_file;  // and its print file, beside it
  ReadBack read_back;                // what reading the print file back found
};

// Makes `piece` of the tape `survey` found (with `hint`, as surveyed) on `paper` into the folders, once it
// covers the damage (check_covers; InvalidInput naming the columns left out otherwise, nothing written): the
// output folder is prepared as for a generation (created when missing; it and the code folder must exist),
// the document and print file are written into a hidden folder inside it and read back, and only when every
// column reads as the laid tape's codes at those columns do they take their names in the output folder
// (replacing earlier files of those names). Otherwise nothing is kept and an earlier file stays as it was.
// Writes the generation's progress lines, and once the files are in place the lines naming them. Counts the
// generation and the read-back in `progress`, step by step. Throws GeneralFailure (the folders, the
// generation, the read-back naming the column that failed; each naming a file where it was to go, never the
// hidden folder), GenerationStopped once `stop` is requested.
[[nodiscard]] RepairResult make_piece(const Survey& survey, const TapeHint& hint, const Piece& piece,
                                      const print::Paper& paper, const AppFolders& folders,
                                      JobProgress* progress = nullptr, std::stop_token stop = {});

}  // namespace tape::repair
