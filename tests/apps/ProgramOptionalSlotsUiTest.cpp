// More hook slots the program leaves empty on purpose, those of the UI, the effects, the profiles and the
// platform: each test shows, in the running program, that what the slot would carry still happens by the
// path its reason names (the ProgramWiring test names the test beside the slot's reason).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <dirent.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "ProgramScript.h"
#include "ScriptedRun.h"
#include "actors/core/SOActor.h"
#include "cv/BitmapTable.h"
#include "cv/ContextImpLinux.h"
#include "cv/FeatureManager.h"
#include "cv/File.h"
#include "cv/Font.h"
#include "cv/KeyValue.h"
#include "content/ModelManager.h"
#include "content/ParticleFX.h"
#include "cv/PlatformInput.h"
#include "cv/ProgramConfig.h"
#include "cv/Shader.h"
#include "cv/ShaderEffect.h"
#include "cv/ShaderEffectPostProcessing.h"
#include "cv/ShaderTable.h"
#include "cv/Threading.h"
#include "editors/diagnostics/PerfLogger.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkHooks.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "scripting/SquirrelManager.h"
#include "ui/UIComp.h"
#include "ui/UICompButton.h"
#include "ui/UICompEmitter.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"
#include "world/Camera.h"
#include "world/CameraManager.h"
#include "world/GroundGrid.h"
#include "world/SOParticleEmitter.h"
#include "world/SpatialDatabase.h"
#include "world/Stage.h"
#include "world/StageServices.h"

using programtest::ProgramRun;
using programtest::Script;
using programtest::TopIs;
using programtest::WriteUserFile;

namespace
{
bool HasLine(const std::vector<std::string>& lines, const char* text)
{
    for (const std::string& line : lines)
    {
        if (line.find(text) != std::string::npos)
        {
            return true;
        }
    }
    return false;
}

// The first FX record of a HUD emitter (the "MessageEmitter" of ui/Stage.xml plays an FX of the Lua library).
ParticleFX* HudEmitterFX(const char* name)
{
    Screen* stage = Screen::FindScreen("Stage");
    UICompEmitter* emitter = stage != nullptr ? stage->GetComp<UICompEmitter>(name) : nullptr;
    if (emitter == nullptr || emitter->effect == nullptr ||
        !GetParticleFXSystem().OwnsRecord(emitter->effect))
    {
        return nullptr;
    }
    return reinterpret_cast<ParticleFX*>(emitter->effect);
}

// A text effect as a mod writes one: two records, the second a text particle in a font of the game.
const char* const kTextFX = "PartFXParm(\"num_parts\", 1)\n"
                            "PartFXParm(\"bitmap\", \"ui/gfx/glow.png\")\n"
                            "FXAddNew()\n"
                            "PartFXParm(\"num_parts\", 1)\n"
                            "PartFXParm(\"font\", \"fonts/quillon_small.qfn\")\n"
                            "PartFXParm(\"text\", \"Slots!\")\n";
} // namespace

// ParticleFXResourceHooks.loadBitmap, releaseBitmap and getFont, and
// cv_game_manager_hooks_t.RegisterParticleLuaFunctions: the UI effects of the level's HUD hold the graphics
// layer's own bitmap records and give a reference back when the Stage screen leaves;
// a Lua effect file's PartFXParm and FXAddNew calls build its records, and its font is the graphics layer's.
TEST(ProgramOptionalSlotsUi, TheUiEffectsTakeTheirBitmapsAndFontsFromTheGraphicsLayer)
{
    ProgramRun run;
    Script script(run);
    cv_bitmap_t* bitmap = nullptr;
    cv_bitmap_t* table = nullptr;
    int referencesIn = -1;
    int referencesOut = -1;
    ParticleFX* text = nullptr;
    cv_font_t* font = nullptr;
    cv_font_t* gameFont = nullptr;
    cv_bitmap_t* glow = nullptr;
    script.Click("MainMenu", "QuickPlay");
    script.Add(
        [&](int)
        {
            if (!TopIs("Stage") || ProgramRun::Hero() == nullptr)
            {
                return false;
            }
            ParticleFX* fx = HudEmitterFX("MessageEmitter");
            if (fx != nullptr && fx->bitmaps.Count() > 0)
            {
                bitmap = fx->bitmaps[0];
                table = CV_Graphics_GetBitmap(bitmap->name);
            }
            WriteUserFile("docs://slots/text.lua", kTextFX);
            text = GetParticleFXSystem().LoadFX("docs://slots/text.lua", false, 4);
            glow = CV_Graphics_GetBitmap("ui/gfx/glow.png");
            referencesIn = bitmap != nullptr ? bitmap->reference_count : -1;
            font = text != nullptr && text->next != nullptr ? text->next->font : nullptr;
            gameFont = CV_Graphics_GetFont("fonts/quillon_small.qfn");
            return true;
        });
    script.Key(SDLK_ESCAPE);
    script.Click("PauseMenu", "Quit");
    script.Click("QuitLevelConfirm", "button_1");
    script.WaitFor("MainMenu");
    script.Do([&] { referencesOut = bitmap != nullptr ? bitmap->reference_count : -1; });
    ASSERT_EQ(run.Run([&](int frame) { return script.Step(frame); }, 6000), 0);
    ASSERT_TRUE(script.Done()) << "clicks: " << script.clicks.size();
    ASSERT_NE(bitmap, nullptr) << "the HUD's message emitter has no FX bitmap";
    EXPECT_EQ(table, bitmap) << "the effect's bitmap is not the graphics layer's record of " << bitmap->name;
    EXPECT_NE(bitmap->handle, 0) << "the effect's bitmap was never loaded";
    EXPECT_GT(bitmap->pixel_width, 0);
    EXPECT_EQ(referencesOut, referencesIn - 1)
        << "leaving the level did not give the effect's reference back";
    ASSERT_NE(text, nullptr) << "the Lua effect file did not load";
    ASSERT_NE(text->next, nullptr) << "FXAddNew made no second record";
    ASSERT_EQ(text->bitmaps.Count(), 1);
    EXPECT_NE(glow, nullptr);
    EXPECT_EQ(text->bitmaps[0], glow) << "the effect's bitmap is not the graphics layer's record";
    ASSERT_NE(gameFont, nullptr);
    EXPECT_EQ(font, gameFont) << "the text particle's font is not the graphics layer's";
}

// UIHooks.createComponent, getTemplate, getTemplateForType, areRequirementsMet,
// changeComponentInheritTemplate and changeComponentParent: a UI file as a mod writes one, loaded in the
// running program, takes its components from the UI layer's factory and their looks from the templates the
// screen manager loaded (an unknown template name falls back on its type's); its requirements follow the
// build's feature words and control interfaces; a later change of template keeps the component's place and
// text, a change of parent its place on screen; and the Profiles screen moves its marker onto the active
// slot.
TEST(ProgramOptionalSlotsUi, AUiFilesTemplatesRequirementsAndParentsWorkInTheProgram)
{
    ProgramRun run;
    Script script(run);
    struct Seen
    {
        bool loaded = false;
        bool factory = false;
        const UIComp* known = nullptr;
        const UIComp* knownTemplate = nullptr;
        bool knownTakesLook = false;
        const UIComp* unknown = nullptr;
        const UIComp* typeTemplate = nullptr;
        bool visible[4] = {};
        bool changedKeepsPlace = false;
        bool changedKeepsText = false;
        const UIComp* changedTemplate = nullptr;
        const UIComp* menuButton = nullptr;
        float parentShift = 1e9f;
        const UIComp* markerParent = nullptr;
        const UIComp* activeSlot = nullptr;
    } seen;
    const char* const file =
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n<array id=\"COMPONENTS\">\n"
        "<node name=\"Box\" type=\"NINEPATCH\" inherit=\"Panel\" position.x=\"0.5\" position.y=\"0.5\""
        " ninepatch.rectangle_width=\"400\" ninepatch.rectangle_height=\"300\"/>\n"
        "<node name=\"Known\" type=\"BUTTON\" inherit=\"RoundButton\" parent=\"Box\" position.x=\"0.25\""
        " position.y=\"0.75\" localize=\"false\" button.text=\"Go\"/>\n"
        "<node name=\"Unknown\" type=\"BUTTON\" inherit=\"NoSuchTemplate\"/>\n"
        "<node name=\"ForThisBuild\" type=\"TEXTBOX\" inherit=\"BodyText\" required_features=\"EXIT_BUTTON\""
        " required_control_interfaces=\"MOUSE,KEYBOARD\"/>\n"
        "<node name=\"ForTouch\" type=\"TEXTBOX\" inherit=\"BodyText\" "
        "required_control_interfaces=\"TOUCH\"/>\n"
        "<node name=\"WithoutCloud\" type=\"TEXTBOX\" inherit=\"BodyText\" required_features=\"!CLOUD\"/>\n"
        "<node name=\"WithoutNews\" type=\"TEXTBOX\" inherit=\"BodyText\" required_features=\"!NEWS\"/>\n"
        "</array>\n</root>\n";
    UISet* set = nullptr;
    script.WaitFor("MainMenu");
    script.Do(
        [&]
        {
            set = new UISet("docs://slots/mod.xml");
            seen.loaded = set->LoadFromText(file);
            for (UIComp* comp : set->comps)
            {
                comp->Initialize();
            }
            UIComp* known = set->GetComp("Known");
            UIComp* box = set->GetComp("Box");
            seen.factory = dynamic_cast<UICompButton*>(known) != nullptr && box != nullptr &&
                           box->type == UICOMP_NINEPATCH;
            seen.knownTemplate = UI_GetTemplate("RoundButton");
            auto* button = dynamic_cast<UICompButton*>(known);
            if (button != nullptr)
            {
                seen.known = known->inherit;
                auto* look = dynamic_cast<const UICompButton*>(seen.knownTemplate);
                seen.knownTakesLook =
                    button->bmIdle != nullptr && look != nullptr && button->bmIdle == look->bmIdle;
            }
            UIComp* unknown = set->GetComp("Unknown");
            seen.unknown = unknown != nullptr ? unknown->inherit : nullptr;
            seen.typeTemplate = UI_GetTemplateForType(UICOMP_BUTTON);
            const char* names[4] = {"ForThisBuild", "ForTouch", "WithoutCloud", "WithoutNews"};
            for (int i = 0; i < 4; ++i)
            {
                UIComp* comp = set->GetComp(names[i]);
                seen.visible[i] = comp != nullptr && comp->IsVisible();
            }
            if (button != nullptr && box != nullptr)
            {
                // The screen manager's own calls, as the menus make them for their cloned rows.
                seen.menuButton = UI_GetTemplate("MenuButton");
                GetScreenManager().ChangeComponentInheritTemplate(known,
                                                                  const_cast<UIComp*>(seen.menuButton));
                seen.changedTemplate = known->inherit;
                seen.changedKeepsPlace = known->position.x == 0.25f && known->position.y == 0.75f;
                seen.changedKeepsText = button->text.Equals("Go");
                UIPoint before = known->GetPosition();
                GetScreenManager().ChangeComponentParent(known, nullptr);
                UIPoint after = known->GetPosition();
                seen.parentShift = std::abs(after.x - before.x) + std::abs(after.y - before.y);
            }
        });
    script.Click("MainMenu", "Profiles");
    script.Add(
        [&](int)
        {
            if (!TopIs("Profiles"))
            {
                return false;
            }
            Screen* profiles = GetScreenManager().PeekScreen(0);
            UIComp* marker = profiles->GetComp("active_profile_marker");
            seen.markerParent = marker != nullptr ? marker->parent : nullptr;
            seen.activeSlot = profiles->GetComp("SelectSlot_0");
            return true;
        });
    ASSERT_EQ(run.Run([&](int frame) { return script.Step(frame); }, 4000), 0);
    ASSERT_TRUE(script.Done()) << "clicks: " << script.clicks.size();
    delete set;
    ASSERT_TRUE(seen.loaded);
    EXPECT_TRUE(seen.factory) << "the components are not of their types' classes";
    ASSERT_NE(seen.knownTemplate, nullptr) << "no RoundButton among the loaded templates";
    EXPECT_EQ(seen.known, seen.knownTemplate);
    EXPECT_TRUE(seen.knownTakesLook) << "the button did not take its template's bitmap";
    ASSERT_NE(seen.typeTemplate, nullptr);
    EXPECT_EQ(seen.unknown, seen.typeTemplate) << "an unknown template name did not fall back on the type's";
    EXPECT_TRUE(HasLine(run.LogLines(), "Unknown component template 'NoSuchTemplate'"));
    EXPECT_TRUE(seen.visible[0]) << "a component for this build's features and interfaces is hidden";
    EXPECT_FALSE(seen.visible[1]) << "a touch-screen component shows without a touch screen";
    EXPECT_FALSE(seen.visible[2]) << "a component for builds without CLOUD shows in one with it";
    EXPECT_TRUE(seen.visible[3]);
    ASSERT_NE(seen.menuButton, nullptr);
    EXPECT_EQ(seen.changedTemplate, seen.menuButton);
    EXPECT_TRUE(seen.changedKeepsPlace);
    EXPECT_TRUE(seen.changedKeepsText);
    EXPECT_LT(seen.parentShift, 0.5f) << "a new parent moved the component on screen";
    ASSERT_NE(seen.activeSlot, nullptr);
    EXPECT_EQ(seen.markerParent, seen.activeSlot) << "the Profiles marker is not on the active slot's row";
}

// cv_game_manager_hooks_t.StartProfileSaving: the profile manager made its saving lock and the script
// function "Profile_Save" itself: a script's call queues the save, and the profile's file is written a moment
// later by the save thread, not by the call.
TEST(ProgramOptionalSlotsUi, AScriptsProfileSaveIsWrittenByTheSavingThread)
{
    ProgramRun run;
    Script script(run);
    std::string native;
    bool ran = false;
    bool writtenByTheCall = true;
    int runningAfterTheCall = 0;
    bool switchesThreaded = false;
    script.WaitFor("MainMenu");
    script.Add(
        [&](int)
        {
            // Whatever the start queued is written first.
            return ProfileManager::Get().GetRunningSaveJobs() == 0;
        });
    script.Do(
        [&]
        {
            ProfileManager& profiles = ProfileManager::Get();
            Profile* profile = profiles.GetActiveProfile();
            ASSERT_NE(profile, nullptr);
            switchesThreaded = profiles.GetSwitches().threadedWrites;
            native = CV_ConvertStaticPathToNativeOSPath(profile->GetPath()).CStr();
            unlink(native.c_str());
            SquirrelManager& squirrel = GetSquirrelManager();
            HSQUIRRELVM vm = squirrel.CreateVM();
            ran = squirrel.ExecString(vm, "if (!Profile_Save()) throw \"not saved\";\n", "slots");
            squirrel.ReleaseVM(vm);
            runningAfterTheCall = profiles.GetRunningSaveJobs();
            writtenByTheCall = access(native.c_str(), F_OK) == 0;
        });
    script.Add([&](int) { return ProfileManager::Get().GetRunningSaveJobs() == 0; });
    ASSERT_EQ(run.Run([&](int frame) { return script.Step(frame); }, 3000), 0);
    ASSERT_TRUE(script.Done());
    EXPECT_TRUE(switchesThreaded);
    EXPECT_TRUE(ran) << "a script cannot call Profile_Save";
    EXPECT_GT(runningAfterTheCall, 0) << "no save job was queued";
    EXPECT_FALSE(writtenByTheCall) << "the script's call wrote the file itself";
    struct stat info = {};
    ASSERT_EQ(stat(native.c_str(), &info), 0) << "the save thread wrote no " << native;
    EXPECT_GT(info.st_size, 0);
}

namespace
{
std::atomic<int> s_rumbles{0};
int CountRumble(void*, Uint16 low, Uint16 high)
{
    if (low != 0 || high != 0)
    {
        ++s_rumbles;
    }
    return 0;
}
} // namespace

// InputHooks.callExtension: a camera shake in the level (an explosion's) asks for the device's vibration
// through the engine's extension call, and on the desktop the plugged-in pad rumbles (a pad no player plays
// with: only the device's vibration reaches it).
TEST(ProgramOptionalSlotsUi, ACameraShakeRumblesThePadThroughTheEnginesExtensionCall)
{
    ProgramRun run;
    int device = -1;
    int before = -1;
    int after = -1;
    run.RunInLevel(
        [&](int frame)
        {
            if (frame == 1)
            {
                if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
                {
                    return false;
                }
                SDL_VirtualJoystickDesc desc = {};
                desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
                desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
                desc.naxes = SDL_CONTROLLER_AXIS_MAX;
                desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
                desc.Rumble = CountRumble;
                device = SDL_JoystickAttachVirtualEx(&desc);
                if (device < 0)
                {
                    return false;
                }
                CVI_PlatformOpenGamepad(device);
                return true;
            }
            if (frame == 10)
            {
                before = s_rumbles.load();
                GameDirector::Get().GetCamera().AddCamShake(10.0f, 20.0f, 0.3f);
                return true;
            }
            after = s_rumbles.load();
            return frame < 20;
        },
        3000);
    if (device >= 0)
    {
        CVI_PlatformCloseGamepad(SDL_JoystickGetDeviceInstanceID(device));
        SDL_JoystickDetachVirtual(device);
    }
    ASSERT_GE(device, 0) << SDL_GetError();
    EXPECT_EQ(before, 0);
    EXPECT_GT(after, before) << "the shake did not rumble the pad";
}

// ScreenManagerServices.socialDataEvent: there is no social network here, so no user data ever comes back.
// The path that would carry it runs: a post (the extension a script's share button calls) puts the text on
// the clipboard and posts its result event, and the menus go on with the profile unchanged.
TEST(ProgramOptionalSlotsUi, ASocialPostEndsOnTheClipboardAndTheGameGoesOn)
{
    ProgramRun run;
    Script script(run);
    const char* answer = nullptr;
    Profile* profile = nullptr;
    Profile* profileAfter = nullptr;
    std::string clipboard;
    script.WaitFor("MainMenu");
    script.Do(
        [&]
        {
            profile = ProfileManager::Get().GetActiveProfile();
            answer = CV_Core_CallExtension("Facebook_Post", "Embers everywhere;https://example.org/e;");
        });
    // A few frames for the result event to come round.
    script.Add([&](int frame) { return frame % 30 == 0; });
    script.Click("MainMenu", "Profiles");
    script.WaitFor("Profiles");
    script.Do(
        [&]
        {
            const char* text = CV_Core_CallExtension("Clipboard_GetText", "");
            clipboard = text != nullptr ? text : "";
            profileAfter = ProfileManager::Get().GetActiveProfile();
        });
    ASSERT_EQ(run.Run([&](int frame) { return script.Step(frame); }, 3000), 0);
    ASSERT_TRUE(script.Done()) << "clicks: " << script.clicks.size();
    ASSERT_NE(answer, nullptr);
    EXPECT_STREQ(answer, "OK");
    EXPECT_EQ(clipboard, "Embers everywhere https://example.org/e");
    EXPECT_NE(profile, nullptr);
    EXPECT_EQ(profileAfter, profile);
}

namespace
{
// The shipped content under a folder of its own, with prog.xml changed by edit and extra files beside it.
class ModdedContent
{
  public:
    ModdedContent(const std::string& from, const std::string& to,
                  const std::vector<std::pair<std::string, std::string>>& files)
    {
        char pattern[] = "/tmp/emberline-slots-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
        {
            return;
        }
        folder = pattern;
        for (const char* entry : {"data", "data-en"})
        {
            std::string link = folder + "/" + entry;
            if (symlink((std::string(CV_ASSETS_DIR) + "/" + entry).c_str(), link.c_str()) != 0)
            {
                return;
            }
        }
        std::ifstream in(std::string(CV_ASSETS_DIR) + "/prog.xml");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t at = text.find(from);
        if (at == std::string::npos)
        {
            return;
        }
        text.replace(at, from.size(), to);
        std::ofstream(folder + "/prog.xml") << text;
        for (const auto& [name, body] : files)
        {
            std::ofstream(folder + "/" + name) << body;
        }
        ready = true;
    }
    ~ModdedContent()
    {
        if (!folder.empty())
        {
            system(("rm -rf '" + folder + "'").c_str());
        }
    }
    std::string folder;
    bool ready = false;
};

bool FindFile(const std::string& folder, const std::string& name, std::string* path)
{
    std::string command = "find '" + folder + "' -name '" + name + "' -print -quit";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        return false;
    }
    char line[1024] = {};
    bool found = fgets(line, sizeof(line), pipe) != nullptr;
    pclose(pipe);
    if (found)
    {
        std::string text = line;
        *path = text.substr(0, text.find('\n'));
    }
    return found;
}
} // namespace

// ScreenManagerServices.getProductValue: a value of the build's prog.xml (here the loading indicator's
// bitmap, as a mod names its own) reaches the screen manager through the feature manager.
TEST(ProgramOptionalSlotsUi, TheScreenManagerTakesTheBuildsProductValuesFromTheFeatureManager)
{
    ModdedContent content("packages=\"data\"", "packages=\"data\"\n\t\t loader_bm=\"ui/gfx/glow.png\"", {});
    ASSERT_TRUE(content.ready);
    ProgramRun run({"--res", content.folder});
    std::string indicator;
    std::string value;
    run.Run(
        [&](int frame)
        {
            programtest::SkipIntro();
            if (!TopIs("MainMenu"))
            {
                return frame < 3000;
            }
            cv_bitmap_t* bitmap = GetScreenManager().loadingIndicatorBitmap;
            indicator = bitmap != nullptr && bitmap->name != nullptr ? bitmap->name : "";
            const char* answer = GetFeatureManager().GetProductValue("loader_bm");
            value = answer != nullptr ? answer : "";
            return false;
        },
        3000);
    EXPECT_EQ(value, "ui/gfx/glow.png");
    EXPECT_EQ(indicator, "ui/gfx/glow.png") << "the loading indicator is not the build's";
}

// ShaderEffectHooks.productFeatureExists: the shader effects read the engine's feature words, those the
// program was started with among them: COLOR_GRADING gives the post-processing its colour-grading variants.
TEST(ProgramOptionalSlotsUi, TheShaderEffectsSeeTheProgramsFeatureWords)
{
    ProgramRun run({"--features", "COLOR_GRADING"});
    bool seen = false;
    bool grading = false;
    bool mobile = true;
    bool gradingEffects = false;
    run.Run(
        [&](int frame)
        {
            programtest::SkipIntro();
            if (!TopIs("MainMenu"))
            {
                return frame < 3000;
            }
            seen = true;
            grading = ShaderEffect_ProductFeatureExists("COLOR_GRADING");
            mobile = ShaderEffect_ProductFeatureExists("MOBILE_PERFORMANCE_OPTIONS");
            const PostProcessingEffects* effects = PostProcessingEffects::Get();
            gradingEffects = effects->colorGrading != nullptr && effects->colorGradingFXAA != nullptr;
            return false;
        },
        3000);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(grading);
    EXPECT_FALSE(mobile);
    EXPECT_TRUE(gradingEffects) << "the post-processing has no colour-grading variants";
    EXPECT_EQ(GetFeatureManager().ProductFeatureExists("COLOR_GRADING"), grading);
}

// ScreenManagerServices.saveScreenshot: in developer mode Ctrl+S writes a screenshot of each size
// developer.xml lists into the user folder, through the screen manager's own screenshot.
TEST(ProgramOptionalSlotsUi, CtrlSWritesTheDevelopersScreenshots)
{
    const char* developer =
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n"
        "\t<array id=\"PARAMETERS\">\n"
        "\t\t<node id=\"DEVELOPER\" developer_mode=\"true\" logging=\"true\" console=\"true\""
        " console_toggle_key=\"BACKQUOTE\"/>\n\t</array>\n"
        "\t<array id=\"SCREENSHOTS\">\n\t\t<node width=\"320\" height=\"180\"/>\n"
        "\t</array>\n</root>\n";
    ModdedContent content("packages=\"data\"", "packages=\"data\"", {{"developer.xml", developer}});
    ASSERT_TRUE(content.ready);
    ProgramRun run({"--res", content.folder});
    run.DrawInFull();
    Script script(run);
    std::string path;
    script.WaitFor("MainMenu");
    script.Add(
        [&](int)
        {
            run.KeyDown(SDLK_LCTRL);
            run.KeyDown(SDLK_s);
            run.KeyUp(SDLK_s);
            run.KeyUp(SDLK_LCTRL);
            return true;
        });
    script.Add([&](int frame)
               { return FindFile(run.UserBase(), "screenshot-001-320x180.*", &path) || frame > 2500; });
    script.Add([&](int) { return TopIs("MainMenu"); });
    ASSERT_EQ(run.Run([&](int frame) { return script.Step(frame); }, 3000), 0);
    ASSERT_TRUE(script.Done());
    ASSERT_FALSE(path.empty()) << "no screenshot in the user folder";
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 100u);
    // A JPEG's start of image.
    EXPECT_EQ((unsigned char)bytes[0], 0xFF);
    EXPECT_EQ((unsigned char)bytes[1], 0xD8);
}

namespace
{
// The mean brightness (0..765) of a patch of the frame just drawn, in screen pixels from the top left.
double PatchBrightness(int x, int y, int w, int h)
{
    int width = 0;
    int height = 0;
    SOCamera_GetScreenSize(&width, &height);
    std::vector<uint8_t> pixels((size_t)w * h * 4);
    if (!programtest::FramesDrawnInFull() ||
        !CVI_GetContextImpLinux()->ReadPixels(x, height - y - h, w, h, pixels.data()))
    {
        return -1.0;
    }
    double sum = 0.0;
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        sum += pixels[i] + pixels[i + 1] + pixels[i + 2];
    }
    return sum / ((double)w * h);
}
} // namespace

// StageRendererHooks.drawGround and cv_game_manager_hooks_t.SetModelManagerMutex: in the first level the
// ground grid installed as the stage's ground lighting paints the floor (with its drawing switched off for a
// frame the floor goes dark, and comes back with it), and the model manager, under the engine's "MODELMAN"
// mutex it takes itself, holds the level's models.
TEST(ProgramOptionalSlotsUi, TheGroundGridPaintsTheFloorAndTheModelManagerHoldsTheModels)
{
    ProgramRun run;
    run.DrawInFull();
    bool grid = false;
    double on = -1.0;
    double off = -1.0;
    double again = -1.0;
    int models = 0;
    bool sameMutex = false;
    // A patch of floor between the hero at the centre and the HUD at the edges.
    auto floor = [] { return PatchBrightness(760, 420, 200, 100); };
    run.RunInLevel(
        [&](int frame)
        {
            KeyValue* setting = GetEmberlineCore().GetSetting(SETTING_DRAW_GROUND_GRID);
            if (frame == 60)
            {
                grid = GroundGrid_FindForStage(GetCurrentStage()) != nullptr;
                on = floor();
                models = ModelManager::GetInstance()->GetNumberOfModels();
                // The manager looks its lock up by name: the one mutex the game manager would have handed it.
                cv_mutex_t* named = CV_Threading_GetMutex("MODELMAN");
                sameMutex = named != nullptr && named == CV_Threading_GetMutex("MODELMAN");
                if (setting != nullptr)
                {
                    setting->SetValueFromString("false");
                }
            }
            if (frame == 63)
            {
                off = floor();
                if (setting != nullptr)
                {
                    setting->SetValueFromString("true");
                }
            }
            if (frame == 66)
            {
                again = floor();
            }
            return frame < 66;
        },
        3000);
    EXPECT_TRUE(grid) << "the first level has no ground grid";
    ASSERT_GE(on, 0.0);
    EXPECT_GT(on - off, 40.0) << "the floor does not come from the ground grid: on " << on << " off " << off;
    EXPECT_LT(std::abs(again - on), 0.25 * (on - off)) << "on " << on << " again " << again;
    EXPECT_GT(models, 0);
    EXPECT_TRUE(sameMutex) << "the engine has no one MODELMAN mutex";
}

// cv_platform_services_t.EndFrame: the engine's frame is whole when it returns: the shell then takes it (its
// screenshot option reads the finished frame) and presents it, with nothing left for an end-of-frame call.
TEST(ProgramOptionalSlotsUi, TheShellPresentsTheWholeFrameTheEngineDrew)
{
    char pattern[] = "/tmp/emberline-frame-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string shot = std::string(pattern) + "/menu.png";
    int frames = 0;
    {
        ProgramRun run({"--frames", "300", "--screenshot", shot});
        run.Run(
            [&](int)
            {
                programtest::SkipIntro();
                ++frames;
                return true;
            },
            1000);
    }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, shot.c_str())) << "no frame was written";
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    system(("rm -rf '" + std::string(pattern) + "'").c_str());
    EXPECT_EQ(frames, 300);
    EXPECT_EQ(image.width, 1280u);
    EXPECT_EQ(image.height, 720u);
    // The main menu over its backdrop: far from a cleared frame of one colour.
    double sum = 0.0;
    double squares = 0.0;
    size_t count = pixels.size() / 4;
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        double value = pixels[i] + pixels[i + 1] + pixels[i + 2];
        sum += value;
        squares += value * value;
    }
    double mean = sum / count;
    double spread = std::sqrt(squares / count - mean * mean);
    EXPECT_GT(spread, 30.0) << "the frame is one flat colour (mean " << mean << ")";
}

// EmberlineScreenHooks.GetPerformanceTestSecondsLeft: empty until a performance test starts; the test sets
// it, and while it measures the hook counts its seconds down (the measurement's HUD shows them).
TEST(ProgramOptionalSlotsUi, APerformanceTestSetsItsSecondsLeftAndCountsThemDown)
{
    ProgramRun run(programtest::DeveloperModeArgs());
    programtest::ScriptedRun script(run);
    bool emptyBefore = false;
    float first = -1.0f;
    float later = -1.0f;
    float logger = -1.0f;
    auto frames = std::make_shared<int>(0);
    script.ReachMainMenu();
    script.Do("the hook before the test",
              [&]
              {
                  emptyBefore = GetEmberlineHooks().screens.GetPerformanceTestSecondsLeft == nullptr;
                  return true;
              });
    script.Click("Editors");
    script.WaitTop("Editors");
    script.Click("PerformanceTests");
    script.WaitTop("PerformanceTests");
    script.Click("TimelineEvent,PerformanceMeasurement,PerformanceTest");
    script.Do(
        "the measurement under way",
        [&]
        {
            auto seconds = GetEmberlineHooks().screens.GetPerformanceTestSecondsLeft;
            if (GetPerfLogger().state != PERF_MEASURING || seconds == nullptr)
            {
                return false;
            }
            if (first < 0.0f)
            {
                first = seconds();
                return false;
            }
            if (++*frames < 30)
            {
                return false;
            }
            later = seconds();
            logger = GetPerfLogger().GetTimeLeft();
            // A short measurement from here on: its end is not under test.
            GetPerfLogger().duration = 200;
            return true;
        },
        5000);
    script.Do("the result", [&] { return !programtest::TopPopupText().empty(); });
    script.ClickText("No");
    script.WaitTop("PerformanceTests");
    run.Run(std::ref(script), 30000);
    EXPECT_TRUE(script.Finished()) << "stuck at: " << script.failed;
    EXPECT_TRUE(emptyBefore);
    EXPECT_GT(first, 0.0f);
    EXPECT_GT(later, 0.0f);
    EXPECT_LT(later, first) << "the seconds left do not count down";
    EXPECT_NEAR(later, logger, 0.1f);
}

// No shipped UI file has the "SmallSquareXButton" template or a button built on it (a mod's screen may have
// them, below): the close buttons of the shipped screens are ordinary buttons, shown as their files place
// them whatever drives the UI.
TEST(ProgramOptionalSlotsUi, NoShippedScreenHasAButtonTheCloseButtonUpdateWouldTouch)
{
    ProgramRun run;
    int screens = 0;
    int preloaded = 0;
    std::vector<std::string> touched;
    std::vector<std::string> closeButtons;
    bool templateFound = true;
    run.Run(
        [&](int frame)
        {
            programtest::SkipIntro();
            if (!TopIs("MainMenu") || !GetScreenManager().allScreensPreloaded)
            {
                return frame < 3000;
            }
            templateFound = UI_GetTemplate("SmallSquareXButton") != nullptr;
            Screen* first = Screen::GetFirstScreen();
            Screen* screen = first;
            do
            {
                ++screens;
                if (screen->uiSet != nullptr)
                {
                    ++preloaded;
                    for (UIComp* comp : screen->uiSet->comps)
                    {
                        if (comp->type != UICOMP_BUTTON)
                        {
                            continue;
                        }
                        std::string name = std::string(screen->GetName()) + "/" + comp->name.CStr();
                        if (comp->inherit != nullptr &&
                            comp->inherit->name.EqualsNoCase("SmallSquareXButton"))
                        {
                            touched.push_back(name);
                        }
                        if (comp->name.Equals("Close") && comp->visible)
                        {
                            closeButtons.push_back(name);
                        }
                    }
                }
                screen = screen->next;
            } while (screen != nullptr && screen != first && screens < 1000);
            return false;
        },
        3000);
    EXPECT_GT(preloaded, 10) << "of " << screens << " screens";
    EXPECT_FALSE(templateFound);
    EXPECT_TRUE(touched.empty()) << touched.front();
    // The Leaderboards, Monsterpedia and Quests screens close by a plain button.
    EXPECT_GE(closeButtons.size(), 3u);
}

// EmberlineScreenHooks.UpdateCloseButtons: a screen with buttons built on the "SmallSquareXButton" template
// (a mod's, here a fixture on the main menu) shows them while the mouse drives the UI; once the keyboard moves
// the selector, a button gamepads may not reach hides, the other stays; the mouse brings it back.
TEST(ProgramOptionalSlotsUi, CloseButtonsShowWithTheMouseAndHideFromTheKeyboardWhenItCannotReachThem)
{
    const char* templateText = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n"
                               "\t<array id=\"COMPONENTS\">\n"
                               "\t\t<node name=\"SmallSquareXButton\" type=\"BUTTON\" inherit=\"SmallSquareButton\""
                               " button.bm_icon=\"ui/gfx/icon-close.png\"/>\n"
                               "\t</array>\n</root>\n";
    const char* screenText = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n"
                             "\t<array id=\"COMPONENTS\">\n"
                             "\t\t<node name=\"FixtureCloseReachable\" type=\"BUTTON\" inherit=\"SmallSquareXButton\""
                             " position.x=\"0.9\" position.y=\"0.1\" visible=\"false\"/>\n"
                             "\t\t<node name=\"FixtureCloseMouseOnly\" type=\"BUTTON\" inherit=\"SmallSquareXButton\""
                             " position.x=\"0.95\" position.y=\"0.1\" visible=\"false\""
                             " can_be_accessed_with_gamepads=\"false\"/>\n"
                             "\t</array>\n</root>\n";
    ProgramRun run;
    UIComp* reachable = nullptr;
    UIComp* mouseOnly = nullptr;
    int phase = 0;
    int phaseFrames = 0;
    bool shownByTheMouse = false;
    bool keyboardHidMouseOnly = false;
    bool keyboardKeptReachable = false;
    bool mouseBroughtItBack = false;
    std::string top;
    run.Run(
        [&](int frame)
        {
            programtest::SkipIntro();
            top = ProgramRun::TopScreenName();
            if (phase == 0)
            {
                if (!TopIs("MainMenu") || !GetScreenManager().allScreensPreloaded || !ProgramRun::TopScreenReady())
                {
                    return frame < 3000;
                }
                UISet* templates = UI_GetContext()->templateSet;
                UISet* menu = Screen::FindScreen("MainMenu")->uiSet;
                if (templates == nullptr || menu == nullptr || !templates->LoadFromText(templateText) ||
                    !menu->LoadFromText(screenText))
                {
                    return false;
                }
                reachable = menu->GetComp("FixtureCloseReachable");
                mouseOnly = menu->GetComp("FixtureCloseMouseOnly");
                if (reachable == nullptr || mouseOnly == nullptr)
                {
                    return false;
                }
                phase = 1;
                phaseFrames = 0;
                return true;
            }
            if (top != "MainMenu")
            {
                return false;
            }
            ++phaseFrames;
            if (phase == 1)
            {
                run.MouseMove(300.0f + (float)phaseFrames, 300.0f);
                if (phaseFrames == 30)
                {
                    shownByTheMouse = reachable->visible && mouseOnly->visible;
                    run.KeyDown(SDLK_RIGHT);
                    phase = 2;
                    phaseFrames = 0;
                }
                return true;
            }
            if (phase == 2)
            {
                if (phaseFrames == 10)
                {
                    run.KeyUp(SDLK_RIGHT);
                }
                if (!mouseOnly->visible || phaseFrames == 180)
                {
                    keyboardHidMouseOnly = !mouseOnly->visible;
                    keyboardKeptReachable = reachable->visible;
                    phase = 3;
                    phaseFrames = 0;
                }
                return true;
            }
            run.MouseMove(400.0f + (float)phaseFrames, 320.0f);
            if (phaseFrames == 30)
            {
                mouseBroughtItBack = mouseOnly->visible && reachable->visible;
                return false;
            }
            return true;
        },
        4000);
    ASSERT_EQ(phase, 3) << "stopped in phase " << phase << " on " << top;
    EXPECT_TRUE(shownByTheMouse) << "the close buttons did not show while the mouse drives the UI";
    EXPECT_TRUE(keyboardHidMouseOnly) << "the keyboard left a button up that gamepads cannot reach";
    EXPECT_TRUE(keyboardKeptReachable) << "the keyboard hid a button gamepads can reach";
    EXPECT_TRUE(mouseBroughtItBack);
}

// cv_renderer_resource_hooks_t.PrepareShaderTranslator: the shipped shaders come without translated code, so
// each is translated when it loads; the shader table makes its translator (ES 2 and ES 3) for the first one
// itself. The shaders of the menu's glint and of the models are in use, translated from their sources.
TEST(ProgramOptionalSlotsUi, TheShippedShadersAreTranslatedWhenTheyLoad)
{
    ProgramRun run;
    const char* const names[] = {"shaders/ui-glint.xml", "shaders/material-diffuse-lit.xml"};
    bool linked[2] = {};
    run.RunInLevel(
        [&](int frame)
        {
            if (frame < 10)
            {
                return true;
            }
            for (int i = 0; i < 2; ++i)
            {
                // Looked up, not loaded here: the game loaded it.
                bool found = false;
                cv_shader_t* shader = CVI_LookUpShader(names[i], &found);
                linked[i] = found && shader != nullptr && shader->program != nullptr &&
                            CV_Graphics_IsShaderReady(shader);
            }
            return false;
        },
        3000);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(linked[i]) << names[i];
    }
    // No translated code ships beside the sources: the loads translated them.
    std::vector<std::string> folders;
    if (DIR* dir = opendir((std::string(CV_ASSETS_DIR) + "/data/shaders").c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            if (entry->d_type == DT_DIR && entry->d_name[0] != '.')
            {
                folders.push_back(entry->d_name);
            }
        }
        closedir(dir);
    }
    EXPECT_TRUE(folders.empty()) << "shaders/" << folders.front();
}

// cv_renderer_resource_hooks_t.ReloadExtraGlyphs: a font has only the glyphs of its file (no table of extra
// glyphs exists to reload): the renderer's start built the UI fonts' atlases from their files, the menus'
// texts are in them, and a code point the file lacks stays missing.
TEST(ProgramOptionalSlotsUi, TheFontsHoldTheGlyphsOfTheirFilesOnly)
{
    ProgramRun run;
    bool seen = false;
    bool atlas = false;
    bool texts = false;
    bool foreign = true;
    run.Run(
        [&](int frame)
        {
            programtest::SkipIntro();
            if (!TopIs("MainMenu"))
            {
                return frame < 3000;
            }
            cv_font_t* font = CV_Graphics_GetFont("fonts/quillon_small.qfn");
            if (font == nullptr)
            {
                return false;
            }
            seen = true;
            atlas = font->atlas.texture != nullptr && font->glyphs != nullptr;
            texts = CV_Graphics_FontHasGlyphsForText(font, "Quick Play") &&
                    CV_Graphics_FontHasGlyphsForText(font, "Profiles");
            // A CJK ideograph: no font of the game carries one.
            foreign = CV_Graphics_FontHasGlyphsForText(font, "\xE4\xB8\xAD");
            return false;
        },
        3000);
    ASSERT_TRUE(seen) << "the main menu's font is not loaded";
    EXPECT_TRUE(atlas) << "the font has no atlas built from its file";
    EXPECT_TRUE(texts);
    EXPECT_FALSE(foreign) << "the font answers for a glyph its file does not have";
}

// SpatialDatabaseHooks.emitsInLocalSpace: the stage's index asks the emitter itself whether its particles
// live in its own space: placed in the running level, such an emitter (as a projectile's trail is) is filed
// with the moving objects in grid A, a world-space emitter in the emitters' tree.
TEST(ProgramOptionalSlotsUi, TheIndexFilesALocalSpaceEmitterWithTheMovingObjects)
{
    ProgramRun run;
    bool made = false;
    bool localInGridA = false;
    bool worldInTree = false;
    run.RunInLevel(
        [&](int frame)
        {
            if (frame < 5)
            {
                return true;
            }
            Stage* stage = GetCurrentStage();
            SOActor* hero = ProgramRun::Hero();
            Vector3 at = hero->transform.worldPosition;
            auto* local = dynamic_cast<SOParticleEmitter*>(stage->CreateParticleEmitter(at));
            auto* world = dynamic_cast<SOParticleEmitter*>(stage->CreateParticleEmitter(at));
            made = local != nullptr && world != nullptr;
            if (!made)
            {
                return false;
            }
            local->GetCore().local_space = true;
            stage->SetObjectTransform(local, at, 0.0f, 1.0f);
            stage->SetObjectTransform(world, at, 0.0f, 1.0f);
            auto* localEntry = static_cast<SpatialDatabaseNode*>(local->spatialDatabaseEntry);
            auto* worldEntry = static_cast<SpatialDatabaseNode*>(world->spatialDatabaseEntry);
            localInGridA = localEntry != nullptr && localEntry->isBucket && localEntry->grid == 0;
            worldInTree = worldEntry != nullptr && !worldEntry->isBucket;
            stage->DeleteStageObject(local);
            stage->DeleteStageObject(world);
            return false;
        },
        3000);
    ASSERT_TRUE(made);
    EXPECT_TRUE(localInGridA) << "the local-space emitter is not filed with the moving objects";
    EXPECT_TRUE(worldInTree) << "the world-space emitter is not in the tree";
}
