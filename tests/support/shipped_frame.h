#pragma once
// The frame the turning core draws from the program's own pictures, for
// tests that look at the real window: the plain reference remap of the
// shipped source onto the shipped canvas, in the canvas's colours.

#include <QImage>
#include <QString>
#include <optional>

// The frame at angle index `angle` from rotate2.gif and rotate1.Gif in
// `programDir`; none when either cannot be read.
std::optional<QImage> ShippedFrame(const QString& programDir, int angle);
