// Conformance corpus: each script's standard output must match its recorded output byte for byte.
#include <gtest/gtest.h>

#include "sq_test_host.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{

const std::string kCorpusDir = std::string(CV_TEST_DATA_DIR) + "/squirrel/conformance";

// Scripts that do not pass yet; each entry is removed as soon as its topic lands.
const std::set<std::string> kNotYetPassing = {};

std::vector<std::string> CorpusScripts()
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(kCorpusDir, ec))
    {
        if (e.path().extension() == ".nut")
            names.push_back(e.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class Conformance : public ::testing::TestWithParam<std::string>
{
};

TEST_P(Conformance, StdoutMatchesRecordedOutput)
{
    const std::string name = GetParam();
    if (kNotYetPassing.count(name))
        GTEST_SKIP() << name << " is on the not-yet-passing list";
    std::string src, expected;
    ASSERT_TRUE(sqtest::ReadFile(kCorpusDir + "/" + name + ".nut", src));
    ASSERT_TRUE(sqtest::ReadFile(kCorpusDir + "/" + name + ".out", expected));
    sqtest::Host host;
    host.Run(src, name + ".nut"); // errors are part of some scripts; only stdout is compared
    EXPECT_EQ(host.output.out, expected) << "stderr:\n" << host.output.err;
}

std::string ParamName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string s = "s" + info.param;
    std::replace_if(
        s.begin(), s.end(), [](char c) { return !isalnum((unsigned char)c); }, '_');
    return s;
}

INSTANTIATE_TEST_SUITE_P(Corpus, Conformance, ::testing::ValuesIn(CorpusScripts()), ParamName);

TEST(ConformanceCorpus, IsPresent)
{
    EXPECT_GE(CorpusScripts().size(), 151u);
}

} // namespace
