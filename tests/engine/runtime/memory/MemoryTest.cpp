/*
 * Exercises the core's owned buffers, string lists, text replacement, system information text and
 * clocks against fixed expected values. Whatever the memory tests obtain they hand back to the
 * matching free call, and those free calls must also accept null. The millisecond clock test swaps
 * the source of wall time for a fake held in a global, installs it before the clocks are
 * initialised and removes it before comparing with real time. The date test pins the time zone to
 * UTC so that every packed field has a known value.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "cv/Array.h"
#include "cv/Clock.h"
#include "cv/Memory.h"
#include "cv/String.h"

TEST(Memory, ByteBuffersOwnExactlyTheirSize)
{
    struct Case
    {
        int size;
        bool hasData;
    };
    for (const Case& c : {Case{16, true}, Case{1, true}, Case{0, false}, Case{-5, false}})
    {
        SCOPED_TRACE(c.size);
        cv_byte_buffer_t* buffer = CV_Core_CreateByteBuffer(c.size);
        // Zero and negative sizes still give a buffer object, only an empty one: for -5 the data
        // is null and both size and capacity are 0. It has to be freed like the others.
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->data != nullptr, c.hasData);
        EXPECT_EQ(buffer->size, c.hasData ? c.size : 0);
        EXPECT_EQ(buffer->capacity, buffer->size);
        EXPECT_EQ(buffer->reserved, 0);
        if (c.hasData)
        {
            // Writing all c.size bytes lets a memory checker catch an allocation shorter than the
            // size it reports.
            memset(buffer->data, 0xAB, static_cast<size_t>(c.size));
        }
        CV_Core_FreeByteBuffer(buffer);
    }
    CV_Core_FreeByteBuffer(nullptr);

    void* block = CV_Core_Allocate(64);
    ASSERT_NE(block, nullptr);
    CV_Core_Free(block);
    CV_Core_Free(nullptr);
}

TEST(Memory, StringListsCopyTheirTexts)
{
    Array<String> texts;
    texts.Add(String("res://a.xml"));
    texts.Add(String("res://b.xml"));
    cv_string_list_t* list = CVI_CreateStringListFromArray(texts);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 2);
    EXPECT_STREQ(list->items[1], "res://b.xml");
    // Differing addresses show that the list holds its own copy and does not point into texts.
    EXPECT_NE(list->items[0], texts[0].CStr());
    EXPECT_TRUE(CVI_AppendToStringList(list, "res://c.xml"));
    EXPECT_EQ(list->count, 3);
    EXPECT_STREQ(list->items[2], "res://c.xml");
    CV_Core_FreeStringList(list);

    cv_string_list_t* empty = CVI_CreateStringListFromArray(Array<String>());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->count, 0);
    EXPECT_EQ(empty->items, nullptr);
    // A null text is refused with false, here on a list whose items pointer is itself null.
    EXPECT_FALSE(CVI_AppendToStringList(empty, nullptr));
    CV_Core_FreeStringList(empty);
    CV_Core_FreeStringList(nullptr);
}

TEST(Memory, StringReplaceAllStaysInsideTheDestination)
{
    struct Case
    {
        const char* source;
        const char* pattern;
        const char* replacement;
        int size;
        const char* expected;
    };
    const Case cases[] = {
        // Shrinking replacements in a destination of exactly source length + 1 replace every occurrence.
        {"a&quot;b&quot;c&amp;", "&quot;", "\"", 21, "a\"b\"c&amp;"},
        {"x&amp;y&amp;z", "&amp;", "&", 14, "x&y&z"},
        // Growing ones replace only as long as the result, terminator included, fits.
        {"a_b_c", "_", "--", 7, "a--b_c"},
        {"a_b_c", "_", "--", 8, "a--b--c"},
        {"a_b", "_", "--", 4, "a_b"},
        // A replacement that holds the pattern is not searched again.
        {"aa", "a", "aa", 10, "aaaa"},
        {"abc", "", "x", 10, "abc"},
        // A source that does not fit leaves the destination untouched.
        {"abcdef", "b", "", 6, "untouched"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        char destination[32];
        memset(destination, 'Z', sizeof(destination));
        // The marker takes 9 characters and a terminator, so the bytes from 10 on still hold 'Z'
        // before the call.
        strcpy(destination, "untouched");
        char* result = StringReplaceAll(c.source, c.pattern, c.replacement, destination, c.size);
        EXPECT_EQ(result, destination);
        EXPECT_STREQ(destination, c.expected);
        EXPECT_LT(strlen(destination), static_cast<size_t>(std::max(c.size, 10)));
        // The guarded tail starts at the larger of size and 10. With size 21, bytes 21 to 31 must
        // still be 'Z'; with size 4 the check starts at 10, because the marker itself filled bytes
        // 4 to 9.
        for (size_t i = static_cast<size_t>(std::max(c.size, 10)); i < sizeof(destination); ++i)
        {
            EXPECT_EQ(destination[i], 'Z') << "written past the destination at " << i;
        }
    }
    char buffer[8];
    EXPECT_EQ(StringReplaceAll(nullptr, "a", "b", buffer, 8), nullptr);
    EXPECT_EQ(StringReplaceAll("a", "a", "b", nullptr, 8), nullptr);
    EXPECT_EQ(StringReplaceAll("a", "a", "b", buffer, 0), nullptr);

    // Source and destination may be the same text.
    char same[16] = "1&amp;2";
    StringReplaceAll(same, "&amp;", "&", same, sizeof(same));
    EXPECT_STREQ(same, "1&2");
}

TEST(Memory, ConcatenationAndSystemInfo)
{
    EXPECT_STREQ(ConcatCStringAndString("res://", String("data/a.xml")).CStr(), "res://data/a.xml");
    EXPECT_STREQ(ConcatCStringAndString("alone", String()).CStr(), "alone");

    CVI_SetSystemInfoString(nullptr);
    EXPECT_EQ(CV_Core_GetSystemInfoString(), nullptr);
    std::string lines = "CPU: test\nGPU: llvmpipe";
    CVI_SetSystemInfoString(lines.c_str());
    // Changing the caller's text after the call shows that the setter took a copy.
    lines[0] = 'X';
    EXPECT_STREQ(CV_Core_GetSystemInfoString(), "CPU: test\nGPU: llvmpipe");
    CVI_SetSystemInfoString(nullptr);
    int value = 5;
    EXPECT_EQ(CV_Core_Reserved33(&value), &value);
}

namespace
{
// Wall time in seconds. It is global because the clock hook is a plain function without a context
// argument.
double g_fakeWallClock = 0.0;
double FakeWallClock()
{
    return g_fakeWallClock;
}
} // namespace

TEST(Clock, MillisecondClockNeverRunsBackwards)
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    // Starting 10 seconds ahead keeps the fake time later than the real time just read.
    g_fakeWallClock = static_cast<double>(now.tv_sec) + 10.0;
    CVI_SetWallClock(FakeWallClock);
    CVI_InitClocks();
    uint32_t start = CV_Core_GetTime();

    g_fakeWallClock += 2.5;
    uint32_t later = CV_Core_GetTime();
    // Unsigned subtraction gives the right distance even if the 32-bit counter wraps between the
    // two readings; the tolerance of 1 ms absorbs rounding.
    EXPECT_NEAR(static_cast<double>(later - start), 2500.0, 1.0);

    g_fakeWallClock -= 3600.0; // the system clock is set back an hour
    EXPECT_EQ(CV_Core_GetTime(), later);
    // This undoes the hour and adds one second, so the fake stands 1 s past its highest earlier
    // value and the counter moves on by about 1000 ms.
    g_fakeWallClock += 3600.0 + 1.0;
    EXPECT_NEAR(static_cast<double>(CV_Core_GetTime() - later), 1000.0, 1.0);
    CVI_SetWallClock(nullptr);

    int64_t ticks = CV_Core_GetTicks();
    EXPECT_GE(ticks, 0);
    EXPECT_GE(CV_Core_GetTicks(), ticks);
    EXPECT_NEAR(static_cast<double>(CV_Core_GetTimeSecondsElapsedSinceEpoch()),
                static_cast<double>(time(nullptr)), 2.0);
}

TEST(Clock, PackedLocalDateTime)
{
    setenv("TZ", "UTC", 1);
    // localtime_r need not look at TZ by itself, so the new zone is loaded explicitly.
    tzset();
    const int64_t lastSecondsOf2021 = 1640995198; // 2021-12-31 23:59:58 UTC, a Friday
    uint64_t first = CV_Core_ConvertTimestampToLocalDateTime(lastSecondsOf2021);
    // The fields are packed from the low end: 16 bits of year, then 8 bits each for month, day,
    // hour, minute and second. The month counts from 1, unlike tm_mon, so December reads 12.
    EXPECT_EQ(first & 0xFFFF, 2021u);
    EXPECT_EQ((first >> 16) & 0xFF, 12u);
    EXPECT_EQ((first >> 24) & 0xFF, 31u);
    EXPECT_EQ((first >> 32) & 0xFF, 23u);
    EXPECT_EQ((first >> 40) & 0xFF, 59u);
    EXPECT_EQ((first >> 48) & 0xFF, 58u);
    EXPECT_EQ(first >> 56, 0u);

    time_t moment = static_cast<time_t>(lastSecondsOf2021);
    struct tm local;
    ASSERT_NE(localtime_r(&moment, &local), nullptr);
    cv_local_date_time_t packed = CVI_PackLocalDateTime(local);
    EXPECT_EQ(packed.first, first);
    // The weekday counts from Sunday as 0, which makes Friday 5. The day of the year counts from
    // 0, so the last day of a 365-day year is 364.
    EXPECT_EQ(packed.second & 0xFFFFFFFFu, 5u);
    EXPECT_EQ((packed.second >> 32) & 0xFFFF, 364u);
    EXPECT_EQ(packed.second >> 48, 0u);

    cv_local_date_time_t now = CV_Core_GetLocalDateTime();
    EXPECT_GE(now.first & 0xFFFF, 2021u);
}
