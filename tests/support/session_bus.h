#pragma once
// The session bus a run of the real program may reach: none. Where the
// environment names no bus, libdbus makes one itself on an X display
// ("autolaunch", through dbus-launch of Debian's dbus-x11), and its
// dbus-daemon outlives the program: a trace that follows the program's
// children (strace -f) would wait for it, and every run would leave one
// behind. A bus named that cannot be reached ends that: libdbus 1.14
// (Debian 12) refuses "disabled:" as an address type it does not know, and
// starts nothing. Qt then finds no bus, as on a machine that has none, and
// goes on without its accessibility bridge.
// A test that needs a bus starts one of its own (wayland_window_test).

#include <QProcessEnvironment>
#include <QString>

inline QProcessEnvironment WithoutSessionBus(QProcessEnvironment environment) {
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
  // Qt goes straight to an accessibility bus named here, with no session bus.
  environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
  return environment;
}
