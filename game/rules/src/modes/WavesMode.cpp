// The waves mode of the campaign levels.
#include "rules/modes/WavesMode.h"
#include "rules/modes/SurvivalMode.h"
#include "cv/DataManager.h"

#include <cmath>
#include <cstdlib>

#include "ModeSupport.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "cv/Core.h"
#include "cv/MathUtil.h"
#include "cv/UnsetHook.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/MetaGame.h"
#include "ui/UIComp.h"
#include "ui/UICompSlider.h"
#include "ui/UICompTextbox.h"
#include "world/Stage.h"
#include "world/StageDefinition.h"

namespace
{
constexpr float kPi = 3.14159265358979f;

// An unset hook counts as no battery level.
bool IsBatteryLevel()
{
    DirectorServices& services = GameDirector::Get().Services();
    return CV_HookSet(services.IsBatteryLevel, "DirectorServices.IsBatteryLevel") &&
           services.IsBatteryLevel();
}

bool IsMetaPerkActive(const char* id)
{
    DirectorServices& services = GameDirector::Get().Services();
    return CV_HookSet(services.IsMetaPerkActive, "DirectorServices.IsMetaPerkActive") &&
           services.IsMetaPerkActive(id);
}

// Stage time in milliseconds, or 0 without a stage. The wave, statue and boss timers all compare
// against this clock.
int32_t StageClock()
{
    Stage* stage = GameDirector::Get().GetStage();
    return stage != nullptr ? (int32_t)stage->GetTime() : 0;
}
} // namespace

WavesMode::WavesMode() = default;

WavesMode::~WavesMode()
{
    DeleteWaves();
}

// The mode owns the queued waves, so any path that drops the queue has to come through here or
// delete the wave itself, as Update does for the front one.
void WavesMode::DeleteWaves()
{
    for (SummoningWave* wave : waves)
    {
        delete wave;
    }
    waves.Empty();
}

// Counts of one or less give 1.0, and more than four players are treated as four.
float WavesMode::PlayerFactor(int players)
{
    switch (players)
    {
    case 2:
        return 1.33f;
    case 3:
        return 1.66f;
    case 4:
        return 2.0f;
    default:
        return players > 4 ? 2.0f : 1.0f;
    }
}

// Planes other than 0 to 2 return the player factor unchanged. Two players on plane 1 get 1.33 *
// 1.6 = 2.128.
float WavesMode::MonsterFactor(float playerFactor, int plane)
{
    switch (plane)
    {
    case 0:
        return playerFactor * 1.25f;
    case 1:
        return playerFactor * 1.6f;
    case 2:
        return playerFactor * 2.0f;
    default:
        return playerFactor;
    }
}

// Queues the level's fixed programme of twelve waves, with power scaled by players and plane. The
// old queue is dropped before the tutorial check, so a tutorial level starts with no waves left
// from an earlier run.
void WavesMode::Start()
{
    lastWaveTime = 0;
    pause = 0.0f;
    bossTimerStart = 0;
    DeleteWaves();
    GameDirector& director = GameDirector::Get();
    const LevelParameters& parameters = director.GetLevelParameters();
    // A tutorial level has no waves of its own; its scripts may add some.
    if (parameters.tutorialLevel)
    {
        return;
    }
    float p = PlayerFactor(director.GetNumberOfPlayers());
    // More players shorten the waves: one player gets the full waveTimer, four players (factor
    // 2.0) get half of it.
    float pauseLength = parameters.waveTimer * (1.5f - 0.5f * p);
    float opening = IsMetaPerkActive("mech") ? 0.1f : 2.0f;
    int plane = MetaGame::Get().GetActiveDifficulty();
    float m = MonsterFactor(p, plane);
    auto add = [&](int base, float duration)
    { AddWave(new PulseSummoningWave((int32_t)truncf(m * (float)base), duration)); };
    for (int i = 0; i < 3; ++i)
    {
        add(20, opening);
    }
    add(40, pauseLength);
    add(60, pauseLength);
    add(80, pauseLength);
    add(100, 2.0f * pauseLength);
    for (int i = 0; i < 3; ++i)
    {
        add(100, pauseLength);
    }
    // The last two waves depend on the plane. Higher planes get more power in less time: half the
    // usual length on plane 1, a fifth from plane 2 on. Plane 3 has a base of 70 * 3 + 60 = 270.
    for (int i = 0; i < 2; ++i)
    {
        if (plane <= 0)
        {
            add(100, pauseLength);
        }
        else if (plane == 1)
        {
            add(130, 0.5f * pauseLength);
        }
        else
        {
            add(plane == 2 ? 200 : 70 * plane + 60, (float)(0.2 * (double)pauseLength));
        }
    }
    // The programme is not counted as added waves.
    peakWaves = 0;
}

// Takes ownership of the wave. The peak grows with it even when the queue has already shrunk, so a
// wave added late still adds its weight to UpdateProgress.
void WavesMode::AddWave(SummoningWave* wave)
{
    waves.Add(wave);
    peakWaves++;
}

// Reaches the running mode through the director and handles both modes that keep a wave queue. The
// wave is allocated only once a matching mode is known, so nothing leaks under another mode.
void WavesMode::AddPulseSummoningWave(int power, float length)
{
    GameDirector& director = GameDirector::Get();
    GameMode* mode = director.GetGameMode();
    // Written as a negated comparison so that a NaN length is refused too. Once the spawners are
    // stopped no wave may be added, since the level is then on its way to completion.
    if (mode == nullptr || power < 1 || !(length >= 0.0f) || director.GetSpawnQuota().IsStopped())
    {
        return;
    }
    if (WavesMode* waves = dynamic_cast<WavesMode*>(mode))
    {
        waves->AddWave(new PulseSummoningWave(power, length));
    }
    else if (SurvivalMode* survival = dynamic_cast<SurvivalMode*>(mode))
    {
        survival->AddWave(new PulseSummoningWave(power, length));
    }
}

// Advances only the front wave, and only when the pause is over, spawning is allowed and the boss
// is not dead. The queue is settled before the crystals and statues are placed, because both
// depend on how far it has got.
void WavesMode::Update(float dt)
{
    GameDirector& director = GameDirector::Get();
    LevelState& state = director.GetLevelState();
    const LevelParameters& parameters = director.GetLevelParameters();
    if (waves.Count() > peakWaves)
    {
        peakWaves = waves.Count();
    }
    // Kept for the HUD and the battery counter, so both follow the boss state seen in this update.
    bossPresent = boss.Get() != nullptr;
    if (waves.Count() > 0)
    {
        SummoningWave* wave = waves[0];
        if (pause > 0.0f)
        {
            pause -= dt;
        }
        else if (director.CanSpawnEnemies() && !IsBossDead())
        {
            // A wave that begins summoning is announced.
            if (!waveAnnounced && wave->GetDuration() > 0.0f &&
                CV_HookSet(director.Services().PlaySound, "DirectorServices.PlaySound"))
            {
                director.Services().PlaySound("sfx/ui/wave-start");
            }
            // Set even when no sound is played, so the check is made once per wave. It is cleared
            // when the wave is removed.
            waveAnnounced = true;
            wave->Update(dt);
        }
        bool cleared = false;
        // A dead boss ends the front wave at once, whatever its state. The rest of the queue is
        // dropped further down in the same call.
        if (wave->IsFinished() || IsBossDead())
        {
            state.wavesCompleted++;
            waveAnnounced = false;
            delete wave;
            waves.RemoveAt(0);
            int remaining = waves.Count();
            // 3 s less half a second per wave still to come.
            pause = Clamp(3.0f - 0.5f * (float)remaining, 0.0f, 3.0f);
            // The duration is truncated, so a next wave with a duration below 1 follows without a
            // pause.
            if (remaining > 0 && (int)waves[0]->GetDuration() <= 0)
            {
                pause = 0.0f;
            }
            // An emptied queue stops the spawners, except on a battery level or in a tutorial
            // whose goal is still open; there more waves may still be added.
            if (remaining == 0 && !IsBatteryLevel() && (!parameters.tutorialLevel || state.tutorialGoalDone))
            {
                DeleteWaves();
                director.GetSpawnQuota().StopSpawners();
                cleared = true;
            }
        }
        if (!cleared && IsBossDead())
        {
            DeleteWaves();
            director.GetSpawnQuota().StopSpawners();
        }
        // Stamped in every update that began with a wave queued, so it stands still once the queue
        // is empty. CheckLevelCompleted measures its ten quiet seconds from here.
        lastWaveTime = StageClock();
    }
    PlaceCrystals();
    PlaceStatues();
    UpdateBatteryCounter();
}

void WavesMode::UpdateBatteryCounter()
{
    UICompTextbox* helper = modes::StageTextbox("battery_helper");
    if (helper == nullptr)
    {
        return;
    }
    // The text is rebuilt only while the box is showing; the last line of the method decides
    // whether it shows from now on.
    if (helper->IsVisible())
    {
        uint32_t t = GetScreenManager().GetTime();
        // The icon swings 30 degrees to either side once a second. Wrapping the time at 4000 ms
        // keeps the float small and spans four whole swings, so there is no jump. At t = 250 the
        // angle is -30, which becomes 330.
        float angle = -30.0f * sinf(2.0f * kPi * (float)(t % 4000) / 1000.0f);
        if (angle < 0.0f)
        {
            angle += 360.0f;
        }
        helper->SetText("|img src='ui/gfx/battery.png' scale=0.3 angle=%0.f | %d/4", angle,
                        GameDirector::Get().GetLevelState().batteries);
    }
    helper->SetVisible(IsBatteryLevel() && !bossPresent);
}

// Spreads the level's crystals over the waves: a tenth of the total is due for each completed wave
// after the second. With a total of 10, five completed waves and one crystal placed, 3 - 1 = 2 are
// wanted. After twelve waves the full number is due.
void WavesMode::PlaceCrystals()
{
    GameDirector& director = GameDirector::Get();
    const LevelParameters& parameters = director.GetLevelParameters();
    Stage* stage = director.GetStage();
    int x = parameters.levelCrystalCount;
    if (stage == nullptr || x <= 0 || crystalsPlaced >= x)
    {
        return;
    }
    int wanted = (int)truncf((float)x * 0.1f * (float)(director.GetLevelState().wavesCompleted - 2) -
                             (float)crystalsPlaced);
    if (wanted <= 0)
    {
        return;
    }
    StageObject** markers = stage->AcquireQueryBuffer();
    int found = stage->GetMarkersById(markers, 2048, "crystal_spawn");
    // Static because of its size; the contents are valid only during this call.
    static StageObject* free[2048];
    int count = modes::CollectFreeMarkers(stage, "crystal_spawn", "crystal", free, 2048);
    wanted = wanted < found ? wanted : found;
    int times = wanted > 1 ? wanted : 1;
    const char* type = parameters.greenCrystalHere ? "actors/props/crystal-sprout-green.xml"
                                                   : "actors/props/crystal-sprout.xml";
    for (int i = 0; i < times && count > 0; ++i)
    {
        int pick = rand() % count;
        StageObject* marker = free[pick];
        // The last free marker takes the place of the one picked, so no marker is used twice in
        // one call. With count 5 and pick 1, free[1] gets free[4] and count becomes 4.
        free[pick] = free[--count];
        modes::PlaceCrystalAtMarker(stage, marker, type);
        // Counted also when the creation failed, so a broken type does not retry every frame.
        crystalsPlaced++;
    }
}

// Statues appear as the queue runs down, and an activated one brings a further statue once its
// time is up. Each is pasted from a prefab onto a random free marker and linked to it.
void WavesMode::PlaceStatues()
{
    GameDirector& director = GameDirector::Get();
    LevelState& state = director.GetLevelState();
    Stage* stage = director.GetStage();
    if (stage == nullptr)
    {
        return;
    }
    static StageObject* free[2048];
    int count = modes::CollectFreeMarkers(stage, "statue_spawn", "statue", free, 2048);
    int spawners = director.GetLevelParameters().spawnerCount;
    // Nothing is due while seven or more waves are queued. With 4 spawners and 3 waves left, (1 -
    // 3/7) * 4 = 2.28 gives 2 statues less those placed; with an empty queue all 4 are due.
    int k = (int)truncf((1.0f - (float)waves.Count() / 7.0f) * (float)spawners - (float)statuesPlaced);
    // Clamped before the replacement is added, so that a negative k does not cancel it.
    int n = k > 0 ? k : 0;
    int32_t now = StageClock();
    // Takes one replacement at a time: the timer restarts, so the next activated statue waits
    // another ten seconds.
    if (state.statuesActivated > 0 && now - state.statueTimer >= 10001)
    {
        // A destroyed awakened statue is replaced.
        state.statuesActivated--;
        state.statueTimer = now;
        n++;
    }
    else
    {
        // While no statue is activated the timer follows the clock, so the ten seconds start with
        // the first activation and not at the level's start.
        if (state.statuesActivated == 0)
        {
            state.statueTimer = now;
        }
        if (k < 1)
        {
            return;
        }
    }
    DirectorServices& services = director.Services();
    for (int i = 0; i < n && count > 0; ++i)
    {
        int pick = rand() % count;
        StageObject* marker = free[pick];
        free[pick] = free[--count];
        Vector3 position = marker->transform.worldPosition;
        float angle = marker->transform.GetWorldAngle();
        if (CV_HookSet(services.EmitEffect, "DirectorServices.EmitEffect"))
        {
            services.EmitEffect(stage, "effects/statue-appears.xml", position, angle);
        }
        // Runs before the paste, while the new objects are not yet in the area.
        director.ClearArea(position.x, position.y, 200.0f);
        StageDefinition definition(stage);
        DMDatabase* prefab =
            DataManager::GetFrameworkInstance()->GetDatabase("stages/prefabs/cthulhu-altar.xml");
        if (prefab != nullptr)
        {
            definition.Paste(prefab, false, position.x, position.y, angle);
        }
        // Counted even without the prefab; otherwise the same statue would be due again on every
        // update.
        statuesPlaced++;
        Array<StageObject*>* created = definition.GetCreatedStageObjects();
        for (StageObject* object : *created)
        {
            SOActor* actor = SOActor_From(object);
            if (actor != nullptr && actor->GetActorType() != nullptr &&
                actor->GetActorType()->name.Equals("actors/props/cthulhu-statue.xml"))
            {
                // Statue and marker refer to each other. "statue" is the same key that
                // CollectFreeMarkers is given above, so the two must stay in step.
                actor->keyValues.SetStageObjectReference("anchor_marker", marker);
                marker->keyValues.SetStageObjectReference("statue", actor);
                if (CV_HookSet(services.AddTargetPointer, "DirectorServices.AddTargetPointer"))
                {
                    services.AddTargetPointer(actor);
                }
            }
        }
        // Only the array is released here; the objects it lists stay on the stage.
        delete created;
    }
}

void WavesMode::UpdateProgress()
{
    if (peakWaves < 1)
    {
        return;
    }
    GameDirector& director = GameDirector::Get();
    const LevelParameters& parameters = director.GetLevelParameters();
    const LevelState& state = director.GetLevelState();
    float a = (float)peakWaves;
    // While waves remain they add nothing; once none is queued they count in full.
    float numerator = 100.0f * (float)state.statuesKilled + 2.0f * (float)state.enemiesKilled +
                      (waves.Count() == 0 ? 5.0f * a : 0.0f);
    float denominator = 100.0f * (float)parameters.spawnerCount + 5.0f * a +
                        2.0f * (float)(state.livingEnemies + state.enemiesKilled);
    float share = denominator > 0.0f ? numerator / denominator : 1.0f;
    share = share < 1.0f ? share : 1.0f;
    // New enemies and added waves enlarge the denominator, so the highest share is kept and the
    // bar does not move back.
    progress = share > progress ? share : progress;
}

// One number with two meanings. While the boss timer runs it is the elapsed share, 0.25 after 15 s
// of 60; afterwards, or with no timer set, it is the boss's remaining health. It is 0 when neither
// applies, which UpdateHUD takes as nothing to show.
float WavesMode::GetBossProgress() const
{
    float t = 1.0f;
    if (bossTimer > 0.0f)
    {
        t = (float)(StageClock() - bossTimerStart) / (bossTimer * 1000.0f);
        t = t < 1.0f ? t : 1.0f;
    }
    if (t < 1.0f)
    {
        return t;
    }
    SOActor* actor = boss.Get();
    if (actor == nullptr || !actor->IsAlive())
    {
        return 0.0f;
    }
    float maximum = actor->properties.maxHitPoints;
    return maximum > 0.0f ? actor->GetHitPoints() / maximum : 0.0f;
}

// No boss is not a dead boss: without this distinction a level that has none would lose its waves
// on the first update.
bool WavesMode::IsBossDead() const
{
    SOActor* actor = boss.Get();
    return actor != nullptr && !actor->IsAlive();
}

void WavesMode::SetBossActor(StageObject* object)
{
    boss.Set(object);
}

// Takes seconds, while the start is kept in stage milliseconds. A value of zero or less means no
// countdown.
void WavesMode::SetBossTimer(float seconds)
{
    bossTimer = seconds;
    bossTimerStart = StageClock();
}

// Drops the queue without stopping the spawners or counting the waves as completed. UpdateProgress
// then credits the waves in full, as the queue is empty.
void WavesMode::OnTaggedActorKilled()
{
    DeleteWaves();
}

void WavesMode::UpdateHUD()
{
    GameDirector& director = GameDirector::Get();
    if (!modes::HasStageScreen() || director.GetLevelParameters().tutorialLevel)
    {
        return;
    }
    UpdateProgress();
    float b = GetBossProgress();
    if (UICompSlider* bar = modes::StageSlider("progress_bar"))
    {
        bar->SetVisible(true);
        // The bar shows what is left, so it drains as progress rises.
        bar->value = Clamp(1.0f - progress, 0.0f, 1.0f);
    }
    UICompTextbox* text = modes::StageTextbox("boss_text");
    if (text == nullptr)
    {
        return;
    }
    if (b <= 1e-6f)
    {
        text->SetVisible(false);
        return;
    }
    // Hidden while a boss is present, yet its position is still used below to place the health bar
    // and the name.
    text->SetVisible(!bossPresent);
    // Undoes the SetVisible above: the boss display replaces the progress bar.
    modes::SetStageCompVisible("progress_bar", false);
    modes::SetStageCompVisible("battery_helper", false);
    UIPoint at = text->GetPosition();
    SOActor* actor = boss.Get();
    if (bossPresent && actor != nullptr)
    {
        // The bar starts to fade in at an age of 0.75 and is fully opaque at 1.75.
        float alpha = Clamp(actor->age - 0.75f, 0.0f, 1.0f);
        float scale = GetScreenManager().uiScale;
        DirectorHudHooks& hud = director.HudHooks();
        if (CV_HookSet(hud.DrawBossHealthBar, "DirectorHudHooks.DrawBossHealthBar"))
        {
            // Maps the health to 0.05 to 0.95 of the bar, so its ends are not reached.
            hud.DrawBossHealthBar(at.x, at.y + 10.0f * scale, b * 0.9f + 0.05f, alpha);
        }
        if (CV_HookSet(hud.DrawBossName, "DirectorHudHooks.DrawBossName") && actor->GetActorType() != nullptr)
        {
            hud.DrawBossName(modes::Translate(actor->GetActorType()->displayName.CStr()), at.x,
                             at.y + 10.0f * scale, alpha);
        }
        return;
    }
    const char* source = IsBatteryLevel() ? "Stormhaven will be fully operational in %.0f seconds"
                                          : "Stars will align in %.0f seconds";
    // Without a boss b can only be the timer's share, so this is the time left: 60 * (1 - 0.25) =
    // 45 seconds.
    String line = modes::FormatTranslated(source, bossTimer * (1.0f - b));
    text->SetText("%s", line.CStr());
}

// More than a query: when everything else is done it places the level's objective, and later calls
// wait until that is taken. The checks before that point must all pass in the same call.
bool WavesMode::CheckLevelCompleted()
{
    GameDirector& director = GameDirector::Get();
    LevelState& state = director.GetLevelState();
    const LevelParameters& parameters = director.GetLevelParameters();
    Stage* stage = director.GetStage();
    if (parameters.tutorialLevel && !state.tutorialGoalDone)
    {
        return false;
    }
    // Stopped spawners settle this check even if waves are still queued.
    if (waves.Count() > 0 && !director.GetSpawnQuota().IsStopped())
    {
        return false;
    }
    if (StageClock() - lastWaveTime < 10000 || director.GetGameGoalCount() >= 1)
    {
        return false;
    }
    if (state.livingEnemies >= 1)
    {
        return false;
    }
    if (stage == nullptr || state.editorTestPlay || stage->testingFromEditor)
    {
        return false;
    }
    float centreX = (float)stage->GetWorldWidth() * 0.5f;
    float centreY = (float)stage->GetWorldHeight() * 0.5f;
    // Longer than the way from the centre to a corner, which is at most about 0.71 of the longer
    // side, so the search covers the whole stage.
    float reach = 1.6f * (float)(stage->GetWorldWidth() > stage->GetWorldHeight() ? stage->GetWorldWidth()
                                                                                  : stage->GetWorldHeight());
    if (stage->FindMarkerAtPosition(centreX, centreY, reach) == nullptr)
    {
        return false;
    }
    // An activated statue still has a replacement coming from PlaceStatues, so the level is not
    // over yet.
    if (director.CountLivingStatues() > 0 || state.statuesActivated >= 1)
    {
        return false;
    }
    if (parameters.objectiveActorType != nullptr && !state.objectivePlaced)
    {
        DirectorServices& services = director.Services();
        if (CV_HookSet(services.IsCollectionRewardCollected,
                       "DirectorServices.IsCollectionRewardCollected") &&
            services.IsCollectionRewardCollected())
        {
            // Nothing left to collect.
            state.objectivePlaced = true;
            state.objectiveTaken = true;
        }
        else
        {
            Vector3 centre = {centreX, centreY, 0.0f};
            if (CV_HookSet(services.GetCameraTarget, "DirectorServices.GetCameraTarget"))
            {
                services.GetCameraTarget(&centre);
            }
            // Starts at the centre so that there is a position to use even when the search hook is
            // not set.
            Vector3 position = centre;
            for (int attempt = 0; attempt < 40 && CV_HookSet(services.FindSpawnPositionInRadius,
                                                             "DirectorServices.FindSpawnPositionInRadius");
                 ++attempt)
            {
                if (services.FindSpawnPositionInRadius(stage, &position, centre, 240.0f, 60.0f))
                {
                    break;
                }
            }
            SOActor* objective =
                CV_HookSet(services.SpawnPickup, "DirectorServices.SpawnPickup")
                    ? services.SpawnPickup(stage, parameters.objectiveActorType, position, 0.0f)
                    : nullptr;
            if (objective != nullptr &&
                CV_HookSet(services.AddTargetPointer, "DirectorServices.AddTargetPointer"))
            {
                services.AddTargetPointer(objective);
            }
            // Marks the objective as handled, so this block runs once per level and no second
            // pickup is made.
            state.objectivePlaced = true;
            if (CV_HookSet(services.EmitEffect, "DirectorServices.EmitEffect"))
            {
                services.EmitEffect(stage, "effects/loot-teleport-appear.xml", position,
                                    (float)rand() / 2147483647.0f * 2.0f * kPi);
            }
            return false;
        }
    }
    // A level without an objective completes here at once; otherwise the pickup must have been
    // taken.
    return !state.objectivePlaced || state.objectiveTaken;
}
