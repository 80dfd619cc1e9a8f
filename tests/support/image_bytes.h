#pragma once
// A picture file's bytes as Qt's writer for `format` ("PNG", "JPEG", "BMP",
// ...) makes them, for tests that cut, spoil or write them.

#include <QByteArray>
#include <QImage>

QByteArray ImageBytes(const QImage& image, const char* format);
