// Data files loaded into a pool: what is not a regular file within the size limit is refused
// at once (nothing waits on a pipe or reads a device without end), and a load that fails
// anywhere in the file leaves the pool as it was.
#include "host/base/KvError.h"
#include "host/files/KvInputFile.h"
#include "host/pool/CKvDataPoolClient.h"
#include "host/readers/KvFileReader.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Each test gets a folder named after the process id under the temporary directory. It also gets a
// pool that already holds the table kept, with two data rows from kept.csv, for Refusal to check.
class DataFileLoad : public testing::Test {
protected:
    void SetUp() override {
        folder =
            std::filesystem::temp_directory_path() / ("orrel-data-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // The reader's limits are set through static calls, so they outlive a test. Saving them
        // here and restoring them in TearDown stops a limit that one test lowers from refusing
        // files in later tests.
        before = KvFileReader::CurrentLimits();
        pool.Load(Write("kept.csv", "x,y\n1,a\n2,b\n"));
    }
    void TearDown() override {
        KvFileReader::SetLimits(before);
        std::filesystem::remove_all(folder);
    }

    std::string Path(const std::string& name) const { return (folder / name).string(); }
    std::string Write(const std::string& name, const std::string& text) const {
        // Binary mode keeps line ends as written. The stream is a temporary, so it is flushed and
        // closed at the end of this statement, before any load reads the file.
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name);
    }

    // The message of the error loading `path` throws, after checking the pool kept the tables
    // it had.
    std::string Refusal(const std::string& path) {
        const std::size_t tables = pool.Tables().size();
        std::string message;
        try {
            pool.Load(path);
            // ADD_FAILURE is used rather than FAIL, which needs a void function, so the pool
            // checks below still run. The empty message then also fails the caller's find checks.
            ADD_FAILURE() << "loaded " << path;
        } catch (const KvError& e) {
            message = e.Message();
        }
        EXPECT_EQ(pool.Tables().size(), tables) << path;
        const KvTable* kept = pool.FindTable("kept");
        EXPECT_NE(kept, nullptr);
        if (kept) {
            EXPECT_EQ(kept->Length(), 2);
        }
        return message;
    }

    std::filesystem::path folder;
    KvFileReader::Limits before;
    CKvDataPoolClient pool;
};

TEST_F(DataFileLoad, RefusesWhatIsNotARegularFileAtOnce) {
    std::filesystem::create_directories(Path("folder.csv"));
    ASSERT_EQ(::mkfifo(Path("pipe.csv").c_str(), 0600), 0);
    // The links name devices, and the expected word is device, so a link is judged by what it
    // points to; reading /dev/zero itself has no end.
    std::filesystem::create_symlink("/dev/zero", Path("zero.csv"));
    std::filesystem::create_symlink("/dev/urandom", Path("random.json"));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sockaddr_un was zeroed and copy takes at most one byte less than sun_path, so the path stays
    // terminated; bind makes a socket file at that path.
    Path("socket.tsv").copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const struct {
        const char* name;
        const char* says;
    } cases[] = {
        {"folder.csv", "is a folder"}, {"pipe.csv", "is a named pipe"},
        {"zero.csv", "is a device"},   {"random.json", "is a device"},
        {"socket.tsv", "Cannot read"}, {"absent.csv", "No such file"},
    };
    for (const auto& c : cases) {
        const std::string message = Refusal(Path(c.name));
        EXPECT_NE(message.find(c.says), std::string::npos) << c.name << ": " << message;
        EXPECT_NE(message.find(Path(c.name)), std::string::npos) << message;
    }
    ::close(listener);
}

TEST_F(DataFileLoad, TheLimitsAreSettable) {
    // The file is eleven bytes, four lines of two bytes and one of three. A limit of 10 refuses it
    // and 11 loads its 4 data rows, so a file exactly at the limit passes.
    const std::string file = Write("eleven.csv", "a\n1\n2\n3\n45\n");
    KvFileReader::SetLimits({.bytes = 10});
    const std::string message = Refusal(file);
    EXPECT_NE(message.find("11 bytes, more than the limit of 10"), std::string::npos) << message;
    KvFileReader::SetLimits({.bytes = 11});
    EXPECT_EQ(pool.Load(file)->Length(), 4);

    const std::string records = Write("keys.json", R"([{"a": 1, "b": 2}, {"c": 3}])");
    KvFileReader::SetLimits({.jsonKeys = 2});
    // Keys a, b and c make three. With a limit of 2, the error points at column 21, the opening
    // quote of c, the first key past the limit.
    const std::string keys = Refusal(records);
    EXPECT_NE(keys.find("line 1, column 21: ?the records have more than 2 different keys"),
              std::string::npos)
        << keys;
    KvFileReader::SetLimits({.jsonKeys = 3});
    EXPECT_EQ(pool.Load(records)->FieldCount(), 3);
}

// Each file is good up to a fault near its end, after many rows were read and typed.
TEST_F(DataFileLoad, AFailedLoadLeavesThePoolAsItWas) {
    std::string rows = "n,s\n";
    for (int row = 0; row < 50000; ++row) {
        rows += std::to_string(row) + ",r" + std::to_string(row) + "\n";
    }
    std::string records = "[";
    for (int row = 0; row < 50000; ++row) {
        records +=
            "{\"n\": " + std::to_string(row) + ", \"k" + std::to_string(row % 50) + "\": \"v\"},\n";
    }
    const struct {
        std::string name;
        std::string text;
        const char* says;
    } cases[] = {
        {"ragged.csv", rows + "1,2,3\n", "line 50002, column 5"},
        {"quote.csv", rows + "1,\"open\n", "no closing quote"},
        {"latin1.tsv", "n\n" + std::string(60000, '7') + "\nCaf\xE9\n", "invalid UTF-8"},
        {"broken.json", records + "{\"n\": }]", "line 50001, column 7: ?expected a value"},
        {"unclosed.json", records, "expected a value"},
    };
    for (const auto& c : cases) {
        const std::string message = Refusal(Write(c.name, c.text));
        EXPECT_NE(message.find(c.says), std::string::npos) << c.name << ": " << message;
    }
    // The limit is one byte under the size of rows, so it refuses a file that otherwise loads.
    KvFileReader::SetLimits({.bytes = rows.size() - 1});
    EXPECT_NE(Refusal(Write("large.csv", rows)).find("more than the limit"), std::string::npos);
}

TEST_F(DataFileLoad, AFileThatGrowsWhileItIsReadIsReadToItsEndWithinTheLimit) {
    const std::string path = Write("growing.csv", "a\n1\n");
    // The file is opened with a limit of 8 while it holds 4 bytes. After the append it holds 8,
    // and ReadAll returns all of them, so it reads to the end as the file is then.
    KvInputFile file(path, 8, "data file");
    std::ofstream(path, std::ios::app) << "2\n3\n";
    EXPECT_EQ(file.ReadAll(), "a\n1\n2\n3\n");

    KvInputFile tooLong(path, 9, "data file");
    // The file now holds 8 bytes, and the append makes 10, past the limit of 9, so ReadAll throws.
    std::ofstream(path, std::ios::app) << "4\n";
    EXPECT_THROW(tooLong.ReadAll(), KvError);
}

} // namespace
