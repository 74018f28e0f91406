// The music player across scenes, and the stored volumes on every source.
#include <vector>

#include "engine/audio/audio_source.h"
#include "staging/audio_source_sfx.h"
#include "shell/master_audio_player.h"
#include "shell/master_sfx_player.h"
#include "shell_fixture.h"

namespace {

// Makes a clip of constant samples, 8000 for each second, so 2 s gives 16000. The tests look at
// play time and clip identity, not at the sound.
std::shared_ptr<const engine::AudioClip> Tone(const std::string& name, float seconds) {
  std::vector<float> samples(static_cast<size_t>(seconds * 8000), 0.1f);
  return engine::AudioClip::FromSamples(name, samples.data(), static_cast<int64_t>(samples.size()), 1, 8000);
}

class MusicTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    auto* go = engine::GameObject::Create("MasterAudioPlayer");
    a = go->AddComponent<engine::AudioSource>();
    b = go->AddComponent<engine::AudioSource>();
    // Nothing may sound until a test asks the player for music.
    a->playOnAwake = b->playOnAwake = false;
    player = go->AddComponent<MasterAudioPlayer>();
    player->menuMusic = Tone("menu", 30);
    player->drumRoll = Tone("drums", 1);
    player->startMusic = Tone("intro", 2);
    player->loopMusic = {Tone("loop1", 8), Tone("loop2", 8), Tone("loop3", 8)};
    Frame();
  }
  // The tests expect the menu music, drum roll and intro on a, and the in-game loop on b.
  engine::AudioSource *a = nullptr, *b = nullptr;
  MasterAudioPlayer* player = nullptr;
};

TEST_F(MusicTest, TheMenuMusicGoesOnAcrossMenuScreens) {
  player->MenuMusic();
  Frames(50);
  float before = a->time();
  // The position must be well past the start, or a restart followed by five frames could not be
  // told from music that went on.
  ASSERT_GT(before, 0.5f);
  player->MenuMusic();  // the next menu screen asks again
  Frames(5);
  EXPECT_GT(a->time(), before) << "not restarted";
  EXPECT_TRUE(a->loop);
}

TEST_F(MusicTest, TheInGameIntroIsNotReplayedAndTheLoopIsChosenOnce) {
  player->InGameMusic();
  // The loop is already set on b while the intro still plays on a.
  auto loop = b->clip;
  ASSERT_TRUE(loop);
  Frames(30);
  float before = a->time();
  // With three loops to choose from, a single repeat might pick the same one by chance.
  for (int i = 0; i < 10; ++i) player->InGameMusic();
  Frames(2);
  EXPECT_EQ(b->clip, loop);
  EXPECT_GT(a->time(), before);
  // Together with the 32 frames before, this makes 132, about 2.2 s at 60 frames a second, against
  // an intro of 2 s.
  Frames(100);  // past the intro: the loop plays on B
  EXPECT_TRUE(b->isPlaying());
  player->InGameMusic();
  EXPECT_EQ(b->clip, loop) << "the next in-game scene keeps the loop";
}

TEST_F(MusicTest, TheDrumRollHoldsTheMenuMusicBack) {
  player->DrumRoll();
  player->MenuMusic();
  EXPECT_EQ(a->clip, player->drumRoll);
  player->StopDrumRoll();
  // The menu music is asked for again once the drum roll has been stopped.
  player->MenuMusic();
  EXPECT_EQ(a->clip, player->menuMusic);
  EXPECT_TRUE(a->isPlaying());
  // Going to the match and straight back must also silence b, which carries the loop.
  player->InGameMusic();
  player->MenuMusic();
  EXPECT_EQ(a->clip, player->menuMusic) << "back from a match to the menu music";
  EXPECT_FALSE(b->isPlaying());
}

TEST_F(MusicTest, VolumesComeFromTheStoreAndFadesReturnToThem) {
  EXPECT_FLOAT_EQ(a->volume, 0.2f) << "the default music volume";
  engine::Prefs::SetFloat("MUSIC_MASTER_VOLUME", 0.3f);
  player->ChangeMusicVolume();
  EXPECT_FLOAT_EQ(b->volume, 0.3f);
  player->FadeAudioSource(false);
  Frames(30);
  EXPECT_NEAR(a->volume, 0, 1e-4);
  // Fading in has to end at the stored 0.3, neither at the default 0.2 nor at full volume.
  player->FadeAudioSource(true);
  Frames(30);
  EXPECT_NEAR(a->volume, 0.3f, 1e-4);
  EXPECT_NEAR(b->volume, 0.3f, 1e-4);
}

TEST_F(ShellTest, EffectSourcesPlayAtTheStoredVolume) {
  auto* fighter = engine::GameObject::Create("Fighter");
  auto* source = fighter->AddComponent<engine::AudioSource>();
  fighter->AddComponent<AudioSourceSFX>();
  auto* sfxObject = engine::GameObject::Create("MasterSFXPlayer");
  auto* sfxSource = sfxObject->AddComponent<engine::AudioSource>();
  sfxObject->AddComponent<MasterSFXPlayer>();
  Frame();
  EXPECT_FLOAT_EQ(source->volume, 0.2f);
  EXPECT_FLOAT_EQ(sfxSource->volume, 0.2f);
  engine::Prefs::SetFloat("SFX_MASTER_VOLUME", 0.35f);
  // Both kinds of source are told to take up the new stored value through their own call.
  fighter->GetComponent<AudioSourceSFX>()->UpdateVolume();
  MasterSFXPlayer::_player->ChangeSFXVolume();
  EXPECT_FLOAT_EQ(source->volume, 0.35f);
  EXPECT_FLOAT_EQ(sfxSource->volume, 0.35f);
}

TEST_F(ShellTest, ASecondKeptPlayerRemovesItself) {
  auto* first = engine::GameObject::Create("P1")->AddComponent<MasterSFXPlayer>();
  // The object is expected to be destroyed during the frame. The Ref then tests false, where a
  // plain pointer would dangle.
  engine::Ref<engine::GameObject> second(engine::GameObject::Create("P2"));
  second->AddComponent<MasterSFXPlayer>();
  Frame();
  EXPECT_EQ(MasterSFXPlayer::_player, first);
  EXPECT_FALSE(second);
}

}  // namespace
