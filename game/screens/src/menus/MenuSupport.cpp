#include "MenuSupport.h"

#include <cstdlib>
#include <cstring>

#include "cv/FeatureManager.h"
#include "cv/LocalizationManager.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/ScreenManager.h"
#include "rules/progress/ProfileManager.h"

namespace menus
{
bool ProductFeatureExists(const char* word)
{
    ScreenManagerServices& services = ScreenManager_Services();
    if (services.productFeatureExists != nullptr)
    {
        return services.productFeatureExists(word);
    }
    return GetFeatureManager().ProductFeatureExists(word);
}

const char* ProductValue(const char* name)
{
    ScreenManagerServices& services = ScreenManager_Services();
    if (services.getProductValue != nullptr)
    {
        return services.getProductValue(name);
    }
    return GetFeatureManager().GetProductValue(name);
}

cv_api_t* Api()
{
    return Framework_GetEngineApi();
}

const char* CallExtension(const char* name, const char* parameter)
{
    cv_api_t* api = Api();
    return api != nullptr && api->CallExtension != nullptr ? api->CallExtension(name, parameter) : nullptr;
}

bool FileExists(const char* path)
{
    cv_api_t* api = Api();
    return api != nullptr && api->file != nullptr && api->file->FileExists != nullptr &&
           api->file->FileExists(path);
}

const char* Translate(const char* text)
{
    LocalizationManager* localization = LocalizationManager::GetInstance();
    const char* translated =
        localization != nullptr && text != nullptr ? localization->Translate(text) : nullptr;
    return translated != nullptr ? translated : (text != nullptr ? text : "");
}

cv_graphics_api_t* Graphics()
{
    cv_api_t* api = Api();
    return api != nullptr ? api->graphics : nullptr;
}

Profile* ActiveProfile()
{
    return ProfileManager::Get().GetActiveProfile();
}

const char* ProfileValue(const char* array, const char* node, const char* key)
{
    Profile* profile = ActiveProfile();
    return profile != nullptr ? profile->GetValue(array, node, key) : nullptr;
}

bool IsTrueText(const char* text)
{
    return text != nullptr &&
           (strcmp(text, "1") == 0 || strcmp(text, "true") == 0 || strcmp(text, "TRUE") == 0);
}

bool ProfileValueIs(const char* array, const char* node, const char* key, const char* text)
{
    const char* value = ProfileValue(array, node, key);
    return value != nullptr && strcmp(value, text) == 0;
}

NameSegments SplitName(const char* name)
{
    NameSegments segments;
    if (name == nullptr)
    {
        return segments;
    }
    const char* first = strchr(name, '_');
    if (first == nullptr)
    {
        segments.first.Assign(name);
        return segments;
    }
    segments.first.Assign(name, (int)(first - name));
    const char* secondStart = first + 1;
    const char* second = strchr(secondStart, '_');
    if (second == nullptr)
    {
        segments.second.Assign(secondStart);
        return segments;
    }
    segments.second.Assign(secondStart, (int)(second - secondStart));
    // The third segment runs to the next '_' or the end, at most 1022 characters.
    char third[1023];
    const char* start = second + 1;
    size_t length = strcspn(start, "_");
    length = length < sizeof(third) - 1 ? length : sizeof(third) - 1;
    memcpy(third, start, length);
    third[length] = 0;
    // A segment that is no number counts as none, so that "crystal_info_top" names no level.
    char* end = nullptr;
    long number = strtol(third, &end, 10);
    segments.number = end != third && number >= -1000000 && number <= 1000000 ? (int)number : -1;
    return segments;
}

String FormatOneText(const char* format, const char* argument)
{
    String text;
    if (format == nullptr)
    {
        return text;
    }
    const char* at = strstr(format, "%s");
    if (at == nullptr)
    {
        text.Assign(format);
        return text;
    }
    text.Assign(format, (int)(at - format));
    text.AppendFormat("%s%s", argument != nullptr ? argument : "", at + 2);
    return text;
}

void SetVisible(UIComp* comp, bool visible, bool animated)
{
    if (animated)
    {
        ScreenManager::SetCompVisibleWithAnimation(comp, visible);
    }
    else
    {
        ScreenManager::SetCompVisible(comp, visible);
    }
}

void SetParent(UIComp* comp, UIComp* parent)
{
    if (comp == nullptr || comp == parent || (parent != nullptr && comp->IsAncestorOf(parent)))
    {
        return;
    }
    comp->parent = parent;
}
} // namespace menus
