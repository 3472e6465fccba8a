/*
 * Tests the in-memory IStream made by MemoryStream::Create, either empty or over initial bytes.
 * The tests cover writing, seeking from each origin, short reads at the end, zero filling, size
 * reporting, refused seeks and sizes, and CopyTo into a second stream. They also check that clones
 * share the byte buffer but keep their own position. MemoryStream::Contents reads a stream's whole
 * buffer out for comparison.
 */
#include "platform/com/MemoryStream.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Wraps a signed offset for Seek, whose move argument is a LARGE_INTEGER.
LARGE_INTEGER Offset(LONGLONG v) {
    return LARGE_INTEGER{v};
}

TEST(MemoryStream, WriteSeekReadAndGrow) {
    CComPtr<IStream> s;
    ASSERT_EQ(MemoryStream::Create(&s), S_OK);
    ULONG done = 0;
    ASSERT_EQ(s->Write("hello", 5, &done), S_OK);
    EXPECT_EQ(done, 5u);
    ULARGE_INTEGER pos{};
    // After writing 5 bytes the position is 5; moving back 3 from the current position lands at 2.
    ASSERT_EQ(s->Seek(Offset(-3), STREAM_SEEK_CUR, &pos), S_OK);
    EXPECT_EQ(pos.QuadPart, 2u);
    char buf[8] = {};
    ASSERT_EQ(s->Read(buf, sizeof buf, &done), S_OK);
    EXPECT_EQ(done, 3u) << "a read at the end gives fewer bytes";
    EXPECT_EQ(std::memcmp(buf, "llo", 3), 0);

    // Writing past the end fills the gap with zeros.
    ASSERT_EQ(s->Seek(Offset(2), STREAM_SEEK_END, nullptr), S_OK);
    // The seek put the position at 5 + 2 = 7, so this byte lands at index 7, indexes 5 and 6 read
    // as zero, and the size becomes 8.
    ASSERT_EQ(s->Write("!", 1, nullptr), S_OK);
    std::vector<BYTE> bytes;
    ASSERT_EQ(MemoryStream::Contents(s, bytes), S_OK);
    EXPECT_EQ(bytes, (std::vector<BYTE>{'h', 'e', 'l', 'l', 'o', 0, 0, '!'}));

    STATSTG stat;
    ASSERT_EQ(s->Stat(&stat, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 8u);
    EXPECT_EQ(stat.type, STGTY_STREAM);
    EXPECT_EQ(stat.pwcsName, nullptr);
}

TEST(MemoryStream, RefusesBadSeeks) {
    CComPtr<IStream> s;
    ASSERT_EQ(MemoryStream::Create({1, 2, 3}, &s), S_OK);
    ULARGE_INTEGER pos{};
    // A negative absolute position, an unknown origin of 7 and an end-relative move that overflows
    // are each refused with STG_E_INVALIDFUNCTION.
    EXPECT_EQ(s->Seek(Offset(-1), STREAM_SEEK_SET, &pos), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(s->Seek(Offset(0), 7, &pos), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(s->Seek(Offset(std::numeric_limits<LONGLONG>::max()), STREAM_SEEK_END, &pos),
              STG_E_INVALIDFUNCTION);
    ASSERT_EQ(s->Seek(Offset(0), STREAM_SEEK_CUR, &pos), S_OK);
    EXPECT_EQ(pos.QuadPart, 0u) << "a refused seek leaves the position";
    // The largest possible size is refused with STG_E_MEDIUMFULL.
    EXPECT_EQ(s->SetSize(ULARGE_INTEGER{~0ull}), STG_E_MEDIUMFULL);
}

TEST(MemoryStream, ClonesShareBytesNotPosition) {
    CComPtr<IStream> s;
    ASSERT_EQ(MemoryStream::Create({'a', 'b', 'c', 'd'}, &s), S_OK);
    char c = 0;
    ASSERT_EQ(s->Read(&c, 1, nullptr), S_OK);
    CComPtr<IStream> clone;
    // The original has already read 'a', so the clone starts at position 1.
    ASSERT_EQ(s->Clone(&clone), S_OK);
    ASSERT_EQ(clone->Read(&c, 1, nullptr), S_OK);
    EXPECT_EQ(c, 'b');
    // The clone writes 'X' at position 2 while the original is still at position 1.
    ASSERT_EQ(clone->Write("X", 1, nullptr), S_OK);
    ASSERT_EQ(s->Read(&c, 1, nullptr), S_OK);
    EXPECT_EQ(c, 'b');
    ASSERT_EQ(s->Read(&c, 1, nullptr), S_OK);
    EXPECT_EQ(c, 'X') << "the clone wrote into the shared bytes";
}

TEST(MemoryStream, CopyToAnotherStream) {
    CComPtr<IStream> from;
    CComPtr<IStream> to;
    ASSERT_EQ(MemoryStream::Create({1, 2, 3, 4, 5}, &from), S_OK);
    ASSERT_EQ(MemoryStream::Create(&to), S_OK);
    ASSERT_EQ(from->Seek(Offset(1), STREAM_SEEK_SET, nullptr), S_OK);
    ULARGE_INTEGER read{};
    ULARGE_INTEGER written{};
    // Reading starts at offset 1, so a 10-byte request copies only the 4 remaining bytes and
    // reports 4 read and 4 written.
    ASSERT_EQ(from->CopyTo(to, ULARGE_INTEGER{10}, &read, &written), S_OK);
    EXPECT_EQ(read.QuadPart, 4u);
    EXPECT_EQ(written.QuadPart, 4u);
    std::vector<BYTE> bytes;
    ASSERT_EQ(MemoryStream::Contents(to, bytes), S_OK);
    EXPECT_EQ(bytes, (std::vector<BYTE>{2, 3, 4, 5}));
    // Region locking is refused on this stream.
    EXPECT_EQ(from->LockRegion(ULARGE_INTEGER{0}, ULARGE_INTEGER{1}, 0), STG_E_INVALIDFUNCTION);
}

} // namespace
