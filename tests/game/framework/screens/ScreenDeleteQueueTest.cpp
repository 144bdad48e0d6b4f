// Components a set hands to the screen manager for deletion at the next frame are deleted even when no
// frame comes: at the screens' shutdown and at a reset of the manager.
#include "../ScreenTestSupport.h"

using namespace sctest;

namespace
{
class CountedComp : public UIComp
{
  public:
    CountedComp() { ++alive; }
    ~CountedComp() override { --alive; }
    static inline int alive = 0;
};

class ScreenDeleteQueueTest : public ScreenFixture
{
};
} // namespace

TEST_F(ScreenDeleteQueueTest, QueuedComponentsGoWithTheShutdownAndTheReset)
{
    struct Case
    {
        const char* what;
        bool shutdown;
    } cases[] = {{"shutdown of the screens", true}, {"reset of the manager", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CountedComp::alive = 0;
        ScreenManager& manager = GetScreenManager();
        manager.QueueDelete(new CountedComp());
        manager.QueueDelete(new CountedComp());
        ASSERT_EQ(CountedComp::alive, 2);
        if (c.shutdown)
        {
            manager.ShutdownScreens();
        }
        else
        {
            manager.ResetState();
        }
        EXPECT_EQ(CountedComp::alive, 0);
        // Nothing is left to delete a second time.
        manager.ResetState();
        EXPECT_EQ(CountedComp::alive, 0);
    }
}
