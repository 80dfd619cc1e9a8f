#include "svg_read.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <unordered_map>

#include "picture_format.h"
#include "picture_read.h"
#include "reader_damage.h"

namespace {

using Kind = TurnFailure::Kind;

const QString kXlink = QStringLiteral("http://www.w3.org/1999/xlink");

TurnFailure Damaged(const Text& what) {
  return Refusal(Kind::kDamaged, Text(QT_TRANSLATE_NOOP("ruota", "damaged picture data (%1)")).Arg(what));
}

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
  std::unordered_map<QString, size_t> ids;
  bool sized = false;  // the root declares a width and a height, or a viewBox
  // What each <image> names, in document order (empty where nothing).
  std::vector<QString> images;
};

// Qt SVG takes an <image> by its local name, in any namespace.
bool IsImage(const QXmlStreamReader& xml) { return xml.name() == QStringLiteral("image"); }

// What an element names: its xlink:href, or else SVG 2's href.
QString Href(const QXmlStreamAttributes& attributes) {
  QString href = attributes.value(kXlink, QStringLiteral("href")).toString();
  if (href.isEmpty()) href = attributes.value(QStringLiteral("href")).toString();
  return href;
}

// The document's elements, or the XML reader's error.
std::optional<TurnFailure> Walk(const QByteArray& bytes, Walked& walked) {
  QXmlStreamReader xml(bytes);
  // Deeper than this, the drawing's own recursion would run out of stack.
  constexpr size_t kDeepest = 256;
  std::vector<size_t> open;
  while (!xml.atEnd()) {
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
    if (!id.isEmpty()) walked.ids.emplace(id, n);
    if (xml.name() == QStringLiteral("use")) {
      const QString href = Href(attributes);
      if (href.startsWith(QLatin1Char('#'))) walked.elements[n].repeats = href.mid(1);
    }
    if (IsImage(xml)) walked.images.push_back(Href(attributes).trimmed());
    if (!open.empty()) walked.elements[open.back()].children.push_back(n);
    open.push_back(n);
  }
  if (xml.hasError()) {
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
int64_t Drawn(const Walked& walked, size_t n, std::vector<int64_t>& counted, int64_t most) {
  constexpr int64_t kCounting = -1;
  if (counted[n] == kCounting) return kEndless;
  if (counted[n] > 0) return counted[n];
  counted[n] = kCounting;
  int64_t total = 1;
  const Element& element = walked.elements[n];
  for (const size_t child : element.children) {
    total += Drawn(walked, child, counted, most);
    if (total > most) break;
  }
  if (total <= most && !element.repeats.isEmpty()) {
    const auto target = walked.ids.find(element.repeats);
    if (target != walked.ids.end()) total += Drawn(walked, target->second, counted, most);
  }
  counted[n] = std::min(total, kEndless);
  return counted[n];
}

// What the drawings of one file may still take: the file's own and every
// drawing inside its images together.
struct Budget {
  int64_t elements = kMostSvgElements;
  int64_t pixels = kMostSvgImagePixels;
  int depth = 0;  // drawings inside images around the one drawn
};

std::optional<TurnFailure> Check(const QByteArray& bytes, Walked& walked, Budget& budget) {
  if (std::optional<TurnFailure> failure = Walk(bytes, walked)) return failure;
  std::vector<int64_t> counted(walked.elements.size(), 0);
  const int64_t drawn = Drawn(walked, 0, counted, budget.elements);
  if (drawn > budget.elements) {
    return Refusal(Kind::kTooLarge,
                   Text(QT_TRANSLATE_NOOP("ruota", "the drawing takes more than %1 elements, counting each it repeats"))
                       .Arg(QString::number(kMostSvgElements)));
  }
  budget.elements -= drawn;
  return std::nullopt;
}

// The document as Qt SVG is given it: the file's elements, attributes and
// text, and nothing else; the n-th <image> names hrefs[n] (a data: URI),
// or nothing where that is empty.
QByteArray Rewritten(const QByteArray& bytes, const std::vector<QString>& hrefs) {
  QByteArray out;
  QXmlStreamReader xml(bytes);
  QXmlStreamWriter writer(&out);
  writer.writeStartDocument();
  size_t image = 0;
  while (!xml.atEnd()) {
    switch (xml.readNext()) {
      case QXmlStreamReader::StartElement: {
        writer.writeStartElement(xml.qualifiedName().toString());
        const bool isImage = IsImage(xml);
        const QString href = isImage && image < hrefs.size() ? hrefs[image] : QString();
        if (isImage) ++image;
        bool xlinkDeclared = false;
        for (const QXmlStreamNamespaceDeclaration& declaration : xml.namespaceDeclarations()) {
          const QString prefix = declaration.prefix().toString();
          if (prefix == QStringLiteral("xlink")) xlinkDeclared = true;
          writer.writeAttribute(prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix,
                                declaration.namespaceUri().toString());
        }
        for (const QXmlStreamAttribute& attribute : xml.attributes()) {
          if (isImage && attribute.name() == QStringLiteral("href")) continue;
          writer.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
        }
        if (!href.isEmpty()) {
          // Qt SVG takes an image by this qualified name alone.
          if (!xlinkDeclared) writer.writeAttribute(QStringLiteral("xmlns:xlink"), kXlink);
          writer.writeAttribute(QStringLiteral("xlink:href"), href);
        }
        break;
      }
      case QXmlStreamReader::EndElement:
        writer.writeEndElement();
        break;
      case QXmlStreamReader::Characters:
        if (xml.isCDATA()) {
          writer.writeCDATA(xml.text().toString());
        } else {
          writer.writeCharacters(xml.text().toString());
        }
        break;
      default:
        break;  // no declarations, entities, comments or processing instructions
    }
  }
  writer.writeEndDocument();
  return out;
}

// ---- The images inside a drawing.

bool IsData(const QString& href) { return href.startsWith(QStringLiteral("data:"), Qt::CaseInsensitive); }

// A data: URI's bytes: "data:[<type>][;base64],<data>", the data in
// base64 or percent-encoded.
QByteArray DataOf(const QString& uri) {
  const qsizetype comma = uri.indexOf(QLatin1Char(','));
  if (comma < 0) return {};
  const QStringView header = QStringView(uri).mid(5, comma - 5);
  const QStringView data = QStringView(uri).mid(comma + 1);
  if (header.endsWith(QStringLiteral(";base64"), Qt::CaseInsensitive)) return QByteArray::fromBase64(data.toLatin1());
  return QByteArray::fromPercentEncoding(data.toUtf8());
}

// A reference as a note shows it: no longer than a line, and no character
// that would move the cursor, change the terminal or turn the text around.
QString Shown(const QString& href) {
  constexpr qsizetype kLongest = 60;
  QString shown;
  for (const QChar c : QStringView(href).left(kLongest)) {
    const char16_t u = c.unicode();
    const bool bidi =
        u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
    shown += (c.category() == QChar::Other_Control || c.isSurrogate() || bidi) ? QChar(0xFFFD) : c;
  }
  if (href.size() > kLongest) shown += QStringLiteral("...");
  return shown;
}

// A picture as a data: URI of a PNG made here, which Qt SVG reads as it
// reads any PNG.
QString PngUri(const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  writer.setQuality(80);  // zlib's fastest level but one
  if (!writer.write(image)) return {};
  return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

std::optional<TurnFailure> Draw(std::span<const uint8_t> file, QSize size, QImage& image, std::vector<Text>& notes,
                                Budget& budget);

// An image's data read as a file of its format, `image` scaled down to fit
// `most`, or why it is not drawn; a failure that refuses the whole drawing
// (drawings nested too deep, images past the budget) in `refused`.
std::optional<TurnFailure> ReadImage(const QByteArray& data, QSize most, std::vector<Text>& notes, Budget& budget,
                                     QImage& image, std::optional<TurnFailure>& refused) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data.constData()),
                                       static_cast<size_t>(data.size()));
  const Text tooMany(QT_TRANSLATE_NOOP("ruota", "the drawing's images come to more than %1 pixels"));
  if (FormatOf(bytes) == PictureFormat::kSvg && !data.isEmpty()) {
    if (budget.depth + 1 >= kDeepestSvgImages) {
      refused = Refusal(Kind::kTooLarge,
                        Text(QT_TRANSLATE_NOOP("ruota", "the drawing holds drawings in its images more than %1 deep"))
                            .Arg(QString::number(kDeepestSvgImages)));
      return std::nullopt;
    }
    QSize own;
    if (std::optional<TurnFailure> failure = SvgSize(bytes, own)) return failure;
    const QSize at = own.scaled(most, Qt::KeepAspectRatio).boundedTo(own).expandedTo(QSize(1, 1));
    if (int64_t{at.width()} * at.height() > budget.pixels) {
      refused = Refusal(Kind::kTooLarge, tooMany.Arg(QString::number(kMostSvgImagePixels)));
      return std::nullopt;
    }
    budget.pixels -= int64_t{at.width()} * at.height();
    ++budget.depth;
    std::optional<TurnFailure> failure = Draw(bytes, at, image, notes, budget);
    --budget.depth;
    // Past the bounds of the whole file, as the drawing outside it is.
    if (failure && failure->kind == Kind::kTooLarge) {
      refused = std::move(failure);
      return std::nullopt;
    }
    return failure;
  }
  QSize given;
  if (std::optional<TurnFailure> failure =
          DecodeShownImage(std::vector<uint8_t>(bytes.begin(), bytes.end()), image, given)) {
    return failure;
  }
  const int64_t pixels = int64_t{image.width()} * image.height();
  if (pixels > budget.pixels) {
    refused = Refusal(Kind::kTooLarge, tooMany.Arg(QString::number(kMostSvgImagePixels)));
    return std::nullopt;
  }
  budget.pixels -= pixels;
  if (image.width() > most.width() || image.height() > most.height()) {
    image = image.scaled(most, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  return std::nullopt;
}

// The references Qt SVG is given for the drawing's images: each data: URI
// read here and made a PNG, to fit a drawing of `size`; nothing for the
// others. What is left out goes into `notes`.
std::optional<TurnFailure> ReadImages(const std::vector<QString>& images, QSize size, std::vector<Text>& notes,
                                      Budget& budget, std::vector<QString>& hrefs) {
  const int longer = std::max(size.width(), size.height());
  const QSize most(longer, longer);
  QString firstOutside;
  int outside = 0, unread = 0, firstUnread = 0;
  Text why;
  for (size_t n = 0; n < images.size(); ++n) {
    const QString& href = images[n];
    hrefs.emplace_back();
    if (href.isEmpty()) continue;
    if (!IsData(href)) {
      if (outside++ == 0) firstOutside = href;
      continue;
    }
    QImage image;
    std::optional<TurnFailure> refused;
    std::optional<TurnFailure> failure = ReadImage(DataOf(href), most, notes, budget, image, refused);
    if (refused) return refused;
    if (!failure) hrefs.back() = PngUri(image);
    if (hrefs.back().isEmpty() && unread++ == 0) {
      firstUnread = static_cast<int>(n) + 1;
      why = failure ? failure->reason : OutOfMemoryReason();
    }
  }
  if (outside == 1) {
    notes.push_back(Text(QT_TRANSLATE_NOOP("ruota", "its image '%1' is outside the file and is not drawn"))
                        .Arg(Shown(firstOutside)));
  } else if (outside > 1) {
    notes.push_back(
        Text(QT_TRANSLATE_NOOP("ruota", "its image '%1' and %2 more are outside the file and are not drawn"))
            .Arg(Shown(firstOutside))
            .Arg(outside - 1));
  }
  if (unread == 1) {
    notes.push_back(Text(QT_TRANSLATE_NOOP("ruota", "its image %1 is not drawn: %2")).Arg(firstUnread).Arg(why));
  } else if (unread > 1) {
    notes.push_back(Text(QT_TRANSLATE_NOOP("ruota", "its image %1 and %2 more are not drawn: %3"))
                        .Arg(firstUnread)
                        .Arg(unread - 1)
                        .Arg(why));
  }
  return std::nullopt;
}

// A 1 x 1 transparent PNG: where only the drawing's size is asked, its
// images keep their place without being read.
const QString& Placeholder() {
  static const QString uri = [] {
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(Qt::transparent);
    return PngUri(pixel);
  }();
  return uri;
}

std::optional<TurnFailure> Draw(std::span<const uint8_t> file, QSize size, QImage& image, std::vector<Text>& notes,
                                Budget& budget) {
  const QByteArray bytes = AsBytes(file);
  Walked walked;
  if (std::optional<TurnFailure> failure = Check(bytes, walked, budget)) return failure;
  std::vector<QString> hrefs;
  if (std::optional<TurnFailure> failure = ReadImages(walked.images, size, notes, budget, hrefs)) return failure;
  const QByteArray document = Rewritten(bytes, hrefs);
  const DamageWatch quiet;
  QSvgRenderer renderer(document);
  if (!renderer.isValid()) return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "Qt SVG cannot read the drawing")));
  renderer.setAspectRatioMode(Qt::KeepAspectRatio);
  QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
  if (drawn.isNull()) return Refusal(Kind::kOutOfMemory, OutOfMemoryReason());
  drawn.fill(Qt::transparent);
  {
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size.width(), size.height()));
  }
  image = std::move(drawn).convertToFormat(QImage::Format_ARGB32);
  return std::nullopt;
}

}  // namespace

std::optional<TurnFailure> SvgSize(std::span<const uint8_t> file, QSize& own) {
  const QByteArray bytes = AsBytes(file);
  Walked walked;
  Budget budget;
  if (std::optional<TurnFailure> failure = Check(bytes, walked, budget)) return failure;
  std::vector<QString> hrefs;
  for (const QString& href : walked.images) hrefs.push_back(IsData(href) ? Placeholder() : QString());
  const DamageWatch quiet;  // Qt SVG's warnings of what it does not draw go nowhere
  QSvgRenderer renderer(Rewritten(bytes, hrefs));
  if (!renderer.isValid()) return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "Qt SVG cannot read the drawing")));
  QSizeF size = renderer.viewBoxF().size();
  if (walked.sized && !renderer.defaultSize().isEmpty()) size = renderer.defaultSize();
  if (size.isEmpty()) return Damaged(Text(QT_TRANSLATE_NOOP("ruota", "the drawing has no size")));
  if (!walked.sized) size.scale(kSvgDefaultSide, kSvgDefaultSide, Qt::KeepAspectRatio);
  own = QSize(std::max(1, qRound(size.width())), std::max(1, qRound(size.height())));
  return std::nullopt;
}

std::optional<TurnFailure> DrawSvg(std::span<const uint8_t> file, QSize size, QImage& image, std::vector<Text>& notes) {
  // Text is drawn in fonts, which only a QGuiApplication has (Qt ends the
  // program otherwise); the program always has one where it draws.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
    return Refusal(Kind::kNotAPicture, Text::Verbatim(QStringLiteral("no QGuiApplication to draw an SVG drawing in")));
  }
  Budget budget;
  return Draw(file, size, image, notes, budget);
}
