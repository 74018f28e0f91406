// What the single-mode rules need from two objects of the single-mode scene that live above
// this library: the match controller and the hearts display. Those classes implement these
// interfaces next to their other bases, and the rules find them in the scene by type:
//
//   class SingleModeController : public SceneController, public SingleModeControllerLink {...};
//   class LivesDisplayer : public engine::Component, public LivesDisplayerLink {...};
//
// A scene without them is normal (tests, other scenes): the rules that need them do nothing.
#pragma once
#include <string>

#include "engine/sequence.h"
#include "rules/attacks.h"

/// The parts of the single-mode match controller read by the session's rules.
class SingleModeControllerLink {
 public:
  virtual ~SingleModeControllerLink() = default;
  /// The CPU of this level still hides its hand (the player did not pay to reveal it).
  virtual bool IsIlluminati() const = 0;
  /// This level is a tutorial floor shown for the first time.
  virtual bool IsShowingTuto() const = 0;
  /// Turns per level (1, or 3 on a Triple level).
  virtual int CountTurns() const = 0;
  /// The CPU fighter's character identifier.
  virtual std::string GetCPUIdentifier() const = 0;
  virtual LevelType::Type GetLevelType() const = 0;
  /// A super power was won: the controller plays its sound and shows it on the fighter.
  virtual void ShowGetSuperPower(SuperPowers superPower) = 0;
};

/// The hearts and the streak dots, as far as the streak reward drives them.
class LivesDisplayerLink {
 public:
  virtual ~LivesDisplayerLink() = default;
  /// `full` dots are needed for a reward, `charge` of them are reached.
  virtual void SetCharge(int full, int charge) = 0;
  /// Timed: a heart is earned back; `newLife` is the new number of lives.
  virtual engine::Sequence LifeUp(int newLife) = 0;
  /// Timed: the streak was cashed in for a super power.
  virtual engine::Sequence FullCharge() = 0;
};
