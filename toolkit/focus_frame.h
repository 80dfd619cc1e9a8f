#pragma once
// Focus marks, for widgets whose style draws none of their own.
//
// DrawFocusFrame is the style's own mark, drawn the way the style draws it
// for its own controls: only while the widget has the keyboard focus and,
// under styles that ask for it, once the keyboard has moved the focus in its
// window.
//
// DrawFocusBand is a mark that can be seen whatever the style and palette:
// a band, such as a widget's frame, filled whole in a colour that stands out
// from the background the widget lies on by at least 3:1, the least
// contrast a mark needs to be seen by a user with low vision. Like most
// styles' own marks, it shows while the widget has the focus once the
// keyboard has moved the focus in its window.

#include <QColor>

class QPainter;
class QPalette;
class QRect;
class QRegion;
class QWidget;

// Draws the style's mark along `around`, in `widget`'s coordinates; nothing
// when `widget` does not have the focus.
void DrawFocusFrame(QPainter& painter, const QWidget& widget, const QRect& around);

// Fills `band`, in `widget`'s coordinates, with FocusMarkColour on the
// colour of the background `widget` lies on (its parent's); nothing when
// `widget` does not have the focus or the keyboard has not moved it there.
void DrawFocusBand(QPainter& painter, const QWidget& widget, const QRegion& band);

// The least contrast of a focus mark against its background.
inline constexpr double kFocusMarkContrast = 3.0;

// The mark's colour on `background`: the palette's highlight where it
// stands out by kFocusMarkContrast, else the palette's window text where
// that does, else black or white, whichever stands out more (one of them
// always does, by more than 4.5:1).
QColor FocusMarkColour(const QPalette& palette, const QColor& background);

// Relative luminance of an sRGB colour, 0 for black to 1 for white, and the
// contrast ratio of two colours, (lighter + 0.05) / (darker + 0.05), from 1
// to 21, as the Web Content Accessibility Guidelines 2.1 define them.
double RelativeLuminance(const QColor& colour);
double ContrastRatio(const QColor& a, const QColor& b);
