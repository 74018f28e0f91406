// Every letter of the string tables is drawn by the fonts its language is shown in: a letter the
// font lacks shows as an empty box.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/font_manager.h"

namespace {

namespace fs = std::filesystem;

// Walks the JSON recursively and adds the code points of every string value to `out`. Object keys
// are not looked at, since iterating an object yields its values. The UTF-8 is decoded by hand
// because the fonts are asked about whole code points, not bytes.
void Collect(const nlohmann::json& v, std::set<char32_t>& out) {
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    for (size_t i = 0; i < s.size();) {
      unsigned char c = static_cast<unsigned char>(s[i]);
      int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      // The mask keeps the payload bits of the lead byte, and each following byte adds six more.
      // For E3 81 82, n is 3, the mask is 0x0F, and the value grows 0x3, 0xC1, 0x3042.
      char32_t cp = n == 1 ? c : c & (0x7F >> n);
      for (int k = 1; k < n && i + k < s.size(); ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
      // Control characters such as line breaks have no glyph to look for.
      if (cp >= 0x20) out.insert(cp);
      i += n;
    }
  } else if (v.is_structured()) {
    for (const auto& x : v) Collect(x, out);
  }
}

TEST(Glyphs, TheFontsOfEachLanguageDrawEveryLetterOfItsTables) {
  ASSERT_EQ(TTF_Init(), 0);
  FontManager fonts;
  size_t checked = 0;
  for (const auto& dir : fs::directory_iterator("assets/strings")) {
    const std::string locale = dir.path().filename().string();
    SCOPED_TRACE(locale);
    std::set<char32_t> letters;
    for (const auto& file : fs::directory_iterator(dir.path()))
      if (file.path().extension() == ".json") Collect(nlohmann::json::parse(std::ifstream(file.path())), letters);
    ASSERT_FALSE(letters.empty());
    const bool ja = locale == "ja";
    for (const std::string& path : {ja ? fonts.CPJapaseneFont : fonts.CPMainFont,
                                    ja ? fonts.CPJapaseneFontPlain : fonts.CPMainFontPlain}) {
      TTF_Font* font = TTF_OpenFont(path.c_str(), 24);
      ASSERT_TRUE(font) << path;
      std::string lacking;
      // All missing letters are gathered first, so one failure lists the whole gap of a font.
      for (char32_t cp : letters)
        if (!TTF_GlyphIsProvided32(font, cp)) {
          char code[16];
          std::snprintf(code, sizeof code, " U+%04X", static_cast<unsigned>(cp));
          lacking += code;
        }
      EXPECT_TRUE(lacking.empty()) << fs::path(path).filename() << " lacks" << lacking;
      TTF_CloseFont(font);
    }
    ++checked;
  }
  // A language folder added or removed must be matched here.
  EXPECT_EQ(checked, 5u);
  TTF_Quit();
}

}  // namespace
