// The campaign's later levels on the shipped files: their waves bring more than one kind of monster, the
// giant tentacle arrives by itself and moves near the hero on the first arena, and a level whose roster holds
// the tentacle is won once its waves have been beaten.
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "cv/File.h"
#include "PlayedLevelTestSupport.h"

using namespace playedlevel;

namespace
{
const char* const kTentacle = "actors/monsters/giant-tentacle.xml";

bool IsMonster(SOActor* actor)
{
    return actor != nullptr && actor->type != nullptr &&
           strstr(actor->type->name.CStr(), "monsters/") != nullptr;
}

int CountOfType(Stage& stage, const char* type)
{
    int count = 0;
    for (int i = 0; i < stage.GetNumberOfActors(); ++i)
    {
        SOActor* actor = SOActor_From(stage.GetActorByIndex(i));
        if (actor != nullptr && actor->IsLive() && actor->IsAlive() && actor->type != nullptr &&
            actor->type->name.Equals(type))
        {
            ++count;
        }
    }
    return count;
}

class MixedWavesLevelRunTest : public PlayedLevelFixture
{
  protected:
    // A campaign level as the world map starts it: its chapter file, its stage and its waves.
    SOActor* StartCampaignLevel(int chapter, int level)
    {
        GetSquirrelManager().Init();
        RegisterStageScriptAPI(&GetSquirrelManager());
        RegisterGameScriptAPI(&GetSquirrelManager());
        StartLayers(&services);
        MetaGame& meta = MetaGame::Get();
        meta.SetChapter(chapter);
        meta.StartLevel(level);
        const LevelDefinition& definition = meta.GetLevel(level);
        stageFile = definition.stage.CStr();
        game.LoadLevel(definition.stage.CStr());
        SOActor* hero = HeroOnGamepad();
        ThePad() = Pad();
        InstallPadInput();
        return hero;
    }

    // Plays the level with the test as a good player's hand: the hero does not fall and every monster is
    // beaten a second after it appears. Counts the monsters of each kind that came.
    int PlayCampaignLevel(int chapter, int level, int kindsWanted, bool tentacleLevel)
    {
        SOActor* hero = StartCampaignLevel(chapter, level);
        if (hero == nullptr)
        {
            return 90;
        }
        bool rosterHasTentacle = false;
        for (const MonsterEntry& entry : MetaGame::Get().GetLevel(level).monsters)
        {
            rosterHasTentacle = rosterHasTentacle || entry.actorType.Equals(kTentacle);
        }
        if (rosterHasTentacle != tentacleLevel)
        {
            Fail("the level's monsters %s the giant tentacle", rosterHasTentacle ? "hold" : "lack");
        }
        // The chapters move between the arenas: the level plays on its own stage, whichever it is.
        if (stageFile.rfind("stages/", 0) != 0 || !CV_File_FileExists(stageFile.c_str()))
        {
            Fail("the level plays on %s, which is no shipped arena", stageFile.c_str());
        }
        GameDirector& director = GameDirector::Get();
        const float health = hero->properties.hitPoints;
        const int selfDestruct = CommandWordTable::Global().FindIndex("self_destruct");
        // Pooled objects come back for new monsters: one is known by its place and its serial.
        std::map<std::pair<StageObject*, uint32_t>, int> seen;
        std::map<std::string, int> kinds;
        int frames = 0;
        for (; frames < 6000 && !director.GetLevelState().won && !director.GetLevelState().lost; ++frames)
        {
            Run(1);
            hero->properties.hitPoints = health;
            for (int i = 0; i < stage.GetNumberOfActors(); ++i)
            {
                SOActor* actor = SOActor_From(stage.GetActorByIndex(i));
                if (!IsMonster(actor) || !actor->IsLive() || actor->properties.hitPoints <= 0.0f)
                {
                    continue;
                }
                int& age = seen[{actor, actor->GetSerial()}];
                if (age == 0)
                {
                    kinds[actor->type->name.CStr()]++;
                }
                if (++age == 30)
                {
                    stage.SendCommand(actor, selfDestruct);
                }
            }
        }
        const LevelState& state = director.GetLevelState();
        std::string met;
        for (const auto& [kind, count] : kinds)
        {
            met += " " + kind + " x" + std::to_string(count);
        }
        fprintf(stderr, "chapter %d level %d:%s; %d killed, won %d after %d frames\n", chapter, level + 1,
                met.c_str(), state.enemiesKilled, state.won ? 1 : 0, frames);
        if ((int)kinds.size() < kindsWanted)
        {
            Fail("the waves bring %d kinds of monster, not %d:%s", (int)kinds.size(), kindsWanted,
                 met.c_str());
        }
        Check(state.won, "the level is won once its waves are beaten");
        return Result();
    }

    // On the first arena a giant tentacle, told to move, comes up near the hero on open ground, and on a
    // harder level one comes by itself.
    int TentacleOnTheFirstArena()
    {
        SOActor* hero = StartLevel(true, "stages/eldritch-land.xml");
        if (hero == nullptr)
        {
            return 90;
        }
        SOActor* tentacle = Spawn(kTentacle, Beside(-400.0f, 0.0f));
        if (tentacle != nullptr)
        {
            const Vector3 before = tentacle->transform.worldPosition;
            // A relocation tries five random spots and may miss them all: told again, it comes.
            float distance = Distance(before, hero->transform.worldPosition);
            bool moved = false;
            for (int attempt = 0; attempt < 16 && !moved; ++attempt)
            {
                Run(2);
                stage.SendCommand(tentacle, CommandWordTable::Global().FindIndex("relocate"));
                Run(2);
                moved = Distance(tentacle->transform.worldPosition, before) > 1.0f;
                distance = Distance(tentacle->transform.worldPosition, hero->transform.worldPosition);
            }
            if (!moved || !(distance >= 59.0f && distance <= 601.0f))
            {
                Fail("the tentacle told to move %s, %g from the hero", moved ? "moved" : "stays", distance);
            }
            stage.KillActor(tentacle);
            Run(30);
        }
        const int before = CountOfType(stage, kTentacle);
        GameDirector::Get().GetLevelParameters().difficulty = 2;
        GameDirector::Get().GetLevelState().nextTentacleTime = 0;
        Run(600, [&] { return CountOfType(stage, kTentacle) > before; });
        if (CountOfType(stage, kTentacle) <= before)
        {
            Fail("no giant tentacle comes in twenty seconds at difficulty 2 (stage clock %d ms)",
                 (int)stage.GetTime());
        }
        return Result();
    }

    std::string stageFile;
};
} // namespace

// The tentacle is a rare pick: a level of it meets a few or, now and then, none; the other three always come.
TEST_F(MixedWavesLevelRunTest, TheFinalLevelsWavesBringTheKindsOfMonsterAndAreBeaten)
{
    PLAYED_LEVEL_RUN(PlayCampaignLevel(4, 0, 3, true));
}

TEST_F(MixedWavesLevelRunTest, AChapterTwoLevelsWavesBringMoreThanDagons)
{
    PLAYED_LEVEL_RUN(PlayCampaignLevel(2, 8, 3, false));
}

TEST_F(MixedWavesLevelRunTest, TheGiantTentacleArrivesAndMovesOnTheFirstArena)
{
    PLAYED_LEVEL_RUN(TentacleOnTheFirstArena());
}
