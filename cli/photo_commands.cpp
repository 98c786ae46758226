/*
 * Turns a photo command's typed options into an answer on `out`, or into one failure line on `err`
 * with its exit status. Both commands convert the paths and the hint first, hand them to one
 * survey, and build their answer from it; repair goes on to propose a piece from the surveyed
 * place and to make it. The JSON is put together by hand: the helpers return members without the
 * outer braces, so that repair can add its own after the shared ones. Exceptions end in the
 * commands' catch blocks, where the scene chosen decides how the failure is shown.
 */
#include "photo_commands.h"

#include <sstream>

#include "console.h"
#include "failure_line.h"
#include "failure_text.h"
#include "failures.h"
#include "file_system.h"
#include "number_text.h"
#include "paper.h"
#include "photo_repair.h"
#include "repair_text.h"
#include "tape_geometry.h"
#include "tape_kinds.h"

namespace tape::cli {

namespace {

// What the user says of the tape, through the option of the kind that names it. Throws InvalidInput for
// values the kind's window would refuse (a parent range).
TapeHint hint_of(const PhotoCommandLine& line) {
  // The first option with the typed name turns the values into the hint. An empty name, meaning
  // that no option was given, is expected to match nothing and falls through to the hint that
  // admits any family.
  for (const PhotoHintOption& option : kinds::photo_hint_options()) {
    if (option.name == line.hint_option) return option.hint(kinds::every_tape_family(), line.hint_values);
  }
  return TapeHint::any(kinds::every_tape_family());
}

// Keeps the order and any duplicates as typed; place_members lists the photos in this same order.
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

// Whether `label` was set aside where its photo was placed: it agreed with no other label nor with the codes.
bool set_aside(const reading::TapePlace& place, const reading::LabelRead& label) {
  // Matches by tick and value, compared exactly, so two labels of one photo with the same tick and
  // value get the same answer.
  return std::ranges::any_of(place.labels_set_aside, [&](const reading::ScaleLabel& aside) {
    return aside.tick_mm == label.tick_mm && aside.value_cm == label.value_cm;
  });
}

// What the second witness said: every label read, with where it stands and how sure it is.
std::string label_members(const repair::Survey& survey) {
  std::ostringstream json;
  json << "\"labels\": [";
  // Tells whether a comma is due. The index cannot, because photos without a reading are skipped
  // and one photo may have several labels.
  bool any = false;
  for (std::size_t i = 0; i < survey.photos.size(); ++i) {
    const repair::SurveyPhoto& photo = survey.photos[i];
    if (!photo.read) continue;
    for (const reading::LabelRead& label : photo.read->labels) {
      // The middle of the label's box, as the mean of its four corners: x of 10, 30, 30 and 10
      // adds 2.5 + 7.5 + 7.5 + 2.5 = 20.
      double x = 0, y = 0;
      for (const reading::ImagePoint& corner : label.box) {
        x += corner.x / 4;
        y += corner.y / 4;
      }
      json << (any ? ", " : "") << "{\"photo\": " << i << ", \"text\": " << json_string(label.text)
           << ", \"value_cm\": " << label.value_cm << ", \"tick_mm\": " << label.tick_mm;
      // Where its tick stands on the tape, for a photo placed.
      if (photo.place)
        json << ", \"tape_cm\": " << COLUMN_CM * photo.place->first_column + label.tick_mm / MM_PER_CM;
      json << ", \"x\": " << fixed_text(x, 1) << ", \"y\": " << fixed_text(y, 1)
           << ", \"confidence\": " << fixed_text(label.confidence, 1)
           << ", \"sure\": " << (label.confident ? "true" : "false")
           << ", \"set_aside\": " << (photo.place && set_aside(*photo.place, label) ? "true" : "false")
           << "}";
      any = true;
    }
  }
  json << "], \"labels_settled\": " << (survey.place.settled_by_labels ? "true" : "false")
       << ", \"label_notes\": [";
  // One note for each surveyed photo, an empty string where nothing was read, so that a note's
  // position equals the "photo" index given with the labels.
  for (std::size_t i = 0; i < survey.photos.size(); ++i) {
    const repair::SurveyPhoto& photo = survey.photos[i];
    json << (i ? ", " : "") << json_string(photo.read ? photo.read->labels_note : "");
  }
  json << "], \"set_aside\": [";
  // Reset because the labels may have left it true, which would put a comma before the first
  // entry. In this list "photo" is a path, not an index as in the labels.
  any = false;
  for (const repair::SurveyPhoto& photo : survey.photos) {
    if (photo.place) continue;
    json << (any ? ", " : "") << "{\"photo\": " << json_string(path_text(photo.path))
         << ", \"reason\": " << json_string(repair::set_aside_text(photo)) << "}";
    any = true;
  }
  json << "]";
  return json.str();
}

// The members of the JSON answer that locate and repair share, without the braces.
std::string place_members(const repair::Survey& survey, const std::vector<std::filesystem::path>& photos) {
  const reading::TapePlace& place = survey.place;
  std::ostringstream json;
  // Takes the first family as the kind, so the place must hold at least one family; "kinds" then
  // lists them all, the first included.
  json << "\"kind\": " << json_string(place.families.front()->json_name()) << ", \"kinds\": [";
  for (std::size_t i = 0; i < place.families.size(); ++i) {
    json << (i ? ", " : "") << json_string(place.families[i]->json_name());
  }
  json << "], \"book_codes\": " << place.book_size << ", \"first_column\": " << place.first_column
       << ", \"last_column\": " << place.last_column
       << ", \"first_metres\": " << repair::column_edge_text(place.first_column)
       << ", \"last_metres\": " << repair::column_edge_text(place.last_column) << ", \"unread_columns\": [";
  for (std::size_t i = 0; i < place.unread_columns.size(); ++i) {
    json << (i ? ", " : "") << place.unread_columns[i];
  }
  json << "], \"foreign_columns\": [";
  for (std::size_t i = 0; i < place.foreign_columns.size(); ++i) {
    json << (i ? ", " : "") << place.foreign_columns[i];
  }
  json << "]";
  // Only the first family that knows the ends for this book size gives them, and the break keeps
  // the two members from appearing twice. When none does, both are left out rather than written as
  // null.
  for (const auto& family : place.families) {
    if (const std::optional<EndRange> ends = family->book_ends(place.book_size)) {
      json << ", \"parent_end_min\": " << fixed_text(ends->min, 2)
           << ", \"parent_end_max\": " << fixed_text(ends->max, 2);
      break;
    }
  }
  json << ", \"photos\": [";
  for (std::size_t i = 0; i < photos.size(); ++i)
    json << (i ? ", " : "") << json_string(path_text(photos[i]));
  json << "], " << label_members(survey);
  return json.str();
}

}  // namespace

int run_locate(const PhotoCommandLine& line, std::ostream& out, std::ostream& err, std::stop_token stop) {
  try {
    const std::vector<std::filesystem::path> photos = photo_paths(line);
    const TapeHint hint = hint_of(line);
    const repair::Survey survey = repair::survey_photos(photos, hint, stop);
    if (line.json) {
      out << "{" << place_members(survey, photos) << "}\n";
    } else {
      out << repair::survey_text(survey, hint) << '\n';
    }
    return EXIT_OK;
  } catch (...) {
    return report_failure(err, FailureScene::photo_locate);
  }
}

int run_repair(const PhotoCommandLine& line, const AppFolders& folders, std::ostream& out, std::ostream& err,
               std::stop_token stop) {
  // Declared outside the try block because the paper has its own: a bad paper is shown as a paper
  // failure, not a repair failure, and ends the command before any photo is surveyed.
  print::Paper paper;
  try {
    paper = print::parse_paper(line.paper.value_or("a4"));
  } catch (...) {
    return report_failure(err, FailureScene::print_paper);
  }
  try {
    // Checked before the survey, so a margin that is refused costs no photo reading.
    const std::int64_t margin = repair::parse_margin(line.margin);
    const std::vector<std::filesystem::path> photos = photo_paths(line);
    const TapeHint hint = hint_of(line);
    const repair::Survey survey = repair::survey_photos(photos, hint, stop);
    const repair::Piece piece = repair::propose_piece(survey.place, hint, margin);
    const repair::RepairResult result =
        repair::make_piece(survey, hint, piece, paper, folders, nullptr, stop);
    if (line.json) {
      // `end_column` is one past the piece's last column: a piece of columns 10 to 14 has
      // end_column 15, and 15 - 1 = 14 is reported as its last. The end in metres takes end_column
      // itself, since the piece ends at the edge where that next column begins.
      out << "{" << place_members(survey, photos) << ", \"piece_first_column\": " << piece.first_column
          << ", \"piece_last_column\": " << piece.end_column - 1
          << ", \"piece_start_metres\": " << repair::column_edge_text(piece.first_column)
          << ", \"piece_end_metres\": " << repair::column_edge_text(piece.end_column)
          << ", \"read_back_columns\": " << result.read_back.columns << ", \"files\": ["
          << json_string(path_text(result.document)) << ", " << json_string(path_text(result.print_file))
          << "]}\n";
    } else {
      out << repair::survey_text(survey, hint) << '\n'
          << repair::repair_result_text(result) << '\n'
          << repair::cut_text(piece, survey.place, hint) << '\n';
    }
    return EXIT_OK;
  } catch (...) {
    return report_failure(err, FailureScene::photo_repair);
  }
}

}  // namespace tape::cli
