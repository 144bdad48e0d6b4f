// Helpers of the weapon tests: the stage fixture with the weapon fixture types, and recorded weapon sounds.
#pragma once

#include <cmath>
#include <cstdlib>
#include <vector>

#include "ActorTypeTestSupport.h"
#include "actors/weapons/WeaponSounds.h"
#include "cv/Audio.h"
#include "world/SpatialDatabase.h"

namespace weapontest
{
// What the weapon sound hooks were asked to do.
struct SoundLog
{
    // One request to play, kept even if it got no channel; channel is then 0.
    struct Play
    {
        cv_sound_t* sound;
        Vector3 position;
        int32_t category;
        SOActor* source;
        uint64_t channel;
    };
    std::vector<Play> plays;
    // Holds channels whose looping was switched on. Switching it off leaves no entry here.
    std::vector<uint64_t> looping;
    std::vector<std::pair<uint64_t, float>> stops;
    std::vector<std::pair<uint64_t, bool>> paused;
    std::vector<std::pair<uint64_t, float>> frequencies;
    // Goes up by one per sound that gets a channel, so a channel number identifies one play within
    // this log.
    uint64_t nextChannel = 100;
    // Sounds that get no channel.
    cv_sound_t* silent = nullptr;

    // Compares record addresses, not names, and includes plays that got no channel.
    int PlaysOf(const cv_sound_t* sound) const
    {
        int n = 0;
        for (const Play& play : plays)
        {
            n += play.sound == sound ? 1 : 0;
        }
        return n;
    }

    // Passes this log as the hooks' user pointer, so it has to live until the hooks are replaced;
    // the fixture does that in TearDown.
    void Install()
    {
        WeaponSoundHooks hooks;
        hooks.playAtPosition = [](Stage*, cv_sound_t* sound, const Vector3& position, int32_t category,
                                  SOActor* source, float, float, void* user) -> uint64_t
        {
            SoundLog* log = (SoundLog*)user;
            // The silent sound gets 0 and uses up no number: three plays with the silent one in
            // the middle get 100, 0 and 101. While silent is null, a null sound gets 0 as well.
            uint64_t channel = sound == log->silent ? 0 : log->nextChannel++;
            log->plays.push_back({sound, position, category, source, channel});
            return channel;
        };
        hooks.setChannelLooping = [](uint64_t channel, bool on, void* user)
        {
            if (on)
            {
                ((SoundLog*)user)->looping.push_back(channel);
            }
        };
        hooks.stopChannelWithFadeOut = [](uint64_t channel, float seconds, void* user) {
            ((SoundLog*)user)->stops.push_back({channel, seconds});
        };
        hooks.setChannelPaused = [](uint64_t channel, bool on, void* user) {
            ((SoundLog*)user)->paused.push_back({channel, on});
        };
        hooks.setChannelFrequency = [](uint64_t channel, float factor, void* user) {
            ((SoundLog*)user)->frequencies.push_back({channel, factor});
        };
        hooks.user = this;
        WeaponSounds_SetHooks(&hooks);
    }
};

// A sound record that only carries a name.
struct FakeSound
{
    explicit FakeSound(const char* name)
    {
        text = name;
        // The name points into this object's own text, so text has to be filled first and must not
        // change while the record is in use.
        sound.name = (char*)text.c_str();
    }
    // Lets a test write &fake where a cv_sound_t pointer is wanted. The address of the FakeSound
    // itself then needs std::addressof.
    cv_sound_t* operator&() { return &sound; }
    std::string text;
    cv_sound_t sound{};
};

class WeaponStageFixture : public actortest::ActorStageFixture
{
  protected:
    void SetUp() override
    {
        // The world's spatial index, so that the stage's line and ray tests find actors.
        SetStageServices(&spatial);
        ActorStageFixture::SetUp();
        // A fixed seed restarts rand at the same point for each test, so random spread does not
        // depend on which tests ran before.
        srand(1234);
        sounds.Install();
    }
    void TearDown() override
    {
        WeaponSounds_SetHooks(nullptr);
        ActorStageFixture::TearDown();
        SetStageServices(nullptr);
    }

    // The result can be null, so tests assert on it before using the actor.
    SOActor* Spawn(const char* path, const Vector3& position, float angle = 0.0f)
    {
        ActorType* type = Load(path);
        EXPECT_NE(type, nullptr);
        return SOActor_From(stage.CreateActor(type, position, false, angle));
    }
    // Looks at x and y alone and lies between -pi and pi. Two headings close to that seam can
    // differ by almost a full turn as numbers, so compare them through AngleDiff.
    static float Heading(const SOActor* actor) { return atan2f(actor->velocity.y, actor->velocity.x); }
    // Includes z, unlike Heading, so vertical motion counts toward the speed.
    static float Speed(const SOActor* actor)
    {
        const Vector3& v = actor->velocity;
        return sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
    }
    // The difference a - b in (-pi, pi].
    static float AngleDiff(float a, float b)
    {
        // fmodf leaves a value less than one turn from zero, so a single correction by a full turn
        // is enough. For a = 3 and b = -3 the remainder is 6, and taking off 6.283 gives -0.283.
        float d = fmodf(a - b, 6.2831853f);
        if (d > 3.14159265f)
        {
            d -= 6.2831853f;
        }
        if (d <= -3.14159265f)
        {
            d += 6.2831853f;
        }
        return d;
    }

    SoundLog sounds;
    SpatialDatabaseStageServices spatial;
};
} // namespace weapontest
