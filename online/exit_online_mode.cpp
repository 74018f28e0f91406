/*
 * Runs the leave dialog as two sequences, Show and Hide, which share Fade for their colour
 * changes. Start fills in the labels, texts and panel, begins Show and looks up the match
 * controllers. After that Confirm passes the request to whichever controller was found, while
 * Cancel swaps the running sequence for Hide, which ends by destroying the dialog's object.
 */
#include "online/exit_online_mode.h"

#include "engine/render/image.h"
#include "engine/render/remap.h"
#include "engine/render/text.h"
#include "engine/tween.h"
#include "online/public_online_controller.h"
#include "shell/font_manager.h"
#include "shell/localization.h"
#include "shell/localization_helper.h"
#include "shell/master_sfx_player.h"
#include "online/private_online_controller.h"

using engine::Color;
using engine::Ease;
using engine::Ref;

namespace {
// Gives null when the button, its child or the child's text component is absent, so Start tests
// the result before setting a font.
engine::Text* ChildText(engine::Image* button) {
  if (!button) return nullptr;
  auto* t = button->transform()->Find("Text");
  return t ? t->gameObject()->GetComponent<engine::Text>() : nullptr;
}
}  // namespace

// The two controllers are left out because Start looks them up in the scene.
void ExitOnlineMode::RemapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& map) {
  title = engine::RemapByType(title, map);
  buttonYes = engine::RemapByType(buttonYes, map);
  buttonNo = engine::RemapByType(buttonNo, map);
  panel = engine::RemapByType(panel, map);
  yesText = engine::RemapByType(yesText, map);
  noText = engine::RemapByType(noText, map);
}

void ExitOnlineMode::Start() {
  yesText = Ref<engine::Text>(ChildText(buttonYes.get()));
  noText = Ref<engine::Text>(ChildText(buttonNo.get()));
  if (title) title->font = FontManager::GetCPFont();
  if (yesText) yesText->font = FontManager::GetCPFontPlain();
  if (noText) noText->font = FontManager::GetCPFontPlain();
  using Keys = Localization::tables::Online::Keys;
  const char* table = Localization::tables::Online::tableName;
  LocalizationHelper::Translate(title.get(), table, Keys::exit);
  LocalizationHelper::Translate(yesText.get(), table, Keys::yes);
  LocalizationHelper::Translate(noText.get(), table, Keys::no);
  panel = Ref<engine::Image>(GetComponent<engine::Image>());
  // Show passes the panel and labels on to Fade, which copies the references, so they have to be
  // set before this.
  StartSequence(Show());
  puoc = Ref<PublicOnlineController>(engine::FindObjectOfType<PublicOnlineController>());
  proc = Ref<PrivateOnlineController>(engine::FindObjectOfType<PrivateOnlineController>());
}

// The panel fades from whatever colour it has now, so a Cancel halfway through the fade-in carries
// on from there. Texts and buttons start from given colours instead. Each callback holds its own
// references and tests them at every step, since a target may be gone by then.
void ExitOnlineMode::Fade(Color panelTo, Color textFrom, Color textTo, bool show) {
  Ref<engine::Image> p(panel), yes(buttonYes), no(buttonNo);
  Ref<engine::Text> t(title), yt(yesText), nt(noText);
  if (p)
    engine::Tween::Colour(this, "FadePanel", p->color, panelTo, timeToFade, Ease::InOutQuad, [p](Color c) {
      if (p) p->color = c;
    });
  textFade_ = engine::Tween::Colour(this, engine::Tween::Key("FadeTexts{0}", GetInstanceID()), textFrom, textTo, timeToFade,
                        Ease::InOutQuad, [t, yt, nt](Color c) {
                          for (auto* text : {t.get(), yt.get(), nt.get()})
                            if (text) text->color = c;
                        });
  // Hiding swaps the two ends of the same fade. With the header's default colours both ends are
  // opaque black, so the buttons change only if the scene sets others.
  Color yesFrom = show ? yesInactiveColor : yesActiveColor, yesTo = show ? yesActiveColor : yesInactiveColor;
  Color noFrom = show ? noInactiveColor : noActiveColor, noTo = show ? noActiveColor : noInactiveColor;
  engine::Tween::Colour(this, engine::Tween::Key("FadeYes{0}", GetInstanceID()), yesFrom, yesTo, timeToFade,
                        Ease::InOutQuad, [yes](Color c) { if (yes) yes->color = c; });
  engine::Tween::Colour(this, engine::Tween::Key("FadeNo{0}", GetInstanceID()), noFrom, noTo, timeToFade,
                        Ease::InOutQuad, [no](Color c) { if (no) no->color = c; });
}

engine::Sequence ExitOnlineMode::Show() {
  // Fade reads the panel's present colour as its start, so it must be made transparent first or
  // the darkening would not begin from nothing.
  if (panel) panel->color = overlayColor.WithAlpha(0);
  Fade(overlayColor, clearWhite, JankenColors::white, true);
  // The wait tests this reference first, so it also ends if the dialog is gone before its text
  // fade finishes.
  Ref<ExitOnlineMode> self(this);
  // Named first: GCC 12 destroys a capturing lambda written inside a co_await twice.
  auto faded = engine::WaitWhile([self] { return self && self->textFade_.IsRunning(); });
  co_await faded;
}

engine::Sequence ExitOnlineMode::Hide() {
  Fade(overlayColor.WithAlpha(0), JankenColors::white, clearWhite, false);
  // Slightly longer than the fades, 0.55 s for the default 0.5 s, so they can reach their end
  // before the object is destroyed.
  co_await engine::Wait(timeToFade * 1.1f);
  engine::Destroy(gameObject());
}

void ExitOnlineMode::Confirm() {
  if (MasterSFXPlayer::_player) MasterSFXPlayer::_player->UISFX();
  if (puoc) puoc->Back();
  if (proc) proc->Back();
}

void ExitOnlineMode::Cancel() {
  if (isClosing) return;
  if (MasterSFXPlayer::_player) MasterSFXPlayer::_player->UISFX();
  // Set before Hide starts, so a further Cancel returns early instead of starting a second one.
  isClosing = true;
  // Has to come before StartSequence, or it would stop Hide as well and the dialog would stay.
  StopAllSequences();
  StartSequence(Hide());
}
