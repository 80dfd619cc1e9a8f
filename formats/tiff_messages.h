#pragma once
// libtiff speaks through handlers of its own, one for its warnings and one
// for its errors, and by default prints on standard error ("TIFFFetchDirectory:
// ...: Seek error accessing TIFF directory."). Qt's TIFF reader is a plugin
// linked to the same shared libtiff as the program, so handlers set here
// are the ones its reads use. Once routed, an error's text becomes a warning in
// Qt's category kLibraryErrorCategory, which a DamageWatch takes for the
// damage found (reader_damage.h); a warning (an unknown tag, say) is no
// damage and goes nowhere.

// Sets the handlers; the first call does it, later ones nothing. Thread-safe.
void RouteTiffMessages();
