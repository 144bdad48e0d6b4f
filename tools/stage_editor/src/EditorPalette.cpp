/*
 * Runs a paged, filterable grid of item buttons whose UI components are found by composed names
 * such as palette name plus "_3". Refresh is the centre: it loads and filters the items, applies
 * the page window and derives the page numbers, and page or filter clicks lead back to it. Update
 * and DrawItemButton then work on the loaded page, sharing the highlight values and the selected
 * index. Component lookup and pointer position go through a replaceable table of functions.
 */
#include "stage_editor/EditorPalette.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "cv/HighLevelRenderer.h"
#include "cv/Matrix4.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UIComp.h"
#include "ui/UISet.h"
#include "world/StageObject.h"

namespace
{
Screen* EditorScreen()
{
    return Screen::FindScreen("StageEditor");
}

UIComp* FindEditorComp(const char* name)
{
    Screen* screen = EditorScreen();
    return screen != nullptr && screen->uiSet != nullptr ? screen->uiSet->GetComp(name) : nullptr;
}
int EditorCompCount()
{
    Screen* screen = EditorScreen();
    return screen != nullptr && screen->uiSet != nullptr ? screen->uiSet->GetNumComps() : 0;
}
UIComp* EditorCompByIndex(int index)
{
    Screen* screen = EditorScreen();
    return screen != nullptr && screen->uiSet != nullptr ? screen->uiSet->GetCompByIndex(index) : nullptr;
}
void ManagerPointer(float* x, float* y)
{
    *x = GetScreenManager().pointers[0].x;
    *y = GetScreenManager().pointers[0].y;
}

bool StartsWith(const char* text, const char* prefix)
{
    return text != nullptr && strncmp(text, prefix, strlen(prefix)) == 0;
}

// The graphics calls take addresses, so these wrappers give by-value arguments and literals a
// place to point at.
void Color3(float r, float g, float b)
{
    CV_Graphics_SetColor(&r, &g, &b);
}
void Alpha(float a)
{
    CV_Graphics_SetAlpha(&a);
}
void Rect(float x, float y, float w, float h)
{
    CV_Graphics_DrawRect(&x, &y, &w, &h);
}
void Line(float x0, float y0, float x1, float y1)
{
    CV_Graphics_DrawLine(&x0, &y0, &x1, &y1);
}
} // namespace

// Built on the first call and returned by reference, so a function replaced in the table takes
// effect for later callers too.
EditorPaletteEnvironment& GetEditorPaletteEnvironment()
{
    static EditorPaletteEnvironment environment = {&FindEditorComp, &EditorCompCount, &EditorCompByIndex,
                                                   &ManagerPointer};
    return environment;
}

EditorPalette::~EditorPalette()
{
    targets.Free();
}

bool EditorPalette::MatchesFilter(const char* itemName) const
{
    String text = GetFilterText();
    if (text.IsEmpty())
    {
        return true;
    }
    return itemName != nullptr && strstr(itemName, text.CStr()) != nullptr;
}

// Case-sensitive substring test: filter "wall" accepts "old_wall_2" but not "Wall". An empty
// filter accepts even a null name.
bool EditorPaletteBase::MatchesFilter(const char* itemName) const
{
    if (filter.IsEmpty())
    {
        return true;
    }
    return itemName != nullptr && strstr(itemName, filter.CStr()) != nullptr;
}

// The suffix is formatted first and then joined to the UI name, so "_%d" with 3 ends in "_3".
// Formats without a placeholder, such as "_PageSlider", ignore the number.
UIComp* EditorPaletteBase::FindUIComp(const char* suffixFormat, int number) const
{
    char buffer[600];
    char suffix[128];
    snprintf(suffix, sizeof(suffix), suffixFormat, number);
    snprintf(buffer, sizeof(buffer), "%s%s", GetUIName().CStr(), suffix);
    return GetEditorPaletteEnvironment().findComp(buffer);
}

// Counts upwards from button 0 and stops at the first gap: with buttons 0, 1 and 3 the result is
// 2. The count is also the page size used by Refresh and OnClick.
int EditorPaletteBase::CountItemButtons()
{
    int n = 0;
    while (n < kMaxItemButtons && FindUIComp("_%d", n) != nullptr)
    {
        ++n;
    }
    itemsPerPage = n;
    return n;
}

void EditorPaletteBase::Refresh(const char* filterText, int offset)
{
    char ownFirst[600];
    snprintf(ownFirst, sizeof(ownFirst), "%s_0", name.CStr());
    // Set before the early return below, so the flag follows the current UI even when nothing is
    // reloaded.
    usesObjectPalette = GetEditorPaletteEnvironment().findComp(ownFirst) == nullptr;

    // A null text counts as unchanged when the filter is empty, but an empty string never does and
    // so forces a reload.
    bool unchanged = (filterText == nullptr && filter.IsEmpty()) ||
                     (filterText != nullptr && !filter.IsEmpty() && strcmp(filterText, filter.CStr()) == 0);
    if (unchanged && offset == pageOffset)
    {
        return;
    }
    pageOffset = offset;
    filter.Assign(filterText != nullptr ? filterText : "");
    ClearItems();
    selectedIndex = 0;
    LoadItems();
    ApplyFilter();
    // Read between filtering and windowing; pageCount is worked out from this number.
    int n = GetItemCount();
    ApplyPageWindow(offset);
    CountItemButtons();
    // CountItemButtons has just set the page size; zero buttons would otherwise divide by zero.
    // Offset 24 with 12 buttons gives page 2, counted from zero.
    if (itemsPerPage >= 1)
    {
        currentPage = offset / itemsPerPage;
        pageCount = n / itemsPerPage + 1;
    }
    else
    {
        currentPage = 0;
        pageCount = 1;
    }
}

void EditorPaletteBase::ReloadFromFirstPage()
{
    // Always reloads, whatever the previous filter and offset were.
    pageOffset = -1;
    // Refresh assigns to filter, so the text is held in a copy. The offset of -1 cannot equal the
    // 0 passed below, which rules out the early return.
    String text = filter;
    filter.Assign("");
    Refresh(text.IsEmpty() ? "" : text.CStr(), 0);
}

// The result is a button number within the page. A visible button without an item behind it gives
// -1, and where buttons overlap the lowest number wins.
int EditorPaletteBase::GetItemIndexAt(float x, float y)
{
    for (int n = 0; n < itemsPerPage; ++n)
    {
        UIComp* comp = FindUIComp("_%d", n);
        if (comp == nullptr)
        {
            break;
        }
        if (comp->IsVisible() && comp->ContainsPoint(UIPoint{x, y}))
        {
            return n < GetItemCount() ? n : -1;
        }
    }
    return -1;
}

void EditorPaletteBase::Update(float dt)
{
    float x = 0.0f;
    float y = 0.0f;
    GetEditorPaletteEnvironment().getPointer(&x, &y);
    int hovered = GetItemIndexAt(x, y);
    for (int i = 0; i < GetItemCount(); ++i)
    {
        float* h = GetHighlight(i);
        // Fades in at 2 and out at 3 per unit of dt, held within 0 to 1: from 0.5 with dt 0.1, the
        // hovered item goes to 0.7 and the others to 0.2.
        float v = *h + (i == hovered ? 2.0f : -3.0f) * dt;
        *h = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    }
    UIComp* number = FindUIComp("_PageNumber");
    if (number != nullptr)
    {
        ScreenManager::SetCompText(number, "%d/%d", currentPage + 1, pageCount);
    }
    UIComp* slider = FindUIComp("_PageSlider");
    if (slider != nullptr)
    {
        // Maps the page to 0 to 1, the reverse of the slider case in OnClick: page 2 of 5 gives 2
        // / 4 = 0.5. The divisor stays at least 1 for a single page.
        ScreenManager::SetSliderValue(slider,
                                      (float)currentPage / (float)(pageCount - 1 > 1 ? pageCount - 1 : 1));
    }
}

void EditorPaletteBase::SelectItem(int index)
{
    if (index >= 0 && index < GetItemCount())
    {
        selectedIndex = index;
    }
}

void EditorPaletteBase::RebuildFilterFromCheckboxes()
{
    filter.Assign("");
    String prefix = GetUIName();
    prefix.Append("_SetFilter_");
    EditorPaletteEnvironment& environment = GetEditorPaletteEnvironment();
    int count = environment.getCompCount();
    for (int i = 0; i < count; ++i)
    {
        UIComp* comp = environment.getCompByIndex(i);
        if (comp == nullptr || comp->type != UICOMP_CHECKBOX ||
            !StartsWith(comp->name.CStr(), prefix.CStr()) || !ScreenManager::IsChecked(comp))
        {
            continue;
        }
        if (!filter.IsEmpty())
        {
            filter.Append(",");
        }
        // Keeps what follows the prefix, so checked boxes ending in "_SetFilter_wood" and
        // "_SetFilter_stone" give "wood,stone" in component order.
        filter.Append(comp->name.CStr() + prefix.Length());
    }
}

void EditorPaletteBase::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return;
    }
    const char* compName = comp->name.CStr();
    String ui = GetUIName();
    String next = ui, prev = ui, slider = ui;
    next.Append("_PageNext");
    prev.Append("_PagePrev");
    slider.Append("_PageSlider");
    bool paged = true;
    if (strcmp(compName, next.CStr()) == 0)
    {
        // Wraps round: with 3 pages, next from page 2 gives 0, and prev from page 0 gives 2.
        currentPage = pageCount > 0 ? (currentPage + 1) % pageCount : 0;
    }
    else if (strcmp(compName, prev.CStr()) == 0)
    {
        currentPage = currentPage == 0 ? pageCount - 1 : currentPage - 1;
    }
    else if (strcmp(compName, slider.CStr()) == 0)
    {
        currentPage = (int)lroundf(ScreenManager::GetSliderValue(comp) * (float)(pageCount - 1));
    }
    else
    {
        paged = false;
    }
    if (paged)
    {
        String text = filter;
        Refresh(text.IsEmpty() ? nullptr : text.CStr(), currentPage * itemsPerPage);
        // Refresh may return early without touching the selection, so it is reset here as well.
        selectedIndex = 0;
        return;
    }
    String filterPrefix = ui;
    filterPrefix.Append("_SetFilter_");
    if (StartsWith(compName, filterPrefix.CStr()))
    {
        RebuildFilterFromCheckboxes();
        ReloadFromFirstPage();
    }
    String itemPrefix = ui;
    itemPrefix.Append("_");
    // Paging and filter names share this prefix; the digit test singles out item buttons. The cast
    // keeps negative char values away from isdigit.
    if (StartsWith(compName, itemPrefix.CStr()) && isdigit((unsigned char)compName[itemPrefix.Length()]))
    {
        SelectItem(atoi(compName + itemPrefix.Length()));
    }
}

bool EditorPaletteBase::DrawItemButton(UIComp* comp, int index)
{
    if (comp == nullptr)
    {
        return false;
    }
    BeginItemDraw(comp, index);
    float w = comp->width;
    float h = comp->height;
    float* highlight = GetHighlight(index);
    Matrix4 translation;
    // Moves the origin to the button's centre, which is why rectangles and previews are laid out
    // around 0, 0. Full highlight shifts depth by -30.
    translation.At(0, 3) = w * 0.5f;
    translation.At(1, 3) = h * 0.5f;
    translation.At(2, 3) = -30.0f * (highlight != nullptr ? *highlight : 0.0f);
    Matrix4 m = comp->GetWorldMatrix() * translation;
    UIPoint p = comp->GetPosition();

    bool hidden = false;
    bool followPointer = false;
    StageObject* placed = GetTarget();
    if (placed != nullptr && index == selectedIndex)
    {
        // While the selected item has a target, its cell is left empty if that target is enabled;
        // otherwise the button is drawn at the pointer.
        hidden = placed->IsEnabled();
        followPointer = !hidden;
    }
    if (followPointer)
    {
        float x = 0.0f, y = 0.0f;
        GetEditorPaletteEnvironment().getPointer(&x, &y);
        Matrix4 follow;
        // The shift from button to pointer: pointer x 300 and button x 100 give 200. This extra
        // transform needs its own pop at the end.
        follow.At(0, 3) = x - p.x;
        follow.At(1, 3) = y - p.y;
        HighLevelRenderer::PushWorldTransform(&follow);
    }
    HighLevelRenderer::PushWorldTransform(&m);
    float depth = 0.0f;
    CV_Graphics_SetDepth(&depth);
    Alpha(1.0f);
    bool hasEntry = index >= 0 && index < GetItemCount();
    if (hasEntry)
    {
        Color3(0.1f, 0.1f, 0.1f);
        if (!hidden)
        {
            Rect(-w * 0.5f, -h * 0.5f, w, h);
        }
    }
    else
    {
        Color3(0.0f, 0.0f, 0.0f);
        Alpha(0.1f);
        Rect(-w * 0.5f, -h * 0.5f, w, h);
    }
    Alpha(1.0f);
    Color3(1.0f, 1.0f, 1.0f);
    if (hasEntry && !hidden)
    {
        if (index == selectedIndex)
        {
            float l = -w * 0.5f - 1.0f, t = -h * 0.5f - 1.0f, r = w * 0.5f + 1.0f, b = h * 0.5f + 1.0f;
            Line(l, t, r, t);
            Line(r, t, r, b);
            Line(r, b, l, b);
            Line(l, b, l, t);
        }
        DrawItemPreview(index, comp);
    }
    HighLevelRenderer::PopWorldTransform();
    if (followPointer)
    {
        HighLevelRenderer::PopWorldTransform();
    }
    GetScreenManager().SetDefaultDrawDepth();
    return true;
}
