#pragma once
// SVG drawings, through Qt SVG: drawn as vectors at the size they are
// turned at, on a transparent background, so that they turn as cut-outs.
//
// A drawing's own size is its width and height, or else its viewBox's;
// one that declares neither is drawn from the bounds of what it draws, at
// kSvgDefaultSide pixels on its longer side.
//
// Drawing is bounded before it starts: the file is walked first (Qt's XML
// reader, with its limit on entity expansion), and refused when Qt SVG
// refuses it, when it nests entities past that limit, or when what it draws,
// counting each <use> as the elements it repeats, comes to more than
// kMostSvgElements elements. Its size is bounded as every picture's is
// (at most the largest side a turn is drawn at, kLargestTurnSide).

#include <QSize>
#include <cstdint>
#include <optional>
#include <span>

#include "turn_failure.h"

class QImage;

inline constexpr int kSvgDefaultSide = 512;
inline constexpr int64_t kMostSvgElements = 100000;

// The drawing's own size, or why it is refused.
std::optional<TurnFailure> SvgSize(std::span<const uint8_t> file, QSize& own);

// The drawing at `size` (its own aspect, as SvgSize gives it) in
// Format_ARGB32, transparent where nothing is drawn.
std::optional<TurnFailure> DrawSvg(std::span<const uint8_t> file, QSize size, QImage& image);
