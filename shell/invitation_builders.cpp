#include "shell/invitation_builders.h"

#include "engine/render/button.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/text.h"
#include "shell/follow_graphic_alpha.h"
#include "shell/font_manager.h"
#include "shell/localization.h"
#include "shell/localization_settings.h"
#include "shell/master_sfx_player.h"
#include "shell/ui_kit.h"

namespace shell {
namespace {

using engine::Color;

std::string T(const char* key) {
  return LocalizationSettings::GetLocalizedString(Localization::tables::Invitations::tableName, key);
}

void Click() {
  if (MasterSFXPlayer::_player) MasterSFXPlayer::_player->UISFX();
}

/// Lays out one pop-up; the caller wires the accept button.
template <class Popup>
Popup* Build(const std::string& name, const char* titleKey, const char* descriptionKey, const char* joinKey,
             const std::string& logoArt, const std::string& joinName, std::function<void(Popup*)> accept) {
  auto* canvas = ui::Canvas(name, 900);
  canvas->gameObject()->tag = "Untagged";
  auto* popup = canvas->gameObject()->AddComponent<Popup>();
  engine::Ref<Popup> self(popup);
  auto* bg = ui::Stretch(ui::Image(canvas->transform(), "Background", "", {0.5f, 0.5f}, {0, 0}, {1920, 1080},
                                   Color::Clear()));
  bg->GetComponent<engine::RectTransform>()->Stretch(-20);
  auto* card = ui::Rect(canvas->transform(), "Card", {0.5f, 0.5f}, {0, 0}, {1100, 760});
  auto* logo = ui::Stretch(ui::Image(card->transform(), "Logo", logoArt, {0.5f, 1}, {0, -40}, {520, 200},
                                     Color(1, 1, 1, 0)));
  logo->preserveAspect = true;
  auto* title = ui::PlainText(logo->transform(), "Title", T(titleKey), 64, {0.5f, 0}, {0, -60}, {1000, 90},
                              Color(1, 1, 1, 0));
  title->font = FontManager::GetCPFont();
  auto* text = ui::PlainText(card->transform(), "Description", T(descriptionKey), 42, {0.5f, 0.5f}, {0, -40},
                             {980, 220}, Color(1, 1, 1, 0));
  text->font = FontManager::GetCPFontPlain();
  auto* join = ui::Stretch(ui::Button(card->transform(), joinName, "assets/art/ui/button_wide.svg", {0.5f, 0},
                                      {-250, 40}, {440, 130},
                                      [self, accept] { Click(); if (self) accept(self.get()); }, Color::Clear()));
  auto* joinText = ui::Caption(join, T(joinKey), 50);
  joinText->color = Color(1, 1, 1, 0);
  auto* cancel = ui::Stretch(ui::Button(card->transform(), "Cancel", "assets/art/ui/button_wide.svg", {0.5f, 0},
                                        {250, 40}, {440, 130}, [self] { Click(); if (self) self->Cancel(); },
                                        Color::Clear()));
  auto* cancelText = ui::Caption(cancel, T("Cancel"), 50);
  cancelText->color = Color(1, 1, 1, 0);
  popup->background = engine::Ref<engine::GameObject>(bg->gameObject());
  popup->logo = engine::Ref<engine::GameObject>(logo->gameObject());
  popup->description = engine::Ref<engine::GameObject>(text->gameObject());
  popup->textButtonJoin = engine::Ref<engine::GameObject>(joinText->gameObject());
  popup->textButtonCancel = engine::Ref<engine::GameObject>(cancelText->gameObject());
  popup->buttonJoin = engine::Ref<engine::GameObject>(join->gameObject());
  popup->buttonCancel = engine::Ref<engine::GameObject>(cancel->gameObject());
  // The title rides on the logo's fade.
  title->gameObject()->AddComponent<FollowGraphicAlpha>()->source = engine::Ref<engine::Graphic>(logo);
  return popup;
}

}  // namespace

DiscordInvitation* MakeDiscordInvitation() {
  return Build<DiscordInvitation>("DiscordInvitation", "DiscordTitle", "DiscordDescription", "Join",
                                  "assets/art/ui/horn.svg", "Join", [](DiscordInvitation* p) { p->Join(); });
}

GoogleFormsInvitation* MakeGoogleFormsInvitation(bool online) {
  if (online)
    return Build<GoogleFormsInvitation>("GoogleFormsInvitation", "SurveyTitle", "SurveyDescription", "Answer",
                                        "assets/art/ui/crown.svg", "MultiPlayer",
                                        [](GoogleFormsInvitation* p) { p->MultiPlayer(); });
  return Build<GoogleFormsInvitation>("GoogleFormsInvitation", "SurveyTitle", "SurveyDescription", "Answer",
                                      "assets/art/ui/crown.svg", "SinglePlayer",
                                      [](GoogleFormsInvitation* p) { p->SinglePlayer(); });
}

}  // namespace shell
