/*
 * Starts poppler's programs through the shell and turns what they print or write into values that
 * tests can compare. page_sizes, fonts and rasterise go through run_tool; the first two parse its
 * text, the third collects the image files, which read_pgm can then load. count_in_file needs no
 * tool. On Windows have_tool is false and run_tool throws, so a test asks have_tool first.
 */
#include "pdf_tools.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace tape::print_testing {

namespace fs = std::filesystem;

namespace {

// A point is 1/72 inch, so 595.276 points come to 210 mm.
constexpr double MM_PER_POINT = 25.4 / 72;

// Nothing can be escaped inside single quotes in a shell, so each quote closes the string, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string result = "'";
  for (const char c : text) {
    if (c == '\'') {
      result += "'\\''";
    } else {
      result += c;
    }
  }
  return result + "'";
}

}  // namespace

// Debian's poppler-utils; elsewhere the tests that need them skip.
bool have_tool(const std::string& name) {
#ifdef _WIN32
  (void)name;
  return false;
#else
  return ::access(("/usr/bin/" + name).c_str(), X_OK) == 0;
#endif
}

std::string run_tool(const std::string& tool, const std::vector<std::string>& args) {
#ifdef _WIN32
  (void)tool;
  (void)args;
  throw std::runtime_error("poppler-utils are looked for in /usr/bin only");
#else
  std::string command = quoted("/usr/bin/" + tool);
  for (const std::string& arg : args) command += " " + quoted(arg);
  // Error output joins the same pipe, so the exception below can quote it.
  command += " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string output;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  const int status = ::pclose(pipe);
  // The order matters: WEXITSTATUS means something only after WIFEXITED, which is false for a tool
  // killed by a signal. A missing tool also ends up here, since popen starts the shell and the
  // shell then exits with 127.
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(command + " failed:\n" + output);
  }
  return output;
#endif
}

std::vector<PageSize> page_sizes(const fs::path& pdf) {
  // Given a page range, pdfinfo prints a numbered size line for each page, which is the form the
  // pattern expects.
  const std::string info = run_tool("pdfinfo", {"-f", "1", "-l", "1000000", pdf.string()});
  static const std::regex line(R"(Page +[0-9]+ size: +([0-9.]+) x ([0-9.]+) pts)");
  std::vector<PageSize> sizes;
  for (auto it = std::sregex_iterator(info.begin(), info.end(), line); it != std::sregex_iterator(); ++it) {
    sizes.push_back({std::stod((*it)[1]) * MM_PER_POINT, std::stod((*it)[2]) * MM_PER_POINT});
  }
  return sizes;
}

std::vector<FontRow> fonts(const fs::path& pdf) {
  const std::string table = run_tool("pdffonts", {pdf.string()});
  std::istringstream lines(table);
  std::string row;
  std::vector<FontRow> result;
  int number = 0;
  while (std::getline(lines, row)) {
    // Two header lines, then: name type [type...] encoding emb sub uni object-id generation.
    if (++number <= 2) continue;
    std::istringstream words(row);
    std::vector<std::string> fields;
    for (std::string word; words >> word;) fields.push_back(word);
    if (fields.size() < 6) continue;
    const std::size_t n = fields.size();
    // Counted from the end because the type may be several words. "F CID TrueType Identity-H yes
    // yes no 5 0" has 9 fields, so embedded is field 4 and subset field 5.
    result.push_back({fields[0], fields[n - 5] == "yes", fields[n - 4] == "yes"});
  }
  return result;
}

std::vector<fs::path> rasterise(const fs::path& pdf, int dpi, const fs::path& folder, int first_page,
                                int last_page) {
  const fs::path prefix = folder / pdf.stem();
  std::vector<std::string> args = {"-r", std::to_string(dpi), "-gray"};
  if (first_page > 0) args.insert(args.end(), {"-f", std::to_string(first_page)});
  if (last_page > 0) args.insert(args.end(), {"-l", std::to_string(last_page)});
  args.insert(args.end(), {pdf.string(), prefix.string()});
  (void)run_tool("pdftoppm", args);
  std::vector<fs::path> pages;
  // pdftoppm appends a dash and the page number to the prefix. Matching files already in the
  // folder are returned as well.
  const std::string stem = pdf.stem().string() + "-";
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(stem) && entry.path().extension() == ".pgm") pages.push_back(entry.path());
  }
  // pdftoppm pads the page numbers to one width, so names sort in page order.
  std::sort(pages.begin(), pages.end());
  return pages;
}

GreyImage read_pgm(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int max_value = 0;
  GreyImage image;
  in >> magic >> image.width >> image.height >> max_value;
  // Takes the single whitespace byte after the header; skipping more could swallow pixels whose
  // values look like whitespace, such as 32.
  in.get();
  if (magic != "P5" || max_value != 255 || image.width <= 0 || image.height <= 0) {
    throw std::runtime_error("not an 8-bit binary PGM: " + path.string());
  }
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  in.read(reinterpret_cast<char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
  if (!in) throw std::runtime_error("short PGM: " + path.string());
  return image;
}

std::size_t count_in_file(const fs::path& path, const std::string& text) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string all = bytes.str();
  std::size_t count = 0;
  // Resumes after the whole match, so occurrences do not overlap: "aa" is found twice in "aaaa".
  for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size()))
    ++count;
  return count;
}

}  // namespace tape::print_testing
