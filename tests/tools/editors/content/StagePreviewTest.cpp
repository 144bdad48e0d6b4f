// The stage preview without drawing: its private stage is current only inside each operation, the camera it
// computes and keeps, and the orbit, zoom and drag limits of its input.
#include <cmath>

#include "ContentEditorsTestSupport.h"
#include "actors/brains/PlayerServices.h"
#include "stage_editor/StageEditorPreviewHooks.h"
#include "world/Camera.h"
#include "world/Stage.h"
#include "world/StageServices.h"

using namespace edtest;

namespace
{
class StagePreviewTest : public ContentEditorsFixture
{
  protected:
    // Calls the base fixture first, since the preview and the screen are set up on top of it. The
    // component gets a fixed rectangle at its actual size, so the tests can reckon in its pixels.
    void SetUp() override
    {
        ContentEditorsFixture::SetUp();
        preview.Init();
        Attach(owner);
        comp = Add(owner, "Preview", UICOMP_RECTANGLE, 400, 300, 200, 100);
        comp->scale_type = UISCALE_ACTUAL_SIZE;
    }
    // The preview may still hold a stage here, so it is released while the base fixture's world is
    // still up. A test that has already released it loses nothing, as a second release does
    // nothing.
    void TearDown() override
    {
        preview.Release();
        ContentEditorsFixture::TearDown();
    }

    // Carries both the new and the previous position, because a drag is measured between the two:
    // from (500, 300) to (500, 400) is 100 pixels down. Presses and releases leave the previous
    // position at 0.
    static cv_event_t Pointer(int type, int x, int y, int px = 0, int py = 0)
    {
        cv_event_t e{};
        e.type = (uint32_t)type;
        CV_EventSet<int32_t>(&e, CV_EVENT_AT_POINTER_X, x);
        CV_EventSet<int32_t>(&e, CV_EVENT_AT_POINTER_Y, y);
        CV_EventSet<int32_t>(&e, CV_EVENT_AT_POINTER_PREVIOUS_X, px);
        CV_EventSet<int32_t>(&e, CV_EVENT_AT_POINTER_PREVIOUS_Y, py);
        return e;
    }
    static cv_event_t Key(int key)
    {
        cv_event_t e{};
        e.type = CV_EVENT_KEY_DOWN;
        CV_EventSet<int32_t>(&e, CV_EVENT_AT_KEY_INDEX, key);
        return e;
    }
    // Where the component is: the point the tests press at.
    UIPoint Inside() { return comp->GetCenter(); }

    StagePreview preview;
    ScreenActorTypeEditor owner;
    UIComp* comp = nullptr;
};
} // namespace

TEST_F(StagePreviewTest, EveryOperationHandsTheCurrentStageBackToTheCore)
{
    ActorType* spider = Load("actors/test/big-spider.xml");
    // Read before the first operation, so that each later check compares with the stage that was
    // home at the start.
    Stage* home = StagePreview::GetHomeStage();
    // Another stage current before each operation, as while the stage editor works.
    auto check = [&](const char* what)
    {
        // The order matters: first the finished operation must have left the home stage current,
        // then the test's own stage is put in its place, so the next operation has something to
        // switch away from.
        SCOPED_TRACE(what);
        EXPECT_EQ(GetCurrentStage(), home);
        SetCurrentStage(&stage);
    };
    preview.Create(kActorTypePreviewStage, spider, &owner);
    check("create");
    ASSERT_NE(preview.stage, nullptr);
    EXPECT_NE(preview.stage, &stage);
    EXPECT_TRUE(StagePreview::IsPreviewStage(preview.stage));
    ASSERT_NE(preview.actor, nullptr);
    EXPECT_EQ(preview.actor->stage, preview.stage);
    // At the centre of the 6 x 4 cell stage.
    EXPECT_FLOAT_EQ(preview.actor->transform.position.x, 180.0f);
    // Cells are 60 units wide, so the centre is 6 * 60 / 2 = 180 across and 4 * 60 / 2 = 120
    // along.
    EXPECT_FLOAT_EQ(preview.actor->transform.position.y, 120.0f);
    preview.Update(0.1f);
    check("update");
    preview.PlayAnimation("walk");
    check("play");
    preview.RefreshProps();
    check("props");
    preview.Reload();
    check("reload");
    // A stage file that does not load still gives a preview, and the core's stage back.
    preview.Create("stages/no-such-stage.xml", spider, &owner);
    check("create without a file");
    preview.ShowActorType(nullptr);
    check("show nothing");
    // Kept only as an address to ask about after the release; the stage behind it is gone by then
    // and must not be read.
    Stage* privateStage = preview.stage;
    preview.Release();
    check("release");
    EXPECT_EQ(preview.stage, nullptr);
    EXPECT_FALSE(StagePreview::IsPreviewStage(privateStage));
    // With nothing built a release touches nothing.
    preview.Release();
    // The last check made the test's stage current. It stays so here, where a release that had a
    // stage to free would have handed back the home stage.
    EXPECT_EQ(GetCurrentStage(), &stage);
}

TEST_F(StagePreviewTest, TheCameraStartsFromTheActorAndSurvivesOnlyTheSameType)
{
    ActorType* spider = Load("actors/test/big-spider.xml");
    ActorType* crate = Load("actors/test/crate.xml");
    // The value left by Init; building a stage with an actor replaces it with 0.
    EXPECT_FLOAT_EQ(preview.pitch, 0.25f);
    preview.Create(kActorTypePreviewStage, spider, &owner);
    ASSERT_NE(preview.actor, nullptr);
    EXPECT_FLOAT_EQ(preview.pitch, 0.0f);
    // The starting distance grows with the actor: a bounding radius of 100 would give 100 * 1.8 +
    // 150 = 330.
    EXPECT_FLOAT_EQ(preview.distance, preview.actor->bounds.radius * 1.8f + 150.0f);
    // None of these is a starting value, so a reset of the camera could not go unnoticed.
    preview.yaw = 1.0f;
    preview.pitch = 0.3f;
    preview.pan = Vector3{5, 6, 7};
    preview.target_distance = 400.0f;
    preview.ShowActorType(spider);
    EXPECT_FLOAT_EQ(preview.yaw, 1.0f);
    EXPECT_FLOAT_EQ(preview.pitch, 0.3f);
    EXPECT_FLOAT_EQ(preview.pan.z, 7.0f);
    EXPECT_FLOAT_EQ(preview.target_distance, 400.0f);
    // Another type drops the orbit set above, since a view chosen for one actor need not suit the
    // next.
    preview.ShowActorType(crate);
    EXPECT_FLOAT_EQ(preview.yaw, 0.0f);
    EXPECT_FLOAT_EQ(preview.pitch, 0.0f);
    EXPECT_EQ(preview.actor_type, crate);
    preview.ShowActorType(nullptr);
    EXPECT_EQ(preview.actor, nullptr);
    // With no actor there is no radius to start from, and a fixed distance is used.
    EXPECT_FLOAT_EQ(preview.distance, 1200.0f);
    // The distance eases by a fixed fifth per update, paused or not.
    preview.paused = true;
    preview.distance = 1000.0f;
    preview.target_distance = 500.0f;
    preview.Update(0.5f);
    // One fifth of the gap of 500 is 100, so 1000 becomes 900. The time step of 0.5 plays no part;
    // scaling by it would give another figure.
    EXPECT_FLOAT_EQ(preview.distance, 900.0f);
}

TEST_F(StagePreviewTest, TheCameraLooksDownOnTheTargetFromItsOrbit)
{
    // Without an actor the camera still has a target, the centre of the stage at (180, 120).
    preview.Create(kActorTypePreviewStage, nullptr, &owner);
    preview.distance = 100.0f;
    preview.yaw = 0.0f;
    preview.pitch = 0.1f;
    preview.PlaceCamera();
    SOCamera* camera = static_cast<SOCamera*>(preview.stage->GetMainCamera());
    ASSERT_NE(camera, nullptr);
    Vector3 p = camera->transform.position;
    // At yaw 0 the whole distance lies along x, giving 280, while y stays at the target's 120. The
    // z offset is 100 * -0.7 = -70.
    EXPECT_NEAR(p.x, 180.0f + 100.0f, 1e-3f);
    EXPECT_NEAR(p.y, 120.0f, 1e-3f);
    EXPECT_NEAR(p.z, 100.0f * (-0.3f - 0.4f), 1e-3f);
}

TEST_F(StagePreviewTest, DraggingOrbitsWithinThePitchLimitsAndOnlyFromInside)
{
    preview.Create(kActorTypePreviewStage, Load("actors/test/big-spider.xml"), &owner);
    // Moves 100 pixels down, enough to change the pitch if the event were taken.
    cv_event_t move = Pointer(CV_EVENT_POINTER_MOVED, 500, 400, 500, 300);
    // Never drawn: no component, no input.
    preview.HandleInput(&move);
    EXPECT_FLOAT_EQ(preview.pitch, 0.0f);
    preview.component = comp;
    UIPoint in = Inside();
    cv_event_t outsidePress = Pointer(CV_EVENT_POINTER_PRESSED, 5, 5);
    preview.HandleInput(&outsidePress);
    EXPECT_FALSE(preview.dragging);
    cv_event_t press = Pointer(CV_EVENT_POINTER_PRESSED, (int)in.x, (int)in.y);
    preview.HandleInput(&press);
    EXPECT_TRUE(preview.dragging);
    // The events go straight to HandleInput, so the held button has to be set by hand for the
    // moves that follow.
    CV_Core_SetKeyState(CV_INPUT_MOUSE_BUTTON_LEFT, 1);
    // Far down: the pitch stops at 0.6; far up: at 0.001.
    cv_event_t down = Pointer(CV_EVENT_POINTER_MOVED, (int)in.x + 20, (int)in.y + 1000, (int)in.x, (int)in.y);
    preview.HandleInput(&down);
    EXPECT_FLOAT_EQ(preview.pitch, 0.6f);
    // A drag across the full width is half a turn; at a width of 200, 20 pixels give about 0.314
    // radians.
    EXPECT_NEAR(preview.yaw, 20.0f * 3.14159265f / comp->width, 1e-4f);
    // Both points lie off the component, and x does not change: a drag that began inside goes on
    // outside, and only the pitch moves.
    cv_event_t up = Pointer(CV_EVENT_POINTER_MOVED, 0, 0, 0, 5000);
    preview.HandleInput(&up);
    EXPECT_FLOAT_EQ(preview.pitch, 0.001f);
    // A release outside ends the drag it started inside.
    cv_event_t release = Pointer(CV_EVENT_POINTER_RELEASED, 5, 5);
    preview.HandleInput(&release);
    EXPECT_FALSE(preview.dragging);
    // The left button's key state is still 1, so it is the end of the drag, not the button, that
    // makes the repeated move do nothing.
    float yaw = preview.yaw;
    preview.HandleInput(&down);
    EXPECT_FLOAT_EQ(preview.yaw, yaw);
}

TEST_F(StagePreviewTest, TheWheelZoomsInProportionAndTheArrowsTurnTheActorOverTheComponent)
{
    preview.Create(kActorTypePreviewStage, Load("actors/test/big-spider.xml"), &owner);
    preview.component = comp;
    UIPoint in = Inside();
    // The wheel and key events built here carry no pointer position, so the mouse is placed over
    // the component through the key states.
    CV_Core_SetKeyState(CV_INPUT_MOUSE_X, (uint32_t)in.x);
    CV_Core_SetKeyState(CV_INPUT_MOUSE_Y, (uint32_t)in.y);
    preview.target_distance = 1200.0f;
    cv_event_t wheel{};
    wheel.type = CV_EVENT_MOUSE_WHEEL;
    CV_EventSet<int16_t>(&wheel, CV_EVENT_AT_WHEEL_DELTA, 120);
    preview.HandleInput(&wheel);
    // At a distance of 1200 the proportional factor is 1, so a wheel delta of 120 takes off
    // exactly 120 and leaves 1080.
    EXPECT_NEAR(preview.target_distance, 1200.0f - 120.0f * 1.0f, 0.01f);
    cv_event_t right = Key(39);
    preview.HandleInput(&right);
    // One press turns the actor by pi / 8, or 22.5 degrees; sixteen make a full turn.
    EXPECT_NEAR(preview.actor->transform.angles.z, 0.3926991f, 1e-5f);
    // Outside the component the arrows do nothing.
    CV_Core_SetKeyState(CV_INPUT_MOUSE_X, 1);
    CV_Core_SetKeyState(CV_INPUT_MOUSE_Y, 1);
    cv_event_t left = Key(37);
    preview.HandleInput(&left);
    EXPECT_NEAR(preview.actor->transform.angles.z, 0.3926991f, 1e-5f);
}

TEST_F(StagePreviewTest, TheStageEditorAndThePlayerBrainReachThePreviewThroughTheirHooks)
{
    // Has to come before the hooks are read, as it is what fills them in.
    StagePreview_InstallHooks();
    const StageEditorPreviewHooks& hooks = StageEditor_GetPreviewHooks();
    ASSERT_NE(hooks.create, nullptr);
    ASSERT_NE(hooks.free, nullptr);
    // The stage editor sees the preview only as an untyped record, so it must go back through the
    // free hook of the same set.
    void* record = hooks.create();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(static_cast<StagePreview*>(record)->stage, nullptr);
    hooks.free(record);

    preview.Create(kActorTypePreviewStage, nullptr, &owner);
    const PlayerServices& players = Actors_GetPlayerServices();
    ASSERT_NE(players.isPreviewStage, nullptr);
    // The callback gets its own user pointer back, as any caller of the service must pass it.
    EXPECT_TRUE(players.isPreviewStage(preview.stage, players.user));
    EXPECT_FALSE(players.isPreviewStage(&stage, players.user));
}
