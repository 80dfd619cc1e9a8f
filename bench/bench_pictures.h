#pragma once
// The pictures the benchmarks turn: a source with a disc of values 2..255
// on a background of 0 and 1 (its row padding holds background too), and an
// 8-bit canvas with a palette, for the two sizes of the 256-entry tables and
// for the wide turn's sizes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "picture.h"

struct BenchCase {
  std::string name;  // "150_into_200", ...
  int32_t sourceSize;
  int32_t canvasSize;
};

// 150 x 150 into 200 x 200 (the shipped pictures' sizes) and 256 x 256, the
// largest source the tables hold, into 384 x 384.
const std::vector<BenchCase>& BenchCases();

struct BenchPictures {
  std::unique_ptr<Picture> source;
  std::unique_ptr<Picture> canvas;
};

BenchPictures MakeBenchPictures(const BenchCase& which);

// For the wide turn: a disc picture of side x side pixels, centred in the
// source that FitWideTurn makes for it, on the canvas it makes (or on a
// canvas of `canvasSide` when that is given).
BenchPictures MakeWidePictures(int32_t side, int32_t canvasSide = 0);
