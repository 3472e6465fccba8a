// Input files: only regular files within their limit are read; every other kind of path is
// refused before anything is read, and nothing waits on a pipe.
#include "host/files/KvInputFile.h"

#include "host/files/KvFileRefusal.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Each test gets a folder holding data.csv, whose eight bytes are "a,b\n1,2\n", and the folder is
// removed after the test.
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
    // No writer ever opens this pipe, so the refusal has to come without waiting on it.
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = path("socket");
    // The value-initialised address leaves the last byte zero, so the copied path stays
    // terminated.
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A link to a missing target counts as Missing, just as a missing file does.
    std::filesystem::create_symlink(path("nowhere"), path("dangling"));

    using Reason = KvFileRefusal::Reason;
    struct Case {
        std::string path;
        std::uint64_t limit;
        const char* says;
        Reason reason;
    };
    // Each case names text the message must contain and the reason expected. The socket's message
    // says only "Cannot read", yet its reason is NotAFile. A limit of 7 against the 8-byte file
    // gives TooLarge.
    const Case cases[] = {
        {"", KvInputFile::kDataLimit, "has no path", Reason::BadPath},
        {path("data.csv") + std::string(1, '\0') + "x", KvInputFile::kDataLimit, "NUL",
         Reason::BadPath},
        {folder.string(), KvInputFile::kDataLimit, "a folder", Reason::NotAFile},
        {path("pipe"), KvInputFile::kDataLimit, "a named pipe", Reason::NotAFile},
        {socketPath, KvInputFile::kDataLimit, "Cannot read", Reason::NotAFile},
        {"/dev/zero", KvInputFile::kDataLimit, "a device", Reason::NotAFile},
        {path("data.csv"), 7, "more than the limit of 7", Reason::TooLarge},
        {path("missing.csv"), KvInputFile::kDataLimit, "Cannot read", Reason::Missing},
        {path("dangling"), KvInputFile::kDataLimit, "Cannot read", Reason::Missing},
    };
    // Every case must throw a KvFileRefusal with code "File". A constructor that returns counts as
    // a failure.
    for (const Case& c : cases) {
        try {
            KvInputFile file(c.path, c.limit, "data file");
            ADD_FAILURE() << "opened " << c.path;
        } catch (const KvFileRefusal& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos)
                << c.path << ": " << e.what();
            EXPECT_EQ(e.Code(), "File");
            EXPECT_EQ(e.Why(), c.reason) << c.path;
        }
    }
    ::close(listener);
}

} // namespace
