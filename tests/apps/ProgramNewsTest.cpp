// The news feed and the What's New screen as a player meets them: each is off in the shipped build and comes on
// with its feature word. The news comes from a server on this machine that the test runs, named in a copy of
// the content's prog.xml, and the game fetches, shows, reports and remembers the item through its own wiring.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRun.h"
#include "ProgramScript.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "ui/UIComp.h"
#include "cv/Bitmap.h"
#include "ui/UICompImage.h"
#include "ui/UISet.h"

using programtest::ProgramRun;
using programtest::SkipIntro;

namespace
{
// Opened in binary so that the picture's bytes come through unchanged. A file that cannot be
// opened gives an empty string, with no error raised.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A plain HTTP/1.0 server on 127.0.0.1: "/" answers the news item, "/pic.png" its picture; every request
// line is kept.
class NewsServer
{
  public:
    // If binding or listening fails, the constructor returns early with port still 0 and no thread
    // started. The tests check for that with Port() before they go on.
    NewsServer()
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, so runs side by side do not collide.
        // getsockname below then reads back which one it was.
        address.sin_port = 0;
        int yes = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        if (bind(listener, (sockaddr*)&address, sizeof(address)) != 0 || listen(listener, 8) != 0)
        {
            return;
        }
        socklen_t length = sizeof(address);
        getsockname(listener, (sockaddr*)&address, &length);
        port = ntohs(address.sin_port);
        picture = ReadFile(std::string(CV_ASSETS_DIR) + "/data/ui/gfx/avatar.png");
        // Started last, because the thread uses the listener, the port and the picture without a
        // lock. None of them changes while it runs.
        worker = std::thread([this] { Serve(); });
    }

    ~NewsServer()
    {
        // The order matters: raise the flag, wait for the thread, then close the listener, which
        // the thread would otherwise still be polling. After an early return from the constructor
        // there is no thread to join.
        stop = true;
        if (worker.joinable())
        {
            worker.join();
        }
        if (listener >= 0)
        {
            close(listener);
        }
    }

    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port); }
    int Port() const { return port; }

    std::vector<std::string> Requests()
    {
        // The lock is held while the list is copied, as the server's thread may be adding to it.
        // The caller then reads its own copy freely.
        std::lock_guard<std::mutex> lock(mutex);
        return requests;
    }

  private:
    void Serve()
    {
        while (!stop)
        {
            pollfd wait = {listener, POLLIN, 0};
            // The 50 ms limit brings the loop back to the stop flag when no one connects. A plain
            // accept would block, and the destructor's join with it.
            if (poll(&wait, 1, 50) <= 0)
            {
                continue;
            }
            int client = accept(listener, nullptr, nullptr);
            if (client < 0)
            {
                continue;
            }
            std::string request;
            char buffer[4096];
            // A request may arrive in pieces, so reading goes on until the blank line that ends
            // the headers. Two seconds of silence, an error or a closed connection ends it too,
            // and what came so far is handled.
            while (request.find("\r\n\r\n") == std::string::npos)
            {
                pollfd in = {client, POLLIN, 0};
                if (poll(&in, 1, 2000) <= 0)
                {
                    break;
                }
                ssize_t got = recv(client, buffer, sizeof(buffer), 0);
                if (got <= 0)
                {
                    break;
                }
                request.append(buffer, (size_t)got);
            }
            // For "GET /pic.png HTTP/1.0" followed by headers, this keeps just that first line.
            // Without a line end, the whole text is kept.
            std::string line = request.substr(0, request.find("\r\n"));
            {
                std::lock_guard<std::mutex> lock(mutex);
                // Recorded before the reply is sent, so a client that has its answer is sure to
                // have its request in the list.
                requests.push_back(line);
            }
            std::string body;
            std::string type = "text/plain";
            // rfind with position 0 tests just the start of the line, so it works as a "starts
            // with".
            if (line.rfind("GET /pic.png", 0) == 0)
            {
                body = picture;
                type = "image/png";
            }
            else if (line.find("campaign_id=") == std::string::npos)
            {
                // The picture's address points back to this server, so showing the item causes a
                // second request here. A request with campaign_id is a report and gets an empty
                // body with status 200.
                body = "{id=\"ember-news-1\" image=\"" + Base() +
                       "/pic.png\" variant=\"a\" skip_text=\"Got it\" link=\"https://example.invalid/\"}";
            }
            std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: " + type +
                                "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
            // MSG_NOSIGNAL makes a send to a client that has already hung up return an error.
            // Without it, SIGPIPE would by default end the whole test process.
            send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            close(client);
        }
    }

    int listener = -1;
    int port = 0;
    std::string picture;
    // Atomic because the destructor sets it on one thread while Serve reads it on another.
    std::atomic<bool> stop{false};
    std::thread worker;
    // Guards requests, the one container that both threads use while the server runs.
    std::mutex mutex;
    std::vector<std::string> requests;
};

// A content folder that is the shipped one but for prog.xml, which names the news server and, when asked,
// turns the developer mode off.
class ContentCopy
{
  public:
    ContentCopy(const std::string& newsServer)
    {
        // mkdtemp writes the folder's final name over the X's, so this has to be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/emberline-res-XXXXXX";
        const char* made = mkdtemp(pattern);
        folder = made != nullptr ? made : "/tmp";
        std::string assets = CV_ASSETS_DIR;
        if (DIR* dir = opendir(assets.c_str()))
        {
            while (dirent* entry = readdir(dir))
            {
                std::string name = entry->d_name;
                // prog.xml must not be linked: writing the changed text below would go through the
                // link and overwrite the real file in the assets folder.
                if (name == "." || name == ".." || name == "prog.xml")
                {
                    continue;
                }
                // The entries are linked, not copied. A linked directory brings its whole
                // contents, so one level is enough.
                symlink((assets + "/" + name).c_str(), (folder + "/" + name).c_str());
            }
            closedir(dir);
        }
        std::string prog = ReadFile(assets + "/prog.xml");
        // The server goes on the platform variant, where the game reads its product values.
        size_t variant = prog.find("<array id=\"VARIANTS\">");
        size_t node = variant == std::string::npos ? std::string::npos : prog.find("<node", variant);
        if (node != std::string::npos)
        {
            // 5 is the length of "<node", so the attribute lands right after the tag's name:
            // "<node id=" becomes "<node NEWS_SERVER=... id=". If the array or the node is not
            // found, the text stays without a server.
            prog.insert(node + 5, " NEWS_SERVER=\"" + newsServer + "\"");
        }
        // Reports are sent outside the developer mode only.
        for (size_t at = prog.find("developer_mode=\"true\""); at != std::string::npos;
             at = prog.find("developer_mode=\"true\""))
        {
            // Each replacement removes one match and puts in text that does not match, so the
            // search from the start comes to an end.
            prog.replace(at, strlen("developer_mode=\"true\""), "developer_mode=\"false\"");
        }
        std::ofstream(folder + "/prog.xml") << prog;
    }

    ~ContentCopy()
    {
        if (DIR* dir = opendir(folder.c_str()))
        {
            while (dirent* entry = readdir(dir))
            {
                std::string name = entry->d_name;
                if (name != "." && name != "..")
                {
                    // unlink removes the link itself and leaves the asset it points to alone. The
                    // folder has to be emptied first, since rmdir refuses one with entries in it.
                    unlink((folder + "/" + name).c_str());
                }
            }
            closedir(dir);
        }
        rmdir(folder.c_str());
    }

    const std::string& Folder() const { return folder; }

  private:
    std::string folder;
};


// Being on top is not enough: the menu must also be fully opaque, with alpha at 1, and report
// itself ready before a test acts on it.
bool MenuReady()
{
    Screen* top = GetScreenManager().PeekScreen(0);
    return top != nullptr && strcmp(top->GetName(), "MainMenu") == 0 && top->alpha >= 1.0f &&
           ProgramRun::TopScreenReady();
}

bool Contains(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
    {
        if (line.find(text) != std::string::npos)
        {
            return true;
        }
    }
    return false;
}
} // namespace

// The callback goes through three phases: click Quick Play and wait for the news, wait for the
// screen to go after Close, then run on for 60 frames. The server is declared first because the
// content needs its port, and so it is also destroyed last, after the game's run.
TEST(ProgramNews, WithTheFeatureQuickPlayShowsTheServersItemAndClosingItReportsAndRemembersIt)
{
    NewsServer server;
    ASSERT_GT(server.Port(), 0);
    ContentCopy content(server.Base());
    ProgramRun run({"--res", content.Folder(), "--features", "NEWS"});
    struct Seen
    {
        bool menu = false;
        bool shown = false;        // the news screen came up
        bool picture = false;      // with the server's picture in its image
        std::string closeText;     // the item's own text on its button
        bool closed = false;       // Close took it away
        std::string topAfterClose; // and the game went on where it was
    } seen;
    int clickedPlayAt = -1;
    int closedAt = -1;
    run.Run(
        [&](int frame)
        {
            SkipIntro();
            ScreenManager& manager = GetScreenManager();
            if (!seen.shown)
            {
                if (ProgramRun::IsScreenInStack("VexlorNews"))
                {
                    // The screen can be in the stack before it is on top and ready, so being in
                    // the stack alone does not start the checks.
                    if (ProgramRun::TopScreenName() != "VexlorNews" || !ProgramRun::TopScreenReady())
                    {
                        return frame < 6000;
                    }
                    // Its button comes up a moment after the picture.
                    float x = 0;
                    float y = 0;
                    if (!ProgramRun::FindTopComp("Close", &x, &y))
                    {
                        return frame < 6000;
                    }
                    // Set once the button is found, which also ends this phase, so Close is
                    // clicked a single time.
                    seen.shown = true;
                    Screen* top = manager.PeekScreen(0);
                    UIComp* image = top->GetComp("NewsImage");
                    // The type is checked before the cast, as GetComp returns the base type. A
                    // bitmap with a width above 0 shows that a picture was really loaded.
                    seen.picture = image != nullptr && image->type == UICOMP_IMAGE &&
                                   static_cast<UICompImage*>(image)->bitmap != nullptr &&
                                   static_cast<UICompImage*>(image)->bitmap->width > 0;
                    UIComp* close = top->GetComp("Close");
                    seen.closeText = close != nullptr ? close->GetPropertyValueAsString("button.text").CStr() : "";
                    run.MouseMove(x, y);
                    run.MouseDown(x, y);
                    run.MouseUp(x, y);
                    return true;
                }
                // The item is shown at the start of a timeline event's transition, as Quick Play's is.
                if (MenuReady())
                {
                    seen.menu = true;
                    // clickedPlayAt keeps Quick Play from being clicked twice while the menu is
                    // still up. If the button is not found, it stays at -1 and the next ready
                    // frame tries again.
                    if (clickedPlayAt < 0 && frame > 120)
                    {
                        float x = 0;
                        float y = 0;
                        if (ProgramRun::FindTopComp("QuickPlay", &x, &y))
                        {
                            run.MouseMove(x, y);
                            run.MouseDown(x, y);
                            run.MouseUp(x, y);
                            clickedPlayAt = frame;
                        }
                    }
                }
                return frame < 6000;
            }
            if (closedAt < 0)
            {
                if (!ProgramRun::IsScreenInStack("VexlorNews"))
                {
                    seen.closed = true;
                    closedAt = frame;
                }
                return frame < 6000;
            }
            // Overwritten on each of these last frames, so the check sees the top screen at the
            // end and not one from the middle of a transition.
            seen.topAfterClose = ProgramRun::TopScreenName();
            // A little longer, for the report's thread.
            return frame < closedAt + 60;
        },
        8000);

    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.picture);
    EXPECT_EQ(seen.closeText, "Got it");
    EXPECT_TRUE(seen.closed);
    EXPECT_NE(seen.topAfterClose, "VexlorNews");
    std::vector<std::string> requests = server.Requests();
    // The fetch carries the program's identity, the picture was downloaded and the showing reported.
    EXPECT_TRUE(Contains(requests, "GET /?version=0.1.0&app=emberline&platform=")) << requests.size();
    EXPECT_TRUE(Contains(requests, "GET /pic.png"));
    // The id and variant here are those of the item the server sent, so the report has to carry
    // them back from the parsed item.
    EXPECT_TRUE(Contains(requests, "campaign_id=ember-news-1&variant=a&event=shown"));
    // Remembered, so it is never shown again.
    EXPECT_EQ(ReadFile(run.UserBase() + "/Vexlor-news.txt"), "OLD_NEWS=ember-news-1");
}

// The content still names the server and turns the developer mode off, as in the test above. What
// differs is the missing feature word, so that alone has to keep the game quiet.
TEST(ProgramNews, WithoutTheFeatureNothingIsAskedOfTheServer)
{
    NewsServer server;
    ASSERT_GT(server.Port(), 0);
    ContentCopy content(server.Base());
    ProgramRun run({"--res", content.Folder()});
    bool menu = false;
    bool news = false;
    run.Run(
        [&](int frame)
        {
            SkipIntro();
            // Once true it stays true, so a screen that comes up for a single frame is still
            // caught.
            news = news || ProgramRun::IsScreenInStack("VexlorNews") || ProgramRun::IsScreenInStack("WhatsNew");
            if (MenuReady())
            {
                menu = true;
                // The run goes on to frame 400 with the menu up, which leaves time for a late
                // request or screen to appear.
                return frame < 400;
            }
            return frame < 4000;
        },
        5000);
    EXPECT_TRUE(menu);
    EXPECT_FALSE(news);
    EXPECT_TRUE(server.Requests().empty());
}

// Each Escape is sent to whichever of the two screens is on top: first the welcome, then What's
// New. The run ends when the menu is ready again after that.
TEST(ProgramNews, TheTesterVersionShowsWhatsNewUnderTheTesterWelcomeAndBackLeavesBoth)
{
    ProgramRun run({"--features", "TESTER_VERSION"});
    struct Seen
    {
        bool welcome = false;           // the tester's welcome came up over the menu
        bool shown = false;             // then What's New, under it
        std::vector<std::string> texts; // the list's text boxes, top first
        bool back = false;              // Escape took both away to the menu
    } seen;
    int keyAt = -1;
    run.Run(
        [&](int frame)
        {
            SkipIntro();
            std::string top = ProgramRun::TopScreenName();
            // For 30 frames after an Escape nothing is done, so that the screen has time to close
            // before it could be taken for one that needs another key.
            if (!ProgramRun::TopScreenReady() || (keyAt >= 0 && frame < keyAt + 30))
            {
                return frame < 5000;
            }
            if (top == "WelcomeTester" || top == "WhatsNew")
            {
                if (top == "WelcomeTester")
                {
                    // True only if What's New is already in the stack while the welcome is on top,
                    // which is what proves their order.
                    seen.welcome = ProgramRun::IsScreenInStack("WhatsNew");
                }
                else if (!seen.shown)
                {
                    // The texts are gathered on the first visit only. If the screen were still
                    // there after the wait, a second Escape would go out but the list would not
                    // double.
                    seen.shown = true;
                    UISet* set = GetScreenManager().PeekScreen(0)->uiSet;
                    for (int i = 0; set != nullptr && i < set->GetNumComps(); ++i)
                    {
                        UIComp* comp = set->GetCompByIndex(i);
                        // Takes just the text boxes whose parent is named "tf", in the set's own
                        // order. The checks below on the first and second text depend on that
                        // order.
                        if (comp->type == UICOMP_TEXTBOX && comp->parent != nullptr && comp->parent->name == "tf")
                        {
                            seen.texts.push_back(comp->GetPropertyValueAsString("textbox.text").CStr());
                        }
                    }
                }
                run.KeyDown(SDLK_ESCAPE);
                run.KeyUp(SDLK_ESCAPE);
                keyAt = frame;
                return true;
            }
            // The menu counts as reached only after What's New was seen, as it can also be ready
            // before the two screens come up.
            if (seen.shown && MenuReady())
            {
                seen.back = true;
                return false;
            }
            return frame < 5000;
        },
        6000);
    EXPECT_TRUE(seen.welcome);
    EXPECT_TRUE(seen.shown);
    // An assert, not an expect, because the lines below index the first two texts.
    ASSERT_GE(seen.texts.size(), 2u);
    // The newest version first, as a heading, then its items with the energy icon before them.
    EXPECT_EQ(seen.texts[0], "1.1.0");
    EXPECT_NE(seen.texts[1].find("Survival: endless waves"), std::string::npos) << seen.texts[1];
    EXPECT_NE(seen.texts[1].find("ui/gfx/energy.png"), std::string::npos) << seen.texts[1];
    EXPECT_TRUE(seen.back);
}
