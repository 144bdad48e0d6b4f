// The shared file chooser of the content tools: the files of one or more folders that match a wildcard,
// narrowed by a filter text, with image and sound previews; the chosen name is answered to the screen
// directly beneath the picker. Given "SaveFileName" before it opens, it names a file to save instead (Save As
// where the desktop has no dialog): its box starts with that name, a pressed line puts the line's file there,
// and Select answers the box's name inside the search folder.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "editors/EditorCommon.h"
#include "framework/screens/Screen.h"

class StagePreview;
class UICompListbox;

class ScreenFilePicker : public Screen
{
  public:
    ScreenFilePicker();
    ~ScreenFilePicker() override;
    bool Preload() override;
    void Draw() override;
    void OnDrawComponent(UIComp* comp) override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnLeave() override;
    void OnBackAction() override;
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t* event) override;
    void OnScreenMessage(const char* key, const char* value) override;

    // The file search into `files`.
    void SearchFiles();
    // The list from `files` and `filter`, keeping the selected text.
    void FillList();
    // Chooses the selected line (pops the picker) when there is one and a reply key; false otherwise. Naming
    // a file to save, the box's name instead.
    bool Choose();
    // The file a save goes to: the box's text inside the search folder, or below the save's root folder when
    // the text names folders of its own ("actors/bosses/x.xml"); a text naming its own scheme stands as it
    // is; empty for an empty box.
    String GetSaveFileName();
    // The space key and the Preview button: a sound played, an actor type shown on the preview stage.
    void PreviewSound();
    void PreviewActorType();
    void ReleaseActorPreview();
    // The selected line's text, or null.
    const char* GetSelectedText();
    bool IsImageSelected();
    // An actor type file ("actors/....xml").
    bool IsActorTypeSelected();
    // The last filter used with the folder, or null.
    const char* GetFolderFilter(const char* folder) const;

    String searchFolder;
    String searchWildcard;
    bool recurseSubdirectories = false;
    Array<String> files;
    String replyKey;
    String answer;
    bool cancelled = false;
    String filter;
    uint64_t previewChannel = 0;
    EditorDoublePress press;
    // Pairs: folder text, filter text.
    Array<String> folderFilters;
    bool enableSelectNone = false;
    bool naming = false;
    String saveFileName;
    // Where a typed name with folders in it starts ("SaveRootFolder"); empty: in the search folder.
    String saveRootFolder;
    // The actor type shown in the preview, built on the first preview of one.
    StagePreview* actorPreview = nullptr;
    String previewedActorType;
};
