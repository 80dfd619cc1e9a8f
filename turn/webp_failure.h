#pragma once
// What went wrong while a WebP was written (webp_animation_writer.h), in
// the program's words, with libwebp's own reason where it gave one.

#include "text.h"
#include "webp_animation_writer.h"

Text WebpFailureText(WebpWriteFailure failure, int encodingError, int muxError);
