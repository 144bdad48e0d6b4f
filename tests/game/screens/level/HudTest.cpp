// The gameplay HUD with a stand-in game: layout for one to four players and several screen sizes, the
// panels following the players, the message queue, flying icons and their arrival, the perk row, gauges and
// the actor overlays.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdarg>

#include "../../framework/ScreenTestSupport.h"
#include "cv/HighLevelRenderer.h"
#include "framework/EmberlineCore.h"
#include "screens/level/Hud.h"
#include "cv/DataManager.h"
#include "screens/level/TargetPointers.h"
#include "screens/level/TooltipManager.h"
#include "ui/UICompEmitter.h"
#include "ui/UICompImage.h"
#include "ui/UICompMarker.h"
#include "ui/UICompSlider.h"
#include "ui/UICompTextbox.h"
#include "ui/UISet.h"

using namespace sctest;

namespace
{
// These addresses are never read through. RecordText compares against kSmallFont and calls any
// other font "medium", so the two constants only have to differ.
cv_font_t* const kSmallFont = reinterpret_cast<cv_font_t*>(0x31);
cv_font_t* const kMediumFont = reinterpret_cast<cv_font_t*>(0x32);
// An identity, not an object: the flying icon test hands it in and compares the pointer that comes
// back in a delivery. Nothing in these tests may dereference it.
SOActor* const kTarget = reinterpret_cast<SOActor*>(0x7001);

// Everything but the size is zeroed. Width and height are enough because the drawing hooks log a
// bitmap by its address and never touch pixels.
cv_bitmap_t MakeBitmap(int w, int h)
{
    cv_bitmap_t bitmap = {};
    bitmap.width = w;
    bitmap.height = h;
    return bitmap;
}

// The sizes feed the expected positions: half of the 80 wide weapon is the 40 in the panel layout,
// and the 20 pixel icon is part of the power-up spacing. Changing one means recomputing the
// numbers in those tests.
cv_bitmap_t s_weapon = MakeBitmap(80, 40);
cv_bitmap_t s_ability = MakeBitmap(50, 50);
cv_bitmap_t s_icon = MakeBitmap(20, 20);
cv_bitmap_t s_perk = MakeBitmap(30, 30);
cv_bitmap_t s_frame = MakeBitmap(64, 64);
cv_bitmap_t s_ring = MakeBitmap(20, 20);
cv_bitmap_t s_bar = MakeBitmap(32, 8);
cv_bitmap_t s_parts[6] = {MakeBitmap(64, 64), MakeBitmap(64, 64), MakeBitmap(64, 64),
                          MakeBitmap(64, 64), MakeBitmap(64, 64), MakeBitmap(64, 64)};

// Turns a bitmap address into a stable word for the log. An address not listed here, null
// included, becomes "other"; the pointer tests rely on that to find the arrow they supply
// themselves.
std::string Name(const cv_bitmap_t* bitmap)
{
    if (bitmap == &s_weapon)
    {
        return "weapon";
    }
    if (bitmap == &s_ability)
    {
        return "ability";
    }
    if (bitmap == &s_icon)
    {
        return "icon";
    }
    if (bitmap == &s_perk)
    {
        return "perk";
    }
    if (bitmap == &s_frame)
    {
        return "frame";
    }
    if (bitmap == &s_ring)
    {
        return "ring";
    }
    if (bitmap == &s_bar)
    {
        return "bar";
    }
    // Parts are numbered from one in the log, so s_parts[0] reads "part1" and s_parts[5] reads
    // "part6".
    for (int i = 0; i < 6; ++i)
    {
        if (bitmap == &s_parts[i])
        {
            return "part" + std::to_string(i + 1);
        }
    }
    return "other";
}

// Three significant digits keep log lines short and hide rounding noise: pi becomes "3.14" and
// 12.5 stays "12.5". Values of 1000 and up switch to exponent form, 1234 giving "1.23e+03", so
// expected strings should be built with F or stay below that.
std::string F(float value)
{
    char text[32];
    snprintf(text, sizeof(text), "%.3g", (double)value);
    return text;
}

// The overlays' bitmaps the tests provide; the HUD keeps what it loaded, so every test answers alike.
cv_bitmap_t* TestBitmap(const char* name, int)
{
    std::string text = name;
    if (text == "ui/gfx/reload_ring.png")
    {
        return &s_ring;
    }
    if (text == "ui/gfx/health-bar.bms")
    {
        return &s_bar;
    }
    // Any other name has no bitmap. Tests that need a perk icon or a target arrow install their
    // own loader and fall back to this one.
    return nullptr;
}

// A constant height makes every text position computable without a real font.
float TextHeight(cv_font_t*, const char*, ...)
{
    return 20.0f;
}

// Replaces the text drawing call and logs font, position and finished text as one line. Position
// arrives by pointer, as in the real hook, and is read during the call.
float RecordText(cv_font_t* font, const float* x, const float* y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char text[256];
    // Formatting here means tests compare the text the player would read, not the format string.
    // Anything past 255 characters is cut by vsnprintf.
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    Note(std::string("text ") + (font == kSmallFont ? "small" : "medium") + " " + F(*x) + " " + F(*y) + " " +
         text);
    return 0.0f;
}

// One call of DeliverMessage as the game received it. The text is held as a std::string so it
// outlives the pointer passed in.
struct Delivery
{
    SOActor* target;
    uint32_t serial;
    uint16_t command;
    std::string text;
};

// Answers the HUD's questions from plain fields, which a test sets before it calls Update or a
// draw method. The googletest framework builds a new fixture for each test, so the fields start
// from their defaults every time. What the HUD sends back ends up in the deliveries list or in the
// log.
class FakeGame : public HudGame
{
  public:
    int GetPlayerCount() override { return players; }
    // Only red depends on the player: 0.1 for player 0, 0.2 for player 1. A tint can therefore be
    // traced to its player by its red value alone.
    Color GetPlayerColour(int player) override { return Color{0.1f * (float)(player + 1), 0.5f, 0.5f, 1.0f}; }
    bool HasActor(int) override { return true; }
    bool IsActorAlive(int player) override { return alive[player]; }
    cv_bitmap_t* GetWeaponImage(int) override { return &s_weapon; }
    bool IsWeaponLocked(int player) override { return locked[player]; }
    cv_bitmap_t* GetAbilityIcon(int) override { return &s_ability; }
    const char* GetAbilityIconPath(int) override { return "abilities/icons/nova.png"; }
    int GetAbilityActivationsLeft(int player) override { return activations[player]; }
    float GetAbilityCharge(int) override { return abilityCharge; }
    // Writes at most max entries and returns how many were written, so a list longer than the
    // caller's array is cut rather than overrunning it. GetPerks follows the same contract.
    int GetPowerups(int, HudPowerup* out, int max) override
    {
        int n = 0;
        for (; n < (int)powerups.size() && n < max; ++n)
        {
            out[n] = powerups[n];
        }
        return n;
    }
    int GetPerks(int, HudPerk* out, int max) override
    {
        int n = 0;
        for (; n < (int)perks.size() && n < max; ++n)
        {
            out[n] = perks[n];
        }
        return n;
    }
    float GetMechEnergy() override { return energy; }
    // A full charge is 30, so a test setting energy to 30 gets a ready mech.
    float GetMechMaximumEnergy() override { return 30.0f; }
    bool IsMechDisabled() override { return mechDisabled; }
    int GetBatteryCount() override { return batteries; }
    int GetCrystalCount() override { return 12; }
    int GetPlayerLevel() override { return 3; }
    float GetLevelFromXP() override { return levelFromXP; }
    float GetAcknowledgedLevel() override { return acknowledged; }
    int GetLivingEnemies() override { return enemies; }
    uint32_t GetStageTime() override { return stageTime; }
    // Records the call instead of acting on it. A null text is stored as empty, because building a
    // std::string from null is undefined.
    void DeliverMessage(SOActor* target, uint32_t serial, uint16_t command, const char* text) override
    {
        deliveries.push_back({target, serial, command, text != nullptr ? text : ""});
    }
    bool UsesTouchControls() override { return touch; }
    // Echoes the action name in brackets, so "use" shows up in the log as "[use]" and proves which
    // action was asked for.
    String GetActionPrompt(int, const char* action) override
    {
        String prompt;
        prompt.AssignFormat("[%s]", action);
        return prompt;
    }
    // A feature exists when its word occurs anywhere in the features string. That string starts
    // empty, so no non-empty word is found unless a test adds it.
    bool ProductFeatureExists(const char* word) override { return features.find(word) != std::string::npos; }
    // Size 0 is the small font and every other size the medium one.
    cv_font_t* GetFont(int size) override { return size == 0 ? kSmallFont : kMediumFont; }
    void SetVirtualButtonEnabled(const char* name, bool value) override
    {
        Note(std::string("button ") + name + (value ? " enabled" : " disabled"));
    }
    void SetVirtualButtonHighlighted(const char* name, bool value) override
    {
        Note(std::string("button ") + name + (value ? " lit" : " unlit"));
    }
    const char* GetPlaneName() override { return plane; }
    // Succeeds only if the object is registered and its serial equals the stored one. A test can
    // thus imitate a freed object whose address was reused just by changing the serial. On failure
    // the view is left untouched.
    bool DescribeObject(StageObject* object, uint32_t serial, HudObjectView* view) override
    {
        auto it = objects.find(object);
        if (it == objects.end() || it->second.second != serial)
        {
            return false;
        }
        *view = it->second.first;
        return true;
    }
    int FindNearestPlayer(StageObject*) override { return nearest; }
    int GetPlayerScheme(int player) override { return schemes[player]; }
    // Builds "<scheme:action>", so "<1:4>" means action 4 shown for control scheme 1. The player
    // number itself does not appear, only the scheme looked up from it.
    String GetActionPromptByIndex(int player, int action) override
    {
        String prompt;
        prompt.AssignFormat("<%d:%d>", schemes[player], action);
        return prompt;
    }
    float GetCameraZ() override { return cameraZ; }
    // Knows a single perk id; any other gives null, which the epic icon test uses for its "draws
    // nothing" case.
    cv_bitmap_t* GetPerkIcon(const char* id) override
    {
        return std::string(id) == "ability_master" ? &s_perk : nullptr;
    }
    // Follows the same object and serial check as DescribeObject, but from its own map, so an
    // object registered for tooltips is unknown to the pointers and the other way round.
    bool DescribePointerTarget(StageObject* object, uint32_t serial, HudPointerTarget* target) override
    {
        auto it = targets.find(object);
        if (it == targets.end() || it->second.second != serial)
        {
            return false;
        }
        *target = it->second.first;
        return true;
    }
    // World and screen coordinates are the same here and depth is ignored, so a target at x 2000
    // is 2000 on screen too. The projection never fails.
    bool WorldToScreen(float x, float y, float, float* sx, float* sy) override
    {
        *sx = x;
        *sy = y;
        return true;
    }
    // The point pointers aim from; it is the middle of an 800 x 600 screen.
    bool GetCameraFocus(float* x, float* y) override
    {
        *x = 400;
        *y = 300;
        return true;
    }
    bool IsStageInEditorMode() override { return editorMode; }

    int players = 1;
    bool alive[4] = {true, true, true, true};
    bool locked[4] = {false, false, false, false};
    int activations[4] = {2, 2, 2, 2};
    float abilityCharge = 0;
    std::vector<HudPowerup> powerups;
    std::vector<HudPerk> perks;
    float energy = 0;
    bool mechDisabled = false;
    int batteries = 0;
    float levelFromXP = 0;
    float acknowledged = 0;
    int enemies = 0;
    // Milliseconds of stage time. The default lies well past the first second, during which flying
    // icons are held back.
    uint32_t stageTime = 5000;
    std::vector<Delivery> deliveries;
    bool touch = false;
    std::string features;
    const char* plane = nullptr;
    // Each object maps to its view and the serial it currently has. Tooltips must be added with
    // that same serial to be found.
    std::map<StageObject*, std::pair<HudObjectView, uint32_t>> objects;
    int nearest = -1;
    // Players 0 and 1 have different schemes, so a prompt shows which of them was the nearest
    // player.
    int schemes[4] = {1, 2, 0, 0};
    float cameraZ = -1500;
    bool editorMode = false;
    std::map<StageObject*, std::pair<HudPointerTarget, uint32_t>> targets;
};

// Hud, TooltipManager and TargetPointers are singletons that survive from test to test, so this
// fixture empties them and connects them to its own FakeGame. It replaces the drawing hooks with
// ones that log, and tests then read the log to see what was drawn and in which order.
class HudTest : public ScreenFixture
{
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // Clearing comes first so nothing queued by an earlier test meets the new game.
        Hud::Get().Clear();
        Hud::Get().SetGame(&game);
        graphics.LoadBitmap = &TestBitmap;
        graphics.DrawTriangles = [](cv_bitmap_t* bitmap, const cv_vertex_2d_t*, int count, const uint16_t*,
                                    int) { Note("triangles " + Name(bitmap) + " " + std::to_string(count)); };
        graphics.SetBitmapFrame = [](cv_bitmap_t* bitmap, int frame)
        { Note("frame " + Name(bitmap) + " " + std::to_string(frame)); };
        graphics.GetDepth = []() { return 0.0f; };
        graphics.GetTextHeight = &TextHeight;
        graphics.SetTextTransform = [](const float*, const float*, const float*) {};
        graphics.SetTextAlign = [](const int32_t*) {};
        // The log order is x, y, angle, scale. A line such as "rs icon 50 100 3.14 1" is an icon
        // at (50, 100), turned by half a turn, at its own size.
        graphics.DrawBitmapRS =
            [](cv_bitmap_t* bitmap, const float* x, const float* y, const float* angle, const float* scale)
        { Note("rs " + Name(bitmap) + " " + F(*x) + " " + F(*y) + " " + F(*angle) + " " + F(*scale)); };
        graphics.DrawBitmapQuad = [](cv_bitmap_t* bitmap, const cv_quad_t* quad)
        {
            // Logs the quad's width, the u of its second corner and the first corner's colour as
            // eight hex digits, alpha first. A half-filled bar of 25 reads "w 12.5 u 0.5", which
            // shows the image is cropped and not squeezed.
            char colour[16];
            snprintf(colour, sizeof(colour), "%08x", quad->v[0].color);
            Note("quad " + Name(bitmap) + " w " + F(quad->v[1].x - quad->v[0].x) + " u " + F(quad->v[1].u) +
                 " " + colour);
        };
        graphics.DrawText = &RecordText;
        GetEmberlineCore().DeclareEngineSettings();
        // The HUD looks its screen up by this name; tests that need it to be missing rename the
        // screen.
        stage = MakeScreen("Stage");
    }

    void TearDown() override
    {
        // The singletons are emptied while the game and the Stage screen still exist, because
        // pointers hold emitters that live in that screen's set.
        TooltipManager::Get().Clear();
        TargetPointers::Get().Clear();
        Hud::Get().Clear();
        // The game is a member of this fixture and dies with it, so the HUD must let go of it here
        // or keep a dangling pointer into the next test.
        Hud::Get().SetGame(nullptr);
        GetEmberlineCore().Shutdown();
        ScreenFixture::TearDown();
    }

    // Adds a component to the Stage set under the name the HUD looks up. The position is a
    // fraction of the screen, 0.5 being the middle. Components have to be added before Bind, and
    // the returned pointer is good only as long as that set exists.
    template <typename T> T* AddComp(const char* name, float x, float y)
    {
        T* comp = new T();
        comp->name = name;
        comp->position.x = x;
        comp->position.y = y;
        stage->uiSet->AddComp(comp);
        return comp;
    }

    // Four panels, in the corners.
    void AddPanels()
    {
        // Even slots are on the left and odd ones on the right; 0 and 1 are at the top, 2 and 3 at
        // the bottom.
        const float xs[4] = {0.1f, 0.9f, 0.1f, 0.9f};
        const float ys[4] = {0.2f, 0.2f, 0.8f, 0.8f};
        char name[64];
        for (int n = 0; n < 4; ++n)
        {
            snprintf(name, sizeof(name), "player_ui_%d", n);
            AddComp<UICompMarker>(name, xs[n], ys[n]);
            snprintf(name, sizeof(name), "player_%d_weapon", n);
            // The arrays are overwritten on each call, so after a set was replaced a second
            // AddPanels leaves them pointing at the new components.
            weapons[n] = AddComp<UICompImage>(name, xs[n], ys[n]);
            snprintf(name, sizeof(name), "player_%d_ability", n);
            abilities[n] = AddComp<UICompImage>(name, xs[n], ys[n]);
            snprintf(name, sizeof(name), "player_%d_ability_charges", n);
            charges[n] = AddComp<UICompTextbox>(name, xs[n], ys[n]);
            snprintf(name, sizeof(name), "player_%d_skull", n);
            skulls[n] = AddComp<UICompImage>(name, xs[n], ys[n]);
        }
    }

    // Binding finds the components and the layout then derives the anchors from them, so the order
    // matters. Run it again after adding components or changing the resolution.
    void Bind()
    {
        Hud::Get().BindComponents();
        Hud::Get().UpdateLayout();
    }

    static Hud& H() { return Hud::Get(); }

    FakeGame game;
    LogScreen* stage = nullptr;
    // Null until AddPanels has run; tests that skip it must not use these arrays.
    UICompImage* weapons[4] = {};
    UICompImage* abilities[4] = {};
    UICompTextbox* charges[4] = {};
    UICompImage* skulls[4] = {};
};
} // namespace

TEST_F(HudTest, MissingStageScreenLeavesEveryBindingEmpty)
{
    Hud& hud = H();
    // Another name: no Stage screen exists.
    stage->SetName("NotStage");
    // With no screen to find, binding has to end with null pointers, and the layout, update and
    // perk row calls after it must cope with them.
    hud.BindComponents();
    EXPECT_EQ(hud.GetStageScreen(), nullptr);
    EXPECT_EQ(hud.GetSlot(0).panel, nullptr);
    hud.UpdateLayout();
    hud.Update(0.1f);
    hud.DrawPerkRow();
    EXPECT_TRUE(Log().empty() || IndexOf("rs perk") < 0);
}

// A UI reload (the mods screen reloads every screen's set) or the Stage screen's end deletes the set the HUD
// bound: the HUD drops its bindings at once and binds the Stage screen's new set at its next update.
TEST_F(HudTest, DeletedStageSetIsForgottenAndTheNewOneBound)
{
    AddPanels();
    Bind();
    game.players = 1;
    ASSERT_EQ(H().GetSlot(0).panel, stage->GetComp("player_ui_0"));

    // The new set goes in before the old one is deleted, so the screen never points at freed
    // memory while the HUD reacts to the deletion.
    UISet* old = stage->uiSet;
    stage->uiSet = new UISet("ui/Stage.xml");
    // The link back to the screen is set by hand because the set is built directly here and not
    // loaded through the screen.
    stage->uiSet->screen = stage;
    delete old;
    // Checked before any update: the bindings must already be gone once the delete returns, not at
    // the next frame.
    EXPECT_EQ(H().GetStageScreen(), nullptr);
    EXPECT_EQ(H().GetSlot(0).panel, nullptr);
    EXPECT_EQ(H().GetSlot(0).weapon, nullptr);

    // The old components belonged to the deleted set, so the new one needs its own under the same
    // names.
    AddPanels();
    // Bind is deliberately not called. Update alone has to notice the new set, bind it and apply
    // the player count, which leaves panel 1 hidden for a single player.
    H().Update(0.016f);
    EXPECT_EQ(H().GetStageScreen(), stage);
    ASSERT_EQ(H().GetSlot(0).panel, stage->GetComp("player_ui_0"));
    EXPECT_TRUE(H().GetSlot(0).panel->visible);
    EXPECT_FALSE(H().GetSlot(1).panel->visible);

    // Without a Stage screen left, the HUD stays unbound and its updates touch nothing.
    stage->SetName("NotStage");
    delete stage->uiSet;
    // Cleared because the screen would otherwise go on holding the deleted set.
    stage->uiSet = nullptr;
    H().Update(0.016f);
    H().UpdateLayout();
    EXPECT_EQ(H().GetStageScreen(), nullptr);
    EXPECT_EQ(H().GetSlot(0).panel, nullptr);
}

// Only the panel markers exist, without weapon, ability or power-up components, so the HUD has to
// work out those anchors from the panel position. The sums are repeated for three resolutions to
// catch an offset that was not scaled.
TEST_F(HudTest, PanelFallbackAnchorsMirrorOddSlots)
{
    const float xs[4] = {0.1f, 0.9f, 0.1f, 0.9f};
    const float ys[4] = {0.2f, 0.2f, 0.8f, 0.8f};
    char name[32];
    for (int n = 0; n < 4; ++n)
    {
        snprintf(name, sizeof(name), "player_ui_%d", n);
        AddComp<UICompMarker>(name, xs[n], ys[n]);
    }
    struct Case
    {
        int width;
        int height;
    } sizes[] = {{800, 600}, {1600, 1200}, {1280, 720}};
    for (const Case& size : sizes)
    {
        // The resolution is set before Bind, since the layout uses the scale, size and offsets
        // that follow from it.
        Manager().SetResolution(size.width, size.height);
        game.players = 4;
        Bind();
        float s = Manager().uiScale;
        float w = (float)Manager().width;
        float h = (float)Manager().height;
        for (int n = 0; n < 4; ++n)
        {
            const HudPlayerSlot& slot = H().GetSlot(n);
            // Odd slots sit at the right edge and grow to the left. At scale 1, slot 0 has its
            // weapon 40 right of the panel and its ability 95 right; slot 1 has them 40 and 95
            // left.
            float side = (n & 1) == 0 ? 1.0f : -1.0f;
            float x0 = Manager().offsetX + w * xs[n];
            float y0 = Manager().offsetY + h * ys[n];
            // The weapon image (80 x 40) beside the panel, the ability (50 wide) beyond it.
            EXPECT_NEAR(slot.weaponAnchor[0], x0 + side * 40.0f * s, 0.01f) << n;
            // The rows are not mirrored vertically: at scale 1 the top slots go up by 40, while
            // the bottom ones go down by only 20.
            float rowY = n < 2 ? y0 - (20.0f * s + 20.0f * s) : y0 + 20.0f * s;
            EXPECT_NEAR(slot.weaponAnchor[1], rowY, 0.01f) << n;
            EXPECT_NEAR(slot.abilityAnchor[0], slot.weaponAnchor[0] + side * 55.0f * s, 0.01f) << n;
            // The power-ups do mirror, 94 up or down at scale 1, which puts them beyond the weapon
            // row.
            float powerY = n < 2 ? y0 - (44.0f + 50.0f) * s : y0 + (44.0f + 50.0f) * s;
            EXPECT_NEAR(slot.powerupsAnchor[0], x0 + side * 50.0f * s, 0.01f) << n;
            EXPECT_NEAR(slot.powerupsAnchor[1], powerY, 0.01f) << n;
        }
        // Centred across the width. From the bottom edge, 10 is a fixed pixel margin and only the
        // 22 grows with the scale: at scale 1 on a height of 600 the anchor is at 568 plus the
        // offset.
        EXPECT_NEAR(H().messageAnchor[0], w * 0.5f + Manager().offsetX, 0.01f);
        EXPECT_NEAR(H().messageAnchor[1], h - 10.0f - 22.0f * s + Manager().offsetY, 0.01f);
    }
}

TEST_F(HudTest, PanelsShowOnlyThePlayersThereAreTintedWhenShared)
{
    AddPanels();
    Bind();
    for (int players = 1; players <= 4; ++players)
    {
        game.players = players;
        H().Update(0.016f);
        for (int n = 0; n < 4; ++n)
        {
            EXPECT_EQ(H().GetSlot(n).panel->visible, n < players) << players << " " << n;
        }
        // A lone player keeps an untinted panel. From two players on, red has to be that player's
        // own value, 0.1 for the first and 0.2 for the second.
        Color tint = weapons[0]->color;
        if (players == 1)
        {
            EXPECT_FLOAT_EQ(tint.r, 1.0f);
        }
        else
        {
            EXPECT_FLOAT_EQ(tint.r, 0.1f);
            EXPECT_FLOAT_EQ(weapons[1]->color.r, 0.2f);
        }
    }
}

TEST_F(HudTest, PanelsFollowThePlayersValues)
{
    AddPanels();
    Bind();
    game.players = 2;
    // The second player is both dead and out of activations, while the first keeps the default of
    // 2. One update must therefore give the two panels different contents.
    game.activations[1] = 0;
    game.alive[1] = false;
    H().Update(0.016f);
    EXPECT_EQ(weapons[0]->bitmap, &s_weapon);
    // The image takes the weapon image's size.
    EXPECT_FLOAT_EQ(weapons[0]->width_before_scaling, 80.0f);
    EXPECT_FLOAT_EQ(weapons[0]->height_before_scaling, 40.0f);
    EXPECT_TRUE(weapons[0]->visible);
    EXPECT_TRUE(abilities[0]->visible);
    EXPECT_EQ(abilities[0]->bitmap, &s_ability);
    EXPECT_STREQ(charges[0]->text.CStr(), "2");
    EXPECT_FALSE(skulls[0]->visible);
    // The dead player: skull only.
    EXPECT_FALSE(weapons[1]->visible);
    EXPECT_FALSE(abilities[1]->visible);
    EXPECT_FALSE(charges[1]->visible);
    EXPECT_TRUE(skulls[1]->visible);
}

TEST_F(HudTest, VirtualButtonsFollowMechAndFirstPlayer)
{
    AddPanels();
    Bind();
    // Energy equals the maximum of 30 and the ability is fully charged, so both buttons should
    // light up.
    game.energy = 30.0f;
    game.abilityCharge = 1.0f;
    // Setup also logs, so the log is emptied to count just what one update does. The counts of
    // exactly 1 also rule out switching a button twice in a frame.
    Log().clear();
    H().Update(0.016f);
    EXPECT_EQ(Count("button USE lit"), 1);
    EXPECT_EQ(Count("button USE enabled"), 1);
    EXPECT_EQ(Count("button ABILITY lit"), 1);
    // The energy is still full, so this shows that a disabled mech overrides its charge.
    game.mechDisabled = true;
    Log().clear();
    H().Update(0.016f);
    EXPECT_EQ(Count("button USE disabled"), 1);
    EXPECT_EQ(Count("button USE lit"), 0);
}

TEST_F(HudTest, MessageQueueAgesFasterWhenFullAndReplacesByKind)
{
    Hud& hud = H();
    hud.ShowMessage("Level", 6, nullptr, 1, 1, 1, 1, 4.0f);
    hud.Update(1.0f);
    EXPECT_FLOAT_EQ(hud.GetMessages()[0].elapsed, 1.0f);
    hud.ShowMessage("Multi Kill!", 2, nullptr, 1, 1, 1, 1, 4.0f);
    // Unlike kind 2 further down, the two equal messages of kind 7 both stay in the queue, which
    // is what brings it to four.
    hud.ShowMessage("Mech Ready!", 7, nullptr, 1, 1, 1, 1, 4.0f);
    hud.ShowMessage("Mech Ready!", 7, nullptr, 1, 1, 1, 1, 4.0f);
    ASSERT_EQ(hud.GetMessages().Count(), 4);
    // Four queued: the first ages three times as fast.
    hud.Update(0.5f);
    // 1.0 from the first update plus 3 x 0.5 gives 2.5.
    EXPECT_FLOAT_EQ(hud.GetMessages()[0].elapsed, 2.5f);
    // The same kind again replaces in place and starts over.
    hud.ShowMessage("Mega Kill!", 2, nullptr, 1, 1, 1, 1, 4.0f);
    // The count is unchanged and the new text stands at index 1, where "Multi Kill!" was, so a
    // replacement does not lose its place in the queue.
    ASSERT_EQ(hud.GetMessages().Count(), 4);
    EXPECT_STREQ(hud.GetMessages()[1].text.CStr(), "Mega Kill!");
    EXPECT_EQ(hud.GetMessages()[1].font, kMediumFont);
    hud.Update(0.6f);
    // 2.5 + 1.8 passed the 4 s: the next message moves up.
    ASSERT_EQ(hud.GetMessages().Count(), 3);
    EXPECT_EQ(hud.GetMessages()[0].kind, 2);
    // The first message ended 0.3 s past its time, but that surplus is not passed on: the next one
    // starts at zero and gets its full duration.
    EXPECT_FLOAT_EQ(hud.GetMessages()[0].elapsed, 0.0f);
}

TEST_F(HudTest, MessageFadeCurveAndRemainingMonsters)
{
    struct Case
    {
        float t;
        float alpha;
    } cases[] = {{-1, 0}, {0, 0}, {0.025f, 0.5f}, {0.05f, 1}, {0.5f, 1}, {0.975f, 0.5f}, {1, 0}, {2, 0}};
    // The input is the elapsed share of the duration. Alpha rises over the first 5 percent and
    // falls over the last: 0.025 / 0.05 = 0.5, and (1 - 0.975) / 0.05 = 0.5 as well. Outside 0 to
    // 1 it is 0.
    for (const Case& c : cases)
    {
        EXPECT_NEAR(Hud::MessageAlpha(c.t), c.alpha, 1e-5f) << c.t;
    }
    game.enemies = 7;
    // Every occurrence of the token is replaced, not just the first, with the enemy count at the
    // time of the call.
    EXPECT_STREQ(H().ExpandMessageText("[REMAINING_MONSTERS] left of [REMAINING_MONSTERS]").CStr(),
                 "7 left of 7");
    game.enemies = 6;
    EXPECT_STREQ(H().ExpandMessageText("Kill [REMAINING_MONSTERS]!").CStr(), "Kill 6!");
}

TEST_F(HudTest, MessagesDrawShadowThenTextWithSecondLines)
{
    Hud& hud = H();
    hud.ShowMessage("Level 1", 6, nullptr, 1, 1, 1, 1, 4.0f);
    // Two of four seconds is the middle of the fade curve, where the text is fully opaque.
    hud.Update(2.0f);
    Log().clear();
    hud.DrawMessages();
    // Plane 0: no second line; shadow first.
    std::vector<std::string> texts;
    for (const std::string& line : Log())
    {
        // A match at position 0 is a prefix test; it keeps the text lines and drops whatever else
        // was logged.
        if (line.rfind("text", 0) == 0)
        {
            texts.push_back(line);
        }
    }
    // The shadow lies 2 right and 1 below the text. It has to be logged first, or it would cover
    // the text.
    EXPECT_EQ(texts,
              (std::vector<std::string>{"text medium 402 121 Level 1", "text medium 400 120 Level 1"}));
    game.plane = "Aether Plane";
    Log().clear();
    hud.DrawMessages();
    // Once the game names a plane, the same message gets a second line, in the small font and 25
    // below the first.
    EXPECT_EQ(Count("text small 400 145 Aether Plane"), 1);
}

// The HUD's emitters are switched through the component's "active" flag and "emitter.emitting": the message
// motes stop once the message fades (they drifted on under an empty screen for the rest of the level), and
// the mech's glow is off while the mech is disabled.
TEST_F(HudTest, HudEmittersShineOnlyWhileTheirMessageOrTheChargedMechIsShown)
{
    UICompEmitter* mech = AddComp<UICompEmitter>("MechEmitter", 0.5f, 0.9f);
    Bind();
    Hud& hud = H();
    hud.ShowMessage("Level 1", 6, nullptr, 1, 1, 1, 1, 4.0f);
    // The test does not add this component itself. The cast gives null for a missing component as
    // well as for one of another type, so the assertion covers both.
    auto* motes = dynamic_cast<UICompEmitter*>(stage->GetComp("MessageEmitter"));
    ASSERT_NE(motes, nullptr);
    hud.Update(2.0f);
    hud.DrawMessages();
    EXPECT_TRUE(motes->IsActive());
    EXPECT_TRUE(motes->emitting);
    // 3.9 of 4 s: fading out.
    hud.Update(1.9f);
    // At 3.9 / 4 = 0.975 the text is still half visible, yet the motes must already be off: they
    // stop when the fade begins, not when the message is removed.
    hud.DrawMessages();
    EXPECT_FALSE(motes->IsActive());
    EXPECT_FALSE(motes->emitting);

    // Switched on by hand so the final check proves that drawing the widget turned it off.
    mech->emitting = true;
    game.mechDisabled = true;
    hud.DrawMechWidget();
    EXPECT_FALSE(mech->IsActive());
    EXPECT_FALSE(mech->emitting);
}

TEST_F(HudTest, FlyingIconsWaitForTheFirstSecondThenArrive)
{
    Hud& hud = H();
    HudFlyingIcon icon;
    icon.bitmap = &s_icon;
    icon.start[0] = 0;
    icon.start[1] = 0;
    icon.end[0] = 100;
    icon.end[1] = 200;
    icon.duration = 1.0f;
    icon.target = kTarget;
    icon.targetSerial = 9;
    icon.command = 12;
    icon.text = "collect";
    hud.AddFlyingIcon(icon);
    // Command 0 means the icon flies like any other but delivers nothing on arrival. That is why
    // two icons land below and only one delivery is recorded.
    HudFlyingIcon silent = icon;
    silent.command = 0;
    hud.AddFlyingIcon(silent);
    // Icons without a bitmap are refused on adding, by both ways of adding them, so two of the
    // four remain.
    HudFlyingIcon empty = icon;
    empty.bitmap = nullptr;
    hud.AddFlyingIcon(empty);
    hud.AddFlyingIconTo(nullptr, 0, 0, 1, 1, 1, 1);
    ASSERT_EQ(hud.GetFlyingIcons().Count(), 2);

    // At 900 ms the stage is in its first second, so the half second passed to Update does not age
    // the icon.
    game.stageTime = 900;
    hud.Update(0.5f);
    EXPECT_FLOAT_EQ(hud.GetFlyingIcons()[0].elapsed, 0.0f);
    game.stageTime = 1200;
    hud.Update(0.5f);
    Log().clear();
    hud.DrawFlyingIcons();
    // Half way in time is half way in space (smooth step), half a turn, scale unchanged.
    EXPECT_EQ(Count("rs icon 50 100 3.14 1"), 2);
    // The second half second completes the duration of 1. Arrived icons are removed in the same
    // update that delivers their message, with target, serial, command and text unchanged.
    hud.Update(0.5f);
    EXPECT_EQ(hud.GetFlyingIcons().Count(), 0);
    ASSERT_EQ(game.deliveries.size(), 1u);
    EXPECT_EQ(game.deliveries[0].target, kTarget);
    EXPECT_EQ(game.deliveries[0].serial, 9u);
    EXPECT_EQ(game.deliveries[0].command, 12);
    EXPECT_EQ(game.deliveries[0].text, "collect");
}

TEST_F(HudTest, PerkRowCentresOnTheAnchorAndMakesRoomForArrivals)
{
    UICompMarker* marker = AddComp<UICompMarker>("player_perks", 0.5f, 0.9f);
    marker->scale_type = UISCALE_ACTUAL_SIZE;
    cv_bitmap_t reference = MakeBitmap(30, 30);
    // The loader lambda below captures nothing, so it reaches the local bitmap through a static
    // pointer.
    static cv_bitmap_t* s_reference = nullptr;
    s_reference = &reference;
    graphics.LoadBitmap = [](const char* name, int) -> cv_bitmap_t* {
        return std::string(name) == "perks/icons/small/ability_master.png" ? s_reference
                                                                           : TestBitmap(name, 0);
    };
    Bind();
    marker->UpdateScale();
    // The row's icons are scaled so that a 30 pixel high reference icon fills the marker's height.
    // Both the icon size and the spacing use this factor on top of the UI scale.
    float f = marker->height / (marker->GetScale() * 30.0f);
    game.players = 1;
    game.perks = {{&s_perk, false}, {&s_perk, false}, {&s_perk, false}};
    Hud& hud = H();
    float s = Manager().uiScale * f;
    // Three icons of 30 around the anchor, 35 apart.
    EXPECT_NEAR(hud.PerkSlotX(0, 3, 30, s), hud.perkRowAnchor[0] - 35.0f * s, 0.01f);
    EXPECT_NEAR(hud.PerkSlotX(1, 3, 30, s), hud.perkRowAnchor[0], 0.01f);
    EXPECT_NEAR(hud.PerkSlotX(2, 3, 30, s), hud.perkRowAnchor[0] + 35.0f * s, 0.01f);
    Log().clear();
    hud.DrawPerkRow();
    // With three perks the middle one, index 1, stands exactly on the anchor.
    EXPECT_EQ(Count("rs perk " + F(hud.perkRowAnchor[0]) + " " + F(hud.perkRowAnchor[1]) + " 0 " + F(s)), 1);

    // One perk arriving: the two settled ones slide right by half its remaining flight.
    HudFlyingIcon flight;
    flight.bitmap = &s_perk;
    flight.start[0] = 400;
    flight.start[1] = 0;
    flight.end[0] = 0;
    flight.end[1] = hud.perkRowAnchor[1];
    flight.duration = 1.0f;
    flight.startScale = 0.2f;
    // The flight stands for one of the three perks, so two are left to be drawn as settled.
    hud.AddPerkIcon(flight);
    Log().clear();
    hud.DrawPerkRow();
    // No update has run since the flight was added, so all of it remains: half of 1.0 times one
    // spacing of 35. The shift shrinks as the icon comes closer, and the settled icons end up in
    // their own slots.
    float shift = 0.5f * 1.0f * s * 35.0f;
    EXPECT_EQ(Count("rs perk " + F(hud.PerkSlotX(0, 3, 30, s) + shift) + " " + F(hud.perkRowAnchor[1]) +
                    " 0 " + F(s)),
              1);
    // The flight was given an end x of 0. Drawing the row corrects it to the slot of the last
    // perk, so arriving icons follow a row whose size changes.
    EXPECT_FLOAT_EQ(hud.GetPerkIcons()[0].end[0], hud.PerkSlotX(2, 3, 30, s));

    // More flights than perks: every icon is arriving, none is lost.
    for (int i = 0; i < 4; ++i)
    {
        hud.AddPerkIcon(flight);
    }
    Log().clear();
    hud.DrawPerkRow();
    int drawn = 0;
    for (const std::string& line : Log())
    {
        drawn += line.rfind("rs perk", 0) == 0 ? 1 : 0;
    }
    // Five flights now stand against three perks. The number drawn is held at the perk count, not
    // at the number of flights.
    EXPECT_EQ(drawn, 3);
}

TEST_F(HudTest, CrystalCounterFadesInHoldsAndFadesOut)
{
    UICompTextbox* counter = AddComp<UICompTextbox>("crystal_helper", 0.9f, 0.1f);
    Bind();
    H().ShowCrystalCount();
    // The 12 is the game's crystal count; the rest is inline markup for the shard image.
    EXPECT_STREQ(counter->text.CStr(), "12 |img src='ui/gfx/crystal_shard.png' scale=0.4|");
    EXPECT_TRUE(counter->visible);
    H().Update(0.25f);
    // A sine curve for the fade in: a quarter second gives sin(pi / 4), about 0.71.
    EXPECT_NEAR(counter->alpha, sinf(3.14159265f * 0.25f), 1e-4f);
    H().Update(1.0f);
    EXPECT_FLOAT_EQ(counter->alpha, 1.0f);
    H().Update(2.5f);
    // At 3.75 s in total the counter is fading out on a different curve, 1 - cos(pi / 4), about
    // 0.29. At 4.05 s it is hidden altogether.
    EXPECT_NEAR(counter->alpha, 1.0f - cosf(3.14159265f * 0.25f), 1e-4f);
    H().Update(0.3f);
    EXPECT_FALSE(counter->visible);
}

TEST_F(HudTest, LevelUpDisplayCountsPendingLevels)
{
    UICompTextbox* desc = AddComp<UICompTextbox>("level_up_desc", 0.5f, 0.1f);
    UICompSlider* bar = AddComp<UICompSlider>("level_bar", 0.5f, 0.05f);
    UICompTextbox* level = AddComp<UICompTextbox>("level_textbox", 0.5f, 0.05f);
    Bind();
    struct Case
    {
        float fromXP;
        float acknowledged;
        const char* text;
        float value;
    } cases[] = {
        {3.25f, 3.0f, "", 0.25f},
        {4.5f, 3.0f, "[level_up] LEVEL UP!", 1.0f},
        {5.0f, 3.0f, "[level_up] LEVEL UP (x2)!", 1.0f},
    };
    // Pending levels are the whole levels reached beyond the acknowledged one: 4.5 against 3 gives
    // one, 5.0 against 3 gives two. With none pending the bar shows the fraction, 0.25 for 3.25;
    // otherwise it stays full, even where the fraction would be 0.5.
    for (const Case& c : cases)
    {
        game.levelFromXP = c.fromXP;
        game.acknowledged = c.acknowledged;
        Log().clear();
        H().UpdateLevelUpDisplay();
        EXPECT_STREQ(desc->text.CStr(), c.text) << c.fromXP;
        EXPECT_FLOAT_EQ(bar->value, c.value) << c.fromXP;
        // The button is enabled only while a level is waiting, which in these cases is when the
        // bar is full.
        EXPECT_EQ(Count(c.value < 1.0f ? "button LEVEL_UP disabled" : "button LEVEL_UP enabled"), 1);
    }
    EXPECT_STREQ(level->text.CStr(), "3");
    // Touch controls show no button prompt.
    game.touch = true;
    // Only the prompt disappears; the space that followed it remains at the start of the text.
    H().UpdateLevelUpDisplay();
    EXPECT_STREQ(desc->text.CStr(), " LEVEL UP (x2)!");
}

TEST_F(HudTest, ProgressBarsClampTheFill)
{
    struct Case
    {
        float progress;
        const char* width;
    } cases[] = {{0.0f, "0"}, {0.5f, "50"}, {1.0f, "100"}, {1.5f, "100"}, {-1.0f, "0"}};
    for (const Case& c : cases)
    {
        Log().clear();
        H().DrawProgressBar(&s_frame, &s_icon, 0x80ff0000u, 10, 10, c.progress, 1.0f, 100, 10);
        // Two quads are expected even at zero progress: the frame at full width, then the fill.
        ASSERT_EQ(Log().size(), 2u);
        EXPECT_EQ(Log()[0], "quad frame w 100 u 1 80ff0000");
        // The 13 is the 12 characters of "quad icon w " plus the space after the number. Including
        // that space stops an expected "10" from matching "100". The u and colour that follow are
        // not compared.
        EXPECT_EQ(Log()[1].substr(0, 13 + strlen(c.width)), std::string("quad icon w ") + c.width + " ")
            << c.progress;
    }
}

TEST_F(HudTest, HealthBarLooks)
{
    struct Case
    {
        float hp;
        bool statue;
        bool boss;
        bool indestructible;
        bool live;
        bool drawn;
        float progress;
        float width;
    } cases[] = {
        {96, false, false, false, true, false, 0, 0},
        {94, false, false, false, true, true, 0.896f, 25},
        {100, true, false, false, true, true, 0.95f, 50},
        {50, false, true, false, true, false, 0, 0},
        {50, false, false, true, true, false, 0, 0},
        {0.0001f, false, false, false, true, true, 0.05f, 25},
        {0, false, false, false, true, false, 0, 0},
        {50, false, false, false, false, false, 0, 0},
    };
    // A damaged bar maps health onto 0.05 to 0.95, so it never looks quite empty or full: 94 of
    // 100 gives 0.05 + 0.9 x 0.94 = 0.896. At 96 it is hidden as nearly full, but a statue shows
    // it even at 100 and twice as wide. Bosses, indestructible actors, actors that are not live
    // and those at zero get none.
    for (const Case& c : cases)
    {
        HudActorView view;
        view.hitPoints = c.hp;
        view.maxHitPoints = 100;
        view.statue = c.statue;
        view.boss = c.boss;
        view.indestructible = c.indestructible;
        view.live = c.live;
        float progress = 0;
        uint32_t argb = 0;
        float width = 0;
        float height = 0;
        // The outputs mean something only when the result is true, so the checks on them are
        // skipped for hidden bars.
        EXPECT_EQ(Hud::HealthBarLook(view, &progress, &argb, &width, &height), c.drawn) << c.hp;
        if (c.drawn)
        {
            EXPECT_NEAR(progress, c.progress, 1e-3f) << c.hp;
            EXPECT_FLOAT_EQ(width, c.width);
            EXPECT_EQ(argb >> 24, c.statue ? 196u : 216u);
        }
    }
}

TEST_F(HudTest, MechWidgetPartsAndEasing)
{
    struct Case
    {
        float charge;
        int pieces;
    } cases[] = {{0, 0}, {4.9f, 0}, {29, 5}, {30, 6}, {45, 6}};
    // Every 5 units of charge complete one of the six parts and the rest is dropped: 4.9 gives 0
    // and 29 gives 5. Above 30 the result is held at 6.
    for (const Case& c : cases)
    {
        EXPECT_EQ(Hud::MechPieces(c.charge, 6), c.pieces) << c.charge;
    }
    cv_bitmap_t* parts[6];
    for (int i = 0; i < 6; ++i)
    {
        parts[i] = &s_parts[i];
    }
    Hud& hud = H();
    hud.SetMechPartBitmaps(&s_frame, parts, 6);
    // This test does not bind any component, so the anchor is set directly.
    hud.mechAnchor[0] = 100;
    hud.mechAnchor[1] = 100;
    game.energy = 30;
    game.stageTime = 1000;
    hud.DrawMechWidget();
    // The first drawing starts from nothing; a rise is eased over the stage clock.
    EXPECT_FLOAT_EQ(hud.GetDisplayedMechCharge(), 0.0f);
    game.stageTime = 1050;
    hud.DrawMechWidget();
    // 50 ms after the first drawing the shown charge is 31 x 50 x 0.008 = 12.4, still well short
    // of the real 30.
    EXPECT_NEAR(hud.GetDisplayedMechCharge(), 31.0f * 50.0f * 0.008f, 1e-3f);
    game.stageTime = 2000;
    Log().clear();
    hud.DrawMechWidget();
    // Another 950 ms would carry the easing far beyond the target, so it must stop at exactly 30.
    EXPECT_FLOAT_EQ(hud.GetDisplayedMechCharge(), 30.0f);
    EXPECT_EQ(Count("rs part6 100 100 0 0.35"), 1);
    // Not on touch: the prompt to use it.
    EXPECT_EQ(Count("text small 100 100 [use]"), 1);
    // A drop shows at once.
    game.energy = 12;
    Log().clear();
    hud.DrawMechWidget();
    EXPECT_FLOAT_EQ(hud.GetDisplayedMechCharge(), 12.0f);
    // 12 units complete two parts of 5, so part 2 is drawn and part 3 is not. This also shows that
    // the parts follow the displayed charge down without any easing.
    EXPECT_EQ(Count("rs part2 100 100 0 0.35"), 1);
    EXPECT_EQ(Count("rs part3 100 100 0 0.35"), 0);
    // Disabled in the level: nothing.
    game.mechDisabled = true;
    Log().clear();
    hud.DrawMechWidget();
    EXPECT_EQ(IndexOf("rs frame 100 100 0 0.35"), -1);
}

TEST_F(HudTest, DeadAndUnknownActorsGetNoOverlay)
{
    HudActorView dead;
    dead.hitPoints = 0;
    dead.maxHitPoints = 100;
    // The actor is marked live, so it is the zero hit points that keep the overlays away.
    dead.live = true;
    Log().clear();
    H().DrawHealthBarFor(dead);
    H().DrawActorMarkersFor(dead, 0);
    // Actors the game cannot describe (freed, or no game) draw nothing.
    H().DrawHealthBar(kTarget);
    H().DrawActorMarkers(kTarget, 15);
    EXPECT_TRUE(Log().empty());
}

TEST_F(HudTest, PowerupTimersRunLeftForOddSlots)
{
    char name[32];
    for (int n = 0; n < 2; ++n)
    {
        snprintf(name, sizeof(name), "player_ui_%d", n);
        AddComp<UICompMarker>(name, n == 0 ? 0.1f : 0.9f, 0.2f);
        snprintf(name, sizeof(name), "player_%d_powerups", n);
        UICompMarker* marker = AddComp<UICompMarker>(name, n == 0 ? 0.1f : 0.9f, 0.3f);
        // The marker is as high as the 20 pixel icons, so the icons keep their size apart from the
        // UI scale.
        marker->height_before_scaling = 20.0f;
    }
    game.players = 2;
    Bind();
    game.stageTime = 5000;
    // Both power-ups run from 4000 to 6000. With the clock at 5000 half their time is left, so
    // both are still active.
    game.powerups = {{&s_icon, 4000, 6000}, {&s_icon, 4000, 6000}};
    float s = Manager().uiScale;
    for (int slot = 0; slot < 2; ++slot)
    {
        Log().clear();
        H().DrawPowerupTimers(slot);
        std::vector<float> xs;
        for (const std::string& line : Log())
        {
            if (line.rfind("rs icon", 0) == 0)
            {
                // Skips the 8 characters of "rs icon "; stof then stops at the space after x.
                xs.push_back(std::stof(line.substr(8)));
            }
        }
        // Two icons, each drawn whole and then partly.
        ASSERT_EQ(xs.size(), 2u) << slot;
        if (slot == 0)
        {
            EXPECT_GT(xs[1], xs[0]);
        }
        else
        {
            EXPECT_LT(xs[1], xs[0]);
        }
        // One icon width, which scales, plus a gap of 10 that does not. The tolerance allows for
        // the log keeping only three digits.
        EXPECT_NEAR(std::fabs(xs[1] - xs[0]), 20.0f * s + 10.0f, 0.1f);
    }
}

TEST_F(HudTest, ReloadRingOnlyWhileAReloadIsPending)
{
    Color colour{1, 0, 0, 1};
    // A reload time of zero returns false and draws nothing, so the caller can tell whether a ring
    // is showing.
    EXPECT_FALSE(H().DrawReloadRing(10, 10, 0.0f, colour));
    EXPECT_TRUE(Log().empty());
    // The logged count is the number of segments plus two: 24 segments give 26 and 15 give 17.
    EXPECT_TRUE(H().DrawReloadRing(10, 10, 0.5f, colour));
    // The whole ring faintly (a hair under one turn over a 20-pixel bitmap: 24 segments), then the remaining
    // half (15).
    EXPECT_EQ(Log(), (std::vector<std::string>{"triangles ring 26", "triangles ring 17"}));
}

TEST_F(HudTest, AbilityCounterBesideTheAimPoint)
{
    Color colour{0, 1, 0, 1};
    // The text starts 15 right of and 15 below the aim point, so (100, 50) becomes (115, 65). With
    // no activations left it is not drawn at all.
    H().DrawAbilityCount(0, 100, 50, colour);
    EXPECT_EQ(Count("text small 115 65 2|img src='abilities/icons/nova.png' scale=0.33|"), 1);
    game.activations[0] = 0;
    Log().clear();
    H().DrawAbilityCount(0, 100, 50, colour);
    EXPECT_TRUE(Log().empty());
}

TEST_F(HudTest, HealthBarSitsAboveTheActor)
{
    HudActorView view;
    view.x = 100;
    view.y = 200;
    view.hitPoints = 50;
    view.maxHitPoints = 100;
    view.boundingRadius = 50;
    view.live = true;
    // Half health gives a progress of 0.05 + 0.9 x 0.5 = 0.5, so the fill is 12.5 of 25 wide and
    // cropped at u 0.5. The alpha d8 is the 216 of ordinary actors. Both looks share one bitmap,
    // so its frame has to be set before each quad and put back to 0 at the end.
    H().DrawHealthBarFor(view);
    // Background frame then the fill, 25 x 6 at (x - 12.5, y - 20).
    EXPECT_EQ(Log(), (std::vector<std::string>{"frame bar 0", "quad bar w 25 u 1 d8ffff00", "frame bar 1",
                                               "quad bar w 12.5 u 0.5 d8ffff00", "frame bar 0"}));
}

namespace
{
// Used as map keys and identities only, so these addresses need no object behind them.
StageObject* const kObject = reinterpret_cast<StageObject*>(0x8001);
StageObject* const kOther = reinterpret_cast<StageObject*>(0x8002);
} // namespace

TEST_F(HudTest, TooltipAddingReplacesInPlaceAndIgnoresEmptyInput)
{
    TooltipManager& tips = TooltipManager::Get();
    // A tooltip needs both an object and some text; lacking either, no record is made.
    tips.AddTooltip(nullptr, 1, "text", 17, 1.0f);
    tips.AddTooltip(kObject, 1, "", 17, 1.0f);
    EXPECT_EQ(tips.GetCount(), 0);
    game.objects[kObject] = {HudObjectView(), 1};
    game.nearest = 0;
    tips.AddTooltip(kObject, 1, "Hello", 17, 1.0f);
    tips.Update(0.05f);
    // Half the fade after 0.05 s, so a tooltip takes 0.1 s to appear in full.
    EXPECT_FLOAT_EQ(tips.GetRecord(0).alpha, 0.5f);
    tips.AddTooltip(kObject, 1, "{button}Activate", 4, 2.0f);
    ASSERT_EQ(tips.GetCount(), 1);
    // No fade: the alpha stays where it was; the text follows at once.
    EXPECT_FLOAT_EQ(tips.GetRecord(0).alpha, 0.5f);
    tips.Update(0.01f);
    // The plain {button} token takes its action from the number passed to AddTooltip, 4 here. The
    // 1 is the scheme of player 0, the nearest one.
    EXPECT_STREQ(tips.GetRecord(0).displayText.CStr(), "<1:4>Activate");
    EXPECT_FLOAT_EQ(tips.GetRecord(0).scale, 2.0f);
}

TEST_F(HudTest, TooltipTokensFollowTheNearestPlayersControls)
{
    TooltipManager& tips = TooltipManager::Get();
    game.objects[kObject] = {HudObjectView(), 1};
    game.energy = 31;
    tips.AddTooltip(kObject, 1, "{button_fire} shoot, {button_use} use, {energy} cells", 17, 1.0f);
    game.nearest = 0;
    tips.Update(0.016f);
    // The named tokens carry their own action, 0 for fire and 4 for use, and ignore the 17 passed
    // in. An energy of 31 is shown as 5 cells.
    EXPECT_STREQ(tips.GetRecord(0).displayText.CStr(), "<1:0> shoot, <1:4> use, 5 cells");
    // A touch player comes near instead.
    game.nearest = 1;
    tips.Update(0.016f);
    // The stored text keeps its tokens and is expanded again on update, so a new nearest player
    // changes the prompts without adding the tooltip again.
    EXPECT_STREQ(tips.GetRecord(0).displayText.CStr(), "<2:0> shoot, <2:4> use, 5 cells");
}

TEST_F(HudTest, TooltipsFadeWithDistanceAndGoWithTheirObject)
{
    TooltipManager& tips = TooltipManager::Get();
    HudObjectView actor;
    // Only an actor is judged by its hit points. The other object is a plain one and stays for as
    // long as its serial matches.
    actor.actor = true;
    actor.hitPoints = 10;
    game.objects[kObject] = {actor, 1};
    game.objects[kOther] = {HudObjectView(), 7};
    tips.AddTooltip(kObject, 1, "monster", 17, 1.0f);
    tips.AddTooltip(kOther, 7, "marker", 17, 1.0f);
    game.nearest = 0;
    tips.Update(0.05f);
    tips.Update(0.05f);
    EXPECT_FLOAT_EQ(tips.GetRecord(0).alpha, 1.0f);
    tips.Update(0.05f);
    // Alpha has reached 1 after 0.1 s and must not climb any further.
    EXPECT_FLOAT_EQ(tips.GetRecord(0).alpha, 1.0f);
    game.nearest = -1;
    tips.Update(0.05f);
    // With no player near, the tooltip fades out at the speed it came in and its record stays,
    // ready to return.
    EXPECT_FLOAT_EQ(tips.GetRecord(0).alpha, 0.5f);
    // The actor dies; the other object is freed and its slot reused (new serial).
    game.objects[kObject].first.hitPoints = 0;
    tips.Update(0.01f);
    // A dead actor's tooltip goes at once without waiting for a fade, and the remaining record
    // moves to index 0.
    ASSERT_EQ(tips.GetCount(), 1);
    EXPECT_STREQ(tips.GetRecord(0).rawText.CStr(), "marker");
    // The tooltip was added with serial 7, so the lookup now fails even though the address is the
    // same.
    game.objects[kOther].second = 8;
    tips.Update(0.01f);
    EXPECT_EQ(tips.GetCount(), 0);
}

TEST_F(HudTest, TooltipsDrawOverTheirObjectGrowingWithTheCamera)
{
    TooltipManager& tips = TooltipManager::Get();
    HudObjectView view;
    view.x = 300;
    view.y = 400;
    view.z = -20;
    game.objects[kObject] = {view, 1};
    game.nearest = 0;
    tips.AddTooltip(kObject, 1, "Take", 17, 1.0f);
    tips.Update(0.1f);
    // Pins the UI cycle so the drawn position is the same on every run.
    Manager().secondCycle = 0.0f;
    Log().clear();
    tips.Draw();
    // The text appears 40 above the object, 400 - 40 = 360.
    EXPECT_EQ(Count("text small 300 360 Take"), 1);
    // In the stage editor: nothing.
    game.editorMode = true;
    Log().clear();
    tips.Draw();
    EXPECT_EQ(Count("text small 300 360 Take"), 0);
    game.editorMode = false;
    // Hidden tooltips are not drawn either.
    tips.SetShown(kObject, false);
    Log().clear();
    tips.Draw();
    EXPECT_EQ(Count("text small 300 360 Take"), 0);
}

TEST_F(HudTest, PointerColoursFromHexText)
{
    struct Case
    {
        const char* text;
        Color colour;
    } cases[] = {
        {"ff0000", {1, 0, 0, 1}}, {"#00ff00", {0, 1, 0, 1}}, {"0000ff80", {0, 0, 1, 128.0f / 255.0f}},
        {"fff", {1, 1, 1, 1}},    {nullptr, {1, 1, 1, 1}},   {"zz0000", {1, 1, 1, 1}},
    };
    // Six hex digits give an opaque colour and a leading # is optional. With eight digits the last
    // pair is alpha, 80 being 128 / 255. A null, too short or non-hex text falls back to white.
    for (const Case& c : cases)
    {
        Color colour = TargetPointers::ParseColour(c.text);
        EXPECT_FLOAT_EQ(colour.r, c.colour.r) << (c.text != nullptr ? c.text : "null");
        EXPECT_FLOAT_EQ(colour.g, c.colour.g);
        EXPECT_FLOAT_EQ(colour.b, c.colour.b);
        EXPECT_FLOAT_EQ(colour.a, c.colour.a);
    }
}

TEST_F(HudTest, PointerStyleIsTheFirstMatchingNode)
{
    DMDatabase database;
    DMArray* nodes = database.CreateArray("POINTERS");
    DMNode* weapon = nodes->AddNode();
    weapon->SetValue("actor_name", "Weapon");
    weapon->SetValue("arrow_scale", "0.8");
    DMNode* own = nodes->AddNode();
    own->SetValue("actor_name", "actors/weapons/shotgun.xml");
    own->SetValue("color", "ff000");
    DMNode* statue = nodes->AddNode();
    statue->SetValue("actor_name", "actors/props/statue.xml");
    statue->SetValue("icon_scale", "2");

    // Styles are matched against the nodes in file order and the first match ends the search, so
    // the order in which they are added above is part of the test.
    PointerStyle style;
    // The category node comes first in the file and wins over the type's own.
    ASSERT_TRUE(TargetPointers::ChooseStyle(&database, "actors/weapons/shotgun.xml", &style));
    // Category 1 comes from the "Weapon" node, matched by the type's weapons path. A match on the
    // full type name leaves 0, as for the statue below.
    EXPECT_EQ(style.category, 1);
    EXPECT_FLOAT_EQ(style.arrowScale, 0.8f);
    EXPECT_FLOAT_EQ(style.iconScale, 1.0f);
    // Starts from defaults again, so a value left over from the previous match cannot pass for a
    // result of this one.
    style = PointerStyle();
    ASSERT_TRUE(TargetPointers::ChooseStyle(&database, "actors/props/statue.xml", &style));
    EXPECT_EQ(style.category, 0);
    EXPECT_FLOAT_EQ(style.iconScale, 2.0f);
    EXPECT_FLOAT_EQ(style.arrowScale, 1.0f);
    // No node fits, so the caller learns there is no style; a missing database gives the same
    // answer.
    EXPECT_FALSE(TargetPointers::ChooseStyle(&database, "actors/pick-ups/health.xml", &style));
    EXPECT_FALSE(TargetPointers::ChooseStyle(nullptr, "actors/props/statue.xml", &style));
}

TEST_F(HudTest, PointerArrowsSitOnTheEdgeFacingOut)
{
    struct Case
    {
        float px;
        float py;
        bool shown;
        float x;
        float y;
        // Radians with y growing downwards, so straight up is -pi / 2 and straight down is +pi /
        // 2.
        float angle;
    } cases[] = {
        {400, -500, true, 400, 25, -1.5707964f}, // straight above: top edge
        {2000, 300, true, 775, 300, 0.0f},       // straight right: right edge
        {-1000, 300, true, 25, 300, 3.1415927f}, // left
        {400, 900, true, 400, 575, 1.5707964f},  // below
        {500, 350, false, 0, 0, 0},              // on screen
    };
    for (const Case& c : cases)
    {
        float x = 0;
        float y = 0;
        float angle = 0;
        // The arrow goes where the line from the focus (400, 300) to the target leaves the
        // rectangle from (25, 25) to (775, 575). For (2000, 300) that is x 775 at the same height.
        // A target inside the rectangle gives false, and then the outputs are not checked.
        EXPECT_EQ(TargetPointers::PlaceOnEdge(400, 300, c.px, c.py, 25, 25, 775, 575, &x, &y, &angle),
                  c.shown);
        if (c.shown)
        {
            EXPECT_NEAR(x, c.x, 0.01f) << c.px << "," << c.py;
            EXPECT_NEAR(y, c.y, 0.01f) << c.px << "," << c.py;
            EXPECT_NEAR(angle, c.angle, 1e-4f) << c.px << "," << c.py;
        }
    }
}

TEST_F(HudTest, OnePointerPerTargetAndDeadTargetsStopAtOnce)
{
    // Static so the lambda can use it without capturing. Name does not know this bitmap, so its
    // arrows are logged as "rs other".
    static cv_bitmap_t s_arrow = MakeBitmap(16, 16);
    graphics.LoadBitmap = [](const char* name, int mode) -> cv_bitmap_t*
    { return std::string(name) == "ui/gfx/target_arrow.png" ? &s_arrow : TestBitmap(name, mode); };
    HudPointerTarget target;
    target.typeName = "actors/props/statue.xml";
    target.x = 400;
    target.y = -500;
    target.live = true;
    target.hitPoints = 10;
    game.targets[kObject] = {target, 3};
    TargetPointers& pointers = TargetPointers::Get();
    pointers.AddPointer(kObject, 3);
    // The same object is added a second time, and kOther is unknown to the game. Neither may leave
    // a record, so one pointer remains.
    pointers.AddPointer(kObject, 3);
    pointers.AddPointer(kOther, 1);
    ASSERT_EQ(pointers.GetCount(), 1);
    Log().clear();
    pointers.Draw();
    int arrows = 0;
    for (const std::string& line : Log())
    {
        // The target is straight above the focus, so its arrow keeps x 400 on the top edge.
        arrows += line.rfind("rs other 400", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(arrows, 1);
    // The target dies: no arrow from now on, and the next prune drops the record.
    game.targets[kObject].first.hitPoints = 0;
    Log().clear();
    pointers.Draw();
    EXPECT_EQ(std::count_if(Log().begin(), Log().end(),
                            [](const std::string& line) { return line.rfind("rs other", 0) == 0; }),
              0);
    // Zero hit points only stop the drawing: this prune still keeps the record. It is removed once
    // the target is no longer live.
    pointers.RemoveDeadPointers();
    EXPECT_EQ(pointers.GetCount(), 1);
    game.targets[kObject].first.live = false;
    pointers.RemoveDeadPointers();
    EXPECT_EQ(pointers.GetCount(), 0);
}

// The pointer's emitter lives in the Stage screen's set: when a UI reload deletes that set, the pointer goes
// on without it and pruning it later touches nothing freed.
TEST_F(HudTest, PointersLoseTheirEmitterWithTheStageSet)
{
    HudPointerTarget target;
    target.typeName = "actors/props/statue.xml";
    target.live = true;
    target.hitPoints = 10;
    game.targets[kObject] = {target, 3};
    TargetPointers& pointers = TargetPointers::Get();
    pointers.AddPointer(kObject, 3);
    ASSERT_EQ(pointers.GetCount(), 1);
    ASSERT_NE(pointers.GetRecord(0).emitter, nullptr);
    // The emitter is a component of the Stage set, so deleting that set takes it away from the
    // pointer.
    EXPECT_EQ(stage->uiSet->comps.IndexOf(pointers.GetRecord(0).emitter) >= 0, true);

    UISet* old = stage->uiSet;
    stage->uiSet = new UISet("ui/Stage.xml");
    stage->uiSet->screen = stage;
    delete old;
    // The record has to drop the emitter during the delete itself, because the draw call that
    // follows would otherwise use freed memory.
    EXPECT_EQ(pointers.GetRecord(0).emitter, nullptr);
    pointers.Draw();
    game.targets[kObject].first.live = false;
    pointers.RemoveDeadPointers();
    EXPECT_EQ(pointers.GetCount(), 0);
}

TEST_F(HudTest, TimeScopePointerNeedsFourBatteriesAndUse)
{
    static cv_bitmap_t s_arrow = MakeBitmap(16, 16);
    graphics.LoadBitmap = [](const char* name, int mode) -> cv_bitmap_t*
    { return std::string(name) == "ui/gfx/target_arrow.png" ? &s_arrow : TestBitmap(name, mode); };
    HudPointerTarget target;
    target.typeName = "actors/props/timescope.xml";
    // Far to the right of the screen, so an arrow is never left out merely because the target is
    // in view.
    target.x = 2000;
    target.y = 300;
    target.live = true;
    target.hitPoints = 10;
    game.targets[kObject] = {target, 3};
    TargetPointers& pointers = TargetPointers::Get();
    pointers.AddPointer(kObject, 3);
    // Clears the log before drawing, so each call counts the arrows of a single draw.
    auto arrows = [&]()
    {
        Log().clear();
        pointers.Draw();
        return std::count_if(Log().begin(), Log().end(),
                             [](const std::string& line) { return line.rfind("rs other", 0) == 0; });
    };
    // First neither condition holds, then only the batteries, and finally both. Four batteries
    // alone are not enough: the target must be usable too.
    EXPECT_EQ(arrows(), 0);
    game.batteries = 4;
    EXPECT_EQ(arrows(), 0);
    game.targets[kObject].first.usable = true;
    EXPECT_EQ(arrows(), 1);
}

TEST_F(HudTest, EpicIconsPulseInThreeTints)
{
    // At time zero only the phases are left in the sine, so the scales are fixed: 1, about 1.036
    // and about 0.97.
    Manager().uiTimeMs = 0;
    H().DrawEpicIcon(&s_perk, 10, 20, 1.0f, 1.0f);
    // Three additive copies, phases 0, 2 and 4 radians.
    EXPECT_EQ(Log(), (std::vector<std::string>{"rs perk 10 20 0 " + F(1.0f),
                                               "rs perk 10 20 0 " + F(1.0f + 0.04f * sinf(2.0f)),
                                               "rs perk 10 20 0 " + F(1.0f + 0.04f * sinf(4.0f))}));
    LogComp comp("perk_slot", 0.5f, 0.5f, 10, 10);
    Log().clear();
    // The game has no icon for this id, so nothing is drawn; the known id afterwards gives the
    // full three copies.
    H().DrawEpicPerkIcon(&comp, "nothing");
    EXPECT_TRUE(Log().empty());
    H().DrawEpicPerkIcon(&comp, "ability_master");
    EXPECT_EQ(Log().size(), 3u);
}
