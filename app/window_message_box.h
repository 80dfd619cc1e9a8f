#pragma once
// The turning core's message boxes (" 8-bit bitmaps only") shown as the
// toolkit's modal boxes over the window.

#include <string_view>

#include <QMessageBox>
#include <QString>

#include "message_box.h"
#include "toolkit_message_box.h"

class QWidget;

class WindowMessageBox : public MessageBox {
 public:
  explicit WindowMessageBox(QWidget* window) : window_(window) {}
  void Show(std::string_view text, MessageStyle style) override {
    ShowMessageBox(window_, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), IconOf(style));
  }

  // The toolkit's icon for a style; the buttons are OK alone for every style.
  static QMessageBox::Icon IconOf(MessageStyle style) {
    switch (style) {
      case MessageStyle::CriticalStop:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
  }

 private:
  QWidget* window_;
};
