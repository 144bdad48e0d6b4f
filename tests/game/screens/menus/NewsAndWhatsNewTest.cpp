// The news feed (replies checked, the seen ids kept, items shown once at an allowed trigger, a failing fetch
// leaving the feed idle) and the what's-new list.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "../MenuTestSupport.h"
#include "cv/Bitmap.h"
#include "cv/Memory.h"
#include "framework/Timeline.h"
#include "screens/menus/NewsFeed.h"
#include "screens/menus/ScreenWhatsNew.h"
#include "ui/UICompTextbox.h"

using namespace menutest;

namespace
{
// What the fake platform hands out and what it was asked, reached through N() because the lambdas
// in SetUp capture nothing. The sending fake always fails, so replies take another way in: a test
// passes a buffer from Reply to ProcessReply, then checks the item, shows it through TryShow or
// the news screen, and reads the reports back with Requests. Reports are sent from the feed's own
// threads, so the list of requests is read and written under the mutex.
struct NewsState
{
    int status = 200;
    std::string reply;
    // Written by the feed's threads.
    std::vector<std::string> requests;
    std::mutex requestsMutex;
    // The picture is static and never freed, so releases are only counted.
    int releases = 0;
    cv_bitmap_t picture = {};
    bool pictureLoads = true;
};

NewsState& N()
{
    // The mutex makes the struct impossible to assign, so SetUp resets it field by field instead
    // of replacing it as a whole.
    static NewsState state;
    return state;
}

class NewsFeedTest : public MenuFixture
{
  protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        {
            std::lock_guard<std::mutex> lock(N().requestsMutex);
            N().requests.clear();
        }
        N().status = 200;
        N().reply.clear();
        N().releases = 0;
        N().picture = {};
        N().pictureLoads = true;
        N().picture.name = const_cast<char*>("news/picture.png");
        N().picture.width = 200;
        N().picture.height = 100;
        N().picture.reference_count = 1;
        api.IsDeveloperModeEnabled = [] { return false; };
        // Logs the address and fails with -1 and no buffer, so a fetch started by the feed itself
        // brings no item.
        api.SendHTTPRequest = [](int, const char* url, const char*, const void*, int,
                                 cv_byte_buffer_t** response, volatile int*) -> int
        {
            std::lock_guard<std::mutex> lock(N().requestsMutex);
            N().requests.push_back(url);
            if (response != nullptr)
            {
                *response = nullptr;
            }
            return -1;
        };
        // Whatever the name, the same picture comes back. Its width and height decide whether it
        // fits the area.
        graphics.LoadBitmap = [](const char*, int) -> cv_bitmap_t*
        { return N().pictureLoads ? &N().picture : nullptr; };
        graphics.ReleaseBitmap = [](cv_bitmap_t*) { N().releases++; };
        // Comes first, since it would undo the fields set below. Setting them by hand lets a test
        // use the feed without Initialize, which sends a request of its own.
        NewsFeed::Get().Reset();
        feed().areaWidth = 768;
        feed().areaHeight = 480;
        feed().seenLoaded = true;
        feed().initialised = true;
    }

    void TearDown() override
    {
        NewsFeed::Get().Reset();
        MenuFixture::TearDown();
    }

    static NewsFeed& feed() { return NewsFeed::Get(); }

    // The requests sent so far, once `count` of them have been (or two seconds passed).
    static std::vector<std::string> Requests(size_t count = 0)
    {
        // 400 rounds of 5 ms make the two seconds. A count of 0 returns at once. After the time
        // limit the result can be shorter than asked for, so callers check its size before
        // indexing.
        for (int i = 0; i < 400; ++i)
        {
            {
                // The lock is released before the sleep; held through it, it would keep the
                // sending thread from adding its request.
                std::lock_guard<std::mutex> lock(N().requestsMutex);
                if (N().requests.size() >= count)
                {
                    return N().requests;
                }
            }
            CV_Threading_SleepMilliseconds(5);
        }
        std::lock_guard<std::mutex> lock(N().requestsMutex);
        return N().requests;
    }

    // A reply buffer the feed frees.
    static cv_byte_buffer_t* Reply(const std::string& text, int size = -1)
    {
        cv_byte_buffer_t* buffer = CV_Core_CreateByteBuffer(size < 0 ? (int)text.size() : size);
        // The filler leaves no terminating zero after the text, so the feed has to go by the
        // buffer's size. A size larger than the text gives a long reply with a valid beginning.
        memset(buffer->data, 'x', (size_t)buffer->capacity);
        memcpy(buffer->data, text.data(),
               text.size() < (size_t)buffer->capacity ? text.size() : buffer->capacity);
        buffer->size = size < 0 ? (int)text.size() : size;
        return buffer;
    }

    std::string SeenFile()
    {
        // A missing file reads as an empty string.
        std::ifstream in(directory + "/user/Vexlor-news.txt");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    void WriteSeenFile(const std::string& text)
    {
        std::ofstream out(directory + "/user/Vexlor-news.txt", std::ios::binary);
        out << text;
    }
};

TEST_F(NewsFeedTest, RepliesAreCheckedBeforeAnItemIsKept)
{
    feed().seenIds.Add(String("old1"));
    const std::string good = "{id=\"spring\" image=\"http://n/p.png\" link=\"http://x\" skip_text=\"Later\"}";
    struct Case
    {
        int status;
        std::string text;
        int size;
        bool kept;
    };
    // Only the last reply is good. The others fail in turn by status, no attributes, no id, an id
    // already seen, a one-character id, no image, no opening brace, and a size of 8192 bytes.
    const Case cases[] = {
        {404, good, -1, false},
        {200, "{}", -1, false},
        {200, "{image=\"http://n/a.png\"}", -1, false},
        {200, "{id=\"old1\" image=\"http://n/a.png\"}", -1, false},
        {200, "{id=\"a\" image=\"http://n/a.png\"}", -1, false},
        {200, "{id=\"spring\"}", -1, false},
        {200, "id=\"spring\" image=\"http://n/a.png\"", -1, false},
        {200, good, 8192, false},
        {200, good, -1, true},
    };
    for (const Case& c : cases)
    {
        feed().DropItem();
        // Puts the feed in the state of a running fetch. Each outcome, refusals included, has to
        // clear the flag.
        feed().busy = true;
        feed().ProcessReply(c.status, Reply(c.text, c.size));
        EXPECT_EQ(feed().item.ready, c.kept) << c.text << " " << c.status << " " << c.size;
        EXPECT_FALSE(feed().busy);
    }
    EXPECT_EQ(feed().item.id, String("spring"));
    EXPECT_EQ(feed().item.skipText, String("Later"));
    EXPECT_EQ(feed().bitmap, &N().picture);

    // A picture larger than the area, or one that does not load, drops the item.
    feed().DropItem();
    // One pixel wider than the area of 768.
    N().picture.width = 769;
    feed().ProcessReply(200, Reply(good));
    EXPECT_FALSE(feed().item.ready);
    N().pictureLoads = false;
    feed().ProcessReply(200, Reply(good));
    EXPECT_FALSE(feed().item.ready);
    // A failed request hands back no buffer at all.
    feed().ProcessReply(-1, nullptr);
    EXPECT_FALSE(feed().item.ready);
}

TEST_F(NewsFeedTest, AttributesAreReadUpToTheirQuote)
{
    String value;
    EXPECT_TRUE(NewsFeed::ReadAttribute("{id=\"abc\" xid=\"q\"}", "id", &value));
    EXPECT_EQ(value, String("abc"));
    // A longer key ending in the same letters matches as well.
    EXPECT_TRUE(NewsFeed::ReadAttribute("{campaign_id=\"c1\" id=\"abc\"}", "id", &value));
    EXPECT_EQ(value, String("c1"));
    // Without a closing quote the value runs to the end of the text.
    EXPECT_TRUE(NewsFeed::ReadAttribute("{link=\"open", "link", &value));
    EXPECT_EQ(value, String("open"));
    // A value of 1023 characters is refused, not cut.
    std::string longValue = "{id=\"" + std::string(1023, 'a') + "\"}";
    EXPECT_FALSE(NewsFeed::ReadAttribute(longValue.c_str(), "id", &value));
    EXPECT_FALSE(NewsFeed::ReadAttribute("{}", "id", &value));
}

TEST_F(NewsFeedTest, TriggersMustStandAsWholeWords)
{
    // Comma, semicolon and space separate the words, and part of a word at either end does not
    // match. An empty list allows each trigger, and the list "abc" lets an unrelated one through
    // as well. An empty or null trigger fails against a real list.
    const struct
    {
        const char* allowed;
        const char* trigger;
        bool shown;
    } cases[] = {
        {"Before_Map,Before_Menu", "Before_Map", true},
        {"Before_Map,Before_Menu", "Before_Menu", true},
        {"Before_Map,Before_Menu", "Before_Ma", false},
        {"Before_Map,Before_Menu", "efore_Map", false},
        {"Before_Map;x Before_Menu", "x", true},
        {"abc", "anything", true},
        {"", "Before_Map", true},
        {"Before_Map", "", false},
        {"Before_Map", nullptr, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(NewsFeed::IsTriggerAllowed(c.allowed, c.trigger), c.shown)
            << c.allowed << " / " << (c.trigger != nullptr ? c.trigger : "null");
    }
}

TEST_F(NewsFeedTest, TheSeenIdsFileIsReadAndKeepsTheLastEight)
{
    WriteSeenFile("OLD_NEWS=a1,b2,");
    feed().LoadSeenIds();
    ASSERT_EQ(feed().seenIds.Count(), 3);
    // The comma at the end of the file yields an empty third id.
    EXPECT_EQ(feed().seenIds[2], String(""));
    EXPECT_TRUE(feed().seenLoaded);

    // A file that does not begin with the expected key adds nothing and removes nothing: the three
    // ids and "kept" make 4. It still counts as loaded.
    WriteSeenFile("NEWS=a1");
    feed().seenIds.Add(String("kept"));
    feed().LoadSeenIds();
    EXPECT_TRUE(feed().seenLoaded);
    EXPECT_EQ(feed().seenIds.Count(), 4);

    feed().seenIds.Free();
    for (int i = 0; i < 10; ++i)
    {
        feed().seenIds.Add(String::Format("id%d", i));
    }
    feed().SaveSeenIds();
    // Ten ids go in, and the two oldest, id0 and id1, fall out.
    EXPECT_EQ(SeenFile(), "OLD_NEWS=id2,id3,id4,id5,id6,id7,id8,id9");
    // A valid file replaces the ids in memory: the ten become the eight stored ones.
    feed().LoadSeenIds();
    EXPECT_EQ(feed().seenIds.Count(), 8);
}

TEST_F(NewsFeedTest, AnItemIsShownOnceAtAnAllowedTrigger)
{
    // Puts a logging screen in the place of the news screen, so showing an item only has to reach
    // the stack.
    sctest::LogScreen* news = StandIn("VexlorNews");
    feed().ProcessReply(
        200, Reply("{id=\"spring\" image=\"http://n/p.png\" variant=\"b\" allowed_events=\"Before_Map\"}"));
    ASSERT_TRUE(feed().HasPendingItem());
    // A trigger that is not allowed leaves the item ready for a later one.
    feed().TryShow("Before_Menu");
    EXPECT_FALSE(Manager().IsScreenInStack(news));
    EXPECT_TRUE(feed().item.ready);
    feed().TryShow("Before_Map");
    EXPECT_TRUE(Manager().IsScreenInStack(news));
    EXPECT_FALSE(feed().item.ready);
    // Showing the item stores its id at once, which is what makes the second fetch below count as
    // seen.
    EXPECT_EQ(SeenFile(), "OLD_NEWS=spring");
    EXPECT_EQ(N().releases, 1);

    // The same item fetched again is dropped without a trace.
    Manager().ResetState();
    feed().ProcessReply(200, Reply("{id=\"spring\" image=\"http://n/p.png\"}"));
    EXPECT_FALSE(feed().HasPendingItem());
    feed().TryShow("Before_Map");
    EXPECT_FALSE(Manager().IsScreenInStack(news));
    // The report went out on its own thread.
    std::vector<std::string> requests = Requests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("/?campaign_id=spring&variant=b&event=shown&version="), std::string::npos)
        << requests[0];
    EXPECT_NE(requests[0].find("&area_size=768x480"), std::string::npos);
}

TEST_F(NewsFeedTest, AFailingFetchLeavesTheFeedIdle)
{
    // Removes the state SetUp made by hand, so that Initialize starts its first fetch.
    NewsFeed::Get().Reset();
    feed().Initialize(768, 480);
    // The fetch ends on another thread, so the test waits up to two seconds for the flag to clear.
    for (int i = 0; i < 400 && feed().busy; ++i)
    {
        CV_Threading_SleepMilliseconds(5);
    }
    EXPECT_FALSE(feed().busy);
    EXPECT_FALSE(feed().item.ready);
    std::vector<std::string> requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    // rfind with position 0 finds the text only at the very start, so this is a test for the
    // prefix.
    EXPECT_EQ(requests[0].rfind("http://news.localhost/?version=", 0), 0u) << requests[0];
    EXPECT_FALSE(feed().HasPendingItem());
    // Within the same ten minutes of the clock the per-minute check fetches at most once more.
    feed().Update(61.0f);
    for (int i = 0; i < 400 && feed().busy; ++i)
    {
        CV_Threading_SleepMilliseconds(5);
    }
    feed().Update(61.0f);
    for (int i = 0; i < 400 && feed().busy; ++i)
    {
        CV_Threading_SleepMilliseconds(5);
    }
    // A range because the feed goes by the real clock. The first fetch and one from the two
    // updates make 2, and a ten-minute mark passing in between can add a third.
    EXPECT_LE(Requests().size(), 3u);
    EXPECT_GE(Requests().size(), 2u);
}

TEST_F(NewsFeedTest, TheNewsScreenReportsASkipOnce)
{
    // Copied before the registration changes the hooks, and put back at the end.
    TimelineServices savedTimeline = Timeline_Services();
    ScreenVexlorNews* screen = ScreenVexlorNews_Register();
    screen->preloaded = true;
    screen->uiSet = new UISet("ui/VexlorNews.xml");
    screen->uiSet->screen = screen;
    AddComp(screen, "NewsImage", UICOMP_IMAGE);
    UIComp* close = AddComp(screen, "Close", UICOMP_BUTTON);
    feed().ProcessReply(200,
                        Reply("{id=\"spring\" image=\"http://n/p.png\" link=\"ab\" skip_text=\"Later\"}"));
    // Entering gives the screen its own item, and Close starts hidden.
    screen->OnEnter();
    EXPECT_TRUE(screen->item.ready);
    EXPECT_FALSE(close->visible);
    // A link of two characters opens nothing.
    UIComp* image = screen->GetComp("NewsImage");
    screen->OnClick(image);
    // The ignored tap leaves the screen unanswered, so the skip below can still be reported.
    EXPECT_FALSE(screen->answered);
    screen->Update(1.0f);
    EXPECT_FLOAT_EQ(image->position_offset.x, 0.0f);
    screen->OnClick(close);
    screen->OnClick(close);
    Requests(1);
    // A wrong second report would come from another thread, so it gets 20 ms to arrive before the
    // requests are counted.
    CV_Threading_SleepMilliseconds(20);
    std::vector<std::string> requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("event=skipped"), std::string::npos);
    Manager().ResetState();
    ScreenVexlorNews_Destroy();
    // Registration fills the timeline's news hooks.
    Timeline_Services() = savedTimeline;
}

// A server-sent id or variant cannot add pairs or lines to the report: both are percent-encoded.
TEST_F(NewsFeedTest, ReportValuesAreEncoded)
{
    // Each reserved character becomes its code: "&" is %26, "=" is %3D, the line break is %0D%0A
    // and a space is %20. The percent sign turns into %25, so it cannot be taken for the start of
    // another code.
    feed().ProcessReply(200, Reply("{id=\"a&b=c\r\nX: y\" image=\"http://n/p.png\" variant=\"v 1%\"}"));
    ASSERT_TRUE(feed().item.ready);
    feed().SendReport("shown");
    std::vector<std::string> requests = Requests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("/?campaign_id=a%26b%3Dc%0D%0AX%3A%20y&variant=v%201%25&event=shown&version="),
              std::string::npos)
        << requests[0];
}

// The picture of an item may only be a downloaded one; other names (the game's or the player's files) drop
// the item.
TEST_F(NewsFeedTest, OnlyDownloadedPicturesAreLoaded)
{
    // A cache name has to be a bare file name: "news_p.png" passes, while a folder or ".." in it
    // does not. A network address needs something after its scheme.
    const struct
    {
        const char* image;
        bool kept;
    } cases[] = {
        {"http://news.example/p.png", true},
        {"cache://news_p.png", true},
        {"res://ui/title.png", false},
        {"user://profiles/0.xml", false},
        {"cache://../user/0.xml", false},
        {"cache://sub/p.png", false},
        {"/etc/passwd", false},
        {"p.png", false},
        {"http://", false},
    };
    for (const auto& c : cases)
    {
        feed().DropItem();
        std::string reply = std::string("{id=\"spring\" image=\"") + c.image + "\"}";
        feed().ProcessReply(200, Reply(reply));
        // The item and the name check are compared with the same expectation, so a reply cannot
        // get round the check.
        EXPECT_EQ(feed().item.ready, c.kept) << c.image;
        EXPECT_EQ(NewsFeed::IsNetworkImageName(c.image), c.kept) << c.image;
    }
}

TEST_F(NewsFeedTest, LinksOpenOnlyThroughTheAllowedSchemes)
{
    // Capital letters in the scheme make no difference, and a scheme with nothing after it is
    // refused.
    const struct
    {
        const char* link;
        bool opens;
    } cases[] = {
        {"http://example.com/a", true},
        {"https://example.com/a", true},
        {"HTTPS://example.com", true},
        {"mailto:news@example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"res://ui/x.png", false},
        {"https://", false},
        {"ftp://x", false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(NewsFeed::IsAllowedLink(c.link), c.opens) << c.link;
    }
}

// Tapping the picture opens its link only through the allowed schemes; any other link is not opened.
TEST_F(NewsFeedTest, TheNewsScreenOpensOnlyAllowedLinks)
{
    TimelineServices savedTimeline = Timeline_Services();
    ScreenVexlorNews* screen = ScreenVexlorNews_Register();
    screen->preloaded = true;
    screen->uiSet = new UISet("ui/VexlorNews.xml");
    screen->uiSet->screen = screen;
    UIComp* image = AddComp(screen, "NewsImage", UICOMP_IMAGE);
    AddComp(screen, "Close", UICOMP_BUTTON);
    const struct
    {
        const char* link;
        bool opened;
    } cases[] = {{"https://news.example/a", true}, {"file:///etc/passwd", false}, {"res://x.png", false}};
    for (const auto& c : cases)
    {
        // The item of the previous case is dropped, so ready below can only come from this reply.
        feed().DropItem();
        feed().ProcessReply(
            200, Reply(std::string("{id=\"spring\" image=\"http://n/p.png\" link=\"") + c.link + "\"}"));
        screen->OnEnter();
        ASSERT_TRUE(screen->item.ready) << c.link;
        screen->OnClick(image);
        // The tap counts as an answer even when the link is refused, unlike the two-character link
        // in the skip test.
        EXPECT_TRUE(screen->answered) << c.link;
        // The links differ from case to case, so an entry logged by an earlier one cannot match.
        EXPECT_EQ(HasEvent(std::string("extension OpenURL ") + c.link), c.opened) << c.link;
        Manager().ResetState();
    }
    ScreenVexlorNews_Destroy();
    Timeline_Services() = savedTimeline;
}

// ---------------------------------------------------------------------------------------------------------
// What's new.

TEST(WhatsNewHeadingTest, VersionIdsBecomeDottedNumbers)
{
    // A heading has three numbers: missing, empty or non-numeric parts become 0, and parts after
    // the third are dropped. An id without an underscore stays as it is.
    const std::pair<const char*, const char*> cases[] = {{"2_0", "2.0.0"},
                                                         {"10_1_3_beta", "10.1.3"},
                                                         {"release", "release"},
                                                         {"1__5", "1.0.5"},
                                                         {"x_y", "0.0.0"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(ScreenWhatsNew::HeadingOf(c.first), String(c.second)) << c.first;
    }
    EXPECT_EQ(ScreenWhatsNew::HeadingOf(nullptr), String(""));
}

class ScreenWhatsNewTest : public MenuFixture
{
};

TEST_F(ScreenWhatsNewTest, VersionsListTheirItemsWithSeparatorsBetween)
{
    {
        // The block closes the stream, so the whole file is on disk before the screen reads it.
        std::ofstream out(directory + "/bundle/whatsnew.xml");
        out << "<?xml version=\"1.0\"?>\n<root>\n<array id=\"1_2_0\">\n<node text=\"Mechs\"/>\n"
               "<node text=\"Quests\"/>\n</array>\n<array id=\"1_1\">\n<node text=\"Perks\"/>\n"
               "<node text=\"Maps\"/>\n</array>\n</root>\n";
    }
    ScreenWhatsNew* screen = ScreenWhatsNew_Register();
    screen->preloaded = true;
    screen->uiSet = new UISet("ui/WhatsNew.xml");
    screen->uiSet->screen = screen;
    AddComp(screen, "tf", UICOMP_TOUCHFIELD);
    Manager().PushScreen(screen, 0);
    screen->BuildList();
    std::vector<std::string> kinds;
    for (const WhatsNewLine& line : screen->lines)
    {
        // Reduces a line to a mark and its text: "-" for a separator, "H" for a heading, "I" for
        // an item.
        kinds.push_back(line.separator ? "-" : (line.heading ? "H " : "I ") + std::string(line.text.CStr()));
    }
    EXPECT_EQ(kinds, std::vector<std::string>(
                         {"H 1.2.0", "I Mechs", "I Quests", "-", "H 1.1.0", "I Perks", "I Maps"}));
    auto boxes = [screen]
    {
        std::vector<UICompTextbox*> found;
        for (UIComp* comp : screen->uiSet->comps)
        {
            if (comp->type == UICOMP_TEXTBOX)
            {
                found.push_back(static_cast<UICompTextbox*>(comp));
            }
        }
        return found;
    };
    std::vector<UICompTextbox*> made = boxes();
    // Seven lines give six text boxes, because the separator is not one.
    ASSERT_EQ(made.size(), 6u);
    EXPECT_EQ(made[0]->text, String("1.2.0"));
    EXPECT_FLOAT_EQ(made[0]->color.g, 0.7f);
    // The picture markup is added only in the box. The line itself keeps the plain text, as the
    // kinds above show.
    EXPECT_EQ(made[1]->text, String("|img src='ui/gfx/energy.png'| Mechs"));
    EXPECT_FLOAT_EQ(made[1]->color.g, 1.0f);
    EXPECT_FLOAT_EQ(made[0]->position.y, -0.45f);
    // Box 2 is the last item of the first version and box 4 the first item of the next. The
    // separator and the heading between them make the larger gap.
    EXPECT_GT(made[4]->position.y, made[2]->position.y + 0.099f);
    // Entering again rebuilds rather than adds.
    screen->BuildList();
    // Rebuilding only queues the old components. The test deletes them itself and then sets the
    // count to 0, so that the queue keeps no pointers to freed components.
    for (UIComp* comp : Manager().deleteQueue)
    {
        delete comp;
    }
    Manager().deleteQueue.count = 0;
    EXPECT_EQ(boxes().size(), 6u);
    Manager().ResetState();
    ScreenWhatsNew_Destroy();
}
} // namespace
