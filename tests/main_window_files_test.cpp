// Pictures of one's own in the window, on Qt's offscreen platform: opening
// a file, dropping one, saving the frame on show and exporting the sweep
// or the spin,
// through the context menu's actions and their dialogs, and what each does
// when it cannot: the window as it was, a box naming the file and the
// reason, no file written. What the window writes is compared byte for
// byte with what the real program's command line writes for the same
// picture.
#include <sys/stat.h>

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include "file_name.h"
#include "format_files.h"
#include "gif_writer.h"
#include "image_bytes.h"
#include "language_environment.h"
#include "languages.h"
#include "main_window.h"
#include "main_window_peer.h"
#include "photo.h"
#include "picture_box.h"
#include "program_run.h"
#include "window_fixture.h"

namespace {

const QString kProgram = QStringLiteral(RUOTA_PROGRAM);
const QString kProgramDir = QStringLiteral(RUOTA_PROGRAM_DIR);

QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What the window shows and holds, to tell that nothing of it changed.
struct Shown {
  QString title;
  QSize size;
  QRect pictureBox;
  int slider = 0;
  const Picture* canvas = nullptr;
  const Picture* source = nullptr;
  std::vector<uint8_t> bytes;
  bool operator==(const Shown&) const = default;
};

Shown WhatIsShown(const MainWindow& form) {
  return {form.windowTitle(),
          form.size(),
          Parts(form).pictureBox->geometry(),
          Parts(form).angleSlider->value(),
          Parts(form).pictureBox->GetPicture(),
          Parts(form).sourceBox->GetPicture(),
          CanvasBytes(form)};
}

// Presses OK on every modal message box while it lives, keeping what each said.
class BoxWatch {
 public:
  BoxWatch() {
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      titles << box->windowTitle();
      texts << box->text();
      icons << box->icon();
      QTest::keyClick(box, Qt::Key_Return);
    });
    poll_.start(5);
  }
  QStringList titles, texts;
  QList<QMessageBox::Icon> icons;

 private:
  QTimer poll_;
};

// Answers the next file dialog: checks where it starts and the name it
// offers, then takes `path`, or cancels when `path` is empty, after a walk
// to another folder (which a cancel must not remember).
class DialogAnswer {
 public:
  explicit DialogAnswer(const QString& path) : path_(path) {
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      poll_.stop();
      title = dialog->windowTitle();
      folder = dialog->directory().absolutePath();
      const QStringList offered = dialog->selectedFiles();
      if (!offered.isEmpty()) offeredName = QFileInfo(offered.front()).fileName();
      if (path_.isEmpty()) {
        dialog->setDirectory(QDir::tempPath());
        dialog->reject();
      } else {
        AnswerFileDialog(*dialog, path_);
      }
    });
    poll_.start(5);
  }
  QString title, folder, offeredName;

 private:
  QString path_;
  QTimer poll_;
};

QStringList Entries(const QString& dir) {
  return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A directory no file can be made in: a read-only one of our own, or, for
// a user who may write anywhere (root), one the kernel keeps.
QString UnwritableDirectory(const QTemporaryDir& scratch) {
  QString dir = scratch.filePath("read-only");
  QDir().mkpath(dir);
  ::chmod(QFile::encodeName(dir).constData(), 0555);
  QFile probe(dir + "/probe");
  if (!probe.open(QIODevice::WriteOnly)) return dir;
  probe.remove();
  return QStringLiteral("/sys");
}

}  // namespace

class MainWindowFilesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void openTakesThePictureAsTheCommandLineDoes();
  void openTakesEveryFormat_data();
  void openTakesEveryFormat();
  void openThatFailsLeavesEverythingAsItWas_data();
  void openThatFailsLeavesEverythingAsItWas();
  void dropTakesOneFileOnly_data();
  void dropTakesOneFileOnly();
  void namesAreShownQuotedAndTakenByTheirBytes();
  void writesWhatTheCommandLineWrites_data();
  void writesWhatTheCommandLineWrites();
  void writeThatFailsLeavesNoFile_data();
  void writeThatFailsLeavesNoFile();
  void cancelledExportLeavesNoFileAndTheOldOneAsItWas_data();
  void cancelledExportLeavesNoFileAndTheOldOneAsItWas();
  void shortcutsOpenDialogsInTheFolderUsedLast();
  void savedFrameTakesTheTypeChosen_data();
  void savedFrameTakesTheTypeChosen();
  void turnDialogWritesEachType_data();
  void turnDialogWritesEachType();
  void contextMenuAndAboutBox();
  // Last: it has Qt speak Italian from then on, as the program does.
  void openDialogShowsItsColumnsWhole();

 private:
  QTemporaryDir scratch_;
  std::unique_ptr<TestPictures> pictures_;
  QString photo_;  // 300 x 200: its made canvas is larger than the designed box
  QString small_;  // 40 x 30
  QString gif_;    // a GIF picture of one's own
};

void MainWindowFilesTest::initTestCase() {
  QApplication::setApplicationName("Ruota");
  QApplication::setQuitOnLastWindowClosed(false);
  pictures_ = WritePictures();
  QVERIFY(pictures_ && scratch_.isValid());
  photo_ = scratch_.filePath("photo.png");
  small_ = scratch_.filePath("small.png");
  gif_ = scratch_.filePath("own.gif");
  QVERIFY(WritePhoto(photo_, 300, 200) && WritePhoto(small_, 40, 30));
  std::vector<uint8_t> indices(33 * 21);
  for (size_t n = 0; n < indices.size(); ++n) indices[n] = static_cast<uint8_t>(n % 7 == 0 ? 0 : 2 + n % 30);
  QVERIFY(WriteGifFile(QFile::encodeName(gif_).toStdString(), SimpleGif(33, 21, indices, pictures_->palette)));
}

// Opened over a running window: the title names the file, the window grows
// to show the canvas whole, the slider keeps its place and the frame for it
// is the command line's. A smaller picture after a larger one finds the
// form state as a fresh start leaves it: no table entry past its size.
void MainWindowFilesTest::openTakesThePictureAsTheCommandLineDoes() {
  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  Parts(form).angleSlider->setValue(64);
  const QSize designed = form.size();

  QVERIFY(form.OpenPicture(photo_));
  QCOMPARE(form.windowTitle(), QStringLiteral("Ruota \u2014 photo.png"));
  QCOMPARE(Parts(form).angleSlider->value(), 64);
  QCOMPARE(form.State().AngleIdx, uint8_t{64});
  QVERIFY(CanvasBytes(form) == ConvertedFrame(photo_, 64));
  QVERIFY(Parts(form).pictureBox->width() > designed.width() &&
          Parts(form).pictureBox->height() > designed.height() - 60);
  QVERIFY(form.rect().contains(Parts(form).pictureBox->geometry()));
  QVERIFY(Parts(form).pictureBox->geometry().bottom() < Parts(form).angleSlider->geometry().top());
  QVERIFY(form.rect().contains(Parts(form).sweepButton->geometry()));

  QVERIFY(form.OpenPicture(small_));
  QCOMPARE(form.windowTitle(), QStringLiteral("Ruota \u2014 small.png"));
  QCOMPARE(form.size(), designed);
  QVERIFY(CanvasBytes(form) == ConvertedFrame(small_, 64));
  const int last = static_cast<int>(Parts(form).sourceBox->InnerWidth()) - 1;
  QVERIFY(last < 100);
  for (int k = last + 1; k < kTableSize; ++k) {
    QVERIFY2(form.State().ColX[k] == 0 && form.State().ColY[k] == 0 && form.State().RowX[k] == 0 &&
                 form.State().RowY[k] == 0,
             qPrintable(QStringLiteral("entry %1 of the offset tables is left from the larger picture").arg(k)));
  }

  // Turning goes on as before, on the new picture.
  QTest::keyClick(Parts(form).angleSlider, Qt::Key_Right);
  QCOMPARE(form.State().AngleIdx, uint8_t{65});
  QVERIFY(CanvasBytes(form) == ConvertedFrame(small_, 65));
}

void MainWindowFilesTest::openThatFailsLeavesEverythingAsItWas_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("bytes");  // empty: no file at all
  QTest::addColumn<QString>("reason");    // how the reason begins, in the window's Italian
  const QString damaged = QStringLiteral("dati dell'immagine danneggiati (");
  const QByteArray jpeg = ImageBytes(Photo(120, 90), "JPEG"), bmp = ImageBytes(Photo(120, 90), "BMP");
  QTest::newRow("missing") << "missing.png" << QByteArray() << "file non trovato";
  QTest::newRow("empty") << "empty.png" << QByteArray("") << QString::fromUtf8("il file è vuoto");
  QTest::newRow("not a picture") << "notes.png" << QByteArray("just some words\n") << "non è un file d'immagine";
  QTest::newRow("truncated PNG") << "truncated.png" << Read(photo_).left(300) << damaged;
  QTest::newRow("truncated GIF") << "damaged.gif" << Read(gif_).left(40) << damaged;
  QTest::newRow("truncated JPEG") << "truncated.jpg" << jpeg.left(jpeg.size() * 3 / 4) << damaged;
  QTest::newRow("truncated BMP") << "truncated.bmp" << bmp.left(bmp.size() / 2) << damaged;
  // A text chunk after the header that claims 2 GiB: refused before any of it is allocated.
  const QByteArray photo = Read(photo_);
  QTest::newRow("declares more than it holds")
      << "claims.png" << photo.left(33) + QByteArray("\x7F\xF0\0\0iTXt", 8) + photo.mid(33) << damaged;
  // Qt's MNG reader answered this with an empty picture; MNG is not read.
  QTest::newRow("MNG of one empty chunk")
      << "tiny.mng" << QByteArray("\x8AMNG\r\n\x1A\n\0\0\0\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 20)
      << QString::fromUtf8("non è un file d'immagine leggibile (il suo formato è sconosciuto;");
  QTest::newRow("PNG of its signature and one empty chunk")
      << "empty-chunk.png" << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\0IEND\xAE\x42\x60\x82", 20) << damaged;
  QTemporaryDir made;
  for (const char* format : {"webp", "tiff", "heic", "avif"}) {
    const QByteArray whole = PhotoAs(made.path(), format, 120, 90);
    QVERIFY2(!whole.isEmpty(), format);
    QTest::newRow(qPrintable(QStringLiteral("%1 cut in half").arg(format)))
        << QStringLiteral("cut.%1").arg(format) << whole.left(whole.size() / 2) << damaged;
  }
  QTest::newRow("SVG of nested entities") << "entities.svg" << DrawingOfNestedEntities() << damaged;
  // libtiff's own error, through the handler the program gives it.
  QTest::newRow("TIFF of LZW data that are none")
      << "lzw.tif" << TiffOfBrokenLzw() << damaged + "using code not yet in table)";
}

// Each format read opens in the window as the command line reads it.
void MainWindowFilesTest::openTakesEveryFormat_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("bytes");
  QTemporaryDir made;
  for (const char* format : {"webp", "tiff", "heic", "avif"}) {
    QTest::newRow(format) << QStringLiteral("own.%1").arg(format) << PhotoAs(made.path(), format, 120, 90);
  }
  QTest::newRow("svg") << "own.svg" << Drawing(100, 80);
}

void MainWindowFilesTest::openTakesEveryFormat() {
  QFETCH(QString, name);
  QFETCH(QByteArray, bytes);
  QVERIFY(!bytes.isEmpty());
  const QString path = scratch_.filePath(name);
  QVERIFY(WriteBytes(path, bytes));
  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  Parts(form).angleSlider->setValue(40);
  BoxWatch boxes;
  QVERIFY(form.OpenPicture(path));
  QCOMPARE(boxes.texts.size(), 0);
  QCOMPARE(form.windowTitle(), QStringLiteral("Ruota \u2014 ") + name);
  const std::vector<uint8_t> frame = ConvertedFrame(path, 40);
  QVERIFY(!frame.empty());
  QVERIFY(CanvasBytes(form) == frame);
}

// The box names the full path and the reason in the command line's words,
// as they are under an Italian locale, and after OK the window shows and
// holds exactly what it did.
void MainWindowFilesTest::openThatFailsLeavesEverythingAsItWas() {
  QFETCH(QString, name);
  QFETCH(QByteArray, bytes);
  QFETCH(QString, reason);
  const QString path = scratch_.filePath(name);
  QFile::remove(path);
  if (name != "missing.png") QVERIFY(WriteBytes(path, bytes));
  const ProgramResult cli = RunCommand(kProgram, {"--export", scratch_.filePath("never.gif"), path}, scratch_.path(),
                                       WithLanguage(HeadlessEnvironment(), "it_IT.UTF-8"));
  QCOMPARE(cli.status, 1);

  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  QVERIFY(form.OpenPicture(photo_));
  Parts(form).angleSlider->setValue(100);
  const Shown before = WhatIsShown(form);
  BoxWatch boxes;
  QVERIFY(!form.OpenPicture(path));
  QCOMPARE(boxes.texts.size(), 1);
  // One line, and no reader's or library's own before it.
  QCOMPARE(cli.err, "ruota: " + boxes.texts.front() + "\n");
  QVERIFY2(boxes.texts.front().startsWith(QFileInfo(path).absoluteFilePath() + ": " + reason),
           qPrintable(boxes.texts.front()));
  QCOMPARE(boxes.icons.front(), QMessageBox::Critical);
  QVERIFY(WhatIsShown(form) == before);
  QVERIFY(!QFileInfo::exists(scratch_.filePath("never.gif")));
}

void MainWindowFilesTest::dropTakesOneFileOnly_data() {
  QTest::addColumn<QList<QUrl>>("urls");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("actions");
  QTest::addColumn<bool>("taken");
  const QUrl photo = QUrl::fromLocalFile(photo_);
  const int copy = Qt::CopyAction | Qt::MoveAction;
  QTest::newRow("one file") << QList<QUrl>{photo} << QString() << copy << true;
  QTest::newRow("two files") << QList<QUrl>{photo, QUrl::fromLocalFile(small_)} << QString() << copy << false;
  QTest::newRow("a web address") << QList<QUrl>{QUrl("https://example.org/a.png")} << QString() << copy << false;
  QTest::newRow("text") << QList<QUrl>{} << photo_ << copy << false;
  QTest::newRow("a file that may only be moved") << QList<QUrl>{photo} << QString() << int(Qt::MoveAction) << false;
}

// The drag cursor says it: one local file is taken, as a copy, and opened
// once the drop is over; anything else is refused, and dropped anyway
// changes nothing.
void MainWindowFilesTest::dropTakesOneFileOnly() {
  QFETCH(QList<QUrl>, urls);
  QFETCH(QString, text);
  QFETCH(int, actions);
  QFETCH(bool, taken);
  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  const Shown before = WhatIsShown(form);
  QMimeData data;
  if (!urls.isEmpty()) data.setUrls(urls);
  if (!text.isEmpty()) data.setText(text);
  const QPoint at = Parts(form).pictureBox->geometry().center();
  const auto allowed = Qt::DropActions(actions);

  QDragEnterEvent enter(at, allowed, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &enter);
  QCOMPARE(enter.isAccepted(), taken);
  if (taken) QCOMPARE(enter.dropAction(), Qt::CopyAction);
  // The cursor says the same all the way over the window.
  QDragMoveEvent move(at + QPoint(3, 3), allowed, &data, Qt::LeftButton, Qt::NoModifier);
  move.ignore();
  QApplication::sendEvent(&form, &move);
  QCOMPARE(move.isAccepted(), taken);
  if (taken) QCOMPARE(move.dropAction(), Qt::CopyAction);
  const DropAnswer drop = DeliverDrop(form, at, allowed, data);
  QCOMPARE(drop.accepted, taken);
  if (taken) QCOMPARE(drop.action, Qt::CopyAction);
  // The picture opens once the drop is over, not while its source waits.
  QVERIFY(WhatIsShown(form) == before);
  QCoreApplication::processEvents();

  if (taken) {
    QCOMPARE(form.windowTitle(), QStringLiteral("Ruota \u2014 photo.png"));
    QVERIFY(CanvasBytes(form) == ConvertedFrame(photo_, 1));
  } else {
    QVERIFY(WhatIsShown(form) == before);
  }
}

// A name that could drive a terminal is quoted in the title and the box as
// on the command line; one that is not UTF-8, dropped as a URL of its
// bytes, opens its file, and a frame saved under such a name takes it.
void MainWindowFilesTest::namesAreShownQuotedAndTakenByTheirBytes() {
  const QByteArray directory = NameBytes(scratch_.path());
  const QByteArray dropped = directory + "/foto\xe9\n.png", saved = directory + "/fotogramma\xe9.gif";
  QVERIFY(WriteBytes(dropped.toStdString(), [this] {
    const QByteArray photo = Read(photo_);
    return std::vector<uint8_t>(photo.begin(), photo.end());
  }()));
  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  QMimeData data;
  data.setUrls({QUrl::fromEncoded("file://" + dropped.toPercentEncoding("/"))});
  QVERIFY(DeliverDrop(form, Parts(form).pictureBox->geometry().center(), Qt::CopyAction, data).accepted);
  QCoreApplication::processEvents();
  QCOMPARE(form.windowTitle(), QStringLiteral("Ruota \u2014 'foto'$'\\351\\n''.png'"));
  QVERIFY(CanvasBytes(form) == ConvertedFrame(photo_, 1));
  QVERIFY(form.SaveFrame(NameFromBytes(saved)));
  struct stat written {};
  QCOMPARE(::stat(saved.constData(), &written), 0);
  QVERIFY(written.st_size > 0);

  BoxWatch boxes;
  QVERIFY(!form.OpenPicture(scratch_.filePath(QStringLiteral("gone\x1b[2J.png"))));
  QCOMPARE(boxes.texts, QStringList{"'" + scratch_.path() + "/gone'$'\\033''[2J.png': file non trovato"});
  for (const QByteArray& name : {dropped, saved}) ::unlink(name.constData());
}

void MainWindowFilesTest::writesWhatTheCommandLineWrites_data() {
  QTest::addColumn<bool>("shipped");
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("position");  // the slider's
  QTest::addColumn<QString>("turn");  // empty for the frame on show
  QTest::newRow("a frame of one's own picture, GIF") << false << "frame.gif" << 100 << "";
  QTest::newRow("a frame of one's own picture, PNG") << false << "frame.png" << 37 << "";
  QTest::newRow("a frame, PNG by a name in capitals") << false << "FRAME.PNG" << 200 << "";
  QTest::newRow("the sweep of one's own picture") << false << "turn.gif" << 1 << "--sweep";
  QTest::newRow("the spin of one's own picture") << false << "spin.gif" << 1 << "--spin";
  QTest::newRow("a frame of the shipped pictures") << true << "frame.gif" << 64 << "";
  QTest::newRow("the sweep of the shipped pictures") << true << "turn.gif" << 1 << "--sweep";
  // The slider's position changes nothing of a whole turn.
  QTest::newRow("the spin of the shipped pictures") << true << "spin.gif" << 90 << "--spin";
}

// The frame on show, the sweep or the spin, byte for byte what `ruota
// --export OUT --angle K [SOURCE]`, `--sweep` or `--spin` writes.
void MainWindowFilesTest::writesWhatTheCommandLineWrites() {
  QFETCH(bool, shipped);
  QFETCH(QString, name);
  QFETCH(int, position);
  QFETCH(QString, turn);
  QTemporaryDir out;
  MainWindow form(kProgramDir);
  QVERIFY(LoadAndShow(form));
  if (!shipped) QVERIFY(form.OpenPicture(photo_));
  Parts(form).angleSlider->setValue(position);
  const QString path = out.filePath(name);
  QVERIFY(turn.isEmpty() ? form.SaveFrame(path) : turn == "--sweep" ? form.SaveSweep(path) : form.SaveSpin(path));

  QStringList arguments{"--export", out.filePath("cli-" + name)};
  arguments << (turn.isEmpty() ? QStringList{"--angle", QString::number(position)} : QStringList{turn});
  if (!shipped) arguments << photo_;
  const ProgramResult cli = RunCommand(kProgram, arguments, out.path());
  QCOMPARE(cli.status, 0);
  const QByteArray written = Read(path);
  QVERIFY(!written.isEmpty());
  QVERIFY(written == Read(out.filePath("cli-" + name)));
  QCOMPARE(Entries(out.path()), QStringList({"cli-" + name, name}));
}

void MainWindowFilesTest::writeThatFailsLeavesNoFile_data() {
  QTest::addColumn<QString>("output");  // relative to the scratch directory, or absolute
  // What the boxes of the frame and of the sweep say after the full path and
  // ": ", in Italian.
  QTest::addColumn<QString>("reason");
  QTest::addColumn<QString>("sweepReason");
  const QString input = QStringLiteral("è uno dei file letti da questa esportazione; non viene mai scritto");
  const QString cannot = QStringLiteral("impossibile scrivere: ");
  QTest::newRow("the open source by a symbolic link") << "link.gif" << input << input;
  QTest::newRow("the open source by another spelling") << "./sub/../own.gif" << input << input;
  QTest::newRow("a directory that is not there") << "nowhere/out.gif" << cannot << cannot;
  QTest::newRow("a file in place of a directory") << "own.gif/out.gif" << cannot << cannot;
  QTest::newRow("an unwritable directory") << "UNWRITABLE/out.gif" << cannot << cannot;
  QTest::newRow("neither .gif nor .png") << "out.jpg"
                                         << "un fotogramma si scrive come .gif o .png"
                                         << "la rotazione si scrive come .gif o .webp";
  const QString notRegular = QStringLiteral("non è un file regolare");
  QTest::newRow("a FIFO") << "fifo.gif" << notRegular << notRegular;
  QTest::newRow("a symbolic link to a FIFO") << "to-fifo.gif" << notRegular << notRegular;
  QTest::newRow("a symbolic link to a device") << "to-null.gif" << notRegular << notRegular;
  QTest::newRow("a directory") << "sub.gif" << notRegular << notRegular;
}

// Saving the frame and exporting the sweep both refuse, in a critical box
// that names the file, and write nothing anywhere; the source stays as it was.
void MainWindowFilesTest::writeThatFailsLeavesNoFile() {
  QFETCH(QString, output);
  QFETCH(QString, reason);
  QFETCH(QString, sweepReason);
  QDir(scratch_.path()).mkpath("sub");
  QDir(scratch_.path()).mkpath("sub.gif");
  QFile::remove(scratch_.filePath("link.gif"));
  QVERIFY(QFile::link(gif_, scratch_.filePath("link.gif")));
  // Nodes that are no regular file, the window must leave as they are.
  const QByteArray fifo = QFile::encodeName(scratch_.filePath("fifo.gif"));
  QVERIFY(QFileInfo::exists(fifo) || ::mkfifo(fifo.constData(), 0644) == 0);
  const QString toFifo = scratch_.filePath("to-fifo.gif"), toNull = scratch_.filePath("to-null.gif");
  QVERIFY(QFileInfo(toFifo).isSymLink() || QFile::link("fifo.gif", toFifo));
  QVERIFY(QFileInfo(toNull).isSymLink() || QFile::link("/dev/null", toNull));
  const QString unwritable = UnwritableDirectory(scratch_);
  const QString path = output.startsWith("UNWRITABLE") ? unwritable + output.mid(10) : scratch_.path() + "/" + output;
  const QByteArray source = Read(gif_);
  const QStringList entries = Entries(scratch_.path());
  const QStringList unwritableEntries = Entries(unwritable);

  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  QVERIFY(form.OpenPicture(gif_));
  const Shown before = WhatIsShown(form);
  BoxWatch boxes;
  QVERIFY(!form.SaveFrame(path));
  QVERIFY(!form.SaveSweep(path));
  QCOMPARE(boxes.texts.size(), 2);
  const QString named = QFileInfo(path).absoluteFilePath() + ": ";
  QVERIFY2(boxes.texts[0].startsWith(named + reason), qPrintable(boxes.texts[0]));
  QVERIFY2(boxes.texts[1].startsWith(named + sweepReason), qPrintable(boxes.texts[1]));
  QCOMPARE(boxes.icons, QList<QMessageBox::Icon>({QMessageBox::Critical, QMessageBox::Critical}));
  QVERIFY(Read(gif_) == source);
  QCOMPARE(Entries(scratch_.path()), entries);
  QCOMPARE(Entries(unwritable), unwritableEntries);
  QVERIFY(WhatIsShown(form) == before);
  QVERIFY(QFileInfo(toFifo).isSymLink() && QFileInfo(toNull).isSymLink());
  struct stat node {};
  QVERIFY(::stat(fifo.constData(), &node) == 0 && S_ISFIFO(node.st_mode));
  QVERIFY(::stat("/dev/null", &node) == 0 && S_ISCHR(node.st_mode));
  QVERIFY(QFileInfo(scratch_.filePath("sub.gif")).isDir());
}

void MainWindowFilesTest::cancelledExportLeavesNoFileAndTheOldOneAsItWas_data() {
  QTest::addColumn<bool>("existing");
  QTest::addColumn<bool>("spin");    // or the sweep
  QTest::addColumn<bool>("frames");  // one PNG file a frame in a new folder, turn/
  QTest::newRow("the sweep, no file before") << false << false << false;
  QTest::newRow("the sweep, a file before") << true << false << false;
  QTest::newRow("the spin, a file before") << true << true << false;
  QTest::newRow("the spin's frames, in a folder made for them") << false << true << true;
}

// The progress shows in a window-modal dialog; cancelled there, the export
// stops, says nothing more, and leaves the directory as it found it.
void MainWindowFilesTest::cancelledExportLeavesNoFileAndTheOldOneAsItWas() {
  QFETCH(bool, existing);
  QFETCH(bool, spin);
  QFETCH(bool, frames);
  QTemporaryDir out;
  const QString path = out.filePath(frames ? "turn" : "turn.gif");
  if (existing) QVERIFY(WriteBytes(path, "an older file"));
  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  MainWindowPeer::SetProgressDelay(form, 0);
  int valueAtCancel = -1;
  Qt::WindowModality modality = Qt::NonModal;
  QString title;
  QTimer poll;
  connect(&poll, &QTimer::timeout, [&] {
    auto* progress = form.findChild<QProgressDialog*>();
    if (progress == nullptr || !progress->isVisible() || progress->value() < 10) return;
    poll.stop();
    valueAtCancel = progress->value();
    modality = progress->windowModality();
    title = progress->windowTitle();
    progress->cancel();
  });
  poll.start(0);
  BoxWatch boxes;
  QVERIFY(frames ? !form.SaveSpinFrames(path) : spin ? !form.SaveSpin(path) : !form.SaveSweep(path));
  QVERIFY(valueAtCancel >= 10 && valueAtCancel < (spin ? 255 : 306));
  QCOMPARE(modality, Qt::WindowModal);
  QCOMPARE(title, spin ? QStringLiteral("Esporta giro completo") : QStringLiteral("Esporta rotazione"));
  QVERIFY(boxes.texts.isEmpty());
  QCOMPARE(Entries(out.path()), existing ? QStringList{"turn.gif"} : QStringList{});
  if (existing) QCOMPARE(Read(path), QByteArray("an older file"));
}

// Ctrl+O, Ctrl+S, Ctrl+E and Ctrl+Shift+E work with no menu open. Each
// dialog starts in the folder used last, kept in the settings; the save
// dialogs offer the source's name with the frame's position, or with
// "rotazione" or "giro".
void MainWindowFilesTest::shortcutsOpenDialogsInTheFolderUsedLast() {
  QSettings("ruota", "ruota").clear();
  QTemporaryDir elsewhere;
  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  Parts(form).angleSlider->setValue(42);
  // A key pressed in the active window, as a user presses it.
  const auto press = [&form](Qt::Key key, Qt::KeyboardModifiers more = {}) {
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(Parts(form).angleSlider, key, Qt::ControlModifier | more);
  };
  {
    DialogAnswer answer(photo_);
    press(Qt::Key_O);
    QCOMPARE(answer.title, QStringLiteral("Apri immagine"));
    QCOMPARE(answer.folder, QDir(QDir::homePath()).absolutePath());
    QCOMPARE(form.windowTitle(), QStringLiteral("Ruota \u2014 photo.png"));
  }
  QCOMPARE(QSettings("ruota", "ruota").value("dialogs/folder").toString(), scratch_.path());
  // Each writes where it was told, and the next dialog starts there.
  struct Save {
    Qt::Key key;
    Qt::KeyboardModifiers more;
    const char* title;
    QString folder;
    const char* offered;
    const char* name;
    QByteArray begins;
  };
  const Save saves[] = {
      {Qt::Key_S, {}, "Salva fotogramma", scratch_.path(), "photo-42.gif", "kept.png", "\x89PNG"},
      {Qt::Key_E, {}, "Esporta rotazione", elsewhere.path(), "photo-rotazione.gif", "whole.gif", "GIF89a"},
      {Qt::Key_E, Qt::ShiftModifier, "Esporta giro completo", elsewhere.path(), "photo-giro.gif", "spin.gif",
       "GIF89a"}};
  for (const Save& save : saves) {
    DialogAnswer answer(elsewhere.filePath(save.name));
    press(save.key, save.more);
    QCOMPARE(answer.title, QString::fromUtf8(save.title));
    QCOMPARE(answer.folder, save.folder);
    QCOMPARE(answer.offeredName, QString::fromUtf8(save.offered));
    QVERIFY(Read(elsewhere.filePath(save.name)).startsWith(save.begins));
  }
  {
    // Cancelled: nothing opened, nothing remembered.
    DialogAnswer answer(QString{});
    press(Qt::Key_O);
    QCOMPARE(answer.folder, elsewhere.path());
    QCOMPARE(form.windowTitle(), QStringLiteral("Ruota \u2014 photo.png"));
  }
  QCOMPARE(QSettings("ruota", "ruota").value("dialogs/folder").toString(), elsewhere.path());
}

void MainWindowFilesTest::savedFrameTakesTheTypeChosen_data() {
  QTest::addColumn<QStringList>("picked");  // the filters picked in turn, by the arrow keys
  QTest::addColumn<QString>("typed");       // typed over the name offered, when not empty
  QTest::addColumn<QString>("written");
  QTest::addColumn<QByteArray>("begins");
  QTest::newRow("GIF, the name offered") << QStringList{} << QString() << "photo-42.gif" << QByteArray("GIF89a");
  QTest::newRow("PNG, the name offered") << QStringList{"png"} << QString() << "photo-42.png" << QByteArray("\x89PNG");
  QTest::newRow("PNG and back to GIF") << QStringList{"png", "gif"} << QString() << "photo-42.gif"
                                       << QByteArray("GIF89a");
  QTest::newRow("PNG, a name without suffix") << QStringList{"png"} << "senza"
                                              << "senza.png" << QByteArray("\x89PNG");
  QTest::newRow("GIF, a name without suffix") << QStringList{} << "senza"
                                              << "senza.gif" << QByteArray("GIF89a");
}

// The save of a frame offers GIF and PNG, in Italian; the type picked gives
// the name its suffix, and the file is of that type.
void MainWindowFilesTest::savedFrameTakesTheTypeChosen() {
  QFETCH(QStringList, picked);
  QFETCH(QString, typed);
  QFETCH(QString, written);
  QFETCH(QByteArray, begins);
  QTemporaryDir out;
  QSettings("ruota", "ruota").setValue("dialogs/folder", out.path());
  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  QVERIFY(form.OpenPicture(photo_));
  Parts(form).angleSlider->setValue(42);
  QStringList filters, names;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    poll.stop();
    filters = dialog->nameFilters();
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (types == nullptr) return dialog->reject();
    for (const QString& type : picked) {
      QTest::keyClick(types, type == "png" ? Qt::Key_Down : Qt::Key_Up);
      names << QFileInfo(dialog->selectedFiles().value(0)).fileName();
    }
    if (typed.isEmpty()) {
      static_cast<QDialog*>(dialog)->accept();
    } else {
      AnswerFileDialog(*dialog, typed);
    }
  });
  poll.start(5);
  Parts(form).saveAction->trigger();
  QCOMPARE(filters, (QStringList{"Immagini GIF (*.gif)", "Immagini PNG (*.png)"}));
  QStringList shown;
  for (const QString& type : picked) shown << "photo-42." + type;
  QCOMPARE(names, shown);
  QCOMPARE(Entries(out.path()), QStringList{written});
  QVERIFY(Read(QDir(out.path()).filePath(written)).startsWith(begins));
}

void MainWindowFilesTest::turnDialogWritesEachType_data() {
  QTest::addColumn<int>("downs");        // presses of Down in the list of types, from the GIF
  QTest::addColumn<QString>("offered");  // the name the dialog then shows
  QTest::addColumn<QString>("cli");      // what the command line writes the same turn to
  QTest::newRow("GIF") << 0 << "small-giro.gif"
                       << "cli.gif";
  QTest::newRow("WebP") << 1 << "small-giro.webp"
                        << "cli.webp";
  QTest::newRow("PNG frames in a folder") << 2 << "small-giro"
                                          << "cli-%03d.png";
}

// The spin's dialog offers a GIF, a WebP and the frames in a folder; each
// type chosen in it writes what the command line writes, the frames as
// "<source's name>-001.png" on in the folder named, made for them.
void MainWindowFilesTest::turnDialogWritesEachType() {
  QFETCH(int, downs);
  QFETCH(QString, offered);
  QFETCH(QString, cli);
  QTemporaryDir out;
  QSettings("ruota", "ruota").setValue("dialogs/folder", out.path());
  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  QVERIFY(form.OpenPicture(small_));
  QStringList filters;
  QString shown;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    poll.stop();
    filters = dialog->nameFilters();
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (types == nullptr) return dialog->reject();
    for (int n = 0; n < downs; ++n) QTest::keyClick(types, Qt::Key_Down);
    shown = QFileInfo(dialog->selectedFiles().value(0)).fileName();
    static_cast<QDialog*>(dialog)->accept();
  });
  poll.start(5);
  Parts(form).spinAction->trigger();
  QCOMPARE(filters, (QStringList{"Immagini GIF (*.gif)", "Immagini WebP animate (*.webp)",
                                 "Fotogrammi PNG in una cartella (*)"}));
  QCOMPARE(shown, offered);
  QCOMPARE(RunCommand(kProgram, {"--export", out.filePath(cli), "--spin", small_}, out.path()).status, 0);
  if (!cli.contains('%')) {
    QVERIFY(!Read(out.filePath(offered)).isEmpty());
    QVERIFY(Read(out.filePath(offered)) == Read(out.filePath(cli)));
    return;
  }
  QStringList names;
  for (int n = 1; n <= 255; ++n) names << QStringLiteral("small-%1.png").arg(n, 3, 10, QLatin1Char('0'));
  QCOMPARE(Entries(out.filePath(offered)), names);
  for (int n = 1; n <= 255; ++n) {
    const QString number = QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
    QVERIFY2(Read(out.filePath(offered + "/small-" + number + ".png")) == Read(out.filePath("cli-" + number + ".png")),
             qPrintable(number));
  }
}

// A right click anywhere, the slider included, or the Menu key shows the
// window's menu with its five entries and their shortcuts; the last shows
// the version and the licence.
void MainWindowFilesTest::contextMenuAndAboutBox() {
  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  for (QWidget* target : {static_cast<QWidget*>(&form), static_cast<QWidget*>(Parts(form).angleSlider),
                          static_cast<QWidget*>(Parts(form).pictureBox)}) {
    for (const auto reason : {QContextMenuEvent::Mouse, QContextMenuEvent::Keyboard}) {
      const QPoint at = target->rect().center();
      QContextMenuEvent event(reason, at, target->mapToGlobal(at));
      QApplication::sendEvent(target, &event);
      QMenu* menu = nullptr;
      for (QMenu* candidate : form.findChildren<QMenu*>()) {
        if (candidate->isVisible()) menu = candidate;
      }
      QVERIFY2(menu != nullptr, qPrintable(target->metaObject()->className()));
      QStringList entries;
      // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): QVERIFY2 has returned if menu is null
      for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) entries << action->text() + "\t" + action->shortcut().toString();
      }
      QCOMPARE(entries, QStringList({QStringLiteral("Apri immagine\u2026\tCtrl+O"),
                                     QStringLiteral("Salva fotogramma\u2026\tCtrl+S"),
                                     QStringLiteral("Esporta rotazione\u2026\tCtrl+E"),
                                     QStringLiteral("Esporta giro completo\u2026\tCtrl+Shift+E"),
                                     QStringLiteral("Informazioni su Ruota\t")}));
      menu->close();
    }
  }

  BoxWatch boxes;
  Parts(form).aboutAction->trigger();
  QCOMPARE(boxes.titles, QStringList{QStringLiteral("Informazioni su Ruota")});
  QCOMPARE(boxes.texts, QStringList{QStringLiteral("Ruota " RUOTA_VERSION " (" RUOTA_RELEASE_DATE ")\nLicenza: MIT")});
  QCOMPARE(boxes.icons.front(), QMessageBox::Information);
}

// In Italian, Qt's open dialog lists the folder's files with every column
// as wide as its heading and each entry in it need ("Immagine PNG", not
// "Im…NG"), once it has read the folder.
void MainWindowFilesTest::openDialogShowsItsColumnsWhole() {
  QVERIFY(InstallQtLanguage(WindowLanguage()).isEmpty());
  QSettings("ruota", "ruota").setValue("dialogs/folder", scratch_.path());
  MainWindow form(pictures_->Path());
  QVERIFY(LoadAndShow(form));
  QStringList headings, cut, types;
  int rows = 0;
  int tries = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view == nullptr) return dialog->reject();
    const QAbstractItemModel& model = *view->model();
    const QHeaderView& header = *view->header();
    headings.clear();
    cut.clear();
    types.clear();
    rows = model.rowCount(view->rootIndex());
    for (int column = 0; column < header.count(); ++column) {
      const QString heading = model.headerData(column, Qt::Horizontal).toString();
      headings << heading;
      if (header.sectionSize(column) < header.sectionSizeHint(column)) cut << heading;
      for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model.index(row, column, view->rootIndex());
        if (column == 2) types << index.data().toString();
        if (view->visualRect(index).width() < view->sizeHintForIndex(index).width()) cut << index.data().toString();
      }
    }
    // The folder read and the columns fitted, or long enough waited for both.
    if ((rows > 0 && cut.isEmpty()) || ++tries > 1000) {
      poll.stop();
      dialog->reject();
    }
  });
  poll.start(5);
  Parts(form).openAction->trigger();
  QCOMPARE(headings, (QStringList{"Nome", "Dimensione", "Tipo", "Data di modifica"}));
  QVERIFY(rows >= 3);
  QVERIFY2(types.contains("Immagine PNG"), qPrintable(types.join(", ")));
  QVERIFY2(cut.isEmpty(), qPrintable("cut: " + cut.join(", ")));
}

int main(int argc, char** argv) {
  // The settings the dialogs keep go to a scratch directory, not the user's.
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  qputenv("HOME", QFile::encodeName(config.path()));
  QApplication application(argc, argv);
  MainWindowFilesTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "main_window_files_test.moc"
