// Simulated social service with a built-in friend list, and the "Simulation" module that creates the
// simulated services from their feature words.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "OnlineInternal.h"
#include "cv/Core.h"
#include "cv/LocalLeaderboards.h"
#include "cv/SimulatedServices.h"
#include "cv/Threading.h"

namespace
{
// Plays a social service with one local user and ten fixed friends, and supplies the simulated
// services to the engine as an extension module. The first Login builds the friend list, with the
// local user at index 0, and later logins reuse it. Login and RequestFriends answer by posting
// events that carry heap copies, so receivers hold no pointers into the list. The module creates a
// service only when its feature word is enabled and hands it out by type until Shutdown.
struct BuiltInFriend
{
    const char* id;
    const char* name;
};

const BuiltInFriend kLocalUser = {"100000001", "Local User"};
const BuiltInFriend kFriends[10] = {
    {"100000102", "Anna"}, {"100000203", "Ben"},           {"100000304", "Chloe"}, {"100000405", "David"},
    {"100000506", "Eva"},  {"100000607", "Felix"},         {"100000708", "Greta"}, {"100000809", "Henrik"},
    {"100000910", "Iris"}, {"10000000000001011", "Jonas"},
};

// Copies with malloc, terminator included. Null becomes an empty text, so a null result means only
// that memory ran out.
char* HeapCopy(const char* text)
{
    const char* source = text != nullptr ? text : "";
    const size_t length = strlen(source);
    char* copy = static_cast<char*>(malloc(length + 1));
    if (copy != nullptr)
    {
        memcpy(copy, source, length + 1);
    }
    return copy;
}

// The caller owns the new object; those put in the friend list are deleted by the destructor.
SimulatedFriend* MakeFriend(const BuiltInFriend& entry, int32_t score)
{
    SimulatedFriend* item = new SimulatedFriend();
    item->id.Assign(entry.id);
    item->name.Assign(entry.name);
    item->score = score;
    return item;
}
} // namespace

SimulatedSocialImplementation::~SimulatedSocialImplementation()
{
    for (SimulatedFriend* item : friends)
    {
        delete item;
    }
    friends.Free();
}

// Must run before Login, which locks the mutex fetched here. A list left from an earlier login is
// kept, and its first entry is the local user again.
bool SimulatedSocialImplementation::Initialize()
{
    loginState = 0;
    lock = CV_Threading_GetMutex("SocialImplementation");
    localUser = friends.count > 0 ? friends[0] : nullptr;
    return true;
}

// State 0 is signed out and 2 signed in; a call in any state but 0 does nothing and posts no
// event.
void SimulatedSocialImplementation::Login()
{
    if (loginState != 0)
    {
        return;
    }
    loginState = 2;
    CV_Threading_LockMutex(lock);
    // Runs once per object, so ids and scores survive a logout and a new login.
    if (localUser == nullptr)
    {
        localUser = MakeFriend(kLocalUser, rand() % 30);
        friends.Add(localUser);
        for (const BuiltInFriend& entry : kFriends)
        {
            friends.Add(MakeFriend(entry, 0));
        }
        // Starts at 1 to leave the local user's score of 0 to 29 alone. Friend 1 gets 4 to 43 and
        // friend 10 gets 13 to 52, so later friends tend to score higher.
        for (int j = 1; j < friends.count; ++j)
        {
            friends[j]->score = j + rand() % 40 + 3;
        }
    }
    // The event gets a separate user record with its own texts, which is not freed here.
    cv_social_user_t* user = static_cast<cv_social_user_t*>(calloc(1, sizeof(cv_social_user_t)));
    if (user != nullptr)
    {
        user->id = HeapCopy(localUser->id.CStr());
        user->name = HeapCopy(localUser->name.CStr());
        user->score = localUser->score;
    }
    cv_event_t event;
    CV_Core_InitInputEvent(&event, CV_EVENT_SOCIAL_SIGN_IN);
    CV_EventSet<uint8_t>(&event, CV_SOCIAL_AT_SUCCEEDED, 1);
    CV_EventSet<char*>(&event, CV_SOCIAL_AT_TEXT, nullptr);
    CV_EventSet<cv_social_user_t*>(&event, CV_SOCIAL_AT_USER, user);
    CV_Core_PostInputEvent(&event);
    CV_Threading_UnlockMutex(lock);
}

// Changes only the state. The list and the local user stay, but RequestFriends answers nothing
// until the next login.
void SimulatedSocialImplementation::Logout()
{
    if (loginState == 2)
    {
        loginState = 0;
    }
}

// Ignored before the first login, when there is no local user yet. The new score shows up in the
// next friend request.
void SimulatedSocialImplementation::SetLocalUserScore(int value)
{
    if (localUser != nullptr)
    {
        localUser->score = value;
    }
}

// Posts the whole list, local user included, as one array with its count. While signed out, or
// when the array can't be allocated, no event is posted.
void SimulatedSocialImplementation::RequestFriends()
{
    if (localUser == nullptr || loginState != 2)
    {
        return;
    }
    const int count = friends.count;
    cv_social_user_t* items = static_cast<cv_social_user_t*>(calloc((size_t)count, sizeof(cv_social_user_t)));
    if (items == nullptr)
    {
        return;
    }
    // The sort below works on these copies, so the list keeps its order and the local user stays
    // at index 0, where Initialize looks for it.
    for (int i = 0; i < count; ++i)
    {
        items[i].id = HeapCopy(friends[i]->id.CStr());
        items[i].name = HeapCopy(friends[i]->name.CStr());
        items[i].score = friends[i]->score;
    }
    // Highest first, the scores read unsigned (a negative score counts as the highest).
    for (int i = 0; i < count; ++i)
    {
        // The inner loop starts at 0, not i + 1, and the result is still highest first: after pass
        // i the first i + 1 items are in order. For 5, 9, 7 the first pass changes nothing, the
        // second gives 9, 5, 7 and the third 9, 7, 5.
        for (int j = 0; j < count; ++j)
        {
            if ((uint32_t)items[i].score > (uint32_t)items[j].score)
            {
                cv_social_user_t swap = items[i];
                items[i] = items[j];
                items[j] = swap;
            }
        }
    }
    cv_event_t event;
    CV_Core_InitInputEvent(&event, CV_EVENT_SOCIAL_FRIENDS);
    CV_EventSet<cv_social_user_t*>(&event, CV_FRIENDS_AT_ITEMS, items);
    CV_EventSet<int32_t>(&event, CV_FRIENDS_AT_COUNT, count);
    CV_Core_PostInputEvent(&event);
}

cv_bitmap_t* SimulatedSocialImplementation::LoadProfilePicture(const char* user_id, int size)
{
    cv_api_t* api = CVI_GetApi();
    if (user_id == nullptr || api == nullptr || api->graphics == nullptr ||
        api->graphics->LoadBitmap == nullptr)
    {
        return nullptr;
    }
    // A simulated friend has no picture anywhere: the placeholder stands in, and nothing goes out on the
    // network (the user id never becomes part of an address).
    (void)size;
    return api->graphics->LoadBitmap("!NONE", 4);
}

// ---------------------------------------------------------------------------------------------------------

bool ExtensionModuleSimulated::Initialize(cv_api_t* api)
{
    // Without a usable function table no service is created, yet the module still reports success.
    if (api == nullptr || api->IsFeatureEnabled == nullptr)
    {
        return true;
    }
    // The null tests keep a second call from replacing, and so losing, a service that already
    // exists.
    if (cloud == nullptr && api->IsFeatureEnabled("SIMULATED_CLOUD"))
    {
        cloud = new SimulatedCloudImplementation();
    }
    if (leaderboards == nullptr && api->IsFeatureEnabled("SIMULATED_LEADERBOARDS"))
    {
        leaderboards = new SimulatedLeaderboardsImplementation();
        // Makes CallFunction answer with the simulated player's id, so that answer depends on the
        // leaderboards feature and not on the social one.
        simulatedPlayer = true;
    }
    if (social == nullptr && api->IsFeatureEnabled("SIMULATED_SOCIAL"))
    {
        social = new SimulatedSocialImplementation();
    }
    return true;
}

void ExtensionModuleSimulated::Shutdown()
{
    delete cloud;
    delete leaderboards;
    delete social;
    // Nulled so that GetImplementation stops handing out deleted objects and a later Initialize
    // can create them anew.
    cloud = nullptr;
    leaderboards = nullptr;
    social = nullptr;
}

// Knows one function name and ignores the parameter; null means the module has no answer.
const char* ExtensionModuleSimulated::CallFunction(const char* name, const char*)
{
    if (simulatedPlayer && name != nullptr && strcmp(name, "GetPlayerOnlineID") == 0)
    {
        return "SimulatedPlayer";
    }
    return nullptr;
}

// Gives null for a service whose feature is off as well as for a type not handled here. The module
// keeps ownership.
BaseImplementation* ExtensionModuleSimulated::GetImplementation(int type)
{
    switch (type)
    {
    case IMPLEMENTATION_CLOUD:
        return cloud;
    case IMPLEMENTATION_LEADERBOARDS:
        return leaderboards;
    case IMPLEMENTATION_SOCIAL:
        return social;
    default:
        return nullptr;
    }
}

namespace
{
// While null, no platform module is registered.
cv_platform_module_maker_t s_platformModuleMaker = nullptr;
}

// Has to be called before CVI_RegisterBuiltInExtensionModules, which reads the maker once; a maker
// set later has no effect on modules already registered.
void CVI_SetPlatformExtensionModuleMaker(cv_platform_module_maker_t maker)
{
    s_platformModuleMaker = maker;
}

void CVI_RegisterBuiltInExtensionModules()
{
    CVI_RegisterExtensionModule(new ExtensionModuleLocalFallbacks());
    // Between the two: a simulated service still wins over the platform's, and the platform's over the local
    // fallback.
    if (s_platformModuleMaker != nullptr)
    {
        CVI_RegisterExtensionModule(s_platformModuleMaker());
    }
    CVI_RegisterExtensionModule(new ExtensionModuleSimulated());
}
