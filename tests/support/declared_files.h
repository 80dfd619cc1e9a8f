#pragma once
// Picture files made in memory for the tests and the fuzzer's seeds, from
// good ones as Qt's writers make them (image_bytes.h): files that declare
// more than they hold, a chunk or segment whose length runs past the
// file's end, a size far past what the file's data could code.

#include <cstdint>
#include <utility>
#include <vector>

#include <QByteArray>

// A PNG of `chunks` after the signature, each a type and its data, with its
// CRC; the chunks as they stand, in the order given, whatever they hold.
QByteArray PngOfChunks(const std::vector<std::pair<QByteArray, QByteArray>>& chunks);
// An IHDR's 13 bytes: 8 bits a sample, `colourType`, Adam7 where `interlaced`.
QByteArray PngHeader(uint32_t width, uint32_t height, int colourType, bool interlaced = false);
// `bytes` as one zlib stream, as an IDAT chunk's data hold it.
QByteArray Deflated(const QByteArray& bytes);

// `png` with a chunk of `type` right after its IHDR, its length claiming
// `claimed` bytes, its data `start` and then the rest of the file.
QByteArray WithPngChunk(const QByteArray& png, const char* type, uint32_t claimed, const QByteArray& start);
// `png` with its first IDAT's length set to `claimed`.
QByteArray WithIdatClaiming(QByteArray png, uint32_t claimed);
// `png` with the IHDR's size set; its CRC is left as it was, wrong.
QByteArray WithPngSize(QByteArray png, uint32_t width, uint32_t height);
// `jpeg` with its frame header's size set.
QByteArray WithJpegSize(QByteArray jpeg, int width, int height);
// `bmp` with its header's size set.
QByteArray WithBmpSize(QByteArray bmp, int width, int height);
// An 8-bit run-length coded BMP on a grey palette, `runs` as they stand.
QByteArray RunLengthBmp(int width, int height, const QByteArray& runs);
