// Display parameters: validation before video initialisation, orientation, autoscale numbers, resolution
// support and re-initialisation requests.
#include <cstdlib>

#include "../HostTestSupport.h"

using cvtest::HostFixture;
using cvtest::Record;

// Drives CVI_SetupAutoscale with a 2048x1536 screen and several reference sizes. Each axis is
// scaled by screen size over reference size, and keeping the aspect ratio uses one factor for both
// and centres what is left over. For 1136x640 that factor is 2048 / 1136 = 1.803, the picture is
// about 1153.8 high, and half of the remaining 382.2 gives the offset 191 after truncation.
TEST_F(HostFixture, AutoscaleNumbers)
{
    const struct
    {
        int referenceWidth;
        int referenceHeight;
        // When false, each axis gets its own factor: 640 lines on 1536 give 1536 / 640 = 2.4 and
        // no offset is needed.
        bool retainAspect;
        float scaleX;
        float scaleY;
        float offsetX;
        // A reference height of 0 with scale 1 covers nothing, so centring puts the offset at half
        // the screen, 1536 / 2 = 768.
        float offsetY;
    } cases[] = {
        {1024, 768, false, 2.0f, 2.0f, 0.0f, 0.0f},
        {1136, 640, true, 2048.0f / 1136.0f, 2048.0f / 1136.0f, 0.0f, 191.0f},
        {1136, 640, false, 2048.0f / 1136.0f, 2.4f, 0.0f, 0.0f},
        // A reference size without a height ("1920" in prog.xml) leaves that axis unscaled instead of
        // dividing by zero.
        {1920, 0, false, 2048.0f / 1920.0f, 1.0f, 0.0f, 768.0f},
    };
    for (const auto& c : cases)
    {
        CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION,
                           c.retainAspect ? "AUTOSCALE_RETAIN_ASPECT_RATIO" : "");
        g_cvDisplay.screen = {2048, 1536, 1, 4, 0, 0};
        // Set again in every round, because the setup replaces the program's width and height with
        // the reference size.
        program->parameters.width = 2048;
        program->parameters.height = 1536;
        program->parameters.reference_width = c.referenceWidth;
        program->parameters.reference_height = c.referenceHeight;
        // Copied only after the sizes are in place, so the validated mode matches the screen.
        g_cvDisplay.validated = program->parameters;
        g_cvState.autoscale = 1;
        CVI_SetupAutoscale();
        EXPECT_EQ(g_cvState.autoscale, 1);
        EXPECT_NEAR(g_cvDisplay.scale_x, c.scaleX, 1e-4f);
        EXPECT_NEAR(g_cvDisplay.scale_y, c.scaleY, 1e-4f);
        // Offsets are whole pixels and can be compared exactly, while the scales are quotients and
        // need a tolerance.
        EXPECT_EQ(g_cvDisplay.offset_x, c.offsetX);
        EXPECT_EQ(g_cvDisplay.offset_y, c.offsetY);
        EXPECT_NEAR(g_cvDisplay.inverse_scale_x, 1.0f / c.scaleX, 1e-5f);
        // The program draws in its reference coordinates from now on.
        EXPECT_EQ(program->parameters.width, c.referenceWidth);
        EXPECT_EQ(program->parameters.height, c.referenceHeight);
    }
    // Only the first case has a 1024x768 reference, so one line is expected although the setup ran
    // once per case.
    EXPECT_EQ(CountLines("Setting up autoscaling from 1024x768 -> 2048x1536."), 1);
}

TEST_F(HostFixture, AutoscaleSwitchesItselfOffWhenTheSizesMatch)
{
    g_cvDisplay.screen = {1280, 720, 1, 4, 0, 0};
    program->parameters.width = 1280;
    program->parameters.height = 720;
    program->parameters.reference_width = 1280;
    program->parameters.reference_height = 720;
    // Autoscaling is requested here, and the setup itself clears the flag when screen and
    // reference are both 1280x720. The scale must still end at 1, since other code may read it
    // regardless of the flag.
    g_cvState.autoscale = 1;
    CVI_SetupAutoscale();
    EXPECT_EQ(g_cvState.autoscale, 0);
    EXPECT_EQ(g_cvDisplay.scale_x, 1.0f);
    EXPECT_EQ(CountLines("Target resolution matches source, no need for scaling."), 1);
}

// Equal width and height count as portrait. The second half runs the opposite mismatch, a
// landscape program on a portrait screen.
TEST_F(HostFixture, SquareReferenceRunsAsPortraitOnAFixedScreen)
{
    program->parameters.reference_width = 768;
    program->parameters.reference_height = 768;
    g_cvDisplay.screen = {1280, 720, 1, 0, 0, 0};
    CVI_SetupOrientation();
    // Step 1 starts landscape; the fixed screen then takes the reference orientation (portrait).
    EXPECT_EQ(g_cvDisplay.current_orientation, 8);
    EXPECT_EQ(g_cvDisplay.screen.native_orientation, 4);
    EXPECT_EQ(CVI_GetReferenceOrientation(), 1);
    // The mask is a set of orientation bits: 3 is 1 + 2 and includes the reference orientation 1,
    // while the landscape codes 4 and 8 make 12.
    EXPECT_EQ(g_cvDisplay.orientation_mask, 3);
    // The drawing size still follows the screen, not the 768x768 reference.
    EXPECT_EQ(program->parameters.width, 1280);
    EXPECT_EQ(program->parameters.height, 720);
    EXPECT_EQ(g_cvDisplay.boot_override, 1);

    // A landscape program on a portrait screen turns the boot size.
    program->parameters.reference_width = 1280;
    program->parameters.reference_height = 720;
    g_cvDisplay.screen = {720, 1280, 1, 0, 0, 0};
    CVI_SetupOrientation();
    EXPECT_EQ(g_cvDisplay.orientation_mask, 12);
    // The screen reports 720x1280, and the boot size is that with its sides exchanged to suit the
    // program.
    EXPECT_EQ(g_cvDisplay.boot_width, 1280);
    EXPECT_EQ(g_cvDisplay.boot_height, 720);
}

TEST_F(HostFixture, WindowedResolutionsMustFitTheDesktop)
{
    g_cvDisplay.screen = {1920, 1080, 1, 4, 1920, 1080};
    // A window has to leave room on the desktop: 1870 is 50 less than 1920 and 1010 is 70 less
    // than 1080. One more pixel of width is refused.
    EXPECT_TRUE(CVI_IsResolutionSupported(0, 1870, 1010, true));
    EXPECT_FALSE(CVI_IsResolutionSupported(0, 1871, 1010, true));
    // The full desktop size is accepted when not windowed, where the window margins don't apply.
    EXPECT_TRUE(CVI_IsResolutionSupported(0, 1920, 1080, false));
    // A zero width would fit any desktop, so it has to be refused separately.
    EXPECT_FALSE(CVI_IsResolutionSupported(0, 0, 1010, true));
    // Anything else the platform decides.
    EXPECT_FALSE(CVI_IsResolutionSupported(0, 800, 600, false));
    cv_platform_services_t platform = {};
    // Accepts exactly one mode, so the answer changing from false to true for 800x600 can only
    // come from this hook.
    platform.IsDisplayModeSupported = [](int, int width, int height)
    { return width == 800 && height == 600; };
    CVI_SetPlatformServices(&platform);
    EXPECT_TRUE(CVI_IsResolutionSupported(0, 800, 600, false));
}

TEST_F(HostFixture, ResolutionComparatorsOrderByWidthThenHeight)
{
    // Two entries share the width 1280, which forces the comparators to decide by height.
    int32_t sizes[4][2] = {{1280, 720}, {640, 480}, {1280, 600}, {1920, 1080}};
    qsort(sizes, 4, sizeof(sizes[0]), CVI_CompareResolutionAscending);
    // Ascending order is 640x480, 1280x600, 1280x720, 1920x1080, so index 1 holds the height 600.
    // Descending order puts 1280x720 at index 1.
    EXPECT_EQ(sizes[0][0], 640);
    EXPECT_EQ(sizes[1][1], 600);
    EXPECT_EQ(sizes[3][0], 1920);
    qsort(sizes, 4, sizeof(sizes[0]), CVI_CompareResolutionDescending);
    EXPECT_EQ(sizes[0][0], 1920);
    EXPECT_EQ(sizes[1][1], 720);
}

// During validation the program receives a pointer to the parameters and may write to them. The
// same handler asks for an 800x600 window in all three rounds, and what survives depends on the
// features and the screen.
TEST_F(HostFixture, ValidationLetsTheProgramAdjustItsParameters)
{
    program->Event = [](cv_event_t* event)
    {
        EXPECT_EQ(event->type, (uint32_t)CV_EVENT_INTERFACE_RENEWED);
        EXPECT_EQ(CV_EventGet<cv_api_t*>(event, CV_EVENT_AT_POINTER_1), CVI_GetApi());
        // The event carries the address of the parameters, not a copy, so the writes below take
        // effect at once.
        cv_parameters_t* parameters = CV_EventGet<cv_parameters_t*>(event, CV_EVENT_AT_POINTER_2);
        parameters->width = 800;
        parameters->height = 600;
        parameters->windowed = 1;
        return 0;
    };
    g_cvDisplay.screen = {1920, 1080, 1, 4, 1920, 1080};
    // The list does not contain 800x600, so keeping that size in the first round depends on
    // FREE_RESOLUTION and on the window fitting the desktop.
    CVI_SetStateText(&g_cvState.supported_resolutions, "1920x1080");

    // With FREE_RESOLUTION a supported choice stays.
    CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, "FREE_RESOLUTION");
    CVI_ValidateDisplayParameters();
    EXPECT_EQ(program->parameters.width, 800);
    EXPECT_EQ(g_cvDisplay.validated.height, 600);

    // Without it the screen size is selected.
    CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, "");
    CVI_ValidateDisplayParameters();
    EXPECT_EQ(program->parameters.width, 1920);
    // The selected size must reach the requested record as well as the program's parameters and
    // the validated record, or a later comparison would see a mode change nobody asked for.
    EXPECT_EQ(g_cvDisplay.requested.height, 1080);
    // A screen as large as the desktop is the full screen.
    EXPECT_EQ(program->parameters.windowed, 0);

    // A smaller one keeps the window the program asked for.
    g_cvDisplay.screen = {1280, 720, 1, 4, 1920, 1080};
    CVI_ValidateDisplayParameters();
    EXPECT_EQ(program->parameters.width, 1280);
    EXPECT_EQ(program->parameters.windowed, 1);
    EXPECT_EQ(g_cvDisplay.validated.windowed, 1);
    program->Event = cvtest::RecordingProgram()->Event;
}

// Follows one request through its stages: accepted by the call, made pending by the next frame,
// applied by the frame after that. Refusals are checked before, in between and at the end.
TEST_F(HostFixture, ReinitializationRequestsAreAcceptedOrRefused)
{
    g_cvDisplay.screen = {1920, 1080, 1, 4, 1920, 1080};
    // Starting from the current parameters means the request differs only in the fields set below.
    cv_parameters_t request = program->parameters;
    request.width = 1024;
    request.height = 768;
    request.windowed = 1;

    // Without a supported-resolutions text and without FREE_RESOLUTION there is nothing to choose from.
    EXPECT_EQ(ReinitializeWithParameters(&request), 0);

    // Allowing all resolutions accepts a windowed request; the next frame makes it pending and announces it.
    g_cvState.allow_all_resolutions = 1;
    EXPECT_EQ(ReinitializeWithParameters(&request), 1);
    Frame(0.016f);
    EXPECT_EQ(g_cvDisplay.reinit_pending, 1);
    // This is the first frame, so index 0 is the program's Init and the announcement comes right
    // after it.
    EXPECT_EQ(Record().calls[1], "Event 11");
    // While one is pending, further requests are refused.
    EXPECT_EQ(ReinitializeWithParameters(&request), 0);

    // The frame after applies it: quick path through the platform.
    cv_platform_services_t platform = {};
    // Installed after the first frame, since only the second one switches the mode. Returning 0
    // lets the change go through.
    platform.SetDisplayMode = [](int, int, int, bool) { return 0; };
    CVI_SetPlatformServices(&platform);
    Frame(0.016f);
    EXPECT_EQ(g_cvDisplay.reinit_pending, 0);
    // Once applied, the new size stands in the validated record and in the program's own
    // parameters.
    EXPECT_EQ(g_cvDisplay.validated.width, 1024);
    EXPECT_EQ(program->parameters.height, 768);
    EXPECT_EQ(CountLines("Applying ReInit: "), 1);

    // No renderer: refused at once.
    CVI_DestroyRendererImplementation();
    EXPECT_EQ(ReinitializeWithParameters(&request), 0);
}

// The 600x800 request is taller than 480 but narrower than 640, so one short side is enough to
// force a window.
TEST_F(HostFixture, ARequestBelow640x480IsAppliedWindowed)
{
    // Static because the hook is a captureless lambda and could not reach an ordinary local.
    static bool s_windowedMode = false;
    cv_platform_services_t platform = {};
    platform.SetDisplayMode = [](int, int, int, bool windowed)
    {
        s_windowedMode = windowed;
        return 0;
    };
    CVI_SetPlatformServices(&platform);
    g_cvDisplay.screen = {1920, 1080, 1, 4, 1920, 1080};
    g_cvDisplay.validated = program->parameters;
    g_cvDisplay.validated.width = 1280;
    g_cvDisplay.validated.height = 720;
    g_cvDisplay.validated.windowed = 0;
    // The copy carries windowed = 0 into the request, so the window seen below comes from the size
    // rule and not from what was asked.
    g_cvDisplay.requested = g_cvDisplay.validated;
    g_cvDisplay.requested.width = 600;
    g_cvDisplay.requested.height = 800;
    // Setting the flag by hand skips the acceptance step, so a single frame is enough to apply the
    // request.
    g_cvDisplay.reinit_pending = 1;
    Frame(0.016f);
    EXPECT_EQ(CountLines("Applying ReInit: 1280x720 (fs) -> 600x800 (w) display index 0"), 1);
    EXPECT_TRUE(s_windowedMode);
    EXPECT_EQ(program->parameters.windowed, 1);
    EXPECT_EQ(program->parameters.width, 600);
    EXPECT_EQ(g_cvDisplay.reinit_pending, 0);
}

TEST_F(HostFixture, AQuickReinitializationResetsAViewportThatNoLongerFits)
{
    // Stands in for the renderer's viewport: one hook reads it and the other writes it, so a reset
    // is visible to later reads.
    static int s_viewport[4] = {0, 0, 0, 0};
    static int s_viewportSets = 0;
    // Copies the installed hooks and replaces two of them, leaving the rest of the renderer
    // working as before.
    cv_renderer_hooks_t renderer = *CVI_GetRendererHooks();
    renderer.GetViewport = [](int viewport[4]) { memcpy(viewport, s_viewport, sizeof(s_viewport)); };
    renderer.SetViewport = [](int x, int y, int width, int height)
    {
        ++s_viewportSets;
        s_viewport[0] = x;
        s_viewport[1] = y;
        s_viewport[2] = width;
        s_viewport[3] = height;
    };
    CVI_SetRendererHooks(&renderer);
    cv_platform_services_t platform = {};
    platform.SetDisplayMode = [](int, int, int, bool) { return 0; };
    CVI_SetPlatformServices(&platform);
    g_cvDisplay.screen = {1920, 1080, 1, 4, 1920, 1080};
    g_cvDisplay.requested = program->parameters;
    g_cvDisplay.requested.width = 1024;
    g_cvDisplay.requested.height = 768;

    struct ViewportCase
    {
        int before[4];
        // How many times the viewport is expected to be set: 0 when it already starts at the
        // origin with the new size.
        int sets;
    };
    const ViewportCase cases[] = {
        {{0, 0, 1280, 720}, 1}, // the old size
        {{8, 0, 1024, 768}, 1}, // moved off the origin
        {{0, 0, 1024, 768}, 0}, // already right
    };
    for (const ViewportCase& c : cases)
    {
        // Each round must load its own viewport, because the previous one ended at the correct
        // 1024x768.
        memcpy(s_viewport, c.before, sizeof(s_viewport));
        s_viewportSets = 0;
        CVI_ReinitializeDisplay(false);
        // Counting the calls catches a needless reset, which the values below could not show. The
        // second case has the right size and still needs a reset for its origin of 8.
        EXPECT_EQ(s_viewportSets, c.sets);
        EXPECT_EQ(s_viewport[0], 0);
        EXPECT_EQ(s_viewport[2], 1024);
        EXPECT_EQ(s_viewport[3], 768);
    }
}

// The turn takes 0.25 s. After 0.1 s it is under way, and after 0.1 + 0.2 = 0.3 s it is over.
TEST_F(HostFixture, RotationMovesTheOrientationOverItsDuration)
{
    program->parameters.width = 1280;
    program->parameters.height = 720;
    g_cvDisplay.orientation_mask = 12;
    g_cvDisplay.current_orientation = 8;
    g_cvDisplay.target_orientation = 8;
    CVI_BeginRotation(1, 0.25f); // outside the mask: ignored
    EXPECT_EQ(g_cvDisplay.target_orientation, 8);
    CVI_BeginRotation(4, 0.25f);
    EXPECT_EQ(g_cvDisplay.target_orientation, 4);
    Frame(0.1f);
    // The current orientation changes only when the turn ends; until then only the angle moves.
    EXPECT_EQ(g_cvDisplay.current_orientation, 8);
    EXPECT_GT(g_cvDisplay.angle, -90.0f);
    EXPECT_LT(g_cvDisplay.angle, 90.0f);
    // A step of 0.2 is the longest the frame passes on unshortened, so the two frames really add
    // up to more than the duration.
    Frame(0.2f);
    EXPECT_EQ(g_cvDisplay.current_orientation, 4);
    // The angle must land exactly on its end value although the time overshot by 0.05 s.
    EXPECT_EQ(g_cvDisplay.angle, -90.0f);
}

TEST_F(HostFixture, AResizedWindowIsANewScreenForTheAutoscale)
{
    CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, "AUTOSCALE");
    g_cvDisplay.screen = {1280, 720, 1, 4, 0, 0};
    program->parameters.width = 1280;
    program->parameters.height = 720;
    program->parameters.reference_width = 1280;
    program->parameters.reference_height = 720;
    g_cvDisplay.validated = program->parameters;
    // Autoscaling stays off although the feature is on, because an unchanged size is not treated
    // as a new screen.
    CVI_FramebufferCreated(1280, 720); // the same size: nothing changes
    EXPECT_EQ(g_cvState.autoscale, 0);
    EXPECT_TRUE(Record().calls.empty());

    CVI_FramebufferCreated(2560, 1440);
    EXPECT_EQ(g_cvState.autoscale, 1);
    // The window is twice the reference on both axes: 2560 / 1280 and 1440 / 720 are both 2.
    EXPECT_EQ(g_cvDisplay.scale_x, 2.0f);
    EXPECT_EQ(g_cvDisplay.scale_y, 2.0f);
    // The program keeps drawing at 1280x720, and only the scale absorbs the larger window.
    EXPECT_EQ(program->parameters.width, 1280);
    EXPECT_EQ(program->parameters.height, 720);
    // As after a display re-initialisation: the program lays its screens out for its new size, then hears
    // of the window's.
    EXPECT_EQ(Record().calls, (std::vector<std::string>{"Event 11", "Event 12"}));
    EXPECT_EQ(g_cvDisplay.presentation_orientation, 8);

    // Touches map back into the program's coordinates.
    cv_event_t touch;
    CV_Core_InitInputEvent(&touch, CV_EVENT_POINTER_PRESSED);
    // The position is in window pixels and is divided by the scale on its way to the program:
    // (2000, 1000) becomes (1000, 500).
    CV_EventSet<int32_t>(&touch, CV_EVENT_AT_POINTER_X, 2000);
    CV_EventSet<int32_t>(&touch, CV_EVENT_AT_POINTER_Y, 1000);
    CVI_PostTouchEvent(&touch);
    Record().calls.clear();
    // Posting only queues the touch, and the axes are read after this dispatch.
    CVI_DispatchInputEvents();
    EXPECT_EQ(CV_Core_GetAxisValue(CV_InputPointerAxisX(0)), 1000.0f);
    EXPECT_EQ(CV_Core_GetAxisValue(CV_InputPointerAxisY(0)), 500.0f);
}
