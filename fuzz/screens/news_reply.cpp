// Replies of the news server and leaderboard score records: arbitrary bytes as a fetch reply (status 200)
// checked and kept or dropped, the same text as allowed events and a trigger, and as a score record whose
// survival details are decoded and turned into the detail column's texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cv/Bitmap.h"
#include "cv/Memory.h"
#include "framework/FrameworkApi.h"
#include "screens/menus/NewsFeed.h"
#include "screens/menus/ScreenLeaderboards.h"

namespace
{
cv_bitmap_t s_picture = {};
cv_api_t s_api = {};
cv_graphics_api_t s_graphics = {};

void FreeByteBuffer(cv_byte_buffer_t* buffer)
{
    if (buffer != nullptr)
    {
        free(buffer->data);
        free(buffer);
    }
}

cv_bitmap_t* LoadBitmap(const char*, int)
{
    return &s_picture;
}

void ReleaseBitmap(cv_bitmap_t*) {}

void Setup()
{
    static bool done = false;
    if (done)
    {
        return;
    }
    done = true;
    s_picture.name = const_cast<char*>("news.png");
    s_picture.width = 64;
    s_picture.height = 32;
    s_picture.reference_count = 1;
    s_graphics.LoadBitmap = LoadBitmap;
    s_graphics.ReleaseBitmap = ReleaseBitmap;
    s_api.FreeByteBuffer = FreeByteBuffer;
    s_api.graphics = &s_graphics;
    Framework_SetEngineApi(&s_api);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup();
    NewsFeed& feed = NewsFeed::Get();
    feed.areaWidth = 100;
    feed.areaHeight = 100;
    cv_byte_buffer_t* reply = static_cast<cv_byte_buffer_t*>(calloc(1, sizeof(cv_byte_buffer_t)));
    reply->data = static_cast<uint8_t*>(malloc(size > 0 ? size : 1));
    memcpy(reply->data, data, size);
    reply->size = (int32_t)size;
    reply->capacity = (int32_t)size;
    feed.ProcessReply(200, reply);
    feed.DropItem();

    char* text = static_cast<char*>(malloc(size + 1));
    memcpy(text, data, size);
    text[size] = '\0';
    const char* half = text + strlen(text) / 2;
    NewsFeed::IsTriggerAllowed(text, half);
    String value;
    NewsFeed::ReadAttribute(text, "id", &value);
    free(text);

    cv_leaderboard_score_t record;
    memset(&record, 0, sizeof(record));
    memcpy(&record, data, size < sizeof(record) ? size : sizeof(record));
    SurvivalScoreDetails details;
    details.Decode(&record);
    // The record's data as it stands, whatever its check says.
    for (int view = 0; view < 3; ++view)
    {
        String texts[3];
        SurvivalLeaderboardsScoreRenderer::DetailTexts(view, details, texts);
    }
    return 0;
}
