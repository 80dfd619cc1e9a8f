#pragma once
// A Wayland desktop of our own for an end-to-end test: Weston on its
// headless backend (drawn by its CPU renderer, so that a screenshot has
// pixels), with its debug protocol on for weston-screenshooter and
// weston-debug, in a runtime directory of its own (mode 0700), and a
// session bus of its own on which the accessibility bus (AT-SPI) is
// started. Everything it starts, and whatever those leave running (the
// accessibility bus's launcher, its daemon, its registry), ends with it.
//
// The headless backend takes no input: a test works the window through
// the accessibility bus (AccessibleClient) and looks at it through
// screenshots and Weston's scene graph.

#include <memory>
#include <optional>
#include <vector>

#include <QDBusConnection>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

class WestonSession {
 public:
  WestonSession();
  WestonSession(const WestonSession&) = delete;
  WestonSession& operator=(const WestonSession&) = delete;
  ~WestonSession();

  // What this machine lacks for a session, e.g. "weston is not installed";
  // empty when it has all of it.
  static QString Missing();

  // Starts the bus and Weston on an output of width x height; false with
  // the reason in `error` when one does not come up.
  bool Start(int width, int height, QString* error);

  // The environment of a client of this desktop, under LANG=C: its
  // display, its runtime directory and its session bus, no X display.
  QProcessEnvironment ClientEnvironment() const;
  QString SessionBusAddress() const { return busAddress_; }

  // What Weston's scene graph says now (weston-debug scene-graph).
  QString SceneGraph() const;
  // The whole output now, null when weston-screenshooter fails.
  QImage Screenshot() const;
  // Everything Weston logged so far.
  QString Log();

 private:
  QTemporaryDir runtime_;
  QProcess bus_;
  QProcess weston_;
  QString busAddress_;
  QString socket_;
  QString log_;
};

// A top-level window as Weston's scene graph shows it.
struct SceneWindow {
  QString title;
  QString appId;
  qint64 pid = 0;
  QRect area;  // on the output, its frame's decorations included
};
std::vector<SceneWindow> TopLevelWindows(const QString& sceneGraph);

// A client of the accessibility bus of a session: finds an application's
// objects by their role and sets a value as a screen reader does.
class AccessibleClient {
 public:
  // One object: the bus name of its application and its path there.
  struct Object {
    QString service;
    QString path;
  };

  // Starts the accessibility bus through the session bus at `address`
  // (org.a11y.Bus) and connects to it; Connected() says whether it did.
  explicit AccessibleClient(const QString& sessionBusAddress);
  ~AccessibleClient();
  bool Connected() const;
  QString Error() const { return error_; }

  // The application registered under `name`.
  std::optional<Object> Application(const QString& name);
  // The first object under `root`, depth first, whose role is named `role`
  // ("scroll bar", "push button").
  std::optional<Object> Find(const Object& root, const QString& role);
  std::optional<double> Value(const Object& object);
  bool SetValue(const Object& object, double value);

 private:
  std::vector<Object> Children(const Object& object);
  QString RoleName(const Object& object);

  QString connectionName_;
  std::unique_ptr<QDBusConnection> bus_;
  QString error_;
};

// Where `frame` lies pixel for pixel in `shot` within `area`, if it does.
std::optional<QPoint> FindExactly(const QImage& shot, const QImage& frame, const QRect& area);
