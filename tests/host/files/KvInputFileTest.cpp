// Input files: only regular files within their limit are read; every other kind of path is
// refused before anything is read, and nothing waits on a pipe.
#include "host/files/KvInputFile.h"

#include "host/base/KvError.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

class InputFile : public testing::Test {
protected:
    void SetUp() override {
        folder =
            std::filesystem::temp_directory_path() / ("orrel-input-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "data.csv") << "a,b\n1,2\n";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string path(const char* name) const { return (folder / name).string(); }

    std::filesystem::path folder;
};

TEST_F(InputFile, ReadsARegularFileWhole) {
    KvInputFile file(path("data.csv"), KvInputFile::kDataLimit, "data file");
    EXPECT_EQ(file.Size(), 8u);
    EXPECT_EQ(file.ReadAll(), "a,b\n1,2\n");
}

TEST_F(InputFile, RefusesWhatIsNotARegularFileWithinItsLimit) {
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = path("socket");
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::filesystem::create_symlink(path("nowhere"), path("dangling"));

    struct Case {
        std::string path;
        std::uint64_t limit;
        const char* says;
    };
    const Case cases[] = {
        {"", KvInputFile::kDataLimit, "has no path"},
        {path("data.csv") + std::string(1, '\0') + "x", KvInputFile::kDataLimit, "NUL"},
        {folder.string(), KvInputFile::kDataLimit, "a folder"},
        {path("pipe"), KvInputFile::kDataLimit, "a named pipe"},
        {socketPath, KvInputFile::kDataLimit, "Cannot read"},
        {"/dev/zero", KvInputFile::kDataLimit, "a device"},
        {path("data.csv"), 7, "more than the limit of 7"},
        {path("missing.csv"), KvInputFile::kDataLimit, "Cannot read"},
        {path("dangling"), KvInputFile::kDataLimit, "Cannot read"},
    };
    for (const Case& c : cases) {
        try {
            KvInputFile file(c.path, c.limit, "data file");
            ADD_FAILURE() << "opened " << c.path;
        } catch (const KvError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos)
                << c.path << ": " << e.what();
            EXPECT_EQ(e.Code(), "File");
        }
    }
    ::close(listener);
}

} // namespace
