#pragma once
// A real X server of our own (Xvfb, no window manager) for the end-to-end
// tests and the measurements, and what a person does there: start the
// program, wait for its window, look at it, click, press a key, and close it
// the way a window manager does. Input goes through the XTEST extension, the
// pictures through the core protocol, so nothing but libxcb is needed.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>

struct xcb_connection_t;

// An Xvfb server on the first free display, ended with this object.
class XvfbServer {
 public:
  XvfbServer() = default;
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  ~XvfbServer();

  // Starts it with one screen of width x height, 24 bits deep, at 96 dpi.
  // False with the reason in `error` when it does not come up; a missing
  // Xvfb is said as "Xvfb is not installed".
  bool Start(int width, int height, QString* error);
  QString Display() const { return display_; }

 private:
  QProcess process_;
  QString display_;
};

// The environment in which the program shows its window on `display` at
// the scale factor `scale`, and nothing of the caller's own scaling, under
// LANG=C (language_environment.h), with no session bus to reach or start
// (session_bus.h).
QProcessEnvironment ProgramEnvironment(const QString& display, double scale);

// A process ended, then killed, when it is let go of.
struct ChildProcess {
  QProcess process;
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();
};

class XClient {
 public:
  explicit XClient(const QString& display);
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;
  ~XClient();
  bool Connected() const { return connection_ != nullptr; }

  // The mapped top-level window titled `title`, or 0 when there is none
  // within `timeoutMs`.
  uint32_t WaitForWindow(const QString& title, int timeoutMs);
  // The mapped top-level windows, titled or not (a popup menu has no title).
  std::vector<uint32_t> MappedWindows();
  // True once `window` is no longer mapped, false if it still is after
  // `timeoutMs`.
  bool WaitUntilGone(uint32_t window, int timeoutMs);
  // The same for every window titled `title`: the toolkit may make a
  // window's X window anew while it shows, so a dialog is known by its title.
  bool WaitUntilGone(const QString& title, int timeoutMs);
  // True once the keyboard's input goes to `window` (or a window inside
  // it), false if it still does not after `timeoutMs`: keys pressed before
  // may land elsewhere.
  bool WaitForFocus(uint32_t window, int timeoutMs);
  // The window that has the keyboard now (0 for none), for a message that
  // says where it went.
  uint32_t Focus();
  // The window's title, empty when it has none or is gone.
  QString Title(uint32_t window);
  // Where the window lies on the screen, and its size.
  QRect Geometry(uint32_t window);

  // What the window shows now, one pixel a device pixel; null when it
  // cannot be read (the window is gone, or not 24 bits deep).
  QImage Capture(uint32_t window);
  // The same for `part` of it alone, in its own pixels (null where that
  // runs past the window).
  QImage Capture(uint32_t window, const QRect& part);
  // The whole screen, every window on it.
  QImage CaptureScreen() { return Capture(root_); }

  // A mouse button (1 the left, 3 the right) clicked at `at`, in the
  // window's own pixels; the pointer stays there.
  void Click(uint32_t window, QPoint at, uint8_t button = 1);
  // A key pressed and let go, by its X keysym (0xff1b Escape, 0xff09 Tab).
  void PressKey(uint32_t keysym);
  // Keys held down one after the other and let go in reverse, a chord such
  // as Control and o: {0xffe3, 'o'}.
  void PressKeys(std::initializer_list<uint32_t> keysyms);
  // `text` typed key by key, Shift held for the characters that need it;
  // Latin-1 characters only.
  void Type(const QString& text);
  // The WM_DELETE_WINDOW message a window manager sends for its close
  // button or Alt+F4, then a round trip, so that the server has passed it on.
  void RequestClose(uint32_t window);

 private:
  // The key that gives `keysym`, and whether it needs Shift; code 0 when
  // no key does.
  struct Key {
    uint8_t code = 0;
    bool shifted = false;
  };
  uint32_t Atom(const char* name);
  Key KeyOf(uint32_t keysym);
  void Press(uint8_t code, bool down);
  void Sync();

  xcb_connection_t* connection_ = nullptr;
  uint32_t root_ = 0;
};

// The text tesseract reads in `image`, upscaled by `zoom` first, with runs
// of white space made one space; empty when tesseract is not there or fails.
QString ReadText(const QImage& image, double zoom);
bool HasTextReader();
