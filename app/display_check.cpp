#include "display_check.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Opens and closes a connection to the X server DISPLAY names.
bool XServerAnswers() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool answers = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return answers;
}

}  // namespace

bool DisplayAvailable() {
  if (Set("QT_QPA_PLATFORM")) return true;
  if (Set("DISPLAY") && XServerAnswers()) return true;
  return Set("WAYLAND_DISPLAY");
}
