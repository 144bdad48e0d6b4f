/*
 * Runs the screen that grows or shrinks the current stage by one column or row per click. Update
 * rewrites the size label on each call, so the effect of a button shows up without OnClick
 * touching the label. OnClick handles Back itself and hands other component names to ApplyButton,
 * which looks them up in a table.
 */
#include "stage_editor/EditorResizeStage.h"

#include <cstring>

#include "framework/screens/ScreenManager.h"
#include "ui/UIComp.h"
#include "world/Stage.h"
#include "world/StageServices.h"

ScreenStageEditorResizeStage::ScreenStageEditorResizeStage()
{
    SetName("StageEditorResizeStage");
}

bool ScreenStageEditorResizeStage::Preload()
{
    LoadUISet("editor/ui");
    return true;
}

void ScreenStageEditorResizeStage::Update(float)
{
    Stage* stage = GetCurrentStage();
    UIComp* size = uiSet != nullptr ? GetComp("StageSize") : nullptr;
    if (stage != nullptr && size != nullptr)
    {
        ScreenManager::SetCompText(size, "%dx%d", stage->GetWidth(), stage->GetHeight());
    }
}

void ScreenStageEditorResizeStage::OnBackAction()
{
    GetScreenManager().PopScreen(this, true);
}

bool ScreenStageEditorResizeStage::ApplyButton(Stage* stage, const char* name)
{
    struct Button
    {
        const char* name;
        int column, row, width, height;
    };
    // Each entry holds the first two Resize arguments and the change in size. On a 64x48 stage
    // "Right+" calls Resize(0, 0, 65, 48) and "Left+" calls Resize(1, 0, 65, 48).
    static const Button kButtons[] = {
        {"Right-", 0, 0, -1, 0}, {"Right+", 0, 0, 1, 0}, {"Left-", -1, 0, -1, 0},  {"Left+", 1, 0, 1, 0},
        {"Top-", 0, -1, 0, -1},  {"Top+", 0, 1, 0, 1},   {"Bottom-", 0, 0, 0, -1}, {"Bottom+", 0, 0, 0, 1},
    };
    if (stage == nullptr || name == nullptr)
    {
        return false;
    }
    for (const Button& b : kButtons)
    {
        if (strcmp(name, b.name) == 0)
        {
            return stage->Resize(b.column, b.row, stage->GetWidth() + b.width, stage->GetHeight() + b.height);
        }
    }
    return false;
}

bool ScreenStageEditorResizeStage::OnClick(UIComp* comp)
{
    const char* name = comp != nullptr ? comp->name.CStr() : nullptr;
    if (name != nullptr && strcmp(name, "Back") == 0)
    {
        GetScreenManager().PopScreen(this, true);
        return true;
    }
    // An unknown or null name changes nothing, and the click still counts as handled.
    ApplyButton(GetCurrentStage(), name);
    return true;
}
