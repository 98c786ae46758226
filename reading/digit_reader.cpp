#include "digit_reader.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <limits>
#ifdef _OPENMP
#include <omp.h>
#endif

#include "executable_path.h"
#include "file_system.h"
#include "reading_text.h"

namespace tape::reading {

namespace {

#ifndef _WIN32
// Debian's tessdata (tesseract-ocr-eng). Windows has no such place: the model comes with the program.
constexpr char SYSTEM_TESSDATA[] = "/usr/share/tesseract-ocr/5/tessdata";
#endif
constexpr char ENGINE_LANGUAGE[] = "eng";
constexpr char DIGITS[] = "0123456789";
// The engine takes the image's resolution from here instead of guessing it (and saying so).
constexpr int IMAGE_DPI = 300;

}  // namespace

struct DigitReader::Engine {
  tesseract::TessBaseAPI api;
};

std::vector<std::filesystem::path> default_model_folders() {
  std::vector<std::filesystem::path> folders;
  try {
    folders.push_back(executable_path().parent_path() / "tessdata");
  } catch (const std::exception&) {
    // No folder of our own to look in; the others still are.
  }
  if (const auto prefix = environment_folder("TESSDATA_PREFIX")) folders.push_back(*prefix);
#ifndef _WIN32
  folders.emplace_back(SYSTEM_TESSDATA);
#endif
  return folders;
}

DigitReader::DigitReader(std::vector<std::filesystem::path> folders) : folders_(std::move(folders)) {}

DigitReader::~DigitReader() = default;

std::optional<std::string> DigitReader::unavailable() {
  const std::lock_guard lock(mutex_);
  if (tried_) return failure_;
  tried_ = true;
  std::string model;
  for (const std::filesystem::path& folder : folders_) {
    const std::filesystem::path file = folder / DIGIT_MODEL_FILE;
    if (!entry_exists(file)) continue;
    try {
      // Read through our own file functions: the engine's own cannot open every path on Windows.
      model = read_file(file);
      break;
    } catch (const std::exception&) {
      continue;
    }
  }
  if (model.empty()) {
    failure_ = no_digit_model_text();
    return failure_;
  }
  // The engine's and Leptonica's messages go nowhere: what they would say, the failure says.
  setMsgSeverity(L_SEVERITY_NONE);
  auto engine = std::make_unique<Engine>();
  engine->api.SetVariable("debug_file", "/dev/null");
  // Only what reading digits needs: no word lists.
  const std::vector<std::string> names = {"load_system_dawg", "load_freq_dawg",    "load_punc_dawg",
                                          "load_number_dawg", "load_unambig_dawg", "load_bigram_dawg"};
  const std::vector<std::string> values(names.size(), "0");
  if (model.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
      engine->api.Init(model.data(), static_cast<int>(model.size()), ENGINE_LANGUAGE,
                       tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false, nullptr) != 0) {
    failure_ = digit_model_broken_text();
    return failure_;
  }
#ifdef _OPENMP
  // The engine starts a team of threads for every step through a line: for a label's few digits that costs
  // several times what it saves. Its parallel regions run on the thread that reads.
  omp_set_max_active_levels(0);
#endif
  engine->api.SetVariable("tessedit_char_whitelist", DIGITS);
  engine->api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
  engine_ = std::move(engine);
  return std::nullopt;
}

DigitsRead DigitReader::read_line(const cv::Mat& image) {
  const std::lock_guard lock(mutex_);
  DigitsRead read;
  if (!engine_ || image.empty() || image.type() != CV_8UC1) return read;
  const cv::Mat pixels = image.isContinuous() ? image : image.clone();
  tesseract::TessBaseAPI& api = engine_->api;
  api.SetImage(pixels.data, pixels.cols, pixels.rows, 1, static_cast<int>(pixels.step));
  api.SetSourceResolution(IMAGE_DPI);
  if (api.Recognize(nullptr) != 0) {
    api.Clear();
    return read;
  }
  const std::unique_ptr<tesseract::ResultIterator> words(api.GetIterator());
  int word_count = 0;
  double least = 100;
  read.left_px = std::numeric_limits<double>::infinity();
  read.right_px = -std::numeric_limits<double>::infinity();
  if (words) {
    do {
      const std::unique_ptr<char[]> text(words->GetUTF8Text(tesseract::RIL_WORD));
      if (!text || text[0] == 0) continue;
      ++word_count;
      read.text += text.get();
      int left = 0, top = 0, right = 0, bottom = 0;
      if (words->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) {
        read.left_px = std::min(read.left_px, static_cast<double>(left));
        read.right_px = std::max(read.right_px, static_cast<double>(right));
      }
      // The word's digits one by one: the least sure of them is how sure the word is.
      const std::unique_ptr<tesseract::ResultIterator> symbols(new tesseract::ResultIterator(*words));
      do {
        least = std::min(least, static_cast<double>(symbols->Confidence(tesseract::RIL_SYMBOL)));
        if (symbols->IsAtFinalElement(tesseract::RIL_WORD, tesseract::RIL_SYMBOL)) break;
      } while (symbols->Next(tesseract::RIL_SYMBOL));
    } while (words->Next(tesseract::RIL_WORD));
  }
  api.Clear();
  if (word_count == 0) return DigitsRead{};
  read.one_word = word_count == 1;
  read.confidence = std::max(0.0, least);
  return read;
}

DigitReader& process_digit_reader() {
  static DigitReader reader(default_model_folders());
  return reader;
}

}  // namespace tape::reading
