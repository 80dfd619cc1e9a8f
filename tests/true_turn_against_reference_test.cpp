// The true turns of render/ against their plain references
// (tests/support/reference_turn.h), byte for byte, on seeded pictures of
// odd and even sides, at angles all round the turn, on the made canvas and
// on given canvases smaller and larger than it that hold a picture of
// their own, in fenced memory: the fast paths (SSE2 or plain C++, and the
// filtered turn's bands on any number of threads) must write exactly what
// the plain walk writes, and nothing past the canvas.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "exact_turn.h"
#include "fenced_canvas.h"
#include "filtered_turn.h"
#include "picture.h"
#include "random_pictures.h"
#include "reference_turn.h"
#include "turn_angle.h"
#include "turn_paths.h"
#include "turn_placement.h"

namespace {

const TurnPath kPaths[] = {TurnPath::kPlain, TurnPath::kSse2, TurnPath::kAvx2};

const char* NameOf(TurnPath path) {
  switch (path) {
    case TurnPath::kPlain:
      return "plain C++";
    case TurnPath::kSse2:
      return "SSE2";
    case TurnPath::kAvx2:
      return "AVX2";
  }
  return "?";
}

struct Size {
  int32_t width;
  int32_t height;
};

struct ReferenceCase {
  const char* name;
  Size picture;
  Size canvas;  // {0, 0}: the made one
};

void PrintTo(const ReferenceCase& c, std::ostream* out) { *out << c.name; }

const ReferenceCase kCases[] = {
    {"one_pixel", {1, 1}, {0, 0}},
    {"three_by_two", {3, 2}, {0, 0}},
    {"a_row", {37, 1}, {0, 0}},
    {"a_column", {1, 23}, {0, 0}},
    {"odd_and_even", {45, 30}, {0, 0}},
    {"wide", {301, 20}, {0, 0}},
    {"larger_than_its_canvas", {64, 48}, {41, 50}},
    {"on_a_wide_canvas", {33, 33}, {120, 41}},
    {"even_on_odd", {24, 16}, {61, 47}},
};

// A canvas in fenced memory, and its twin for the reference.
class Canvases {
 public:
  Canvases(Size size, uint16_t bits)
      : actual_(Picture::RowStride(size.width, size.height, bits).value_or(0), size.height),
        expected_(Picture::RowStride(size.width, size.height, bits).value_or(0), size.height),
        actualPicture_(Picture::CreateIn(actual_.Canvas(), size.width, size.height, bits)),
        expectedPicture_(Picture::CreateIn(expected_.Canvas(), size.width, size.height, bits)) {}

  Picture& Actual() { return *actualPicture_; }
  Picture& Expected() { return *expectedPicture_; }

  // Both hold the same picture of their own (or only the actual one,
  // drawn again).
  void Smudge(uint32_t seed, double background, bool both = true) {
    std::mt19937 random(seed);
    FillRandom(*actualPicture_, background, random);
    if (!both) return;
    std::memcpy(expectedPicture_->Bits(), actualPicture_->Bits(), static_cast<size_t>(actualPicture_->ByteCount()));
  }

  std::optional<std::string> Fault() const {
    if (const auto breach = actual_.Breach()) return "the turn wrote " + *breach;
    if (const auto difference = actual_.FirstDifference(expected_)) return "byte " + *difference;
    return std::nullopt;
  }

 private:
  FencedCanvas actual_;
  FencedCanvas expected_;
  std::unique_ptr<Picture> actualPicture_;
  std::unique_ptr<Picture> expectedPicture_;
};

// Seeded pixels: in 8 bits any index (a share of them 0 and 1); in 32 bits
// premultiplied, of every alpha, a share of it 0 and a share 255.
std::unique_ptr<Picture> SeededPicture(Size size, uint16_t bits, uint32_t seed) {
  std::mt19937 random(seed);
  auto picture = Picture::Create(size.width, size.height, bits);
  if (bits == 8) {
    FillRandom(*picture, 0.3, random);
    return picture;
  }
  for (int32_t y = 0; y < size.height; ++y) {
    for (int32_t x = 0; x < size.width; ++x) {
      const uint32_t pick = random() % 8;
      const uint32_t alpha = pick == 0 ? 0 : pick < 4 ? 255 : random() % 256;
      uint32_t pixel = alpha << 24;
      for (int shift = 0; shift < 24; shift += 8) {
        pixel |= (alpha == 0 ? 0u : static_cast<uint32_t>(random() % (alpha + 1))) << shift;
      }
      std::memcpy(picture->Row(y) + int64_t{x} * 4, &pixel, sizeof pixel);
    }
  }
  return picture;
}

std::vector<TurnAngle> Angles() {
  std::vector<TurnAngle> angles;
  for (int k = 0; k <= 255; k += 11) angles.push_back(TurnAngle::OfSliderPosition(k));
  for (const double d : {0.01, -0.01, 44.99, 45.0, -45.0, 90.0, 135.5, 180.0, 270.0, -1234.5}) {
    angles.push_back(TurnAngle::OfDegrees(d));
  }
  return angles;
}

class AgainstReference : public testing::TestWithParam<ReferenceCase> {
 protected:
  Size CanvasSize() const {
    const ReferenceCase& c = GetParam();
    if (c.canvas.width > 0) return c.canvas;
    const TurnCanvasSize made = CanvasForTurn(c.picture.width, c.picture.height);
    return {made.width, made.height};
  }

  TurnPlacement Placement() const {
    const Size canvas = CanvasSize();
    return TurnPlacement::Centred(GetParam().picture.width, GetParam().picture.height, canvas.width, canvas.height);
  }
};

TEST_P(AgainstReference, ExactTurnInEightBits) {
  const auto source = SeededPicture(GetParam().picture, 8, SeedOf(GetParam().name));
  TurnBackground usual;
  usual.set(0).set(1);
  TurnBackground scattered;
  scattered.set(3).set(200).set(77);
  const TurnBackground none;
  Canvases canvases(CanvasSize(), 8);
  for (const TurnBackground* background : std::initializer_list<const TurnBackground*>{&usual, &scattered, &none}) {
    for (const TurnAngle& angle : Angles()) {
      canvases.Smudge(SeedOf(GetParam().name) + 1, 0.5);
      ASSERT_TRUE(ReferenceExactTurn(*source, *background, canvases.Expected(), angle, Placement()));
      for (const TurnPath path : kPaths) {
        if (!CanTake(path)) continue;
        canvases.Smudge(SeedOf(GetParam().name) + 1, 0.5, false);
        ASSERT_TRUE(ExactTurnOn(path, *source, *background, canvases.Actual(), angle, Placement()));
        const auto fault = canvases.Fault();
        ASSERT_FALSE(fault) << NameOf(path) << ", " << angle.Degrees() << " degrees, background "
                            << background->to_string() << ": " << *fault;
      }
    }
  }
}

TEST_P(AgainstReference, ExactTurnInTrueColour) {
  const auto source = SeededPicture(GetParam().picture, 32, SeedOf(GetParam().name));
  Canvases canvases(CanvasSize(), 32);
  for (const TurnAngle& angle : Angles()) {
    canvases.Smudge(SeedOf(GetParam().name) + 2, 0.1);
    ASSERT_TRUE(ReferenceExactTurn(*source, canvases.Expected(), angle, Placement()));
    for (const TurnPath path : kPaths) {
      if (!CanTake(path)) continue;
      canvases.Smudge(SeedOf(GetParam().name) + 2, 0.1, false);
      ASSERT_TRUE(ExactTurnOn(path, *source, canvases.Actual(), angle, Placement()));
      const auto fault = canvases.Fault();
      ASSERT_FALSE(fault) << NameOf(path) << ", " << angle.Degrees() << " degrees: " << *fault;
    }
  }
}

TEST_P(AgainstReference, FilteredTurn) {
  const auto source = SeededPicture(GetParam().picture, 32, SeedOf(GetParam().name));
  Canvases canvases(CanvasSize(), 32);
  for (const TurnQuality quality : {TurnQuality::kMoving, TurnQuality::kResting}) {
    for (const TurnAngle& angle : Angles()) {
      canvases.Smudge(SeedOf(GetParam().name) + 3, 0.1);
      ASSERT_TRUE(ReferenceFilteredTurn(*source, canvases.Expected(), angle, Placement(), quality));
      // Every path on the calling thread; each spread over threads a few
      // times too, threads being slow to start.
      for (const TurnPath path : kPaths) {
        if (!CanTake(path)) continue;
        for (const int threads : {1, 3}) {
          if (threads > 1 && angle.QuarterTurns() != 1) continue;
          canvases.Smudge(SeedOf(GetParam().name) + 3, 0.1, false);
          ASSERT_TRUE(FilteredTurnOn(path, *source, canvases.Actual(), angle, Placement(), quality, threads));
          const auto fault = canvases.Fault();
          ASSERT_FALSE(fault) << (quality == TurnQuality::kMoving ? "moving, " : "resting, ") << NameOf(path) << ", "
                              << threads << " threads, " << angle.Degrees() << " degrees: " << *fault;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, AgainstReference, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ReferenceCase>& row) { return std::string(row.param.name); });

}  // namespace
