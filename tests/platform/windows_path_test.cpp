#include "windows_path.h"

#include <gtest/gtest.h>

#include <string>

namespace tape::windows_path {
namespace {

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(WindowsPath, RootsOfEveryForm) {
  const struct {
    const wchar_t* path;
    std::size_t root;
  } cases[] = {
      {L"", 0},
      {L"Vantrel", 0},
      {L"..\\a", 0},
      {L"C:", 2},
      {L"C:a", 2},
      {L"c:\\a", 3},
      {L"C:/a", 3},
      {L"\\a", 1},
      {L"/a", 1},
      {L"\\\\\\a", 1},
      {L"\\\\server", 8},
      {L"\\\\server\\share", 14},
      {L"\\\\server\\share\\out", 15},
      {L"//server/share/out", 15},
      {L"\\\\?\\C:\\a\\b", 7},
      {L"\\\\?\\C:", 6},
      {L"\\\\?\\UNC\\server\\share\\x", 21},
      {L"\\\\?\\unc\\server\\share", 20},
      {L"\\\\.\\pipe\\name", 9},
      // In the verbatim form a slash is a character of the name.
      {L"\\\\?\\C:/a", 8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(root_length(c.path), c.root) << narrow(c.path);
  }
}

TEST(WindowsPath, NormalFormKeepsEveryRootWhole) {
  const struct {
    const wchar_t* path;
    const wchar_t* normal;
  } cases[] = {
      {L"", L"."},
      {L".", L"."},
      {L"a\\.\\b\\\\c\\", L"a\\b\\c"},
      {L"a/b/../c", L"a\\c"},
      {L"a\\..", L"."},
      {L"..\\..\\a", L"..\\..\\a"},
      {L"a\\..\\..\\b", L"..\\b"},
      {L"C:\\", L"C:\\"},
      {L"C:\\a\\..\\..\\b\\", L"C:\\b"},
      {L"C:a\\..\\b", L"C:b"},
      {L"\\..\\a", L"\\a"},
      {L"//", L"\\"},
      {L"\\\\server\\share\\out", L"\\\\server\\share\\out"},
      {L"\\\\server\\share\\out\\", L"\\\\server\\share\\out"},
      {L"//server/share//a/./b", L"\\\\server\\share\\a\\b"},
      {L"\\\\server\\share\\a\\..\\..\\..\\b", L"\\\\server\\share\\b"},
      {L"\\\\server\\share", L"\\\\server\\share"},
      {L"\\\\server\\share\\", L"\\\\server\\share\\"},
      {L"\\\\server", L"\\\\server"},
      // Windows takes these as written: only a separator at the end goes.
      {L"\\\\?\\Z:\\tmp\\x\\", L"\\\\?\\Z:\\tmp\\x"},
      {L"\\\\?\\Z:\\a\\..\\b", L"\\\\?\\Z:\\a\\..\\b"},
      {L"\\\\?\\UNC\\server\\share\\out", L"\\\\?\\UNC\\server\\share\\out"},
      {L"\\\\?\\C:\\", L"\\\\?\\C:\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(narrow(normal(c.path)), narrow(c.normal)) << narrow(c.path);
  }
}

// Long absolute paths reach the system in the \\?\ form, normalised first; any other path as it is.
TEST(WindowsPath, LongPathsInTheVerbatimForm) {
  const std::wstring deep(250, L'a');
  const struct {
    std::wstring path;
    std::wstring system;
  } cases[] = {
      {L"C:\\short\\x", L"C:\\short\\x"},
      {L"C:\\" + deep, L"\\\\?\\C:\\" + deep},
      {L"C:/x/../" + deep + L"/./b/", L"\\\\?\\C:\\" + deep + L"\\b"},
      {L"\\\\server\\share\\" + deep, L"\\\\?\\UNC\\server\\share\\" + deep},
      {L"\\\\?\\C:\\" + deep, L"\\\\?\\C:\\" + deep},
      // Relative, or relative to a drive's current folder: left to Windows.
      {L"folder\\" + deep, L"folder\\" + deep},
      {L"C:" + deep, L"C:" + deep},
      {L"\\" + deep, L"\\" + deep},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(narrow(system_form(c.path)), narrow(c.system)) << narrow(c.path);
  }
}

// Wine names a program started from a share in the NT form; Windows in the Win32 form, kept as it is.
TEST(WindowsPath, ModulePathsInTheWin32Form) {
  const struct {
    const wchar_t* given;
    const wchar_t* path;
  } cases[] = {
      {L"UNC\\server\\share\\a.exe", L"\\\\server\\share\\a.exe"},
      {L"\\??\\UNC\\server\\share\\a.exe", L"\\\\server\\share\\a.exe"},
      {L"\\??\\C:\\a.exe", L"C:\\a.exe"},
      {L"C:\\a.exe", L"C:\\a.exe"},
      {L"\\\\server\\share\\a.exe", L"\\\\server\\share\\a.exe"},
      {L"\\\\?\\UNC\\server\\share\\a.exe", L"\\\\?\\UNC\\server\\share\\a.exe"},
      {L"\\\\?\\C:\\a.exe", L"\\\\?\\C:\\a.exe"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(narrow(win32_module_path(c.given)), narrow(c.path)) << narrow(c.given);
  }
}

}  // namespace
}  // namespace tape::windows_path
