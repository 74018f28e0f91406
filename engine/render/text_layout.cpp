#include "engine/render/text_layout.h"

#include <unordered_set>

namespace engine::text_layout {

uint32_t NextCodePoint(const std::string& s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += len;
  return cp;
}

namespace {

// Scripts written without spaces: a line may break between their characters.
bool IsCjk(uint32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
         (cp >= 0x20000 && cp <= 0x2FFFF);
}

// Katakana (full and half width) and the long vowel mark: the letters of one loan word.
bool IsKatakana(uint32_t cp) { return (cp >= 0x30A1 && cp <= 0x30FA) || cp == 0x30FC || (cp >= 0xFF66 && cp <= 0xFF9F); }

// What a line must not start with: closing brackets and punctuation, small kana, the long
// vowel and iteration marks, ellipses.
bool NoLineStart(uint32_t cp) {
  static const std::unordered_set<uint32_t> set{
      0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF01, 0xFF1F, 0xFF1A, 0xFF1B, 0x30FB, 0xFF65,  // 、。，．！？：；・
      0x300D, 0x300F, 0xFF09, 0x3011, 0x3009, 0x300B, 0x3015, 0xFF3D, 0xFF5D, 0x3019,  // closing brackets
      0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E,  // small hiragana
      0x3095, 0x3096, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5,  // small katakana
      0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x30FC, 0x3005, 0x309D, 0x309E, 0x30FD, 0x30FE,  // ー 々 ゝゞヽヾ
      0x2026, 0x2025, 0x301C, 0xFF5E, '!', '?', '.', ',', ')', ']', '}', ':', ';', '%'};
  return set.count(cp) > 0;
}

// What a line must not end with: opening brackets.
bool NoLineEnd(uint32_t cp) {
  static const std::unordered_set<uint32_t> set{0x300C, 0x300E, 0xFF08, 0x3010, 0x3008, 0x300A,
                                                0x3014, 0xFF3B, 0xFF5B, 0x3018, '(', '[', '{'};
  return set.count(cp) > 0;
}

bool BreakBetween(uint32_t before, uint32_t after) {
  if (before == ' ') return after != ' ';
  if (after == ' ') return false;
  if (NoLineStart(after) || NoLineEnd(before)) return false;
  if (IsKatakana(before) && IsKatakana(after)) return false;
  return IsCjk(before) || IsCjk(after);
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string TrimLeft(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

size_t CodePointCount(const std::string& s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++n) NextCodePoint(s, i);
  return n;
}

bool StartsCjk(const std::string& s) {
  size_t i = 0;
  return !s.empty() && IsCjk(NextCodePoint(s, i));
}

}  // namespace

std::vector<std::string> Tokenize(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  uint32_t prev = 0;
  size_t i = 0;
  while (i < text.size()) {
    size_t start = i;
    uint32_t cp = NextCodePoint(text, i);
    if (!cur.empty() && BreakBetween(prev, cp)) {
      out.push_back(cur);
      cur.clear();
    }
    cur.append(text, start, i - start);
    prev = cp;
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// Japanese: a short trailing phrase of two characters or fewer ("だ。") is not left alone on a
// paragraph's last line; the line above hands it its last pieces while they still fit.
void KeepTheTailCompany(std::vector<std::string>& lines, size_t first, int wrap,
                        const std::function<int(const std::string&)>& width) {
  if (lines.size() < first + 2) return;
  std::string& last = lines.back();
  std::string& above = lines[lines.size() - 2];
  if (!StartsCjk(last)) return;
  while (CodePointCount(last) <= 2) {
    std::vector<std::string> pieces = Tokenize(above);
    if (pieces.size() < 2) return;
    std::string moved = pieces.back() + last;
    if (width(moved) > wrap) return;
    last = moved;
    above.resize(above.size() - pieces.back().size());
  }
}

Lines LayOut(const std::string& text, int wrap, const std::function<int(const std::string&)>& width) {
  Lines out;
  size_t from = 0;
  while (true) {
    size_t nl = text.find('\n', from);
    std::string para = text.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
    if (wrap <= 0) {
      out.lines.push_back(para);
    } else {
      const size_t first = out.lines.size();  // this paragraph's first line
      std::string line;
      for (const std::string& tok : Tokenize(para)) {
        std::string candidate = line + tok;
        if (TrimRight(line).empty() || width(TrimRight(candidate)) <= wrap) {
          line = candidate;
        } else {
          out.lines.push_back(TrimRight(line));
          line = TrimLeft(tok);
        }
        // A single piece wider than the line is cut between characters.
        while (width(TrimRight(line)) > wrap) {
          size_t i = 0, fit = 0;
          while (i < line.size()) {
            size_t next = i;
            NextCodePoint(line, next);
            if (width(line.substr(0, next)) > wrap) break;
            i = fit = next;
          }
          if (fit == 0) NextCodePoint(line, fit);  // at least one character per line
          if (fit >= line.size()) break;
          out.cutWord = true;
          out.lines.push_back(line.substr(0, fit));
          line = TrimLeft(line.substr(fit));
        }
      }
      out.lines.push_back(TrimRight(line));
      KeepTheTailCompany(out.lines, first, wrap, width);
    }
    if (nl == std::string::npos) break;
    from = nl + 1;
  }
  return out;
}

}  // namespace engine::text_layout
