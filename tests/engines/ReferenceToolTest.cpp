// The new types against the tools that define them in practice (b3sum, xxh128sum, b2sum, rhash,
// sha224sum, openssl), run as processes: every length to 2 KiB, and BLAKE3's chunk and tree
// edges up to 16 MiB + 7 fed the ways the program feeds a file.
#include "EngineList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

struct Tool {
    const char* type;
    const char* command; // prints "digest name" per file, or "digest *name"
    std::function<std::unique_ptr<TDigestEngine>()> make;
};

template <class T> std::function<std::unique_ptr<TDigestEngine>()> Maker()
{
    return [] { return std::make_unique<T>(); };
}

const std::vector<Tool>& Tools()
{
    static const std::vector<Tool> tools = {
        {"BLAKE3", "b3sum", Maker<TDigestBlake3>()},
        {"XXH128", "xxh128sum", Maker<TDigestXXH128>()},
        {"BLAKE2b", "b2sum", Maker<TDigestBlake2b>()},
        {"BLAKE2s", "openssl dgst -blake2s256 -r", Maker<TDigestBlake2s>()},
        {"SHA3-256", "rhash --sha3-256", Maker<TDigestSHA3_256>()},
        {"SHA224", "sha224sum", Maker<TDigestSHA224>()},
    };
    return tools;
}

const Tool& ToolFor(const std::string& type)
{
    for (const Tool& t : Tools())
        if (t.type == type) return t;
    throw std::runtime_error("no tool for " + type);
}

// A folder of its own, removed with everything in it.
class TempFolder {
public:
    TempFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tessaly-tools-XXXXXX";
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        fPath = pattern;
    }
    ~TempFolder() { std::system(("rm -rf '" + fPath + "'").c_str()); }
    const std::string& Path() const { return fPath; }

private:
    std::string fPath;
};

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t length)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Runs the tool over the named files in Folder: their digests by name.
std::map<std::string, std::string> ToolDigests(const Tool& tool, const std::string& folder,
                                               const std::vector<std::string>& names)
{
    std::string command = "cd '" + folder + "' && " + tool.command;
    for (const std::string& name : names)
        command += " " + name;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string output;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    const int status = pclose(pipe);
    if (status != 0) throw std::runtime_error(std::string(tool.command) + " failed; is it installed?");
    std::map<std::string, std::string> digests;
    std::istringstream lines(output);
    for (std::string digest, name; lines >> digest >> name;)
        digests[name[0] == '*' ? name.substr(1) : name] = digest;
    return digests;
}

class AgainstTool : public ::testing::TestWithParam<Tool> {};

INSTANTIATE_TEST_SUITE_P(Tools, AgainstTool, ::testing::ValuesIn(Tools()),
                         [](const auto& info) { return TestNameOf(info.param.type); });

void PrintTo(const Tool& t, std::ostream* os)
{
    *os << t.type;
}

TEST_P(AgainstTool, EveryLengthToTwoKibibytes)
{
    const Tool& tool = GetParam();
    TempFolder folder;
    const auto data = Pattern(2048, 9);
    std::vector<std::string> names;
    for (std::size_t length = 0; length <= 2048; ++length) {
        names.push_back("n" + std::to_string(length));
        WriteFile(folder.Path() + "/" + names.back(), data.data(), length);
    }
    const auto expected = ToolDigests(tool, folder.Path(), names);
    ASSERT_EQ(expected.size(), names.size());
    for (std::size_t length = 0; length <= 2048; ++length) {
        auto engine = tool.make();
        engine->Init();
        engine->Update(data.data(), static_cast<std::uint32_t>(length));
        ASSERT_EQ(Finish(*engine), expected.at(names[length])) << "length " << length;
    }
}

// Lengths at and beside every power of two from one chunk to 16 MiB, where BLAKE3's tree gains a
// level, and odd sizes between; each fed in one call, in the program's 256 KiB reads, and in
// pieces that never line up with a chunk.
TEST(AgainstToolLarge, TreeEdgesToSixteenMebibytesPlusSeven)
{
    std::vector<std::size_t> lengths;
    for (std::size_t size = 1024; size <= (std::size_t(16) << 20); size *= 2)
        for (std::size_t length : {size - 1, size, size + 1})
            lengths.push_back(length);
    for (std::size_t length :
         {std::size_t(3) * 1024 * 1024 + 7, std::size_t(5) * 1024 * 1024 + 1025, (std::size_t(16) << 20) + 7})
        lengths.push_back(length);
    const auto data = Pattern(lengths.back(), 1);

    TempFolder folder;
    std::vector<std::string> names;
    for (std::size_t length : lengths) {
        names.push_back("n" + std::to_string(length));
        WriteFile(folder.Path() + "/" + names.back(), data.data(), length);
    }
    for (const char* type : {"BLAKE3", "XXH128"}) {
        const Tool& tool = ToolFor(type);
        const auto expected = ToolDigests(tool, folder.Path(), names);
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            const std::size_t length = lengths[i];
            for (std::size_t piece : {length, std::size_t(256) * 1024, std::size_t(1000003), std::size_t(65536 + 5)}) {
                auto engine = tool.make();
                engine->Init();
                for (std::size_t pos = 0; pos < length; pos += piece)
                    engine->Update(data.data() + pos, static_cast<std::uint32_t>(std::min(piece, length - pos)));
                ASSERT_EQ(Finish(*engine), expected.at(names[i]))
                    << type << " length " << length << " pieces " << piece;
            }
        }
    }
}

} // namespace
