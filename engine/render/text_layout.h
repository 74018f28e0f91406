// Line breaking for UI texts: where a line may break (after spaces; between the characters of
// scripts written without spaces, by the Japanese rules: no closing punctuation, small kana or
// long vowel mark at a line start, no opening bracket at a line end, no break inside a katakana
// word), and laying a paragraph out into lines of a given width.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine::text_layout {

/// Decodes one UTF-8 code point at s[i] and advances i; broken bytes read as U+FFFD, one each.
uint32_t NextCodePoint(const std::string& s, size_t& i);

/// The pieces a line may break between, in order; each keeps its trailing spaces.
std::vector<std::string> Tokenize(const std::string& text);

struct Lines {
  std::vector<std::string> lines;
  bool cutWord = false;  ///< a piece wider than the line had to be cut between characters
};

/// Lays `text` out ("\n" breaks lines) into lines no wider than `wrap` as measured by `width`
/// (no wrapping when `wrap` <= 0). Lines carry no leading or trailing spaces.
Lines LayOut(const std::string& text, int wrap, const std::function<int(const std::string&)>& width);

}  // namespace engine::text_layout
