/*
 * Keeps one entry per text element in a process-wide map: Record overwrites the element's earlier
 * entry, and Live copies out those whose element still exists.
 */
#include "shell/shown_entries.h"

#include <unordered_map>

namespace shown_entries {
namespace {
std::unordered_map<const engine::Text*, ShownEntry>& Entries() {
  // Never deleted, so it stays usable while other statics are torn down at exit.
  static auto* entries = new std::unordered_map<const engine::Text*, ShownEntry>;
  return *entries;
}
}  // namespace

void Record(engine::Text* text, const std::string& table, const std::string& key,
            const std::vector<LocalizationArgument>& args) {
  if (!text) return;
  auto& entries = Entries();
  // The sweep walks the whole map, so it waits for more than 1024 entries; live ones stay,
  // whatever the count.
  if (entries.size() > 1024) std::erase_if(entries, [](const auto& e) { return !e.second.text; });
  entries[text] = ShownEntry{engine::Ref<engine::Text>(text), table, key, args};
}

std::vector<ShownEntry> Live() {
  std::vector<ShownEntry> out;
  for (auto& [ptr, e] : Entries())
    if (e.text && !e.text->gameObject()->IsDestroyed()) out.push_back(e);
  return out;
}

}  // namespace shown_entries
