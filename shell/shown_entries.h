// Which string-table entry each text element shows, so a check can lay every translation of it
// out in the very element that shows it (its box, font and size).
#pragma once
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/render/text.h"
#include "shell/localization_settings.h"

struct ShownEntry {
  engine::Ref<engine::Text> text;
  std::string table, key;
  std::vector<LocalizationArgument> args;
};

namespace shown_entries {

/// Notes that `text` now shows `table`/`key` formatted with `args`.
void Record(engine::Text* text, const std::string& table, const std::string& key,
            const std::vector<LocalizationArgument>& args = {});
/// The entries of the texts that still exist.
std::vector<ShownEntry> Live();

}  // namespace shown_entries
