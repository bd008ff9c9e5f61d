// The text that other programs offer in a drop: which of the types they offer count as text, in
// which order, in which encoding; and a drop onto the edit area of text offered only as UTF-8.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <optional>
#include <utility>
#include <vector>

#include "Driver.h"
#include "Fixture.h"
#include "MemoView.h"
#include "QtCommon.h"
#include "Unit1.h"

namespace {

struct Offer {
  const char* name;
  std::vector<std::pair<QString, QByteArray>> types;  // in the order offered
  std::optional<QString> text;                        // none: no text
};

const QByteArray kUtf8 = QByteArrayLiteral("za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87");  // "zażółć"
const QString kPolish = QStringLiteral("za\u017C\u00F3\u0142\u0107");

class OfferedTextTest : public testing::TestWithParam<Offer> {};

TEST_P(OfferedTextTest, IsTheFirstTextTypeInItsEncoding) {
  QMimeData data;
  for (const auto& [type, bytes] : GetParam().types)
    data.setData(type, bytes);
  EXPECT_EQ(OfferedText(data), GetParam().text);
  EXPECT_EQ(OffersText(data), GetParam().text.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Types, OfferedTextTest,
    testing::Values(
        // A compositor's own demo client, and GTK, offer UTF-8 under its MIME name.
        Offer{"Utf8MimeTypeAlone", {{"text/plain;charset=utf-8", kUtf8}}, kPolish},
        Offer{"Utf8MimeTypeSpelledOtherwise", {{"text/plain; charset=UTF-8", kUtf8}}, kPolish},
        Offer{"XUtf8String", {{"UTF8_STRING", kUtf8}}, kPolish},
        Offer{"XStringIsLatin1",
              {{"STRING", QByteArrayLiteral("caf\xE9")}},
              QStringLiteral("caf\u00E9")},
        Offer{"PlainTextAsQtReadsIt",
              {{"text/plain", QByteArrayLiteral("plain")}},
              QStringLiteral("plain")},
        // The exact type wins over the others, whichever order they come in.
        Offer{"Utf8BeforePlainText",
              {{"text/plain", QByteArrayLiteral("plain")}, {"text/plain;charset=utf-8", kUtf8}},
              kPolish},
        Offer{"Utf8StringBeforeString",
              {{"STRING", QByteArrayLiteral("latin")}, {"UTF8_STRING", kUtf8}},
              kPolish},
        Offer{"AFileListAloneIsNoText",
              {{"text/uri-list", QByteArrayLiteral("file:///tmp/a.txt\r\n")}},
              std::nullopt},
        Offer{"AByteOrderMarkIsKept",
              {{"text/plain;charset=utf-8", QByteArrayLiteral("\xEF\xBB\xBF"
                                                              "ab")}},
              QStringLiteral("\uFEFFab")},
        Offer{"NoTextType", {{"text/html", QByteArrayLiteral("<b>x</b>")}}, std::nullopt},
        Offer{"Nothing", {}, std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

// ---- A drop onto the edit area

class OfferedTextDropTest : public LumtexTest {};

TEST_F(OfferedTextDropTest, TextOfferedOnlyAsUtf8IsTakenWhereTheMouseLetsItGo) {
  Run([&] {
    TypeIntoMemo(QStringLiteral("ab"));
    ASSERT_TRUE(drive::RunOnGui([] {
      auto* view = static_cast<MemoView*>(PeerOf(*Form1->Memo1)->widget.data());
      const QPoint at = view->CharacterRect(1).topLeft();
      QMimeData data;
      data.setData(QStringLiteral("text/plain;charset=utf-8"), kUtf8);
      const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
      QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(view->viewport(), &enter);
      EXPECT_TRUE(enter.isAccepted());
      QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(view->viewport(), &move);
      EXPECT_TRUE(move.isAccepted());
      QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(view->viewport(), &drop);
      EXPECT_TRUE(drop.isAccepted());
    }));
    const QString expected = QStringLiteral("a") + kPolish + QStringLiteral("b");
    EXPECT_EQ(drive::MemoShows().toStdString(), expected.toStdString());
  });
}

}  // namespace
