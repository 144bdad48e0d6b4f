// The survival mode: an endless chain of pulse waves, the difficulty raised after each, crystals on the
// markers while the meta perk "crystal_collector" is active, and the experience total shown as the score.
#include "rules/modes/SurvivalMode.h"

#include <cstdlib>

#include "ModeSupport.h"
#include "cv/Core.h"
#include "framework/FrameworkApi.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/MetaGame.h"
#include "ui/UIComp.h"
#include "ui/UICompTextbox.h"
#include "world/Stage.h"
#include "cv/UnsetHook.h"

// The queued waves belong to the mode, so they go with it.
SurvivalMode::~SurvivalMode()
{
    DeleteWaves();
}

// Each wave is freed before the array is emptied. An empty queue is fine, so Start can call this
// on a first run as well as on a restart.
void SurvivalMode::DeleteWaves()
{
    for (SummoningWave* wave : waves)
    {
        delete wave;
    }
    waves.Empty();
}

void SurvivalMode::Start()
{
    rating = 20.0f;
    DeleteWaves();
    waves.Add(new PulseSummoningWave(2000, 2.0f));
    difficulty = 1.0f;
    waveTime = 6.0f;
}

// Works on the front of the queue only. Crystals are timed even with no wave queued. At
// kWaveFreezeEnemies or more living enemies the wave is not advanced, but one that has already
// finished is still replaced. OnWaveFinished deletes that wave, so the pointer must not be used
// after it.
void SurvivalMode::Update(float dt)
{
    if (waves.Count() == 0)
    {
        UpdateCrystals(dt);
        return;
    }
    SummoningWave* wave = waves[0];
    UpdateCrystals(dt);
    if (GameDirector::Get().GetNumberOfLivingEnemies() < kWaveFreezeEnemies)
    {
        wave->Update(dt);
    }
    if (wave->IsFinished())
    {
        OnWaveFinished();
    }
}

void SurvivalMode::OnWaveFinished()
{
    // The steps build on one another: 0.15 up to 10, 0.3 beyond, 0.6 past 30 and 1.2 past 60. From
    // 60, d goes through 60.15, 60.3 and 60.6 and ends at 61.2.
    float d = difficulty + 0.15f;
    if (d > 10.0f)
    {
        d = difficulty + 0.3f;
    }
    if (d > 30.0f)
    {
        d += 0.3f;
    }
    if (d > 60.0f)
    {
        d += 0.6f;
    }
    difficulty = d;
    // The campaign recomputes the monsters' modifiers and rebuilds the difficulty perk from them.
    MetaGame::Get().SetDifficultyPosition(difficulty);
    CV_Core_Log(CV_LOG_INFO, "Survival difficulty %2.f", difficulty);

    delete waves[0];
    waves.RemoveAt(0);

    // From 20 the rating runs 24, 28, 33 and so on, cut to a whole number per wave, and passes 400
    // on the 18th finished wave. The reset then sets it to 60, waveTime falls from 6 to 4, and the
    // wave queued is (60, 12). Once waveTime is down to 1 no reset follows and the rating stays at
    // 400.
    rating *= 1.2f;
    bool reset = false;
    if (rating > 400.0f && waveTime > 1.0f)
    {
        rating = 60.0f;
        difficulty += 1.0f;
        waveTime = (float)((double)waveTime * 2.0 / 3.0);
        reset = true;
    }
    int whole = (int)rating;
    rating = (float)(whole < 400 ? whole : 400);
    if (waveTime < 1.0f)
    {
        waveTime = 1.0f;
    }
    if (reset)
    {
        waves.Add(new PulseSummoningWave((int32_t)rating, 3.0f * waveTime));
    }
    else
    {
        waves.Add(new PulseSummoningWave(600, waveTime));
    }
}

void SurvivalMode::UpdateCrystals(float dt)
{
    crystalTimer += dt;
    if (crystalTimer < crystalInterval)
    {
        return;
    }
    // Subtracting keeps the overshoot for the next interval. It happens before the perk check, so
    // no backlog builds up while the perk is off.
    crystalTimer -= crystalInterval;
    GameDirector& director = GameDirector::Get();
    DirectorServices& services = director.Services();
    if (!CV_HookSet(services.IsMetaPerkActive, "DirectorServices.IsMetaPerkActive") ||
        !services.IsMetaPerkActive("crystal_collector"))
    {
        return;
    }
    Stage* stage = director.GetStage();
    static StageObject* free[2048];
    int count = modes::CollectFreeMarkers(stage, "crystal_spawn", "crystal", free, 2048);
    // Also keeps the modulo below from dividing by zero.
    if (count == 0)
    {
        return;
    }
    StageObject* marker = free[rand() % count];
    const char* type = (float)rand() / 2147483647.0f > 0.95f ? "actors/props/crystal-sprout-green.xml"
                                                             : "actors/props/crystal-sprout.xml";
    modes::PlaceCrystalAtMarker(stage, marker, type);
}

void SurvivalMode::UpdateHUD()
{
    GameDirector& director = GameDirector::Get();
    cv_program_t* program = Framework_GetProgram();
    if (program != nullptr && program->parameters.developer_mode &&
        CV_HookSet(director.HudHooks().DrawDeveloperText, "DirectorHudHooks.DrawDeveloperText"))
    {
        String text =
            String::Format("Rating %.1f\nDifficulty %.1f\nWave Time %.1f", rating, difficulty, waveTime);
        director.HudHooks().DrawDeveloperText(text.CStr(), 0.0f, 125.0f);
    }
    if (!modes::HasStageScreen())
    {
        return;
    }
    modes::SetStageCompVisible("progress_bar", false);
    modes::SetStageCompVisible("monsters_left", false);
    modes::SetStageCompVisible("boss_bar", false);
    if (UICompTextbox* score = modes::StageTextbox("survival_score"))
    {
        score->SetVisible(true);
        String text = modes::FormatTranslated("%.0f pts", director.GetExperience());
        // The text goes through "%s" so that a percent sign in it is not read as a format.
        score->SetText("%s", text.CStr());
    }
}
