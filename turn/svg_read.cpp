/*
 * Both entry points walk the XML into a flat list of elements and estimate how many elements would
 * be drawn with repeats followed, and only then hand the bytes to Qt SVG. The walk refuses
 * malformed, empty or too deeply nested documents, and the count refuses too many elements or a
 * cycle of repeats. One entry point then works out a size in whole pixels, the other paints into
 * an image. Neither relies on the other having run: each checks the bytes again.
 */
#include "svg_read.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <unordered_map>
#include <vector>

#include "reader_damage.h"

namespace {

using Kind = TurnFailure::Kind;

TurnFailure Damaged(const Text& what) {
  return Refusal(Kind::kDamaged, Text(QT_TRANSLATE_NOOP("ruota", "damaged picture data (%1)")).Arg(what));
}

// Wraps the caller's memory without copying it, so the span's bytes must outlive the array and
// whatever reads from it.
QByteArray AsBytes(std::span<const uint8_t> file) {
  return QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size()));
}

// An element of the drawing: its children, and for a <use>, the id it
// repeats. Elements are numbered in document order; 0 is the root.
struct Element {
  std::vector<size_t> children;
  QString repeats;
};

struct Walked {
  std::vector<Element> elements;
  // An id maps to an index into elements, not a pointer, since the vector moves its elements as it
  // grows.
  std::unordered_map<QString, size_t> ids;
  bool sized = false;  // the root declares a width and a height, or a viewBox
};

// The document's elements, or the XML reader's error.
std::optional<TurnFailure> Walk(const QByteArray& bytes, Walked& walked) {
  QXmlStreamReader xml(bytes);
  // Deeper than this, the drawing's own recursion would run out of stack.
  constexpr size_t kDeepest = 256;
  // Indices of the elements started but not yet ended, outermost first; the last one is the parent
  // of the next element to start.
  std::vector<size_t> open;
  while (!xml.atEnd()) {
    // Tested before each read: 256 open elements pass, and a 257th is refused on the next pass.
    if (open.size() > kDeepest) {
      return Refusal(Kind::kTooLarge,
                     Text(QT_TRANSLATE_NOOP("ruota", "the drawing nests its elements more than %1 deep"))
                         .Arg(QString::number(kDeepest)));
    }
    if (xml.readNext() != QXmlStreamReader::StartElement) {
      if (xml.tokenType() == QXmlStreamReader::EndElement && !open.empty()) open.pop_back();
      continue;
    }
    const size_t n = walked.elements.size();
    walked.elements.emplace_back();
    const QXmlStreamAttributes attributes = xml.attributes();
    if (n == 0) {
      walked.sized =
          attributes.hasAttribute(QStringLiteral("viewBox")) ||
          (attributes.hasAttribute(QStringLiteral("width")) && attributes.hasAttribute(QStringLiteral("height")));
    }
    const QString id = attributes.value(QStringLiteral("id")).toString();
    // emplace keeps the first element where an id occurs twice.
    if (!id.isEmpty()) walked.ids.emplace(id, n);
    if (xml.name() == QStringLiteral("use")) {
      // The namespaced xlink:href wins, and a plain href is read only when that is absent or
      // empty. Only a reference within the document, "#name", is kept, without its #.
      QString href =
          attributes.value(QStringLiteral("http://www.w3.org/1999/xlink"), QStringLiteral("href")).toString();
      if (href.isEmpty()) href = attributes.value(QStringLiteral("href")).toString();
      if (href.startsWith(QLatin1Char('#'))) walked.elements[n].repeats = href.mid(1);
    }
    if (!open.empty()) walked.elements[open.back()].children.push_back(n);
    open.push_back(n);
  }
  if (xml.hasError()) {
    // The first letter is left out of the search so that a capital or a small e both match.
    if (xml.error() == QXmlStreamReader::NotWellFormedError && xml.errorString().contains(QStringLiteral("xpan"))) {
      return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "its entities expand past the limit of the XML reader")));
    }
    return Damaged(
        Text(QT_TRANSLATE_NOOP("ruota", "not well-formed XML at line %1")).Arg(QString::number(xml.lineNumber())));
  }
  if (walked.elements.empty()) return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "the file holds no drawing")));
  return std::nullopt;
}

// How many elements drawing element `n` takes, each <use> counted as what
// it repeats; past `most`, or where a <use> repeats itself, kMost.
constexpr int64_t kEndless = INT64_MAX / 4;
// Depth first, each element counting one for itself. A group of 10 plain shapes counts 11, a use
// of it 1 + 11 = 12, and a root holding both 1 + 11 + 12 = 24.
int64_t Drawn(const Walked& walked, size_t n, std::vector<int64_t>& counted, int64_t most) {
  constexpr int64_t kCounting = -1;
  // Reached again while still being counted, so the element contains or repeats itself; the huge
  // value carries the total past the limit.
  if (counted[n] == kCounting) return kEndless;
  // Zero means not yet counted, since a finished count is at least 1. Reusing it keeps repeats of
  // repeats from being walked again each time.
  if (counted[n] > 0) return counted[n];
  counted[n] = kCounting;
  int64_t total = 1;
  const Element& element = walked.elements[n];
  for (const size_t child : element.children) {
    total += Drawn(walked, child, counted, most);
    // Stopping here also keeps the sum from overflowing: at most `most` plus one kEndless is ever
    // added up.
    if (total > most) break;
  }
  if (total <= most && !element.repeats.isEmpty()) {
    const auto target = walked.ids.find(element.repeats);
    // A use whose id is not in the document counts only itself.
    if (target != walked.ids.end()) total += Drawn(walked, target->second, counted, most);
  }
  counted[n] = std::min(total, kEndless);
  return counted[n];
}

std::optional<TurnFailure> Check(const QByteArray& bytes, Walked& walked) {
  if (std::optional<TurnFailure> failure = Walk(bytes, walked)) return failure;
  std::vector<int64_t> counted(walked.elements.size(), 0);
  if (Drawn(walked, 0, counted, kMostSvgElements) > kMostSvgElements) {
    return Refusal(Kind::kTooLarge,
                   Text(QT_TRANSLATE_NOOP("ruota", "the drawing takes more than %1 elements, counting each it repeats"))
                       .Arg(QString::number(kMostSvgElements)));
  }
  return std::nullopt;
}

}  // namespace

std::optional<TurnFailure> SvgSize(std::span<const uint8_t> file, QSize& own) {
  const QByteArray bytes = AsBytes(file);
  Walked walked;
  if (std::optional<TurnFailure> failure = Check(bytes, walked)) return failure;
  const DamageWatch quiet;  // Qt SVG's warnings of what it does not draw go nowhere
  QSvgRenderer renderer(bytes);
  if (!renderer.isValid()) return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "Qt SVG cannot read the drawing")));
  // The viewBox's size serves unless the root declares its size and Qt gives a default size that
  // is not empty.
  QSizeF size = renderer.viewBoxF().size();
  if (walked.sized && !renderer.defaultSize().isEmpty()) size = renderer.defaultSize();
  if (size.isEmpty()) return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "the drawing has no size")));
  // Scaled up or down to the default side: bounds of 100 by 50 become 512 by 256.
  if (!walked.sized) size.scale(kSvgDefaultSide, kSvgDefaultSide, Qt::KeepAspectRatio);
  // A very thin drawing, 300 by 0.2 say, would round to no height, so each side is at least one
  // pixel.
  own = QSize(std::max(1, qRound(size.width())), std::max(1, qRound(size.height())));
  return std::nullopt;
}

std::optional<TurnFailure> DrawSvg(std::span<const uint8_t> file, QSize size, QImage& image) {
  // Text is drawn in fonts, which only a QGuiApplication has (Qt ends the
  // program otherwise); the program always has one where it draws.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
    return Refusal(Kind::kNotAPicture, Text::Verbatim(QStringLiteral("no QGuiApplication to draw an SVG drawing in")));
  }
  const QByteArray bytes = AsBytes(file);
  Walked walked;
  if (std::optional<TurnFailure> failure = Check(bytes, walked)) return failure;
  const DamageWatch quiet;
  QSvgRenderer renderer(bytes);
  if (!renderer.isValid()) return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "Qt SVG cannot read the drawing")));
  renderer.setAspectRatioMode(Qt::KeepAspectRatio);
  // Painted with premultiplied alpha, the form QPainter blends in, and converted to plain ARGB32
  // at the end.
  QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
  if (drawn.isNull())
    return Refusal(Kind::kOutOfMemory, Text(QT_TRANSLATE_NOOP("ruota", "not enough memory to load the picture")));
  // A new QImage's pixels are uninitialised, and those the drawing leaves alone must be
  // transparent.
  drawn.fill(Qt::transparent);
  {
    // The painter's own block ends it before the image is converted.
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size.width(), size.height()));
  }
  image = drawn.convertToFormat(QImage::Format_ARGB32);
  return std::nullopt;
}
