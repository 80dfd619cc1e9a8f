#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "bitmap.h"
#include "memory.h"
#include "picture.h"
#include "pixel_view.h"

TEST(Picture, HandleGivesHeaderUntilPictureIsGone) {
  uint32_t handle = 0;
  {
    auto picture = Picture::Create(6, 3, 8);
    ASSERT_TRUE(picture);
    handle = picture->Handle();
    BITMAP header{};
    ASSERT_EQ(GetObjectA(handle, sizeof(BITMAP), &header), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(header.bmWidth, 6);
    EXPECT_EQ(header.bmHeight, 3);
    EXPECT_EQ(header.bmWidthBytes, 8);
    EXPECT_EQ(header.bmBitsPixel, 8);
    EXPECT_EQ(header.bmBits, picture->Bits());
  }
  BITMAP after{};
  EXPECT_EQ(GetObjectA(handle, sizeof(BITMAP), &after), 0);
  EXPECT_EQ(after.bmBits, nullptr);
  EXPECT_EQ(after.bmBitsPixel, 0);
}

// A handle that names no living picture leaves the header exactly as it
// was, and a new picture never takes over the handle of one that is gone.
TEST(Picture, UnknownHandleLeavesTheHeaderAsItWas) {
  uint32_t gone = 0;
  {
    auto picture = Picture::Create(2, 2, 8);
    gone = picture->Handle();
  }
  auto later = Picture::Create(3, 3, 8);
  EXPECT_NE(later->Handle(), gone);
  EXPECT_NE(later->Handle(), 0u);
  for (const uint32_t handle : {0u, gone, later->Handle() + 1000u}) {
    BITMAP header{};
    header.bmWidth = 77;
    header.bmBitsPixel = 24;
    header.bmBits = &header;
    EXPECT_EQ(GetObjectA(handle, sizeof(BITMAP), &header), 0) << handle;
    EXPECT_EQ(header.bmWidth, 77) << handle;
    EXPECT_EQ(header.bmBitsPixel, 24) << handle;
    EXPECT_EQ(header.bmBits, &header) << handle;
  }
}

// Pictures made, read through their handles and dropped on several threads
// at once, as reading and exporting may: every header read is its own
// picture's, and the table of handles holds together (under the sanitizers
// a table changed by two threads at once is a report).
TEST(Picture, HandlesServeSeveralThreadsAtOnce) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 3000;
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int round = 0; round < kRounds; ++round) {
        const int32_t width = 1 + (t * kRounds + round) % 97;
        auto picture = Picture::Create(width, 2, 8);
        auto copy = picture->Copy();
        BITMAP header{};
        if (GetObjectA(copy->Handle(), sizeof(BITMAP), &header) != static_cast<int>(sizeof(BITMAP)) ||
            header.bmWidth != width || header.bmBits != copy->Bits()) {
          ++wrong[static_cast<size_t>(t)];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

// GetObjectA writes no more than the size it is given.
TEST(Picture, HeaderCopyStopsAtTheGivenSize) {
  auto picture = Picture::Create(6, 3, 8);
  alignas(BITMAP) uint8_t out[sizeof(BITMAP) + 8];
  std::memset(out, 0xAB, sizeof out);
  EXPECT_EQ(GetObjectA(picture->Handle(), 8, out), 8);
  int32_t fields[3];
  std::memcpy(fields, out, sizeof fields);
  EXPECT_EQ(fields[0], 0);                                 // bmType
  EXPECT_EQ(fields[1], 6);                                 // bmWidth
  EXPECT_EQ(fields[2], static_cast<int32_t>(0xABABABAB));  // bmHeight, not reached
  EXPECT_EQ(GetObjectA(picture->Handle(), sizeof out, out), static_cast<int>(sizeof(BITMAP)));
  for (size_t n = sizeof(BITMAP); n < sizeof out; ++n) EXPECT_EQ(out[n], 0xAB) << n;
}

TEST(Picture, RowsArePaddedToAMultipleOf4Bytes) {
  struct Case {
    int32_t width;
    uint16_t bitsPerPixel;
    int32_t stride;
  };
  for (const Case& c : {Case{1, 8, 4}, Case{4, 8, 4}, Case{5, 8, 8}, Case{6, 8, 8}, Case{255, 8, 256},
                        Case{256, 8, 256}, Case{1, 24, 4}, Case{2, 24, 8}, Case{5, 24, 16}, Case{1, 32, 4},
                        Case{32, 1, 4}, Case{33, 1, 8}, Case{9, 4, 8}}) {
    EXPECT_EQ(Picture::RowStride(c.width, 1, c.bitsPerPixel), c.stride) << c.width << " at " << c.bitsPerPixel;
  }
}

// Sizes that are not positive or take more than the limit give no picture, and
// nothing is allocated for them.
TEST(Picture, RefusesSizesItCannotHold) {
  struct Case {
    int32_t width;
    int32_t height;
    uint16_t bitsPerPixel;
  };
  for (const Case& c :
       {Case{0, 5, 8}, Case{5, 0, 8}, Case{-1, 5, 8}, Case{5, -1, 8}, Case{5, 5, 0}, Case{8192, 8193, 8},
        Case{8193, 8192, 8}, Case{65535, 65535, 32}, Case{INT32_MAX, 1, 32}, Case{1, INT32_MAX, 8}}) {
    EXPECT_FALSE(Picture::Create(c.width, c.height, c.bitsPerPixel))
        << c.width << "x" << c.height << " at " << c.bitsPerPixel;
  }
  auto largest = Picture::Create(8192, 8192, 8);
  ASSERT_TRUE(largest);
  EXPECT_EQ(largest->ByteCount(), int64_t{64} << 20);
}

// At 32 bits per pixel the limit is 6000 x 6000 pixels, 144 MB; at every
// other depth it stays 64 MiB (8192 x 8192 at 8, 4096 x 4096 at 32 before).
TEST(Picture, TakesTrueColourPicturesUpTo6000x6000) {
  struct Case {
    int32_t width;
    int32_t height;
    uint16_t bitsPerPixel;
    bool taken;
  };
  for (const Case& c : {Case{6000, 6000, 32, true}, Case{6001, 6000, 32, false}, Case{6000, 6001, 32, false},
                        Case{36000000, 1, 32, true}, Case{36000001, 1, 32, false}, Case{8192, 8192, 32, false},
                        Case{6000, 6000, 24, false}, Case{4096, 5461, 24, true}, Case{4096, 5462, 24, false}}) {
    EXPECT_EQ(Picture::Create(c.width, c.height, c.bitsPerPixel, false) != nullptr, c.taken)
        << c.width << "x" << c.height << " at " << c.bitsPerPixel;
  }
}

TEST(Picture, StartsBlackWithZeroPixels) {
  auto picture = Picture::Create(7, 5, 8);
  for (int64_t n = 0; n < picture->ByteCount(); ++n) ASSERT_EQ(picture->Bits()[n], 0) << n;
  for (const uint32_t colour : picture->Colors()) ASSERT_EQ(colour, 0xFF000000u);
}

TEST(Picture, WithoutMemoryHasAWholeHeaderButNoPixels) {
  auto picture = Picture::Create(6, 3, 8, false);
  ASSERT_TRUE(picture);
  BITMAP header{};
  ASSERT_EQ(GetObjectA(picture->Handle(), sizeof(BITMAP), &header), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(header.bmWidth, 6);
  EXPECT_EQ(header.bmWidthBytes, 8);
  EXPECT_EQ(header.bmHeight, 3);
  EXPECT_EQ(header.bmBitsPixel, 8);
  EXPECT_EQ(header.bmBits, nullptr);
}

// A picture over memory of the caller's: its pixels are those very bytes,
// as they stood; it takes memory of its own length only; and when it goes
// it leaves the memory alone (ASan would catch a free).
TEST(Picture, CreatedInBorrowedMemoryUsesItAndLeavesIt) {
  constexpr size_t kBytes = 8 * 3;  // 6 x 3 pixels, rows of 8 bytes
  std::vector<uint8_t> buffer(4 + kBytes + 4, 0x5A);
  const std::span<uint8_t> inside(buffer.data() + 4, kBytes);
  EXPECT_FALSE(Picture::CreateIn(std::span(buffer.data() + 4, kBytes - 1), 6, 3, 8));
  EXPECT_FALSE(Picture::CreateIn(std::span(buffer.data() + 4, kBytes + 1), 6, 3, 8));
  EXPECT_FALSE(Picture::CreateIn(inside, 0, 3, 8));
  uint32_t handle = 0;
  {
    auto picture = Picture::CreateIn(inside, 6, 3, 8);
    ASSERT_TRUE(picture);
    handle = picture->Handle();
    BITMAP header{};
    ASSERT_EQ(GetObjectA(handle, sizeof(BITMAP), &header), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(header.bmBits, inside.data());
    EXPECT_EQ(header.bmWidthBytes, 8);
    EXPECT_EQ(picture->Row(2)[7], 0x5A);
    picture->Row(2)[7] = 9;
  }
  BITMAP after{};
  EXPECT_EQ(GetObjectA(handle, sizeof(BITMAP), &after), 0);
  EXPECT_EQ(buffer[4 + kBytes - 1], 9);
  buffer[4 + kBytes - 1] = 0x5A;
  for (const uint8_t byte : buffer) ASSERT_EQ(byte, 0x5A);
}

// The view's columns are the stride's bytes, padding included; element
// (column, row) lies at bmBits + column + row * bmWidthBytes; a write
// A copy is a picture of its own: the same bytes, padding included, and
// palette, but its own memory and handle, so a turn drawn into the one
// leaves the other as it was; a picture over borrowed memory gives a copy
// that owns its pixels.
TEST(Picture, CopyHasItsOwnPixelsPaletteAndHandle) {
  std::vector<uint8_t> buffer(8 * 3);
  for (size_t n = 0; n < buffer.size(); ++n) buffer[n] = static_cast<uint8_t>(n * 11 + 1);
  auto original = Picture::CreateIn(buffer, 6, 3, 8);
  ASSERT_TRUE(original);
  original->Colors()[200] = 0xFF123456u;
  const auto copy = original->Copy();
  ASSERT_TRUE(copy);
  EXPECT_NE(copy->Handle(), original->Handle());
  EXPECT_NE(copy->Bits(), original->Bits());
  EXPECT_EQ(copy->Stride(), 8);
  EXPECT_EQ(std::memcmp(copy->Bits(), buffer.data(), buffer.size()), 0);
  EXPECT_EQ(copy->Colors(), original->Colors());
  original->Row(1)[7] = 0;
  EXPECT_EQ(copy->Row(1)[7], static_cast<uint8_t>(15 * 11 + 1));
  original.reset();
  EXPECT_EQ(copy->Row(2)[7], static_cast<uint8_t>(23 * 11 + 1));

  const auto empty = Picture::Create(5, 2, 24, false)->Copy();
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->Bits(), nullptr);
  EXPECT_EQ(empty->BitsPerPixel(), 24);
}

// A view indexes byte column and row as the header lays them out, the
// padding columns included; a column past the row's end is outside it, not
// in the next row.
TEST(PixelView, IndexesByteColumnAndRowWithinTheHeader) {
  auto picture = Picture::Create(6, 3, 8);
  const PixelView view(picture->Header());
  EXPECT_EQ(view.LastColumn(), 7);
  EXPECT_EQ(view.LastRow(), 2);
  picture->Bits()[7 + 1 * 8] = 9;
  picture->Bits()[0 + 2 * 8] = 4;
  EXPECT_EQ(view.At(7, 1), 9);
  EXPECT_EQ(view.At(0, 2), 4);
  EXPECT_TRUE(view.Contains(7, 2));
  for (const auto& [column, row] :
       {std::pair{8, 0}, std::pair{-1, 1}, std::pair{0, 3}, std::pair{0, -1}, std::pair{-8, 1}, std::pair{16, 0}}) {
    EXPECT_FALSE(view.Contains(column, row)) << column << "," << row;
  }
}

TEST(PixelView, WithNoMemoryOrNoHeaderHasNothing) {
  const PixelView empty{BITMAP{}};
  EXPECT_EQ(empty.LastColumn(), -1);
  EXPECT_EQ(empty.LastRow(), -1);
  EXPECT_FALSE(empty.HasMemory());
  EXPECT_FALSE(empty.Contains(0, 0));

  auto header = Picture::Create(6, 3, 8, false)->Header();
  PixelView noMemory(header);
  EXPECT_EQ(noMemory.LastColumn(), 7);
  EXPECT_EQ(noMemory.LastRow(), 2);
  EXPECT_FALSE(noMemory.HasMemory());
}

TEST(RtlZeroMemory, ClearsExactlyTheLengthGiven) {
  uint8_t bytes[10];
  std::memset(bytes, 0x77, sizeof bytes);
  RtlZeroMemory(bytes + 1, 7);
  const uint8_t expected[10] = {0x77, 0, 0, 0, 0, 0, 0, 0, 0x77, 0x77};
  EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
  RtlZeroMemory(nullptr, 0);
}
