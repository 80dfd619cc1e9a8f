#include <gtest/gtest.h>

#include "bitmap.h"
#include "picture.h"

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
