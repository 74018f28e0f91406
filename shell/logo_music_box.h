// The menu's logo: three pieces that rise into place one after another during the welcome,
// and a small instrument — each piece plays a note when tapped, and one hidden order of taps
// unlocks the referee as a playable character.
#pragma once
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/object.h"
#include "engine/render/button.h"
#include "engine/render/image.h"
#include "engine/sequence.h"

class LogoMusicBox : public engine::Component {
 public:
  using Clip = std::shared_ptr<const engine::AudioClip>;
  engine::Ref<engine::Button> pieceOne, pieceTwo, pieceThree;  ///< each with a child "Image" and a sound source
  engine::Ref<engine::Image> japaneseImage;                    ///< the caption, shown at the flash's peak
  std::vector<Clip> pieceOneSFX, pieceTwoSFX, pieceThreeSFX;   ///< one clip per instrument, same order
  engine::Color initialColor{1, 1, 1, 0};  ///< a piece's colour as its intro begins
  float timePerPiece = 1;                  ///< seconds of each piece's intro
  float distance = 100;                    ///< how far below its place a piece starts
  Clip animationPieceOneAudioClip, animationPieceTwoAudioClip, animationPieceThreeAudioClip;
  float waitTime = 0.7f;                   ///< seconds from the completed order to the unlock
  engine::Ref<engine::GameObject> notesParticles;  ///< notes shown at each tap
  int instrumentIndex = 0;                 ///< which instrument the pieces play
  std::vector<int> sequence{2, 1, 2, 0};   ///< piece three, two, three, one
  std::vector<int> currentSequence;

  void Start() override;
  /// The intro: the pieces fade in and rise one after the other, each with its clip.
  engine::Sequence StartAnimation();
  /// The whole logo at once.
  void Show();
  void ShowLogoExtras();
  /// A tap on piece 0, 1 or 2: its note, the order check, the notes effect.
  void OnPieceTapped(int piece);
  void CheckSequence();
  /// After the completed order: the referee's achievement, the unlock, the unlock scene.
  engine::Sequence ShowTime();
  void CreateNotesParticles();

 private:
  engine::Button* Piece(int index) const;
  engine::Image* PieceImage(int index, bool ownFirst) const;
  int completedPieces_ = 0;
  bool clipPlayed_ = false;
};
