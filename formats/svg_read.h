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
// (at most the largest side a turn is drawn at, kLargestDrawnSide).
//
// A drawing is drawn from its own file alone, as a browser shows an SVG
// given as a picture. Qt SVG would open whatever an <image> or a
// stylesheet names, relative to the current folder (a FIFO it would wait on
// forever, the file itself it would read again until the stack runs out),
// so it is never handed the file as it stands: the walk writes the document
// anew for it, its elements, attributes and text alone, without the
// declarations, entities, comments and processing instructions (an
// xml-stylesheet among them) of the file. An <image> keeps only data inside
// the file, a data: URI, which is read here as a file of its own format is
// (picture_read.h: the same checks and limits), scaled down to the size the
// drawing is drawn at, and given to Qt SVG as a PNG made here. An image
// outside the file is left out, and so is one whose data cannot be read,
// each with a note. An image that is a drawing itself is drawn the same
// way, at most kDeepestSvgImages drawings deep; the file's drawing and every
// drawing inside it share one bound of kMostSvgElements elements, and their
// images one of kMostSvgImagePixels pixels read.

#include <QSize>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "text.h"
#include "turn_failure.h"

class QImage;

inline constexpr int kSvgDefaultSide = 512;
inline constexpr int64_t kMostSvgElements = 100000;
inline constexpr int kDeepestSvgImages = 4;
inline constexpr int64_t kMostSvgImagePixels = int64_t{4096} * 4096;

// The drawing's own size, or why it is refused.
std::optional<TurnFailure> SvgSize(std::span<const uint8_t> file, QSize& own);

// The drawing at `size` (its own aspect, as SvgSize gives it) in
// Format_ARGB32, transparent where nothing is drawn. `notes` receives what
// the drawing leaves out, without the file's path: "its image 'x.png' is
// outside the file and is not drawn".
std::optional<TurnFailure> DrawSvg(std::span<const uint8_t> file, QSize size, QImage& image, std::vector<Text>& notes);
