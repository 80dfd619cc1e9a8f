// Starts a program and measures it from outside, through the X server alone:
// the time from its start to the first map of its top-level window, and its
// resident memory a while after that map. Then it ends the program.
//
//   ruota_map_watch NAME SETTLE_MS PROGRAM [ARGUMENTS...]
//
// prints "program=NAME map_ms=... rss_after_map_kib=..." on one line; exits 1 with a
// message when the program ends, or shows no window within 20 s. The window
// is the first one mapped on the root window whose _NET_WM_PID is the
// program's process. Needs DISPLAY (bench/measure_window.sh runs it under
// Xvfb).

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "window_probe.h"

namespace {

constexpr int64_t kGiveUpNs = 20'000'000'000;

// The window's _NET_WM_PID, or -1.
long WindowPid(Display* display, Window window) {
  const Atom property = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data != nullptr) {
    if (type == XA_CARDINAL && format == 32 && count == 1) pid = *reinterpret_cast<long*>(data);
    XFree(data);
  }
  return pid;
}

int Fail(pid_t child, const std::string& why) {
  std::fprintf(stderr, "ruota_map_watch: %s\n", why.c_str());
  if (child > 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s NAME SETTLE_MS PROGRAM [ARGUMENTS...]\n", argv[0]);
    return 2;
  }
  const std::string name = argv[1];
  const long settleMs = std::atol(argv[2]);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return Fail(0, "cannot open the display");
  const Window root = DefaultRootWindow(display);
  // Every map of a top-level window comes to us as a MapNotify on the root.
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const int64_t start = probe::NowNs();
  const pid_t child = fork();
  if (child < 0) return Fail(0, "cannot fork");
  if (child == 0) {
    close(ConnectionNumber(display));
    execv(argv[3], argv + 3);
    std::perror(argv[3]);
    _exit(127);
  }

  int64_t mapped = 0;
  while (mapped == 0) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect && WindowPid(display, event.xmap.window) == child) {
        mapped = probe::NowNs();
        break;
      }
    }
    if (mapped != 0) break;
    if (waitpid(child, nullptr, WNOHANG) == child)
      return Fail(0, argv[3] + std::string(" ended before its window mapped"));
    if (probe::NowNs() - start > kGiveUpNs) return Fail(child, argv[3] + std::string(" showed no window"));
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, 10);
  }

  usleep(static_cast<useconds_t>(settleMs * 1000));
  const long rssKib = probe::ResidentKib(child);
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  XCloseDisplay(display);
  probe::Report("program=" + name + " map_ms=" + std::to_string(static_cast<double>(mapped - start) / 1e6) +
                " rss_after_map_kib=" + std::to_string(rssKib));
  return 0;
}
