// The game camera: player framing, lead, stage bounds, focus swings, fixed targets and shakes.
#include "world/CameraManager.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "world/Camera.h"
#include "world/Stage.h"
#include "cv/Input.h"
#include "cv/MathUtil.h"
#include "cv/ProgramConfig.h"
#include "cv/UnsetHook.h"
#include "options/GameOptions.h"

namespace
{
// Each Update picks a point to look at, eases cameraTarget toward it, and sets the stage's main
// camera from that point, the distance and the pitch. The target starts at the middle of the
// living players and is then altered in turn by a focus swing, the lead of a lone player, a fixed
// target and the clamps, so later steps win. FocusOnActor and AddCamShake only start effects;
// Update advances them and finishes them. Dirty flags limit how often a lone player's camera is
// reoriented or given a new projection. Game-specific queries go through a table of optional
// hooks, with fallbacks for those not set.
const CameraManagerServices s_emptyServices;
CameraManagerServices s_services;

const float kPi = 3.14159265358979f;
// Keyboard codes of the developer keys.
const int kKeyShift = 16;
const int kKeyPageUp = 33;
const int kKeyPageDown = 34;
const int kKeyAdd = 107;
const int kKeySubtract = 109;

bool Held(int index)
{
    return CV_Core_GetKeyState(index) != 0;
}
// Sizes the stack array in Update, which also clamps the hook's count to it.
const int kMaxPlayers = 16;

float ViewMultiplier()
{
    return CV_HookSet(s_services.getViewDistanceMultiplier, "CameraManagerServices.getViewDistanceMultiplier")
               ? s_services.getViewDistanceMultiplier()
               : 0.7f;
}

float ScreenAspect()
{
    int width = 0;
    int height = 0;
    if (CV_HookSet(s_services.getScreenSize, "CameraManagerServices.getScreenSize"))
    {
        s_services.getScreenSize(&width, &height);
    }
    else
    {
        SOCamera_GetScreenSize(&width, &height);
    }
    return height > 0 ? (float)width / (float)height : 1.0f;
}

// Wrapped into (-pi, pi] through a 16-bit angle, as the game's angles are compared.
float WrapAngle16(float radians)
{
    // One turn is 65536 steps and the cast to 16 bits wraps it: 3 pi / 2 is 49152 steps, which
    // becomes -16384, or -pi/2.
    int32_t steps = (int32_t)lroundf(radians * 65536.0f / (2.0f * kPi));
    int16_t wrapped = (int16_t)(uint16_t)(steps & 0xFFFF);
    float result = (float)wrapped * (2.0f * kPi) / 65536.0f;
    // The step value -32768 is exactly -pi and is moved to +pi, keeping the range open at the
    // lower end.
    return result <= -kPi ? result + 2.0f * kPi : result;
}
} // namespace

// The table is copied, so the caller's struct may go away afterwards. Null restores the default
// table.
void CameraManager_SetServices(const CameraManagerServices* services)
{
    s_services = services != nullptr ? *services : s_emptyServices;
}

const CameraManagerServices& CameraManager_GetServices()
{
    return s_services;
}

void CameraManager::CamShake::Update(float timeDelta)
{
    elapsed += timeDelta;
    // Fades linearly to nothing: at 0.5 s of a 2 s shake k is 0.75. A duration of zero or less
    // gives 0 and skips the division.
    double k = 1.0 - (duration > 0.0f ? fmin((double)elapsed / duration, 1.0) : 1.0);
    float* axes[3] = {&offset.x, &offset.y, &offset.z};
    for (int a = 0; a < 3; ++a)
    {
        *axes[a] = (float)(sin(((double)elapsed + phase[a]) * 2.0 * M_PI * frequency[a]) * amplitude[a] * k);
    }
}

CameraManager::~CameraManager()
{
    ClearEffects();
    effects.Free();
}

// The list owns its effects, so they are deleted before it is emptied.
void CameraManager::ClearEffects()
{
    for (CamFX* effect : effects)
    {
        delete effect;
    }
    effects.Empty();
}

void CameraManager::Reset()
{
    focusState = FOCUS_IDLE;
    focusProgress = 0.0f;
    projectionDirty = true;
    orientationDirty = true;
    // Update compares this with the distance in use, so zero makes the next one refresh the
    // projection.
    appliedDistance = 0.0f;
    const GameOptionRow& option = GameOptions::Row(GameOption::CameraDistance);
    float distance = (float)GameOptions::CameraDistance();
    // Replaced before the clamp because a NaN compares false against both limits and cannot be
    // relied on to end up in range.
    if (!std::isfinite(distance))
    {
        distance = (float)GameOptions::MissingNumber(GameOption::CameraDistance);
    }
    baseDistance = Clamp(distance, option.low, option.high);
    ClearEffects();
    currentDistance = baseDistance;
    spreadDistance = 0.0f;
}

// Sets the distance without the option's limits. Update notices the change through
// appliedDistance, so no flag is needed.
void CameraManager::SetCameraDistance(float distance)
{
    baseDistance = distance;
    currentDistance = distance;
}

// Starts a swing to the actor and back; a request during a running swing, or with a null actor, is
// ignored. Pausing the stage and ending the swing are left to Update.
void CameraManager::FocusOnActor(StageObject* actor)
{
    if (focusState != FOCUS_IDLE || actor == nullptr)
    {
        return;
    }
    if (CV_HookSet(s_services.showFocusMessage, "CameraManagerServices.showFocusMessage"))
    {
        // Without the hook the message reports the actor as not alive, whereas Update counts
        // players as living when it is missing.
        bool alive = CV_HookSet(s_services.isActorAlive, "CameraManagerServices.isActorAlive") &&
                     s_services.isActorAlive(actor);
        s_services.showFocusMessage(actor, alive);
    }
    focusState = FOCUS_MOVING_IN;
    focusProgress = 0.0f;
    focusedActor.Set(actor);
    const Vector3& p = actor->transform.worldPosition;
    float dx = p.x - desiredTarget.x;
    float dy = p.y - desiredTarget.y;
    // Travel time grows with the distance from the last target: 500 units take 1 s, and 750 or
    // more take 1.5 s. It can be zero, which Update handles.
    focusDuration = fminf(sqrtf(dx * dx + dy * dy) * 0.002f, 1.5f);
    if (CV_HookSet(s_services.pauseLoopingSounds, "CameraManagerServices.pauseLoopingSounds"))
    {
        // Balanced by resumeLoopingSounds when Update handles FOCUS_ENDING.
        s_services.pauseLoopingSounds();
    }
}

void CameraManager::AddCamShake(float strength, float frequency, float duration)
{
    if (GameOptions::ScreenShake())
    {
        CamShake* shake = new CamShake();
        shake->duration = duration;
        shake->elapsed = 0.0f;
        // Later shakes are weakened by those already running: strength 10 with one active gets an
        // amplitude of 5.
        float amplitude = strength / (float)(effects.Count() + 1);
        for (int a = 0; a < 3; ++a)
        {
            // Drawn separately for each axis so that the three waves need not move in step.
            shake->phase[a] = (float)((double)rand() / 2147483648.0);
            shake->amplitude[a] = amplitude;
            shake->frequency[a] = frequency;
        }
        effects.Add(shake);
    }
    // Outside the option test, so the pad vibrates even with screen shake turned off. A strength
    // of 20 or more gives the full 1.0.
    if (CV_HookSet(s_services.vibrate, "CameraManagerServices.vibrate"))
    {
        s_services.vibrate(Clamp(strength * 0.05f, 0.0f, 1.0f), duration);
    }
}

// Farther and nearer on the number pad (or Shift with the page keys, or the pad's d-pad under the left
// trigger); the page keys alone tilt the view.
void CameraManager::MoveByDeveloperKeys(float dt)
{
    const bool shift = Held(kKeyShift);
    const bool trigger = Held(CV_INPUT_GAMEPAD_LEFT_TRIGGER);
    if (Held(kKeyAdd) || (shift && Held(kKeyPageDown)) || (trigger && Held(CV_INPUT_GAMEPAD_DPAD_UP)))
    {
        // Changes currentDistance but not baseDistance. Update detects it by comparison, while the
        // pitch keys below must set orientationDirty themselves.
        currentDistance += 500.0f * dt;
    }
    if (Held(kKeySubtract) || (shift && Held(kKeyPageUp)) || (trigger && Held(CV_INPUT_GAMEPAD_DPAD_DOWN)))
    {
        currentDistance -= 500.0f * dt;
    }
    if (!shift && Held(kKeyPageUp))
    {
        pitch += 0.25f * dt;
        orientationDirty = true;
    }
    if (!shift && Held(kKeyPageDown))
    {
        pitch -= 0.25f * dt;
        orientationDirty = true;
    }
}

void CameraManager::Update(Stage* stage, bool snap, float dt)
{
    if (stage == nullptr)
    {
        return;
    }
    if (CV_Core_IsDeveloperModeEnabled())
    {
        MoveByDeveloperKeys(dt);
    }
    // FOCUS_ENDING is set by an earlier Update and cleaned up here, so the stage resumes one call
    // after the swing finishes.
    if (focusState == FOCUS_ENDING)
    {
        focusedActor = StageObjectHandle();
        stage->SetPaused(false);
        if (CV_HookSet(s_services.resumeLoopingSounds, "CameraManagerServices.resumeLoopingSounds"))
        {
            s_services.resumeLoopingSounds();
        }
        focusState = FOCUS_IDLE;
        focusDuration = 0.0f;
        focusProgress = 0.0f;
    }
    else if (focusState != FOCUS_IDLE)
    {
        stage->SetPaused(true);
    }

    StageObject* players[kMaxPlayers];
    int playerCount = CV_HookSet(s_services.getPlayerActors, "CameraManagerServices.getPlayerActors")
                          ? s_services.getPlayerActors(players, kMaxPlayers)
                          : 0;
    // The hook's count is not taken as given: it bounds the reads from the array below.
    playerCount = playerCount < 0 ? 0 : (playerCount > kMaxPlayers ? kMaxPlayers : playerCount);
    int living = 0;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    StageObject* single = nullptr;
    for (int i = 0; i < playerCount; ++i)
    {
        StageObject* actor = players[i];
        if (actor == nullptr || (CV_HookSet(s_services.isActorAlive, "CameraManagerServices.isActorAlive") &&
                                 !s_services.isActorAlive(actor)))
        {
            continue;
        }
        const Vector3& p = actor->transform.worldPosition;
        // The first living player seeds the box, since starting from zero would stretch it to the
        // origin. It is also kept as the lone player for when the count stays at one.
        if (living == 0)
        {
            minX = maxX = p.x;
            minY = maxY = p.y;
            single = actor;
        }
        minX = fminf(minX, p.x);
        maxX = fmaxf(maxX, p.x);
        minY = fminf(minY, p.y);
        maxY = fmaxf(maxY, p.y);
        ++living;
    }
    // The middle of the bounding box, not the average: players at x = 0, 0 and 100 give 50.
    desiredTarget = living > 0 ? Vector3{0.5f * (minX + maxX), 0.5f * (minY + maxY), 0.0f} : Vector3{};

    // Taken before the states advance, so the frame in which a swing ends still skips the hero
    // clamp further down. The range test needs the moving-in, holding and moving-back states to
    // stay contiguous in the enum.
    bool focusing = focusState >= FOCUS_MOVING_IN && focusState <= FOCUS_MOVING_BACK;
    if (focusState >= FOCUS_MOVING_IN && focusState <= FOCUS_MOVING_BACK)
    {
        StageObject* actor = focusedActor.Get();
        // The actor may disappear during the swing; the target then stays on the players.
        if (actor == nullptr)
        {
            focusState = FOCUS_ENDING;
        }
        else
        {
            const Vector3& a = actor->transform.worldPosition;
            auto blend = [&](float progress)
            {
                float t = Clamp(progress, 0.0f, 1.0f);
                // Smooth ease with no speed at either end: progress 0.25 gives 0.156 and 0.5 gives
                // 0.5.
                float s = 3.0f * t * t - 2.0f * t * t * t;
                desiredTarget.x = a.x * s + desiredTarget.x * (1.0f - s);
                desiredTarget.y = a.y * s + desiredTarget.y * (1.0f - s);
            };
            if (focusState == FOCUS_MOVING_IN)
            {
                // A zero duration completes the move in one step instead of dividing by zero.
                focusProgress += focusDuration > 0.0f ? dt / focusDuration : 1.0f;
                if (focusProgress >= 1.0f)
                {
                    focusState = FOCUS_HOLDING;
                    // From here the field counts down the 2 s hold. The blend below clamps it to
                    // 1, so the view is fully on the actor in this frame.
                    focusProgress = 2.0f;
                }
                blend(focusProgress);
            }
            else if (focusState == FOCUS_HOLDING)
            {
                focusProgress -= dt;
                if (focusProgress < 0.0f)
                {
                    focusState = FOCUS_MOVING_BACK;
                    focusProgress = 1.0f;
                }
                desiredTarget.x = a.x;
                desiredTarget.y = a.y;
            }
            else
            {
                // The return takes about a third of the time: a 1 s swing comes back in 0.33 s.
                focusProgress -= focusDuration > 0.0f ? dt / (0.33f * focusDuration) : 1.0f;
                if (focusProgress <= 0.0f)
                {
                    focusState = FOCUS_ENDING;
                    focusProgress = 0.0f;
                }
                blend(focusProgress);
            }
        }
    }
    if (living == 0)
    {
        // A focus running when the last player falls ends here. With none running the stage keeps a pause
        // it did not get from the camera: the level's end pauses it, and a lost level must not run on under
        // the level-ended screen and the loading of the next one.
        if (focusState != FOCUS_IDLE)
        {
            focusState = FOCUS_ENDING;
        }
        // Leaves before the camera is touched, so it stays where it was and running shakes do not
        // age.
        return;
    }

    if (living == 1 && !snap)
    {
        float mx = 0.0f;
        float my = 0.0f;
        if (CV_HookSet(s_services.getMoveDirection, "CameraManagerServices.getMoveDirection"))
        {
            s_services.getMoveDirection(&mx, &my);
        }
        // Standing still keeps the last lead, which is still added below.
        if (mx * mx + my * my > 0.0f)
        {
            float angle = single->transform.GetWorldAngle();
            float aim = CV_HookSet(s_services.getAimAngle, "CameraManagerServices.getAimAngle")
                            ? s_services.getAimAngle(single)
                            : angle;
            // Wrapping makes headings of 350 and 10 degrees differ by 20, not 340. The lead is
            // then 120 units when heading and aim agree, 60 at 45 degrees apart and none from 90
            // degrees on.
            float difference = Clamp(WrapAngle16(angle - aim), -0.5f * kPi, 0.5f * kPi);
            float reach = 120.0f * (1.0f - fabsf(difference) / (0.5f * kPi));
            leadGoalX = cosf(angle) * reach;
            leadGoalY = sinf(angle) * reach;
            float vx = leadGoalX - leadOffset.x;
            float vy = leadGoalY - leadOffset.y;
            float length = sqrtf(vx * vx + vy * vy);
            // The lead closes its gap gradually, at no more than 100 units per second.
            if (length > 100.0f)
            {
                vx *= 100.0f / length;
                vy *= 100.0f / length;
            }
            leadOffset.x += vx * dt;
            leadOffset.y += vy * dt;
        }
        desiredTarget = V3Add(desiredTarget, leadOffset);
    }
    if (StageObject* fixed = fixedTarget.Get())
    {
        // Replaces everything chosen so far, though the world bounds below still apply.
        desiredTarget = fixed->transform.worldPosition;
    }
    // The stage receives the target before clamping and easing; the manager's own cameraTarget is
    // the eased one.
    stage->cameraTarget = desiredTarget;

    float m = ViewMultiplier();
    float worldWidth = (float)stage->GetWorldWidth();
    float worldHeight = (float)stage->GetWorldHeight();
    // Clamps only if the world is wider than both margins together, or the limits would cross.
    // With m = 0.7 that means above 840 units, with 420 kept at each side.
    if (1200.0f * m < worldWidth)
    {
        desiredTarget.x = Clamp(desiredTarget.x, 600.0f * m, worldWidth - 600.0f * m);
    }
    if (1000.0f * m < worldHeight)
    {
        desiredTarget.y = Clamp(desiredTarget.y, 500.0f * m, worldHeight - 500.0f * m);
    }
    if (living == 1 && !focusing && fixedTarget.Get() == nullptr)
    {
        // The pitched view reaches less far toward the camera than the bounds' margin: near a wall the
        // bounds alone would leave the hero at (or past) the screen's edge, under the HUD, so the target
        // stays close enough to keep the hero in the middle half of the view (which may then show a strip
        // past the wall). The reach is taken along the ground at that share of the view's half angles. A
        // focus swing and a fixed camera look where they were told.
        const float keep = 0.5f;
        // Half of the pi/6 field of view passed to SetPerspective below; the two must change
        // together. Half of tan(15 degrees) makes this about 7.6 degrees.
        const float half = atanf(keep * tanf(kPi / 12.0f));
        float d = m * currentDistance;
        // Follows from the camera position set below, sin(pitch) * d to the south and cos(pitch) *
        // d above the ground. At pitch 0 and d = 1000 both reaches are about 134.
        float south = sinf(pitch) * d + cosf(pitch) * d * tanf(half - pitch);
        float north = cosf(pitch) * d * tanf(half + pitch) - sinf(pitch) * d;
        // Across at the depth of the view's southern reach, where it is narrowest.
        float across = (d - south * sinf(pitch)) * tanf(half) * ScreenAspect();
        const Vector3& hero = single->transform.worldPosition;
        // Runs after the world bounds, so keeping the hero in view wins over them.
        desiredTarget.x = Clamp(desiredTarget.x, hero.x - across, hero.x + across);
        desiredTarget.y = Clamp(desiredTarget.y, hero.y - south, hero.y + north);
    }

    Vector3 v = V3Sub(desiredTarget, cameraTarget);
    float length = V3Length(v);
    // A zero length must not reach the division below.
    if (snap || length <= 0.0f)
    {
        cameraTarget = desiredTarget;
    }
    else
    {
        // Faster the farther it lags: 600 units per second close by, 1800 at 500 units, 3000 from
        // 1000 units on.
        float speed = 600.0f + 2400.0f * Clamp(length * 0.001f, 0.0f, 1.0f);
        Vector3 step = V3Scale(v, speed / length * dt);
        // Lands on the target when the step would reach or pass it, which prevents swinging back
        // and forth.
        cameraTarget = V3Length(step) >= length ? desiredTarget : V3Add(cameraTarget, step);
    }

    float d = m * currentDistance;
    if (d != appliedDistance)
    {
        appliedDistance = d;
        projectionDirty = true;
    }
    // Null when the stage has no main camera or it is of another type. The work goes on so that
    // spread and shakes still advance, hence the tests at each use.
    SOCamera* camera = dynamic_cast<SOCamera*>(stage->GetMainCamera());
    Vector3 position;
    float aspect = ScreenAspect();
    if (living == 1)
    {
        bool thirdPerson =
            CV_HookSet(s_services.isThirdPersonMode, "CameraManagerServices.isThirdPersonMode") &&
            s_services.isThirdPersonMode();
        float yaw = thirdPerson && CV_HookSet(s_services.getAimAngle, "CameraManagerServices.getAimAngle")
                        ? s_services.getAimAngle(single)
                        : 0.0f;
        // Third person refreshes the orientation each time because the yaw follows the aim;
        // otherwise only a flagged change does.
        if (camera != nullptr && (thirdPerson || orientationDirty))
        {
            // The pitch is negated because SetEulerAngles reverses the sign; this matches the
            // camera being placed toward +y below.
            camera->SetEulerAngles(0.0f, -pitch, yaw);
            orientationDirty = false;
        }
        if (camera != nullptr && projectionDirty)
        {
            camera->SetPerspective(100.0f, d + 500.0f, kPi / 6.0f, aspect);
            projectionDirty = false;
        }
        position =
            Vector3{cameraTarget.x, cameraTarget.y + sinf(pitch) * d, cameraTarget.z - cosf(pitch) * d};
    }
    else
    {
        float goal = 1.4f * fmaxf(maxX - minX, maxY - minY);
        float diff = goal - spreadDistance;
        // Eases near the goal and saturates early: a gap of 10 moves at 100 units per second, and
        // one of about 32 already reaches the limit of 1000.
        float step = Clamp(diff * 1000.0f * Clamp(fabsf(diff) * 0.001f, 0.0f, 1.0f), -1000.0f, 1000.0f);
        spreadDistance = fminf(spreadDistance + step * dt, 2500.0f);
        if (camera != nullptr && orientationDirty)
        {
            camera->SetEulerAngles(0.0f, 0.0f, 0.0f);
            orientationDirty = false;
        }
        if (camera != nullptr)
        {
            // Set each time, as the far plane moves with the changing spread.
            camera->SetPerspective(100.0f, spreadDistance + d + 500.0f, kPi / 6.0f, aspect);
        }
        position = Vector3{cameraTarget.x, cameraTarget.y, cameraTarget.z - (spreadDistance + d)};
    }

    // Backwards, so removing an entry does not disturb the indices still to be visited.
    for (int i = effects.Count() - 1; i >= 0; --i)
    {
        effects[i]->Update(dt);
        if (effects[i]->IsFinished())
        {
            delete effects[i];
            effects.RemoveAt(i);
        }
    }
    for (CamFX* effect : effects)
    {
        // Offsets go into this frame's position only, not cameraTarget, so shakes leave no drift
        // behind.
        position = V3Add(position, effect->offset);
    }
    if (camera == nullptr)
    {
        return;
    }
    if (CV_HookSet(s_services.isEditorFlying, "CameraManagerServices.isEditorFlying") &&
        s_services.isEditorFlying())
    {
        camera->SetPerspective(100.0f, 8000.0f, kPi / 6.0f, aspect);
        // Returns before the position is written, leaving the flying camera where it is.
        return;
    }
    stage->SetObjectPosition(camera, position);
}
