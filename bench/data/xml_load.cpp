// Loading a ~10 MB XML database through the data manager, against parsing the same file with libxml2 and
// loading and walking it with pugixml (when the build found it).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <libxml/parser.h>
#if defined(CV_BENCH_PUGIXML)
#include <pugixml.hpp>
#endif

#include "cv/DataManager.h"
#include "cv/File.h"

namespace
{
struct BenchFile
{
    std::string root;
    std::string path;   // engine path
    std::string native; // the same file on the disk
    size_t size = 0;

    BenchFile()
    {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/cv_xml_bench_XXXXXX";
        // mkdtemp replaces the X's in place, so it needs a writable, zero-terminated copy of the
        // pattern.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        root = mkdtemp(buffer.data()) ? buffer.data() : "";
        std::string bundle = root + "/bundle";
        std::string command = "mkdir -p '" + bundle + "'";
        if (system(command.c_str()) != 0)
        {
            return;
        }
        CVI_SetBundleDirectory(bundle.c_str());
        CVI_SetUserBaseDirectory((root + "/user").c_str());
        CVI_InitializeFileSystems();
        CVI_InitializeUserPaths("Developer", "Bench");
        path = "user://bench.xml";
        native = CV_ConvertStaticPathToNativeOSPath(path.c_str()).CStr();

        // Arrays of nodes much like game data: ids, a few numbers and names, some long nodes and texts.
        std::string text = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n";
        // Holds one tag or node at a time. snprintf cuts longer text off silently, so a node grown
        // past 511 characters would leave broken XML.
        char line[512];
        int node = 0;
        // The size is tested only between arrays, so the last one is complete and the text ends
        // somewhat past 10,485,760 bytes.
        for (int array = 0; text.size() < 10u * 1024u * 1024u; ++array)
        {
            snprintf(line, sizeof(line), "\n\t<array id=\"array_%d\" version=\"%d\">\n", array, array % 7);
            text += line;
            // i restarts in each array while node runs on, which keeps node ids unique in the
            // whole file: the second array starts at node_200.
            for (int i = 0; i < 200; ++i, ++node)
            {
                // True for i = 0, 10, ... 190, so an array holds 20 long nodes with text and 180
                // short self-closing ones.
                if (i % 10 == 0)
                {
                    snprintf(line, sizeof(line),
                             "\t\t<node id=\"node_%d\"\n\t\t type=\"monster\"\n\t\t hp=\"%d\"\n\t\t "
                             "speed=\"%d.5\"\n"
                             "\t\t name=\"Monster number %d\"\n\t\t tags=\"enemy,ground,melee\"\n\t\t>A "
                             "monster that "
                             "walks the level and bites.</node>\n\n",
                             node, 100 + i, i % 5, node);
                }
                else
                {
                    snprintf(line, sizeof(line),
                             "\t\t<node id=\"node_%d\" value=\"%d\" scale=\"%d.25\" label=\"item %d\" />\n",
                             node, node * 3, i % 4, i);
                }
                text += line;
            }
            text += "\t</array>\n";
        }
        text += "</root>\n";
        FILE* file = fopen(native.c_str(), "wb");
        if (file != nullptr)
        {
            fwrite(text.data(), 1, text.size(), file);
            fclose(file);
        }
        // Counted from the text in memory; the benchmarks multiply it by their iterations to
        // report bytes per second.
        size = text.size();
    }

    ~BenchFile()
    {
        CVI_ShutdownFileSystems();
        // An empty root, left when mkdtemp failed, must not reach rm -rf.
        if (root.size() > 5)
        {
            std::string command = "rm -rf '" + root + "'";
            (void)!system(command.c_str());
        }
    }
};

BenchFile& File()
{
    // Built on first use rather than before main, so a run that only lists the benchmarks writes
    // no file.
    static BenchFile file;
    return file;
}

void BM_DataManagerLoad(benchmark::State& state)
{
    BenchFile& file = File();
    DataManager* manager = DataManager::GetFrameworkInstance();
    int nodes = 0;
    for (auto _ : state)
    {
        DMDatabase* database = manager->GetDatabase(file.path.c_str());
        // Reset for each load, so that the counter reports the nodes of one load and not their sum
        // over the iterations.
        nodes = 0;
        for (int i = 0; i < database->GetNumberOfArrays(); ++i)
        {
            nodes += database->GetArrayByIndex(i)->GetNumberOfNodes();
        }
        // Pairs with GetDatabase inside the loop, so the cost of releasing is part of the measured
        // time.
        manager->ReleaseDatabase(database);
    }
    // Without this test a load that produced nothing would pass for a very fast one.
    if (nodes == 0)
    {
        state.SkipWithError("the database did not load");
    }
    state.counters["nodes"] = nodes;
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)file.size);
}

void BM_LibXml2Parse(benchmark::State& state)
{
    BenchFile& file = File();
    for (auto _ : state)
    {
        // NONET keeps the parser from fetching anything over the network. Building the tree and
        // freeing it are both timed.
        xmlDocPtr document = xmlReadFile(file.native.c_str(), nullptr, XML_PARSE_NONET);
        if (document == nullptr)
        {
            state.SkipWithError("libxml2 refused the file");
            // SkipWithError only marks the run as failed; the loop has to be left by hand.
            break;
        }
        xmlFreeDoc(document);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)file.size);
}

#if defined(CV_BENCH_PUGIXML)
// Every element and attribute is visited and its texts read, as the data manager copies each of them.
size_t WalkNode(const pugi::xml_node& node, size_t* nodes)
{
    // Sums the lengths of names and values, depth first. strlen has to read each string to its
    // end, which is what makes the walk touch the texts.
    size_t bytes = 0;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
    {
        // Text counts as a node of its own here. With pugixml's default options an array adds 221:
        // itself, its 200 nodes and the texts of the 20 long ones.
        ++*nodes;
        bytes += strlen(child.name()) + strlen(child.value());
        for (pugi::xml_attribute attribute = child.first_attribute(); attribute;
             attribute = attribute.next_attribute())
        {
            bytes += strlen(attribute.name()) + strlen(attribute.value());
        }
        bytes += WalkNode(child, nodes);
    }
    return bytes;
}

void BM_PugixmlLoadAndWalk(benchmark::State& state)
{
    BenchFile& file = File();
    size_t nodes = 0;
    for (auto _ : state)
    {
        pugi::xml_document document;
        pugi::xml_parse_result result = document.load_file(file.native.c_str());
        if (!result)
        {
            state.SkipWithError("pugixml refused the file");
            break;
        }
        nodes = 0;
        // Keeps the compiler from dropping a walk whose byte count is not used.
        benchmark::DoNotOptimize(WalkNode(document, &nodes));
    }
    state.counters["xml_nodes"] = (double)nodes;
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)file.size);
}
#endif
} // namespace

// At least two seconds each, so that loads this slow still repeat often enough to average.
BENCHMARK(BM_DataManagerLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LibXml2Parse)->Unit(benchmark::kMillisecond)->MinTime(2.0);
#if defined(CV_BENCH_PUGIXML)
BENCHMARK(BM_PugixmlLoadAndWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);
#endif

BENCHMARK_MAIN();
