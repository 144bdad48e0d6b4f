/*
 * Lets the user view and change the engine's boolean settings through checkboxes built at run
 * time. CreateCheckboxes makes one box per setting, named with a fixed prefix plus the setting's
 * name, and that name is the only link between the two: ShowValues goes from setting to box,
 * WriteBack from box to setting. OnEnter creates the boxes before it fills them, and the boxes are
 * written back on clicks and on leaving. Settings of other types are ignored.
 */
#include "editors/ScreenEngineSettings.h"

#include <cstring>

#include "cv/Input.h"
#include "cv/KeyValueStore.h"
#include "content/ParticleEffect.h"
#include "cv/ShaderEffect.h"
#include "editors/EditorCommon.h"
#include "framework/EmberlineCore.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UISet.h"

namespace
{
const char kPrefix[] = "BOOLEAN_";
} // namespace

ScreenEngineSettings::ScreenEngineSettings()
{
    SetName("EngineSettings");
}

bool ScreenEngineSettings::Preload()
{
    LoadUISet("editor/ui");
    return true;
}

// Runs on each entry but adds only what is missing: a box whose prefixed name already exists is
// skipped, so repeated visits make no duplicates while settings added since then still get a box.
void ScreenEngineSettings::CreateCheckboxes()
{
    if (uiSet == nullptr)
    {
        return;
    }
    KeyValueStore& settings = GetEmberlineCore().GetEngineSettings();
    UIComp* aligner = GetComp("setting_aligner");
    for (int i = 0; i < settings.GetNumberOfKeyValues(); ++i)
    {
        KeyValue* value = settings.GetKeyValueByIndex(i);
        if (value == nullptr || value->GetType() != KEY_VALUE_TYPE_BOOLEAN || value->GetName() == nullptr)
        {
            continue;
        }
        const String name = String::Format("%s%s", kPrefix, value->GetName());
        if (GetComp(name.CStr()) != nullptr)
        {
            continue;
        }
        UIComp* box = Editor_CreateComp(this, "CHECKBOX", "EditorCheckbox", name.CStr(), aligner);
        if (box == nullptr)
        {
            continue;
        }
        box->align = 4;
        // The caption is a setting's raw name, not a text to be translated.
        box->localize = false;
        if (box->FindProperty("checkbox.toggle_value_on_click") != nullptr)
        {
            box->SetPropertyValueFromString("checkbox.toggle_value_on_click", "true");
        }
        ScreenManager::SetCompText(box, "%s", value->GetName());
    }
    uiSet->RefreshComps();
}

void ScreenEngineSettings::ShowValues()
{
    if (uiSet == nullptr)
    {
        return;
    }
    KeyValueStore& settings = GetEmberlineCore().GetEngineSettings();
    for (int i = 0; i < settings.GetNumberOfKeyValues(); ++i)
    {
        KeyValue* value = settings.GetKeyValueByIndex(i);
        if (value != nullptr && value->GetType() == KEY_VALUE_TYPE_BOOLEAN && value->GetName() != nullptr)
        {
            UIComp* box = GetComp(String::Format("%s%s", kPrefix, value->GetName()).CStr());
            ScreenManager::SetChecked(box, static_cast<KeyValueBoolean*>(value)->value);
        }
    }
}

void ScreenEngineSettings::WriteBack()
{
    if (uiSet == nullptr)
    {
        return;
    }
    KeyValueStore& settings = GetEmberlineCore().GetEngineSettings();
    for (int i = 0; i < uiSet->GetNumComps(); ++i)
    {
        UIComp* comp = uiSet->GetCompByIndex(i);
        if (comp == nullptr || !Editor_StartsWith(comp->name.CStr(), kPrefix))
        {
            continue;
        }
        // Skipping the prefix recovers the setting's name: "BOOLEAN_shadows" becomes "shadows". A
        // box without a matching boolean setting is passed over.
        KeyValueBoolean* value = settings.GetKeyValueBoolean(comp->name.CStr() + strlen(kPrefix));
        if (value != nullptr)
        {
            value->value = ScreenManager::IsChecked(comp);
        }
    }
}

// Only components with save_to_ui_xml off are shown or hidden, so the ones that belong to the
// saved layout, such as the buttons, are left alone. Matching uses the component's name, prefix
// included. Update calls this each frame, so no change of the filter text has to be tracked.
void ScreenEngineSettings::ApplyFilter(const char* filter)
{
    if (uiSet == nullptr)
    {
        return;
    }
    for (int i = 0; i < uiSet->GetNumComps(); ++i)
    {
        UIComp* comp = uiSet->GetCompByIndex(i);
        if (comp != nullptr && !comp->save_to_ui_xml)
        {
            comp->SetVisible(Editor_MatchesFilter(comp->name.CStr(), filter));
        }
    }
}

void ScreenEngineSettings::OnEnter()
{
    CreateCheckboxes();
    ShowValues();
}

void ScreenEngineSettings::Update(float)
{
    if (uiSet != nullptr)
    {
        ApplyFilter(ScreenManager::GetCompText(GetComp("Filter")).CStr());
    }
}

void ScreenEngineSettings::OnLeave()
{
    WriteBack();
}

bool ScreenEngineSettings::OnClick(UIComp* comp)
{
    // The boxes are written first, whatever was clicked, so that the actions below work with the
    // settings as they are on screen.
    WriteBack();
    const char* name = comp != nullptr ? comp->name.CStr() : nullptr;
    EmberlineCore& core = GetEmberlineCore();
    if (Editor_Is(name, "Back"))
    {
        GetScreenManager().PopScreen(this, true);
    }
    else if (Editor_Is(name, "ReloadShaders"))
    {
        ShaderEffectManager* shaders = ShaderEffectManager::Get();
        if (shaders != nullptr)
        {
            shaders->ReloadAll();
        }
    }
    else if (Editor_StartsWith(name, "Detail_"))
    {
        // The rest of the button's name is the level, so "Detail_low" passes "low".
        core.SetQualityLevel(name + strlen("Detail_"));
        // The boxes must be refreshed after the level changes: the next WriteBack would otherwise
        // put their old states over whatever settings the level changed.
        ShowValues();
    }
    else if (Editor_Is(name, "ReloadEffects"))
    {
        ParticleEffectManager* effects = ParticleEffectManager::GetInstance();
        if (effects != nullptr)
        {
            effects->ReloadEffects();
        }
    }
    else if (Editor_Is(name, "LoadAndSaveAllActorTypes"))
    {
        core.LoadAndSaveAllActorTypes();
    }
    else
    {
        return false;
    }
    return true;
}

bool ScreenEngineSettings::OnInputEvent(cv_event_t* event)
{
    if (event != nullptr && event->type == CV_EVENT_KEY_DOWN)
    {
        const int key = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
        if (key == 27 || key == 829)
        {
            GetScreenManager().PopScreen(this, true);
        }
    }
    return true;
}

void ScreenEngineSettings::OnBackAction()
{
    Editor_ClickComp(this, "Back");
}
