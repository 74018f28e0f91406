#include "shell/analytics.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/platform.h"

std::string Analytics::LogPath() { return engine::Platform::DataPath() + "/analytics.jsonl"; }

void Analytics::CustomEvent(const std::string& name, const Record& record) {
  nlohmann::ordered_json line;
  line["event"] = name;
  line["time"] = engine::Platform::WallClockMillis();
  for (auto& [key, value] : record) {
    if (key == "event" || key == "time") continue;  // the envelope's own fields stay readable
    std::visit([&line, &name = key](auto& v) { line[name] = v; }, value);
  }
  // One append of one whole line: a crash leaves at most a last line cut short, which readers skip.
  std::string text = line.dump() + "\n";
  std::FILE* f = std::fopen(LogPath().c_str(), "ab");
  if (!f) {
    engine::LogWarning("Analytics: cannot append to " + LogPath());
    return;
  }
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}
