// Export and import of whole collections, without any window: the CSV
// rules, the round trip, the preview and the choices on titles already
// there, hostile files, a cancelled import, and where exports may write.

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "cards/file/card.h"
#include "cards/text/ansi.h"
#include "catalogue/catalogue.h"
#include "exchange/csv.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "exchange/sources.h"
#include "exchange/zip_reader.h"
#include "tests/support/files.h"
#include "tests/support/orders.h"
#include "tests/support/zip_files.h"

namespace {

using Exchange::Conflict;

std::string Cp(const std::string& utf8) {
  std::string out;
  Ansi::FromUtf8(utf8, out);
  return out;
}

std::string Jpeg(int width = 40, int height = 60, QRgb colour = 0xff336699) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 90);
  return bytes.toStdString();
}

std::string Png() {
  QImage image(10, 10, QImage::Format_RGB32);
  image.fill(0xffaa0000);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

using test::MakeZip;

std::string TellicoXml(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tellico syntaxVersion=\"11\">\n"
         "<collection title=\"Films\" type=\"3\">\n" +
         entries + "</collection>\n</tellico>\n";
}

struct Imported {
  Exchange::Preview preview;
  Exchange::Report report;
};

// Loads `films` as a catalogue and imports `file` into it whole.
Imported Import(const std::string& films, const std::string& file, Conflict conflict) {
  Catalogue catalogue;
  catalogue.SetFilmPath(films);
  catalogue.Load();
  Exchange::Importer importer(catalogue, Exchange::OpenAny(file));
  const auto never = Exchange::Importer::Clock::time_point::max();
  importer.Scan(never);
  importer.Start(conflict);
  importer.Write(never);
  return {importer.GetPreview(), importer.GetReport()};
}

bool AnyContains(const std::vector<std::string>& items, const std::string& part) {
  return std::any_of(items.begin(), items.end(),
                     [&](const std::string& item) { return item.find(part) != std::string::npos; });
}

// The non-card, non-poster names of a folder: what an import must never leave.
std::vector<std::string> Leftovers(const std::string& folder) {
  std::vector<std::string> left;
  for (const auto& name : test::Names(folder)) {
    const std::string upper = Ansi::UpperAscii(name);
    if (!(upper.size() > 5 && upper.compare(upper.size() - 5, 5, ".FILM") == 0) &&
        !(upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".JPG") == 0)) {
      left.push_back(name);
    }
  }
  return left;
}

}  // namespace

class TestExchange : public QObject {
  Q_OBJECT

  // A system temporary folder of this test alone: other tests running beside
  // it unpack archives too, and their folders must not count as ours.
  QTemporaryDir temp_;

 private slots:
  void initTestCase() {
    QVERIFY(temp_.isValid());
    qputenv("TMPDIR", QFile::encodeName(temp_.path()));
    QCOMPARE(QDir::tempPath(), temp_.path());
  }

  void csvQuoting_data() {
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("plain") << QByteArray("Alien") << QByteArray("Alien");
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
    QTest::newRow("separator") << QByteArray("a;b") << QByteArray("\"a;b\"");
    QTest::newRow("quote") << QByteArray("say \"hi\"") << QByteArray("\"say \"\"hi\"\"\"");
    QTest::newRow("lone LF") << QByteArray("a\nb") << QByteArray("\"a\nb\"");
    QTest::newRow("CR LF") << QByteArray("a\r\nb") << QByteArray("\"a\r\nb\"");
    QTest::newRow("comma stays bare") << QByteArray("a, b") << QByteArray("a, b");
    QTest::newRow("tab, another file's separator") << QByteArray("a\tb") << QByteArray("\"a\tb\"");
  }
  void csvQuoting() {
    QFETCH(QByteArray, field);
    QFETCH(QByteArray, written);
    std::string row;
    Csv::AppendField(row, field.toStdString());
    QCOMPARE(QByteArray::fromStdString(row), written);
    QCOMPARE(Csv::Row({"x", field.toStdString()}), "x;" + written.toStdString() + "\r\n");
  }

  void csvReading_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("rows");  // fields joined by "|", or "!line N"
    QTest::newRow("CR LF rows") << QByteArray("a;b\r\nc;d\r\n") << QStringList{"a|b", "c|d"};
    QTest::newRow("LF rows, no last end") << QByteArray("a;b\nc") << QStringList{"a|b", "c"};
    QTest::newRow("lone CR rows") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("empty fields") << QByteArray(";;\r\n") << QStringList{"||"};
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFx;y\r\n") << QStringList{"x|y"};
    QTest::newRow("quoted separator and quotes")
        << QByteArray("\"a;b\";\"say \"\"hi\"\"\"\r\n") << QStringList{"a;b|say \"hi\""};
    QTest::newRow("line ends inside a field")
        << QByteArray("\"1\n2\";\"3\r\n4\"\r\nnext\r\n") << QStringList{"1\n2|3\r\n4", "next"};
    QTest::newRow("stray quote: its line only")
        << QByteArray("ok\r\nab\"c;d\r\nafter\r\n") << QStringList{"ok", "!line 2", "after"};
    QTest::newRow("text after closing quote")
        << QByteArray("\"a\"b\r\nafter\r\n") << QStringList{"!line 1", "after"};
    QTest::newRow("unclosed quote: read again from the next line")
        << QByteArray("one\r\n\"two\r\nthree;3\r\n") << QStringList{"one", "!line 2", "three|3"};
  }
  void csvReading() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, rows);
    test::TempDir dir;
    test::WriteFile(dir / "t.csv", file.toStdString());
    Csv::Reader reader(dir / "t.csv");
    QStringList read;
    Csv::Record record;
    while (reader.Next(record)) {
      if (!record.error.empty()) {
        read << QString("!line %1").arg(record.line);
        continue;
      }
      QStringList fields;
      for (const auto& field : record.fields) {
        fields << QString::fromStdString(field);
      }
      read << fields.join('|');
    }
    QCOMPARE(read, rows);
  }

  void encodingDetection_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("ASCII") << QByteArray("Titre\r\nAlien\r\n") << true;
    QTest::newRow("UTF-8") << QByteArray("Titre\r\nAm\xC3\xA9lie\r\n") << true;
    QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBFTitre\r\n") << true;
    QTest::newRow("Windows-1252") << QByteArray("Titre\r\nAm\xE9lie \x80\r\n") << false;
    QTest::newRow("cut UTF-8 at the end") << QByteArray("Titre\r\n\xC3") << false;
  }
  void encodingDetection() {
    QFETCH(QByteArray, file);
    QFETCH(bool, utf8);
    test::TempDir dir;
    test::WriteFile(dir / "t.csv", file.toStdString());
    QCOMPARE(Csv::DetectEncoding(dir / "t.csv") == Csv::Encoding::Utf8, utf8);
  }

  void windows1252TableImports() {
    test::TempDir dir;
    const std::string films = dir / "films/";
    QDir().mkpath(QString::fromStdString(films));
    test::WriteFile(dir / "t.csv",
                    "Titre;Ann\xE9"
                    "e\r\nAm\xE9lie \x80;2001\r\n");
    const Imported done = Import(films, dir / "t.csv", Conflict::Skip);
    QCOMPARE(done.report.added, 1);
    QCOMPARE(test::ReadFile(films + "am\xC3\xA9lie_\xE2\x82\xAC.film"),
             test::CardText(Card::Lines{"Am\xE9lie \x80", "", "2001", "", "", "", "", ""}));
  }

  void roundTripGivesIdenticalCards() {
    test::TempDir dir;
    const std::string films = dir / "films/";
    const std::string copy = dir / "copy/";
    QDir().mkpath(QString::fromStdString(films));
    QDir().mkpath(QString::fromStdString(copy));
    // Every byte a card line can hold (not CR, which ends a line, nor 26,
    // which ends the text), a lone LF among them.
    std::string every;
    for (int b = 0; b < 256; ++b) {
      if (b != '\r' && b != 26) {
        every += static_cast<char>(b);
      }
    }
    const std::vector<Card::Lines> cards = {
        {"Alien", "Ridley Scott", "1979", "USA", "SF", "117 min", "Sigourney Weaver;Tom Skerritt",
         "Un cargo;\"spatial\"\nrépond."},
        {"Toutes les lettres", every, every, "", "", "", every, every},
        {"", "", "", "", "", "", "", ""},  // an empty title: kept as a card all the same
        {"Am\xE9lie", "", "", "", "", "", ";", "\n"},
    };
    const std::vector<std::string> names = {"Alien.FILM", "lettres.film", "vide.film",
                                            "amelie.film"};
    for (std::size_t i = 0; i < cards.size(); ++i) {
      Card::WriteCard(cards[i], films + names[i], false, films);
    }
    test::WriteFile(films + "Alien.jpg", Jpeg());

    Exchange::ExportCsv(films, dir / "t.csv", false, test::ByteOrder);
    const std::string table = test::ReadFile(dir / "t.csv");
    QVERIFY(table.rfind("\xEF\xBB\xBFTitre;R\xC3\xA9"
                        "alisateur;",
                        0) == 0);
    const Imported done = Import(copy, dir / "t.csv", Conflict::Skip);
    QCOMPARE(done.report.refused, 1);  // the empty title
    QCOMPARE(done.report.added, 3);
    for (std::size_t i = 0; i < cards.size(); ++i) {
      if (cards[i][0].empty()) {
        continue;
      }
      QCOMPARE(test::ReadFile(copy + names[i]), test::ReadFile(films + names[i]));
    }
    QCOMPARE(test::ReadFile(copy + "Alien.jpg"), test::ReadFile(films + "Alien.jpg"));
    QVERIFY(Leftovers(copy).empty());
  }

  void conflicts_data() {
    QTest::addColumn<int>("conflict");
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("replaced");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<QStringList>("alienCards");  // the cards titled Alien afterwards
    QTest::newRow("skip") << int(Conflict::Skip) << 1 << 0 << 2 << QStringList{"alien.film"};
    QTest::newRow("another card") << int(Conflict::AddAnother) << 3 << 0 << 0
                                  << QStringList{"alien.film", "alien_2.film", "alien_3.film"};
    QTest::newRow("replace") << int(Conflict::Replace) << 1 << 2 << 0 << QStringList{"alien.film"};
  }
  void conflicts() {
    QFETCH(int, conflict);
    QFETCH(int, added);
    QFETCH(int, replaced);
    QFETCH(int, skipped);
    QFETCH(QStringList, alienCards);
    test::TempDir dir;
    const std::string films = dir / "films/";
    QDir().mkpath(QString::fromStdString(films));
    Card::WriteCard({"Alien", "old", "", "", "", "", "", ""}, films + "alien.film", false, films);
    // Alien twice (once already there, once repeated in the file), one new film.
    test::WriteFile(dir / "t.csv",
                    "Titre;Réalisateur\r\nAlien;new\r\nŁódź;Wajda\r\nAlien;newer\r\n");
    const Imported done = Import(films, dir / "t.csv", static_cast<Conflict>(conflict));
    QCOMPARE(done.preview.toAdd, 1);
    QCOMPARE(done.preview.existing.count, 2);
    QVERIFY(AnyContains(done.preview.replaced.items, "ligne 3 : Ł → L"));
    QCOMPARE(done.report.added, added);
    QCOMPARE(done.report.replaced, replaced);
    QCOMPARE(done.report.skipped, skipped);
    QCOMPARE(done.report.refused, 0);
    QStringList alien;
    for (const auto& name : test::Names(films)) {
      if (Card::ReadCard(films + name)[0] == "Alien") {
        alien << QString::fromStdString(name);
      }
    }
    QCOMPARE(alien, alienCards);
    QCOMPARE(Card::ReadCard(films + "l\xC3\xB3"
                                    "dz.film")[0],
             Cp("Lódz"));
    if (conflict == int(Conflict::Replace)) {
      QCOMPARE(Card::ReadCard(films + "alien.film")[1], std::string("newer"));
    }
  }

  void hostileRowsAreSkippedAlone() {
    test::TempDir dir;
    const std::string films = dir / "films/";
    QDir().mkpath(QString::fromStdString(films));
    test::WriteFile(dir / "notes.png", "not a picture at all");
    test::WriteFile(dir / "real.png", Png());
    test::WriteFile(dir / "t.csv",
                    "Titre;Fichier;Affiche\r\n"
                    "Bon;;\r\n"                                   // 2
                    "Cassé\";;\r\n"                               // 3: stray quote
                    "Évadé;../evil.film;\r\n"                     // 4: leaves the folder
                    "Caché;sub/x.film;\r\n"                       // 5
                    "東京物語;;\r\n"                              // 6: no storable form
                    "Pas une image;;notes.png\r\n"                // 7
                    "En PNG;;real.png\r\n"                        // 8
                    "Lointain;;http://example.invalid/a.jpg\r\n"  // 9
                    "Dernier;;\r\n");
    const Imported done = Import(films, dir / "t.csv", Conflict::Skip);
    const auto& messages = done.report.messages.items;
    QCOMPARE(done.report.added, 5);
    QCOMPARE(done.report.refused, 4);
    QVERIFY(AnyContains(messages, "ligne 3 : guillemet"));
    QVERIFY(AnyContains(messages, "ligne 4 : le nom de fichier « ../evil.film » sort"));
    QVERIFY(AnyContains(messages, "ligne 5 : le nom de fichier"));
    QVERIFY(AnyContains(messages, "ligne 6 : Titre : caractères sans équivalent"));
    QVERIFY(AnyContains(messages, "ligne 7 : l'affiche"));
    QVERIFY(AnyContains(messages,
                        "ligne 9 : l'affiche « http://example.invalid/a.jpg » est une "
                        "adresse extérieure"));
    QVERIFY(!test::Exists(dir / "evil.film"));
    QVERIFY(test::Exists(films + "dernier.film"));
    QVERIFY(!test::Exists(films + "pas_une_image.jpg"));
    // The PNG became a JPEG.
    const std::string converted = test::ReadFile(films + "en_png.jpg");
    QVERIFY(converted.rfind("\xFF\xD8\xFF", 0) == 0);
    QVERIFY(Leftovers(films).empty());
  }

  void gcstarCollection() {
    test::TempDir dir;
    const std::string films = dir / "films/";
    QDir().mkpath(QString::fromStdString(films));
    test::WriteFile(dir / "cover.jpg", Jpeg());
    test::WriteFile(dir / "c.gcs", R"(<?xml version="1.0" encoding="UTF-8"?>
<collection type="GCfilms" items="2" version="1.7.0">
 <information><maxId>2</maxId></information>
 <item id="1" title="Le Décalogue &amp; &lt;autres&gt;" date="12/05/1989" time="572 min"
       director="Krzysztof Kieślowski" country="Pologne" image="cover.jpg">
  <synopsis>Dix films.
Sur dix commandements.</synopsis>
  <actors><line><col>Artur Barciś</col><col>l'homme</col></line>
          <line><col>Krystyna Janda</col><col></col></line></actors>
  <genre><line><col>Drame</col></line><line><col>Série</col></line></genre>
 </item>
 <item id="2" title="Sans rien"/>
</collection>
)");
    const Imported done = Import(films, dir / "c.gcs", Conflict::Skip);
    QCOMPARE(done.report.added, 2);
    const Card::Lines lines = Card::ReadCard(films +
                                             "le_d\xC3\xA9"
                                             "calogue_&__autres_.film");
    QCOMPARE(lines[0], Cp("Le Décalogue & <autres>"));
    QCOMPARE(lines[1], std::string("Krzysztof Kieslowski"));
    QCOMPARE(lines[2], std::string("1989"));
    QCOMPARE(lines[3], std::string("Pologne"));
    QCOMPARE(lines[4], Cp("Drame, Série"));
    QCOMPARE(lines[5], std::string("572 min"));
    QCOMPARE(lines[6], std::string("Artur Barcis;Krystyna Janda"));
    QCOMPARE(lines[7], std::string("Dix films.\nSur dix commandements."));
    QCOMPARE(test::ReadFile(films + "le_d\xC3\xA9"
                                    "calogue_&__autres_.jpg"),
             test::ReadFile(dir / "cover.jpg"));
  }

  void brokenXmlKeepsWhatCameBefore() {
    test::TempDir dir;
    const std::string films = dir / "films/";
    QDir().mkpath(QString::fromStdString(films));
    test::WriteFile(dir / "c.gcs",
                    "<?xml version=\"1.0\"?>\n<collection>\n<item title=\"Avant\"/>\n"
                    "<item title=\"Cassé\">\n<synopsis>x</synop>\n</item>\n"
                    "<item title=\"Après\"/>\n</collection>\n");
    const Imported done = Import(films, dir / "c.gcs", Conflict::Skip);
    QCOMPARE(done.report.added, 1);
    QCOMPARE(done.report.refused, 1);
    QVERIFY(AnyContains(done.report.messages.items, "XML mal formé à la ligne 5"));
    QVERIFY(test::Exists(films + "avant.film"));
  }

  void tellicoCollection() {
    test::TempDir dir;
    const std::string films = dir / "films/";
    QDir().mkpath(QString::fromStdString(films));
    const std::string cover = Jpeg();
    test::WriteFile(dir / "c.tc", MakeZip({
                                      {"tellico.xml", TellicoXml(R"(<entry id="1">
 <title>Stalker</title><year>1979</year><running-time>161</running-time>
 <directors><director>Andreï Tarkovski</director></directors>
 <nationalitys><nationality>URSS</nationality></nationalitys>
 <genres><genre>Science-fiction</genre><genre>Drame</genre></genres>
 <casts><cast><column>Alexandre Kaïdanovski</column><column>le stalker</column></cast>
        <cast><column>Anatoli Solonitsyne</column><column>l'écrivain</column></cast></casts>
 <plot>La Zone.</plot><cover>abc.jpeg</cover><comments>ignoré</comments>
</entry>
<entry id="2"><title>Sans image</title><cover>../../etc/passwd</cover></entry>
)")},
                                      {"images/abc.jpeg", cover},
                                      {"../evil.txt", "x"},
                                      {"/etc/evil", "x"},
                                  }));
    const QStringList tempsBefore =
        QDir(QDir::tempPath())
            .entryList({"ombrelune-tellico-*", "ombrelune-import-*"}, QDir::AllEntries);
    const Imported done = Import(films, dir / "c.tc", Conflict::Skip);
    QCOMPARE(done.report.added, 2);
    QCOMPARE(done.report.refused, 2);  // the two entries leaving the archive
    QVERIFY(AnyContains(done.report.messages.items, "entrée « ../evil.txt » : chemin hors"));
    QVERIFY(AnyContains(done.report.messages.items, "entrée « /etc/evil » : chemin hors"));
    QVERIFY(
        AnyContains(done.report.messages.items, "film 2 : l'affiche « ../../etc/passwd » sort"));
    const Card::Lines lines = Card::ReadCard(films + "stalker.film");
    QCOMPARE(lines, (Card::Lines{"Stalker", Cp("Andreï Tarkovski"), "1979", "URSS",
                                 "Science-fiction, Drame", "161",
                                 Cp("Alexandre Kaïdanovski;Anatoli Solonitsyne"), "La Zone."}));
    QCOMPARE(test::ReadFile(films + "stalker.jpg"), cover);
    QVERIFY(!test::Exists(dir / "evil.txt"));
    QVERIFY(Leftovers(films).empty());
    QCOMPARE(QDir(QDir::tempPath())
                 .entryList({"ombrelune-tellico-*", "ombrelune-import-*"}, QDir::AllEntries),
             tempsBefore);
  }

  void zipBombsAreStoppedWhileInflating_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("claimed");  // what the headers say
    QTest::addColumn<QString>("error");
    QTest::newRow("headers tell the truth") << "big" << 0 << "plus de 1 Mo, ignorée";
    QTest::newRow("headers lie") << "big" << 1000 << "plus de 1 Mo une fois décompressée";
  }
  void zipBombsAreStoppedWhileInflating() {
    QFETCH(QString, entry);
    QFETCH(int, claimed);
    QFETCH(QString, error);
    test::TempDir dir;
    test::WriteFile(dir / "b.zip", MakeZip({{"small", "hello"},
                                            {entry.toStdString(), std::string(3 << 20, '\0'),
                                             static_cast<std::uint32_t>(claimed)}}));
    Zip::Reader zip(dir / "b.zip", Zip::Limits{1 << 20, 4ull << 20});
    zip.Extract("small", dir / "small");
    QCOMPARE(test::ReadFile(dir / "small"), std::string("hello"));
    QString said;
    try {
      zip.Extract("big", dir / "big");
    } catch (const Zip::Error& e) {
      said = QString::fromStdString(e.what());
    }
    for (const auto& refused : zip.Refused()) {
      said += QString::fromStdString(refused);
    }
    QVERIFY2(said.contains(error), qPrintable(said));
    QVERIFY(!test::Exists(dir / "big"));
  }

  void zipOverTheWholeLimitIsRefused() {
    test::TempDir dir;
    // Three entries of 1 MB each, 2.5 MB allowed in all.
    const std::string mb(1 << 20, 'a');
    test::WriteFile(dir / "b.zip", MakeZip({{"1", mb}, {"2", mb}, {"3", mb}}));
    QVERIFY_THROWS_EXCEPTION(Zip::Error,
                             Zip::Reader(dir / "b.zip", Zip::Limits{2 << 20, 5ull << 19}));
    // Headers that understate: stopped while inflating.
    test::WriteFile(dir / "c.zip", MakeZip({{"1", mb, 10}, {"2", mb, 10}, {"3", mb, 10}}));
    Zip::Reader zip(dir / "c.zip", Zip::Limits{2 << 20, 5ull << 19});
    zip.Extract("1", dir / "1");
    zip.Extract("2", dir / "2");
    QVERIFY_THROWS_EXCEPTION(Zip::Error, zip.Extract("3", dir / "3"));
    QVERIFY(!test::Exists(dir / "3"));
  }

  void zipNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "tellico.xml" << true;
    QTest::newRow("folder") << "images/a.jpeg" << true;
    QTest::newRow("dots inside a name") << "images/a..b.jpeg" << true;
    QTest::newRow("parent") << "../a" << false;
    QTest::newRow("parent inside") << "images/../../a" << false;
    QTest::newRow("parent at the end") << "images/.." << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("backslash") << "..\\a" << false;
    QTest::newRow("drive") << "C:/a" << false;
  }
  void zipNames() {
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(Zip::SafeName(name.toStdString()), safe);
  }

  void cancelLeavesWholeCardsAndNoTemporaryFile() {
    test::TempDir dir;
    const std::string films = dir / "films/";
    QDir().mkpath(QString::fromStdString(films));
    test::WriteFile(dir / "poster.png", Png());
    std::string table = "Titre;Résumé;Affiche\r\n";
    for (int i = 0; i < 3000; ++i) {
      table += "Film " + std::to_string(i) + ";\"ligne\nsuite\";" +
               (i % 10 == 0 ? "poster.png" : "") + "\r\n";
    }
    test::WriteFile(dir / "t.csv", table);
    const QStringList tempsBefore =
        QDir(QDir::tempPath())
            .entryList({"ombrelune-tellico-*", "ombrelune-import-*"}, QDir::AllEntries);

    Catalogue catalogue;
    catalogue.SetFilmPath(films);
    catalogue.Load();
    Exchange::Importer importer(catalogue, Exchange::OpenAny(dir / "t.csv"));
    importer.Start(Conflict::Skip);
    const Exchange::Report& report = importer.GetReport();
    // The deadline is heard before every card, so that a cancel is heard
    // quickly: a slice already late writes nothing, and one that ends a
    // microsecond after it starts writes at most one card.
    QVERIFY(!importer.Write(Exchange::Importer::Clock::now()));
    QCOMPARE(report.added, 0);
    while (report.added < 5) {
      const int before = report.added;
      QVERIFY(!importer.Write(Exchange::Importer::Clock::now() + std::chrono::microseconds(1)));
      QVERIFY2(report.added - before <= 1, qPrintable(QString::number(report.added - before)));
    }
    importer.Cancel();
    QVERIFY(report.cancelled);
    QVERIFY(report.added > 0);
    QVERIFY(report.added < 3000);

    int cards = 0;
    for (const auto& name : test::Names(films)) {
      if (name.size() > 5 && name.compare(name.size() - 5, 5, ".film") == 0) {
        ++cards;
        const Card::Lines lines = Card::ReadCard(films + name);
        QCOMPARE(test::ReadFile(films + name), test::CardText(lines));
        QCOMPARE(lines[7], std::string("ligne\nsuite"));
      }
    }
    QCOMPARE(cards, report.added);
    QCOMPARE(catalogue.FilmCount(), report.added);
    QVERIFY(Leftovers(films).empty());
    QCOMPARE(QDir(QDir::tempPath())
                 .entryList({"ombrelune-tellico-*", "ombrelune-import-*"}, QDir::AllEntries),
             tempsBefore);
  }

  void exportsNeverWriteInTheFilmDirectoryNorOverwriteUnasked() {
    test::TempDir dir;
    const std::string films = dir / "films/";
    QDir().mkpath(QString::fromStdString(films + "sub"));
    Card::WriteCard({"Alien", "", "", "", "", "", "", ""}, films + "alien.film", false, films);
    const auto names = test::Names(films);
    for (const std::string& target :
         {films + "t.csv", films + "sub/t.csv", films + "sub", dir / "films/../films/x.csv"}) {
      QVERIFY_THROWS_EXCEPTION(Exchange::ExportError,
                               Exchange::ExportCsv(films, target, true, test::ByteOrder));
      QVERIFY_THROWS_EXCEPTION(Exchange::ExportError,
                               Exchange::ExportWeb(films, target, true, test::ByteOrder));
    }
    QCOMPARE(test::Names(films), names);

    test::WriteFile(dir / "t.csv", "mine");
    QVERIFY_THROWS_EXCEPTION(Exchange::ExportError,
                             Exchange::ExportCsv(films, dir / "t.csv", false, test::ByteOrder));
    QCOMPARE(test::ReadFile(dir / "t.csv"), std::string("mine"));
    QCOMPARE(Exchange::ExportCsv(films, dir / "t.csv", true, test::ByteOrder).cards, 1);
    QVERIFY(test::ReadFile(dir / "t.csv") != "mine");

    // A folder of other files is never replaced, even when told to.
    QDir().mkpath(QString::fromStdString(dir / "web"));
    test::WriteFile(dir / "web/mine.txt", "mine");
    QVERIFY_THROWS_EXCEPTION(Exchange::ExportError,
                             Exchange::ExportWeb(films, dir / "web", true, test::ByteOrder));
    QVERIFY(test::Exists(dir / "web/mine.txt"));
    QVERIFY(QFile::remove(QString::fromStdString(dir / "web/mine.txt")));
    QCOMPARE(Exchange::ExportWeb(films, dir / "web", true, test::ByteOrder).cards, 1);
    // An earlier catalogue: replaced only when told to.
    test::WriteFile(dir / "web/films/old.html", "old");
    QVERIFY_THROWS_EXCEPTION(Exchange::ExportError,
                             Exchange::ExportWeb(films, dir / "web", false, test::ByteOrder));
    QVERIFY(test::Exists(dir / "web/films/old.html"));
    QCOMPARE(Exchange::ExportWeb(films, dir / "web", true, test::ByteOrder).cards, 1);
    QVERIFY(!test::Exists(dir / "web/films/old.html"));
    // Nothing was left beside the exports.
    QCOMPARE(test::Names(dir.path()), (std::set<std::string>{"films", "t.csv", "web"}));
  }

  void webCatalogueIsSelfContainedAndEscaped() {
    test::TempDir dir;
    const std::string films = dir / "films/";
    QDir().mkpath(QString::fromStdString(films));
    Card::WriteCard({Cp("<b>Tom & \"Jerry\"</b> l'été"), "Hanna", "1940", "", "", "", "Un;Deux",
                     "Ligne 1\nLigne 2"},
                    films + "tom.film", false, films);
    Card::WriteCard({"Sans affiche", "", "", "", "", "", "", ""}, films + "sans.film", false,
                    films);
    test::WriteFile(films + "tom.jpg", Jpeg(400, 600));
    const Exchange::Exported exported =
        Exchange::ExportWeb(films, dir / "web", false, test::ByteOrder);
    QCOMPARE(exported.cards, 2);
    QCOMPARE(exported.problems.count, 0);

    const std::string index = test::ReadFile(dir / "web/index.html");
    QVERIFY(index.find("&lt;b&gt;Tom &amp; &quot;Jerry&quot;&lt;/b&gt; l&#39;\xC3\xA9t\xC3\xA9") !=
            std::string::npos);
    QVERIFY(index.find("<b>Tom") == std::string::npos);
    QVERIFY(index.find("id=\"filtre\"") != std::string::npos);
    QVERIFY(index.find("<script>") != std::string::npos);
    // No outside address anywhere.
    QDirIterator it(QString::fromStdString(dir / "web"), QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
      const std::string text = test::ReadFile(it.next().toStdString());
      QVERIFY2(text.find("http") == std::string::npos, qPrintable(it.filePath()));
      QVERIFY2(text.find("//") == std::string::npos || it.filePath().endsWith(".jpg"),
               qPrintable(it.filePath()));
      ++files;
    }
    QCOMPARE(files, 1 + 2 + 2);  // index, two pages, one poster twice
    const QImage thumb(QString::fromStdString(dir / "web/vignettes/f000002.jpg"));
    QVERIFY(!thumb.isNull());
    QVERIFY(thumb.width() <= 90 && thumb.height() <= 135);
    QCOMPARE(test::ReadFile(dir / "web/affiches/f000002.jpg"), test::ReadFile(films + "tom.jpg"));
    const std::string page = test::ReadFile(dir / "web/films/f000002.html");
    QVERIFY(page.find("Ligne 1<br>\nLigne 2") != std::string::npos);
    QVERIFY(page.find("Un<br>Deux") != std::string::npos);
  }
};

QTEST_GUILESS_MAIN(TestExchange)
#include "tst_exchange.moc"
