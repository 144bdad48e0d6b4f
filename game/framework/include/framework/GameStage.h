// Runnable games known by name, and the only one there is: the stage game "Stage", which loads levels into
// the current stage, runs it every frame, renders it (off-screen when the settings ask for pixelation, bloom
// or post-processing) and forwards the stage screen's input and clicks to the active framework listener.
#pragma once

#include <cstdint>

#include "cv/String.h"
#include "cv/cv_api.h"

class UIComp;
class DMDatabase;

class GameImplementation
{
  public:
    virtual ~GameImplementation() = default;
    virtual const char* GetName() = 0;
    // Once, when the game is first activated.
    virtual void Initialize() {}
    virtual void Reserved4() {}
    virtual int LoadLevel(const char* name) = 0;
    virtual bool CanSaveNow() { return false; }
    virtual bool UsesSaveStates() { return false; }
    virtual bool SaveStateToProfile() { return false; }
    virtual int SerializeState(DMDatabase*) { return 0; }
    virtual void Reserved10() {}
    virtual bool LoadStateFromProfile() { return false; }
    virtual bool LoadStateFromFile(const char*) { return false; }
    virtual void Reserved13() {}
    virtual void Update(float dt) = 0;
    virtual void BeginDraw() {}
    virtual void Draw() = 0;
    virtual void EndDraw() {}
    virtual int OnInputEvent(cv_event_t*) { return 0; }
    virtual bool OnUIClick(UIComp*) { return false; }
    virtual void Reserved20() {}
};

// The registry of games (at most 32). The stage game is registered before any lookup.
bool GameImplementation_Register(GameImplementation* game);
GameImplementation* GameImplementation_Find(const char* name);
// Makes the named game active, initialising it the first time; false for an unknown name.
bool GameImplementation_SetActive(const char* name);
GameImplementation* GameImplementation_GetActive();
int GameImplementation_GetCount();
// Null out of range.
GameImplementation* GameImplementation_GetByIndex(int index);

// Content a level cannot do without (its stage file, the HUD's UI file, the actor types it spawns): when one
// fails to load, the level's loading ends with one message naming the file, and nothing is played broken.
// A lasting failure (the HUD file, read once at start) stops every level; the others the level in loading.
void GameStage_NoteLevelContentFailure(const char* file, const char* what, bool lasting = false);
// A new level's loading begins: the failures of the last one are forgotten (not the lasting ones).
void GameStage_BeginLevelLoading();
// "Level cannot be loaded: '<file>' <what>." of the first failure; false when there is none.
bool GameStage_GetLevelContentFailure(String* text);

class GameStage : public GameImplementation
{
  public:
    static constexpr int kMaxGlowLevels = 16;

    const char* GetName() override { return "Stage"; }
    void Initialize() override;
    int LoadLevel(const char* name) override;
    bool CanSaveNow() override { return true; }
    void Update(float dt) override;
    void BeginDraw() override;
    void Draw() override;
    void EndDraw() override;
    int OnInputEvent(cv_event_t* event) override;
    bool OnUIClick(UIComp* comp) override;

    // Draws the source over the whole destination target, opaque.
    static void BlitToTarget(cv_bitmap_t* source, cv_bitmap_t* destination);
    // The sizes of the glow chain's levels after level 0 (a target of width x height); returns their count.
    static int ComputeGlowChain(int width, int height, int* widths, int* heights);
    // The size the stage is drawn at and whether it goes through the off-screen targets.
    static bool ChooseTargetSize(float screenWidth, float screenHeight, int* width, int* height);

    cv_bitmap_t* GetColorTarget() const { return colorTarget; }
    cv_bitmap_t* GetDepthTarget() const { return depthTarget; }

  private:
    void Compose(cv_bitmap_t* source);
    cv_bitmap_t* ColorGradingTable(int which, const char* name);

    cv_bitmap_t* colorTarget = nullptr;
    cv_bitmap_t* depthTarget = nullptr;
    // The colour-grading tables in use, reloaded when the director names others.
    String gradingNames[2];
    cv_bitmap_t* gradingTables[2] = {nullptr, nullptr};
};

GameStage& GetGameStage();
// Gets a named render target of the size (created on the first call, resized when the size differs); format
// 8 colour, 3 depth. Null without a renderer.
cv_bitmap_t* GameStage_GetRenderTarget(const char* name, int format, int width, int height);
