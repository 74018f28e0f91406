// Lays screenshots out on one sheet: a titled grid, one row per label, one column per heading,
// every picture scaled to the same height (so a tall window stays tall). A missing picture shows
// as a grey cell saying so, so a road that stopped early is seen on the sheet too.
//
//   contact_sheet OUT.png TITLE CELL_HEIGHT "COL1,COL2,..." "ROW1=FILE,FILE,..." "ROW2=..."
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {
constexpr const char* kFont = "/usr/share/fonts/opentype/mplus/Mplus1-Bold.otf";
constexpr int kGap = 8;
constexpr int kLabelWidth = 90;
constexpr int kTitleHeight = 40;
constexpr int kHeadingHeight = 28;

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

std::vector<std::string> Split(const std::string& s, char by) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string part; std::getline(in, part, by);) out.push_back(part);
  return out;
}

Surface Load(const std::string& path) {
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) return nullptr;
  Surface converted(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0));
  SDL_FreeSurface(raw);
  return converted;
}

void Text(SDL_Surface* sheet, TTF_Font* font, const std::string& text, int x, int y, SDL_Color colour) {
  if (!font || text.empty()) return;
  Surface t(TTF_RenderUTF8_Blended(font, text.c_str(), colour));
  if (!t) return;
  SDL_Rect at{x, y, t->w, t->h};
  SDL_BlitSurface(t.get(), nullptr, sheet, &at);
}

// Scales `from` into `to` at the rectangle `at` by averaging every source pixel a target pixel
// covers (a box filter), so that small text stays legible where a plain blit would drop lines.
void ScaleInto(SDL_Surface* from, SDL_Surface* to, SDL_Rect at) {
  const auto* src = static_cast<const Uint32*>(from->pixels);
  auto* dst = static_cast<Uint32*>(to->pixels);
  const int srcPitch = from->pitch / 4, dstPitch = to->pitch / 4;
  for (int y = 0; y < at.h; ++y) {
    int y0 = y * from->h / at.h, y1 = std::max(y0 + 1, (y + 1) * from->h / at.h);
    for (int x = 0; x < at.w; ++x) {
      int x0 = x * from->w / at.w, x1 = std::max(x0 + 1, (x + 1) * from->w / at.w);
      Uint32 r = 0, g = 0, b = 0, n = 0;
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          Uint32 p = src[sy * srcPitch + sx];
          r += (p >> 16) & 0xff;
          g += (p >> 8) & 0xff;
          b += p & 0xff;
          ++n;
        }
      int tx = at.x + x, ty = at.y + y;
      if (tx >= 0 && ty >= 0 && tx < to->w && ty < to->h)
        dst[ty * dstPitch + tx] = 0xff000000u | ((r / n) << 16) | ((g / n) << 8) | (b / n);
    }
  }
}

// The width a cell gets for a picture of this size at the row height.
int CellWidth(int w, int h, int height) {
  return h > 0 ? (w * height + h / 2) / h : height * 16 / 9;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s OUT.png TITLE CELL_HEIGHT \"COL,...\" \"ROW=FILE,...\"...\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1], title = argv[2];
  const int height = std::max(40, std::atoi(argv[3]));
  const auto columns = Split(argv[4], ',');
  struct Row {
    std::string label;
    std::vector<Surface> shots;
  };
  std::vector<Row> rows;
  // Each column is as wide as its widest picture; a column with none gets a landscape cell.
  std::vector<int> widths(columns.size(), 0);
  for (int i = 5; i < argc; ++i) {
    std::string arg = argv[i];
    auto eq = arg.find('=');
    Row row{arg.substr(0, eq), {}};
    auto files = eq == std::string::npos ? std::vector<std::string>{} : Split(arg.substr(eq + 1), ',');
    for (size_t c = 0; c < columns.size(); ++c) {
      Surface s = c < files.size() && !files[c].empty() ? Load(files[c]) : nullptr;
      if (s) widths[c] = std::max(widths[c], CellWidth(s->w, s->h, height));
      row.shots.push_back(std::move(s));
    }
    rows.push_back(std::move(row));
  }
  for (auto& w : widths)
    if (w == 0) w = height * 16 / 9;

  if (TTF_Init() != 0) std::fprintf(stderr, "contact_sheet: no text: %s\n", TTF_GetError());
  TTF_Font* big = TTF_OpenFont(kFont, 26);
  TTF_Font* small = TTF_OpenFont(kFont, 18);

  int sheetWidth = kLabelWidth + kGap;
  for (int w : widths) sheetWidth += w + kGap;
  int sheetHeight = kTitleHeight + kHeadingHeight + static_cast<int>(rows.size()) * (height + kGap) + kGap;
  Surface sheet(SDL_CreateRGBSurfaceWithFormat(0, sheetWidth, sheetHeight, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!sheet) {
    std::fprintf(stderr, "contact_sheet: %s\n", SDL_GetError());
    return 1;
  }
  SDL_FillRect(sheet.get(), nullptr, SDL_MapRGB(sheet->format, 40, 40, 46));
  const SDL_Color white{240, 240, 240, 255}, grey{170, 170, 176, 255};
  Text(sheet.get(), big, title, kGap, 4, white);
  int x = kLabelWidth + kGap;
  for (size_t c = 0; c < columns.size(); ++c) {
    Text(sheet.get(), small, columns[c], x, kTitleHeight, grey);
    x += widths[c] + kGap;
  }
  int y = kTitleHeight + kHeadingHeight;
  for (auto& row : rows) {
    Text(sheet.get(), big, row.label, kGap, y + height / 2 - 16, white);
    x = kLabelWidth + kGap;
    for (size_t c = 0; c < columns.size(); ++c) {
      SDL_Surface* shot = row.shots[c].get();
      if (shot) {
        SDL_Rect to{x, y, CellWidth(shot->w, shot->h, height), height};
        ScaleInto(shot, sheet.get(), to);
      } else {
        SDL_Rect cell{x, y, widths[c], height};
        SDL_FillRect(sheet.get(), &cell, SDL_MapRGB(sheet->format, 90, 90, 96));
        Text(sheet.get(), small, "missing", x + 10, y + 10, white);
      }
      x += widths[c] + kGap;
    }
    y += height + kGap;
  }
  int rc = IMG_SavePNG(sheet.get(), out.c_str()) == 0 ? 0 : 1;
  if (rc) std::fprintf(stderr, "contact_sheet: cannot write %s: %s\n", out.c_str(), IMG_GetError());
  if (big) TTF_CloseFont(big);
  if (small) TTF_CloseFont(small);
  TTF_Quit();
  return rc;
}
