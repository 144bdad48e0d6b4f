// Fonts and pictures of the editor's own drawing, loaded once per run and held by one asset manager.
#pragma once

#include <cstdint>

class AssetManager;
struct cv_font_t;
struct cv_bitmap_t;

struct StageEditorResources
{
    // One slot per stage-object type id (0 and the kinds without an icon stay empty).
    static constexpr int kIconCount = 8;

    cv_font_t* smallFont = nullptr;
    cv_font_t* mediumFont = nullptr;
    cv_bitmap_t* icons[kIconCount] = {};
    // Shorthands of icons 4 and 7, which the palettes draw.
    cv_bitmap_t* soundSourceTab = nullptr;
    cv_bitmap_t* cameraTab = nullptr;
    AssetManager* assets = nullptr;
    bool loaded = false;
    // How many times the fonts and icons were actually loaded (once per run).
    int loadCount = 0;

    void Load();
    // The icon of a stage-object type, or null.
    cv_bitmap_t* GetIcon(uint32_t typeId) const { return typeId < kIconCount ? icons[typeId] : nullptr; }
    // The file of a type's icon, or null for the types drawn without one.
    static const char* GetIconFile(uint32_t typeId);
};
StageEditorResources& GetStageEditorResources();
