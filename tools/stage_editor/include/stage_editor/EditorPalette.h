// The editor's palettes: item lists shown a page at a time as buttons of the "StageEditor" screen, with a
// text filter, filter check boxes, selection and hover highlight, from which the editor places objects.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cv/Array.h"
#include "cv/String.h"

class UIComp;
class StageObject;

class EditorPalette
{
  public:
    virtual ~EditorPalette();
    virtual void Unload() {}
    virtual void Update(float dt) = 0;
    virtual bool DrawItemButton(UIComp* comp, int index) = 0;
    virtual void SelectItem(int index) = 0;
    virtual int GetItemIndexAt(float x, float y) = 0;
    virtual void OnClick(UIComp* comp) = 0;
    virtual const char* GetName() const { return nullptr; }
    virtual String GetFilterText() const { return String(); }
    // True for an empty filter; otherwise when both texts exist and the filter occurs in the name.
    virtual bool MatchesFilter(const char* itemName) const;
    virtual void Refresh(const char*, int) {}
    virtual StageObject* CreateObject() { return nullptr; }
    virtual Array<StageObject*> CreateObjects() { return Array<StageObject*>(); }
    virtual void SetTargets(const Array<StageObject*>& objects) { targets = objects; }
    virtual Array<StageObject*> GetTargets() const { return targets; }
    virtual void SetTarget(StageObject*) {}
    virtual StageObject* GetTarget() const { return nullptr; }

    Array<StageObject*> targets;
};

// Services of the palettes' surroundings; tests replace the component lookup.
struct EditorPaletteEnvironment
{
    // A component of the "StageEditor" screen; null without the screen or the component.
    UIComp* (*findComp)(const char* name);
    // Components of the "StageEditor" screen in UI-set order (for the filter check boxes).
    int (*getCompCount)();
    UIComp* (*getCompByIndex)(int index);
    // The pointer position of the screen manager.
    void (*getPointer)(float* x, float* y);
};
EditorPaletteEnvironment& GetEditorPaletteEnvironment();

// The non-template part shared by every palette instantiation.
class EditorPaletteBase : public EditorPalette
{
  public:
    static constexpr int kMaxItemButtons = 64;

    const char* GetName() const override { return name.CStr(); }
    String GetFilterText() const override { return filter; }
    bool MatchesFilter(const char* itemName) const override;
    String GetUIName() const { return usesObjectPalette ? String("ObjectPalette") : name; }
    UIComp* FindUIComp(const char* suffixFormat, int number = 0) const;
    void Refresh(const char* filterText, int offset) override;
    int GetItemIndexAt(float x, float y) override;
    void Update(float dt) override;
    void OnClick(UIComp* comp) override;
    void SelectItem(int index) override;
    bool DrawItemButton(UIComp* comp, int index) override;
    void RebuildFilterFromCheckboxes();
    int CountItemButtons();

    virtual int GetItemCount() const = 0;
    virtual float* GetHighlight(int index) = 0;
    virtual void ClearItems() = 0;
    virtual void LoadItems() {}
    virtual void ApplyFilter() = 0;
    virtual void ApplyPageWindow(int offset) = 0;
    virtual void BeginItemDraw(UIComp*, int) {}
    // Draws the entry around the origin inside a component of the given size.
    virtual void DrawItemPreview(int index, UIComp* comp) { (void)index, (void)comp; }

    int32_t selectedIndex = 0;
    String name = String("SomePalette");
    int32_t itemsPerPage = 128;
    int32_t currentPage = 0;
    int32_t pageCount = 1;
    String filter;
    int32_t pageOffset = -1;
    bool usesObjectPalette = true;

  private:
    void ReloadFromFirstPage();
};

template <typename Item> struct EditorPaletteItem
{
    String name;
    Item item{};
    float highlight = 0.0f;
};

template <typename Item> class EditorPaletteTemplate : public EditorPaletteBase
{
  public:
    typedef EditorPaletteItem<Item> Entry;

    Entry* GetSelectedItem() { return GetItem(selectedIndex); }
    Entry* GetItem(int index) { return index >= 0 && index < items.Count() ? &items[index] : nullptr; }
    int GetItemCount() const override { return items.Count(); }
    float* GetHighlight(int index) override
    {
        return GetItem(index) != nullptr ? &items[index].highlight : nullptr;
    }
    void ClearItems() override
    {
        for (int i = 0; i < items.Count(); ++i)
        {
            ReleaseItem(&items[i]);
        }
        // Entries go now: a template object must not wait in storage for the next reload.
        for (int i = 0; i < items.Count(); ++i)
        {
            items[i] = Entry();
        }
        items.Empty();
    }
    virtual void ReleaseItem(Entry*) {}
    void ApplyFilter() override
    {
        Array<Entry> kept;
        for (int i = 0; i < items.Count(); ++i)
        {
            if (MatchesFilter(items[i].name.CStr()))
            {
                kept.Add(items[i]);
            }
        }
        ClearItems();
        items = kept;
    }
    void ApplyPageWindow(int offset) override
    {
        Array<Entry> kept;
        for (int i = 0; i < items.Count(); ++i)
        {
            if (i >= offset && i < offset + itemsPerPage)
            {
                kept.Add(items[i]);
            }
        }
        ClearItems();
        items = kept;
    }
    void AddEntry(const char* entryName, const Item& item)
    {
        Entry entry;
        entry.name.Assign(entryName != nullptr ? entryName : "");
        entry.item = item;
        items.Add(entry);
    }

    Array<Entry> items;
};
