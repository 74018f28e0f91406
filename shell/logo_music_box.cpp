/*
 * Runs the menu logo as an intro animation and as a small instrument. Start connects the three
 * buttons to OnPieceTapped, which plays the note, adds the tap to currentSequence, lets
 * CheckSequence compare it with the hidden order and shows the notes effect. A completed order
 * starts ShowTime, which unlocks the referee if he is still locked. StartAnimation is separate: it
 * brings in one piece at a time, and its tween callbacks report back through completedPieces_ and
 * clipPlayed_.
 */
#include "shell/logo_music_box.h"

#include "engine/audio/audio_source.h"
#include "engine/render/camera.h"
#include "engine/render/input.h"
#include "engine/render/rect_transform.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "rules/characters.h"
#include "rules/unlocked_characters.h"
#include "shell/google_play_games_controller.h"
#include "shell/particles.h"
#include "shell/scene_loader_manager.h"

engine::Button* LogoMusicBox::Piece(int index) const {
  switch (index) {
    case 0: return pieceOne.get();
    case 1: return pieceTwo.get();
    case 2: return pieceThree.get();
  }
  return nullptr;
}

// With ownFirst the button's own image is preferred and the child "Image" is only the substitute;
// without it only the child counts.
engine::Image* LogoMusicBox::PieceImage(int index, bool ownFirst) const {
  auto* piece = Piece(index);
  if (!piece) return nullptr;
  if (ownFirst)
    if (auto* own = piece->GetComponent<engine::Image>()) return own;
  auto* child = piece->transform()->Find("Image");
  return child ? child->gameObject()->GetComponent<engine::Image>() : nullptr;
}

void LogoMusicBox::Start() {
  instrumentIndex = engine::Random::Range(0, static_cast<int>(pieceOneSFX.size()));
  for (int i = 0; i < 3; ++i) {
    if (auto* piece = Piece(i)) {
      engine::Ref<LogoMusicBox> self(this);
      piece->onClick.AddListener([self, i] {
        if (self) self->OnPieceTapped(i);
      });
    }
  }
}

void LogoMusicBox::OnPieceTapped(int piece) {
  const std::vector<Clip>* clips[] = {&pieceOneSFX, &pieceTwoSFX, &pieceThreeSFX};
  if (piece < 0 || piece > 2) return;
  auto& list = *clips[piece];
  if (auto* p = Piece(piece)) {
    auto* source = p->GetComponent<engine::AudioSource>();
    // The index is drawn from the size of the first piece's list alone, so it is checked again
    // here: a piece with a shorter list stays silent, but its tap still counts.
    if (source && instrumentIndex >= 0 && instrumentIndex < static_cast<int>(list.size()) && list[instrumentIndex])
      source->PlayOneShot(list[instrumentIndex]);
  }
  currentSequence.push_back(piece);
  CheckSequence();
  CreateNotesParticles();
}

// Compares the whole run so far with the start of the order. With the order 2, 1, 2, 0, the taps
// 2, 1 are kept, while 2, 1, 0 empties the run and the player starts again from 2.
void LogoMusicBox::CheckSequence() {
  // Keeps sequence[i] below within range. A completed run is not emptied at once, so the next tap
  // lands here and only clears it.
  if (currentSequence.size() > sequence.size()) currentSequence.clear();
  if (currentSequence.empty()) return;
  for (size_t i = 0; i < currentSequence.size(); ++i) {
    if (currentSequence[i] != sequence[i]) {
      currentSequence.clear();
      return;
    }
  }
  if (currentSequence.size() == sequence.size() && !UnlockedCharacters::IsUnlocked(Characters::REFEREE))
    StartSequence(ShowTime());
}

engine::Sequence LogoMusicBox::ShowTime() {
  co_await engine::Wait(waitTime);
  // The unlock comes before the scene change and does not depend on it: without a loader or a
  // registered scene the referee is unlocked all the same.
  UnlockedCharacters::NewUnlock(Characters::REFEREE);
  if (auto* loader = engine::FindObjectOfType<SceneLoaderManager>()) {
    // The presentation scene belongs to the single-player part; a build without it stays here.
    if (engine::SceneManager::IsRegistered(SceneLoaderManager::SceneNames::UnlockedCharacter))
      loader->UnlockedCharacter(SceneLoaderManager::SceneNames::Menu);
  }
  // Reported once the presentation is on its way: a sign-in prompt then waits until it is over
  // instead of covering it.
  if (auto* service = GooglePlayGamesController::_this)
    service->ReportAchievement(Characters::achievements::GetAchievementId(Characters::REFEREE), 100, true);
}

void LogoMusicBox::CreateNotesParticles() {
  if (!notesParticles) return;
  engine::Vec3 at{0, 0, 0};
  if (auto* camera = engine::Camera::main()) {
    engine::Vec2 p = engine::Input::pointerPosition();
    at = camera->ScreenToWorldPoint({p.x, p.y, 0});
    // Puts the effect on the plane z = 0, whatever depth the camera conversion returns. Without a
    // camera it plays at the origin.
    at.z = 0;
  }
  shell::PlayEffect(notesParticles.get(), at);
}

void LogoMusicBox::ShowLogoExtras() {
  if (japaneseImage) japaneseImage->color = engine::Color::White();
}

void LogoMusicBox::Show() {
  for (int i = 0; i < 3; ++i)
    if (auto* image = PieceImage(i, false)) image->color = engine::Color::White();
  ShowLogoExtras();
}

// Each turn of the loop starts two tweens for a piece, one for colour and one for position, and
// waits for the position tween to finish. When the turn for piece i begins, completedPieces_
// equals i.
engine::Sequence LogoMusicBox::StartAnimation() {
  Clip clips[] = {animationPieceOneAudioClip, animationPieceTwoAudioClip, animationPieceThreeAudioClip};
  completedPieces_ = 0;
  clipPlayed_ = false;
  engine::Ref<LogoMusicBox> self(this);
  for (int i = 0; i < 3; ++i) {
    auto* piece = Piece(i);
    engine::Image* target = PieceImage(i, true);
    if (!piece || !target) {
      // A missing piece counts as completed. Otherwise the count would lag behind, and the wait
      // for the next piece would never end.
      ++completedPieces_;
      continue;
    }
    engine::Ref<engine::Image> image(target);
    // The colour callback keeps its own copies of the clips, as it may run after this array is
    // gone.
    Clip clipsCopy[] = {clips[0], clips[1], clips[2]};
    engine::Tween::Colour(target, engine::Tween::Key("FadeIn{0}", target->GetInstanceID()), initialColor,
                          engine::Color::White(), timePerPiece, engine::Ease::InOutQuad,
                          [self, image, clipsCopy, from = initialColor](engine::Color c) {
                            if (image) image->color = c;
                            if (!self) return;
                            // Progress from the alpha: the clip comes in once the piece shows.
                            float span = 1.f - from.a;
                            // The share of the fade already done: from alpha 0 the clip starts at
                            // alpha 0.1, from alpha 0.5 at 0.55. A start colour that is already
                            // opaque counts as done, which avoids a division by zero.
                            float progress = span > 0 ? (c.a - from.a) / span : 1.f;
                            if (progress >= 0.1f && !self->clipPlayed_) {
                              self->clipPlayed_ = true;
                              int index = self->completedPieces_;
                              auto* source = self->GetComponent<engine::AudioSource>();
                              if (source && index < 3 && clipsCopy[index]) source->PlayOneShot(clipsCopy[index]);
                            }
                          });
    engine::Ref<engine::RectTransform> rect(piece->GetComponent<engine::RectTransform>());
    engine::Vec2 rest = rect ? rect->anchoredPosition() : piece->transform()->localPosition.xy();
    // The piece rises to where it was laid out: resting at y 200 with distance 100, it starts at y
    // 100.
    engine::Vec2 start{rest.x, rest.y - distance};
    engine::Ref<engine::Button> p(piece);
    engine::Tween::Vector2(piece, engine::Tween::Key("FadeUp{0}", piece->GetInstanceID()), start, rest, timePerPiece,
                           engine::Ease::InOutQuad,
                           [rect, p](engine::Vec2 v) {
                             if (rect) rect->SetAnchoredPosition(v);
                             else if (p) p->transform()->localPosition = {v.x, v.y, 0};
                           })
        .OnComplete([self] {
          if (!self) return;
          // Frees the flag for the next piece's clip; the count raised after it ends the wait
          // below.
          self->clipPlayed_ = false;
          ++self->completedPieces_;
        });
    int started = i + 1;
    // Named first: GCC 12 destroys a capturing lambda written inside a co_await twice.
    auto played = engine::WaitUntil([self, started] { return !self || self->completedPieces_ >= started; });
    co_await played;
  }
}
