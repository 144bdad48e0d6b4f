// The components' questions to the screen manager (pressed, focused, top screen, the click chain of a
// changed value, selection changes and a touch field taking a press over) answered by the installed hooks.
#include "../ScreenTestSupport.h"

using namespace sctest;

namespace
{
class SelectionScreen : public LogScreen
{
  public:
    SelectionScreen() : LogScreen("Selections") {}
    void OnListboxSelectionChanged(UIComp* c, int previous) override
    {
        Note("listbox " + std::string(c->name.CStr()) + " from " + std::to_string(previous));
    }
    void OnDropDownListSelectionChanged(UIComp* c, int previous) override
    {
        Note("dropdown " + std::string(c->name.CStr()) + " from " + std::to_string(previous));
    }
    bool OnTouchFieldTap(UIComp* c, UIPoint p) override
    {
        Note("tap " + std::string(c->name.CStr()) + " " + std::to_string((int)p.x));
        return true;
    }
};

class ScreenManagerUIHooksTest : public ScreenFixture
{
};
} // namespace

TEST_F(ScreenManagerUIHooksTest, ComponentsReachTheirScreenAndThePointers)
{
    const UIHooks& hooks = UI_GetHooks();
    LogScreen* below = Shown("Below");
    LogScreen* top = MakeScreen("Top");
    LogComp* value = top->Add("Value", 10, 10);
    top->preloaded = true;
    Manager().PushScreen(top, 0);
    Manager().Update(0.0f);
    Manager().Update(1.0f);
    ASSERT_NE(hooks.isTopScreen, nullptr);
    EXPECT_TRUE(hooks.isTopScreen(top));
    EXPECT_FALSE(hooks.isTopScreen(below));
    EXPECT_FALSE(hooks.isTopScreen(nullptr));

    // An edit box ending its entry (no pointer) and a slider moved by pointer 1 both run the click chain.
    Log().clear();
    hooks.focusAndClickComponent(value, nullptr);
    EXPECT_EQ(Count("click Value"), 1);
    EXPECT_EQ(Manager().pointers[0].focusedComp, value);
    hooks.focusAndClickComponent(value, &Manager().pointers[1]);
    EXPECT_EQ(Count("click Value"), 2);
    EXPECT_EQ(Manager().pointers[1].focusedComp, value);
    hooks.focusAndClickComponent(nullptr, nullptr);

    // Pressed and focused count only for pointers in use.
    PointerState& p = Manager().pointers[2];
    p.pressedComp = value;
    p.focusedComp = value;
    p.buttonDown = true;
    p.active = false;
    EXPECT_FALSE(hooks.isCompPressed(value));
    EXPECT_FALSE(hooks.isCompFocused(value));
    p.active = true;
    EXPECT_TRUE(hooks.isCompPressed(value));
    EXPECT_TRUE(hooks.isCompFocused(value));
    EXPECT_TRUE(hooks.isPointerButtonDown(&p));
    EXPECT_FALSE(hooks.isPointerButtonDown(nullptr));

    // A touch field taking the press over: every pointer in use now presses the placeholder.
    hooks.cancelPointerPresses();
    EXPECT_EQ(p.pressedComp, Manager().GetPlaceholder());
    EXPECT_FALSE(hooks.isCompPressed(value));
    UIPoint corner = value->GetTopLeft();
    EXPECT_EQ(hooks.getCompAtPosition(top, corner.x + 1, corner.y + 1), value);
    EXPECT_EQ(hooks.getCompAtPosition(top, corner.x - 1, corner.y - 1), nullptr);
    p.active = false;
}

TEST_F(ScreenManagerUIHooksTest, SelectionChangesAndTapsReachTheOwnerScreen)
{
    const UIHooks& hooks = UI_GetHooks();
    SelectionScreen* screen = new SelectionScreen();
    owned.push_back(screen);
    LogComp* list = screen->Add("List", 0, 0);
    Log().clear();
    hooks.listboxSelectionChanged(screen, list, 2);
    hooks.dropDownListSelectionChanged(screen, list, -1);
    EXPECT_TRUE(hooks.touchFieldTap(screen, list, 42, 7));
    hooks.listboxSelectionChanged(nullptr, list, 0);
    EXPECT_FALSE(hooks.touchFieldTap(nullptr, list, 1, 1));
    EXPECT_EQ(Log(), (std::vector<std::string>{"listbox List from 2", "dropdown List from -1", "tap List 42"}));
}
