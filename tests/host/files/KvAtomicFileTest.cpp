// KvAtomicFile: the target replaced whole at the commit, or left as it was with no temporary
// file behind; the temporary is a fresh file of its own, never a name planted beforehand, and
// the clean-up removes nothing but that file.
#include "host/files/KvAtomicFile.h"

#include "host/base/KvError.h"
#include "tests/host/persist/PersistTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <stdexcept>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

TEST(KvAtomicFile, ACommittedWriteReplacesTheTargetAndLeavesNoTemporary) {
    ScratchFolder folder;
    const std::string target = folder.File("plot.bag");
    WriteFileText(target, "old, and longer than the new text");
    {
        KvAtomicFile file(target);
        const fs::path temporary(file.TemporaryPath());
        EXPECT_EQ(temporary.parent_path(), fs::path(target).parent_path());
        EXPECT_EQ(temporary.filename().string().rfind("plot.bag.", 0), 0u);
        struct stat status {};
        ASSERT_EQ(::lstat(file.TemporaryPath().c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(status.st_mode & 0777, 0666 & ~CurrentUmask());
        ASSERT_TRUE(file.Write("ne"));
        ASSERT_TRUE(file.Write("w"));
        EXPECT_EQ(ReadFileText(target), "old, and longer than the new text")
            << "the target changes only at the commit";
        EXPECT_FALSE(file.Commit());
    }
    EXPECT_EQ(ReadFileText(target), "new");
    EXPECT_EQ(NamesIn(folder.File("")), std::set<std::string>{"plot.bag"});
}

TEST(KvAtomicFile, AWriterThatThrowsLeavesTheTargetAsItWasAndNoTemporary) {
    ScratchFolder folder;
    const std::string target = folder.File("plot.png");
    WriteFileText(target, "old");
    EXPECT_THROW(
        {
            KvAtomicFile file(target);
            file.Write("half a picture");
            throw std::runtime_error("the writer failed");
        },
        std::runtime_error);
    EXPECT_EQ(ReadFileText(target), "old");
    EXPECT_EQ(NamesIn(folder.File("")), std::set<std::string>{"plot.png"});
}

// Links planted at the names a temporary file used to have, and at names like them, lead out
// of the folder: none is opened, written through or removed.
TEST(KvAtomicFile, ANamePlantedBeforehandIsNeverOpenedNorWrittenThrough) {
    ScratchFolder folder;
    ScratchFolder outside;
    const std::string secret = outside.File("secret");
    WriteFileText(secret, "kept");
    const std::string target = folder.File("shot.png");
    const std::string planted[] = {".part", ".partial", ".saving", ".tmp"};
    for (const std::string& suffix : planted) {
        fs::create_symlink(secret, target + suffix);
    }
    {
        KvAtomicFile file(target);
        for (const std::string& suffix : planted) {
            EXPECT_NE(file.TemporaryPath(), target + suffix);
        }
        struct stat status {};
        ASSERT_EQ(::lstat(file.TemporaryPath().c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(status.st_size, 0) << "a fresh file, not one that was there";
        ASSERT_TRUE(file.Write("picture"));
        EXPECT_FALSE(file.Commit());
    }
    EXPECT_EQ(ReadFileText(target), "picture");
    EXPECT_EQ(ReadFileText(secret), "kept");
    for (const std::string& suffix : planted) {
        EXPECT_TRUE(fs::is_symlink(target + suffix)) << suffix;
    }
}

// Something else put at the temporary's name after it was made (a file moved there, a link)
// is neither removed by the clean-up nor renamed over the target.
TEST(KvAtomicFile, TheCleanUpRemovesOnlyTheFileItMade) {
    ScratchFolder folder;
    const std::string target = folder.File("plot.stg");
    WriteFileText(target, "old");
    const std::string other = folder.File("other");
    std::string temporary;
    {
        KvAtomicFile file(target);
        temporary = file.TemporaryPath();
        file.Write("new");
        WriteFileText(other, "someone else's");
        fs::rename(other, temporary);
        EXPECT_TRUE(file.Commit()) << "the temporary is no longer the file it wrote";
    }
    EXPECT_EQ(ReadFileText(target), "old");
    EXPECT_EQ(ReadFileText(temporary), "someone else's");

    fs::remove(temporary);
    {
        KvAtomicFile file(target);
        temporary = file.TemporaryPath();
        fs::remove(temporary);
        fs::create_symlink(target, temporary);
    }
    EXPECT_TRUE(fs::is_symlink(temporary)) << "the object went without a commit";
    EXPECT_EQ(ReadFileText(target), "old");
}

TEST(KvAtomicFile, AFailedRenameAnswersWhyAndLeavesNoTemporary) {
    ScratchFolder folder;
    // A folder with a file in it cannot be replaced by a file.
    const std::string target = folder.File("taken");
    fs::create_directory(target);
    WriteFileText(target + "/inside", "kept");
    KvAtomicFile file(target);
    ASSERT_TRUE(file.Write("new"));
    const std::error_code error = file.Commit();
    EXPECT_TRUE(error);
    EXPECT_FALSE(error.message().empty());
    EXPECT_FALSE(fs::exists(file.TemporaryPath()));
    EXPECT_EQ(ReadFileText(target + "/inside"), "kept");
}

TEST(KvAtomicFile, AWriteIntoAMissingFolderFailsAndCreatesNothing) {
    ScratchFolder folder;
    KvAtomicFile file(folder.File("missing/plot.bag"));
    EXPECT_EQ(file.Descriptor(), -1);
    EXPECT_FALSE(file.Write("new"));
    EXPECT_EQ(file.Commit(), std::errc::no_such_file_or_directory);
    EXPECT_FALSE(fs::exists(folder.File("missing")));
}

// The part before the NUL names a file and a folder that are there: neither is written,
// replaced or removed.
TEST(KvAtomicFile, APathWithANulIsRefusedBeforeAnythingIsCreated) {
    ScratchFolder folder;
    WriteFileText(folder.File("plot.bag"), "kept");
    fs::create_directory(folder.File("sub"));
    for (const std::string& target :
         {folder.File("plot.bag") + std::string(1, '\0') + ".png",
          folder.File("sub") + std::string(1, '\0') + "/plot.bag", std::string()}) {
        try {
            KvAtomicFile file(target);
            ADD_FAILURE() << "made a file for " << target;
        } catch (const KvError& e) {
            EXPECT_EQ(e.Code(), "File");
        }
    }
    EXPECT_EQ(NamesIn(folder.File("")), (std::set<std::string>{"plot.bag", "sub"}));
    EXPECT_EQ(ReadFileText(folder.File("plot.bag")), "kept");
}

} // namespace
