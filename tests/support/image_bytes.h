#pragma once
// A picture file's bytes as Qt's writer for `format` ("PNG", "JPEG", "BMP",
// ...) makes them (a JPEG progressive or of the given quality, -1 for the
// writer's own), for tests and seeds that cut, spoil or write them; empty
// when the writer fails.

#include <QByteArray>
#include <QImage>

QByteArray ImageBytes(const QImage& image, const char* format, bool progressive = false, int quality = -1);
