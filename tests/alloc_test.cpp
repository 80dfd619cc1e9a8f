// The turning core (the tables and RemapFrame) allocates nothing, frame
// after frame: checked by counting every heap allocation of this program
// while the core runs, first on its own and then driven through the real
// window on the offscreen platform, by slider moves and by the sweep.
//
// The counting replaces the heap functions of this one test program: malloc
// and its relatives forward to the C library's own, and every form of
// operator new goes the same way. The link wraps the core's two entry points
// (see tests/CMakeLists.txt), so the window's calls reach them through
// CountedCall below, which marks where the core starts and ends.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "angle_tables.h"
#include "form_state.h"
#include "main_window.h"
#include "main_window_peer.h"
#include "offset_tables.h"
#include "picture.h"
#include "remap.h"

// ---- Counting heap ---------------------------------------------------------

// glibc's own allocator under its own names, which the counting heap below
// passes every call on to.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}
// NOLINTEND(bugprone-reserved-identifier)

namespace {

// The core runs on the window's thread, and only that thread's allocations
// count: Qt's own threads (its thread pool) may allocate while it runs, and
// the depth and the switch are each thread's own, so theirs never count.
thread_local int coreDepth = 0;         // > 0 while the core runs
long coreAllocations = 0;               // allocations made while it did
long coreCalls = 0;                     // RemapFrame calls seen
thread_local bool countingAll = false;  // count every allocation, the core's or not
long allAllocations = 0;

void Note() {
  if (coreDepth > 0) ++coreAllocations;
  if (countingAll) ++allAllocations;
}

void* NewBlock(size_t size) {
  Note();
  void* block = __libc_malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* NewAlignedBlock(size_t size, std::align_val_t alignment) {
  Note();
  void* block = __libc_memalign(static_cast<size_t>(alignment), size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

extern "C" {
void* malloc(size_t size) {
  Note();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  Note();
  return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
  Note();
  return __libc_realloc(block, size);
}
void* memalign(size_t alignment, size_t size) {
  Note();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
  Note();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
  Note();
  void* block = __libc_memalign(alignment, size);
  if (block == nullptr) return ENOMEM;
  *out = block;
  return 0;
}
void free(void* block) { __libc_free(block); }
}

void* operator new(size_t size) { return NewBlock(size); }
void* operator new[](size_t size) { return NewBlock(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  Note();
  return __libc_malloc(size == 0 ? 1 : size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  Note();
  return __libc_malloc(size == 0 ? 1 : size);
}
void* operator new(size_t size, std::align_val_t alignment) { return NewAlignedBlock(size, alignment); }
void* operator new[](size_t size, std::align_val_t alignment) { return NewAlignedBlock(size, alignment); }
void operator delete(void* block) noexcept { __libc_free(block); }
void operator delete[](void* block) noexcept { __libc_free(block); }
void operator delete(void* block, size_t) noexcept { __libc_free(block); }
void operator delete[](void* block, size_t) noexcept { __libc_free(block); }
void operator delete(void* block, std::align_val_t) noexcept { __libc_free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { __libc_free(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { __libc_free(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { __libc_free(block); }

// ---- The core's entry points, wrapped by the link --------------------------

void RealRemapFrame(const FormState&, uint32_t, uint32_t,
                    MessageBox&) __asm__("__real__Z10RemapFrameRK9FormStatejjR10MessageBox");
void WrappedRemapFrame(const FormState&, uint32_t, uint32_t,
                       MessageBox&) __asm__("__wrap__Z10RemapFrameRK9FormStatejjR10MessageBox");
void RealComputeOffsetTables(FormState&, float, float, int16_t) __asm__("__real__Z19ComputeOffsetTablesR9FormStateffs");
void WrappedComputeOffsetTables(FormState&, float, float,
                                int16_t) __asm__("__wrap__Z19ComputeOffsetTablesR9FormStateffs");

void WrappedRemapFrame(const FormState& state, uint32_t canvas, uint32_t source, MessageBox& messages) {
  ++coreCalls;
  ++coreDepth;
  RealRemapFrame(state, canvas, source, messages);
  --coreDepth;
}

void WrappedComputeOffsetTables(FormState& state, float width, float height, int16_t position) {
  ++coreDepth;
  RealComputeOffsetTables(state, width, height, position);
  --coreDepth;
}

// ---- Tests -----------------------------------------------------------------

namespace {

class NoMessages : public MessageBox {
 public:
  void Show(std::string_view text, MessageStyle) override { ADD_FAILURE() << "unexpected message:" << text; }
};

void ResetCounts() {
  coreAllocations = 0;
  coreCalls = 0;
}

// The counting itself works: an allocation inside the core is seen.
TEST(NoAllocation, TheCountSeesAnAllocationInTheCore) {
  ResetCounts();
  ++coreDepth;
  // Through a volatile pointer, so that the compiler may not leave the
  // allocation out.
  int* volatile allocated = new int(7);
  delete allocated;
  --coreDepth;
  EXPECT_EQ(coreAllocations, 1);
}

TEST(NoAllocation, InTheCoreOverAFewHundredFrames) {
  auto source = Picture::Create(150, 150, 8);
  auto canvas = Picture::Create(200, 200, 8);
  for (int64_t n = 0; n < source->ByteCount(); ++n) source->Bits()[n] = static_cast<uint8_t>(n * 7);
  FormState state;
  FillAngleTables(state);
  NoMessages messages;
  ResetCounts();
  for (int frame = 0; frame < 510; ++frame) {
    ComputeOffsetTables(state, 150.0f, 150.0f, static_cast<int16_t>(1 + frame % 255));
    RemapFrame(state, canvas->Handle(), source->Handle(), messages);
  }
  EXPECT_EQ(coreCalls, 510);
  EXPECT_EQ(coreAllocations, 0);
}

// The real window with the shipped pictures: slider moves one after the
// other, each drawn and painted, then a whole sweep.
TEST(NoAllocation, InTheCoreWhenTheWindowDraws) {
  int argc = 1;
  char name[] = "alloc_test";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  qputenv("RUOTA_SWEEP_PACE", "none");  // the sweep's steps back to back: the pace's waits are not the core's
  MainWindow form(QStringLiteral(RUOTA_ASSETS_DIR));
  ASSERT_FALSE(form.LoadPictures());
  form.show();
  QApplication::processEvents();

  ResetCounts();
  allAllocations = 0;
  countingAll = true;
  for (int step = 0; step < 300; ++step) {
    Parts(form).angleSlider->setValue(1 + (step * 37 + 1) % 255);  // never the position it has
    QApplication::processEvents();                                 // the repaint
  }
  countingAll = false;
  EXPECT_GE(coreCalls, 300);
  EXPECT_EQ(coreAllocations, 0);
  // What the rest of the step allocates is Qt's (its events, the painter
  // and its conversion through the palette); recorded, not judged.
  RecordProperty("allocations_per_step_outside_the_core", std::to_string(allAllocations / 300));
  std::printf("allocations per slider step, outside the turning core: %ld\n", allAllocations / 300);

  ResetCounts();
  Parts(form).sweepButton->click();  // the sweep: 306 steps
  EXPECT_GE(coreCalls, 306);
  EXPECT_EQ(coreAllocations, 0);
}

}  // namespace
