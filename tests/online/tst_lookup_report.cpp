// What the lookup dialog tells of the found text before anything is
// written: the characters replaced, per field, and the fields left empty.

#include <QTest>

#include "cards/text/storable.h"
#include "online/lookup_dialog.h"

class LookupReportTest : public QObject {
  Q_OBJECT

 private slots:
  void replacementReport_data();
  void replacementReport();
  void chosenLinesTakeTheTickedFields();
};

void LookupReportTest::replacementReport_data() {
  QTest::addColumn<int>("line");
  QTest::addColumn<QString>("text");  // outside text of that line
  QTest::addColumn<QString>("report");
  QTest::newRow("storable") << 0 << "Œuvre à 10 €" << QString();
  QTest::newRow("replaced once per field") << 1 << "Łukasz, Jerzy Łoś"
                                           << "Caractères remplacés : Réalisateur : Ł → L, ś → s.";
  QTest::newRow("nothing storable") << 7 << "千と千尋"
                                    << "Laissés vides, rien de stockable dans une fiche : Résumé "
                                       "(U+5343 千, U+3068 と, U+5C0B 尋).";
  QTest::newRow("some characters dropped, the rest kept")
      << 7 << "Rashōmon (羅生門) : un bûcheron, un moine."
      << "Caractères remplacés : Résumé : ō → o.\n"
         "Caractères retirés, sans forme stockable dans une fiche : Résumé "
         "(U+7F85 羅, U+751F 生, U+9580 門).";
}

void LookupReportTest::replacementReport() {
  QFETCH(int, line);
  QFETCH(QString, text);
  QFETCH(QString, report);
  Online::FoundCard found;
  const Ansi::Storable storable = Ansi::ToStorableDropping(text.toStdU32String());
  found.lines[line] = storable.bytes;
  found.replaced[line] = storable.replaced;
  found.unstorable[line] = storable.unstorable;
  QCOMPARE(Online::ReplacementReport(found), report);
}

void LookupReportTest::chosenLinesTakeTheTickedFields() {
  const Card::Lines card = {"Alien", "", "1979", "USA", "", "", "", "Le mien"};
  const Card::Lines found = {"Alien, le 8e passager", "Ridley Scott", "1979", "", "SF", "117 min",
                             "Sigourney Weaver",      "Le leur"};
  const std::array<bool, Card::LineCount> ticked = {false, true, true,  true,
                                                    true,  true, false, false};
  const Card::Lines chosen = {"Alien", "Ridley Scott", "1979", "", "SF", "117 min", "", "Le mien"};
  QCOMPARE(Online::ChosenLines(card, found, ticked), chosen);
}

QTEST_MAIN(LookupReportTest)
#include "tst_lookup_report.moc"
