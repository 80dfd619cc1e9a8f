#pragma once
// Telling a damaged picture file from a whole one where Qt's reader returns
// an image and no error. Qt's readers do not all fail on damaged data:
//   - the JPEG reader fills what a file cut short lacks with grey, and
//     libjpeg says so only in a warning through Qt's message handler
//     ("Corrupt JPEG data: premature end of data segment");
//   - the BMP reader stops at the first row the file holds only in part,
//     and the XBM reader where the file ends, and neither says a word.
// A reader that fails says so itself (QImageReader::error()).
//
// libpng's own errors ("libpng error: Read Error") never reach the message
// handler: Qt leaves them to libpng's default handler, which prints them
// on standard error itself.

#include <cstdint>
#include <optional>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include "text.h"

class QImage;

// Messages in this category are damage whatever their words: libtiff's
// errors, routed here (tiff_messages.h).
inline constexpr char kLibraryErrorCategory[] = "ruota.library.error";

// While it lives, what Qt says through its message handler on this thread
// (its image readers' warnings among it) is kept from standard error, and
// the first warning about truncated or corrupt data is kept as the damage
// found. Warnings of anything else (a colour profile that cannot be parsed,
// say) are dropped: they are no damage. Messages of other threads go to the
// handler that was installed before. Watches nest on one thread (the
// innermost one sees); one thread at a time watches.
class DamageWatch {
 public:
  DamageWatch();
  ~DamageWatch();
  DamageWatch(const DamageWatch&) = delete;
  DamageWatch& operator=(const DamageWatch&) = delete;

  // The reader's words for the damage, first letter lower case; empty when none.
  const QString& Damage() const { return damage_; }

 private:
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

  DamageWatch* outer_ = nullptr;
  QString damage_;
};

// A file's bytes for a reader, noting once armed whether a read asked for
// more than the file had left: the sign of a file cut short for a reader
// that asks only for what the picture needs.
class WatchedBuffer : public QBuffer {
 public:
  // `bytes` outlive the buffer.
  explicit WatchedBuffer(const std::vector<uint8_t>& bytes);

  // From now on reads are watched; the reader's probing of the format, which
  // may well look past the end of a small file, comes before.
  void Arm() { armed_ = true; }
  bool ReadPastEnd() const { return pastEnd_; }

 protected:
  qint64 readData(char* data, qint64 length) override;

 private:
  bool armed_ = false;
  bool pastEnd_ = false;
};

// Whether a picture of `format` that its reader took without a word was cut
// short: for BMP, a read that asked past the end; for XBM, data that never
// closes with its '}'. Other formats say so themselves.
bool EndsEarly(const QByteArray& format, const WatchedBuffer& buffer);

// Why a picture a reader returned as read is no picture: it has no pixels,
// or a size other than the one the reader declared for it (`declared`,
// where it declared one). Such an answer is refused as damage, whatever
// the reader, rather than trusted.
std::optional<Text> EmptyAnswer(const QImage& image, QSize declared);
