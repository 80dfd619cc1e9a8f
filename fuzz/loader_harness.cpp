#include "loader_harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "angle_tables.h"
#include "form_state.h"
#include "gif_loader.h"
#include "message_box.h"
#include "offset_tables.h"
#include "picture.h"
#include "reference_remap.h"
#include "remap.h"
#include "rounding.h"

namespace {

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "loader harness: %s\n", what);
  std::abort();
}

void Check(bool holds, const char* what) {
  if (!holds) Broken(what);
}

// Every canvas the loader returns has 8 bits per pixel, so the refusal must never show.
class RefusalIsAFault : public MessageBox {
 public:
  void Show(std::string_view, MessageStyle) override { Broken("the remap refused an 8-bit canvas"); }
};

// What the loader promises about every picture it returns.
void CheckPicture(const Picture& picture) {
  Check(picture.BitsPerPixel() == 8, "a loaded picture is not 8 bits per pixel");
  Check(picture.Width() > 0 && picture.Height() > 0, "a loaded picture has no pixels");
  Check(picture.Stride() >= picture.Width() && picture.Stride() % 4 == 0 && picture.Stride() - picture.Width() < 4,
        "a loaded picture's stride is not its width padded to 4 bytes");
  Check(picture.ByteCount() <= Picture::kMaxBytes, "a loaded picture is larger than the limit");
  Check(picture.Bits() != nullptr, "a loaded picture has no pixel memory");
  for (int32_t y = 0; y < picture.Height(); ++y) {
    const uint8_t* row = picture.Row(y);
    for (int32_t x = picture.Width(); x < picture.Stride(); ++x) {
      Check(row[x] == 0, "a padding byte of a loaded picture is not 0");
    }
  }
}

// One frame with `canvas` drawn from `source`, compared with the reference.
void DrawAndCompare(const FormState& state, Picture& canvas, const Picture& source, MessageBox& box) {
  std::vector<uint8_t> expected(static_cast<size_t>(canvas.ByteCount()), 0xEE);
  ReferenceRemap(state, expected.data(), canvas.Stride(), canvas.Height(), source.Bits(), source.Stride(),
                 source.Height());
  RemapFrame(state, canvas.Handle(), source.Handle(), box);
  Check(std::memcmp(expected.data(), canvas.Bits(), expected.size()) == 0,
        "the remap and the reference remap drew different frames");
}

}  // namespace

bool RunLoaderInput(const uint8_t* data, std::size_t size) {
  LoadResult result = DecodeGif(data, size);
  if (!result.picture) {
    Check(result.error != GifError::kNone && result.reason != GifReason::kNone, "a failed load does not say why");
    return false;
  }
  Check(result.error == GifError::kNone && result.reason == GifReason::kNone,
        "a load that returned a picture also failed");
  Picture& loaded = *result.picture;
  CheckPicture(loaded);

  // The loaded picture is drawn into as the canvas from a copy of itself
  // as the source, then drawn from as the source into that copy. A
  // picture that is both at once is cleared before it is read, so it must
  // come out all 0.
  const std::unique_ptr<Picture> other = loaded.Copy();
  FormState state;
  FillAngleTables(state);
  RefusalIsAFault box;
  for (const int16_t position : {int16_t{1}, int16_t{64}, int16_t{200}}) {
    try {
      ComputeOffsetTables(state, static_cast<float>(loaded.Width()), static_cast<float>(loaded.Height()), position);
    } catch (const Overflow&) {
      // Sources that fit the tables never overflow; a larger one may, and
      // the program reports it.
      Check(loaded.Width() > kTableSize || loaded.Height() > kTableSize,
            "the offset tables overflowed for a source that fits them");
      return true;
    }
    DrawAndCompare(state, loaded, *other, box);
    DrawAndCompare(state, *other, loaded, box);
  }
  RemapFrame(state, loaded.Handle(), loaded.Handle(), box);
  const uint8_t* bits = loaded.Bits();
  Check(std::all_of(bits, bits + loaded.ByteCount(), [](uint8_t v) { return v == 0; }),
        "a picture drawn from itself is not all 0");
  return true;
}
