// The listener's default behaviour, the contact rules of actors, and the framework's two own listeners.
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "FrameworkTestSupport.h"
#include "framework/EmberlineListener.h"

using fwtest::Call;
using fwtest::Calls;
using fwtest::FrameworkFixture;

namespace
{
// Only the name is overridden, so every other call made through this class in the tests runs the
// behaviour inherited from EmberlineListener.
class BareListener : public EmberlineListener
{
  public:
    const char* GetName() override { return "Bare"; }
};

// Actors in the contact tests are small records behind the opaque pointer.
struct FakeActor
{
    bool projectile = false;
    int group = 0;
    // The largest group distance at which this actor counts another as a friend. Each actor
    // applies its own value, so friendship can be one-sided: groups 1 and 2 with tolerances 1 and
    // 0 make the first a friend of the second but not the reverse.
    int tolerance = 0;
    float dyingSeconds = -1.0f; // below 0: alive
};

// Undoes the cast made by As. This holds only while the pointer passes through the listener to the
// hooks below and nobody reads it as a real SOActor.
FakeActor* Of(SOActor* actor)
{
    return reinterpret_cast<FakeActor*>(actor);
}

SOActor* As(FakeActor* actor)
{
    return reinterpret_cast<SOActor*>(actor);
}

void InstallActorRules()
{
    EmberlineActorHooks& actors = GetEmberlineHooks().actors;
    actors.IsProjectile = [](SOActor* actor) { return Of(actor)->projectile; };
    actors.IsFriendOf = [](SOActor* actor, SOActor* other)
    { return abs(Of(actor)->group - Of(other)->group) <= Of(actor)->tolerance; };
    // The seconds are written for living actors too (-1); the return value alone says whether the
    // actor is dying, and 0 seconds already counts as dying.
    actors.GetDyingSeconds = [](SOActor* actor, float* seconds)
    {
        *seconds = Of(actor)->dyingSeconds;
        return Of(actor)->dyingSeconds >= 0.0f;
    };
}

class ListenerTest : public FrameworkFixture
{
};
} // namespace

TEST_F(ListenerTest, ABareListenerChangesNothingButTheStageDrawClears)
{
    BareListener listener;
    InstallActorRules();
    EmberlineWorldHooks& world = GetEmberlineHooks().world;
    // Installed before the silent calls below, so a rebuild triggered by any of them would show up
    // in the record and fail the empty check.
    world.RebuildPathfinding = [](Stage*) { Call("RebuildPathfinding"); };

    listener.RegisterScriptFunctions();
    listener.RegisterActorAIs();
    listener.RegisterActorEvents();
    listener.RegisterActorRenderers();
    listener.RegisterAnimationControllers();
    listener.OnFrameworkInitialized();
    listener.PreloadResources();
    // The null stage passed here and below also requires that the inherited handlers get by
    // without a stage.
    listener.OnStageInit(nullptr);
    listener.OnGameStarted(nullptr);
    listener.EndStageDraw();
    listener.DrawHUD();
    listener.Update(nullptr, 0.1f);
    EXPECT_FALSE(listener.OnStageScreenPress(nullptr));
    EXPECT_FALSE(listener.OnStageScreenClick(nullptr));
    EXPECT_FALSE(listener.OnInputEvent(nullptr));
    EXPECT_TRUE(Calls().empty());

    listener.BeginStageDraw();
    // The comparison covers order as well as content: state 4 has to be on before the depth clear
    // and off again before the colour clear.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetRenderStateEnabled 4 1", "ClearDepth 1",
                                                 "SetRenderStateEnabled 4 0", "ClearRGB 0 0 0"}));
    // Emptied so that the next comparison sees the calls of OnGameStarting alone. OnGameStarted
    // ran above without leaving a record, so the rebuild belongs to the starting step.
    Calls().clear();
    listener.OnGameStarting(nullptr);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"RebuildPathfinding"}));
}

TEST_F(ListenerTest, FriendsAndTheRecentlyDeadDoNotCollide)
{
    InstallActorRules();
    BareListener listener;
    // The rows pin two rules. Two ordinary actors must each count the other as a friend to pass
    // through, while with a projectile one direction is enough: the same groups and tolerances
    // (distance 1 against 1 and 0) collide in row three and not in row four. A dying actor still
    // collides at 0.2 s but no longer at 0.25 s; against a projectile it still does at 0.4 s and
    // no longer at 0.6 s.
    struct Case
    {
        const char* name;
        FakeActor a;
        FakeActor b;
        bool collide;
    } cases[] = {
        {"strangers", {false, 0, 0, -1}, {false, 5, 0, -1}, true},
        {"mutual friends", {false, 1, 1, -1}, {false, 2, 1, -1}, false},
        {"only A counts B a friend", {false, 1, 1, -1}, {false, 2, 0, -1}, true},
        {"a projectile of a friendly group", {true, 1, 1, -1}, {false, 2, 0, -1}, false},
        {"dying for 0.2 s", {false, 0, 0, -1}, {false, 5, 0, 0.2f}, true},
        {"dying for 0.25 s", {false, 0, 0, -1}, {false, 5, 0, 0.25f}, false},
        {"dying for 0.4 s, against a projectile", {true, 0, 0, -1}, {false, 5, 0, 0.4f}, true},
        {"dying for 0.6 s, against a projectile", {true, 0, 0, -1}, {false, 5, 0, 0.6f}, false},
    };
    for (Case& c : cases)
    {
        EXPECT_EQ(listener.ShouldActorsCollide(As(&c.a), As(&c.b)), c.collide) << c.name;
    }
}

TEST_F(ListenerTest, EditorListenerAsksTheStackedEditorsForTheirMarkers)
{
    EmberlineListenerForEditor listener;
    EXPECT_STREQ(listener.GetName(), "Editor");
    EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    // Reports a single editor as open, so the exact comparison below also proves that no message
    // goes to a screen outside the stack.
    screens.IsScreenInStack = [](const char* name) { return strcmp(name, "ActorTypeAnimationEvents") == 0; };
    screens.SendScreenMessage = [](const char* screen, const char* key, const char* value)
    { Call(std::string(screen) + " " + key + "='" + value + "'"); };
    listener.EndStageDraw();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ActorTypeAnimationEvents DrawMarkers=''"}));
}

TEST_F(ListenerTest, PerformanceListenerFliesTheCameraOverTheStage)
{
    EmberlineListenerPerformanceMeasurement listener;
    EXPECT_STREQ(listener.GetName(), "PerformanceMeasurement");
    float x = 0;
    float y = 0;
    float z = 0;
    EmberlineListenerPerformanceMeasurement::GetCameraPosition(0, 1000.0f, 600.0f, &x, &y, &z);
    EXPECT_NEAR(x, 500.0f, 0.01f);
    // At time 0 the sine of the long period is at its lowest, -1, which gives -0.4 + 0.5 = 0.1 of
    // the depth: 60 + 500 = 560.
    EXPECT_NEAR(y, 0.1f * 600.0f + 500.0f, 0.01f);
    EXPECT_EQ(z, -1500.0f);
    // A quarter of the short period later the camera is at its side; the long period has gone on by 1/16.
    EmberlineListenerPerformanceMeasurement::GetCameraPosition(1250, 1000.0f, 600.0f, &x, &y, &z);
    EXPECT_NEAR(x, 850.0f, 0.01f);
    // 1250 of 20000 ms is 22.5 degrees, less the 90 degree offset -67.5; its sine of about -0.924
    // gives 0.130 of the depth, so y is about 578.3.
    EXPECT_NEAR(y,
                (sinf(1250.0f * 2.0f * 3.14159265f / 20000.0f - 3.14159265f / 2.0f) * 0.4f + 0.5f) * 600.0f +
                    500.0f,
                0.01f);

    EmberlineHooks& hooks = GetEmberlineHooks();
    hooks.world.SetCameraEulerAngles = [](Stage*, float ax, float ay, float az)
    { Call("Euler " + fwtest::Format(ax) + " " + fwtest::Format(ay) + " " + fwtest::Format(az)); };
    hooks.world.GetStageSize = [](Stage*, float* width, float* depth)
    {
        *width = 960.0f;
        *depth = 600.0f;
    };
    // 5000 ms is one whole short period and a quarter of the long one. So x is back at the middle,
    // 960 / 2 = 480, and the long sine is 0, which makes y 0.5 * 600 + 500 = 800.
    hooks.world.GetStageTime = [](Stage*) { return (uint32_t)5000; };
    hooks.world.SetCameraPerspective = [](Stage*, float n, float f, float fov, float aspect)
    {
        Call("Perspective " + fwtest::Format(n) + " " + fwtest::Format(f) + " " + fwtest::Format(fov) + " " +
             fwtest::Format(aspect));
    };
    hooks.world.SetCameraPosition = [](Stage*, float px, float py, float pz)
    { Call("Position " + fwtest::Format(px) + " " + fwtest::Format(py) + " " + fwtest::Format(pz)); };
    hooks.screens.GetScreenSize = [](float* width, float* height)
    {
        *width = 1024.0f;
        *height = 768.0f;
    };
    // Supplies a non-null address only; the hooks installed above ignore their stage argument.
    int stage = 0;
    listener.Update(reinterpret_cast<Stage*>(&stage), 0.016f);
    // The last perspective value is the screen's aspect, 1024 / 768, and not that of the stage.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Euler 0 -0.3 0", "Perspective 100 5000 0.523599 1.33333",
                                                 "Position 480 800 -1500"}));
}

namespace
{
float RecordDrawText(cv_font_t* font, const float* x, const float* y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // vsnprintf cuts longer text to fit, so an expected string must stay under 64 characters.
    char text[64];
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // A missing font leaves a mark in the record, so the plain strings expected below also prove
    // that a font was passed.
    Call("DrawText " + fwtest::Format(*x) + " " + fwtest::Format(*y) + " " + text +
         (font != nullptr ? "" : " (no font)"));
    return 0.0f;
}
} // namespace

TEST_F(ListenerTest, PerformanceListenerShowsTheSecondsLeft)
{
    graphics.DrawText = RecordDrawText;
    graphics.SetTextAlign = [](const int32_t* flags) { Call("SetTextAlign " + std::to_string(*flags)); };
    graphics.SetBlendMode = [](int mode) { Call("SetBlendMode " + std::to_string(mode)); };
    EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    // A made-up handle that must never be dereferenced; RecordDrawText merely compares it with
    // null.
    screens.GetConsoleFont = [] { return reinterpret_cast<cv_font_t*>(0x40); };
    screens.GetScreenSize = [](float* width, float* height)
    {
        *width = 1000.0f;
        *height = 500.0f;
    };
    // A negative remainder stands for a test that has run over its time; the display has to stop
    // at 0.00.
    screens.GetPerformanceTestSecondsLeft = [] { return -3.0f; };
    EmberlineListenerPerformanceMeasurement listener;
    listener.DrawHUD();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetTextAlign 0", "SetBlendMode 1", "SetTextAlign 12",
                                                 "DrawText 500 450 0.00 seconds left"}));
    Calls().clear();
    screens.GetPerformanceTestSecondsLeft = [] { return 12.345f; };
    listener.DrawHUD();
    // 12.345f is stored slightly above 12.345, so two decimals round up to 12.35. Only the last
    // call is compared because the text is drawn after the alignment and blend calls.
    EXPECT_EQ(Calls().back(), "DrawText 500 450 12.35 seconds left");
}
