// A text binding: whenever the selected language changes (and once at start) it hands the
// entry's translation to its callback, or writes it to its text.
#pragma once
#include <functional>
#include <string>

#include "engine/object.h"
#include "engine/render/text.h"

class LocalizeStringEvent : public engine::Component {
 public:
  std::string table;
  std::string key;
  engine::Ref<engine::Text> target;                        ///< written when no callback is set
  std::function<void(const std::string&)> onUpdateString;  ///< receives the translation

  void Start() override;
  void OnDestroy() override;
  /// Looks the entry up again in the selected language.
  void RefreshString();

 private:
  int listener_ = 0;
};
