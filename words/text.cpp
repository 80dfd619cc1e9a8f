#include "text.h"

#include <QTranslator>

namespace {

// The one context of the program's texts in its catalogues.
constexpr const char* kContext = "ruota";

}  // namespace

Language::Language(QString name, std::shared_ptr<const QTranslator> catalogue)
    : name_(std::move(name)), catalogue_(std::move(catalogue)) {}

QString Language::Translate(const char* source) const {
  if (catalogue_) {
    QString translated = catalogue_->translate(kContext, source);
    if (!translated.isEmpty()) return translated;
  }
  return QString::fromUtf8(source);
}

Text Text::Verbatim(QString words) {
  Text text;
  text.words_ = std::move(words);
  return text;
}

Text Text::Arg(Text argument) const {
  Text filled = *this;
  filled.arguments_.push_back(std::move(argument));
  return filled;
}

QString Text::In(const Language& language) const {
  if (source_ == nullptr) return words_;
  QString pattern = language.Translate(source_);
  if (arguments_.empty()) return pattern;
  // One pass over the pattern: an argument that holds "%2" itself (a path
  // may) is never filled in again.
  QString said;
  said.reserve(pattern.size());
  for (qsizetype at = 0; at < pattern.size(); ++at) {
    if (pattern[at] == u'%' && at + 1 < pattern.size()) {
      const char16_t digit = pattern[at + 1].unicode();
      const size_t place = digit - u'1';
      if (digit >= u'1' && digit <= u'9' && place < arguments_.size()) {
        said += arguments_[place].In(language);
        ++at;
        continue;
      }
    }
    said += pattern[at];
  }
  return said;
}
