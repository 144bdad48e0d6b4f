// The credits.
#include "screens/menus/ScreenCredits.h"

#include <cstring>

#include "cv/Core.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UICompTouchField.h"
#include "ui/UISet.h"

namespace
{
// Created by the first ScreenCredits_Register call and handed out again by later ones.
// ScreenCredits_Destroy sets it back to null, so registering after that builds a new screen.
ScreenCredits* s_screen = nullptr;
// Touch-field units per second.
constexpr float kScrollSpeed = 100.0f;
} // namespace

ScreenCredits::ScreenCredits()
{
    SetName("Credits");
}

ScreenCredits::~ScreenCredits()
{
    delete uiSet;
    uiSet = nullptr;
}

bool ScreenCredits::Preload()
{
    if (!LoadUISet("ui/"))
    {
        // A failed load is only logged. Preload still returns true, and Update copes with a
        // missing "TF" component.
        CV_Core_Log(CV_LOG_WARNING, "Credits: the screen's UI file could not be loaded.");
    }
    return true;
}

void ScreenCredits::OnEnter()
{
    scrollPosition = 0.0f;
}

void ScreenCredits::OnLeave()
{
    // The target holds for one visit only; without this a later visit could return to an old
    // screen.
    returnTarget.Assign(nullptr);
}

void ScreenCredits::OnScreenMessage(const char* key, const char* value)
{
    if (key != nullptr && strcmp(key, "ReturnTarget") == 0)
    {
        returnTarget.Assign(value);
    }
}

void ScreenCredits::Close()
{
    ScreenManager& manager = GetScreenManager();
    if (returnTarget.IsEmpty())
    {
        manager.PopScreen(this, true);
        return;
    }
    // The name is kept in a local because the member is cleared before the switch.
    String target = returnTarget;
    returnTarget.Assign(nullptr);
    manager.SwitchScreen(target.CStr());
}

void ScreenCredits::OnBackAction()
{
    Close();
}

bool ScreenCredits::OnClick(UIComp* comp)
{
    if (comp != nullptr && strcmp(comp->name.CStr(), "close") == 0)
    {
        Close();
    }
    return true;
}

void ScreenCredits::Update(float dt)
{
    UIComp* comp = GetComp("TF");
    if (comp != nullptr && comp->type == UICOMP_TOUCHFIELD)
    {
        UICompTouchField* field = static_cast<UICompTouchField*>(comp);
        // In the developer's edit mode the lines can be dragged to look at them.
        if (GetScreenManager().resizeMode)
        {
            // Reading the position back lets the scrolling carry on from the dragged place once
            // edit mode ends.
            scrollPosition = field->GetValueY();
            ScreenManager::SetCompActive(field, true);
        }
        else
        {
            field->SetValueY(scrollPosition);
            ScreenManager::SetCompActive(field, false);
        }
    }
    // Advanced after the field is set, so the first update after OnEnter shows 0. A dt of 0.02
    // adds 2 units.
    scrollPosition += kScrollSpeed * dt;
}

void ScreenCredits::Draw()
{
    // While the screen fades or leaves, the ones below must not count as hidden.
    hidesScreensBelow = !leaving && alpha >= 1.0f;
    DrawComponents();
}

ScreenCredits* ScreenCredits_Register()
{
    if (s_screen == nullptr)
    {
        s_screen = new ScreenCredits();
    }
    return s_screen;
}

void ScreenCredits_Destroy()
{
    delete s_screen;
    s_screen = nullptr;
}
