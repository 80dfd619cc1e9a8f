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

// The text alone: the module libtiff names is as often the name Qt's
// reader gives the file ("foo") as a function of libtiff's.
void ToQt(const char*, const char* format, va_list arguments) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, arguments);
  qCWarning(libraryErrors, "%s", text);
}

}  // namespace

void RouteTiffMessages() {
  static std::once_flag routed;
  std::call_once(routed, [] {
    TIFFSetWarningHandler(&Silent);
    TIFFSetErrorHandler(&ToQt);
  });
}
