#include "editors/diagnostics/AutoPlayerInput.h"

#include <cmath>

#include "AIPlayerSupport.h"
#include "actors/core/ActorAI.h"
#include "actors/core/SOActor.h"
#include "cv/BlendMode.h"
#include "cv/Core.h"
#include "cv/HighLevelRenderer.h"
#include "editors/diagnostics/AIPlayer.h"
#include "rules/director/GameDirector.h"
#include "ui/input/InputManager.h"
#include "world/Camera.h"
#include "world/Pathfinding.h"
#include "world/Stage.h"
#include "world/StageServices.h"

namespace
{
constexpr float kPi = 3.14159265358979f;
constexpr int kStickLeftX = 804;
constexpr int kStickRightX = 806;
constexpr int kPadStride = 64;
constexpr int64_t kLevelTimeLimitSeconds = 500;

bool s_dropPathRequest = false;

float DistanceXY(const Vector3& a, const Vector3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// A target worth aiming at: on the stage, with hit points left and not in its death (a dying monster keeps
// its place on the stage until its death animation has played out).
bool IsStillAlive(const SOActor* actor)
{
    return actor != nullptr && actor->IsLive() && actor->IsAlive() && !actor->IsDying();
}

SOCamera* MainCamera(Stage* stage)
{
    StageObject* camera = stage != nullptr ? stage->GetMainCamera() : nullptr;
    return camera != nullptr && camera->GetKind() == SO_KIND_CAMERA ? static_cast<SOCamera*>(camera)
                                                                    : nullptr;
}

float ActorRadius(const SOActor* actor)
{
    return actor->colliderBounds.radius_xy > 0.0f ? actor->colliderBounds.radius_xy : actor->bounds.radius;
}

// A path from the pathfinder, goal first, so the next waypoint is the last element.
ActorWaypointList FindPath(SOActor* actor, const Vector3& goal, int limit)
{
    ActorWaypointList path;
    Pathfinding* pathfinding = actor->stage != nullptr ? Stage_GetPathfinding(actor->stage) : nullptr;
    if (pathfinding == nullptr)
    {
        return path;
    }
    Array<Vector3> points =
        pathfinding->FindPath(actor->transform.worldPosition, goal, limit, ActorRadius(actor), 0.0f);
    for (const Vector3& point : points)
    {
        Vector2 waypoint;
        waypoint.x = point.x;
        waypoint.y = point.y;
        path.Add(waypoint);
    }
    return path;
}
} // namespace

bool AutoPlayerInput_IsDropPathRequested()
{
    return s_dropPathRequest;
}

void AutoPlayerInput_SetDropPathRequest(bool requested)
{
    s_dropPathRequest = requested;
}

void AutoPlayerInput::Reset(int32_t index)
{
    active = true;
    skipped = false;
    path.Empty();
    target = ActorHandle();
    collectible = ActorHandle();
    nextTargetSearch = 0;
    nextCollectibleSearch = 0;
    nextAbility = 0;
    nextMelee = 0;
    nextLevelUp = 0;
    playerIndex = index;
    startTime = aip::EpochSeconds();
}

int32_t AutoPlayerInput::Now(SOActor* actor) const
{
    return actor != nullptr && actor->stage != nullptr ? (int32_t)actor->stage->GetTime() : 0;
}

void AutoPlayerInput::SetButton(int code, bool held)
{
    aip::SetKey(code, held ? 1 : 0);
}

void AutoPlayerInput::Update()
{
    if (!active || playerIndex < 0 || skipped)
    {
        return;
    }
    GameDirector& director = GameDirector::Get();
    SOActor* actor = director.GetPlayerActor(playerIndex, true);
    Player* player = director.GetPlayer(playerIndex);
    if (actor == nullptr || player == nullptr)
    {
        return;
    }
    if (aip::EpochSeconds() - startTime > kLevelTimeLimitSeconds)
    {
        CV_Core_Log(2, "Skipping level!");
        skipped = true;
        director.CompleteLevel();
    }
    InputManager& input = GetInputManager();
    int use = input.GetFirstBinding(playerIndex, CONTROL_SCHEME_GAMEPAD, INPUT_ACTION_USE);
    int fire = input.GetFirstBinding(playerIndex, CONTROL_SCHEME_GAMEPAD, INPUT_ACTION_FIRE);
    int ability = input.GetFirstBinding(playerIndex, CONTROL_SCHEME_GAMEPAD, INPUT_ACTION_ABILITY);
    int melee = input.GetFirstBinding(playerIndex, CONTROL_SCHEME_GAMEPAD, INPUT_ACTION_MELEE);
    int levelUp = input.GetFirstBinding(playerIndex, CONTROL_SCHEME_GAMEPAD, INPUT_ACTION_LEVEL_UP);
    bool riding = player->IsRidingMech();
    const Vector3 position = actor->transform.worldPosition;

    SetButton(use, !riding && DistanceXY(position, director.GetMechPosition()) < 120.0f);

    Vector2 direction = ComputeMoveDirection(actor);
    ApplyMove(direction.x, direction.y);

    SOActor* found = FindTarget(actor, true, false);
    if (found != nullptr)
    {
        float ax = found->transform.worldPosition.x - position.x;
        float ay = found->transform.worldPosition.y - position.y;
        if (riding)
        {
            float angle = std::atan2(ay, ax);
            ax = std::cos(angle);
            ay = std::sin(angle);
        }
        ApplyAim(actor, ax, ay);
        SetButton(fire, true);
        if (riding)
        {
            SetButton(ability, true);
        }
    }
    else
    {
        ApplyAim(actor, direction.x, direction.y);
        SetButton(fire, false);
        if (riding)
        {
            SetButton(ability, false);
        }
    }

    int32_t now = Now(actor);
    if (!riding)
    {
        if (nextAbility < now)
        {
            nextAbility = now + 1000 + AIPlayer_Random() % 9001;
            if (found != nullptr)
            {
                SetButton(ability, true);
            }
        }
        else
        {
            SetButton(ability, false);
        }
    }
    if (nextMelee < now)
    {
        // The first expiry after a reset only schedules the next one.
        if (nextMelee != 0 && found != nullptr && !riding)
        {
            ApplyMove(position.x - found->transform.worldPosition.x,
                      position.y - found->transform.worldPosition.y);
            path.Empty();
            SetButton(melee, true);
        }
        nextMelee = now + 1000 + AIPlayer_Random() % 7001;
    }
    else
    {
        SetButton(melee, false);
    }
    if (nextLevelUp < now)
    {
        nextLevelUp = now + 10000 + AIPlayer_Random() % 50001;
        SetButton(levelUp, true);
        // The level-up choice moves the players about: the planned ways are dropped.
        AutoPlayerInput_SetDropPathRequest(true);
    }
    else
    {
        SetButton(levelUp, false);
    }
}

Vector2 AutoPlayerInput::ComputeMoveDirection(SOActor* actor)
{
    Vector3 d = GetPathDirection(actor, &path);
    if (AIPlayerManager::Get().IsEnabled())
    {
        ShowPathDebugLines(path, actor);
    }
    if (std::fabs(d.x) < 1e-6f && std::fabs(d.y) < 1e-6f)
    {
        const Vector3 position = actor->transform.worldPosition;
        ActorWaypointList planned;
        SOActor* item = FindCollectible(actor);
        if (item != nullptr)
        {
            planned = FindPath(actor, item->transform.worldPosition, 40);
        }
        if (planned.Count() == 0)
        {
            float r = 100.0f + (float)((double)AIPlayer_Random() * 2.3283064376228985e-07);
            float sum = 0.0f;
            for (int i = 0; i < 6; ++i)
            {
                sum += AIPlayer_Draw();
            }
            float b = sum / 3.0f - 1.0f;
            float angle = b * kPi + actor->transform.GetWorldAngle();
            Vector3 offset{std::cos(angle) * r, std::sin(angle) * r, 0.0f};
            SOActor* statue = FindTarget(actor, true, true);
            Player* player = GameDirector::Get().GetPlayer(playerIndex);
            bool riding = player != nullptr && player->IsRidingMech();
            if (statue != nullptr && riding)
            {
                const Vector3& s = statue->transform.worldPosition;
                planned = FindPath(actor, Vector3{s.x + offset.x, s.y + offset.y, 0.0f}, 1000);
            }
            else
            {
                planned = FindPath(actor, Vector3{position.x + offset.x, position.y + offset.y, 0.0f}, 40);
            }
        }
        path = planned;
        d = GetPathDirection(actor, &path);
    }
    Vector2 result;
    if (d.x == 0.0f && d.y == 0.0f)
    {
        // Nowhere to go: straight ahead.
        float facing = actor->transform.GetWorldAngle();
        result.x = std::cos(facing);
        result.y = std::sin(facing);
        return result;
    }
    result.x = d.x;
    result.y = d.y;
    return result;
}

void AutoPlayerInput::ApplyMove(float x, float y)
{
    int pad = GetInputManager().GetPlayerGamepadIndex(playerIndex);
    if (pad >= 0)
    {
        aip::SetAxis(kStickLeftX + kPadStride * pad, x);
        aip::SetAxis(kStickLeftX + 1 + kPadStride * pad, y);
    }
}

void AutoPlayerInput::ApplyAim(SOActor* actor, float x, float y)
{
    int pad = GetInputManager().GetPlayerGamepadIndex(playerIndex);
    if (pad >= 0)
    {
        aip::SetAxis(kStickRightX + kPadStride * pad, x);
        aip::SetAxis(kStickRightX + 1 + kPadStride * pad, y);
        return;
    }
    SOCamera* camera = actor != nullptr ? MainCamera(actor->stage) : nullptr;
    if (camera == nullptr)
    {
        return;
    }
    const Vector3& p = actor->transform.worldPosition;
    Vector3 screen = camera->WorldToScreen(Vector3{p.x + x * 200.0f, p.y + y * 200.0f, p.z});
    aip::SetAxis(CV_INPUT_MOUSE_X, screen.x);
    aip::SetAxis(CV_INPUT_MOUSE_Y, screen.y);
    // The engine keeps the cursor position in the key states as well.
    aip::SetKey(CV_INPUT_MOUSE_X, (uint32_t)(int32_t)screen.x);
    aip::SetKey(CV_INPUT_MOUSE_Y, (uint32_t)(int32_t)screen.y);
}

SOActor* AutoPlayerInput::FindTarget(SOActor* actor, bool keepStatue, bool wide)
{
    int32_t now = Now(actor);
    SOActor* stored = target.Get();
    if (IsStillAlive(stored) && now < nextTargetSearch)
    {
        return stored;
    }
    nextTargetSearch = now + 1000;
    target = ActorHandle();
    Stage* stage = actor->stage;
    if (stage == nullptr)
    {
        return nullptr;
    }
    GameDirector& director = GameDirector::Get();
    SOCamera* camera = MainCamera(stage);
    const Vector3 position = actor->transform.worldPosition;
    StageObject** results = stage->AcquireQueryBuffer();
    int count = stage->QueryActorsInRadiusNotInFriendGroup(results, &actor->GetFriendGroup(), position.x,
                                                           position.y, wide ? 3000.0f : 800.0f);
    SOActor* best = nullptr;
    float bestDistance = 0.0f;
    bool bestIsStatue = false;
    for (int i = 0; i < count; ++i)
    {
        SOActor* candidate = SOActor_From(results[i]);
        if (candidate == nullptr || candidate == actor || (candidate->GetFlags() & 0x20u) == 0 ||
            !IsStillAlive(candidate))
        {
            continue;
        }
        bool statue = director.HasTag(candidate, TAG_STATUE);
        if (wide)
        {
            if (!statue)
            {
                continue;
            }
        }
        else if (camera == nullptr || !camera->IsPointInsideFrustum(candidate->transform.worldPosition) ||
                 actor->ai == nullptr || !actor->ai->HasLineOfSight(actor, candidate, 32))
        {
            continue;
        }
        float distance = DistanceXY(candidate->transform.worldPosition, position);
        if (best != nullptr && (distance >= bestDistance || (keepStatue && bestIsStatue)))
        {
            continue;
        }
        best = candidate;
        bestDistance = distance;
        bestIsStatue = statue;
    }
    if (best != nullptr)
    {
        target = ActorHandle(best);
    }
    return best;
}

SOActor* AutoPlayerInput::FindCollectible(SOActor* actor)
{
    int32_t now = Now(actor);
    if (now < nextCollectibleSearch)
    {
        return collectible.Get();
    }
    nextCollectibleSearch = now + 1000;
    collectible = ActorHandle();
    Stage* stage = actor->stage;
    if (stage == nullptr)
    {
        return nullptr;
    }
    GameDirector& director = GameDirector::Get();
    const Vector3 position = actor->transform.worldPosition;
    StageObject** results = stage->AcquireQueryBuffer();
    int count = stage->QueryActorsInRadius(results, position.x, position.y, 3000.0f);
    SOActor* best = nullptr;
    float bestDistance = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        SOActor* candidate = SOActor_From(results[i]);
        if (candidate == nullptr || !director.HasTag(candidate, TAG_COLLECTIBLE))
        {
            continue;
        }
        float distance = DistanceXY(candidate->transform.worldPosition, position);
        if (best == nullptr || distance < bestDistance)
        {
            best = candidate;
            bestDistance = distance;
        }
    }
    if (best != nullptr)
    {
        collectible = ActorHandle(best);
    }
    return best;
}

// ---------------------------------------------------------------------------------------------------------
