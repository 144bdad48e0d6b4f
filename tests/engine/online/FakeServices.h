// A test module that offers a recording implementation of every service.
#pragma once

#include <string>
#include <vector>

#include "cv/Memory.h"
#include "cv/OnlineServices.h"

namespace cvtest
{
// The one log into which the fakes write and which the tests compare as a whole list, so it holds
// the order of calls across modules and services. As the static of an inline function it is the
// same vector in every source file that includes this header. It has no lock, so the recording
// fakes are for one thread at a time.
inline std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

inline void Call(const std::string& text)
{
    Calls().push_back(text);
}

// Keeps an absent text apart from an empty one: null is logged as "(null)", empty text as nothing
// between the spaces. Building a std::string from null directly would be undefined.
inline std::string Str(const char* text)
{
    return text != nullptr ? text : "(null)";
}

// Adds the recorded life cycle to any service interface, so each fake below writes only the
// methods of its own service. The name in the log comes from the interface's GetType().
template <typename Base> struct Recorded : Base
{
    const char* GetName() const override { return "Fake"; }
    bool Initialize() override
    {
        // Base depends on the template parameter, so GetType is found only through this->. The
        // call is logged before the result is returned, which lets failed initialisations show up
        // too.
        Call(std::string("Initialize ") + CVI_GetImplementationTypeName(this->GetType()));
        return initializeResult;
    }
    void Shutdown() override
    {
        Call(std::string("Shutdown ") + CVI_GetImplementationTypeName(this->GetType()));
    }
    void Update() override { Call(std::string("Update ") + CVI_GetImplementationTypeName(this->GetType())); }
    // Not recorded, as are other plain queries here, so asking for the state does not disturb an
    // expected list of calls.
    bool IsAvailable() override { return available; }
    // Set to false before the registry initialises the services to play a failing one.
    bool initializeResult = true;
    bool available = true;
};

struct FakeAchievements : Recorded<AchievementImplementation>
{
    void UnlockAchievement(int p, const char* id) override
    {
        Call("Unlock " + std::to_string(p) + " " + Str(id));
    }
    void SetAchievementProgress(int p, const char* id, int percent) override
    {
        Call("Progress " + std::to_string(p) + " " + Str(id) + " " + std::to_string(percent));
    }
    bool IsNativeViewSupported() override { return true; }
    void ShowNativeView(int p) override { Call("ShowAchievements " + std::to_string(p)); }
    // The letter in front tells the fakes apart in the log: the leaderboards and UGC interfaces
    // have a Reserved12 of their own, logged with L and U.
    void Reserved12(int p, int v) override
    {
        Call("AReserved12 " + std::to_string(p) + " " + std::to_string(v));
    }
    bool Reserved13(int) override { return true; }
};

struct FakeCloud : Recorded<CloudImplementation>
{
    // Logs the key and the size only; the data is neither read nor stored.
    void WriteData(const char* key, const void*, uint32_t size) override
    {
        Call("Write " + Str(key) + " " + std::to_string(size));
    }
    cv_byte_buffer_t* ReadData(const char* key) override
    {
        Call("Read " + Str(key));
        // A new buffer for any key, whether or not it was written before, as nothing is stored
        // here.
        return CV_Core_CreateByteBuffer(3);
    }
    bool RemoveData(const char* key) override
    {
        Call("Remove " + Str(key));
        return true;
    }
};

struct FakeLeaderboards : Recorded<LeaderboardsImplementation>
{
    void SubmitScore(int p, cv_leaderboard_score_t* score, const char* category) override
    {
        // The log shows the raised value: a score of 10 points is recorded as 11. A caller that
        // sees its own score change has handed over the original instead of a copy.
        score->points += 1; // the implementation works on its own copy
        Call("Submit " + std::to_string(p) + " " + std::to_string(score->points) + " " + Str(category));
    }
    bool RequestScores(int first, int count, int filter, const char* category) override
    {
        Call("Request " + std::to_string(first) + " " + std::to_string(count) + " " + std::to_string(filter) +
             " " + Str(category));
        // The request is logged whatever the result, so a refused request can still be checked for
        // its arguments.
        return requestResult;
    }
    bool RequestScoresAroundUserRank(int p, int count, const char* category) override
    {
        Call("Around " + std::to_string(p) + " " + std::to_string(count) + " " + Str(category));
        return requestResult;
    }
    const char* GetPlayerName(int p) override
    {
        Call("PlayerName " + std::to_string(p));
        return "Fake Player";
    }
    bool Reserved12(void*) override
    {
        Call("LReserved12");
        return false;
    }
    void Reserved13(const char* text) override { Call("LReserved13 " + Str(text)); }
    void Login(int p) override { Call("Login " + std::to_string(p)); }
    int GetLoginState(int) override { return loginState; }
    bool IsNativeViewSupported() override { return true; }
    void ShowNativeView(int p, const char* category) override
    {
        Call("ShowLeaderboard " + std::to_string(p) + " " + Str(category));
    }
    int GetMaximumScoreCount() override { return 12; }
    bool requestResult = true;
    // Returned for every player by GetLoginState; tests set it to play another login state.
    int loginState = 0;
};

struct FakeNotification : Recorded<NotificationImplementation>
{
    void RegisterForNotifications() override { Call("Register"); }
    void RemoveAllLocalNotifications() override { Call("RemoveAll"); }
    void SetLocalNotification(const char* id, const char* message, const char* action,
                              uint32_t seconds) override
    {
        // The fields are separated by single blanks, so a call with only an id and the delay 5
        // reads "Notify daily (null) (null) 5".
        Call("Notify " + Str(id) + " " + Str(message) + " " + Str(action) + " " + std::to_string(seconds));
    }
};

struct FakeSocial : Recorded<SocialImplementation>
{
    void Login() override { Call("SocialLogin"); }
    void Logout() override { Call("SocialLogout"); }
    int GetLoginState() override { return 0; }
    void SetLocalUserScore(int v) override { Call("SocialScore " + std::to_string(v)); }
    void RequestFriends() override { Call("Friends"); }
    cv_bitmap_t* LoadProfilePicture(const char* id, int size) override
    {
        Call("Picture " + Str(id) + " " + std::to_string(size));
        // Not a bitmap but a recognisable non-null address: a test can check that the pointer
        // comes through unchanged, and nothing may read through it.
        return reinterpret_cast<cv_bitmap_t*>(this);
    }
};

struct FakeStatistic : Recorded<StatisticImplementation>
{
    // Only the two numbers are logged; the text and the event parameters are ignored.
    void SendEvent(int a, int b, const String*, const AnalyticsEventParameters*) override
    {
        Call("Statistic " + std::to_string(a) + " " + std::to_string(b));
    }
};

struct FakeUGC : Recorded<UGCImplementation>
{
    void RefreshItems() override { Call("Refresh"); }
    bool IsItemListReady() override { return false; }
    // The answers are fixed and independent of each other: the count is 7 although the list is
    // never ready and GetItem returns null for each index.
    int GetItemCount() override { return 7; }
    cv_ugc_item_t* GetItem(int index) override
    {
        Call("Item " + std::to_string(index));
        return nullptr;
    }
    void Reserved12(void*) override { Call("UReserved12"); }
    void Unsubscribe(const char* id) override { Call("Unsubscribe " + Str(id)); }
    // Not logged; the fixed number is what a test can look for on the caller's side.
    uint64_t PublishItem(const cv_ugc_publish_desc_t*) override { return 99; }
    void BrowseItems() override { Call("Browse"); }
};

// Offers the services selected at construction; every call is recorded.
class FakeModule : public ExtensionModule
{
  public:
    // The name is kept as a pointer, not copied, and the destructor still reads it, so it must
    // outlive the module. String literals do.
    explicit FakeModule(const char* name, std::vector<int> types) : name(name), types(std::move(types)) {}
    // Makes deletion visible in the log, so tests can check that it happens once and after the
    // shutdowns.
    ~FakeModule() override { Call(std::string("Delete ") + name); }
    const char* GetName() override { return name; }
    bool Initialize(cv_api_t*) override
    {
        Call(std::string("Module Initialize ") + name);
        return initializeResult;
    }
    void Shutdown() override { Call(std::string("Module Shutdown ") + name); }
    bool IsPausingProgram() override
    {
        // Logged before the answer, which shows which modules were asked and where the asking
        // stopped.
        Call(std::string("Pausing? ") + name);
        return pausing;
    }
    // std::to_string writes six decimals, so a step of 0.016 is logged as "0.016000".
    void Update(float dt) override { Call(std::string("Module Update ") + name + " " + std::to_string(dt)); }
    const char* CallFunction(const char* function, const char*) override
    {
        // Answers "Echo" alone, and only when a test has set an answer; otherwise null means the
        // function is not known here. The call is not logged.
        return function != nullptr && answer != nullptr && std::string(function) == "Echo" ? answer : nullptr;
    }
    // The type list decides what is offered; Find() then only maps the type to the member. The
    // pointer is valid as long as the module is.
    BaseImplementation* GetImplementation(int type) override
    {
        for (int t : types)
        {
            if (t == type)
            {
                return Find(type);
            }
        }
        return nullptr;
    }
    // Does not look at the type list, so it also returns services the module does not offer.
    BaseImplementation* Find(int type)
    {
        switch (type)
        {
        case IMPLEMENTATION_ACHIEVEMENT:
            return &achievements;
        case IMPLEMENTATION_CLOUD:
            return &cloud;
        case IMPLEMENTATION_LEADERBOARDS:
            return &leaderboards;
        case IMPLEMENTATION_NOTIFICATION:
            return &notification;
        case IMPLEMENTATION_SOCIAL:
            return &social;
        case IMPLEMENTATION_STATISTIC:
            return &statistic;
        case IMPLEMENTATION_UGC:
            return &ugc;
        default:
            return nullptr;
        }
    }

    const char* name;
    std::vector<int> types;
    // The switches a test sets on a module; initializeResult must be set before the registry
    // initialises it, while pausing may change between frames.
    bool initializeResult = true;
    bool pausing = false;
    const char* answer = nullptr;
    FakeAchievements achievements;
    FakeCloud cloud;
    FakeLeaderboards leaderboards;
    FakeNotification notification;
    FakeSocial social;
    FakeStatistic statistic;
    FakeUGC ugc;
};

// The order in this list has no effect: GetImplementation only checks whether a type is in it.
inline std::vector<int> AllServices()
{
    return {IMPLEMENTATION_CLOUD,    IMPLEMENTATION_LEADERBOARDS, IMPLEMENTATION_ACHIEVEMENT,
            IMPLEMENTATION_SOCIAL,   IMPLEMENTATION_UGC,          IMPLEMENTATION_NOTIFICATION,
            IMPLEMENTATION_STATISTIC};
}
} // namespace cvtest
