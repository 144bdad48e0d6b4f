// Fonts and pictures of the editor's own drawing, loaded once.
#pragma once

struct cv_font_t;
struct cv_bitmap_t;

struct StageEditorResources
{
    cv_font_t* smallFont = nullptr;
    cv_font_t* mediumFont = nullptr;
    cv_bitmap_t* soundSourceTab = nullptr;
    cv_bitmap_t* cameraTab = nullptr;
    bool loaded = false;

    void Load();
};
StageEditorResources& GetStageEditorResources();
