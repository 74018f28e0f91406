// The options screen: stored values, the volume caps, the test sound, the language flags.
#include "engine/render/slider.h"
#include "shell/language_controller.h"
#include "shell/options_controller.h"
#include "shell/shell_scenes.h"
#include "shell_fixture.h"

namespace {

// Loads the options scene and checks that sliders, buttons and flags agree with the stored
// preferences and with what is heard. Open is called by each test rather than from SetUp, so that
// a test can store preferences first and see how the screen takes them up. From then on the tests
// change controls through the options pointer or the scripted pointer, and read the result back
// from the preferences, the audio sources and the labels.
class OptionsSceneTest : public ShellTest {
 protected:
  void Open() {
    RegisterShellScenes();
    engine::SceneManager::LoadSceneImmediately("Options");
    Frames(2);
    options = engine::FindObjectOfType<OptionsController>();
    ASSERT_NE(options, nullptr);
  }
  OptionsController* options = nullptr;
};

TEST_F(OptionsSceneTest, AFreshGameShowsTheDefaultsAndStoresThem) {
  Open();
  EXPECT_FLOAT_EQ(options->musicSlider->value(), 0.2f);
  EXPECT_FLOAT_EQ(options->sfxSlider->value(), 0.2f);
  EXPECT_EQ(options->leftControl->color, options->controlActiveColor);
  EXPECT_EQ(options->vibrateButtonYes->color, options->controlActiveColor);
  // The fallback of -1 tells a stored 0 from a missing key, so this proves that the default was
  // written.
  EXPECT_EQ(engine::Prefs::GetInt("ControlPosition", -1), 0);
  EXPECT_EQ(engine::Prefs::GetInt("Vibrate", -1), 1);
  EXPECT_FALSE(engine::Prefs::HasKey("MUSIC_MASTER_VOLUME")) << "showing a value stores nothing";
  EXPECT_EQ(options->testSoundsPlayed, 0);
}

TEST_F(OptionsSceneTest, OddStoredValuesAreNormalised) {
  engine::Prefs::SetInt("ControlPosition", 5);
  engine::Prefs::SetInt("Vibrate", 3);
  Open();
  // Odd values do not return to the defaults of a fresh game, which are 0 and 1: here 5 becomes 1
  // and 3 becomes 0.
  EXPECT_EQ(engine::Prefs::GetInt("ControlPosition", -1), 1);
  EXPECT_EQ(engine::Prefs::GetInt("Vibrate", -1), 0);
}

TEST_F(OptionsSceneTest, VolumesAreCappedAndTheTestSoundPlaysOnceAfterTheDrag) {
  Open();
  struct Case {
    float slider, stored;
  };
  // 1 and 0.41 lie above the cap and are stored as 0.4, while 0.3 and 0 pass unchanged.
  const Case cases[] = {{1.f, 0.4f}, {0.3f, 0.3f}, {0.f, 0.f}, {0.41f, 0.4f}};
  for (auto& c : cases) {
    options->musicSlider->SetValue(c.slider);
    options->sfxSlider->SetValue(c.slider);
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("MUSIC_MASTER_VOLUME"), c.stored) << c.slider;
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("SFX_MASTER_VOLUME"), c.stored) << c.slider;
  }
  // The last case, 0.41, must also reach the playing source as 0.4, not just the preferences.
  EXPECT_FLOAT_EQ(MasterAudioPlayer::_player->audioSourceA->volume, 0.4f);
  // A drag from 0 to 1: many changes, one frame apart.
  int before = options->testSoundsPlayed;
  // The value climbs by 0.02 a frame, so i = 10 gives 0.2 and i = 20 gives 0.4. The changes come
  // too close together for the test sound to start.
  for (int i = 0; i <= 20; ++i) {
    options->sfxSlider->SetValue(0.4f * i / 20.f);
    Frame(0.02f);
  }
  EXPECT_EQ(options->testSoundsPlayed, before) << "no test sound while dragging";
  // 0.2 s without a change is enough for the sound, and the whole drag earns a single one.
  Frames(10);
  EXPECT_EQ(options->testSoundsPlayed, before + 1);
  EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("SFX_MASTER_VOLUME"), 0.4f);
  auto* doorsSource = TransitionDoors::_this->GetComponent<engine::AudioSource>();
  EXPECT_FLOAT_EQ(doorsSource->volume, 0.4f) << "the doors follow the effect volume";
}

TEST_F(OptionsSceneTest, TheWholeTravelOfAVolumeSliderIsHeard) {
  Open();
  ASSERT_TRUE(RunUntil(Settled)) << "the doors open on the options";
  for (auto* slider : {options->musicSlider.get(), options->sfxSlider.get()}) {
    const char* key = slider == options->musicSlider.get() ? "MUSIC_MASTER_VOLUME" : "SFX_MASTER_VOLUME";
    SCOPED_TRACE(key);
    engine::Vec2 c[4];
    ASSERT_TRUE(slider->handleRect->parentRect()->GetScreenCorners(c));
    // Corners 1 and 3 are the neighbours of corner 0, so t runs along the track while the fixed
    // half keeps the finger on its middle line. For t = 0.5 the point is the track's centre.
    auto along = [&](float t) { return c[0] + (c[1] - c[0]) * t + (c[3] - c[0]) * 0.5f; };
    // A finger laid on the track's start and dragged to its end, a tenth at a time.
    engine::Input::PointerDown(along(0));
    Frame();
    // The press alone must store a value, since a missing key would read as -1 and fail the next
    // check.
    float last = engine::Prefs::GetFloat(key, -1);
    EXPECT_NEAR(last, 0.f, 1e-4);
    for (int i = 1; i <= 10; ++i) {
      engine::Input::PointerMove(along(i / 10.f));
      Frame();
      float now = engine::Prefs::GetFloat(key, -1);
      // Each tenth should add 0.04, so i = 5 gives 0.2. A slider running to 1 with its stored
      // value capped at 0.4 would stop growing after i = 4 and fail here.
      EXPECT_GT(now, last) << "a tenth of the travel that changed nothing, at " << i;
      EXPECT_NEAR(now, 0.4f * i / 10.f, 1e-3);
      last = now;
    }
    // Lifts the finger before the loop turns to the other slider.
    engine::Input::PointerUp(along(1));
    Frame();
  }
}

TEST_F(OptionsSceneTest, JapaneseSwitchesTheHeadingsToTheJapaneseFont) {
  Open();
  auto* languages = engine::FindObjectOfType<LanguageController>();
  languages->OnFlagClicked("ja");
  Frame();
  EXPECT_EQ(engine::Prefs::GetString("Language"), "ja");
  EXPECT_EQ(options->musicLabel->text, "音楽");
  EXPECT_EQ(options->musicLabel->font, FontManager::_mainManager->CPJapaseneFont);
  EXPECT_EQ(languages->jaButton->color, languages->activeColor);
  EXPECT_EQ(languages->enButton->color, languages->inactiveColor);
  languages->OnFlagClicked("en");
  Frame();
  EXPECT_EQ(options->musicLabel->text, "Music");
  EXPECT_EQ(options->musicLabel->font, FontManager::_mainManager->CPMainFont);
  // A code without a locale changes nothing.
  languages->OnFlagClicked("fr");
  // Both the preference and the selected locale must still be the English ones set just before.
  EXPECT_EQ(engine::Prefs::GetString("Language"), "en");
  EXPECT_EQ(LocalizationSettings::SelectedLocale().code, "en");
}

}  // namespace
