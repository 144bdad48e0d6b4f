/*
 * Turns the actor files under "actors" into a palette whose types can be previewed and placed on
 * the stage. LoadItems adds an entry for each listed file, and DrawItemPreview queues the loading
 * of a type that is not ready when its cell is drawn. CreateObject places a type only once that
 * loading is done, so a cell still showing the spinner places nothing. Both methods judge
 * readiness the same way, by the renderer and the load state.
 */
#include "stage_editor/EditorActorPalette.h"

#include <cmath>
#include <cstring>

#include "actors/core/SOActor.h"
#include "actors/render/ActorRenderer.h"
#include "actors/types/ActorType.h"
#include "cv/File.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Memory.h"
#include "framework/EmberlineTask.h"
#include "framework/screens/ScreenManager.h"
#include "stage_editor/EditorContentPalettes.h"
#include "stage_editor/StageEditorResources.h"
#include "ui/UIComp.h"
#include "world/Stage.h"
#include "world/StageServices.h"

bool EditorActorPalette::IsListedPath(const char* path)
{
    // The folder name is matched anywhere in the path, so sets nested deeper are left out too; a
    // null path is not listed.
    return path != nullptr && strstr(path, "animation-sets/") == nullptr;
}

String EditorActorPalette::GetDisplayName(const char* path)
{
    const char* text = path != nullptr ? path : "";
    if (strncmp(text, "actors/", 7) == 0)
    {
        text += 7;
    }
    const char* dot = strrchr(text, '.');
    const char* slash = strrchr(text, '/');
    // Only a dot after the last slash starts an extension: "actors/props/crate.xml" becomes
    // "props/crate", while "actors/v1.2/crate" keeps its dot and becomes "v1.2/crate".
    if (dot != nullptr && (slash == nullptr || dot > slash))
    {
        return String(text, (int)(dot - text));
    }
    return String(text);
}

void EditorActorPalette::LoadItems()
{
    cv_string_list_t* list = CV_File_FindFiles("actors", "*.xml", true);
    for (int i = 0; list != nullptr && i < list->count; ++i)
    {
        const char* path = list->items[i];
        if (IsListedPath(path))
        {
            AddEntry(path, ActorTypeRegistry::Global().GetActorType(path, false));
        }
    }
    CV_Core_FreeStringList(list);
}

StageObject* EditorActorPalette::CreateObject()
{
    Entry* entry = GetSelectedItem();
    Stage* stage = GetCurrentStage();
    if (entry == nullptr || entry->item == nullptr || stage == nullptr)
    {
        return nullptr;
    }
    ActorType* type = entry->item;
    if (type->renderer == nullptr || type->GetLoadState() != ACTOR_TYPE_DONE)
    {
        return nullptr;
    }
    float x = 0.0f, y = 0.0f;
    GetEditorPaletteEnvironment().getPointer(&x, &y);
    // Placed actors are saved with the stage.
    StageObject* actor = stage->CreateActor(type, stage->ScreenToWorldXY(x, y, 0.0f), true, 0.0f);
    SetTarget(actor);
    return actor;
}

void EditorActorPalette::DrawItemPreview(int index, UIComp* comp)
{
    Entry* entry = GetItem(index);
    if (entry == nullptr || entry->item == nullptr || comp == nullptr)
    {
        return;
    }
    ActorType* type = entry->item;
    float w = comp->width, h = comp->height;
    bool ready = type->renderer != nullptr && type->GetLoadState() == ACTOR_TYPE_DONE;
    if (type->model != nullptr)
    {
        CV_Graphics_SetRenderStateValue(1, 2);
        CV_Graphics_SetRenderStateValue(2, 1);
        CV_Graphics_SetRenderStateValue(4, 1);
        HighLevelRenderer::ClearDepth(1.0f);
    }
    // One type at a time, and only while nothing else waits.
    if (!ready && type->GetLoadState() != ACTOR_TYPE_LOADING &&
        GetEmberlineTaskQueue().GetPendingCount() == 0 && GetEmberlineTaskQueue().GetCurrentTask() == nullptr)
    {
        // A type that is already loading is not queued again; when the queue is busy, the cell
        // simply tries again the next time it is drawn.
        ActorType::QueueLoad(type->GetName());
    }
    if (ready)
    {
        // A tall model would reach into the row above or below.
        EditorPushCellScissor(w, h);
        type->renderer->DrawPreview(type, false, 0.7f * w);
        HighLevelRenderer::PopScissorRectangle();
    }
    if (type->model != nullptr)
    {
        CV_Graphics_SetRenderStateValue(1, 0);
        CV_Graphics_SetRenderStateValue(4, 0);
    }
    cv_font_t* font = GetStageEditorResources().smallFont;
    if (!ready && font != nullptr)
    {
        float one = 1.0f, zero = 0.0f, x = 0.0f, y = 0.0f;
        // One full turn per second of UI time: at 250 ms into a second the angle is a quarter
        // turn, about 1.57 radians.
        float angle = (float)(GetScreenManager().uiTimeMs % 1000) * 0.001f * 6.2831853f;
        int32_t centre = 12;
        CV_Graphics_SetColor(&one, &one, &one);
        CV_Graphics_SetTextAlign(&centre);
        CV_Graphics_SetTextWrapWidth(&zero);
        CV_Graphics_SetTextTransform(&one, &one, &angle);
        CV_Graphics_DrawText(font, &x, &y, "%s", "/");
        // Puts the text angle back to zero, so the name label below is not drawn rotated.
        CV_Graphics_SetTextTransform(&one, &one, &zero);
    }
    if (entry == GetSelectedItem() && font != nullptr)
    {
        // The name on one line inside the cell; a long one is broken at its dashes onto two.
        String shown = GetDisplayName(type->GetName());
        float width = CV_Graphics_GetTextWidth(font, "%s", shown.CStr());
        // Scales the name to 95% of the cell's width, but never above 0.6. In a cell 100 wide, a
        // name 190 wide gets 0.5; one 380 wide would get 0.25, so it is held at 0.4 and its dashes
        // become spaces where the line can break. A width of zero skips the division.
        float k = width > 0.0f ? fminf(0.95f * w / width, 0.6f) : 0.6f;
        if (k < 0.4f)
        {
            shown = EditorReplaceAll(shown.CStr(), "-", " ");
            k = 0.4f;
        }
        float one = 1.0f, alpha = 0.9f;
        CV_Graphics_SetColor(&one, &one, &one);
        CV_Graphics_SetAlpha(&alpha);
        EditorDrawCellLabel(shown.CStr(), w, h, k);
    }
    CV_Graphics_SetRenderStateValue(1, 0);
    CV_Graphics_SetRenderStateValue(2, 0);
    CV_Graphics_SetRenderStateValue(4, 0);
}
