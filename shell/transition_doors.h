// The doors: two panels that slide shut over the screen before a scene change and open after
// it, with a sound each way and a screen shake. One object for the whole run.
#pragma once
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/render/rect_transform.h"
#include "engine/sequence.h"

namespace engine {
class AudioSource;
}

/// Where the doors go for a screen of `width` × `height` pixels.
struct DoorTargets {
  engine::Vec2 leftDoorOpen, leftDoorClosed, rightDoorOpen, rightDoorClosed;
  float distance = 0;  ///< full travel of the left door
  /// Closed at the integer centre; open `offset` pixels beyond each edge.
  static DoorTargets For(float width, float height, float offset);
};

class TransitionDoors : public engine::Component {
 public:
  bool isOpen = false;         ///< requested state; a change from outside the sequences runs one
  float timeInSeconds = 0.25f; ///< seconds for a door to travel its full way
  float timeClosed = 0.25f;    ///< seconds the doors stay shut at the start of Open
  engine::Ref<engine::RectTransform> leftDoor, rightDoor;  ///< the panels; their pivots sit on the seam
  float minDistance = 20;      ///< pixels below which a door snaps to its target
  float offset = 20;           ///< pixels an open door lies beyond the screen edge
  std::shared_ptr<const engine::AudioClip> bellSFX;   ///< when the doors begin to open
  std::shared_ptr<const engine::AudioClip> doorsSFX;  ///< when the doors begin to close
  engine::Ref<engine::AudioSource> audioSource;       ///< the object's own; follows the effect volume

  bool lastIsOpen = false;
  engine::Vec2 leftDoorOpen, leftDoorClosed, rightDoorOpen, rightDoorClosed;
  float distance = 0;
  float lastScreenWidth = 0;

  static inline TransitionDoors* _this = nullptr;

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  /// Shuts the doors (sound, shake); ends with both exactly closed. A later Open turns them round:
  /// this then ends once the doors are at rest, open (read `isOpen` after awaiting it).
  engine::Sequence Close();
  /// Waits shut, rings, opens; ends with both exactly open and hidden, and the transition over.
  /// A later Close turns them round: this then ends once the doors are at rest, shut.
  engine::Sequence Open();

  /// Targets from the present screen size; the doors themselves are not moved.
  void ComputePositions();
  /// Where the doors stand, in screen pixels (origin bottom left).
  engine::Vec2 leftPosition() const { return leftPos_; }
  engine::Vec2 rightPosition() const { return rightPos_; }
  /// An Open sequence is under way (from its start to its end or stop).
  bool isOpening() const { return opening_ > 0; }
  bool isClosing() const { return closing_ > 0; }
  /// The screen size used for the positions; tests set one, otherwise the renderer's.
  static inline engine::Vec2 screenSizeOverride{0, 0};

 private:
  friend struct DoorsRunning;
  engine::Vec2 ScreenSize() const;
  void Place(engine::Vec2 left, engine::Vec2 right);
  void ShowDoors(bool show);
  bool Superseded(unsigned request) const;
  engine::Sequence AwaitRest();
  engine::Vec2 leftPos_, rightPos_;
  int opening_ = 0, closing_ = 0;
  int moving_ = 0;         // requests still moving the doors (at most the latest one)
  unsigned request_ = 0;   // the latest Open or Close; only it moves the doors
  bool duplicate_ = false;
};
