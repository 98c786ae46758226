/*
 * Splits a path into its root and the names after it, on the text alone, without asking the file
 * system. root_length finds where the root ends, normal rebuilds the path from that root and a
 * list of names, and system_form uses both to add the long-path prefix. Verbatim paths are told
 * apart before slashes or dots are touched, because there these are ordinary characters.
 * win32_module_path stands apart and only respells a prefix.
 */
#include "windows_path.h"

#include <vector>

namespace tape::windows_path {

namespace {

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool is_letter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// Where the name starting at `from` ends: at the next separator or the end of `path`.
std::size_t name_end(std::wstring_view path, std::size_t from, bool verbatim) {
  std::size_t at = from;
  while (at < path.size() && !(verbatim ? path[at] == L'\\' : is_separator(path[at]))) ++at;
  return at;
}

// The length of "server\share" with the separator after it, starting at `from`; share names both.
std::size_t share_length(std::wstring_view path, std::size_t from, bool verbatim) {
  const std::size_t server_end = name_end(path, from, verbatim);
  // A server without a share is all root. With both names, "\\server\share\x" read from 2 has its
  // server end at 8 and its share at 14, which gives 15.
  if (server_end == path.size()) return server_end;
  const std::size_t share_end = name_end(path, server_end + 1, verbatim);
  return share_end < path.size() ? share_end + 1 : share_end;
}

// Folds ASCII letters of `text` only, so `upper` must already be in capitals.
bool equals_ignoring_case(std::wstring_view text, std::wstring_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const wchar_t c =
        text[k] >= L'a' && text[k] <= L'z' ? static_cast<wchar_t>(text[k] - L'a' + L'A') : text[k];
    if (c != upper[k]) return false;
  }
  return true;
}

}  // namespace

bool is_verbatim(std::wstring_view path) {
  return path.size() >= 4 && path[0] == L'\\' && path[1] == L'\\' && (path[2] == L'?' || path[2] == L'.') &&
         path[3] == L'\\';
}

std::size_t root_length(std::wstring_view path) {
  if (is_verbatim(path)) {
    // "\\?\C:\x" ends its first name at 6 and has a root of 7; "\\?\UNC\server\share\x" goes on
    // through both names to 21.
    const std::size_t first_end = name_end(path, 4, true);
    if (equals_ignoring_case(path.substr(4, first_end - 4), L"UNC") && first_end < path.size()) {
      return share_length(path, first_end + 1, true);
    }
    return first_end < path.size() ? first_end + 1 : first_end;
  }
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
    if (path.size() == 2 || is_separator(path[2])) return 1;  // runs of separators name the drive's root
    return share_length(path, 2, false);
  }
  if (path.size() >= 2 && is_letter(path[0]) && path[1] == L':') {
    return path.size() >= 3 && is_separator(path[2]) ? 3 : 2;
  }
  return !path.empty() && is_separator(path[0]) ? 1 : 0;
}

std::wstring normal(std::wstring_view path) {
  const std::size_t root = root_length(path);
  if (is_verbatim(path)) {
    std::wstring kept(path);
    while (kept.size() > root && kept.back() == L'\\') kept.pop_back();
    return kept;
  }
  std::wstring text(path.substr(0, root));
  for (wchar_t& c : text) {
    if (c == L'/') c = L'\\';
  }
  if (root == 1) text = L"\\";
  // A share's root spelled without its closing separator gets none; the parts after it are joined with one.
  const bool absolute = root > 0 && text.back() == L'\\';
  // A bare "C:" (root 2) is left out: "C:x" lies in the drive's current folder, "C:\x" in its
  // root.
  const bool share_root_open = root > 2 && !absolute;

  std::vector<std::wstring_view> parts;
  std::size_t at = root;
  while (at < path.size()) {
    while (at < path.size() && is_separator(path[at])) ++at;
    const std::size_t end = name_end(path, at, false);
    const std::wstring_view part = path.substr(at, end - at);
    at = end;
    if (part.empty() || part == L".") continue;
    if (part == L"..") {
      // A kept ".." cannot be cancelled by the next one: "a\..\..\b" drops "a", keeps the second
      // ".." and gives "..\b".
      if (!parts.empty() && parts.back() != L"..") {
        parts.pop_back();
        continue;
      }
      if (root > 0) continue;  // nothing lies above a root
    }
    parts.push_back(part);
  }
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k > 0 || share_root_open) text += L'\\';
    text += parts[k];
  }
  if (text.empty()) return L".";
  return text;
}

std::wstring system_form(std::wstring_view path) {
  constexpr std::size_t LONGEST_FOLDER = 247;  // CreateDirectoryW's limit, below MAX_PATH's
  // The length counts as spelled, before normal shortens anything.
  if (path.size() <= LONGEST_FOLDER || is_verbatim(path)) return std::wstring(path);
  const std::size_t root = root_length(path);
  // The colon tells "C:\" from a three-character share root such as "\\s".
  const bool on_drive = root == 3 && path[1] == L':';
  const bool on_share = root > 2 && is_separator(path[0]) && is_separator(path[1]);
  if (!on_drive && !on_share) return std::wstring(path);  // relative: Windows resolves it as it can
  const std::wstring whole = normal(path);
  if (on_drive) return L"\\\\?\\" + whole;
  // Dropping the two leading backslashes turns "\\server\share\x" into "\\?\UNC\server\share\x".
  return L"\\\\?\\UNC\\" + whole.substr(2);
}

std::wstring win32_module_path(std::wstring_view path) {
  if (path.starts_with(L"\\??\\")) path.remove_prefix(4);
  if (path.size() > 4 && equals_ignoring_case(path.substr(0, 3), L"UNC") && path[3] == L'\\') {
    return L"\\\\" + std::wstring(path.substr(4));
  }
  return std::wstring(path);
}

}  // namespace tape::windows_path
