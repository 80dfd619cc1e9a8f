/*
 * Runs a private X server and works the programs on it from outside. XvfbServer starts the server
 * and learns its display name, ProgramEnvironment points a program at that display with fixed
 * scaling, and XClient looks at windows and sends input through the XTEST extension over its own
 * xcb connection. Requests are queued by xcb, so the methods that send input finish with Sync to
 * have the server take them. Waiting is done by polling every 50 ms, and failures come back as
 * empty, zero or false. ReadText gives a captured picture to tesseract.
 */
#include "x_session.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include "language_environment.h"
#include "session_bus.h"

namespace {

// A reply of libxcb's, freed with free() when it goes.
template <typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> Owned(Reply* reply) {
  // A failed request gives a null reply; the pointer is then empty, frees nothing, and the callers
  // test for it.
  return {reply, &std::free};
}

// Asks a process still running to end, and kills it if it does not.
void End(QProcess& process) {
  // A process that never started is not running either, so the destructors can call this whatever
  // became of the start.
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(3000)) {
    process.kill();
    process.waitForFinished(3000);
  }
}

}  // namespace

XvfbServer::~XvfbServer() { End(process_); }

bool XvfbServer::Start(int width, int height, QString* error) {
  const QString xvfb = QStandardPaths::findExecutable("Xvfb");
  if (xvfb.isEmpty()) {
    *error = QStringLiteral("Xvfb is not installed");
    return false;
  }
  // The server picks the first free display and names it on its output. It
  // keeps going when its last client leaves, instead of starting afresh,
  // so that a test may start one program after another on it.
  process_.start(xvfb, {"-displayfd", "1", "-screen", "0", QStringLiteral("%1x%2x24").arg(width).arg(height), "-dpi",
                        "96", "-nolisten", "tcp", "-noreset"});
  if (!process_.waitForStarted(5000)) {
    *error = QStringLiteral("Xvfb did not start");
    return false;
  }
  QByteArray number;
  QElapsedTimer clock;
  clock.start();
  // The number may come in pieces: "1" could be the beginning of "12", and only the newline shows
  // that it is complete.
  while (!number.contains('\n') && clock.elapsed() < 15000 && process_.state() == QProcess::Running) {
    process_.waitForReadyRead(200);
    number += process_.readAllStandardOutput();
  }
  if (!number.contains('\n')) {
    *error = QStringLiteral("Xvfb named no display: ") + QString::fromLocal8Bit(process_.readAllStandardError());
    return false;
  }
  // The line "99\n" becomes the display name ":99".
  display_ = ":" + QString::fromLatin1(number.trimmed());
  return true;
}

// Takes out what the user's desktop would bring in and fixes what decides sizes, so that a window
// has the same pixels on each machine with the same fonts. The font resolution of 96 agrees with
// the one the server is started with.
QProcessEnvironment ProgramEnvironment(const QString& display, double scale) {
  QProcessEnvironment env = WithoutSessionBus(WithLanguage(QProcessEnvironment::systemEnvironment()));
  for (const char* scaling : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR"}) {
    env.remove(scaling);
  }
  env.remove("RUOTA_SWEEP_PACE");
  env.insert("DISPLAY", display);
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("QT_ENABLE_HIGHDPI_SCALING", "0");
  env.insert("QT_FONT_DPI", "96");
  // At 1.0 the variable stays unset, as the loop above has removed it; 1.5 sets it to "1.5".
  if (scale != 1.0) env.insert("QT_SCALE_FACTOR", QString::number(scale));
  // In the sanitizer build: libxkbcommon-x11, which Qt's X11 side uses at
  // connection time, hands strndup a buffer shorter than the length it
  // passes, and AddressSanitizer's strndup wrapper reports that read.
  const QString asan = env.value("ASAN_OPTIONS");
  // Options already set are kept and joined with a colon: "a=1" becomes "a=1:intercept_strndup=0".
  env.insert("ASAN_OPTIONS", (asan.isEmpty() ? "" : asan + ":") + "intercept_strndup=0");
  return env;
}

ChildProcess::~ChildProcess() { End(process); }

XClient::XClient(const QString& display) {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
  // xcb_connect returns an object even when it fails, and that one has to be released too.
  // connection_ is set only after this test, so the null checks in the other methods mean "not
  // connected".
  if (xcb_connection_has_error(connection) != 0) {
    xcb_disconnect(connection);
    return;
  }
  connection_ = connection;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  // The display name may ask for a screen other than the first, as ":5.1" does; the iterator is
  // stepped on to that one to get its root window.
  for (int n = 0; n < screenNumber && screens.rem > 0; ++n) xcb_screen_next(&screens);
  root_ = screens.data->root;
}

XClient::~XClient() {
  if (connection_ != nullptr) xcb_disconnect(connection_);
}

// The 0 asks the server to create an atom it does not know yet, so NONE comes back only when the
// request itself fails.
uint32_t XClient::Atom(const char* name) {
  auto reply = Owned(xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply != nullptr ? reply->atom : uint32_t{XCB_ATOM_NONE};
}

// The server handles a client's requests in order, so once this reply is here, those sent before
// it have been processed. Asking for the reply also flushes the queue; its content does not
// matter.
void XClient::Sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

std::vector<uint32_t> XClient::MappedWindows() {
  std::vector<uint32_t> windows;
  if (connection_ == nullptr) return windows;
  // Only the direct children of the root are listed, so widgets inside a top-level window do not
  // appear.
  auto tree = Owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
  if (tree == nullptr) return windows;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int n = 0; n < xcb_query_tree_children_length(tree.get()); ++n) {
    auto attributes = Owned(
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, children[n]), nullptr));
    // A window can be destroyed after the tree was read; its attributes are then null and it is
    // left out.
    if (attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE) windows.push_back(children[n]);
  }
  return windows;
}

QString XClient::Title(uint32_t window) {
  if (connection_ == nullptr) return {};
  // The UTF-8 name that newer programs set is tried first, then the older WM_NAME.
  for (const uint32_t property : {Atom("_NET_WM_NAME"), static_cast<uint32_t>(XCB_ATOM_WM_NAME)}) {
    // The length of 256 counts units of four bytes, so at most 1024 bytes of the title are read.
    auto name = Owned(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr));
    if (name == nullptr || xcb_get_property_value_length(name.get()) == 0) continue;
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name.get())),
                             xcb_get_property_value_length(name.get()));
  }
  return {};
}

uint32_t XClient::WaitForWindow(const QString& title, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  // The windows are looked at before the clock is, so a timeout of 0 still checks once.
  do {
    for (const uint32_t window : MappedWindows()) {
      if (Title(window) == title) return window;
    }
    QThread::msleep(50);
  } while (connection_ != nullptr && clock.elapsed() < timeoutMs);
  return 0;
}

// A window that is merely hidden counts as gone as well, since only viewable ones are listed.
bool XClient::WaitUntilGone(uint32_t window, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    const std::vector<uint32_t> mapped = MappedWindows();
    if (std::find(mapped.begin(), mapped.end(), window) == mapped.end()) return true;
    if (clock.elapsed() >= timeoutMs) return false;
    QThread::msleep(50);
  }
}

// The answer may also be 0 or 1, X's values for no focus and for focus that follows the pointer;
// neither is a window.
uint32_t XClient::Focus() {
  if (connection_ == nullptr) return 0;
  auto focus = Owned(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  return focus != nullptr ? focus->focus : 0;
}

bool XClient::WaitForFocus(uint32_t window, int timeoutMs) {
  if (connection_ == nullptr) return false;
  QElapsedTimer clock;
  clock.start();
  // The focus is read anew each round. It is often on a child of the window asked for, so the
  // parents are climbed until that window or the root is reached.
  for (;;) {
    // From the window that has the focus up to the top-level one that holds it.
    for (uint32_t at = Focus(); at > XCB_INPUT_FOCUS_POINTER_ROOT && at != root_;) {
      if (at == window) return true;
      auto tree = Owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, at), nullptr));
      // If the window has vanished in the meantime, 0 ends the climb and the next round starts
      // from the new focus.
      at = tree != nullptr ? tree->parent : 0;
    }
    if (clock.elapsed() >= timeoutMs) return false;
    QThread::msleep(50);
  }
}

// Goes by the title, so a second window with the same title keeps this waiting, unlike the form
// that takes a window's id.
bool XClient::WaitUntilGone(const QString& title, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    const std::vector<uint32_t> mapped = MappedWindows();
    if (std::none_of(mapped.begin(), mapped.end(), [&](uint32_t window) { return Title(window) == title; })) {
      return true;
    }
    if (clock.elapsed() >= timeoutMs) return false;
    QThread::msleep(50);
  }
}

QRect XClient::Geometry(uint32_t window) {
  if (connection_ == nullptr) return {};
  auto geometry = Owned(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
  // A window's own position is relative to its parent, so its corner (0, 0) is translated to the
  // root to get the place on the screen.
  auto onRoot = Owned(xcb_translate_coordinates_reply(
      connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
  if (geometry == nullptr || onRoot == nullptr) return {};
  return QRect(onRoot->dst_x, onRoot->dst_y, geometry->width, geometry->height);
}

QImage XClient::Capture(uint32_t window) {
  if (connection_ == nullptr) return {};
  auto geometry = Owned(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
  // Other depths are refused, as the copying in the other Capture assumes 24.
  if (geometry == nullptr || geometry->depth != 24) return {};
  return Capture(window, QRect(0, 0, geometry->width, geometry->height));
}

// The part is given in the window's own coordinates. The server refuses a part that reaches
// outside the window or a window that is not viewable, and the result is then a null image.
QImage XClient::Capture(uint32_t window, const QRect& part) {
  if (connection_ == nullptr || part.isEmpty()) return {};
  auto image = Owned(
      xcb_get_image_reply(connection_,
                          xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<int16_t>(part.x()),
                                        static_cast<int16_t>(part.y()), static_cast<uint16_t>(part.width()),
                                        static_cast<uint16_t>(part.height()), ~0u),
                          nullptr));
  // Xvfb at depth 24: 32 bits a pixel, blue green red and a spare byte, in
  // the client's byte order.
  const int width = part.width();
  const int height = part.height();
  if (image != nullptr && image->depth != 24) return {};
  // The size is checked before any row is copied: 100 by 50 pixels must come as exactly 20000
  // bytes, or the rows would be read at the wrong places.
  if (image == nullptr || xcb_get_image_data_length(image.get()) != width * height * 4) return {};
  QImage shot(width, height, QImage::Format_RGB32);
  const uint8_t* data = xcb_get_image_data(image.get());
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(shot.scanLine(y));
    std::memcpy(row, data + static_cast<ptrdiff_t>(y) * width * 4, static_cast<size_t>(width) * 4);
    // The spare byte has no defined value, while RGB32 expects 0xFF in it.
    for (int x = 0; x < width; ++x) row[x] |= 0xFF000000u;
  }
  return shot;
}

void XClient::Click(uint32_t window, QPoint at, uint8_t button) {
  if (connection_ == nullptr) return;
  // XTEST moves the pointer in the root's coordinates, so the point in the window is translated
  // first.
  auto onRoot = Owned(xcb_translate_coordinates_reply(
      connection_,
      xcb_translate_coordinates(connection_, window, root_, static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y())),
      nullptr));
  if (onRoot == nullptr) return;
  xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, onRoot->dst_x, onRoot->dst_y, 0);
  // Without this the motion could still sit in xcb's queue during the pause, and would reach the
  // program together with the press.
  Sync();
  QThread::msleep(30);  // the program sees the pointer arrive before the press
  xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  Sync();
}

// Searches the server's keyboard map for a key that gives the symbol, and says whether Shift is
// needed. The callers take code 0 as no such key, which is never a real one, as X key codes start
// at 8.
XClient::Key XClient::KeyOf(uint32_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  // Both ends count: codes 8 to 255 make 248.
  const int count = setup->max_keycode - setup->min_keycode + 1;
  auto mapping = Owned(xcb_get_keyboard_mapping_reply(
      connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, static_cast<uint8_t>(count)), nullptr));
  if (mapping == nullptr) return {};
  const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
  const int perCode = mapping->keysyms_per_keycode;
  // The first two levels of a key: as it is, and with Shift.
  for (int level = 0; level < std::min(perCode, 2); ++level) {
    // The level is the outer loop, so a key that gives the symbol plainly is preferred to one that
    // needs Shift.
    for (int code = 0; code < count; ++code) {
      // The map is one row per key: with 7 symbols a key, the shifted symbol of the fourth key is
      // at 3 * 7 + 1 = 22.
      if (symbols[code * perCode + level] == keysym) {
        return {static_cast<uint8_t>(setup->min_keycode + code), level == 1};
      }
    }
  }
  return {};
}

// Only queues the event; the callers send it off with Sync.
void XClient::Press(uint8_t code, bool down) {
  xcb_test_fake_input(connection_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

void XClient::PressKey(uint32_t keysym) { PressKeys({keysym}); }

// Presses the keys as one chord. Whether a symbol needs Shift is not looked at here, so a chord
// with Shift has to name that key itself.
void XClient::PressKeys(std::initializer_list<uint32_t> keysyms) {
  if (connection_ == nullptr) return;
  std::vector<uint8_t> codes;
  for (const uint32_t keysym : keysyms) {
    const Key key = KeyOf(keysym);
    // All keys are looked up before the first is pressed, so an unknown one cannot leave a
    // modifier held down.
    if (key.code == 0) return;
    codes.push_back(key.code);
  }
  for (const uint8_t code : codes) Press(code, true);
  // Released in reverse, as fingers do: Ctrl and S go down in that order, then S comes up before
  // Ctrl.
  for (auto code = codes.rbegin(); code != codes.rend(); ++code) Press(*code, false);
  Sync();
}

void XClient::Type(const QString& text) {
  if (connection_ == nullptr) return;
  constexpr uint32_t kShift = 0xffe1;
  const uint8_t shift = KeyOf(kShift).code;
  for (const QChar character : text) {
    const Key key = KeyOf(character.unicode());  // a Latin-1 keysym is the character's code
    // A character that no key gives at the first two levels is left out, and the rest is still
    // typed.
    if (key.code == 0) continue;
    // Shift is held for this one character only: for "A" it goes down, the key is struck, and
    // Shift comes up again.
    if (key.shifted) Press(shift, true);
    Press(key.code, true);
    Press(key.code, false);
    if (key.shifted) Press(shift, false);
    Sync();
  }
}

// Sends the message a window manager sends when its close button is clicked. The program decides
// what to do with it and may stay open, so a test still has to wait with WaitUntilGone.
void XClient::RequestClose(uint32_t window) {
  if (connection_ == nullptr) return;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  // Format 32 has the data read as 32-bit values, of which the first is the protocol and the
  // second the time.
  message.format = 32;
  message.window = window;
  message.type = Atom("WM_PROTOCOLS");
  message.data.data32[0] = Atom("WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  // With an empty event mask the server delivers the message to the client that created the
  // window.
  xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  Sync();
}

bool HasTextReader() { return !QStandardPaths::findExecutable("tesseract").isEmpty(); }

// An empty result can mean that tesseract is absent, that it failed or that it saw no text;
// HasTextReader tells the first case apart beforehand.
QString ReadText(const QImage& image, double zoom) {
  const QString tesseract = QStandardPaths::findExecutable("tesseract");
  QTemporaryDir dir;
  if (tesseract.isEmpty() || !dir.isValid()) return {};
  const QString path = dir.filePath("text.png");
  // Small captions are easier to recognise when enlarged: 80 by 20 pixels at a zoom of 3 are
  // written as 240 by 60.
  const QSize size(qRound(image.width() * zoom), qRound(image.height() * zoom));
  if (!image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(path, "PNG")) return {};
  QProcess process;
  // One thread: tesseract's OpenMP threads wait for each other spinning, and
  // on cores that other work keeps busy a caption's reading then takes
  // minutes instead of a fraction of a second.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("OMP_THREAD_LIMIT", "1");
  process.setProcessEnvironment(environment);
  // One uniform block of text: the crops are a caption each.
  process.start(tesseract, {path, "stdout", "--psm", "6"});
  if (!process.waitForFinished(30000) || process.exitCode() != 0) {
    process.kill();
    return {};
  }
  // Line breaks and runs of spaces become single spaces, so "Open\nfile\n" reads "Open file".
  return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}
