/*
 * Assembles the two invitation pop-ups from UI kit parts. One template lays out the background,
 * card, logo, texts and two buttons on a new canvas, gives the popup component references to the
 * parts it must fade, and returns it. Every part starts fully transparent and becomes visible
 * through the fade that the component's Start runs. The two Make functions supply only the text
 * keys, artwork, button name and the method behind the accept button.
 */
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

// The extern declaration in the header gives this pointer external linkage; without it a const at
// namespace scope would stay private to this file.
const char* const kSurveyArt = "assets/art/ui/survey.svg";

namespace {

using engine::Color;

const Color kCardColor = Color::Hex("#3a2a4f");

// Looks the text up once, while the pop-up is being built, in the table that holds the invitation
// strings.
std::string T(const char* key) {
  return LocalizationSettings::GetLocalizedString(Localization::tables::Invitations::tableName, key);
}

// Silent when no effects player exists yet, so a pop-up can be used without one.
void Click() {
  if (MasterSFXPlayer::_player) MasterSFXPlayer::_player->UISFX();
}

/// Lays out one pop-up; the caller wires the accept button.
template <class Popup>
Popup* Build(const std::string& name, const char* titleKey, const char* descriptionKey, const char* joinKey,
             const std::string& logoArt, const std::string& joinName, std::function<void(Popup*)> accept) {
  // Order 900 keeps the pop-up under the transition doors, whose canvas is made with 1000.
  auto* canvas = ui::Canvas(name, 900);
  // As with the doors, the tag keeps this canvas from being shaken as a scene canvas.
  canvas->gameObject()->tag = "Untagged";
  auto* popup = canvas->gameObject()->AddComponent<Popup>();
  // The button handlers hold this reference instead of the raw pointer, because the pop-up
  // destroys itself after fading out and each handler must be able to notice that.
  engine::Ref<Popup> self(popup);
  auto* bg = ui::Stretch(ui::Image(canvas->transform(), "Background", "", {0.5f, 0.5f}, {0, 0}, {1920, 1080},
                                   Color::Clear()));
  bg->GetComponent<engine::RectTransform>()->Stretch(-20);
  // The card the invitation sits on, so its texts never lie over the screen below; it fades with
  // the logo.
  auto* cardImage = ui::Stretch(ui::Image(canvas->transform(), "Card", "assets/art/ui/panel.svg", {0.5f, 0.5f},
                                          {0, 0}, {1100, 780}, kCardColor.WithAlpha(0)));
  cardImage->type = engine::ImageType::Sliced;
  cardImage->border = {40, 40, 40, 40};
  auto* card = cardImage->GetComponent<engine::RectTransform>();
  auto* logo = ui::Stretch(ui::Image(card->transform(), "Logo", logoArt, {0.5f, 1}, {0, -40}, {520, 200},
                                     Color(1, 1, 1, 0)));
  logo->preserveAspect = true;
  // The title is a child of the logo, anchored to its bottom edge, so it moves with the logo if
  // that is placed elsewhere.
  auto* title = ui::PlainText(logo->transform(), "Title", T(titleKey), 64, {0.5f, 0}, {0, -60}, {1000, 90},
                              Color(1, 1, 1, 0));
  title->font = FontManager::GetCPFont();
  auto* text = ui::PlainText(card->transform(), "Description", T(descriptionKey), 42, {0.5f, 0.5f}, {0, -40},
                             {980, 220}, Color(1, 1, 1, 0));
  text->font = FontManager::GetCPFontPlain();
  // A second tap is ignored: the first one reaches Fade(false) through `accept`, which sets
  // closing() at once, well before the half-second fade has ended. So the link opens once per
  // pop-up.
  auto* join = ui::Stretch(ui::Button(card->transform(), joinName, "assets/art/ui/button_wide.svg", {0.5f, 0},
                                      {-250, 40}, {440, 130},
                                      [self, accept] {
                                        if (!self || self->closing()) return;
                                        Click();
                                        accept(self.get());
                                      }, Color::Clear()));
  auto* joinText = ui::Caption(join, T(joinKey), 50);
  joinText->color = Color(1, 1, 1, 0);
  // The two buttons are offset by -250 and 250, 500 apart; at 440 wide each, a gap of 60 remains
  // between them.
  auto* cancel = ui::Stretch(ui::Button(card->transform(), "Cancel", "assets/art/ui/button_wide.svg", {0.5f, 0},
                                        {250, 40}, {440, 130}, [self] {
                                          if (!self || self->closing()) return;
                                          Click();
                                          self->Cancel();
                                        },
                                        Color::Clear()));
  auto* cancelText = ui::Caption(cancel, T("Cancel"), 50);
  cancelText->color = Color(1, 1, 1, 0);
  // All seven references must be set before Start runs, since Fade reads them at its beginning and
  // counts an empty one as already finished. The button images get their green and orange tints
  // from that fade, not from here.
  popup->background = engine::Ref<engine::GameObject>(bg->gameObject());
  popup->logo = engine::Ref<engine::GameObject>(logo->gameObject());
  popup->description = engine::Ref<engine::GameObject>(text->gameObject());
  popup->textButtonJoin = engine::Ref<engine::GameObject>(joinText->gameObject());
  popup->textButtonCancel = engine::Ref<engine::GameObject>(cancelText->gameObject());
  popup->buttonJoin = engine::Ref<engine::GameObject>(join->gameObject());
  popup->buttonCancel = engine::Ref<engine::GameObject>(cancel->gameObject());
  // The title and the card ride on the logo's fade.
  title->gameObject()->AddComponent<FollowGraphicAlpha>()->source = engine::Ref<engine::Graphic>(logo);
  // Title and card are not among the seven parts that Fade counts, so removal does not wait for
  // them, and the card keeps its own colour instead of taking the logo's white.
  cardImage->gameObject()->AddComponent<FollowGraphicAlpha>()->source = engine::Ref<engine::Graphic>(logo);
  return popup;
}

}  // namespace

DiscordInvitation* MakeDiscordInvitation() {
  // The pop-up type is spelled out because it cannot be deduced from a lambda passed as a
  // std::function.
  return Build<DiscordInvitation>("DiscordInvitation", "DiscordTitle", "DiscordDescription", "Join",
                                  "assets/art/ui/horn.svg", "Join", [](DiscordInvitation* p) { p->Join(); });
}

GoogleFormsInvitation* MakeGoogleFormsInvitation(bool online) {
  // Both forms show the same texts and picture; `online` changes only the accept button's object
  // name and the method it calls.
  if (online)
    return Build<GoogleFormsInvitation>("GoogleFormsInvitation", "SurveyTitle", "SurveyDescription", "Answer",
                                        kSurveyArt, "MultiPlayer",
                                        [](GoogleFormsInvitation* p) { p->MultiPlayer(); });
  return Build<GoogleFormsInvitation>("GoogleFormsInvitation", "SurveyTitle", "SurveyDescription", "Answer",
                                      kSurveyArt, "SinglePlayer",
                                      [](GoogleFormsInvitation* p) { p->SinglePlayer(); });
}

}  // namespace shell
