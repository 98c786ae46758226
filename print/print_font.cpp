#include "print_font.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app_folders.h"
#include "failures.h"
#include "file_system.h"
#include "print_geometry.h"
#include "print_text.h"

namespace tape::print {

namespace {

struct LoadedFont {
  cairo_font_face_t* face = nullptr;
  std::string failure;  // why there is no face
};

std::string missing_font(const std::string& why) { return missing_font_text(why); }

bool has_family(FcPattern* pattern, std::string_view family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (family == reinterpret_cast<const char*>(name)) return true;
  }
  return false;
}

// cairo's face for a face of a FreeType library of this unit's own. Neither the library nor the face (nor the
// bytes of a face read from memory) is ever closed: cairo may use the face until the process ends.
LoadedFont cairo_face_of(FT_Face face) {
  cairo_font_face_t* cairo_face = cairo_ft_font_face_create_for_ft_face(face, 0);
  if (cairo_font_face_status(cairo_face) != CAIRO_STATUS_SUCCESS) {
    return {nullptr, missing_font(cairo_status_to_string(cairo_font_face_status(cairo_face)))};
  }
  return {cairo_face, {}};
}

// The copy of the font beside the program, read through our own file functions (FreeType's would take the
// path in the ANSI code page on Windows, where folder names in Chinese are common); nullopt when there is
// none.
std::optional<LoadedFont> load_font_beside_program() {
  std::filesystem::path file;
  try {
    file = get_app_dir() / PRINT_FONT_FOLDER / PRINT_FONT_FILE;
  } catch (const GeneralFailure&) {
    return std::nullopt;
  }
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(file, ignored)) return std::nullopt;
  static std::string bytes;  // the face reads from it for the life of the process
  try {
    bytes = read_file(file);
  } catch (const GeneralFailure& failure) {
    return LoadedFont{nullptr, missing_font(failure.what())};
  }
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return LoadedFont{nullptr, missing_font(FREETYPE_UNUSABLE_TEXT)};
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                         static_cast<FT_Long>(bytes.size()), 0, &face) != 0) {
    FT_Done_FreeType(library);
    return LoadedFont{nullptr, missing_font(cannot_open_font_text(path_text(file)))};
  }
  if (!face->family_name || std::string_view(face->family_name) != PRINT_FONT_FAMILY)
    return LoadedFont{nullptr, missing_font(not_the_font_text(path_text(file)))};
  return cairo_face_of(face);
}

// Finds the font beside the program, or else its file through fontconfig, and opens it.
LoadedFont load_font() {
  if (std::optional<LoadedFont> beside = load_font_beside_program()) return std::move(*beside);
  const auto destroy_pattern = [](FcPattern* pattern) { FcPatternDestroy(pattern); };
  const std::unique_ptr<FcPattern, decltype(destroy_pattern)> wanted(FcPatternCreate(), destroy_pattern);
  if (!wanted) return {nullptr, missing_font(FONTCONFIG_UNUSABLE_TEXT)};
  FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(PRINT_FONT_FAMILY));
  if (!FcConfigSubstitute(nullptr, wanted.get(), FcMatchPattern))
    return {nullptr, missing_font(FONTCONFIG_UNUSABLE_TEXT)};
  FcDefaultSubstitute(wanted.get());
  FcResult result = FcResultNoMatch;
  const std::unique_ptr<FcPattern, decltype(destroy_pattern)> match(
      FcFontMatch(nullptr, wanted.get(), &result), destroy_pattern);
  if (!match || !has_family(match.get(), PRINT_FONT_FAMILY))
    return {nullptr, missing_font(FONT_NOT_INSTALLED_TEXT)};
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
    return {nullptr, missing_font(NO_FONT_FILE_TEXT)};
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);

  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return {nullptr, missing_font(FREETYPE_UNUSABLE_TEXT)};
  FT_Face face = nullptr;
  if (FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face) != 0) {
    FT_Done_FreeType(library);
    return {nullptr, missing_font(cannot_open_font_text(reinterpret_cast<const char*>(file)))};
  }
  return cairo_face_of(face);
}

const LoadedFont& loaded_font() {
  static const LoadedFont font = load_font();  // initialised once, by whichever thread comes first
  return font;
}

}  // namespace

cairo_font_face_t* print_font_face() {
  const LoadedFont& font = loaded_font();
  if (!font.face) throw GeneralFailure(font.failure);
  return font.face;
}

namespace {

// The face at 1000 units an em without hinting, made once and kept for the life of the process; cairo
// guards a scaled font's caches, so every thread measures with it.
cairo_scaled_font_t* measuring_font() {
  static cairo_scaled_font_t* const font = [] {
    cairo_font_face_t* face = print_font_face();
    cairo_matrix_t size;
    cairo_matrix_t identity;
    cairo_matrix_init_scale(&size, 1000, 1000);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_scaled_font_t* made = cairo_scaled_font_create(face, &size, &identity, options);
    cairo_font_options_destroy(options);
    return made;
  }();
  return font;
}

cairo_text_extents_t extents_em(std::string_view text) {
  (void)print_font_face();  // throws while the font is missing, before the font above is made
  cairo_scaled_font_t* font = measuring_font();
  const cairo_status_t status = cairo_scaled_font_status(font);
  if (status != CAIRO_STATUS_SUCCESS) throw GeneralFailure(missing_font(cairo_status_to_string(status)));
  const std::string copy(text);  // cairo wants a terminated string
  cairo_text_extents_t extents{};
  cairo_scaled_font_text_extents(font, copy.c_str(), &extents);
  return extents;
}

}  // namespace

double print_font_advance_em(std::string_view text) { return extents_em(text).x_advance / 1000; }

InkReach print_font_ink_em(std::string_view text) {
  const cairo_text_extents_t extents = extents_em(text);
  return {-extents.y_bearing / 1000, (extents.y_bearing + extents.height) / 1000};
}

}  // namespace tape::print
