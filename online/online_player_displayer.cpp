/*
 * Runs separate fades for the name, the avatar and the badge through one shared routine. Each
 * public fade picks its colours and hands Fade the graphic with its own tween handle and
 * remembered target colour. The Change methods set the content first and then ask for a fade in,
 * so updating a slot that already shows a player swaps text or sprite without a flicker.
 */
#include "online/online_player_displayer.h"

#include "engine/render/image.h"
#include "engine/render/remap.h"
#include "engine/render/text.h"
#include "staging/janken_colors.h"

using engine::Color;

namespace {
bool Same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
}  // namespace

void OnlinePlayerDisplayer::RemapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& map) {
  avatar = engine::RemapByType(avatar, map);
  playerName = engine::RemapByType(playerName, map);
  owner = engine::RemapByType(owner, map);
}

void OnlinePlayerDisplayer::Fade(engine::Graphic* target, engine::TweenHandle& tween, std::optional<Color>& lastTo,
                                 const char* key, Color from, Color to) {
  if (!target) return;
  // `lastTo` is where the last fade was heading, not the present colour, so a repeated request
  // also leaves a fade in progress alone. It starts empty, which lets the first fade through.
  if (lastTo && Same(*lastTo, to)) return;
  // An opposite fade still in progress could otherwise go on writing the same colour. The new one
  // starts at `from`, wherever the old one had got to.
  if (tween.IsRunning()) tween.Stop();
  lastTo = to;
  // The callback holds a Ref, not the bare pointer, so that it can test the graphic before each
  // write.
  engine::Ref<engine::Graphic> g(target);
  tween = engine::Tween::Colour(target, engine::Tween::Key(key, target->GetInstanceID()), from, to, timeToFade,
                                engine::Ease::InOutQuad, [g](Color c) {
                                  if (g) g->color = c;
                                });
}

void OnlinePlayerDisplayer::FadeName(Color from, Color to) { Fade(playerName.get(), nameTween, nameTo_, "FadeName{0}", from, to); }
void OnlinePlayerDisplayer::FadeAvatar(Color from, Color to) {
  Fade(avatar.get(), avatarTween, avatarTo_, "FadeAvatar{0}", from, to);
}
void OnlinePlayerDisplayer::FadeOwner(Color from, Color to) { Fade(owner.get(), ownerTween, ownerTo_, "FadeOwner{0}", from, to); }

void OnlinePlayerDisplayer::FadeInName() { FadeName(JankenColors::clearWhite, JankenColors::white); }
void OnlinePlayerDisplayer::FadeOutName() { FadeName(JankenColors::white, JankenColors::clearWhite); }
// Avatar and badge use this component's own `clearWhite`; the name takes its clear colour from
// JankenColors, so changing the field does not affect it.
void OnlinePlayerDisplayer::FadeInAvatar() { FadeAvatar(clearWhite, Color::White()); }
void OnlinePlayerDisplayer::FadeOutAvatar() { FadeAvatar(Color::White(), clearWhite); }
void OnlinePlayerDisplayer::FadeInOwner() { FadeOwner(clearWhite, Color::White()); }
void OnlinePlayerDisplayer::FadeOutOwner() { FadeOwner(Color::White(), clearWhite); }

void OnlinePlayerDisplayer::ChangeName(const std::string& name) {
  if (playerName) playerName->text = name;
  FadeInName();
}

void OnlinePlayerDisplayer::ChangeAvatar(const engine::Sprite& sprite) {
  if (avatar) avatar->sprite = sprite;
  FadeInAvatar();
}

void OnlinePlayerDisplayer::ChangeAvatar(const engine::Sprite& sprite, bool blackWhite) {
  ChangeAvatar(sprite);
  // The overload without the flag leaves this value alone, so a greyed slot stays grey until
  // `blackWhite` comes as false.
  if (avatar) avatar->SetFloat("_GrayscaleAmount", blackWhite ? 1.f : 0.f);
}

// Only the colours fade: the old text and sprite stay in place. A second Reset in a row does
// nothing, as each target is already the clear colour.
void OnlinePlayerDisplayer::Reset() {
  FadeOutName();
  FadeOutAvatar();
  FadeOutOwner();
}

void OnlinePlayerDisplayer::SetOwner(bool isOwner) {
  if (isOwner)
    FadeInOwner();
  else
    FadeOutOwner();
}
