// The news feed: one announcement at a time from the maker's news server, fetched on a worker thread, shown
// at a timeline transition on "VexlorNews" when the item allows that moment, and remembered by id in
// "user://Vexlor-news.txt" so that it never shows twice.
#pragma once

#include <atomic>
#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "cv/cv_api.h"
#include "framework/screens/Screen.h"

struct NewsItem
{
    bool ready = false;
    String id;
    String image;
    String link;
    String variant;
    String tags;
    String allowedEvents;
    String skipText;
};

class NewsFeed
{
  public:
    static constexpr int kMaxReplySize = 8191;
    static constexpr int kMaxSavedIds = 8;
    static constexpr int kMaxReadIds = 102;
    static constexpr int kMaxSeenFileSize = 1048576;

    static NewsFeed& Get();

    bool Initialize(int areaWidth, int areaHeight);
    void Update(float dt);
    void OnApplicationActivated();
    bool HasPendingItem();
    void TryShow(const char* trigger);
    void SendReport(const char* event);
    void LoadSeenIds();
    void SaveSeenIds();

    // The fetch's work after the request: checks the reply and keeps the item (under the feed's lock).
    void ProcessReply(int status, cv_byte_buffer_t* reply);
    // The value of key="..." in the reply text; false when absent or longer than 1022 characters.
    static bool ReadAttribute(const char* text, const char* key, String* value);
    // True when the trigger stands in the allowed events as a whole word (or the list is under 4 characters).
    static bool IsTriggerAllowed(const char* allowedEvents, const char* trigger);
    // The request address with the shared query pairs ("" before them when there are no extra pairs).
    String BuildAddress(const char* extraPairs) const;
    bool IsSeen(const char* id) const;
    // An http:// name (the engine downloads it into cache://) or a plain cache:// file name.
    static bool IsNetworkImageName(const char* name);
    // Links open only with the schemes http, https and mailto.
    static bool IsAllowedLink(const char* link);
    // Drops the pending item and its picture.
    void DropItem();
    // Back to the zeroed state (tests, shutdown); waits for a running fetch first.
    void Reset();

    bool initialised = false;
    bool seenLoaded = false;
    int64_t elapsedMs = 0;
    Array<String> seenIds;
    NewsItem item;
    cv_bitmap_t* bitmap = nullptr;
    // Set on the main thread before a fetch starts, cleared by the fetch thread.
    std::atomic<bool> busy{false};
    int areaWidth = 0;
    int areaHeight = 0;
    cv_local_date_time_t lastFetch = {0, 0};

  private:
    void FetchIfDue();
    bool CanFetch();
};

class ScreenVexlorNews : public Screen
{
  public:
    ScreenVexlorNews();
    ~ScreenVexlorNews() override;
    bool Preload() override;
    void Update(float dt) override;
    void OnEnter() override;
    void OnLeave() override {}
    bool OnClick(UIComp* comp) override;
    bool OnInputEvent(cv_event_t*) override { return true; }

    void Animate(float dt);

    NewsItem item;
    cv_bitmap_t* bitmap = nullptr;
    bool answered = false;
    float baseScale = 1.0f;
    float timer = 0.0f;
};

ScreenVexlorNews* ScreenVexlorNews_Register();
void ScreenVexlorNews_Destroy();
// The news server of this build; the product value "NEWS_SERVER" overrides it.
const char* NewsFeed_ServerAddress();
