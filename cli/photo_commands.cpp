#include "photo_commands.h"

#include <sstream>

#include "console.h"
#include "failure_text.h"
#include "failures.h"
#include "file_system.h"
#include "number_text.h"
#include "old_tape_entry.h"
#include "paper.h"
#include "photo_repair.h"
#include "repair_text.h"

namespace tape::cli {

namespace {

// What the user says of the tape. Throws InvalidInput for a parent range the old-tape window would refuse.
reading::TapeHint hint_of(const PhotoCommandLine& line) {
  if (line.new_tape) return reading::TapeHint::new_tape();
  if (line.parent.size() == 2) {
    const auto [start, end] = old_tape::_parse_range(line.parent[0], line.parent[1]);
    return reading::TapeHint::parent(start, end);
  }
  return reading::TapeHint::any();
}

std::vector<std::filesystem::path> photo_paths(const PhotoCommandLine& line) {
  std::vector<std::filesystem::path> paths;
  for (const std::string& photo : line.photos) paths.push_back(path_from_utf8(photo));
  return paths;
}

std::string json_string(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\n':
        quoted += "\\n";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          static constexpr char HEX[] = "0123456789abcdef";
          quoted += "\\u00";
          quoted += HEX[(c >> 4) & 0xF];
          quoted += HEX[c & 0xF];
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "\"";
}

// The members of the JSON answer that locate and repair share, without the braces.
std::string place_members(const reading::TapePlace& place, const std::vector<std::filesystem::path>& photos) {
  std::ostringstream json;
  json << "\"kind\": " << (place.new_tape ? "\"new\"" : "\"old\"") << ", \"book_codes\": " << place.book_size
       << ", \"first_column\": " << place.first_column << ", \"last_column\": " << place.last_column
       << ", \"first_metres\": " << repair::column_edge_text(place.first_column)
       << ", \"last_metres\": " << repair::column_edge_text(place.last_column) << ", \"unread_columns\": [";
  for (std::size_t i = 0; i < place.unread_columns.size(); ++i) {
    json << (i ? ", " : "") << place.unread_columns[i];
  }
  json << "]";
  if (!place.new_tape) {
    json << ", \"parent_end_min\": " << fixed_text(place.parent_end_min, 2)
         << ", \"parent_end_max\": " << fixed_text(place.parent_end_max, 2);
  }
  json << ", \"photos\": [";
  for (std::size_t i = 0; i < photos.size(); ++i)
    json << (i ? ", " : "") << json_string(path_text(photos[i]));
  json << "]";
  return json.str();
}

int report(std::ostream& err, FailureScene scene) {
  const ShownFailure failure = shown_failure(scene, std::current_exception());
  err << failure.text << '\n';
  return failure.exit_status;
}

}  // namespace

int run_locate(const PhotoCommandLine& line, std::ostream& out, std::ostream& err, std::stop_token stop) {
  try {
    const std::vector<std::filesystem::path> photos = photo_paths(line);
    const reading::TapeHint hint = hint_of(line);
    const repair::Survey survey = repair::survey_photos(photos, hint, stop);
    if (line.json) {
      out << "{" << place_members(survey.place, photos) << "}\n";
    } else {
      out << repair::place_text(survey.place, hint) << '\n';
    }
    return EXIT_OK;
  } catch (...) {
    return report(err, FailureScene::photo_locate);
  }
}

int run_repair(const PhotoCommandLine& line, const AppFolders& folders, std::ostream& out, std::ostream& err,
               std::stop_token stop) {
  print::Paper paper;
  try {
    paper = print::parse_paper(line.paper.value_or("a4"));
  } catch (...) {
    return report(err, FailureScene::print_paper);
  }
  try {
    const std::vector<std::filesystem::path> photos = photo_paths(line);
    const reading::TapeHint hint = hint_of(line);
    const repair::Survey survey = repair::survey_photos(photos, hint, stop);
    const repair::Piece piece = repair::propose_piece(survey.place, hint, line.margin);
    const repair::RepairResult result =
        repair::make_piece(survey, hint, piece, paper, folders, nullptr, stop);
    if (line.json) {
      out << "{" << place_members(survey.place, photos) << ", \"piece_first_column\": " << piece.first_column
          << ", \"piece_last_column\": " << piece.end_column - 1
          << ", \"piece_start_metres\": " << repair::column_edge_text(piece.first_column)
          << ", \"piece_end_metres\": " << repair::column_edge_text(piece.end_column)
          << ", \"read_back_columns\": " << result.read_back.columns << ", \"files\": ["
          << json_string(path_text(result.document)) << ", " << json_string(path_text(result.print_file))
          << "]}\n";
    } else {
      out << repair::place_text(survey.place, hint) << '\n'
          << repair::repair_result_text(result) << '\n'
          << repair::cut_text(piece, survey.place, hint) << '\n';
    }
    return EXIT_OK;
  } catch (...) {
    return report(err, FailureScene::photo_repair);
  }
}

}  // namespace tape::cli
