#pragma once
// The filtered turn of a photo (more than 254 colours): the picture turned
// by any angle and resampled, drawn source-over onto the canvas as it
// stands, so that a given canvas's picture shows wherever the turn leaves
// it uncovered or partly transparent, and a cleared canvas stays
// transparent there.
//
// Both pictures are 32 bits per pixel, premultiplied ARGB (picture.h).
// The turn is three shears of the picture after its whole quarter turns
// (shear_plan.h), each a resampling of every row, or column, by the same
// fraction of a pixel, with one set of weights for the line; at rest and
// at the quarter turns no pixel is resampled, and the picture is drawn
// exactly. The picture's edges are antialiased from its own coverage: a
// canvas pixel that the turned picture covers in part takes that part of
// it. Partial alpha is kept as the picture holds it. Weights are fixed
// point, rounded to nearest and summed exactly to one, so no pass darkens
// or lightens the picture (filtered_turn.cpp).
//
// The placement (turn_placement.h) is made for the source's size. Nothing
// is read or written outside either picture. It may be called from several
// threads at once on different canvases. Each call takes the room it needs
// (the first pass's picture, 8 bytes a pixel, a little wider than the
// picture); each thread keeps the largest it took, up to 32 MB, for its
// next call, so that the frames of a drag or a spin do not take fresh
// memory each.

class Picture;
class TurnAngle;
class TurnPlacement;

enum class TurnQuality {
  kMoving,   // while the slider moves: cubic, 4 weights a pixel and pass
  kResting,  // at rest and in every export: 8 weights a pixel and pass
};

// The turn onto `canvas`, spread over `threads` threads (1: the calling
// thread only; more: the calling thread and threads - 1 others, each on
// bands of rows). False, and nothing drawn, unless both are 32 bits per
// pixel with pixel memory and `placement` is for the source's size.
bool FilteredTurn(const Picture& source, Picture& canvas, const TurnAngle& angle, const TurnPlacement& placement,
                  TurnQuality quality, int threads = 1);
