#pragma once
// A file read into memory whole, for a reader of any format: a regular file
// only (a FIFO is opened without waiting for a writer, and refused), and
// none larger than kMaxPictureFileBytes, which is refused unread.

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

#include "turn_failure.h"

// Largest file read into memory: far above any picture the program takes.
inline constexpr int64_t kMaxPictureFileBytes = int64_t{256} << 20;

// The whole file at `path` in `bytes`, or why it cannot be read (without
// the path). A file that is not there is kNotFound, with the name it may
// have meant where only letter case differs.
std::optional<TurnFailure> ReadWholeFile(const QString& path, std::vector<uint8_t>& bytes);

// Why `path` cannot be opened when it is not there: "file not found", with
// the name in its directory that differs from it only in letter case.
Text MissingFileReason(const QString& path);
