// The first screen of the game, "Loading": a worker thread "Loader" starts the framework core and preloads
// every screen while the main thread keeps drawing this screen; then the profiles become ready and the game
// goes on to the main menu, the world map (quick play) or the first-start intro.
#pragma once

#include <atomic>

#include "framework/screens/Screen.h"

// The generic part: the wait for all screens, the press to go on and the profile reload.
class ScreenLoadingBase : public Screen
{
  public:
    ScreenLoadingBase();
    bool Preload() override;
    void OnEnter() override;
    bool OnInputEvent(cv_event_t* event) override;
    bool OnClick(UIComp* comp) override;
    void Update(float dt) override;

    // All screens preloaded, as the main thread may trust it.
    virtual bool AreAllScreensPreloaded() const;

    float timer = 0;
    bool profilesLoaded = false;
    bool proceed = false;
    bool stopped = false;
    bool waitForPress = false;
    bool paired = false;
    bool holding = false;
};

// The steps the screen and its loader run; tests put their own in, the defaults use the framework.
struct ScreenLoadingSteps
{
    // Adds the game's framework listener; null when the host has added it already.
    void (*createListener)() = nullptr;
    bool (*initializeFramework)() = nullptr;
    void (*loadEngineAssets)() = nullptr;
    // Preloads the next screen; true once all are preloaded.
    bool (*preloadOneScreen)() = nullptr;
    bool (*isQuitting)() = nullptr;
    void (*createGroundEffects)() = nullptr;
    // Reloads the profiles (account management or the cloud) and makes them ready to log in.
    void (*profilesReady)(bool reload) = nullptr;
    // With account management: the active profile's achievements go to the service again, all of them.
    void (*resendAchievements)() = nullptr;
    bool (*isIntroSeen)() = nullptr;
    void (*markIntroSeen)() = nullptr;
    // Without a fade to black the screens show at once and fade in themselves (a returning player's menu).
    void (*switchScreen)(const char* names, bool fade) = nullptr;
};

class ScreenLoading : public ScreenLoadingBase
{
  public:
    ScreenLoading();
    ~ScreenLoading() override;
    bool Preload() override;
    void OnEnter() override;
    // Leaving (the shutdown pops every screen) waits for the loader: it stops at the quit flag.
    void OnLeave() override;
    // The shutdown's: a later start in the same process runs the loader (and so starts the framework) again.
    void Unload() override;
    void Draw() override;
    void OnScreenMessage(const char* key, const char* value) override;
    bool OnInputEvent(cv_event_t* event) override;
    bool OnClick(UIComp* comp) override;
    void Update(float dt) override;
    bool AreAllScreensPreloaded() const override;

    static void LoaderThreadMain(void* argument);
    // Waits up to the time given for the loader thread to end; true when it is not running.
    bool WaitForLoader(uint32_t milliseconds);
    bool IsLoaderRunning() const { return loaderRunning.load(std::memory_order_acquire); }
    bool HasLoaderFailed() const { return loaderFailed.load(std::memory_order_acquire); }

    bool loaderStarted = false;
    bool groundEffectsCreated = false;
    bool quickPlay = false;
    bool buttonsShown = false;
    // Without NO_MULTITHREADED_LOADING's thread: one screen per frame on the main thread.
    bool loadOnMainThread = false;

  private:
    // The loader's work up to the framework start; false when a step failed (reported).
    bool StartFramework();

    std::atomic<bool> loaderRunning{false};
    std::atomic<bool> loaderDone{false};
    std::atomic<bool> loaderFailed{false};
};

// The steps in use; reset to the framework's defaults by ScreenLoading_Register.
ScreenLoadingSteps& ScreenLoading_Steps();
void ScreenLoading_ResetSteps();
// Makes the screen and links it into the ring of screens (once; the program's start).
ScreenLoading* ScreenLoading_Register();
// Waits for the loader and takes the screen out again (tests, program exit).
void ScreenLoading_Destroy();
