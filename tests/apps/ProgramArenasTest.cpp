// The campaign's arenas of their own, as a player reaches them: the level loads its arena, whose decals lie
// on the ground, whose particle emitters drift their particles and whose ambient loop plays from the start.
#include <gtest/gtest.h>

#include <string>

#include "ProgramRun.h"
#include "actors/core/SOActor.h"
#include "cv/Audio.h"
#include "content/ParticleSystem.h"
#include "world/SODecal.h"
#include "world/SOParticleEmitter.h"
#include "world/SOSoundSource.h"
#include "world/Stage.h"

using programtest::ProgramRun;

namespace
{
// Each row of kArenas becomes one run of the parameterised test, which steers the program from a
// per-frame callback. The callback waits for a menu, starts the level, counts frames once the hero
// stands on a stage, then has Look copy its findings into a Seen. The expectations read that copy
// after Run has returned, so they touch no stage object.
struct ArenaCase
{
    const char* test;
    int chapter; // as the world map counts them: 0 is the tutorial
    int level;   // from 0
    const char* name;
    const char* ambience;
};

// Levels count from 0, so {1, 6} is the seventh level of chapter 1.
const ArenaCase kArenas[] = {
    {"FrostHollow", 1, 6, "Frost Hollow", "sfx/ambience/wind"},
    {"DrownedShrine", 2, 3, "Drowned Shrine", "sfx/ambience/drips"},
    {"EmberForge", 3, 6, "Ember Forge", "sfx/ambience/forge"},
    {"BoneField", 2, 7, "Bone Field", "sfx/ambience/hollow"},
};

class ProgramArenas : public testing::TestWithParam<ArenaCase>
{
};

struct Seen
{
    std::string stage;
    int decals = 0;
    int decalsWithPicture = 0;
    int emitters = 0;
    int emittersDrifting = 0;
    std::string sound;
    bool soundPlaying = false;
};

void Look(Stage* stage, Seen* seen)
{
    seen->stage = stage->name.CStr();
    seen->decals = stage->GetNumberOfObjectsOfKind(SO_KIND_DECAL);
    seen->decalsWithPicture = 0;
    for (int i = 0; i < seen->decals; ++i)
    {
        SODecal* decal = dynamic_cast<SODecal*>(stage->GetObjectOfKind(SO_KIND_DECAL, i));
        // A decal that fails the cast or has no bitmap adds 0 here but still counts in decals: one
        // bad decal of four gives 3 against 4, and the test fails.
        seen->decalsWithPicture += decal != nullptr && decal->bitmap != nullptr ? 1 : 0;
    }
    seen->emitters = stage->GetNumberOfObjectsOfKind(SO_KIND_PARTICLE_EMITTER);
    seen->emittersDrifting = 0;
    for (int i = 0; i < seen->emitters; ++i)
    {
        SOParticleEmitter* emitter =
            dynamic_cast<SOParticleEmitter*>(stage->GetObjectOfKind(SO_KIND_PARTICLE_EMITTER, i));
        seen->emittersDrifting += emitter != nullptr && emitter->GetParticleSystem().GetLiveCount() > 0 ? 1 : 0;
    }
    seen->sound.clear();
    seen->soundPlaying = false;
    // Sources without a named sound are skipped. If several have one, the last wins, and both
    // fields then describe that same source.
    for (int i = 0; i < stage->GetNumberOfObjectsOfKind(SO_KIND_SOUND_SOURCE); ++i)
    {
        SOSoundSource* source = dynamic_cast<SOSoundSource*>(stage->GetObjectOfKind(SO_KIND_SOUND_SOURCE, i));
        if (source != nullptr && source->GetSound() != nullptr && source->GetSound()->name != nullptr)
        {
            seen->sound = source->GetSound()->name;
            // Being started is not enough: the channel must still hold this very sound, compared
            // by pointer.
            seen->soundPlaying = source->IsStarted() && source->GetChannel() != 0 &&
                                 CV_Audio_GetChannelSound(source->GetChannel()) == source->GetSound();
        }
    }
}
} // namespace

TEST_P(ProgramArenas, TheLevelPlaysOnItsArenaWithItsDecalsParticlesAndAmbientSound)
{
    const ArenaCase c = GetParam();
    ProgramRun run;
    Seen seen;
    bool started = false;
    int inLevel = 0;
    EXPECT_EQ(run.Run(
                  [&](int)
                  {
                      if (!started)
                      {
                          const std::string top = ProgramRun::TopScreenName();
                          if (top == "MainMenu" || top == "Intro")
                          {
                              ProgramRun::StartCampaignLevel(c.chapter, c.level);
                              started = true;
                          }
                          return true;
                      }
                      SOActor* hero = ProgramRun::Hero();
                      if (hero == nullptr || hero->stage == nullptr || !ProgramRun::IsScreenInStack("Stage"))
                      {
                          return true;
                      }
                      // Three seconds in: the emitters have drifted their first particles.
                      if (++inLevel < 180)
                      {
                          return true;
                      }
                      Look(hero->stage, &seen);
                      return false;
                  },
                  6000),
              0);
    // If the frame limit ends the run before Look is called, seen keeps its defaults and the empty
    // name fails here.
    EXPECT_EQ(seen.stage, c.name);
    // The minimum matters because the equality below would also hold for 0 of 0.
    EXPECT_GE(seen.decals, 3);
    EXPECT_EQ(seen.decalsWithPicture, seen.decals) << "a decal without its picture draws nothing";
    EXPECT_GE(seen.emitters, 3);
    EXPECT_EQ(seen.emittersDrifting, seen.emitters);
    EXPECT_EQ(seen.sound, c.ambience);
    EXPECT_TRUE(seen.soundPlaying) << "the ambient loop plays from the level's start";
}

// GoogleTest allows only letters, digits and underscores in these names, so the suffix comes from
// test, not from name with its spaces.
INSTANTIATE_TEST_SUITE_P(, ProgramArenas, testing::ValuesIn(kArenas),
                         [](const testing::TestParamInfo<ArenaCase>& info) { return std::string(info.param.test); });
