// The news feed and its screen.
#include "screens/menus/NewsFeed.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "MenuSupport.h"
#include "cv/Bitmap.h"
#include "cv/MathUtil.h"
#include "cv/Memory.h"
#include "cv/Threading.h"
#include "cv/FeatureManager.h"
#include "framework/FrameworkApi.h"
#include "framework/ProgramModule.h"
#include "framework/Timeline.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UIComp.h"
#include "ui/UICompImage.h"
#include "ui/UISet.h"

namespace
{
ScreenVexlorNews* s_screen = nullptr;

constexpr const char* kSeenFile = "user://Vexlor-news.txt";
constexpr const char* kSeenHeader = "OLD_NEWS=";
constexpr const char* kLockName = "Vexlor_NEWS";
constexpr int kMaxAttribute = 1022;
constexpr int kMaxSeenId = 511;
constexpr int kMethodGet = 2;

cv_api_t* Api()
{
    return menus::Api();
}

bool DeveloperMode()
{
    cv_api_t* api = Api();
    return api != nullptr && api->IsDeveloperModeEnabled != nullptr && api->IsDeveloperModeEnabled();
}

template <typename... Args> void DeveloperPrint(const char* format, Args... args)
{
    cv_api_t* api = Api();
    if (api != nullptr && api->DeveloperPrint != nullptr)
    {
        api->DeveloperPrint(format, args...);
    }
}

template <typename... Args> void LogInfo(const char* format, Args... args)
{
    cv_api_t* api = Api();
    if (api != nullptr && api->Log != nullptr)
    {
        api->Log(1, format, args...);
    }
}

cv_mutex_t* Lock()
{
    cv_api_t* api = Api();
    if (api == nullptr || api->threading == nullptr || api->threading->GetMutex == nullptr)
    {
        return nullptr;
    }
    cv_mutex_t* mutex = api->threading->GetMutex(kLockName);
    if (mutex != nullptr && api->threading->LockMutex != nullptr)
    {
        api->threading->LockMutex(mutex);
    }
    return mutex;
}

void Unlock(cv_mutex_t* mutex)
{
    cv_api_t* api = Api();
    if (mutex != nullptr && api != nullptr && api->threading != nullptr &&
        api->threading->UnlockMutex != nullptr)
    {
        api->threading->UnlockMutex(mutex);
    }
}

void ReleaseBitmap(cv_bitmap_t* bitmap)
{
    cv_graphics_api_t* g = menus::Graphics();
    if (bitmap != nullptr && g != nullptr && g->ReleaseBitmap != nullptr)
    {
        g->ReleaseBitmap(bitmap);
    }
}

bool NewsScreenInStack()
{
    return GetScreenManager().IsScreenInStackByName("VexlorNews");
}

// Smoothstep of 0..1.
float Smooth(float x)
{
    return 3.0f * x * x - 2.0f * x * x * x;
}

// The address is built on the main thread: the threads read nothing of the feed but what it hands them.
struct RequestRecord
{
    String address;
};

// Every byte outside the unreserved set is percent-encoded, so that a server-sent value cannot add pairs
// or lines to the request.
String EncodeQueryValue(const char* value)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string encoded;
    for (const char* at = value != nullptr ? value : ""; *at != '\0'; ++at)
    {
        unsigned char c = (unsigned char)*at;
        if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
        {
            encoded += (char)c;
        }
        else
        {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return String(encoded.c_str());
}

void FetchThread(void* argument)
{
    RequestRecord* record = static_cast<RequestRecord*>(argument);
    NewsFeed& feed = NewsFeed::Get();
    String address = record->address;
    delete record;
    DeveloperPrint("Call '%s'", address.CStr());
    cv_api_t* api = Api();
    cv_byte_buffer_t* reply = nullptr;
    int status = 0;
    if (api != nullptr && api->SendHTTPRequest != nullptr)
    {
        status = api->SendHTTPRequest(kMethodGet, address.CStr(), "application/x-www-form-urlencoded",
                                      nullptr, 0, &reply, nullptr);
    }
    feed.ProcessReply(status, reply);
}

void ReportThread(void* argument)
{
    RequestRecord* record = static_cast<RequestRecord*>(argument);
    const String& address = record->address;
    DeveloperPrint("HttpRequest: '%s'", address.CStr());
    cv_api_t* api = Api();
    if (api != nullptr && api->SendHTTPRequest != nullptr)
    {
        api->SendHTTPRequest(kMethodGet, address.CStr(), "application/x-www-form-urlencoded", nullptr, 0,
                             nullptr, nullptr);
    }
    delete record;
}
} // namespace

const char* NewsFeed_ServerAddress()
{
    const char* configured = menus::ProductValue("NEWS_SERVER");
    return configured != nullptr && configured[0] != '\0' ? configured : "http://news.localhost";
}

NewsFeed& NewsFeed::Get()
{
    static NewsFeed feed;
    return feed;
}

bool NewsFeed::ReadAttribute(const char* text, const char* key, String* value)
{
    if (text == nullptr || key == nullptr)
    {
        return false;
    }
    String pattern = String::Format("%s=\"", key);
    const char* found = strstr(text, pattern.CStr());
    if (found == nullptr)
    {
        return false;
    }
    const char* start = found + pattern.Length();
    const char* end = strchr(start, '"');
    int length = end != nullptr ? (int)(end - start) : (int)strlen(start);
    if (length > kMaxAttribute)
    {
        return false;
    }
    if (value != nullptr)
    {
        value->Assign(start, length);
    }
    return true;
}

bool NewsFeed::IsTriggerAllowed(const char* allowedEvents, const char* trigger)
{
    if (allowedEvents == nullptr || strlen(allowedEvents) < 4)
    {
        return true;
    }
    if (trigger == nullptr || trigger[0] == '\0')
    {
        return false;
    }
    size_t length = strlen(trigger);
    auto separator = [](char c) { return c == '\0' || c == ' ' || c == ',' || c == ';'; };
    for (const char* at = strstr(allowedEvents, trigger); at != nullptr; at = strstr(at + 1, trigger))
    {
        bool startOk = at == allowedEvents || separator(at[-1]);
        if (startOk && separator(at[length]))
        {
            return true;
        }
    }
    return false;
}

String NewsFeed::BuildAddress(const char* extraPairs) const
{
    cv_program_t* program = Framework_GetProgram();
    String address = String::Format("%s/?", NewsFeed_ServerAddress());
    if (extraPairs != nullptr && extraPairs[0] != '\0')
    {
        address = String::Format("%s%s&", address.CStr(), extraPairs);
    }
    address =
        String::Format("%sversion=%s&app=%s", address.CStr(), program != nullptr ? program->version : "",
                       program != nullptr ? program->id : "");
    const char* platform = FeatureManager::GetPlatformString();
    String platformText(platform != nullptr ? platform : "");
    const char* slash = strchr(platformText.CStr(), '/');
    String platformId;
    String formFactor;
    if (slash != nullptr)
    {
        platformId.Assign(platformText.CStr(), (int)(slash - platformText.CStr()));
        formFactor.Assign(slash + 1);
    }
    else
    {
        platformId = platformText;
    }
    address = String::Format("%s&platform=%s", address.CStr(), platformId.CStr());
    if (!formFactor.IsEmpty())
    {
        address = String::Format("%s&form_factor=%s", address.CStr(), formFactor.CStr());
    }
    const char* locale = program != nullptr ? program->parameters.locale : nullptr;
    if (locale != nullptr && locale[0] != '\0')
    {
        address = String::Format("%s&locale=%s", address.CStr(), locale);
    }
    if (areaWidth > 0 && areaHeight > 0)
    {
        address = String::Format("%s&area_size=%dx%d", address.CStr(), areaWidth, areaHeight);
    }
    if (extraPairs == nullptr && DeveloperMode() && menus::ProductFeatureExists("TEST_NEWS"))
    {
        address = String::Format("%s&tags=TEST_MODE", address.CStr());
    }
    return address;
}

bool NewsFeed::IsSeen(const char* id) const
{
    for (const String& seen : seenIds)
    {
        if (strcmp(seen.CStr(), id != nullptr ? id : "") == 0)
        {
            return true;
        }
    }
    return false;
}

void NewsFeed::DropItem()
{
    ReleaseBitmap(bitmap);
    bitmap = nullptr;
    item.ready = false;
}

bool NewsFeed::CanFetch()
{
    return initialised && !busy && !item.ready && !NewsScreenInStack();
}

void NewsFeed::FetchIfDue()
{
    cv_api_t* api = Api();
    cv_local_date_time_t now = api != nullptr && api->GetLocalDateTime != nullptr
                                   ? api->GetLocalDateTime()
                                   : cv_local_date_time_t{0, 0};
    auto day = [](uint64_t packed) { return (packed >> 24) & 0xFFu; };
    auto hour = [](uint64_t packed) { return (packed >> 32) & 0xFFu; };
    auto tens = [](uint64_t packed) { return ((packed >> 40) & 0xFFu) / 10u; };
    bool due = DeveloperMode() || day(now.first) != day(lastFetch.first) ||
               hour(now.first) != hour(lastFetch.first) || tens(now.first) != tens(lastFetch.first);
    if (!due || api == nullptr || api->threading == nullptr || api->threading->CreateThread == nullptr)
    {
        return;
    }
    lastFetch = now;
    busy = true;
    item.ready = false;
    RequestRecord* record = new RequestRecord{BuildAddress(nullptr)};
    if (api->threading->CreateThread("Vexlor_news_fetcher", FetchThread, record, 0) == 0)
    {
        // No thread: nothing runs that would clear the flag.
        delete record;
        busy = false;
    }
}

bool NewsFeed::Initialize(int width, int height)
{
    if (initialised)
    {
        return true;
    }
    initialised = true;
    areaWidth = width;
    areaHeight = height;
    LoadSeenIds();
    if (CanFetch())
    {
        FetchIfDue();
    }
    lastFetch = {0, 0};
    return true;
}

void NewsFeed::Update(float dt)
{
    if (!initialised)
    {
        return;
    }
    int64_t before = elapsedMs / 60000;
    elapsedMs += (int64_t)(dt * 1000.0f);
    if (elapsedMs / 60000 != before && CanFetch())
    {
        FetchIfDue();
    }
}

void NewsFeed::OnApplicationActivated()
{
    if (CanFetch())
    {
        FetchIfDue();
    }
}

void NewsFeed::ProcessReply(int status, cv_byte_buffer_t* reply)
{
    cv_mutex_t* mutex = Lock();
    do
    {
        if (status != 200)
        {
            DeveloperPrint("Connection failure (http returns %d)", status);
            break;
        }
        if (reply == nullptr || reply->data == nullptr || reply->size < 1 || reply->size > kMaxReplySize)
        {
            DeveloperPrint("Returned buffer fails sanity check (size %d)",
                           reply != nullptr ? reply->size : 0);
            break;
        }
        String text;
        text.Assign((const char*)reply->data, (int)strnlen((const char*)reply->data, (size_t)reply->size));
        int length = text.Length();
        if (length < 1 || text.CStr()[0] != '{' || text.CStr()[length - 1] != '}')
        {
            LogInfo("Failed {} check ('%s').", text.CStr());
            break;
        }
        NewsItem next;
        if (!ReadAttribute(text.CStr(), "id", &next.id))
        {
            DeveloperPrint("Vexlor News: Missing news id tag.");
            break;
        }
        if (IsSeen(next.id.CStr()))
        {
            break;
        }
        if (next.id.Length() < 2)
        {
            DeveloperPrint("Vexlor News: news id '%s' too short.", next.id.CStr());
            break;
        }
        if (!ReadAttribute(text.CStr(), "image", &next.image))
        {
            DeveloperPrint("Vexlor News: Missing image tag.");
            break;
        }
        ReadAttribute(text.CStr(), "link", &next.link);
        ReadAttribute(text.CStr(), "tags", &next.tags);
        ReadAttribute(text.CStr(), "variant", &next.variant);
        ReadAttribute(text.CStr(), "allowed_events", &next.allowedEvents);
        ReadAttribute(text.CStr(), "skip_text", &next.skipText);
        if (!IsNetworkImageName(next.image.CStr()))
        {
            LogInfo("Vexlor News: image '%s' is not a downloaded picture.", next.image.CStr());
            break;
        }
        cv_graphics_api_t* g = menus::Graphics();
        cv_bitmap_t* picture =
            g != nullptr && g->LoadBitmap != nullptr ? g->LoadBitmap(next.image.CStr(), 4) : nullptr;
        if (picture == nullptr || picture->width < 1 || picture->height < 1 || picture->reference_count < 1)
        {
            LogInfo("Vexlor News: Unable to load received bitmap (%s)",
                    picture != nullptr && picture->name != nullptr ? picture->name : next.image.CStr());
            // A placeholder handed back still holds a reference.
            ReleaseBitmap(picture);
            break;
        }
        if (picture->width > areaWidth || picture->height > areaHeight)
        {
            ReleaseBitmap(picture);
            break;
        }
        item = next;
        bitmap = picture;
        item.ready = true;
    } while (false);
    cv_api_t* api = Api();
    if (reply != nullptr && api != nullptr && api->FreeByteBuffer != nullptr)
    {
        api->FreeByteBuffer(reply);
    }
    busy = false;
    Unlock(mutex);
}

bool NewsFeed::HasPendingItem()
{
    if (!seenLoaded)
    {
        return false;
    }
    cv_mutex_t* mutex = Lock();
    bool pending = item.ready;
    if (pending && IsSeen(item.id.CStr()))
    {
        DropItem();
        pending = false;
    }
    Unlock(mutex);
    return pending && CanShowNews() != 0;
}

void NewsFeed::TryShow(const char* trigger)
{
    if (!initialised || !seenLoaded)
    {
        return;
    }
    cv_mutex_t* mutex = Lock();
    if (!item.ready)
    {
        Unlock(mutex);
        return;
    }
    if (IsSeen(item.id.CStr()))
    {
        DropItem();
        Unlock(mutex);
        return;
    }
    if (CanShowNews() == 0 || NewsScreenInStack() || CanShowNews() == 0 ||
        !IsTriggerAllowed(item.allowedEvents.CStr(), trigger))
    {
        Unlock(mutex);
        return;
    }
    seenIds.Add(item.id);
    Unlock(mutex);
    GetScreenManager().PushScreenByName("VexlorNews", 0);
    SendReport("shown");
    SaveSeenIds();
    mutex = Lock();
    // The screen holds its own reference to the picture now.
    DropItem();
    Unlock(mutex);
}

void NewsFeed::SendReport(const char* event)
{
    if (DeveloperMode() || item.id.Length() < 2)
    {
        return;
    }
    cv_api_t* api = Api();
    if (api == nullptr || api->threading == nullptr || api->threading->CreateThread == nullptr)
    {
        return;
    }
    String pairs =
        String::Format("campaign_id=%s&variant=%s&event=%s", EncodeQueryValue(item.id.CStr()).CStr(),
                       EncodeQueryValue(item.variant.CStr()).CStr(), EncodeQueryValue(event).CStr());
    RequestRecord* record = new RequestRecord{BuildAddress(pairs.CStr())};
    if (api->threading->CreateThread("Vexlor_news_result", ReportThread, record, 0) == 0)
    {
        delete record;
    }
}

void NewsFeed::LoadSeenIds()
{
    seenLoaded = false;
    cv_api_t* api = Api();
    if (DeveloperMode() || api == nullptr || api->file == nullptr || api->file->OpenFile == nullptr)
    {
        seenLoaded = true;
        return;
    }
    cv_file_t* file = api->file->OpenFile(kSeenFile, "rb");
    if (file == nullptr)
    {
        seenLoaded = true;
        return;
    }
    api->file->SeekFile(file, 0, 2);
    uint64_t size = api->file->GetFilePosition(file);
    api->file->SeekFile(file, 0, 0);
    if (size > (uint64_t)kMaxSeenFileSize)
    {
        api->file->CloseFile(file);
        seenLoaded = true;
        return;
    }
    String text;
    if (size > 0)
    {
        char* buffer = new char[size + 1];
        uint64_t read = api->file->ReadFile(buffer, size, file);
        buffer[read] = '\0';
        text.Assign(buffer, (int)strnlen(buffer, (size_t)read));
        delete[] buffer;
    }
    api->file->CloseFile(file);
    size_t headerLength = strlen(kSeenHeader);
    if (strncmp(text.CStr(), kSeenHeader, headerLength) != 0)
    {
        LogInfo("Vexlor news: bad header");
        seenLoaded = true;
        return;
    }
    seenIds.Empty();
    const char* at = text.CStr() + headerLength;
    if (*at != '\0')
    {
        for (int n = 0; n < kMaxReadIds; ++n)
        {
            const char* comma = strchr(at, ',');
            int length = comma != nullptr ? (int)(comma - at) : (int)strlen(at);
            String id;
            if (length <= kMaxSeenId)
            {
                id.Assign(at, length);
            }
            seenIds.Add(id);
            if (comma == nullptr)
            {
                break;
            }
            at = comma + 1;
        }
    }
    seenLoaded = true;
}

void NewsFeed::SaveSeenIds()
{
    cv_api_t* api = Api();
    if (!seenLoaded || api == nullptr || api->file == nullptr || api->file->OpenFile == nullptr)
    {
        return;
    }
    cv_file_t* file = api->file->OpenFile(kSeenFile, "wb");
    if (file == nullptr)
    {
        return;
    }
    while (seenIds.Count() > kMaxSavedIds)
    {
        seenIds.RemoveAt(0);
    }
    String text(kSeenHeader);
    for (int i = 0; i < seenIds.Count(); ++i)
    {
        text = String::Format("%s%s%s", text.CStr(), i > 0 ? "," : "", seenIds[i].CStr());
    }
    api->file->WriteFile(text.CStr(), (uint64_t)text.Length(), file);
    api->file->CloseFile(file);
}

void NewsFeed::Reset()
{
    cv_api_t* api = Api();
    for (int i = 0; i < 500 && busy; ++i)
    {
        if (api != nullptr && api->threading != nullptr && api->threading->SleepMilliseconds != nullptr)
        {
            api->threading->SleepMilliseconds(10);
        }
    }
    // A fetch that outlasted the wait finishes under the lock, before or after this, never during it.
    cv_mutex_t* mutex = Lock();
    DropItem();
    item = NewsItem();
    seenIds.Free();
    initialised = false;
    seenLoaded = false;
    elapsedMs = 0;
    busy = false;
    areaWidth = 0;
    areaHeight = 0;
    lastFetch = {0, 0};
    Unlock(mutex);
}

bool NewsFeed::IsNetworkImageName(const char* name)
{
    // The engine keeps a downloaded picture in cache://; a name that reaches any other file is refused.
    if (name == nullptr)
    {
        return false;
    }
    if (strncmp(name, "http://", 7) == 0)
    {
        return name[7] != '\0';
    }
    if (strncmp(name, "cache://", 8) == 0)
    {
        const char* rest = name + 8;
        return rest[0] != '\0' && strchr(rest, '/') == nullptr && strchr(rest, '\\') == nullptr &&
               strstr(rest, "..") == nullptr;
    }
    return false;
}

bool NewsFeed::IsAllowedLink(const char* link)
{
    if (link == nullptr)
    {
        return false;
    }
    for (const char* scheme : {"http://", "https://", "mailto:"})
    {
        if (strncasecmp(link, scheme, strlen(scheme)) == 0 && link[strlen(scheme)] != '\0')
        {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------
// Screen.

ScreenVexlorNews::ScreenVexlorNews()
{
    SetName("VexlorNews");
}

ScreenVexlorNews::~ScreenVexlorNews()
{
    delete uiSet;
    uiSet = nullptr;
}

bool ScreenVexlorNews::Preload()
{
    if (menus::ProductFeatureExists("NEWS"))
    {
        LoadUISet("ui/");
    }
    return true;
}

void ScreenVexlorNews::OnEnter()
{
    ScreenManager::SetCompVisible(GetComp("Close"), false);
    NewsFeed& feed = NewsFeed::Get();
    cv_mutex_t* mutex = Lock();
    if (feed.item.ready)
    {
        item = feed.item;
        bitmap = feed.bitmap;
        UIComp* image = GetComp("NewsImage");
        if (image != nullptr && image->type == UICOMP_IMAGE && bitmap != nullptr)
        {
            static_cast<UICompImage*>(image)->SetBitmap(bitmap->name);
            image->scale = 1.0f;
            image->UpdateLayout();
            float w = image->width > 0.0f ? image->width : (float)bitmap->width;
            float h = image->height > 0.0f ? image->height : (float)bitmap->height;
            float sx = w > 0.0f ? (float)feed.areaWidth / w : 1.0f;
            float sy = h > 0.0f ? (float)feed.areaHeight / h : 1.0f;
            baseScale = sx < sy ? sx : sy;
        }
        ScreenManager::SetCompText(GetComp("Close"), "%s", item.skipText.CStr());
    }
    else
    {
        item = NewsItem();
    }
    // The image keeps its own reference; the feed's goes when it drops the item.
    bitmap = nullptr;
    Unlock(mutex);
    answered = false;
    timer = 0.0f;
    Animate(0.0f);
}

void ScreenVexlorNews::Update(float dt)
{
    Animate(dt);
}

void ScreenVexlorNews::Animate(float dt)
{
    timer += dt;
    float t = timer;
    UIComp* image = GetComp("NewsImage");
    if (image != nullptr)
    {
        if (t < 1.25f)
        {
            float u = Clamp01(t);
            image->position_offset.x = 1.0f - Smooth(u);
            image->position_offset.y = 0.1f - 0.8f * (1.0f - Smooth(u));
            image->angle.z = Smooth(1.0f - u) * 1.1623892968085046f;
            image->scale = baseScale * (1.0f + Smooth(1.0f - Clamp01(t)));
        }
        else
        {
            float g = Clamp01(2.0f * t - 2.8f);
            image->position_offset.x = 0.0f;
            image->position_offset.y = 0.1f * Smooth(1.0f - g);
            image->angle.z = 0.0f;
            image->scale = baseScale * (1.0f - 0.1f * Smooth(g));
        }
        image->alpha = alpha;
    }
    UIComp* close = GetComp("Close");
    if (close != nullptr)
    {
        close->SetVisibleWithAnimation(t >= 0.95f);
    }
}

bool ScreenVexlorNews::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return true;
    }
    ScreenManager& manager = GetScreenManager();
    if (strcmp(comp->name.CStr(), "NewsImage") == 0)
    {
        if (item.ready && item.link.Length() >= 3)
        {
            if (NewsFeed::IsAllowedLink(item.link.CStr()))
            {
                menus::CallExtension("OpenURL", item.link.CStr());
            }
            else
            {
                LogInfo("Vexlor News: link '%s' is not opened (only http, https and mailto are).",
                        item.link.CStr());
            }
            answered = true;
            manager.PopScreen(this, true);
        }
    }
    else if (strcmp(comp->name.CStr(), "Close") == 0)
    {
        if (!answered)
        {
            // The report names the item shown here, which the feed may have dropped since.
            NewsItem saved = NewsFeed::Get().item;
            NewsFeed::Get().item.id = item.id;
            NewsFeed::Get().item.variant = item.variant;
            NewsFeed::Get().SendReport("skipped");
            NewsFeed::Get().item.id = saved.id;
            NewsFeed::Get().item.variant = saved.variant;
            answered = true;
        }
        manager.PopScreen(this, true);
    }
    return true;
}

ScreenVexlorNews* ScreenVexlorNews_Register()
{
    if (s_screen == nullptr)
    {
        s_screen = new ScreenVexlorNews();
    }
    ScreenManagerServices& screens = ScreenManager_Services();
    screens.tickNews = [](float dt)
    {
        NewsFeed& feed = NewsFeed::Get();
        // The game manager's start of the feed, once the screens (and the screen size) are there.
        if (!feed.initialised && menus::ProductFeatureExists("NEWS") &&
            !menus::ProductFeatureExists("NO_EXTERNAL_LINKS"))
        {
            ScreenManager& manager = GetScreenManager();
            feed.Initialize((int)((float)manager.width * 0.96f), (int)((float)manager.height * 0.8f));
        }
        feed.Update(dt);
    };
    screens.refreshNews = [] { NewsFeed::Get().OnApplicationActivated(); };
    TimelineServices& timeline = Timeline_Services();
    timeline.hasPendingNews = [] { return NewsFeed::Get().HasPendingItem(); };
    timeline.tryShowNews = [](const char* trigger) { NewsFeed::Get().TryShow(trigger); };
    return s_screen;
}

void ScreenVexlorNews_Destroy()
{
    delete s_screen;
    s_screen = nullptr;
}
