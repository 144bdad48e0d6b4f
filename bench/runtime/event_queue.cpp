// The input event queue: posting from several threads while the main thread dispatches once per "frame".
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "cv/Input.h"

namespace
{

cv_event_t MakeEvent(int sequence)
{
    cv_event_t event;
    CV_Core_InitInputEvent(&event, CV_EVENT_KEY_DOWN);
    CV_EventSet<int32_t>(&event, CV_EVENT_AT_KEY_INDEX, 800 + (sequence & 31));
    return event;
}

// Every benchmark thread posts; thread 0 also dispatches every 256 posts, like a frame.
void BM_PostAndDispatch(benchmark::State& state)
{
    int sequence = 0;
    for (auto _ : state)
    {
        cv_event_t event = MakeEvent(sequence);
        CV_Core_PostInputEvent(&event);
        if (state.thread_index() == 0 && (++sequence & 255) == 0)
        {
            CVI_DispatchInputEvents();
        }
    }
    if (state.thread_index() == 0)
    {
        CVI_DispatchInputEvents();
    }
    state.SetItemsProcessed(state.iterations());
}

// Four posting threads with a dedicated main thread dispatching as fast as frames allow.
void BM_FourPostersOneDispatcher(benchmark::State& state)
{
    const int perThread = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        std::atomic<int> done{0};
        std::vector<std::thread> posters;
        for (int t = 0; t < 4; ++t)
        {
            posters.emplace_back(
                [&]
                {
                    for (int i = 0; i < perThread; ++i)
                    {
                        cv_event_t event = MakeEvent(i);
                        CV_Core_PostInputEvent(&event);
                    }
                    ++done;
                });
        }
        while (done.load() < 4)
        {
            CVI_DispatchInputEvents();
        }
        for (std::thread& poster : posters)
        {
            poster.join();
        }
        CVI_DispatchInputEvents();
    }
    state.SetItemsProcessed(state.iterations() * 4 * perThread);
}

} // namespace

BENCHMARK(BM_PostAndDispatch)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_FourPostersOneDispatcher)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
