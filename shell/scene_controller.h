// The base of every screen's controller: sleep policy and texts when the scene starts, music and
// the doors opening on its first frame, and the back key every frame.
#pragma once
#include "engine/object.h"
#include "engine/sequence.h"

/// The music a scene wants.
enum class Music { Menu = 0, InGame = 1 };

class SceneController : public engine::Component {
 public:
  Music currentMusic = Music::Menu;  ///< scene setting: what PlayMusic asks the music player for
  bool openDoor = true;              ///< cleared on the first frame, when SetReady starts
  bool isReady = false;              ///< set once the doors have opened on this scene

  /// Scene start: the screen may sleep as the device likes; the texts are translated.
  void Start() override;
  /// Every frame: on the first one SetReady starts; the back key leads to the loader's Back();
  /// a hidden window is told to WindowHidden().
  void Update() override;

  /// Puts this screen's translations on its texts. Empty here.
  virtual void Localize() {}
  /// Asks the music player for this scene's music; nothing without a music player.
  void PlayMusic();
  /// Music, then the doors' Open; isReady once they are open. Without doors it stays not ready.
  engine::Sequence SetReady();

 protected:
  /// The back-key half of Update, for controllers that run their own first-frame step.
  void HandleBackKey();
  /// The back key while game time is paused or slowed. Leaving then would run the doors on
  /// stopped time (they would never shut): a scene with a pause menu closes it here; otherwise
  /// the key is not taken until time runs normally again.
  virtual void BackWhileTimeHeld() {}
  /// The back key while time runs normally: the scene loader's Back() (a scene with a game under
  /// way asks first instead).
  virtual void BackWhileRunning();
  /// The window was hidden (the browser tab, a minimized window). Nothing here.
  virtual void WindowHidden() {}
};
