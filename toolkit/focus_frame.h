#pragma once
// The style's own focus mark, for widgets whose style draws none of its
// own. Drawn the way the style draws it for its own controls: only while the
// widget has the keyboard focus and, under styles that ask for it, once the
// keyboard has moved the focus in its window.

class QPainter;
class QRect;
class QWidget;

// Draws the mark along `around`, in `widget`'s coordinates; nothing when
// `widget` does not have the focus.
void DrawFocusFrame(QPainter& painter, const QWidget& widget, const QRect& around);
