// Tellico and GCstar collections as those programs write them, and the zip
// reader under them: every form a field takes, files Tellico itself wrote
// (tests/fixtures/tellico), collections of other things refused, posters
// kept inside the collection's folder, ZIP64, ambiguous archives and bombs;
// no file of an open collection named in TMPDIR.

#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cards/file/card.h"
#include "cards/text/ansi.h"
#include "catalogue/catalogue.h"
#include "exchange/collection_files.h"
#include "exchange/import.h"
#include "exchange/sources.h"
#include "exchange/zip_reader.h"
#include "tests/support/files.h"
#include "tests/support/full_disk.h"
#include "tests/support/zip_files.h"

namespace {

using test::MakeZip;
using test::ZipEntry;

const std::string kFixtures = OMBRELUNE_FIXTURES "/tellico/";

std::string Cp(const std::string& utf8) {
  std::string out;
  Ansi::FromUtf8(utf8, out);
  return out;
}

// A JPEG's first bytes are enough for the import, which copies it whole.
// A real one: the import reads a poster's size before it takes it.
const std::string& Jpeg() {
  static const std::string bytes = [] {
    QImage image(8, 12, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return jpeg.toStdString();
  }();
  return bytes;
}

std::string TellicoXml(const std::string& entries, const std::string& type = "3") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<tellico xmlns=\"http://periapsis.org/tellico/\" syntaxVersion=\"11\">\n"
         "<collection title=\"Films\" type=\"" +
         type + "\">\n" + entries + "</collection>\n</tellico>\n";
}

struct Read {
  std::vector<Exchange::Film> films;
  std::vector<std::string> problems;
};

Read ReadAll(Exchange::Source& source) {
  Read read;
  Exchange::Film film;
  std::string problem;
  for (;;) {
    const auto got = source.Next(film, problem);
    if (got == Exchange::Source::Read::End) {
      return read;
    }
    if (got == Exchange::Source::Read::Film) {
      read.films.push_back(film);
    } else {
      read.problems.push_back(problem);
    }
  }
}

struct Imported {
  Exchange::Preview preview;
  Exchange::Report report;
};

Imported Import(const std::string& films, const std::string& file) {
  Catalogue catalogue;
  catalogue.SetFilmPath(films);
  catalogue.Load();
  Exchange::Importer importer(catalogue, Exchange::OpenAny(file));
  const auto never = Exchange::Importer::Clock::time_point::max();
  importer.Scan(never);
  importer.Start(Exchange::Conflict::Skip);
  importer.Write(never);
  return {importer.GetPreview(), importer.GetReport()};
}

bool AnyContains(const std::vector<std::string>& items, const std::string& part) {
  return std::any_of(items.begin(), items.end(),
                     [&](const std::string& item) { return item.find(part) != std::string::npos; });
}

std::string Joined(const std::vector<std::string>& items) {
  std::string joined;
  for (const auto& item : items) {
    joined += item + "\n";
  }
  return joined;
}

void CopyTree(const QString& from, const QString& to) {
  QDir().mkpath(to);
  for (const QString& name : QDir(from).entryList(QDir::Files)) {
    QVERIFY(QFile::copy(from + "/" + name, to + "/" + name));
  }
}

std::string Thrown(const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

}  // namespace

class TestCollections : public QObject {
  Q_OBJECT

 private slots:
  // Each field alone or as a list, as Tellico writes it by the field's
  // "allows several values" flag; the card keeps the first year, duration,
  // title and summary, and every director, country, genre and actor.
  void tellicoFieldForms_data() {
    QTest::addColumn<QString>("fields");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("expected");
    const int year = Exchange::kYear, director = Exchange::kDirector,
              nationality = Exchange::kNationality, type = Exchange::kType,
              actors = Exchange::kActors, duration = Exchange::kDuration,
              summary = Exchange::kSummary, title = Exchange::kTitle;
    QTest::newRow("one year") << "<year>1979</year>" << year << "1979";
    QTest::newRow("years, several")
        << "<years><year>1979</year><year>1980</year></years>" << year << "1979";
    QTest::newRow("years, one") << "<years>\n <year>1996</year>\n</years>" << year << "1996";
    QTest::newRow("an empty year first")
        << "<years><year></year><year>1996</year></years>" << year << "1996";
    QTest::newRow("the entry's dates are no year")
        << "<cdate calendar=\"gregorian\"><year>2027</year><month>01</month></cdate>"
           "<mdate><year>2027</year></mdate>"
        << year << "";
    QTest::newRow("one director") << "<director>Jean Vigo</director>" << director << "Jean Vigo";
    QTest::newRow("directors")
        << "<directors><director>Joel Coen</director><director>Ethan Coen</director></directors>"
        << director << "Joel Coen, Ethan Coen";
    QTest::newRow("nationalitys, as Tellico spells it")
        << "<nationalitys><nationality>USA</nationality><nationality>Royaume-Uni</nationality>"
           "</nationalitys>"
        << nationality << "USA, Royaume-Uni";
    QTest::newRow("nationalities") << "<nationalities><nationality>France</nationality>"
                                      "</nationalities>"
                                   << nationality << "France";
    QTest::newRow("one nationality")
        << "<nationality>Italie</nationality>" << nationality << "Italie";
    QTest::newRow("genres") << "<genres><genre>Drame</genre><genre>Guerre</genre></genres>" << type
                            << "Drame, Guerre";
    QTest::newRow("one genre") << "<genre>Comédie</genre>" << type << "Comédie";
    QTest::newRow("cast, rows of columns")
        << "<casts><cast><column>Jean Gabin</column><column>Maréchal</column></cast>\n"
           "<cast><column>Pierre Fresnay</column><column>Boeldieu</column></cast></casts>"
        << actors << "Jean Gabin;Pierre Fresnay";
    QTest::newRow("cast, one row") << "<cast><column>Dita Parlo</column><column>Elsa</column>"
                                      "</cast>"
                                   << actors << "Dita Parlo";
    QTest::newRow("cast, a row without role")
        << "<casts><cast><column>Carette</column></cast></casts>" << actors << "Carette";
    QTest::newRow("cast, plain values")
        << "<casts><cast>Julien Carette</cast></casts>" << actors << "Julien Carette";
    QTest::newRow("running times") << "<running-times><running-time>114</running-time>"
                                      "<running-time>120</running-time></running-times>"
                                   << duration << "114 min";
    QTest::newRow("one running time")
        << "<running-time>114</running-time>" << duration << "114 min";
    QTest::newRow("plot") << "<plot>Deux officiers &amp; un évadé.</plot>" << summary
                          << "Deux officiers & un évadé.";
    QTest::newRow("titles, several") << "<titles><title>La Grande Illusion</title>"
                                        "<title>Grand Illusion</title></titles>"
                                     << title << "La Grande Illusion";
    QTest::newRow("unknown fields and lists skipped whole")
        << "<producers><producer><title>x</title></producer></producers>"
           "<comments><title>y</title></comments><title>Vrai</title>"
        << title << "Vrai";
  }
  void tellicoFieldForms() {
    QFETCH(QString, fields);
    QFETCH(int, line);
    QFETCH(QString, expected);
    test::TempDir dir;
    test::WriteFile(dir / "c.xml", TellicoXml("<entry id=\"1\">" + fields.toStdString() +
                                              "</entry>\n<entry id=\"2\"><title>Après</title>"
                                              "</entry>\n"));
    const auto source = Exchange::OpenAny(dir / "c.xml");
    const Read read = ReadAll(*source);
    QVERIFY2(read.problems.empty(), Joined(read.problems).c_str());
    QCOMPARE(read.films.size(), 2u);
    QCOMPARE(QString::fromStdString(read.films[0].lines[line]), expected);
    // Nothing of the first entry runs into the next.
    QCOMPARE(read.films[1].lines[Exchange::kTitle], std::string("Après"));
  }

  // Files Tellico 3.4.6 wrote (tests/support/outside-files/make-tellico-files):
  // a zip with its images, the same exported as plain XML with and without
  // them, a zip whose images lie in NAME_files/ beside it, and the plain XML
  // as a .tc beside that NAME_files/.
  void tellicoFilesAsWritten_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("beside");  // NAME_files folder copied beside it, or ""
    QTest::addColumn<QString>("as");      // the name it is imported under
    QTest::addColumn<QString>("stalkerYear");
    QTest::addColumn<int>("posters");
    QTest::newRow("zip, one year each") << "movies-single.tc"
                                        << ""
                                        << "films.tc"
                                        << "1979" << 2;
    QTest::newRow("zip, several years") << "movies-years.tc"
                                        << ""
                                        << "films.tc"
                                        << "1979" << 2;
    QTest::newRow("zip, images beside it") << "movies-beside.tc"
                                           << "movies-beside_files"
                                           << "mes films.tc"
                                           << "1979" << 2;
    QTest::newRow("plain XML export with its images") << "movies-embedded.xml"
                                                      << ""
                                                      << "films.xml"
                                                      << "1979" << 2;
    QTest::newRow("plain XML export") << "movies-years.xml"
                                      << ""
                                      << "films.xml"
                                      << "1979" << 0;
    QTest::newRow("plain XML .tc, images beside it") << "movies-years.xml"
                                                     << "movies-beside_files"
                                                     << "films.tc"
                                                     << "1979" << 2;
    QTest::newRow("ZIP64 by Python") << "zip64-python.tc"
                                     << ""
                                     << "films.tc"
                                     << "1979" << 2;
    QTest::newRow("ZIP64 by Info-ZIP") << "zip64-infozip.tc"
                                       << ""
                                       << "films.tc"
                                       << "1979" << 2;
  }
  void tellicoFilesAsWritten() {
    QFETCH(QString, fixture);
    QFETCH(QString, beside);
    QFETCH(QString, as);
    QFETCH(QString, stalkerYear);
    QFETCH(int, posters);
    test::TempDir dir;
    const std::string films = dir / "films/";
    QDir().mkpath(QString::fromStdString(films));
    const QString file = QString::fromStdString(dir.path()) + as;
    QVERIFY(QFile::copy(QString::fromStdString(kFixtures) + fixture, file));
    if (!beside.isEmpty()) {
      CopyTree(QString::fromStdString(kFixtures) + beside,
               file.left(file.lastIndexOf('.')) + "_files");
    }
    const Imported done = Import(films, file.toStdString());
    QVERIFY2(done.report.refused == 0, Joined(done.report.messages.items).c_str());
    QCOMPARE(done.report.added, 3);
    const Card::Lines stalker = Card::ReadCard(films + "stalker.film");
    QCOMPARE(stalker, (Card::Lines{"Stalker", Cp("Andreï Tarkovski"), stalkerYear.toStdString(),
                                   "URSS", "Science-fiction, Drame", "161 min",
                                   Cp("Alexandre Kaïdanovski;Anatoli Solonitsyne"),
                                   Cp("La Zone & ses pièges.")}));
    const Card::Lines fargo = Card::ReadCard(films + "fargo.film");
    QCOMPARE(fargo[1], std::string("Joel Coen, Ethan Coen"));
    QCOMPARE(fargo[2], std::string("1996"));
    QCOMPARE(fargo[3], std::string("USA, Royaume-Uni"));
    const int copied =
        int(test::Exists(films + "stalker.jpg")) + int(test::Exists(films + "fargo.jpg"));
    QVERIFY2(copied == posters, Joined(done.report.messages.items).c_str());
    if (posters > 0) {
      QCOMPARE(test::ReadFile(films + "stalker.jpg").substr(0, 3), std::string("\xFF\xD8\xFF"));
    } else {
      QVERIFY(AnyContains(done.report.messages.items,
                          "film 1 : l'affiche « cover1.jpeg » est introuvable"));
    }
  }

  // Pictures the XML holds are its own, whatever their names; a list of
  // them without their bytes (a zip's tellico.xml) takes nothing.
  void picturesInTheXml() {
    test::TempDir dir;
    const std::string films = dir / "films/";
    QDir().mkpath(QString::fromStdString(films));
    QDir().mkpath(QString::fromStdString(dir / "coll"));
    test::WriteFile(dir / "secret.jpg", "\xFF\xD8\xFF secret");
    const std::string base64 = QByteArray::fromStdString(Jpeg()).toBase64().toStdString();
    test::WriteFile(dir / "coll/c.xml",
                    TellicoXml("<entry><title>Un</title><cover>../../secret.jpg</cover></entry>"
                               "<entry><title>Deux</title><cover>deux.jpeg</cover></entry>"
                               "<entry><title>Trois</title><cover>../secret.jpg</cover></entry>"
                               "<images><image id=\"../../secret.jpg\" format=\"JPEG\">\n" +
                               base64.substr(0, 10) + "\n" + base64.substr(10) +
                               "</image><image id=\"deux.jpeg\" format=\"JPEG\"/>"
                               "<image id=\"../secret.jpg\"></image></images>"));
    const Imported done = Import(films, dir / "coll/c.xml");
    QCOMPARE(done.report.added, 3);
    QCOMPARE(test::ReadFile(films + "un.jpg"), Jpeg());
    QVERIFY(!test::Exists(films + "deux.jpg"));
    QVERIFY(!test::Exists(films + "trois.jpg"));
    QVERIFY(AnyContains(done.report.messages.items,
                        "film 2 : l'affiche « deux.jpeg » est introuvable"));
    QVERIFY(AnyContains(done.report.messages.items,
                        "film 3 : l'affiche « ../secret.jpg » sort du dossier de la collection"));
  }

  // The kit's collection of eight films in each form Tellico writes it: each
  // film's fields, the first of its years, its poster when the collection
  // holds it.
  void filesTheKitsScriptMade_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("posters");
    QTest::newRow("zip") << "films.tc" << true;
    QTest::newRow("plain XML .tc, images beside it") << "films-dossier.tc" << true;
    QTest::newRow("zip, images beside it") << "films-dossier-zip.tc" << true;
    QTest::newRow("XML export") << "films.xml" << false;
    QTest::newRow("GCstar export") << "films.gcs" << false;
  }
  void filesTheKitsScriptMade() {
    QFETCH(QString, fixture);
    QFETCH(bool, posters);
    test::TempDir dir;
    const std::string films = dir / "films/";
    QDir().mkpath(QString::fromStdString(films));
    const QString file = QString::fromStdString(dir.path()) + fixture;
    const QString fixtures = QString::fromStdString(kFixtures);
    QVERIFY(QFile::copy(fixtures + fixture, file));
    const QString beside = fixture.left(fixture.lastIndexOf('.')) + "_files";
    if (QDir(fixtures + beside).exists()) {
      CopyTree(fixtures + beside, QString::fromStdString(dir.path()) + beside);
    }
    const Imported done = Import(films, file.toStdString());
    std::map<std::string, std::pair<Card::Lines, bool>> byTitle;  // lines, poster
    for (const auto& name : test::Names(films)) {
      if (name.size() > 5 && name.compare(name.size() - 5, 5, ".film") == 0) {
        byTitle[Ansi::ToUtf8(Card::ReadCard(films + name)[0])] = {
            Card::ReadCard(films + name),
            test::Exists(films + name.substr(0, name.size() - 5) + ".jpg")};
      }
    }
    QVERIFY2(byTitle.count("La Guerre des étoiles") == 1,
             Joined(done.report.messages.items).c_str());
    const auto& [stars, starsPoster] = byTitle["La Guerre des étoiles"];
    QCOMPARE(stars[Exchange::kYear], std::string("1977"));
    QCOMPARE(stars[Exchange::kDirector], std::string("George Lucas"));
    QCOMPARE(starsPoster, posters);
    const auto& [amelie, ameliePoster] = byTitle["Le Fabuleux Destin d'Amélie Poulain"];
    QCOMPARE(amelie[Exchange::kActors].substr(0, 25), Cp("Audrey Tautou;Mathieu Kas"));
    QCOMPARE(ameliePoster, posters);
    const auto& noCountry = byTitle["No Country for Old Men"].first;
    QCOMPARE(noCountry[Exchange::kDirector], std::string("Joel Coen, Ethan Coen"));
    QCOMPARE(noCountry[Exchange::kYear], std::string("2007"));
    QCOMPARE(noCountry[Exchange::kActors].substr(0, 27),
             std::string("Tommy Lee Jones;Javier Bard"));
    // A film without a poster is said nothing about.
    QVERIFY(!AnyContains(done.report.messages.items, "film 2 : l'affiche"));
  }

  void otherCollectionsAreRefused_data() {
    QTest::addColumn<QString>("fixture");  // a file of tests/fixtures/tellico, or GCstar text
    QTest::addColumn<QString>("said");
    QTest::newRow("Tellico books") << "livres.tc"
                                   << "est une collection de livres de Tellico";
    QTest::newRow("Tellico music") << "disques.tc"
                                   << "est une collection de musique de Tellico";
    QTest::newRow("Tellico custom") << "custom.tc"
                                    << "est une collection personnalisée";
    QTest::newRow("Tellico wines")
        << "xml:" + QString::fromStdString(TellicoXml("<entry><title>Margaux</title></entry>", "7"))
        << "une collection de vins";
    QTest::newRow("Tellico without a type")
        << "xml:" + QString::fromStdString(TellicoXml("", "")) << "une collection sans type";
    QTest::newRow("not Tellico") << "xml:<?xml version=\"1.0\"?><html><entry/></html>"
                                 << "n'est pas une collection Tellico";
    QTest::newRow("GCstar books") << "gcs:<collection type=\"GCbooks\" items=\"1\">"
                                     "<item title=\"Candide\"/></collection>"
                                  << "est une collection de livres de GCstar";
    QTest::newRow("GCstar unknown kind") << "gcs:<collection type=\"GCcars\"></collection>"
                                         << "d'un autre genre (« GCcars »)";
    QTest::newRow("GCstar as .xml") << "xml:<collection type=\"GCmusics\"></collection>"
                                    << "est une collection de musique de GCstar";
  }
  void otherCollectionsAreRefused() {
    QFETCH(QString, fixture);
    QFETCH(QString, said);
    test::TempDir dir;
    std::string file;
    if (fixture.startsWith("xml:") || fixture.startsWith("gcs:")) {
      file = dir / ("c." + fixture.left(3).toStdString());
      test::WriteFile(file, fixture.mid(4).toStdString());
    } else {
      file = kFixtures + fixture.toStdString();
    }
    const std::string thrown = Thrown([&] { Exchange::OpenAny(file); });
    QVERIFY2(QString::fromStdString(thrown).contains(said), thrown.c_str());
    QVERIFY(thrown.find('\x1B') == std::string::npos);
  }

  // Tellico's GCstar export, as GCstar keeps it: pictures in GCstar's own
  // folder, named by absolute paths outside the collection's folder.
  void gcstarAsTellicoExportsIt() {
    test::TempDir dir;
    const std::string films = dir / "films/";
    QDir().mkpath(QString::fromStdString(films));
    QVERIFY(QFile::copy(QString::fromStdString(kFixtures + "movies-gcstar.gcs"),
                        QString::fromStdString(dir / "films.gcs")));
    const Imported done = Import(films, dir / "films.gcs");
    QCOMPARE(done.report.added, 3);
    QCOMPARE(
        Card::ReadCard(films + "stalker.film"),
        (Card::Lines{"Stalker", Cp("Andreï Tarkovski"), "1979", "URSS", "Science-fiction, Drame",
                     "161 min", Cp("Alexandre Kaïdanovski;Anatoli Solonitsyne"),
                     Cp("La Zone & ses pièges.")}));
    QCOMPARE(Card::ReadCard(films + "fargo.film")[1], std::string("Joel Coen, Ethan Coen"));
    QCOMPARE(Card::ReadCard(films + "fargo.film")[3], std::string("USA, Royaume-Uni"));
    QVERIFY(!test::Exists(films + "stalker.jpg"));
    // The folder is that of Tellico's home when it wrote the file.
    QVERIFY(AnyContains(done.report.messages.items, "film 1 : l'affiche « /"));
    QVERIFY(AnyContains(done.report.messages.items,
                        "/.local/share/gcstar/images/cover1.jpeg » sort du dossier de la "
                        "collection, la fiche est écrite sans elle"));
  }

  void gcstarActors_data() {
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QStringList>("actors");
    QTest::newRow("names and roles") << "Jean Gabin (Maréchal), Pierre Fresnay (Boeldieu)"
                                     << QStringList{"Jean Gabin", "Pierre Fresnay"};
    QTest::newRow("no roles") << "Dita Parlo, Carette" << QStringList{"Dita Parlo", "Carette"};
    QTest::newRow("a comma inside a role")
        << "Erich von Stroheim (von Rauffenstein, commandant), Dalio (Rosenthal)"
        << QStringList{"Erich von Stroheim", "Dalio"};
    QTest::newRow("brackets in a role") << "A (le (faux) roi); B" << QStringList{"A", "B"};
    QTest::newRow("empty parts") << " , A ,, " << QStringList{"A"};
    QTest::newRow("an unclosed role") << "A (roi, B" << QStringList{"A"};
    QTest::newRow("empty") << "" << QStringList{};
  }
  void gcstarActors() {
    QFETCH(QString, attribute);
    QFETCH(QStringList, actors);
    QStringList split;
    for (const auto& actor : Exchange::SplitGcstarActors(attribute.toStdString())) {
      split << QString::fromStdString(actor);
    }
    QCOMPARE(split, actors);
  }

  // GCstar 1.7's lists and the older attribute, through a whole import.
  void gcstarOlderActorsAttribute() {
    test::TempDir dir;
    const std::string films = dir / "films/";
    QDir().mkpath(QString::fromStdString(films));
    std::string many;
    for (int i = 0; i < 20; ++i) {
      many += (i ? ", " : "") + std::string("Acteur ") + std::to_string(i) + " (Rôle " +
              std::to_string(i) + ")";
    }
    test::WriteFile(dir / "c.gcs",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<collection type=\"GCfilms\" items=\"2\" version=\"1.5.0\">\n"
                    "<item id=\"1\" title=\"Ancien\" actors=\"" +
                        many +
                        "\"/>\n"
                        "<item id=\"2\" title=\"Texte\"><actors>Un (x), Deux</actors></item>\n"
                        "</collection>\n");
    const Imported done = Import(films, dir / "c.gcs");
    QCOMPARE(done.report.added, 2);
    const std::string actors = Card::ReadCard(films + "ancien.film")[Exchange::kActors];
    QVERIFY(actors.rfind("Acteur 0;Acteur 1;Acteur 2;", 0) == 0);
    QCOMPARE(std::count(actors.begin(), actors.end(), ';'), 19);
    QVERIFY(actors.find('(') == std::string::npos);
    QCOMPARE(Card::ReadCard(films + "texte.film")[Exchange::kActors], std::string("Un;Deux"));
  }

  // A collection is read from a file only: a FIFO would wait for a writer
  // for ever, a device would never end. A link to a file is read.
  void onlyFilesAreOpened_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");
    for (const char* suffix : {"csv", "tc", "gcs", "xml"}) {
      QTest::addRow("FIFO, .%s", suffix) << QString("fifo.") + suffix << "est un tube nommé";
      QTest::addRow("/dev/zero, .%s", suffix) << QString("zero.") + suffix << "est un périphérique";
      QTest::addRow("folder, .%s", suffix) << QString("folder.") + suffix << "est un dossier";
    }
  }
  void onlyFilesAreOpened() {
    QFETCH(QString, kind);
    QFETCH(QString, said);
    test::TempDir dir;
    const std::string path = dir / kind.toStdString();
    if (kind.startsWith("fifo")) {
      QCOMPARE(mkfifo(path.c_str(), 0600), 0);
    } else if (kind.startsWith("zero")) {
      QCOMPARE(symlink("/dev/zero", path.c_str()), 0);
    } else {
      QVERIFY(QDir().mkpath(QString::fromStdString(path)));
    }
    for (const auto& open : std::vector<std::function<void()>>{
             [&] { Exchange::OpenAny(path); }, [&] { Exchange::ReadCsvLayout(path); }}) {
      const std::string thrown = Thrown(open);
      QVERIFY2(QString::fromStdString(thrown).contains(said), thrown.c_str());
      QVERIFY2(QString::fromStdString(thrown).contains("rien n'est importé"), thrown.c_str());
    }
  }

  // GCstar keeps a running time as typed; a bare number of minutes is written
  // as the CSV and Tellico imports write it.
  void gcstarDuration_data() {
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("card");
    QTest::newRow("minutes") << "109"
                             << "109 min";
    QTest::newRow("with spaces") << " 95 "
                                 << "95 min";
    QTest::newRow("already in minutes") << "109 min"
                                        << "109 min";
    QTest::newRow("hours") << "1h49"
                           << "1h49";
    QTest::newRow("none") << ""
                          << "";
  }
  void gcstarDuration() {
    QFETCH(QString, time);
    QFETCH(QString, card);
    test::TempDir dir;
    const std::string films = dir / "films/";
    QDir().mkpath(QString::fromStdString(films));
    test::WriteFile(
        dir / "c.gcs",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<collection type=\"GCfilms\" items=\"1\">\n<item id=\"1\" title=\"Un\" time=\"" +
            time.toStdString() + "\"/>\n</collection>\n");
    QCOMPARE(Import(films, dir / "c.gcs").report.added, 1);
    QCOMPARE(QString::fromStdString(Card::ReadCard(films + "un.film")[Exchange::kDuration]), card);
  }

  // A poster a GCstar or Tellico file names is taken only from inside the
  // collection's folder, however it is named or linked; a refused one is
  // said, and the card is written without it.
  void postersStayInsideTheCollection_data() {
    QTest::addColumn<QString>("format");  // "gcs" or "tc" (plain XML, images in NAME_files/)
    QTest::addColumn<QString>("image");   // "@" stands for the collection's folder
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("said");
    QTest::newRow("gcs, beside") << "gcs"
                                 << "in.jpg" << true << "";
    QTest::newRow("gcs, in a subfolder") << "gcs"
                                         << "pics/in.jpg" << true << "";
    QTest::newRow("gcs, .. that stays inside") << "gcs"
                                               << "pics/../in.jpg" << true << "";
    QTest::newRow("gcs, absolute inside") << "gcs"
                                          << "@/in.jpg" << true << "";
    QTest::newRow("gcs, a link inside") << "gcs"
                                        << "near.jpg" << true << "";
    QTest::newRow("gcs, ../") << "gcs"
                              << "../secret.jpg" << false << "sort du dossier";
    QTest::newRow("gcs, .. through a subfolder")
        << "gcs"
        << "pics/../../secret.jpg" << false << "sort du dossier";
    QTest::newRow("gcs, absolute outside") << "gcs"
                                           << "@/../secret.jpg" << false << "sort du dossier";
    QTest::newRow("gcs, /etc") << "gcs"
                               << "/etc/passwd" << false << "sort du dossier";
    QTest::newRow("gcs, a link leaving") << "gcs"
                                         << "away.jpg" << false << "sort du dossier";
    QTest::newRow("gcs, a folder link leaving")
        << "gcs"
        << "outdir/secret.jpg" << false << "sort du dossier";
    QTest::newRow("gcs, missing") << "gcs"
                                  << "none.jpg" << false << "est introuvable";
    QTest::newRow("gcs, missing outside") << "gcs"
                                          << "../none.jpg" << false << "sort du dossier";
    QTest::newRow("gcs, missing elsewhere") << "gcs"
                                            << "/nowhere/none.jpg" << false << "sort du dossier";
    QTest::newRow("gcs, a folder") << "gcs"
                                   << "pics" << false << "n'est pas un fichier";
    QTest::newRow("tc, beside") << "tc"
                                << "in.jpg" << true << "";
    QTest::newRow("tc, a link leaving") << "tc"
                                        << "away.jpg" << false << "sort du dossier";
    QTest::newRow("tc, ../") << "tc"
                             << "../secret.jpg" << false << "sort du dossier";
    QTest::newRow("tc, absolute") << "tc"
                                  << "/etc/passwd" << false << "sort du dossier";
  }
  void postersStayInsideTheCollection() {
    QFETCH(QString, format);
    QFETCH(QString, image);
    QFETCH(bool, taken);
    QFETCH(QString, said);
    test::TempDir dir;
    const std::string films = dir / "films/";
    const std::string outside = dir / "outside/";
    // The GCstar file's folder, or the Tellico file's NAME_files folder.
    const std::string inside = format == "gcs" ? dir / "coll/" : dir / "coll/c_files/";
    QDir().mkpath(QString::fromStdString(films));
    QDir().mkpath(QString::fromStdString(outside));
    QDir().mkpath(QString::fromStdString(inside + "pics"));
    test::WriteFile(inside + "in.jpg", Jpeg());
    test::WriteFile(inside + "pics/in.jpg", Jpeg());
    test::WriteFile(outside + "secret.jpg", "\xFF\xD8\xFF secret");
    test::WriteFile(dir / "coll/secret.jpg", "\xFF\xD8\xFF secret");
    test::WriteFile(dir / "secret.jpg", "\xFF\xD8\xFF secret");
    QVERIFY(symlink((outside + "secret.jpg").c_str(), (inside + "away.jpg").c_str()) == 0);
    QVERIFY(symlink(outside.c_str(), (inside + "outdir").c_str()) == 0);
    QVERIFY(symlink("in.jpg", (inside + "near.jpg").c_str()) == 0);
    std::string named = image.toStdString();
    if (named.front() == '@') {
      named = inside.substr(0, inside.size() - 1) + named.substr(1);
    }
    std::string file;
    if (format == "gcs") {
      file = dir / "coll/c.gcs";
      test::WriteFile(file,
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<collection type=\"GCfilms\" items=\"1\" version=\"1.7.3\">\n"
                      "<item id=\"1\" title=\"Affiche\" image=\"" +
                          named + "\"/>\n</collection>\n");
    } else {
      file = dir / "coll/c.tc";
      test::WriteFile(
          file, TellicoXml("<entry><title>Affiche</title><cover>" + named + "</cover></entry>"));
    }
    const Imported done = Import(films, file);
    QCOMPARE(done.report.added, 1);
    QVERIFY(test::Exists(films + "affiche.film"));
    QCOMPARE(test::Exists(films + "affiche.jpg"), taken);
    if (taken) {
      QCOMPARE(test::ReadFile(films + "affiche.jpg"), Jpeg());
      QVERIFY2(done.report.messages.items.empty(), Joined(done.report.messages.items).c_str());
    } else {
      const std::string expected = "film 1 : l'affiche « " + named + " » " + said.toStdString();
      QVERIFY2(AnyContains(done.report.messages.items, expected),
               (expected + "\n" + Joined(done.report.messages.items)).c_str());
      QVERIFY(AnyContains(done.preview.problems.items, expected));
    }
  }

  void zipEntriesAreRead_data() {
    QTest::addColumn<bool>("zip64");
    QTest::addColumn<bool>("stored");
    QTest::newRow("deflated") << false << false;
    QTest::newRow("stored") << false << true;
    QTest::newRow("ZIP64, deflated") << true << false;
    QTest::newRow("ZIP64, stored") << true << true;
  }
  void zipEntriesAreRead() {
    QFETCH(bool, zip64);
    QFETCH(bool, stored);
    test::TempDir dir;
    std::string big;
    for (int i = 0; big.size() < (3u << 20); ++i) {
      big += "<entry id=\"" + std::to_string(i) + "\"><title>Film</title></entry>\n";
    }
    test::WriteFile(dir / "a.zip", MakeZip({{"tellico.xml", big, 0, "", stored},
                                            {"images/a.jpeg", Jpeg(), 0, "", stored},
                                            {"../out", "x", 0, "", stored}},
                                           zip64));
    Zip::Reader zip(dir / "a.zip");
    QCOMPARE(zip.Names(), (std::vector<std::string>{"tellico.xml", "images/a.jpeg"}));
    QVERIFY(AnyContains(zip.Refused(), "entrée « ../out » : chemin hors de l'archive"));
    zip.Extract("tellico.xml", dir / "x");
    zip.Extract("images/a.jpeg", dir / "j");
    QCOMPARE(test::ReadFile(dir / "x"), big);
    QCOMPARE(test::ReadFile(dir / "j"), Jpeg());
  }

  // What other readers refuse, or read differently, is refused whole.
  void ambiguousZipsAreRefused_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("said");
    QTest::newRow("tellico.xml twice") << "twice"
                                       << "deux entrées nommées « tellico.xml »";
    QTest::newRow("local name differs") << "local"
                                        << "archive incohérente";
    QTest::newRow("an image's local name differs") << "image"
                                                   << "archive incohérente";
    QTest::newRow("a shorter local name") << "shorter"
                                          << "archive zip endommagée ou incohérente";
    QTest::newRow("no zip") << "none"
                            << "n'est pas une archive zip";
  }
  void ambiguousZipsAreRefused() {
    QFETCH(QString, layout);
    QFETCH(QString, said);
    test::TempDir dir;
    const std::string one = TellicoXml("<entry><title>Un</title></entry>");
    const std::string two = TellicoXml("<entry><title>Deux</title></entry>");
    std::string bytes;
    if (layout == "twice") {
      bytes = MakeZip({{"tellico.xml", one}, {"tellico.xml", two}});
    } else if (layout == "local") {
      bytes = MakeZip({{"tellico.xml", one, 0, "tellico.xmL"}});
    } else if (layout == "image") {
      bytes = MakeZip({{"tellico.xml", one}, {"images/a.jpeg", Jpeg(), 0, "images/../a.j"}});
    } else if (layout == "shorter") {
      bytes = MakeZip({{"tellico.xml", one}, {"images/a.jpeg", Jpeg(), 0, "../../a.jpeg"}});
    } else {
      bytes = "PK\x01\x02 and nothing of a zip";
    }
    test::WriteFile(dir / "c.tc", bytes);
    const std::string zipError = Thrown([&] { Zip::Reader zip(dir / "c.tc"); });
    QVERIFY2(QString::fromStdString(zipError).contains(said), zipError.c_str());
    const std::string sourceError = Thrown([&] { Exchange::OpenTellico(dir / "c.tc"); });
    QVERIFY2(QString::fromStdString(sourceError).contains(said), sourceError.c_str());
    QVERIFY2(QString::fromStdString(sourceError).count("c.tc") == 1, sourceError.c_str());
    QCOMPARE(test::Names(dir.path()), (std::set<std::string>{"c.tc"}));
  }

  // Headers that agree with each other and with the CRC, but not with the
  // bytes: the entry is refused, never given out cut short or padded.
  void sizesOtherThanAnnouncedAreRefused_data() {
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("claimed");
    QTest::newRow("deflated, announced larger") << false << 1023;
    QTest::newRow("deflated, announced smaller") << false << 10;
    QTest::newRow("stored, announced larger") << true << 1023;
    QTest::newRow("stored, announced smaller") << true << 10;
  }
  void sizesOtherThanAnnouncedAreRefused() {
    QFETCH(bool, stored);
    QFETCH(int, claimed);
    test::TempDir dir;
    const std::string cover(917, 'x');
    test::WriteFile(
        dir / "s.zip",
        MakeZip({{"tellico.xml", TellicoXml("")},
                 {"images/a.jpeg", cover, static_cast<std::uint32_t>(claimed), "", stored}}));
    std::string said;
    try {
      Zip::Reader zip(dir / "s.zip");
      zip.Extract("tellico.xml", dir / "x");
      said = Thrown([&] { zip.Extract("images/a.jpeg", dir / "j"); });
    } catch (const Zip::Error& e) {
      said = e.what();  // libzip may see it from the headers already
    }
    QVERIFY2(said.find("endommagée") != std::string::npos, said.c_str());
    QVERIFY(!test::Exists(dir / "j"));
  }

  // Names are found through an index: every cover of a full zip, each found
  // at once (65,535 entries, the most a zip without ZIP64 holds).
  void zipOfManyCovers() {
    test::TempDir dir;
    std::vector<ZipEntry> entries;
    entries.push_back({"tellico.xml", "<tellico/>", 0, "", true});
    for (int i = 1; i < 65535; ++i) {
      entries.push_back({"images/" + std::to_string(i) + ".jpeg", std::to_string(i), 0, "", true});
    }
    test::WriteFile(dir / "many.zip", MakeZip(entries));
    Zip::Reader zip(dir / "many.zip");
    QCOMPARE(zip.Names().size(), 65535u);
    for (int i = 1; i < 65535; ++i) {
      QVERIFY(zip.Has("images/" + std::to_string(i) + ".jpeg"));
    }
    for (const int i : {1, 32768, 65534}) {
      zip.Extract("images/" + std::to_string(i) + ".jpeg", dir / "cover");
      QCOMPARE(test::ReadFile(dir / "cover"), std::to_string(i));
    }
    QVERIFY(!zip.Has("images/65535.jpeg"));
  }

  // The whole budget counts each entry once: the preview and the writing
  // pass read the same covers.
  void budgetCountsEachEntryOnce() {
    test::TempDir dir;
    std::string mb;
    for (int i = 0; mb.size() < (1u << 20); ++i) {
      mb += std::to_string(i * 7919 % 100003) + ";";
    }
    test::WriteFile(dir / "b.zip", MakeZip({{"1", mb}, {"2", mb}, {"3", mb, 10}}));
    Zip::Limits limits;
    limits.total = (5u << 20) / 2;
    Zip::Reader zip(dir / "b.zip", limits);
    for (int pass = 0; pass < 3; ++pass) {
      zip.Extract("1", dir / "1");
      zip.Extract("2", dir / "2");
    }
    QCOMPARE(test::ReadFile(dir / "2"), mb);
    // The third megabyte, which its headers hid, passes the budget.
    const std::string said = Thrown([&] { zip.Extract("3", dir / "3"); });
    QVERIFY2(said.find("lecture arrêtée") != std::string::npos, said.c_str());
    QVERIFY(!test::Exists(dir / "3"));
  }

  // A large honest entry passes where a small bomb does not: the ratio of
  // inflated to stored bytes tells them apart, whatever the headers say.
  void bombsAreRefusedByTheirRatio_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("claimed");
    QTest::addColumn<QString>("said");  // "" : read whole
    QTest::newRow("text, 6 MB") << "text" << 0 << "";
    QTest::newRow("zeros, headers true") << "zeros" << 0 << "taux de compression suspect, ignorée";
    QTest::newRow("zeros, headers lie") << "zeros" << 1000 << "taux de compression suspect";
  }
  void bombsAreRefusedByTheirRatio() {
    QFETCH(QString, content);
    QFETCH(int, claimed);
    QFETCH(QString, said);
    test::TempDir dir;
    std::string data;
    if (content == "text") {
      for (int i = 0; data.size() < (6u << 20); ++i) {
        data += "<entry id=\"" + std::to_string(i) + "\"><title>Film " +
                std::to_string(i * 7919 % 100003) + "</title></entry>\n";
      }
    } else {
      data.assign(6u << 20, '\0');
    }
    test::WriteFile(dir / "b.zip",
                    MakeZip({{"tellico.xml", data, static_cast<std::uint32_t>(claimed)}}));
    Zip::Limits limits;
    limits.entry = 64u << 20;
    Zip::Reader zip(dir / "b.zip", limits);
    std::string thrown = Thrown([&] { zip.Extract("tellico.xml", dir / "x"); });
    for (const auto& refused : zip.Refused()) {
      thrown += refused;
    }
    if (said.isEmpty()) {
      QVERIFY2(thrown.empty(), thrown.c_str());
      QCOMPARE(test::ReadFile(dir / "x"), data);
    } else {
      QVERIFY2(QString::fromStdString(thrown).contains(said), thrown.c_str());
      QVERIFY(!test::Exists(dir / "x"));
      // As the import opens it, with the limits of every day.
      const std::string opened = Thrown([&] { Exchange::OpenTellico(dir / "b.zip"); });
      QVERIFY2(opened.find("« tellico.xml » : taux de compression suspect") != std::string::npos,
               opened.c_str());
    }
  }

  // An entry name that would drive a terminal is shown escaped.
  void namesAreShownEscaped_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QByteArray("images/é.jpeg") << "images/é.jpeg";
    QTest::newRow("terminal title") << QByteArray("\x1B]0;pwned\x07") << "\\x1B]0;pwned\\x07";
    QTest::newRow("C1 control") << QByteArray(
                                       "a\xC2\x9B"
                                       "31m")
                                << "a\\xC2\\x9B31m";
    QTest::newRow("right-to-left override")
        << QByteArray("a\xE2\x80\xAEgpj.exe") << "a\\xE2\\x80\\xAEgpj.exe";
    QTest::newRow("no UTF-8") << QByteArray("caf\xE9") << "caf\\xE9";
    QTest::newRow("overlong") << QByteArray("\xC0\xAF") << "\\xC0\\xAF";
    QTest::newRow("backslash") << QByteArray("a\\x1B") << "a\\\\x1B";
  }
  void namesAreShownEscaped() {
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    QCOMPARE(QString::fromStdString(Zip::Printable(name.toStdString())), shown);
  }

  void escapedNamesInTheImportsMessages() {
    test::TempDir dir;
    const std::string films = dir / "films/";
    QDir().mkpath(QString::fromStdString(films));
    // libzip reads a name with ASCII controls as code page 437 ("\x1B" as an
    // arrow); a UTF-8 one keeps its C1 controls, for us to escape.
    test::WriteFile(dir / "c.tc",
                    MakeZip({{"tellico.xml", TellicoXml("<entry><title>Un</title></entry>")},
                             {"../\x1B]0;titre\x07", "x"},
                             {"../\xC2\x9B"
                              "2J",
                              "x"}}));
    const Imported done = Import(films, dir / "c.tc");
    QCOMPARE(done.report.added, 1);
    QCOMPARE(done.report.refused, 2);
    QVERIFY2(AnyContains(done.report.messages.items, "« ../\\xC2\\x9B2J » : chemin hors"),
             Joined(done.report.messages.items).c_str());
    for (const auto& message : done.report.messages.items) {
      QVERIFY(message.find('\x1B') == std::string::npos);
      QVERIFY(message.find('\x07') == std::string::npos);
      QVERIFY(message.find("\xC2\x9B") == std::string::npos);
    }
  }

  // What a collection inflates has no name in TMPDIR, even while it is
  // read: tellico.xml in an unnamed file, covers as bytes. A zip's covers,
  // and pictures the XML holds, read in the middle of the entries (which
  // go on where they were) and again after Rewind.
  void openCollectionsNameNothingInTmpdir_data() {
    QTest::addColumn<QString>("form");  // a fixture, or "embedded zip"
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("films");
    QTest::addColumn<int>("posters");
    QTest::newRow("zip with covers, by Tellico")
        << "films.tc" << QStringList{"Le Fabuleux Destin d'Amélie Poulain", "La Guerre des étoiles"}
        << 8 << 2;
    QTest::newRow("plain XML with its images, by Tellico")
        << "movies-embedded.xml" << QStringList{"Stalker", "Fargo"} << 3 << 2;
    // Entries enough that the reader has not taken them all in when the
    // first cover sends it to the pictures.
    QTest::newRow("zip whose XML holds its images")
        << "embedded zip" << QStringList{"Un", "Deux 1999", "Trois"} << 2002 << 2;
  }
  void openCollectionsNameNothingInTmpdir() {
    QFETCH(QString, form);
    QFETCH(QStringList, titles);
    QFETCH(int, films);
    QFETCH(int, posters);
    test::TempDir dir;
    test::TempDir tmp;
    std::string file = kFixtures + form.toStdString();
    if (form == "embedded zip") {
      const std::string base64 = QByteArray::fromStdString(Jpeg()).toBase64().toStdString();
      std::string entries = "<entry><title>Un</title><cover>a.jpeg</cover></entry>";
      for (int i = 0; i < 2000; ++i) {
        entries += "<entry><title>Deux " + std::to_string(i) + "</title></entry>\n";
      }
      entries +=
          "<entry><title>Trois</title><cover>b.jpeg</cover></entry><images><image "
          "id=\"a.jpeg\">" +
          base64 + "</image><image id=\"b.jpeg\">" + base64 + "</image></images>";
      file = dir / "e.tc";
      test::WriteFile(file, MakeZip({{"tellico.xml", TellicoXml(entries)}}));
    }
    struct TmpdirFor {
      QByteArray before = qgetenv("TMPDIR");
      explicit TmpdirFor(const std::string& path) {
        qputenv("TMPDIR", QByteArray::fromStdString(path));
      }
      ~TmpdirFor() { qputenv("TMPDIR", before); }
    };
    std::vector<std::string> read[2];
    const TmpdirFor tmpdir(tmp.path());
    {
      const auto source = Exchange::OpenTellico(file);
      for (auto& pass : read) {
        for (const Exchange::Film& film : ReadAll(*source).films) {
          pass.push_back(film.lines[Exchange::kTitle]);
          if (film.posterBytes) {
            QVERIFY(!film.posterBytes->empty() && !film.poster.empty());
            pass.back() += " + " + film.poster + " " + std::to_string(film.posterBytes->size());
          } else {
            QVERIFY2(film.poster.empty(), film.poster.c_str());
          }
        }
        QVERIFY2(test::Names(tmp.path()).empty(), test::Names(tmp.path()).begin()->c_str());
        source->Rewind();
      }
    }
    QCOMPARE(read[1], read[0]);
    int found = 0;
    for (const QString& title : titles) {
      found += std::count_if(read[0].begin(), read[0].end(), [&](const std::string& film) {
        return film.starts_with(title.toStdString());
      });
    }
    QCOMPARE(found, titles.size());
    QCOMPARE(int(read[0].size()), films);
    QCOMPARE(std::count_if(read[0].begin(), read[0].end(),
                           [](const std::string& film) { return film.find(" + ") != film.npos; }),
             posters);
  }

  // A full disk under TMPDIR: the archive's XML cannot be inflated, and the
  // collection is refused with why; a picture the XML holds cannot be put
  // aside, and its film comes without it, with why.
  void fullTmpdir_data() {
    QTest::addColumn<bool>("zip");
    QTest::addColumn<QString>("said");
    QTest::newRow("a zip's XML") << true << "impossible d'écrire l'entrée « tellico.xml »";
    QTest::newRow("a picture of the XML")
        << false << "image « a.jpeg » de tellico.xml : impossible de l'écrire";
  }
  void fullTmpdir() {
    QFETCH(bool, zip);
    QFETCH(QString, said);
    test::TempDir dir;
    test::TempDir tmp;
    std::string picture = Jpeg();
    picture.resize(48u << 10, '\0');
    std::string entries = "<entry><title>Un</title><cover>a.jpeg</cover></entry>";
    for (int i = 0; zip && i < 1000; ++i) {
      entries += "<entry><title>Film " + std::to_string(i) + "</title></entry>\n";
    }
    const std::string xml = TellicoXml(entries + "<images><image id=\"a.jpeg\">" +
                                       QByteArray::fromStdString(picture).toBase64().toStdString() +
                                       "</image></images>");
    test::WriteFile(dir / "c.tc", zip ? MakeZip({{"tellico.xml", xml}}) : xml);
    const int rc = test::WithFileSizeLimit(16u << 10, [&] {
      qputenv("TMPDIR", QByteArray::fromStdString(tmp.path()));
      try {
        const auto source = Exchange::OpenTellico(dir / "c.tc");
        const Read read = ReadAll(*source);
        const bool whole = read.films.size() == 1 && read.films[0].lines[0] == "Un" &&
                           !read.films[0].posterBytes && read.films[0].poster.empty();
        return whole && AnyContains(read.problems, said.toStdString()) ? 1 : 2;
      } catch (const Exchange::SourceError& e) {
        return std::string(e.what()).find(said.toStdString()) != std::string::npos ? 0 : 3;
      }
    });
    QCOMPARE(rc, zip ? 0 : 1);
    QVERIFY(test::Names(tmp.path()).empty());
  }

  // A cover is taken up to the importer's limit and refused one byte past
  // it, and no more of it is inflated than that byte.
  void coversUpToTheLimit_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("taken");
    QTest::newRow("at the limit") << qint64(Exchange::kMaxPosterBytes) << true;
    QTest::newRow("one byte past") << qint64(Exchange::kMaxPosterBytes + 1) << false;
  }
  void coversUpToTheLimit() {
    QFETCH(qint64, size);
    QFETCH(bool, taken);
    test::TempDir dir;
    const std::string films = dir / "films/";
    QDir().mkpath(QString::fromStdString(films));
    std::string cover = Jpeg();
    cover.resize(static_cast<std::size_t>(size), '\0');  // what follows the JPEG's end is kept
    test::WriteFile(dir / "c.tc",
                    MakeZip({{"tellico.xml",
                              TellicoXml("<entry><title>Grand</title><cover>g.jpeg</cover></entry>"
                                         "<entry><title>Petit</title><cover>p.jpeg</cover>"
                                         "</entry>")},
                             {"images/g.jpeg", cover, 0, "", true},
                             {"images/p.jpeg", Jpeg()}}));
    const Imported done = Import(films, dir / "c.tc");
    QCOMPARE(done.report.added, 2);
    QCOMPARE(test::ReadFile(films + "petit.jpg"), Jpeg());
    if (taken) {
      QVERIFY2(test::ReadFile(films + "grand.jpg") == cover,
               Joined(done.report.messages.items).c_str());
    } else {
      QVERIFY(!test::Exists(films + "grand.jpg"));
      QVERIFY2(AnyContains(done.report.messages.items,
                           "film 1 : l'affiche « g.jpeg » dépasse 50 Mo, elle est ignorée"),
               Joined(done.report.messages.items).c_str());
    }
  }

  // Bytes() gives an entry whole up to `most`, one byte more past it, and
  // counts in the budget what it inflated, each entry once.
  void entryBytesCountOnlyWhatIsInflated() {
    test::TempDir dir;
    std::string mb;
    for (int i = 0; mb.size() < (1u << 20); ++i) {
      mb += std::to_string(i * 7919 % 100003) + ";";
    }
    // The second one's headers hide its size.
    test::WriteFile(dir / "b.zip", MakeZip({{"1", mb}, {"2", mb, 10}, {"3", mb}}));
    Zip::Limits limits;
    limits.total = (5u << 20) / 2;
    Zip::Reader zip(dir / "b.zip", limits);
    QCOMPARE(zip.Bytes("1", mb.size()), mb);
    QCOMPARE(zip.Bytes("1", mb.size() - 1), mb);
    QCOMPARE(zip.Bytes("1", 100), mb.substr(0, 101));
    for (int pass = 0; pass < 3; ++pass) {
      QCOMPARE(zip.Bytes("2", 1000), mb.substr(0, 1001));
    }
    // 1 MB, 1,001 bytes and 1 MB: within the budget.
    QCOMPARE(zip.Bytes("3", mb.size()), mb);
    const std::string said = Thrown([&] { zip.Bytes("2", mb.size()); });
    QVERIFY2(said.find("lecture arrêtée") != std::string::npos, said.c_str());
    QVERIFY(Thrown([&] { zip.Bytes("4", 10); }).find("absente") != std::string::npos);
  }
};

QTEST_GUILESS_MAIN(TestCollections)
#include "tst_collections.moc"
