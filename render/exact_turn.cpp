#include "exact_turn.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "instruction_set.h"
#include "picture.h"
#include "shear_plan.h"
#include "turn_angle.h"
#include "turn_paths.h"
#include "turn_placement.h"

// The three shears as three walks over tiles of pixels, so that every walk
// reads and writes whole lines of memory (a shear of columns, walked down
// each column, would touch a line of memory for every pixel):
//
//   A. the turned source's rows, each moved along itself by its shift s1,
//      into a buffer laid out by columns: its row x holds column x of the
//      moved rows, read off in tiles of 16 bytes a side and transposed;
//   B. that buffer's rows (the moved picture's columns), each moved along
//      itself by s2 and transposed back, sixteen bytes' worth of canvas
//      rows at a time, into a strip;
//   C. the strip's rows, each moved along itself by s3, onto the canvas,
//      but for the background.
//
// Where the moved picture has no pixel, the buffers hold a marker that C
// never draws: an index of the background (its least) in 8 bits, 0 in 32.
// Every pixel is copied, never computed, so the walks place each one
// exactly where the plain walk of shear_plan.h places it (the same shifts,
// rounded from the same doubles); tests/true_turn_against_reference_test.cpp
// holds them to it. With an empty background there is no marker, and the
// plain walk draws the frame.

namespace {

bool Fits(const Picture& source, const Picture& canvas, const TurnPlacement& placement, uint16_t bits) {
  return source.BitsPerPixel() == bits && canvas.BitsPerPixel() == bits && source.Bits() != nullptr &&
         canvas.Bits() != nullptr && placement.PictureWidth() == source.Width() &&
         placement.PictureHeight() == source.Height();
}

// A shift of a shear: the real one, rounded as shear_plan.h says.
int64_t Shift(double shift) { return static_cast<int64_t>(std::nearbyint(shift)); }

// The three shifts of a pixel, in doubled coordinates relative to the
// turning point: the one expression for each, wherever it is formed.
int64_t FirstShift(const ShearPlan& plan, int64_t v) { return Shift(plan.a * static_cast<double>(v) / 2); }
int64_t SecondShift(const ShearPlan& plan, int64_t u1) { return Shift(plan.b * static_cast<double>(u1) / 2); }
int64_t ThirdShift(const ShearPlan& plan, int64_t v2) { return Shift(plan.a * static_cast<double>(v2) / 2); }

// Every pixel of the turned source through the three shears to its canvas
// pixel; `draw(sourceColumn, sourceRow, canvasColumn, canvasRow)` for those
// that land inside the canvas.
template <typename Draw>
void Walk(const ShearPlan& plan, int32_t canvasWidth, int32_t canvasHeight, Draw draw) {
  for (int32_t y = 0; y < plan.height; ++y) {
    const int64_t v = 2 * int64_t{y} + 1 - plan.twiceY;
    const int64_t first = 2 * FirstShift(plan, v);
    for (int32_t x = 0; x < plan.width; ++x) {
      const int64_t u1 = 2 * int64_t{x} + 1 - plan.twiceX + first;
      const int64_t v2 = v + 2 * SecondShift(plan, u1);
      const int64_t u3 = u1 + 2 * ThirdShift(plan, v2);
      const int64_t column = (u3 + plan.twiceCanvasX - 1) / 2;
      const int64_t row = (v2 + plan.twiceCanvasY - 1) / 2;
      if (column < 0 || row < 0 || column >= canvasWidth || row >= canvasHeight) continue;
      draw(plan.SourceColumn(x, y), plan.SourceRow(x, y), static_cast<int32_t>(column), static_cast<int32_t>(row));
    }
  }
}

// A tile: kTile rows of 16 bytes, kTile pixels each.
template <typename Pixel>
inline constexpr int64_t kTile = 16 / static_cast<int64_t>(sizeof(Pixel));

// The tile's rows as its columns.
template <typename Pixel>
__attribute__((always_inline)) inline void Transpose(Pixel (&tile)[kTile<Pixel>][kTile<Pixel>]) {
  constexpr int64_t n = kTile<Pixel>;
#if RUOTA_SSE2
  __m128i r[n];
  for (int64_t k = 0; k < n; ++k) r[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tile[k]));
  if constexpr (sizeof(Pixel) == 4) {
    const __m128i t0 = _mm_unpacklo_epi32(r[0], r[1]);
    const __m128i t1 = _mm_unpacklo_epi32(r[2], r[3]);
    const __m128i t2 = _mm_unpackhi_epi32(r[0], r[1]);
    const __m128i t3 = _mm_unpackhi_epi32(r[2], r[3]);
    r[0] = _mm_unpacklo_epi64(t0, t1);
    r[1] = _mm_unpackhi_epi64(t0, t1);
    r[2] = _mm_unpacklo_epi64(t2, t3);
    r[3] = _mm_unpackhi_epi64(t2, t3);
  } else {
    // Four rounds of interleaving, bytes, then pairs, quads and halves:
    // after round k, register i holds what row and column numbers with bit
    // k swapped held.
    __m128i t[16];
    for (int64_t k = 0; k < 8; ++k) {
      t[2 * k] = _mm_unpacklo_epi8(r[k], r[k + 8]);
      t[2 * k + 1] = _mm_unpackhi_epi8(r[k], r[k + 8]);
    }
    for (int64_t k = 0; k < 8; ++k) {
      r[2 * k] = _mm_unpacklo_epi8(t[k], t[k + 8]);
      r[2 * k + 1] = _mm_unpackhi_epi8(t[k], t[k + 8]);
    }
    for (int64_t k = 0; k < 8; ++k) {
      t[2 * k] = _mm_unpacklo_epi8(r[k], r[k + 8]);
      t[2 * k + 1] = _mm_unpackhi_epi8(r[k], r[k + 8]);
    }
    for (int64_t k = 0; k < 8; ++k) {
      r[2 * k] = _mm_unpacklo_epi8(t[k], t[k + 8]);
      r[2 * k + 1] = _mm_unpackhi_epi8(t[k], t[k + 8]);
    }
  }
  for (int64_t k = 0; k < n; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(tile[k]), r[k]);
#else
  for (int64_t i = 0; i < n; ++i) {
    for (int64_t j = i + 1; j < n; ++j) std::swap(tile[i][j], tile[j][i]);
  }
#endif
}

// What of the 8-bit background the strip's rows may be drawn through
// fast: a run of indices 0..last, tested sixteen at a time; any other set
// index by index.
struct Drawn8 {
  const TurnBackground* background;
  int last;  // the run's last index, or -1: not a run from 0
};

// Canvas pixels canvas[0..count - 1] from line[0..count - 1], but for the
// background.
void DrawLine(const uint8_t* line, uint8_t* canvas, int64_t count, const Drawn8& drawn) {
  int64_t i = 0;
#if RUOTA_SSE2
  if (drawn.last >= 0 && count >= 16) {
    const __m128i last = _mm_set1_epi8(static_cast<char>(drawn.last));
    const __m128i zero = _mm_setzero_si128();
    for (;; i += 16) {
      if (i + 16 > count) i = count - 16;  // the last 16 again: drawing twice draws the same
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i));
      const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(canvas + i));
      const __m128i background = _mm_cmpeq_epi8(_mm_subs_epu8(v, last), zero);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(canvas + i),
                       _mm_or_si128(_mm_and_si128(background, under), _mm_andnot_si128(background, v)));
      if (i + 16 >= count) return;
    }
  }
#endif
  for (; i < count; ++i) {
    if (!drawn.background->test(line[i])) canvas[i] = line[i];
  }
}

void DrawLine(const uint32_t* line, uint32_t* canvas, int64_t count, const Drawn8&) {
  int64_t i = 0;
#if RUOTA_SSE2
  if (count >= 4) {
    const __m128i alpha = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    for (;; i += 4) {
      if (i + 4 > count) i = count - 4;
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i));
      const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(canvas + i));
      const __m128i background = _mm_cmpeq_epi32(_mm_and_si128(v, alpha), zero);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(canvas + i),
                       _mm_or_si128(_mm_and_si128(background, under), _mm_andnot_si128(background, v)));
      if (i + 4 >= count) return;
    }
  }
#endif
  for (; i < count; ++i) {
    if ((line[i] >> 24) != 0) canvas[i] = line[i];
  }
}

// Room for `pixels` pixels: up to kKeptRoom bytes of each of the two rooms
// (`which`) a frame needs are kept by each thread from one call to the
// next, so that the frames of a drag or a spin do not each take fresh
// memory from the system and fault its pages in; more is taken for the
// call alone, into `own`.
constexpr size_t kKeptRoom = size_t{16} << 20;

template <typename Pixel>
Pixel* Room(std::unique_ptr<Pixel[]>& own, size_t pixels, int which) {
  if (pixels * sizeof(Pixel) > kKeptRoom) {
    own.reset(new Pixel[pixels]);
    return own.get();
  }
  static thread_local std::unique_ptr<Pixel[]> kept[2];
  static thread_local size_t keptPixels[2] = {0, 0};
  if (pixels > keptPixels[which]) {
    kept[which].reset();
    kept[which].reset(new Pixel[pixels]);
    keptPixels[which] = pixels;
  }
  return kept[which].get();
}

template <typename Pixel>
class TiledTurn {
 public:
  static constexpr int64_t T = kTile<Pixel>;
  static constexpr int64_t kPad = 48;  // pixels of marker before and after each of the buffer's rows

  TiledTurn(const Picture& source, Picture& canvas, const ShearPlan& plan, Pixel marker, const Drawn8& drawn)
      : source_(source), canvas_(canvas), plan_(plan), marker_(marker), drawn_(drawn) {}

  void Run() {
    const int64_t w = plan_.width;
    const int64_t h = plan_.height;
    // The shifts of the rows, s1; the buffer's column 0 is the least u1.
    first_.resize(static_cast<size_t>(h));
    for (int64_t y = 0; y < h; ++y) first_[y] = FirstShift(plan_, 2 * y + 1 - plan_.twiceY);
    const auto [least1, most1] = std::minmax_element(first_.begin(), first_.end());
    const int64_t firstLeast = *least1;
    columns_ = w + *most1 - firstLeast;
    for (int64_t& s : first_) s -= firstLeast;
    const int64_t u1Least = 1 - plan_.twiceX + 2 * firstLeast;  // doubled u1 of column 0
    // The shifts of the columns, s2; the strip's row 0 is the least v2.
    second_.resize(static_cast<size_t>(columns_));
    for (int64_t x = 0; x < columns_; ++x) second_[x] = SecondShift(plan_, u1Least + 2 * x);
    const auto [least2, most2] = std::minmax_element(second_.begin(), second_.end());
    const int64_t secondLeast = *least2;
    rows_ = h + *most2 - secondLeast;
    for (int64_t& s : second_) s -= secondLeast;
    const int64_t v2Least = 1 - plan_.twiceY + 2 * secondLeast;  // doubled v2 of row 0
    third_.resize(static_cast<size_t>(rows_));
    for (int64_t y = 0; y < rows_; ++y) third_[y] = ThirdShift(plan_, v2Least + 2 * y);
    // Canvas column of buffer column x in strip row y: x + s3[y] + left;
    // canvas row: y + top.
    left_ = (u1Least + plan_.twiceCanvasX - 1) / 2;
    top_ = (v2Least + plan_.twiceCanvasY - 1) / 2;

    MoveRows();
    MoveColumnsAndDraw();
  }

 private:
  // The turned source, into `turned_` unless it is the source itself: a
  // picture turned by an odd number of quarters is transposed tile by tile
  // (each row read from the picture's rows in the order that leaves the
  // turned rows in order), one turned by a half is each row reversed.
  void TurnSource() {
    const int64_t w = plan_.width;
    const int64_t h = plan_.height;
    const int64_t pictureWidth = plan_.pictureWidth;
    const int64_t pictureHeight = plan_.pictureHeight;
    const auto from = [this](int64_t x, int64_t y) {
      return reinterpret_cast<const Pixel*>(source_.Row(static_cast<int32_t>(y)))[x];
    };
    if (plan_.quarters == 0) {
      turnedPitch_ = source_.Stride() / static_cast<int64_t>(sizeof(Pixel));
      turnedPixels_ = reinterpret_cast<const Pixel*>(source_.Bits());
      return;
    }
    turnedPitch_ = w;
    Pixel* turned = Room(turnedRoom_, static_cast<size_t>(w * h), 0);
    turnedPixels_ = turned;
    if (plan_.quarters == 2) {
      for (int64_t y = 0; y < h; ++y) {
        const Pixel* in = reinterpret_cast<const Pixel*>(source_.Row(static_cast<int32_t>(h - 1 - y)));
        Pixel* out = turned + y * w;
        int64_t x = 0;
#if RUOTA_SSE2
        for (; x + T <= w; x += T) {
          __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + w - x - T));
          v = _mm_shuffle_epi32(v, 0x1B);
          if constexpr (sizeof(Pixel) == 1) {
            v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1);
            v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
          }
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), v);
        }
#endif
        for (; x < w; ++x) out[x] = in[w - 1 - x];
      }
      return;
    }
    // Tile (x0, y0) of the turned source from T rows of the picture, T
    // pixels of each: for a quarter, turned (x, y) is picture
    // (W - 1 - y, x), so picture row x0 + k at columns W - y0 - T on gives,
    // transposed, turned rows y0 + T - 1 down to y0; for three quarters,
    // turned (x, y) is picture (y, H - 1 - x), so picture row H - 1 - x0 - k
    // at columns y0 on gives, transposed, turned rows y0 on.
    Pixel tile[T][T];
    for (int64_t y0 = 0; y0 < h; y0 += T) {
      for (int64_t x0 = 0; x0 < w; x0 += T) {
        if (x0 + T > w || y0 + T > h) {
          for (int64_t y = y0; y < std::min(y0 + T, h); ++y) {
            for (int64_t x = x0; x < std::min(x0 + T, w); ++x) {
              turned[y * w + x] = plan_.quarters == 1 ? from(pictureWidth - 1 - y, x) : from(y, pictureHeight - 1 - x);
            }
          }
          continue;
        }
        for (int64_t k = 0; k < T; ++k) {
          const Pixel* in =
              plan_.quarters == 1
                  ? reinterpret_cast<const Pixel*>(source_.Row(static_cast<int32_t>(x0 + k))) + pictureWidth - y0 - T
                  : reinterpret_cast<const Pixel*>(source_.Row(static_cast<int32_t>(pictureHeight - 1 - x0 - k))) + y0;
          std::memcpy(tile[k], in, sizeof tile[k]);
        }
        Transpose(tile);
        for (int64_t c = 0; c < T; ++c) {
          const int64_t y = plan_.quarters == 1 ? y0 + T - 1 - c : y0 + c;
          std::memcpy(turned + y * w + x0, tile[c], sizeof tile[c]);
        }
      }
    }
  }

  const Pixel* TurnedRow(int64_t y) const { return turnedPixels_ + y * turnedPitch_; }

  // A: the rows moved along themselves, into the buffer by columns: its
  // row x, from kPad on, holds column x of the moved rows, marker where no
  // row reaches it and in the pads.
  void MoveRows() {
    TurnSource();
    const int64_t w = plan_.width;
    const int64_t h = plan_.height;
    const int64_t columnTiles = (columns_ + T - 1) / T;
    pitch_ = ((h + 2 * kPad) + T - 1) / T * T;
    Pixel* buffer = buffer_ = Room(bufferRoom_, static_cast<size_t>(columnTiles * T * pitch_), 1);
    for (int64_t x = 0; x < columnTiles * T; ++x) {
      Pixel* row = buffer + x * pitch_;
      std::fill(row, row + kPad, marker_);
      std::fill(row + kPad + h, row + pitch_, marker_);
    }
    Pixel tile[T][T];
    for (int64_t y0 = 0; y0 < h; y0 += T) {
      // The columns the tile's rows reach.
      int64_t from = INT64_MAX;
      int64_t to = INT64_MIN;
      for (int64_t y = y0; y < std::min(y0 + T, h); ++y) {
        from = std::min(from, first_[y]);
        to = std::max(to, first_[y] + w - 1);
      }
      for (int64_t x0 = 0; x0 < columnTiles * T; x0 += T) {
        if (x0 + T <= from || x0 > to) {
          for (int64_t k = 0; k < T; ++k) std::fill(tile[k], tile[k] + T, marker_);
        } else {
          for (int64_t k = 0; k < T; ++k) {
            const int64_t y = y0 + k;
            const int64_t i = x0 - (y < h ? first_[y] : 0);  // the row's pixel at the tile's first column
            if (y < h && i >= 0 && i + T <= w) {
              std::memcpy(tile[k], TurnedRow(y) + i, sizeof tile[k]);
              continue;
            }
            for (int64_t c = 0; c < T; ++c) {
              tile[k][c] = y < h && i + c >= 0 && i + c < w ? TurnedRow(y)[i + c] : marker_;
            }
          }
        }
        Transpose(tile);
        for (int64_t c = 0; c < T; ++c) {
          // Rows past the source's last are written into the pad, as marker.
          Pixel* row = buffer + (x0 + c) * pitch_ + kPad + y0;
          std::memcpy(row, tile[c], sizeof tile[c]);
        }
      }
    }
    // The rows written past the last into the pad were marker; the pad past
    // them is marker already.
  }

  // B and C: T rows of the strip at a time, each tile of T buffer rows
  // (moved columns) moved along themselves and transposed back, then the
  // strip's rows onto the canvas.
  void MoveColumnsAndDraw() {
    const int64_t h = plan_.height;
    const int64_t columnTiles = (columns_ + T - 1) / T;
    // Per tile of columns, the strip rows its columns reach.
    std::vector<int64_t> reachFrom(static_cast<size_t>(columnTiles));
    std::vector<int64_t> reachTo(static_cast<size_t>(columnTiles));
    for (int64_t b = 0; b < columnTiles; ++b) {
      int64_t least = INT64_MAX;
      int64_t most = INT64_MIN;
      for (int64_t x = b * T; x < std::min((b + 1) * T, columns_); ++x) {
        least = std::min(least, second_[x]);
        most = std::max(most, second_[x] + h - 1);
      }
      reachFrom[b] = least;
      reachTo[b] = most;
    }
    const int64_t canvasWidth = canvas_.Width();
    const int64_t canvasHeight = canvas_.Height();
    std::vector<Pixel> strip(static_cast<size_t>(T * columnTiles * T));
    const int64_t stripPitch = columnTiles * T;
    Pixel tile[T][T];
    const int64_t firstStrip = std::max<int64_t>(0, -top_) / T * T;
    const int64_t endStrip = std::min(rows_, canvasHeight - top_);
    for (int64_t y0 = firstStrip; y0 < endStrip; y0 += T) {
      int64_t firstTile = -1;
      int64_t lastTile = -1;
      for (int64_t b = 0; b < columnTiles; ++b) {
        if (reachTo[b] < y0 || reachFrom[b] >= y0 + T) continue;
        if (firstTile < 0) firstTile = b;
        lastTile = b;
        for (int64_t c = 0; c < T; ++c) {
          const int64_t x = b * T + c;
          const int64_t at = y0 - (x < columns_ ? second_[x] : 0);  // the buffer row's entry for strip row y0
          if (x < columns_ && at + kPad >= 0 && at + T <= h + kPad) {
            std::memcpy(tile[c], buffer_ + x * pitch_ + kPad + at, sizeof tile[c]);
          } else {
            std::fill(tile[c], tile[c] + T, marker_);
          }
        }
        Transpose(tile);
        for (int64_t k = 0; k < T; ++k) std::memcpy(strip.data() + k * stripPitch + b * T, tile[k], sizeof tile[k]);
      }
      if (firstTile < 0) continue;
      for (int64_t y = y0; y < std::min(y0 + T, endStrip); ++y) {
        const int64_t row = y + top_;
        if (row < 0) continue;
        const int64_t shift = third_[y] + left_;
        const int64_t from = std::max(firstTile * T, -shift);
        const int64_t to = std::min(std::min((lastTile + 1) * T, columns_), canvasWidth - shift);
        if (from >= to) continue;
        auto* out = reinterpret_cast<Pixel*>(canvas_.Row(static_cast<int32_t>(row)));
        DrawLine(strip.data() + (y - y0) * stripPitch + from, out + from + shift, to - from, drawn_);
      }
    }
  }

  const Picture& source_;
  Picture& canvas_;
  const ShearPlan& plan_;
  Pixel marker_;
  Drawn8 drawn_;
  const Pixel* turnedPixels_ = nullptr;  // the turned source: the source, or turnedRoom_
  int64_t turnedPitch_ = 0;
  std::unique_ptr<Pixel[]> turnedRoom_;
  std::unique_ptr<Pixel[]> bufferRoom_;
  std::vector<int64_t> first_;   // s1 per row, from the least
  std::vector<int64_t> second_;  // s2 per column of the buffer, from the least
  std::vector<int64_t> third_;   // s3 per strip row
  int64_t columns_ = 0;          // of the moved rows
  int64_t rows_ = 0;             // of the moved columns
  int64_t left_ = 0;
  int64_t top_ = 0;
  int64_t pitch_ = 0;        // pixels from one of the buffer's rows to the next
  Pixel* buffer_ = nullptr;  // the moved rows by columns: columnTiles x T rows of pitch_
};

}  // namespace

bool ExactTurn(const Picture& source, const TurnBackground& background, Picture& canvas, const TurnAngle& angle,
               const TurnPlacement& placement) {
  if (!Fits(source, canvas, placement, 8)) return false;
  const ShearPlan plan(angle, placement);
  if (background.none()) {
    Walk(plan, canvas.Width(), canvas.Height(),
         [&](int32_t x, int32_t y, int32_t column, int32_t row) { canvas.Row(row)[column] = source.Row(y)[x]; });
    return true;
  }
  int least = 0;
  while (!background.test(static_cast<size_t>(least))) ++least;
  int last = -1;
  if (least == 0) {
    last = 0;
    while (last + 1 < 256 && background.test(static_cast<size_t>(last + 1))) ++last;
    if (background.count() != static_cast<size_t>(last + 1)) last = -1;
  }
  TiledTurn<uint8_t> turn(source, canvas, plan, static_cast<uint8_t>(least), Drawn8{&background, last});
  turn.Run();
  return true;
}

bool ExactTurn(const Picture& source, Picture& canvas, const TurnAngle& angle, const TurnPlacement& placement) {
  if (!Fits(source, canvas, placement, 32)) return false;
  const ShearPlan plan(angle, placement);
  TiledTurn<uint32_t> turn(source, canvas, plan, 0, Drawn8{nullptr, -1});
  turn.Run();
  return true;
}

bool ExactTurnOn(TurnPath path, const Picture& source, const TurnBackground& background, Picture& canvas,
                 const TurnAngle& angle, const TurnPlacement& placement) {
  return CanTake(path) && ExactTurn(source, background, canvas, angle, placement);
}

bool ExactTurnOn(TurnPath path, const Picture& source, Picture& canvas, const TurnAngle& angle,
                 const TurnPlacement& placement) {
  return CanTake(path) && ExactTurn(source, canvas, angle, placement);
}
