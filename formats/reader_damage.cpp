#include "reader_damage.h"

#include <atomic>
#include <cstring>
#include <thread>

#include <QImage>

namespace {

// The innermost watch, the thread it watches and the handler installed
// before the outermost one, read by the handler on whatever thread speaks.
std::atomic<DamageWatch*> current{nullptr};
std::atomic<std::thread::id> watched{};
std::atomic<QtMessageHandler> beforeWatches{nullptr};

// Words of the readers' warnings about the data itself: libjpeg's ("Corrupt
// JPEG data: ...", "Premature end of JPEG file", "Invalid SOS parameters
// ...", "Inconsistent progression sequence ..."), Qt's XPM reader's ("XPM
// pixels missing on image line 3"), and what other plugins say of a file
// cut short or broken.
constexpr const char* kDamageWords[] = {"corrupt", "premature end", "truncat",     "damaged",
                                        "missing", "invalid",       "inconsistent"};

bool SpeaksOfDamage(const char* category, const QString& text) {
  // A colour profile that cannot be parsed leaves the pixels as they are:
  // Qt's own ("qt.gui.icc") and libjpeg's "bad ICC marker".
  if (category != nullptr && std::strcmp(category, "qt.gui.icc") == 0) return false;
  if (category != nullptr && std::strcmp(category, kLibraryErrorCategory) == 0) return true;
  if (text.contains(QStringLiteral("ICC")) || text.contains(QStringLiteral("profile"), Qt::CaseInsensitive)) {
    return false;
  }
  for (const char* word : kDamageWords) {
    if (text.contains(QLatin1String(word), Qt::CaseInsensitive)) return true;
  }
  return false;
}

}  // namespace

DamageWatch::DamageWatch() {
  outer_ = current.exchange(this);
  if (outer_ == nullptr) {
    watched.store(std::this_thread::get_id());
    beforeWatches.store(qInstallMessageHandler(&DamageWatch::Handle));
  }
}

DamageWatch::~DamageWatch() {
  current.store(outer_);
  if (outer_ == nullptr) qInstallMessageHandler(beforeWatches.load());
}

void DamageWatch::Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  DamageWatch* watch = current.load();
  if (watch == nullptr || std::this_thread::get_id() != watched.load() || type == QtFatalMsg) {
    // Not the watched thread's: as it would have gone without the watch.
    if (const QtMessageHandler before = beforeWatches.load()) before(type, context, text);
    return;
  }
  const bool warning = type == QtWarningMsg || type == QtCriticalMsg;
  if (warning && watch->damage_.isEmpty() && SpeaksOfDamage(context.category, text)) {
    watch->damage_ = text.trimmed();
    if (!watch->damage_.isEmpty()) watch->damage_[0] = watch->damage_[0].toLower();
  }
}

WatchedBuffer::WatchedBuffer(const std::vector<uint8_t>& bytes) {
  // Seen in place: the bytes outlive the buffer, and a file is never copied whole again.
  setData(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
  open(QIODevice::ReadOnly);
}

qint64 WatchedBuffer::readData(char* data, qint64 length) {
  const qint64 got = QBuffer::readData(data, length);
  if (armed_ && got < length) pastEnd_ = true;
  return got;
}

bool EndsEarly(const QByteArray& format, const WatchedBuffer& buffer) {
  if (format == "bmp") return buffer.ReadPastEnd();
  if (format == "xbm") {
    const QByteArray& data = buffer.data();
    const qsizetype open = data.indexOf('{');
    return open >= 0 && data.indexOf('}', open) < 0;
  }
  return false;
}

std::optional<Text> EmptyAnswer(const QImage& image, QSize declared) {
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
    return Text(QT_TRANSLATE_NOOP("ruota", "its reader returned no pixels"));
  }
  if (declared.isValid() && image.size() != declared) {
    return Text(QT_TRANSLATE_NOOP("ruota", "its reader returned a picture of %1 pixels, not the %2 it declared"))
        .Arg(QStringLiteral("%1x%2").arg(image.width()).arg(image.height()))
        .Arg(QStringLiteral("%1x%2").arg(declared.width()).arg(declared.height()));
  }
  return std::nullopt;
}
