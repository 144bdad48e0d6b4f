// What the player hears: every sound the audio layer hands to its back end, recorded on the way, while a
// campaign level is played through its events (shots of every weapon, hits and deaths of every kind,
// pick-ups, level-up and the perk choice, the mech, a wave, the level's start, win and loss) and while the
// intro and the menus are walked. An event that plays nothing fails, and so does a sound that does not load.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "actors/behaviors/BehaviorServices.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "cv/Audio.h"
#include "cv/Clock.h"
#include "cv/SoundImplementation.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "rules/director/MechManager.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "rules/progress/UnlockManager.h"
#include "world/Stage.h"

using programtest::ProgramRun;

namespace
{
// The back end as the program made it, with every sound it is asked to start noted by name.
//
// The run goes faster than a display would pace it (its frames are drawn thin, on the shell's fixed clock),
// while the audio layer starts the same sound at most once in 25 ms of the wall clock (the clock a player
// hears by): two pick-ups a few game frames apart would lose the second one's sound. While the recorder is
// in, the wall clock gains a 60 Hz display's frame for every frame (the back end's update), so sounds are
// as far apart as for a player at least. The clock stays so after the recorder is out: the clock holds still
// rather than go back, until the real one caught up.
class RecordingSoundImplementation : public SoundImplementation
{
    static inline std::atomic<int64_t> s_frames{0};
    static double PacedWallClock()
    {
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        return (double)now.tv_sec + (double)now.tv_nsec * 1e-9 + (double)s_frames.load() / 60.0;
    }

  public:
    SoundImplementation* inner = nullptr;
    std::vector<std::string> played;

    const char* GetName() override { return inner->GetName(); }
    const char* GetPreferredFileExtension() override { return inner->GetPreferredFileExtension(); }
    bool Initialize(void* state, const cv_parameters_t* parameters) override
    {
        return inner->Initialize(state, parameters);
    }
    bool Reinitialize(void* state, const cv_parameters_t* parameters) override
    {
        return inner->Reinitialize(state, parameters);
    }
    void Shutdown() override { inner->Shutdown(); }
    bool LoadSound(cv_sound_t* sound, cv_sound_data_t* data, const char* file) override
    {
        return inner->LoadSound(sound, data, file);
    }
    void FreeSound(cv_sound_t* sound) override { inner->FreeSound(sound); }
    void SetSoundEffectVolume(float volume) override { inner->SetSoundEffectVolume(volume); }
    int64_t PlaySound(cv_sound_t* sound, float volume, float pan, float frequency) override
    {
        played.push_back(sound != nullptr && sound->name != nullptr ? sound->name : "");
        return inner->PlaySound(sound, volume, pan, frequency);
    }
    void StopChannel(int64_t channel) override { inner->StopChannel(channel); }
    void SetChannelPan(int64_t channel, float pan) override { inner->SetChannelPan(channel, pan); }
    void SetChannelVolume(int64_t channel, float volume) override
    {
        inner->SetChannelVolume(channel, volume);
    }
    void PauseChannel(int64_t channel, bool paused) override { inner->PauseChannel(channel, paused); }
    void SetChannelLooping(int64_t channel, bool looping) override
    {
        inner->SetChannelLooping(channel, looping);
    }
    void SetChannelFrequency(int64_t channel, float multiplier) override
    {
        inner->SetChannelFrequency(channel, multiplier);
    }
    bool IsChannelPlaying(int64_t channel) override { return inner->IsChannelPlaying(channel); }
    void PlayMusic(cv_sound_t* sound, float volume) override { inner->PlayMusic(sound, volume); }
    void StopMusic() override { inner->StopMusic(); }
    void PauseMusic(bool paused) override { inner->PauseMusic(paused); }
    void SetMusicVolume(float volume) override { inner->SetMusicVolume(volume); }
    void PreUpdate() override { inner->PreUpdate(); }
    void Update() override
    {
        s_frames.fetch_add(1);
        inner->Update();
    }

    // Installed behind the audio sub-table without clearing its channels; undone before the engine stops.
    void Install()
    {
        cv_audio_state_t* state = CVI_GetAudioState();
        if (inner == nullptr && state->sound_implementation != nullptr)
        {
            inner = state->sound_implementation;
            state->sound_implementation = this;
            CVI_SetWallClock(PacedWallClock);
        }
    }
    void Uninstall()
    {
        cv_audio_state_t* state = CVI_GetAudioState();
        if (inner != nullptr && state->sound_implementation == this)
        {
            state->sound_implementation = inner;
        }
    }
    size_t Count(const std::string& name, size_t from = 0) const
    {
        return (size_t)std::count(played.begin() + (long)std::min(from, played.size()), played.end(), name);
    }
};

RecordingSoundImplementation* Recorder()
{
    static RecordingSoundImplementation recorder;
    return &recorder;
}

// Named sounds that the program asked for and that have no data: their files are missing or unreadable.
std::vector<std::string> SoundsThatDidNotLoad()
{
    std::vector<std::string> missing;
    cv_sound_t* table = CVI_GetSoundTable();
    for (int i = 0; i < CVI_GetSoundTableUsedCount(); ++i)
    {
        const cv_sound_t& sound = table[i];
        if (sound.name != nullptr && sound.name[0] != '!' && sound.name[0] != 0 &&
            sound.reference_count > 0 && sound.data == nullptr)
        {
            missing.push_back(sound.name);
        }
    }
    return missing;
}

// The audio layer's complaints in the run's log: files it could not load, references released too often.
std::vector<std::string> SoundProblems(const ProgramRun& run)
{
    std::vector<std::string> problems;
    for (const std::string& line : run.LogLines())
    {
        if (line.find("Failed to load sound") != std::string::npos ||
            line.find("reference count less than zero") != std::string::npos ||
            line.find("too many times") != std::string::npos)
        {
            problems.push_back(line);
        }
    }
    return problems;
}

std::string Join(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& name : names)
    {
        out += (out.empty() ? "" : ", ") + name;
    }
    return out;
}

SOActor* Create(Stage* stage, const char* type, const Vector3& at, float angle = 0.0f)
{
    ActorType* found = ActorTypeRegistry::Global().GetActorType(type, true);
    return found != nullptr ? SOActor_From(stage->CreateActor(found, at, false, angle)) : nullptr;
}

void ClearOtherMonsters(SOActor* hero, SOActor* keep)
{
    Stage* stage = hero->stage;
    StageObject** found = stage->AcquireQueryBuffer();
    const Vector3 at = hero->transform.worldPosition;
    int count =
        stage->QueryActorsInRadiusNotInFriendGroup(found, &hero->GetFriendGroup(), at.x, at.y, 900.0f);
    std::vector<SOActor*> others;
    for (int i = 0; i < count; ++i)
    {
        SOActor* actor = SOActor_From(found[i]);
        if (actor != nullptr && actor != keep && actor->IsAlive() &&
            actor->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE))
        {
            others.push_back(actor);
        }
    }
    for (SOActor* actor : others)
    {
        stage->DeleteStageObject(actor);
    }
}

bool InMenus()
{
    std::string top = ProgramRun::TopScreenName();
    return top == "MainMenu" || top == "Intro";
}

// One step of the level's script: what it does, the sound it must make heard, and how many frames it may
// take.
struct Event
{
    const char* what;
    const char* sound;
};
} // namespace

// Chapter 2's second level: waves, the mech and the wave spawners are all there.
TEST(ProgramSounds, EveryEventOfALevelPlaysItsSound)
{
    ProgramRun run;
    RecordingSoundImplementation* recorder = Recorder();
    // The kinds that take the hero's shots: each must sound its hit and its death.
    struct Target
    {
        const char* type;
        const char* kind;
        const char* hit;
    };
    const std::vector<Target> targets = {{"actors/monsters/dagon.xml", "dagon", "dagon"},
                                         {"actors/monsters/crab.xml", "crab", "crab"},
                                         {"actors/monsters/cultist.xml", "cultist", "cultist"},
                                         {"actors/monsters/giant-tentacle.xml", "tentacle", "tentacle"},
                                         {"actors/monsters/piggy.xml", "piggy", "piggy"},
                                         {"actors/props/crystal-sprout.xml", "crystal", "crystal"},
                                         {"actors/props/cthulhu-statue.xml", "statue", "stone"}};
    // The weapons the hero can pick up, each fired after it is taken.
    const std::vector<std::pair<const char*, const char*>> weapons = {
        {"actors/weapons/shotgun.xml", "sfx/weapons/shotgun-loop"},
        {"actors/weapons/grenade-launcher.xml", "sfx/weapons/grenade-loop"},
        {"actors/weapons/death-ray-gun.xml", "sfx/weapons/death-ray-loop"}};
    std::map<std::string, bool> heard;
    auto note = [&](const std::string& event, bool ok) { heard[event] = heard[event] || ok; };
    enum Phase
    {
        MENUS,
        ARRIVE,
        SHOOT,
        WEAPONS,
        PICKUPS,
        LEVEL_UP,
        CHOOSE,
        DISMISS,
        MECH,
        WIN,
        DONE
    };
    Phase phase = MENUS;
    int phaseFrame = 0;
    int item = 0;
    size_t mark = 0;
    SOActor* target = nullptr;
    uint32_t serial = 0;
    Vector3 spot;
    Vector3 pointer;
    bool held = false;
    auto next = [&](Phase to)
    {
        phase = to;
        phaseFrame = 0;
        item = 0;
        mark = recorder->played.size();
    };
    run.Run(
        [&](int)
        {
            recorder->Install();
            ++phaseFrame;
            GameDirector& director = GameDirector::Get();
            if (phase == MENUS)
            {
                if (!InMenus())
                {
                    return true;
                }
                if (Profile* profile = ProfileManager::Get().GetActiveProfile())
                {
                    profile->SetValue("LEVEL_COMPLETED", "LEVEL_0_0", "completed", "1");
                }
                // What the world map's first visit grants a fresh profile: the default perks, those a perk
                // pick-up draws from (not the first win's mech: the hero plays on foot).
                UnlockManager::Get().UnlockUpTo(0);
                ProgramRun::StartCampaignLevel(1, 0);
                next(ARRIVE);
                return true;
            }
            SOActor* hero = ProgramRun::Hero();
            if (hero == nullptr || hero->stage == nullptr)
            {
                return phaseFrame < 3000;
            }
            Stage* stage = hero->stage;
            hero->properties.hitPoints = hero->properties.maxHitPoints;
            if (phase == ARRIVE)
            {
                // On the level's screen with the gun in hand.
                if (!ProgramRun::IsScreenInStack("Stage"))
                {
                    phaseFrame = 0;
                    return true;
                }
                if (phaseFrame < 240)
                {
                    return true;
                }
                next(SHOOT);
                return true;
            }
            if (phase == SHOOT || phase == WEAPONS)
            {
                const bool shooting = phase == SHOOT;
                const size_t count = shooting ? targets.size() : weapons.size();
                bool gone = target == nullptr || target->GetSerial() != serial || !target->IsAlive();
                if (target != nullptr && (gone || phaseFrame > 400))
                {
                    run.MouseUp(pointer.x, pointer.y);
                    held = false;
                    if (shooting)
                    {
                        std::string kind = targets[item].kind;
                        note("hit of a " + kind,
                             recorder->Count(std::string("sfx/hits/") + targets[item].hit, mark) > 0);
                        note("death of a " + kind, recorder->Count("sfx/deaths/" + kind, mark) > 0);
                    }
                    else
                    {
                        note(std::string("pick-up of ") + weapons[item].first,
                             recorder->Count("sfx/pickup", mark) > 0);
                        note(std::string("shot of ") + weapons[item].first,
                             recorder->Count(weapons[item].second, mark) > 0);
                    }
                    if (!gone)
                    {
                        stage->KillActor(target);
                    }
                    target = nullptr;
                    if (++item >= (int)count)
                    {
                        next(shooting ? WEAPONS : PICKUPS);
                    }
                    return true;
                }
                if (target == nullptr)
                {
                    phaseFrame = 0;
                    mark = recorder->played.size();
                    const Vector3 at = hero->transform.worldPosition;
                    spot = Vector3{at.x + 220.0f, at.y, at.z};
                    if (!shooting)
                    {
                        // Taken where the hero stands, then fired at a crab.
                        Create(stage, weapons[item].first, at);
                    }
                    target = Create(stage, shooting ? targets[item].type : "actors/monsters/crab.xml", spot,
                                    3.14159265f);
                    serial = target != nullptr ? target->GetSerial() : 0;
                    return target != nullptr;
                }
                ClearOtherMonsters(hero, target);
                // It stays put, idle, with a few shots' worth of hit points.
                target->timeScale = 0.0f;
                target->velocity = Vector3();
                stage->SetObjectPosition(target, spot);
                target->properties.hitPoints = std::min(target->properties.hitPoints, 40.0f);
                pointer = stage->WorldToScreen(target->bounds.center);
                run.MouseMove(pointer.x, pointer.y);
                if (!held && phaseFrame > (shooting ? 20 : 60))
                {
                    run.MouseDown(pointer.x, pointer.y);
                    held = true;
                }
                return true;
            }
            if (phase == PICKUPS)
            {
                // The perk pick-up is dropped as a broken statue drops it: with a perk drawn from the profile's
                // unlocked ones (a pick-up without a perk is not collected).
                const char* pickups[] = {"actors/pick-ups/crystal.xml", "actors/pick-ups/perk.xml"};
                if (phaseFrame == 1)
                {
                    const ActorBehaviorServices& behaviors = Actors_GetBehaviorServices();
                    if (item == 0)
                    {
                        Create(stage, pickups[item], hero->transform.worldPosition);
                    }
                    else if (behaviors.dropPerkPickup != nullptr)
                    {
                        behaviors.dropPerkPickup(true, hero->transform.worldPosition, behaviors.user);
                    }
                    return true;
                }
                if (phaseFrame < 120 && recorder->Count("sfx/pickup", mark) == 0)
                {
                    return true;
                }
                note(std::string("pick-up of ") + pickups[item], recorder->Count("sfx/pickup", mark) > 0);
                if (++item >= (int)(sizeof(pickups) / sizeof(pickups[0])))
                {
                    next(LEVEL_UP);
                    return true;
                }
                phaseFrame = 0;
                mark = recorder->played.size();
                return true;
            }
            if (phase == LEVEL_UP)
            {
                if (phaseFrame == 1)
                {
                    director.AddXP(director.GetExperience() + 5000.0f);
                }
                if (phaseFrame < 200 && recorder->Count("sfx/ui/level-up", mark) == 0)
                {
                    return true;
                }
                note("level-up", recorder->Count("sfx/ui/level-up", mark) > 0);
                director.OnLevelUpCommand();
                next(CHOOSE);
                return true;
            }
            if (phase == CHOOSE)
            {
                if (ProgramRun::TopScreenName() != "ChooseGadget" || !ProgramRun::TopScreenReady())
                {
                    if (phaseFrame < 300)
                    {
                        return true;
                    }
                }
                else if (item == 0)
                {
                    // The first offer's button clicked, as a player takes it.
                    float x = 0.0f;
                    float y = 0.0f;
                    if (!ProgramRun::FindTopComp("SelectGadget_1", &x, &y))
                    {
                        // A fresh profile's pool may offer nothing yet; one of the shipped perks is offered.
                        GetScreenManager().SendScreenMessage(GetScreenManager().PeekScreen(0), "gadgets",
                                                             "sharp_rounds");
                    }
                    else
                    {
                        run.MouseMove(x, y);
                        run.MouseDown(x, y);
                        run.MouseUp(x, y);
                        item = 1;
                    }
                    return true;
                }
                if (phaseFrame < 300 && recorder->Count("sfx/ui/perk-choose", mark) == 0)
                {
                    return true;
                }
                note("perk choice", recorder->Count("sfx/ui/perk-choose", mark) > 0);
                next(DISMISS);
                return true;
            }
            if (phase == DISMISS)
            {
                // The other level-ups' offers put aside with the back key, back to the fight.
                if (phaseFrame < 600 && ProgramRun::TopScreenName() != "Stage")
                {
                    if (phaseFrame % 30 == 0 && ProgramRun::TopScreenReady())
                    {
                        run.KeyDown(SDLK_ESCAPE);
                        run.KeyUp(SDLK_ESCAPE);
                    }
                    return true;
                }
                next(MECH);
                return true;
            }
            if (phase == MECH)
            {
                MechManager& mech = director.GetMechManager();
                if (phaseFrame == 1)
                {
                    mech.SetEnergy(false, mech.GetMaxEnergy());
                    mech.Mount(0, true);
                    return true;
                }
                if (phaseFrame == 60)
                {
                    note("mech mount", recorder->Count("sfx/mech/mech-powerup", mark) > 0);
                    pointer = Vector3{900.0f, 360.0f, 0.0f};
                    run.MouseMove(pointer.x, pointer.y);
                    run.MouseDown(pointer.x, pointer.y);
                }
                if (phaseFrame == 120)
                {
                    run.MouseUp(pointer.x, pointer.y);
                    note("mech gun shot", recorder->Count("sfx/weapons/minigun-loop", mark) > 0 &&
                                              recorder->Count("sfx/weapons/minigun-loop-r", mark) > 0);
                    mech.Eject();
                }
                if (phaseFrame == 180)
                {
                    note("mech dismount", recorder->Count("sfx/mech/mech-unmount", mark) > 0);
                    next(WIN);
                }
                return true;
            }
            if (phase == WIN)
            {
                if (phaseFrame == 1)
                {
                    director.CompleteLevel();
                }
                if (phaseFrame < 120 && recorder->Count("sfx/ui/level-won", mark) == 0)
                {
                    return true;
                }
                note("level won", recorder->Count("sfx/ui/level-won", mark) > 0);
                next(DONE);
            }
            recorder->Uninstall();
            return false;
        },
        30000);
    recorder->Uninstall();
    ASSERT_EQ(phase, DONE) << "the level's script did not reach its end";
    note("level start", recorder->Count("sfx/big_hit") > 0);
    note("wave start", recorder->Count("sfx/ui/wave-start") > 0);
    note("shot of the blaster", recorder->Count("sfx/weapons/blaster-loop") > 0);
    std::vector<std::string> silent;
    for (const auto& [event, ok] : heard)
    {
        if (!ok)
        {
            silent.push_back(event);
        }
    }
    EXPECT_EQ(Join(silent), "") << "events that played nothing; played: " << Join(recorder->played);
    EXPECT_EQ(Join(SoundsThatDidNotLoad()), "");
    EXPECT_EQ(Join(SoundProblems(run)), "");
}

// The hero struck by a monster, then felled: his hit and death sounds and the lost level's.
TEST(ProgramSounds, TheHerosHitsDeathAndTheLostLevelPlayTheirSounds)
{
    ProgramRun run;
    RecordingSoundImplementation* recorder = Recorder();
    bool started = false;
    int inLevel = 0;
    size_t mark = 0;
    SOActor* dagon = nullptr;
    bool felled = false;
    int after = 0;
    run.Run(
        [&](int)
        {
            recorder->Install();
            if (!started)
            {
                if (!InMenus())
                {
                    return true;
                }
                if (Profile* profile = ProfileManager::Get().GetActiveProfile())
                {
                    profile->SetValue("LEVEL_COMPLETED", "LEVEL_0_0", "completed", "1");
                }
                ProgramRun::StartCampaignLevel(1, 0);
                started = true;
                return true;
            }
            SOActor* hero = ProgramRun::Hero();
            if (hero == nullptr || hero->stage == nullptr || !ProgramRun::IsScreenInStack("Stage"))
            {
                return true;
            }
            Stage* stage = hero->stage;
            if (++inLevel < 120)
            {
                return true;
            }
            if (!felled)
            {
                // One dagon beside him, free to strike; he lives until it has.
                ClearOtherMonsters(hero, dagon);
                hero->properties.hitPoints = hero->properties.maxHitPoints;
                if (dagon == nullptr)
                {
                    const Vector3 at = hero->transform.worldPosition;
                    dagon = Create(stage, "actors/monsters/dagon.xml", Vector3{at.x + 30.0f, at.y, at.z},
                                   3.14159265f);
                    mark = recorder->played.size();
                    return dagon != nullptr;
                }
                if (recorder->Count("sfx/hits/hero", mark) == 0 && inLevel < 1200)
                {
                    return true;
                }
                mark = recorder->played.size();
                stage->KillActor(hero);
                felled = true;
                return true;
            }
            return ++after < 240;
        },
        20000);
    recorder->Uninstall();
    ASSERT_TRUE(felled) << "the level was not reached";
    EXPECT_GT(recorder->Count("sfx/hits/hero"), 0u) << "the dagon's blows on the hero are silent";
    EXPECT_GT(recorder->Count("sfx/deaths/hero", mark), 0u) << "the hero's death is silent";
    EXPECT_GT(recorder->Count("sfx/thumps", mark), 0u) << "the lost level is silent";
    EXPECT_EQ(Join(SoundsThatDidNotLoad()), "");
    EXPECT_EQ(Join(SoundProblems(run)), "");
}

// A first start: the intro's scenes, then the main menu's hover, press, release and the back key.
TEST(ProgramSounds, TheIntroAndTheMenusPlayTheirSounds)
{
    ProgramRun run;
    RecordingSoundImplementation* recorder = Recorder();
    enum Phase
    {
        INTRO,
        MENU,
        HOVER,
        CLICK,
        BACK,
        DONE
    };
    Phase phase = INTRO;
    int phaseFrame = 0;
    size_t hoverMark = 0, clickMark = 0, backMark = 0;
    float x = 0.0f, y = 0.0f;
    bool introShown = false;
    run.Run(
        [&](int)
        {
            recorder->Install();
            ++phaseFrame;
            std::string top = ProgramRun::TopScreenName();
            if (phase == INTRO)
            {
                introShown = introShown || top == "Intro" || top == "QuillonGameIntro";
                // Watched until a scene has sounded, then skipped with Esc as a player may.
                if (recorder->Count("sfx/intro/swell") > 0 && (top == "Intro" || top == "QuillonGameIntro") &&
                    phaseFrame % 30 == 0)
                {
                    run.KeyDown(SDLK_ESCAPE);
                    run.KeyUp(SDLK_ESCAPE);
                }
                if (top == "MainMenu")
                {
                    phase = MENU;
                    phaseFrame = 0;
                }
                return phaseFrame < 6000;
            }
            if (phase == MENU)
            {
                Screen* screen = GetScreenManager().PeekScreen(0);
                if (top != "MainMenu" || screen == nullptr || screen->alpha < 1.0f ||
                    !ProgramRun::TopScreenReady() || !ProgramRun::FindTopComp("Options", &x, &y) ||
                    phaseFrame < 30)
                {
                    return phaseFrame < 3000;
                }
                // From a bare corner onto another button, then onto Options.
                float px = 0.0f, py = 0.0f;
                run.MouseMove(20.0f, 20.0f);
                if (ProgramRun::FindTopComp("Play", &px, &py))
                {
                    run.MouseMove(px, py);
                }
                hoverMark = recorder->played.size();
                phase = HOVER;
                phaseFrame = 0;
                return true;
            }
            if (phase == HOVER)
            {
                if (phaseFrame == 20)
                {
                    run.MouseMove(x, y);
                }
                if (phaseFrame < 60)
                {
                    return true;
                }
                clickMark = recorder->played.size();
                run.MouseDown(x, y);
                run.MouseUp(x, y);
                phase = CLICK;
                phaseFrame = 0;
                return true;
            }
            if (phase == CLICK)
            {
                if (phaseFrame < 90)
                {
                    return true;
                }
                backMark = recorder->played.size();
                run.KeyDown(SDLK_ESCAPE);
                run.KeyUp(SDLK_ESCAPE);
                phase = BACK;
                phaseFrame = 0;
                return true;
            }
            if (phase == BACK && phaseFrame < 60)
            {
                return true;
            }
            phase = DONE;
            recorder->Uninstall();
            return false;
        },
        12000);
    recorder->Uninstall();
    ASSERT_TRUE(introShown) << "the first start showed no intro";
    ASSERT_EQ(phase, DONE) << "the menu walk did not reach its end; played: " << Join(recorder->played);
    EXPECT_GT(recorder->Count("sfx/intro/swell") + recorder->Count("sfx/intro/boom"), 0u) << "a silent intro";
    EXPECT_GT(recorder->Count("sfx/ui/hover", hoverMark), 0u) << "hovering a button is silent";
    EXPECT_GT(recorder->Count("sfx/ui/click", clickMark), 0u) << "pressing a button is silent";
    EXPECT_GT(recorder->Count("sfx/ui/release", clickMark), 0u) << "releasing a button is silent";
    EXPECT_GT(recorder->Count("sfx/ui/back", backMark), 0u) << "the back key is silent";
    EXPECT_EQ(Join(SoundsThatDidNotLoad()), "");
    EXPECT_EQ(Join(SoundProblems(run)), "");
}
