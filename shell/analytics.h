// Usage events, appended one JSON object per line to "analytics.jsonl" in the data folder.
// Fire and forget: a failing write is logged and the game goes on.
#pragma once
#include <string>
#include <utility>
#include <variant>
#include <vector>

class Analytics {
 public:
  using Value = std::variant<std::string, long long, double, bool>;
  using Record = std::vector<std::pair<std::string, Value>>;
  /// Appends {"event": name, "time": epoch ms, ...record} as one line.
  static void CustomEvent(const std::string& name, const Record& record = {});
  static std::string LogPath();
};
