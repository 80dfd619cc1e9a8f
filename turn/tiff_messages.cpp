/*
 * Replaces libtiff's process-wide message handlers, once however often it is asked and from
 * whichever thread: warnings are dropped, errors go to a Qt logging category.
 */
#include "tiff_messages.h"

#include <tiffio.h>

#include <QLoggingCategory>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "reader_damage.h"

namespace {

Q_LOGGING_CATEGORY(libraryErrors, kLibraryErrorCategory)

void Silent(const char*, const char*, va_list) {}

// libtiff's own form, "<module>: <text>", as one line.
void ToQt(const char* module, const char* format, va_list arguments) {
  char text[512];
  // Cuts a message longer than 511 characters and still terminates it.
  std::vsnprintf(text, sizeof text, format, arguments);
  if (module != nullptr && *module != '\0') {
    qCWarning(libraryErrors, "%s: %s", module, text);
  } else {
    qCWarning(libraryErrors, "%s", text);
  }
}

}  // namespace

void RouteTiffMessages() {
  static std::once_flag routed;
  std::call_once(routed, [] {
    TIFFSetWarningHandler(&Silent);
    TIFFSetErrorHandler(&ToQt);
  });
}
