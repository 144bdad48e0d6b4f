// Simulated cloud (its file across restarts, odd files) and simulated social service (login, friends).
#include "OnlineTestSupport.h"
#include <string>
#include <vector>

using cvtest::Events;
using cvtest::OnlineFixture;

namespace
{
// Gives the four bytes of a number as the cloud file stores it, lowest byte first: 1000000 is
// 0x000F4240 and becomes 40 42 0F 00. The conversion to unsigned keeps the shifts well defined for
// negative values, so -1 becomes four FF bytes.
std::string Int(int32_t value)
{
    const uint32_t v = (uint32_t)value;
    return std::string{(char)(v & 0xFF), (char)((v >> 8) & 0xFF), (char)((v >> 16) & 0xFF), (char)(v >> 24)};
}

// Builds one record: the key, a zero byte, the four length bytes, then the value. A length of zero
// or more is written as given even if it disagrees with the value, which is how damaged records
// are made. Below zero, the value's real size is written.
std::string Record(const std::string& key, const std::string& value, int32_t length = -1)
{
    return key + std::string(1, '\0') + Int(length < 0 ? (int32_t)value.size() : length) + value;
}

// Puts the 16-byte tag, 15 characters and a zero byte, and the record count in front of the
// records. The explicit 16 keeps the zero byte, which a plain C string conversion would drop. The
// count is not checked against the records, so tests can make it wrong.
std::string CloudFile(int32_t n, const std::string& records)
{
    return std::string("SIMULATED_CLOUD\0", 16) + Int(n) + records;
}

class SimulatedCloudTest : public OnlineFixture
{
  protected:
    void Start() { StartServices("SIMULATED_CLOUD"); }

    // Shutting down first discards the values held in memory, so what is read afterwards has to
    // come from the file.
    void Restart()
    {
        CVI_ShutdownExtensionModules();
        Start();
    }

    std::string Read(const char* key)
    {
        cv_byte_buffer_t* buffer = api->cloud->ReadData(key);
        if (buffer == nullptr)
        {
            return "<none>";
        }
        std::string bytes(reinterpret_cast<const char*>(buffer->data), (size_t)buffer->size);
        CV_Core_FreeByteBuffer(buffer);
        return bytes;
    }

    void Write(const char* key, const std::string& value)
    {
        api->cloud->WriteData(key, value.data(), (uint32_t)value.size());
    }

    std::string FilePath() { return UserFile("simulated.cloud"); }

    // Places a prepared file while no service is running, so the next Start loads it. The folder
    // may not exist before the first save and is created first.
    void PutFile(const std::string& bytes)
    {
        const std::string path = FilePath();
        const std::string made = "mkdir -p '" + path.substr(0, path.rfind('/')) + "'";
        ASSERT_EQ(system(made.c_str()), 0);
        cvtest::WriteFileBytes(path, bytes);
    }
};

class SimulatedSocialTest : public OnlineFixture
{
  protected:
    void SetUp() override
    {
        OnlineFixture::SetUp();
        StartServices("SIMULATED_SOCIAL");
        social = static_cast<SimulatedSocialImplementation*>(CVI_GetSocialImplementation());
        ASSERT_NE(social, nullptr);
    }

    // Flushes and clears what is still queued, such as the login event, so that the one event
    // expected afterwards is the answer to this request. The empty event returned on failure
    // avoids reading past the end, as EXPECT does not stop the function.
    cvtest::ServiceEvent Friends()
    {
        CVI_DispatchInputEvents();
        Events().clear();
        api->social->RequestFriends();
        CVI_DispatchInputEvents();
        EXPECT_EQ(Events().size(), 1u);
        return Events().empty() ? cvtest::ServiceEvent() : Events()[0];
    }

    SimulatedSocialImplementation* social = nullptr;
};
} // namespace

TEST_F(SimulatedCloudTest, ValuesSurviveARestartInTheFileLayout)
{
    Start();
    ASSERT_TRUE(api->cloud->IsAvailable());
    EXPECT_STREQ(CVI_GetCloudImplementation()->GetName(), "Simulated");
    Write("A", "first");
    // The value begins with a zero byte, so code that treated it as a C string would store
    // nothing.
    Write("B", std::string("\0\1\2", 3));
    Write("A", "again");
    Write("E", "");
    EXPECT_EQ(Read("A"), "again");
    EXPECT_EQ(Read("B"), std::string("\0\1\2", 3));
    EXPECT_EQ(Read("missing"), "<none>");
    EXPECT_EQ(Read(nullptr), "<none>");
    // The file is up to date before any shutdown. Four writes make three records, since the second
    // "A" replaces the first in its place. That gives 20 bytes of header and records of 11, 9 and
    // 6 bytes, 46 in all.
    EXPECT_EQ(cvtest::ReadFileBytes(FilePath()),
              CloudFile(3, Record("A", "again") + Record("B", std::string("\0\1\2", 3)) + Record("E", "")));

    Restart();
    EXPECT_EQ(Read("A"), "again");
    EXPECT_EQ(Read("B"), std::string("\0\1\2", 3));
    EXPECT_EQ(Read("E"), "<none>"); // an empty value is not stored back
}

// RemoveData changes memory but not the file, so a restart brings the value back. The next write
// of any key saves the whole set and with it the removal.
TEST_F(SimulatedCloudTest, RemovalReachesTheFileOnlyWithTheNextWrite)
{
    Start();
    Write("keep", "1");
    Write("drop", "2");
    EXPECT_TRUE(api->cloud->RemoveData("drop"));
    // The key is already gone, so the second removal reports false.
    EXPECT_FALSE(api->cloud->RemoveData("drop"));
    EXPECT_EQ(Read("drop"), "<none>");
    Restart();
    EXPECT_EQ(Read("drop"), "2");
    EXPECT_TRUE(api->cloud->RemoveData("drop"));
    Write("keep", "3");
    Restart();
    EXPECT_EQ(Read("drop"), "<none>");
    EXPECT_EQ(Read("keep"), "3");
}

// Starts the service on one prepared file after another. Records that are complete load even if a
// later part is broken, and a damaged file is moved aside unchanged.
TEST_F(SimulatedCloudTest, OddFilesLoadWhatIsWholeAndNeverCrash)
{
    struct Case
    {
        const char* name;
        bool whole;
        std::string bytes;
        std::vector<std::pair<const char*, const char*>> expected; // key, value ("<none>" absent)
    };
    // The counts and lengths are wrong in different ways. A count of 1000000 with one record still
    // yields that record, while -1 yields none. INT32_MAX would overflow if added to a 32-bit
    // offset. In "length cut" the file ends after two of the four length bytes.
    const Case cases[] = {
        {"empty first value", true,
         CloudFile(2, Record("a", "", 0) + Record("b", "xy")),
         {{"a", "<none>"}, {"b", "xy"}}},
        {"negative length", true,
         CloudFile(2, Record("a", "", -7) + Record("b", "xy")),
         {{"a", "<none>"}, {"b", "xy"}}},
        {"other tag", false, std::string("SIMULATED_CLOUX\0", 16) + Int(1) + Record("a", "1"), {{"a", "<none>"}}},
        {"short tag", false, "SIMUL", {{"a", "<none>"}}},
        {"count too large", false, CloudFile(1000000, Record("a", "1")), {{"a", "1"}}},
        {"count negative", false, CloudFile(-1, Record("a", "1")), {{"a", "<none>"}}},
        {"value past the end", false,
         CloudFile(2, Record("a", "1") + Record("b", "xy", 100)),
         {{"a", "1"}, {"b", "<none>"}}},
        {"huge length", false, CloudFile(1, Record("a", "xy", INT32_MAX)), {{"a", "<none>"}}},
        {"key without end", false, CloudFile(1, "abc"), {{"abc", "<none>"}}},
        {"length cut", false, CloudFile(1, std::string("a\0\5\0", 4)), {{"a", "<none>"}}},
        {"fewer records", false, CloudFile(3, Record("a", "1")), {{"a", "1"}}},
    };
    // The text stops at "damaged-" because the rest of the name varies.
    const char* kKept = "Cloud data file 'user://simulated.cloud' is damaged; it is kept as "
                        "'user://simulated.cloud.damaged-";
    for (const Case& c : cases)
    {
        PutFile(c.bytes);
        // The log keeps growing over the cases, so each damaged file is checked by the increase of
        // one.
        const int keptBefore = CountLines(kKept);
        Start();
        for (const auto& [key, value] : c.expected)
        {
            EXPECT_EQ(Read(key), value) << c.name;
        }
        // A whole file is left as it was; a damaged one is renamed aside whole before anything is written.
        std::vector<std::string> aside = cvtest::ListFiles(FilePath().substr(0, FilePath().rfind('/')),
                                                           "simulated.cloud.damaged-");
        if (c.whole)
        {
            EXPECT_EQ(cvtest::ReadFileBytes(FilePath()), c.bytes) << c.name;
            EXPECT_TRUE(aside.empty()) << c.name;
        }
        else
        {
            // Reading after the load does not create a new file.
            EXPECT_FALSE(cvtest::FileExists(FilePath())) << c.name;
            ASSERT_EQ(aside.size(), 1u) << c.name;
            EXPECT_EQ(cvtest::ReadFileBytes(aside[0]), c.bytes) << c.name;
            EXPECT_EQ(CountLines(kKept), keptBefore + 1) << c.name;
            // Removing the renamed file lets the next damaged case expect exactly one again.
            unlink(aside[0].c_str());
        }
        CVI_ShutdownExtensionModules();
    }
    // A key of more than 2,047 characters is cut and the records after it still load.
    PutFile(CloudFile(2, Record(std::string(3000, 'k'), "v") + Record("b", "w")));
    Start();
    EXPECT_EQ(Read(std::string(2047, 'k').c_str()), "v");
    // Finding "b" proves that the remaining 953 characters of the long key were skipped up to its
    // zero byte.
    EXPECT_EQ(Read("b"), "w");
}

// Login state 0 means logged out and 2 logged in. Requests while logged out give no event, and the
// user's score and the friends stay the same over a logout and a new login.
TEST_F(SimulatedSocialTest, LoginPostsTheLocalUserOnceAndTheListStaysAcrossLogouts)
{
    EXPECT_TRUE(api->social->IsAvailable());
    EXPECT_EQ(social->GetLoginState(), 0);
    // Nothing before the first login.
    api->social->RequestFriends();
    CVI_DispatchInputEvents();
    EXPECT_TRUE(Events().empty());

    api->social->Login();
    api->social->Login(); // already logged in: nothing
    CVI_DispatchInputEvents();
    ASSERT_EQ(Events().size(), 1u);
    // Copied, because the recorded events are cleared before the score is compared again after the
    // second login.
    const cvtest::ServiceEvent login = Events()[0];
    EXPECT_EQ(login.type, (uint32_t)CV_EVENT_SOCIAL_SIGN_IN);
    EXPECT_EQ(login.succeeded, 1);
    EXPECT_FALSE(login.hasText);
    ASSERT_EQ(login.users.size(), 1u);
    EXPECT_EQ(login.names[0], "Local User");
    EXPECT_EQ(login.ids[0].size(), 9u);
    EXPECT_LT(login.users[0].score, 30);
    EXPECT_EQ(social->GetLoginState(), 2);

    cvtest::ServiceEvent list = Friends();
    ASSERT_EQ(list.count, 11);
    int nineDigits = 0;
    for (int i = 0; i < list.count; ++i)
    {
        nineDigits += list.ids[i].size() == 9 ? 1 : 0;
        EXPECT_TRUE(list.ids[i].find_first_not_of("0123456789") == std::string::npos);
        if (i > 0)
        {
            // Scores are ordered as unsigned numbers, so a negative one would count as very large.
            EXPECT_GE((uint32_t)list.users[i - 1].score, (uint32_t)list.users[i].score);
        }
    }
    // The 11 entries are the local user and ten friends. Ten of the ids have nine digits and one
    // has another length, so callers must not rely on a fixed length.
    EXPECT_EQ(nineDigits, 10);

    api->social->Logout();
    EXPECT_EQ(social->GetLoginState(), 0);
    Events().clear();
    api->social->RequestFriends();
    CVI_DispatchInputEvents();
    EXPECT_TRUE(Events().empty());
    api->social->Login();
    CVI_DispatchInputEvents();
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].users[0].score, login.users[0].score);
    cvtest::ServiceEvent again = Friends();
    EXPECT_EQ(again.ids, list.ids);
    EXPECT_EQ(again.names, list.names);
}

// In the unsigned order -1 reads as 4294967295 and comes first, while 0 comes last.
TEST_F(SimulatedSocialTest, ANegativeLocalScoreHeadsTheFriendList)
{
    api->social->Login();
    api->social->SetLocalUserScore(-1);
    cvtest::ServiceEvent list = Friends();
    ASSERT_GE(list.count, 1);
    EXPECT_EQ(list.names[0], "Local User");
    EXPECT_EQ(list.users[0].score, -1);
    api->social->SetLocalUserScore(0);
    list = Friends();
    EXPECT_EQ(list.names.back(), "Local User");
}

TEST_F(SimulatedSocialTest, ProfilePicturesAreThePlaceholderAndNeverANetworkAddress)
{
    // The list is static because the replacement below has to fit a plain function pointer and so
    // cannot capture a local variable. It outlives the test and is therefore cleared before use.
    static std::vector<std::string> s_names;
    s_names.clear();
    api->graphics->LoadBitmap = [](const char* name, int)
    {
        s_names.push_back(name);
        return static_cast<cv_bitmap_t*>(nullptr);
    };
    api->social->LoadProfilePicture("100000102", 64);
    api->social->LoadProfilePicture("../x?y=1&z=http://elsewhere/", 32);
    EXPECT_EQ(api->social->LoadProfilePicture(nullptr, 64), nullptr);
    // The null id is answered before any bitmap is asked for, so three calls make two loads.
    // Neither loaded name contains anything from the id passed in.
    ASSERT_EQ(s_names.size(), 2u);
    for (const std::string& name : s_names)
    {
        EXPECT_EQ(name, "!NONE");
    }
}
