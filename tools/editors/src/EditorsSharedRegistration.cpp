#include "editors/EditorsRegistration.h"
#include "editors/ScreenColorPicker.h"
#include "editors/ScreenDatabaseSearcher.h"
#include "editors/ScreenEditorValueSelector.h"
#include "editors/ScreenEditors.h"
#include "editors/ScreenEngineSettings.h"
#include "editors/ScreenFilePicker.h"
#include "editors/ScreenKeyValueStoreEditor.h"

namespace
{
// One instance per screen for the whole run; a second registration finds them in the ring of screens.
template <typename T> void RegisterOnce(const char* name)
{
    if (Screen::FindScreen(name) == nullptr)
    {
        new T();
    }
}
} // namespace

void EditorsShared_RegisterScreens()
{
    RegisterOnce<ScreenEditors>("Editors");
    RegisterOnce<ScreenEditorPopup>("EditorPopup");
    RegisterOnce<ScreenFilePicker>("FilePicker");
    RegisterOnce<ScreenColorPicker>("ColorPicker");
    RegisterOnce<ScreenEditorValueSelector>("EditorValueSelector");
    RegisterOnce<ScreenKeyValueStoreEditor>("KeyValueStoreEditor");
    RegisterOnce<ScreenKeyValueStoreEditorSub>("KeyValueStoreEditorSub");
    RegisterOnce<ScreenEngineSettings>("EngineSettings");
    RegisterOnce<ScreenDatabaseSearcher>("DatabaseSearcher");
}
