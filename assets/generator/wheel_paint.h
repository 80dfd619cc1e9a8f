#pragma once
// The launcher icon painted from its shapes (wheel_shapes.h) at one size,
// smoothed, with an alpha channel.

#include <QImage>

QImage PaintWheel(int size);
