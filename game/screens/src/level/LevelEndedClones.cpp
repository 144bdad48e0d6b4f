/*
 * Builds run-time copies of prototype components on one screen. Make creates a component at the
 * origin, clears the manager's editor selection and first pointer focus if they landed on it, then
 * applies the template, the prototype's layout and a name, in that order. MakeImage adds bitmap
 * and size on top of Make, while Group repeats the same steps for a plain marker. Without a
 * screen, or when creation fails, the result is null, so callers have to test it.
 */
#include "LevelEndedClones.h"

#include "cv/Bitmap.h"
#include "framework/screens/ScreenManager.h"
#include "screens/level/ScreenLevelEnded.h"
#include "ui/UICompImage.h"

namespace levelended
{
CloneSet::CloneSet(ScreenLevelEnded* owner, const char* namePrefix) : screen(owner), prefix(namePrefix) {}

UIComp* CloneSet::Prototype(const char* part) const
{
    if (screen == nullptr)
    {
        return nullptr;
    }
    String name = String::Format("%s%s", prefix.CStr(), part);
    return screen->GetComp(name.CStr());
}

UIComp* CloneSet::Make(const char* part, int index, const char* typeName, const char* templateName,
                       UIComp* parent)
{
    if (screen == nullptr)
    {
        return nullptr;
    }
    ScreenManager& manager = GetScreenManager();
    UIComp* comp = manager.CreateComponentAtPosition(screen, typeName, 0.0f, 0.0f);
    if (comp == nullptr)
    {
        return nullptr;
    }
    // The editor's selection and focus are not the card's business.
    if (manager.editorSelected == comp)
    {
        manager.editorSelected = nullptr;
    }
    if (manager.pointers[0].focusedComp == comp)
    {
        manager.pointers[0].focusedComp = nullptr;
    }
    if (templateName != nullptr)
    {
        if (UIComp* templateComp = manager.GetTemplate(templateName))
        {
            manager.ChangeComponentInheritTemplate(comp, templateComp);
        }
    }
    comp->CopyLayoutFrom(Prototype(part), parent);
    comp->save_to_ui_xml = false;
    // The index suffix keeps the copy's name apart from the prototype's, which Prototype looks up
    // by the same prefix and part: "a_icon" gives "a_icon_2" for index 2.
    comp->name = String::Format("%s%s_%d", prefix.CStr(), part, index);
    return comp;
}

UIComp* CloneSet::MakeImage(const char* part, int index, UIComp* parent)
{
    UIComp* comp = Make(part, index, "IMAGE", nullptr, parent);
    UIComp* source = Prototype(part);
    // Without a prototype the copy is still returned, only with no bitmap or size set here.
    if (comp == nullptr || source == nullptr)
    {
        return comp;
    }
    if (source->type == UICOMP_IMAGE && comp->type == UICOMP_IMAGE)
    {
        UICompImage* image = static_cast<UICompImage*>(comp);
        cv_bitmap_t* bitmap = static_cast<UICompImage*>(source)->bitmap;
        // The forced size drops fractions (63.9 becomes 63), while SetSize below keeps the float.
        image->forceWidth = (int)source->width_before_scaling;
        image->forceHeight = (int)source->height_before_scaling;
        image->SetBitmap(bitmap != nullptr ? bitmap->name : nullptr);
    }
    comp->SetSize(source->width_before_scaling, source->height_before_scaling);
    return comp;
}

UIComp* CloneSet::Group(int index, UIComp* marker, UIComp* aligner, int groupCount)
{
    if (screen == nullptr)
    {
        return nullptr;
    }
    ScreenManager& manager = GetScreenManager();
    UIComp* group = manager.CreateComponentAtPosition(screen, "MARKER", 0.0f, 0.0f);
    if (group == nullptr)
    {
        return nullptr;
    }
    if (manager.editorSelected == group)
    {
        manager.editorSelected = nullptr;
    }
    if (manager.pointers[0].focusedComp == group)
    {
        manager.pointers[0].focusedComp = nullptr;
    }
    group->CopyLayoutFrom(marker, aligner);
    group->save_to_ui_xml = false;
    group->name = String::Format("group_%d", index);
    if (marker != nullptr)
    {
        group->SetSize(marker->width_before_scaling, marker->height_before_scaling);
    }
    if (groupCount >= 1 && groupCount <= 8)
    {
        // Entry 0 belongs to one group, so 4 groups read index 3 and get 0.85. A count outside 1
        // to 8 leaves the scale untouched.
        group->scale = kGroupScales[groupCount - 1];
    }
    return group;
}
} // namespace levelended
