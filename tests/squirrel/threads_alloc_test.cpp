// Script VMs live on host threads of their own: objects made on one thread may be freed on another,
// also after the thread that made them has ended, and the memory those threads held is used again.
#include <gtest/gtest.h>

#include "sq_test_host.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using sqtest::Host;

const char* const kChurn = R"(
local t = {}, a = [];
for (local i = 0; i < 20000; i++) { t["k" + i] <- i; a.push({n = i, s = "v" + i}); }
local sum = 0;
foreach (k, v in t) sum += v;
for (local i = 0; i < 20000; i += 2) delete t["k" + i];
print(sum + " " + t.len() + " " + a.len());
)";

TEST(SquirrelThreads, VmsOnSeveralThreadsAndFreedOnAnother)
{
    for (int round = 0; round < 3; round++)
    {
        std::vector<std::unique_ptr<Host>> hosts(4);
        std::vector<std::thread> workers;
        for (size_t i = 0; i < hosts.size(); i++)
            workers.emplace_back(
                [&hosts, i]
                {
                    hosts[i] = std::make_unique<Host>();
                    hosts[i]->Run(kChurn);
                });
        for (auto& w : workers)
            w.join();
        // the threads that made them are gone: everything is freed here
        for (auto& h : hosts)
        {
            ASSERT_TRUE(h);
            EXPECT_EQ(h->output.out, "199990000 10000 20000");
            EXPECT_TRUE(h->Run(kChurn));
            EXPECT_EQ(h->output.out, "199990000 10000 20000199990000 10000 20000");
            h.reset();
        }
    }
}

} // namespace
