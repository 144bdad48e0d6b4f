// Fixture shaders of every stage against the golden listing of their messages and syntax tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "ParserTestSupport.h"

using namespace ShaderTool;

namespace
{

// A file that can't be opened gives an empty string, not an error, so callers must treat empty
// text as missing. Binary mode keeps line endings as stored, which matters for an exact
// comparison.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes what the parser produced next to nothing of the repository, so a changed listing can be inspected.
std::string WriteActual(const std::string& name, const std::string& text)
{
    // mkdtemp overwrites the six X characters in place, so this must be a writable array and not a
    // pointer to a literal. The fresh directory keeps parallel runs apart, and it is not removed,
    // so the path in the failure message stays usable.
    char directory[] = "/tmp/cv_shader_parse_XXXXXX";
    if (mkdtemp(directory) == nullptr)
    {
        return "(no temporary directory)";
    }
    std::string path = std::string(directory) + "/" + name + ".expected";
    // The temporary stream is flushed and closed at the end of this statement, before the path is
    // returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

struct Fixture
{
    const char* file;
    int stage;
};

class ShaderParseGolden : public testing::TestWithParam<Fixture>
{
};

} // namespace

TEST_P(ShaderParseGolden, MatchesListing)
{
    const Fixture& fixture = GetParam();
    std::string directory = std::string(CV_TEST_DATA_DIR) + "/shaders/parse/";
    std::string source = ReadFile(directory + fixture.file);
    // Stops here on a missing fixture, which would otherwise be parsed as an empty shader.
    ASSERT_FALSE(source.empty()) << fixture.file;

    ShaderToolTest::ParseRun run;
    int result = run.Run(source, fixture.stage);
    // The result goes into the listing instead of being asserted, so a fixture with errors is
    // compared like any other.
    std::string actual = "result " + std::to_string(result) + "\n" + run.Messages() + "----\n" + run.Dump();
    std::string expected = ReadFile(directory + fixture.file + ".expected");
    // A missing .expected file reads as empty and so differs from the listing, which at least
    // holds its "result" line. A new fixture therefore fails once and leaves a listing to inspect.
    if (actual != expected)
    {
        ADD_FAILURE() << fixture.file << ": listing differs; this run's listing is in "
                      << WriteActual(fixture.file, actual);
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, ShaderParseGolden,
                         testing::Values(Fixture{"vertex_skinned.vs", STAGE_VERTEX},
                                         Fixture{"pixel_lighting.ps", STAGE_PIXEL},
                                         Fixture{"ray_generation.rgen", STAGE_RAY_GENERATION},
                                         Fixture{"closest_hit.rchit", STAGE_CLOSEST_HIT},
                                         Fixture{"miss.rmiss", STAGE_MISS},
                                         Fixture{"errors.ps", STAGE_PIXEL}),
                         [](const testing::TestParamInfo<Fixture>& info)
                         {
                             // gtest accepts only letters, digits and underscores in these names,
                             // and they must be unique: "miss.rmiss" becomes "miss_rmiss".
                             std::string name = info.param.file;
                             for (char& c : name)
                             {
                                 c = (c == '.') ? '_' : c;
                             }
                             return name;
                         });
