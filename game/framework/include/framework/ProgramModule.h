// The game's entry: the program descriptor handed to the engine, the five life-cycle callbacks, the
// profile change listener, the news hook and the full-screen tint-and-noise overlay the callbacks own.
#pragma once

#include <cstdint>

#include "cv/Manager.h"
#include "cv/cv_api.h"
#include "framework/FrameStatistics.h"

// Fills the descriptor (interface version, windowed flag, callbacks; everything else cleared) and returns
// it. The engine calls it once while it loads the program.
cv_program_t* GetProgramDescriptor();

// The news feed asks before it fetches or shows an item.
int CanShowNews();

// The profile manager tells its listener of profile changes.
class ProfileChangeListener
{
  public:
    virtual ~ProfileChangeListener() = default;
    virtual void OnActiveProfileChanged() = 0;
    virtual void OnProfileCreated() = 0;
};

// The game's listener: follows the profile's language and reports whether play starts or resumes.
class GameProfileChangeListener : public ProfileChangeListener
{
  public:
    void OnActiveProfileChanged() override;
    void OnProfileCreated() override {}
};

// A fade at rest has t >= 1.
struct OverlayFade
{
    float value = 0.0f;
    float from = 0.0f;
    float to = 0.0f;
    float t = 1.0f;

    void Advance(float dt);
};

struct ScreenTintOverlay
{
    cv_bitmap_t* noiseBitmap = nullptr;
    cv_bitmap_t* edgesBitmap = nullptr;
    int64_t seed = 0;
    int noiseBlendMode = 4;
    OverlayFade noiseFade;
    float noiseTileScale = 1.25f;
    float noiseColor[3] = {1.0f, 1.0f, 1.0f};
    int edgesBlendMode = 4;
    OverlayFade edgesFade;
    float edgesColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool alternate = false;
};

ScreenTintOverlay& GetScreenTintOverlay();

// The program's own phases of the frame statistics (update and draw).
FramePhase& GetFramePhase(int phase);

// The settings record of the game manager's initialisation.
GameSettings& GetGameSettings();

// Installs the game manager's steps this layer serves itself (localisation, audio); the layers above add
// theirs to the same table.
void Emberline_InstallGameManagerHooks();

// Whether a close button of the stacked screens is shown: in pointer mode always, to gamepads only when
// marked accessible and the console controls are off.
bool Emberline_ShouldShowCloseButton(bool pointerMode, bool consoleControls, bool accessibleWithGamepads);
