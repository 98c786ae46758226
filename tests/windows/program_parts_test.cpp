// Each program of the build carries its own parts as Windows reads them: the manifest that Windows'
// activation context takes (long paths, Windows 10 and 11, per-monitor DPI awareness v2), the version
// information in Chinese, and the icon of its kind, byte for byte the committed drawing, at every size
// Explorer and the taskbar ask for.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace tape {
namespace {

// A path of the build, which Wine shows as drive Z:.
std::wstring build_path(const char* path) {
  std::wstring wide = L"Z:";
  for (const char* c = path; *c; ++c) wide += static_cast<wchar_t>(*c == '/' ? '\\' : *c);
  return wide;
}

std::string utf8(const std::wstring& text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr,
                      nullptr);
  return out;
}

// Resource types, spelled wide (the build does not define UNICODE).
const LPCWSTR ICON_TYPE = MAKEINTRESOURCEW(3);
const LPCWSTR GROUP_ICON_TYPE = MAKEINTRESOURCEW(14);
const LPCWSTR MANIFEST_TYPE = MAKEINTRESOURCEW(24);

struct ProgramCase {
  const char* exe;
  const char* name;
  const char* description;
  const char* icon;  // the committed .ico
};

const ProgramCase PROGRAMS[] = {
    {OLD_TAPE_EXE, "Brindlex_back", "旧码带生成器", ICONS_DIR "/old_tape.ico"},
    {NEW_TAPE_EXE, "Brindlex", "新码带生成器", ICONS_DIR "/new_tape.ico"},
    {TAPEGEN_EXE, "tapegen", "码带批量生成工具（码带、打印文件、照片定位与修复片）",
     ICONS_DIR "/tapegen.ico"},
    {MAKE_CODE_PAGES_EXE, "make_code_pages", "码图页生成工具", ICONS_DIR "/tapegen.ico"},
};

// The program's image, loaded for its resources only.
class Resources {
 public:
  explicit Resources(const std::wstring& exe)
      : module_(LoadLibraryExW(exe.c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~Resources() {
    if (module_) FreeLibrary(module_);
  }
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  [[nodiscard]] HMODULE module() const { return module_; }

  // The bytes of resource `name` of `type`; empty when there is none.
  [[nodiscard]] std::string bytes(LPCWSTR type, LPCWSTR name) const {
    HRSRC found = FindResourceW(module_, name, type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module_, found);
    const auto* data = static_cast<const char*>(LockResource(loaded));
    return data ? std::string(data, SizeofResource(module_, found)) : std::string();
  }

 private:
  HMODULE module_;
};

std::uint32_t read_u32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

std::uint16_t read_u16(const std::string& bytes, std::size_t at) {
  std::uint16_t value = 0;
  std::memcpy(&value, bytes.data() + at, 2);
  return value;
}

// The images of an .ico file by their size in pixels (256 is written 0).
std::map<int, std::string> icon_file_images(const std::string& file) {
  std::map<int, std::string> images;
  const int count = read_u16(file, 4);
  for (int i = 0; i < count; ++i) {
    const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
    const int size =
        static_cast<unsigned char>(file[entry]) == 0 ? 256 : static_cast<unsigned char>(file[entry]);
    images[size] = file.substr(read_u32(file, entry + 12), read_u32(file, entry + 8));
  }
  return images;
}

// The images of the group icon IDI_ICON1 by size, each the RT_ICON its entry names.
std::map<int, std::string> group_icon_images(const Resources& resources) {
  std::map<int, std::string> images;
  const std::string group = resources.bytes(GROUP_ICON_TYPE, L"IDI_ICON1");
  if (group.size() < 6) return images;
  const int count = read_u16(group, 4);
  for (int i = 0; i < count; ++i) {
    // GRPICONDIRENTRY: 14 bytes, the icon's resource id last.
    const std::size_t entry = 6 + 14 * static_cast<std::size_t>(i);
    const int size =
        static_cast<unsigned char>(group[entry]) == 0 ? 256 : static_cast<unsigned char>(group[entry]);
    images[size] = resources.bytes(ICON_TYPE, MAKEINTRESOURCEW(read_u16(group, entry + 12)));
  }
  return images;
}

std::string read_file(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The width of an icon's colour bitmap, as Windows made it.
int icon_width(HICON icon) {
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info)) return 0;
  BITMAP bitmap{};
  GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return bitmap.bmWidth;
}

TEST(ProgramParts, TheManifestIsWindowsOwnReadingOfIt) {
  for (const ProgramCase& program : PROGRAMS) {
    SCOPED_TRACE(program.name);
    const std::wstring exe = build_path(program.exe);
    ACTCTXW request{};
    request.cbSize = sizeof(request);
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = exe.c_str();
    request.lpResourceName = MAKEINTRESOURCEW(1);
    HANDLE context = CreateActCtxW(&request);
    ASSERT_NE(context, INVALID_HANDLE_VALUE) << "no manifest Windows accepts: " << GetLastError();
    const auto setting = [context](const wchar_t* ns, const wchar_t* name) {
      wchar_t value[64] = {};
      SIZE_T written = 0;
      if (!QueryActCtxSettingsW(0, context, ns, name, value, std::size(value), &written))
        return std::wstring();
      return std::wstring(value);
    };
    const wchar_t* settings_2016 = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";
    EXPECT_EQ(setting(settings_2016, L"longPathAware"), L"true");
    EXPECT_EQ(setting(settings_2016, L"dpiAwareness"), L"PerMonitorV2");
    EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"), L"true/pm");
    ReleaseActCtx(context);

    // The operating systems it declares, as the manifest spells them (Wine's activation context does not
    // answer for them).
    const Resources resources(exe);
    ASSERT_NE(resources.module(), nullptr);
    const std::string manifest = resources.bytes(MANIFEST_TYPE, MAKEINTRESOURCEW(1));
    EXPECT_NE(manifest.find("<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"),
              std::string::npos)
        << "Windows 10 and 11";
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(manifest.find(std::string("name=\"Brindlex.") + program.name + "\""), std::string::npos);
  }
}

TEST(ProgramParts, VersionInformationIsInChinese) {
  for (const ProgramCase& program : PROGRAMS) {
    SCOPED_TRACE(program.name);
    const std::wstring exe = build_path(program.exe);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    ASSERT_GT(size, 0U) << "no version information: " << GetLastError();
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));

    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length));
    ASSERT_GE(length, 4U);
    const auto* translation = static_cast<const WORD*>(value);
    EXPECT_EQ(translation[0], 0x0804) << "Simplified Chinese";
    EXPECT_EQ(translation[1], 1200) << "Unicode";

    const auto text = [&info](const wchar_t* name) {
      void* found = nullptr;
      UINT chars = 0;
      const std::wstring key = std::wstring(L"\\StringFileInfo\\080404B0\\") + name;
      if (!VerQueryValueW(info.data(), key.c_str(), &found, &chars) || chars == 0) return std::string();
      return utf8(static_cast<const wchar_t*>(found));
    };
    EXPECT_EQ(text(L"ProductName"), "码带生成器");
    EXPECT_EQ(text(L"FileDescription"), program.description);
    EXPECT_EQ(text(L"FileVersion"), TAPE_VERSION_QUAD);
    EXPECT_EQ(text(L"ProductVersion"), TAPE_VERSION_QUAD);
    EXPECT_EQ(text(L"OriginalFilename"), std::string(program.name) + ".exe");

    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDU);
    const std::string numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(numbers, TAPE_VERSION_QUAD);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  }
}

TEST(ProgramParts, CarriesItsKindsIconAtEverySize) {
  const int sizes[] = {16, 20, 24, 32, 40, 48, 64, 96, 128, 256};
  for (const ProgramCase& program : PROGRAMS) {
    SCOPED_TRACE(program.name);
    const std::wstring exe = build_path(program.exe);
    const Resources resources(exe);
    ASSERT_NE(resources.module(), nullptr);
    const std::map<int, std::string> carried = group_icon_images(resources);
    const std::map<int, std::string> drawn = icon_file_images(read_file(build_path(program.icon)));
    ASSERT_EQ(drawn.size(), std::size(sizes)) << program.icon;
    EXPECT_EQ(carried.size(), drawn.size());

    for (const int size : sizes) {
      SCOPED_TRACE(size);
      // Compared as a truth: a difference printed would be kilobytes of pixels.
      EXPECT_TRUE(carried.count(size) && carried.at(size) == drawn.at(size))
          << "not the committed drawing " << program.icon;
      // As Qt takes its windows' class icon, and as Explorer takes a file's icon at the size of its view.
      HICON loaded =
          static_cast<HICON>(LoadImageW(resources.module(), L"IDI_ICON1", IMAGE_ICON, size, size, 0));
      EXPECT_EQ(icon_width(loaded), size);
      if (loaded) DestroyIcon(loaded);
      HICON extracted = nullptr;
      UINT id = 0;
      EXPECT_EQ(PrivateExtractIconsW(exe.c_str(), 0, size, size, &extracted, &id, 1, 0), 1U);
      EXPECT_EQ(icon_width(extracted), size);
      if (extracted) DestroyIcon(extracted);
    }
    EXPECT_EQ(ExtractIconExW(exe.c_str(), -1, nullptr, nullptr, 0), 1U)
        << "one icon, the first Explorer shows";
  }
}

}  // namespace
}  // namespace tape
