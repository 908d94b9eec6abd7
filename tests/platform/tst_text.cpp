/*
 * Checks the conversions between QString and the one-byte text of film cards, and the messages
 * that name characters such a card cannot hold. The byte values match Windows-1252. Conversion to
 * bytes puts '?' for what does not fit, while FirstNonAnsi, FirstUnstorable and UnstorableMessage
 * let a caller find out beforehand. Paths use a separate pair of functions and are UTF-8.
 */
#include <QTest>

#include "platform/text.h"

using namespace Qt::StringLiterals;

class TextTest : public QObject {
  Q_OBJECT

 private slots:
  void everyByteRoundTrips() {
    std::string all;
    for (int b = 0; b < 256; ++b) {
      all.push_back(static_cast<char>(b));
    }
    const QString text = Text::FromAnsi(all);
    // Each byte gives exactly one QChar, including those with no assigned character, so no byte is
    // lost on the way back.
    QCOMPARE(text.size(), 256);
    QVERIFY(Text::IsAnsi(text));
    QCOMPARE(Text::ToAnsi(text), all);
  }

  void fromAnsi_data() {
    QTest::addColumn<QByteArray>("ansi");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("Alien") << QStringLiteral("Alien");
    QTest::newRow("latin-1 range") << QByteArray("Am\xe9lie \xc9t\xe9") << u"Amélie Été"_s;
    QTest::newRow("euro") << QByteArray("\x80") << u"€"_s;
    QTest::newRow("oe ligature") << QByteArray("\x8c\x9c") << u"Œœ"_s;
    QTest::newRow("y diaeresis") << QByteArray("\x9f\xff") << u"Ÿÿ"_s;
    QTest::newRow("quotes and dash") << QByteArray("\x93\x94\x96") << u"“”–"_s;
    // Windows-1252 assigns nothing to 0x81; it maps to the code point of the same value, which
    // keeps the round trip exact.
    QTest::newRow("unassigned byte") << QByteArray("\x81") << QString(QChar(0x81));
    QTest::newRow("empty") << QByteArray() << QString();
  }
  void fromAnsi() {
    QFETCH(QByteArray, ansi);
    QFETCH(QString, text);
    QCOMPARE(Text::FromAnsi(ansi.toStdString()), text);
    QCOMPARE(Text::ToAnsi(text), ansi.toStdString());
  }

  void nonAnsi_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("ansi");
    // A QChar is one UTF-16 unit, so for the emoji it is the high surrogate 0xD83D and not the
    // whole character.
    QTest::addColumn<QChar>("first");
    QTest::newRow("arrow") << u"a→b"_s << QByteArray("a?b") << QChar(0x2192);
    QTest::newRow("cyrillic") << u"Солярис"_s << QByteArray("???????") << QChar(0x0421);
    // One character outside the basic plane is one '?', not two.
    QTest::newRow("emoji") << u"x😀y"_s << QByteArray("x?y") << QChar(0xD83D);
    // é fits in the code page and is passed over; the arrow is reported although ŝ does not fit
    // either.
    QTest::newRow("first of two") << u"é→ŝ"_s << QByteArray("\xe9??") << QChar(0x2192);
  }
  void nonAnsi() {
    QFETCH(QString, text);
    QFETCH(QByteArray, ansi);
    QFETCH(QChar, first);
    QVERIFY(!Text::IsAnsi(text));
    QCOMPARE(Text::FirstNonAnsi(text), first);
    QCOMPARE(Text::ToAnsi(text), ansi.toStdString());
  }

  void ansiTextHasNoFirstNonAnsi() {
    // A null QChar is the "none found" answer, so test it with isNull().
    QVERIFY(Text::FirstNonAnsi(u"Œuvre «complète» – 5 €"_s).isNull());
    QVERIFY(Text::IsAnsi(QString()));
  }

  void unstorable_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("allowed");
    QTest::addColumn<QString>("message");
    QTest::newRow("storable") << u"Œuvre «complète» – 5 €\n\t"_s << QString() << QString();
    // The arrow occurs twice but is named once, and the sentence stays in the singular.
    QTest::newRow("one, named with its code")
        << u"a→b→c"_s << QString()
        << u"Le caractère « → » (U+2192) ne peut pas être enregistré dans une fiche de film."_s;
    QTest::newRow("line end and end of text")
        << u"a\rb\x1a"_s << QString()
        << u"Les caractères retour chariot (U+000D) et fin de texte (U+001A) ne peuvent pas être "
           u"enregistrés dans une fiche de film."_s;
    // The "allowed" characters are left out of the check, so the carriage return raises no message
    // here.
    QTest::newRow("line end allowed") << u"a\r\nb"_s << u"\r"_s << QString();
    QTest::newRow("outside the basic plane, a C1 control")
        << u"😀\u0080"_s << QString()
        << u"Les caractères « 😀 » (U+1F600) et U+0080 ne peuvent pas être enregistrés dans une "
           u"fiche de film."_s;
    // Three characters are named at most; the fourth, ☁, is covered by "d'autres".
    QTest::newRow("many") << u"☃→☂☁"_s << QString()
                          << u"Les caractères « ☃ » (U+2603), « → » (U+2192), « ☂ » (U+2602) et "
                             u"d'autres ne peuvent pas être enregistrés dans une fiche de film."_s;
  }
  void unstorable() {
    QFETCH(QString, text);
    QFETCH(QString, allowed);
    QFETCH(QString, message);
    QCOMPARE(Text::UnstorableMessage(text, allowed), message);
    // FirstUnstorable knows nothing of the allowed characters. In the row "line end allowed" the
    // message is empty, yet it still finds the carriage return, hence the second condition.
    QCOMPARE(Text::FirstUnstorable(text).isNull(), message.isEmpty() && allowed.isEmpty());
  }

  void pathsAreUtf8() {
    // The last three escaped bytes are the arrow, which the one-byte text could not hold; a path
    // must keep it.
    const std::string path = "/home/moi/Films d'\xc3\xa9t\xc3\xa9 \xe2\x86\x92/";
    const QString text = Text::FromPath(path);
    QCOMPARE(text, u"/home/moi/Films d'été →/"_s);
    QCOMPARE(Text::ToPath(text), path);
  }
};

QTEST_GUILESS_MAIN(TextTest)
#include "tst_text.moc"
