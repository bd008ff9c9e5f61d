// What the edit area offers as the X primary selection: its text is made only when another
// program asks for it, so that selecting a large text copies nothing.
#pragma once

#include <QMimeData>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <new>
#include <utility>

class SelectionOffer : public QMimeData {
 public:
  explicit SelectionOffer(std::function<QString()> text) : text_(std::move(text)) {}

  QStringList formats() const override { return {QStringLiteral("text/plain")}; }
  bool hasFormat(const QString& type) const override { return type == u"text/plain"; }

 protected:
  QVariant retrieveData(const QString& type, QMetaType) const override {
    if (type != u"text/plain")
      return {};
    try {
      return text_();
    } catch (const std::bad_alloc&) {
      return {};
    }
  }

 private:
  std::function<QString()> text_;
};
