// KvAtomicFile: the target replaced whole at the commit, or left as it was with no temporary
// file behind.
#include "host/files/KvAtomicFile.h"

#include "tests/host/persist/PersistTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

TEST(KvAtomicFile, ACommittedWriteReplacesTheTargetAndLeavesNoTemporary) {
    ScratchFolder folder;
    const std::string target = folder.File("plot.bag");
    WriteFileText(target, "old, and longer than the new text");
    {
        KvAtomicFile file(target, ".saving");
        EXPECT_EQ(file.TemporaryPath(), target + ".saving");
        ASSERT_TRUE(file.Write("new"));
        EXPECT_EQ(ReadFileText(target), "old, and longer than the new text")
            << "the target changes only at the commit";
        EXPECT_FALSE(file.Commit());
    }
    EXPECT_EQ(ReadFileText(target), "new");
    EXPECT_FALSE(fs::exists(target + ".saving"));
}

TEST(KvAtomicFile, AWriterThatThrowsLeavesTheTargetAsItWasAndNoTemporary) {
    ScratchFolder folder;
    const std::string target = folder.File("plot.png");
    WriteFileText(target, "old");
    std::string temporary;
    EXPECT_THROW(
        {
            KvAtomicFile file(target);
            temporary = file.TemporaryPath();
            WriteFileText(temporary, "half a picture");
            throw std::runtime_error("the writer failed");
        },
        std::runtime_error);
    EXPECT_EQ(ReadFileText(target), "old");
    EXPECT_FALSE(fs::exists(temporary));
}

TEST(KvAtomicFile, AWriteThatCannotOpenItsTemporaryLeavesTheTarget) {
    ScratchFolder folder;
    const std::string target = folder.File("plot.bag");
    WriteFileText(target, "old");
    // A folder (not empty, so nothing can remove it) where the temporary file would go.
    fs::create_directory(target + ".part");
    WriteFileText(target + ".part/other", "kept");
    {
        KvAtomicFile file(target);
        EXPECT_FALSE(file.Write("new"));
    }
    EXPECT_EQ(ReadFileText(target), "old");
    EXPECT_EQ(ReadFileText(target + ".part/other"), "kept");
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
    EXPECT_FALSE(file.Write("new"));
    EXPECT_TRUE(file.Commit());
    EXPECT_FALSE(fs::exists(folder.File("missing")));
}

} // namespace
