// Memory that runs out while a picture loads: the failure names the file
// and says that memory ran out, as every other failure names its file,
// wherever in the load it runs out; never a bare "std::bad_alloc".
//
// This test program replaces operator new and delete (on malloc and free,
// which the sanitizers watch as usual), so that an allocation can be made to
// fail: every one of at least a given size, or the n-th one from a given
// moment on.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "gif_writer.h"
#include "load_turn.h"

namespace {

size_t failFrom = 0;  // when not 0, every allocation of this many bytes or more fails
long failAfter = -1;  // when not negative, the allocations left before one fails
long failed = 0;      // allocations made to fail

void* Allocate(size_t size) {
  if ((failFrom != 0 && size >= failFrom) || failAfter == 0) {
    failAfter = -1;
    ++failed;
    throw std::bad_alloc();
  }
  if (failAfter > 0) --failAfter;
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }

namespace {

constexpr int kLarge = 3000;  // a side of a picture of 9 MB; its GIF file is small

std::vector<uint32_t> Grey() {
  std::vector<uint32_t> palette;
  for (uint32_t i = 0; i < 256; ++i) palette.push_back(i * 0x010101u);
  return palette;
}

bool WritePicture(const QString& path, int side) {
  return WriteGifFile(path.toStdString(), SimpleGif(side, side, std::vector<uint8_t>(size_t(side) * side, 7), Grey()));
}

struct LoaderCase {
  const char* name;
  const char* file;
  bool picture;  // a GIF file of a large picture, else a large file of anything
};

void PrintTo(const LoaderCase& c, std::ostream* out) { *out << c.name; }

class LoaderOutOfMemory : public testing::TestWithParam<LoaderCase> {};

// Every allocation of 4 MiB or more fails: the file's bytes, or the picture.
TEST_P(LoaderOutOfMemory, NamesTheFileAndSaysMemoryRanOut) {
  const LoaderCase& c = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath(c.file);
  ASSERT_TRUE(c.picture ? WritePicture(path, kLarge)
                        : WriteBytes(path.toStdString(), std::vector<uint8_t>(size_t{9} << 20, 'G')));
  TurnRequest request = TurnRequest::Shipped(dir.path());
  request.canvas = path;
  failed = 0;
  failFrom = size_t{4} << 20;
  const LoadedTurn loaded = LoadTurn(request);
  failFrom = 0;
  EXPECT_EQ(failed, 1);
  EXPECT_FALSE(loaded.pictures.canvas);
  ASSERT_TRUE(loaded.failure);
  EXPECT_EQ(loaded.failure->kind, TurnFailure::Kind::kOutOfMemory);
  EXPECT_EQ(loaded.failure->Message().English(), path + ": not enough memory to load the picture");
}

INSTANTIATE_TEST_SUITE_P(Files, LoaderOutOfMemory,
                         testing::Values(LoaderCase{"picture_larger_than_memory", "large.gif", true},
                                         LoaderCase{"file_larger_than_memory", "large.bin", false}),
                         [](const testing::TestParamInfo<LoaderCase>& row) { return std::string(row.param.name); });

// The load with each of its allocations failing in turn, the first, the
// second, and so on until it goes through: whichever fails, the failure
// names the file being loaded and says memory ran out.
TEST(LoadOutOfMemory, EveryFailingAllocationNamesItsFile) {
  int argc = 1;
  char name[] = "out_of_memory_test";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  QTemporaryDir dir;
  const QString canvas = dir.filePath("rotate2.gif"), source = dir.filePath("rotate1.Gif");
  ASSERT_TRUE(WritePicture(canvas, 40) && WritePicture(source, 30));

  int canvasFailures = 0;
  int sourceFailures = 0;
  for (long n = 0;; ++n) {
    ASSERT_LT(n, 100000) << "the load never went through";
    failed = 0;
    failAfter = n;
    const LoadedTurn loaded = LoadTurn(TurnRequest::Shipped(dir.path()));
    failAfter = -1;
    if (failed == 0) {
      EXPECT_FALSE(loaded.failure) << "allocation " << n;
      break;
    }
    const QString error = loaded.failure ? loaded.failure->Message().English() : QString();
    if (error == canvas + ": not enough memory to load the picture") {
      ++canvasFailures;
    } else if (error == source + ": not enough memory to load the picture") {
      ++sourceFailures;
    } else {
      ADD_FAILURE() << "allocation " << n << " failed with the error \"" << error.toStdString() << "\"";
    }
  }
  // Both files' loads allocate, so both were made to fail.
  EXPECT_GT(canvasFailures, 0);
  EXPECT_GT(sourceFailures, 0);
}

}  // namespace
