/*
 * Brings up a private session bus and a headless Weston as child processes, and reads and drives a
 * program on them. Start has to succeed first, since it fills in the bus address and the socket
 * name that ClientEnvironment hands to clients; SceneGraph and Screenshot run their tools in that
 * same environment. AccessibleClient asks the session bus for the accessibility bus, connects
 * there and walks the tree of objects by blocking calls. The destructor ends both children and
 * then whatever was handed to this process.
 */
#include "wayland_session.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include "language_environment.h"

namespace {

// Ends a child politely first, then by force after 5 seconds. One that was never started counts as
// not running, so this may be called after a Start that failed halfway.
void End(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(5000)) {
    process.kill();
    process.waitForFinished(5000);
  }
}

// Our own children that no QProcess holds: what the processes we started
// left behind, handed to us as their subreaper when their parent went.
std::vector<pid_t> Orphans() {
  // The parent id is the only test made here, so the children that a QProcess holds must have been
  // ended and waited for before this is called.
  std::vector<pid_t> orphans;
  const pid_t self = ::getpid();
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool isPid = false;
    const pid_t pid = static_cast<pid_t>(entry.toInt(&isPid));
    if (!isPid) continue;
    QFile stat("/proc/" + entry + "/stat");
    // A process can end between the listing and this open; it is then passed over.
    if (!stat.open(QIODevice::ReadOnly)) continue;
    // "pid (name) state ppid ...": the name may hold spaces and brackets.
    const QByteArray line = stat.readAll();
    // Cutting after the last bracket makes the name harmless: "812 (my (x) app) S 700 ..." leaves
    // "S 700 ...", so field 0 is the state and field 1 the parent's id.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 1 && fields[1].toInt() == self) orphans.push_back(pid);
  }
  return orphans;
}

// Ends and reaps every orphan; those of them that leave children of their
// own behind come to us in turn, so this goes on until none is left.
void EndOrphans() {
  // Each round sees only the present children; a grandchild turns up in the next one, once its
  // parent has gone. Ten rounds keep this from running on without end.
  for (int round = 0; round < 10; ++round) {
    const std::vector<pid_t> orphans = Orphans();
    if (orphans.empty()) return;
    // All are asked before any is waited for, so that they shut down side by side.
    for (const pid_t pid : orphans) ::kill(pid, SIGTERM);
    for (const pid_t pid : orphans) {
      QElapsedTimer clock;
      clock.start();
      // With WNOHANG the result is 0 while the child still runs, its id once it has been reaped
      // and -1 on an error; the last two both end the wait.
      while (::waitpid(pid, nullptr, WNOHANG) == 0) {
        // After 3 seconds of waiting the child is killed. SIGKILL cannot be caught, so the waitpid
        // that follows may block without a limit.
        if (clock.elapsed() > 3000) {
          ::kill(pid, SIGKILL);
          ::waitpid(pid, nullptr, 0);
          break;
        }
        QThread::msleep(10);
      }
    }
  }
}

// The full path of a program on the PATH, or empty when there is none, which is what Missing tests
// for.
QString Found(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

}  // namespace

WestonSession::WestonSession() = default;

WestonSession::~WestonSession() {
  End(weston_);
  End(bus_);
  // This comes last: by now the bus and Weston have been reaped, and the processes they left
  // behind have become our children.
  EndOrphans();
}

QString WestonSession::Missing() {
  // Only the first tool that is lacking gets named.
  for (const char* tool : {"weston", "weston-screenshooter", "weston-debug", "dbus-daemon"}) {
    if (Found(tool).isEmpty()) return QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
  }
  // Qt's own platform for Wayland.
  if (QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms").entryList({"libqwayland-*"}).isEmpty()) {
    return QStringLiteral("Qt's wayland platform is not installed (Debian: qt6-wayland)");
  }
  return {};
}

bool WestonSession::Start(int width, int height, QString* error) {
  const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
  // The XDG rules want a runtime directory that its owner alone can enter, so the permissions are
  // set here explicitly.
  if (!runtime_.isValid() || !QFile::setPermissions(runtime_.path(), ownerOnly)) {
    *error = QStringLiteral("no runtime directory");
    return false;
  }
  // What the processes started here leave running when they go comes to
  // this process, which ends it (EndOrphans).
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);

  // Nothing here may reach another display: the accessibility bus's launcher
  // would name its bus on an X display it finds.
  QProcessEnvironment base = WithLanguage(QProcessEnvironment::systemEnvironment());
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"}) {
    base.remove(QString::fromLatin1(name));
  }
  base.insert("XDG_RUNTIME_DIR", runtime_.path());

  bus_.setProcessEnvironment(base);
  // With --nofork the daemon stays the very process that bus_ holds, so End reaches it;
  // --print-address=1 writes its address to standard output, which is read below.
  bus_.start(Found("dbus-daemon"), {"--session", "--nofork", "--nopidfile", "--print-address=1"});
  QByteArray address;
  QElapsedTimer clock;
  clock.start();
  // The address may arrive in pieces, and only the newline shows that it is whole. The loop also
  // ends when the daemon dies or 20 seconds have passed.
  while (!address.contains('\n') && bus_.state() != QProcess::NotRunning && clock.elapsed() < 20000) {
    bus_.waitForReadyRead(100);
    address += bus_.readAllStandardOutput();
  }
  if (!address.contains('\n')) {
    *error = QStringLiteral("the session bus did not start: ") + QString::fromLocal8Bit(bus_.readAllStandardError());
    return false;
  }
  busAddress_ = QString::fromLocal8Bit(address.left(address.indexOf('\n')));

  // The process id is part of the name: process 4321 listens on "ruota-test-4321".
  socket_ = QStringLiteral("ruota-test-%1").arg(QCoreApplication::applicationPid());
  weston_.setProcessEnvironment(base);
  // Both output channels become one, so that Log gets all of it with a single readAll.
  weston_.setProcessChannelMode(QProcess::MergedChannels);
  // An idle time of 0 keeps Weston from blanking the output while a test waits, and --no-config
  // leaves the user's own settings out.
  weston_.start(Found("weston"),
                {"--backend=headless-backend.so", "--use-pixman", "--socket=" + socket_, "--debug", "--no-config",
                 "--idle-time=0", QStringLiteral("--width=%1").arg(width), QStringLiteral("--height=%1").arg(height)});
  // Ready once it listens on its socket.
  const QString socketPath = runtime_.filePath(socket_);
  clock.restart();
  while (!QFile::exists(socketPath) && weston_.state() != QProcess::NotRunning && clock.elapsed() < 20000) {
    // Besides pausing, this wait lets QProcess notice that Weston has ended, as no event loop runs
    // here.
    weston_.waitForReadyRead(50);
  }
  // The socket file alone is not enough, since Weston may have made it and ended afterwards.
  if (!QFile::exists(socketPath) || weston_.state() == QProcess::NotRunning) {
    *error = QStringLiteral("Weston did not start: ") + Log();
    return false;
  }
  return true;
}

// Built afresh from the system's environment on each call. Before Start has succeeded, the socket
// name or the bus address in it may still be empty.
QProcessEnvironment WestonSession::ClientEnvironment() const {
  QProcessEnvironment env = WithLanguage(QProcessEnvironment::systemEnvironment());
  // A platform or a scale set for the user's own desktop would otherwise reach the program under
  // test.
  for (const char* name : {"DISPLAY", "AT_SPI_BUS_ADDRESS", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                           "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_QPA_PLATFORM", "RUOTA_SWEEP_PACE"}) {
    env.remove(QString::fromLatin1(name));
  }
  env.insert("WAYLAND_DISPLAY", socket_);
  env.insert("XDG_RUNTIME_DIR", runtime_.path());
  env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress_);
  return env;
}

QString WestonSession::Log() {
  // Reading drains the channel, so the text is added to log_, and each call returns the earlier
  // output as well.
  log_ += QString::fromLocal8Bit(weston_.readAll());
  return log_;
}

QString WestonSession::SceneGraph() const {
  QProcess debug;
  debug.setProcessEnvironment(ClientEnvironment());
  debug.start(Found("weston-debug"), {"scene-graph"});
  // On a timeout the tool is killed and waited for before its QProcess goes. The empty text
  // returned then yields no windows in TopLevelWindows.
  if (!debug.waitForFinished(20000)) {
    debug.kill();
    debug.waitForFinished();
    return {};
  }
  return QString::fromUtf8(debug.readAllStandardOutput());
}

QImage WestonSession::Screenshot() const {
  // It writes wayland-screenshot-<time>.png where it runs.
  QTemporaryDir dir;
  QProcess shooter;
  shooter.setProcessEnvironment(ClientEnvironment());
  shooter.setWorkingDirectory(dir.path());
  shooter.start(Found("weston-screenshooter"), {});
  // This wait also fails when the tool could not be started at all.
  if (!shooter.waitForFinished(20000) || shooter.exitCode() != 0) {
    shooter.kill();
    shooter.waitForFinished();
    return {};
  }
  const QStringList shots = QDir(dir.path()).entryList({"*.png"}, QDir::Files);
  // The file's name holds a time, so it is found by listing the directory, where exactly one
  // picture is expected. RGB32 gives the 32-bit pixels that FindExactly reads.
  return shots.size() == 1 ? QImage(dir.filePath(shots.front())).convertToFormat(QImage::Format_RGB32) : QImage();
}

std::vector<SceneWindow> TopLevelWindows(const QString& sceneGraph) {
  // View 0 (role xdg_toplevel, PID 2083, surface ID 7, top-level window 'Ruota' of ruota, 0x55b6ddab8080):
  //         position: (553, 48) -> (783, 346)
  static const QRegularExpression view(QStringLiteral(
      R"re(role xdg_toplevel, PID (\d+), surface ID \d+, top-level window '(.*)' of (\S*), 0x[0-9a-f]+\):\s*\n)re"
      R"re(\s*position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\))re"));
  std::vector<SceneWindow> windows;
  // The windows keep the order of the scene graph; views with another role do not match and are
  // left out.
  for (auto match = view.globalMatch(sceneGraph); match.hasNext();) {
    const QRegularExpressionMatch m = match.next();
    // The graph's second corner lies just outside the window while QRect's lies inside, hence the
    // -1: (553, 48) -> (783, 346) becomes 230 wide and 298 high.
    windows.push_back({m.captured(2), m.captured(3), m.captured(1).toLongLong(),
                       QRect(QPoint(m.captured(4).toInt(), m.captured(5).toInt()),
                             QPoint(m.captured(6).toInt() - 1, m.captured(7).toInt() - 1))});
  }
  return windows;
}

namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kValue = QStringLiteral("org.a11y.atspi.Value");

}  // namespace

// Connects in two steps, as the accessibility bus has an address of its own that only the session
// bus can tell. A failure at either step leaves its reason in error_ and Connected() false.
AccessibleClient::AccessibleClient(const QString& sessionBusAddress) {
  const QString session = QStringLiteral("ruota-session-bus");
  QDBusMessage reply;
  {
    // The inner block makes this object go before disconnectFromBus is called: Qt closes a
    // connection only once no QDBusConnection refers to it any more.
    QDBusConnection bus = QDBusConnection::connectToBus(sessionBusAddress, session);
    // Asking for its address starts it (the session bus's service org.a11y.Bus).
    reply = bus.call(QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"),
                     QDBus::Block, 20000);
  }
  QDBusConnection::disconnectFromBus(session);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    error_ = QStringLiteral("no accessibility bus: ") + reply.errorMessage();
    return;
  }
  connectionName_ = QStringLiteral("ruota-accessibility-bus");
  // Held by pointer, so that null can stand for a client that never got as far as connecting.
  bus_ = std::make_unique<QDBusConnection>(
      QDBusConnection::connectToBus(reply.arguments().front().toString(), connectionName_));
  if (!bus_->isConnected()) {
    error_ = QStringLiteral("no connection to the accessibility bus: ") + bus_->lastError().message();
  }
}

AccessibleClient::~AccessibleClient() {
  // The object has to go before the name is dropped, or the connection would stay open. The name
  // is empty when the constructor stopped at the first step.
  bus_.reset();
  if (!connectionName_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName_);
}

bool AccessibleClient::Connected() const { return bus_ != nullptr && bus_->isConnected(); }

// A failed call gives an empty list, so that Find and Application treat an object that does not
// answer as one without children.
std::vector<AccessibleClient::Object> AccessibleClient::Children(const Object& object) {
  std::vector<Object> children;
  if (!Connected()) return children;
  const QDBusMessage reply = bus_->call(
      QDBusMessage::createMethodCall(object.service, object.path, kAccessible, "GetChildren"), QDBus::Block, 10000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return children;
  // a(so): each child's bus name and path.
  const QDBusArgument list = reply.arguments().front().value<QDBusArgument>();
  // The reads must follow the signature exactly: one array, and in it a structure of a string and
  // an object path for each child.
  list.beginArray();
  while (!list.atEnd()) {
    QString service;
    QDBusObjectPath path;
    list.beginStructure();
    list >> service >> path;
    list.endStructure();
    children.push_back({service, path.path()});
  }
  list.endArray();
  return children;
}

// Uses bus_ without testing it. Find calls this only for objects that Children returned, and
// without a connection Children returns none.
QString AccessibleClient::RoleName(const Object& object) {
  const QDBusMessage reply = bus_->call(
      QDBusMessage::createMethodCall(object.service, object.path, kAccessible, "GetRoleName"), QDBus::Block, 10000);
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
             ? reply.arguments().front().toString()
             : QString();
}

// The registry's root object has the running applications as its children; each is asked for its
// Name in turn, and the first match is taken.
std::optional<AccessibleClient::Object> AccessibleClient::Application(const QString& name) {
  for (const Object& application :
       Children({QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root")})) {
    QDBusMessage get = QDBusMessage::createMethodCall(application.service, application.path, kProperties, "Get");
    get << kAccessible << QStringLiteral("Name");
    const QDBusMessage reply = bus_->call(get, QDBus::Block, 10000);
    // Properties.Get wraps its answer in a variant, which has to be opened before the text can be
    // compared.
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
        reply.arguments().front().value<QDBusVariant>().variant().toString() == name) {
      return application;
    }
  }
  return std::nullopt;
}

// Each child is tested before its own subtree, and that subtree before the next child; the root
// itself is not tested. Every object visited costs blocking calls, so a narrow root is quicker.
std::optional<AccessibleClient::Object> AccessibleClient::Find(const Object& root, const QString& role) {
  for (const Object& child : Children(root)) {
    if (RoleName(child) == role) return child;
    if (std::optional<Object> found = Find(child, role)) return found;
  }
  return std::nullopt;
}

// The client must be connected, as bus_ is used untested. An object that does not offer the Value
// interface answers with an error, which gives nullopt rather than 0.
std::optional<double> AccessibleClient::Value(const Object& object) {
  QDBusMessage get = QDBusMessage::createMethodCall(object.service, object.path, kProperties, "Get");
  get << kValue << QStringLiteral("CurrentValue");
  const QDBusMessage reply = bus_->call(get, QDBus::Block, 10000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  return reply.arguments().front().value<QDBusVariant>().variant().toDouble();
}

bool AccessibleClient::SetValue(const Object& object, double value) {
  QDBusMessage set = QDBusMessage::createMethodCall(object.service, object.path, kProperties, "Set");
  // The value has to travel as a D-Bus variant, so it is wrapped in a QDBusVariant; a plain double
  // would give the call the wrong signature.
  set << kValue << QStringLiteral("CurrentValue") << QVariant::fromValue(QDBusVariant(value));
  // True means that the call was answered without an error; what the value has become is for Value
  // to tell.
  return bus_->call(set, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
}

// Tries each position from the top left, row by row, and returns the first match in the shot's own
// coordinates. Both images must have 32 bits a pixel, as their rows are read as QRgb.
std::optional<QPoint> FindExactly(const QImage& shot, const QImage& frame, const QRect& area) {
  const QRect within = area.intersected(shot.rect());
  // The bottom row is inclusive, hence the + 1: in rows 0 to 99 a frame 40 high is tried down to y
  // = 60. A frame larger than the area is never tried.
  for (int y = within.top(); y + frame.height() <= within.bottom() + 1; ++y) {
    for (int x = within.left(); x + frame.width() <= within.right() + 1; ++x) {
      bool same = true;
      for (int fy = 0; same && fy < frame.height(); ++fy) {
        const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y + fy)) + x;
        const auto* want = reinterpret_cast<const QRgb*>(frame.constScanLine(fy));
        for (int fx = 0; fx < frame.width(); ++fx) {
          // The top byte is set on both sides, so that only the colours are compared.
          if ((row[fx] | 0xFF000000u) != (want[fx] | 0xFF000000u)) {
            same = false;
            break;
          }
        }
      }
      if (same) return QPoint(x, y);
    }
  }
  return std::nullopt;
}
