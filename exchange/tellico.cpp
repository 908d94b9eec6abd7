// Tellico collections (.tc, or the .xml Tellico exports): a zip holding
// tellico.xml and, under images/, the pictures its entries name, or the XML
// alone, which may hold its pictures itself (<images>, in base64); pictures
// may also lie in the folder NAME_files/ beside the file (Tellico's "images
// in a folder next to the data file"). Only the entries needed are
// inflated, into a temporary folder that goes with the source.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <deque>
#include <unordered_map>

#include "exchange/collection_files.h"
#include "exchange/sources.h"
#include "exchange/zip_reader.h"

namespace Exchange {

namespace {

// Tellico's collection types (its "type" attribute); 3 holds videos.
std::string KindOf(const QString& type) {
  static const char* const kKinds[] = {
      nullptr,
      "une collection personnalisée",
      "une collection de livres",
      nullptr,
      "une collection de musique",
      "une bibliographie",
      "une collection de bandes dessinées",
      "une collection de vins",
      "une collection de pièces de monnaie",
      "une collection de timbres",
      "une collection de cartes à collectionner",
      "une collection de jeux vidéo",
      "un catalogue de fichiers",
      "une collection de jeux de société",
  };
  bool number = false;
  const int at = type.toInt(&number);
  if (number && at > 0 && at < static_cast<int>(std::size(kKinds)) && kKinds[at] != nullptr) {
    return kKinds[at];
  }
  if (type.isEmpty()) {
    return "une collection sans type";
  }
  return "une collection d'un type inconnu (« " + Zip::Printable(type.toStdString()) + " »)";
}

bool IsZip(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) && file.read(2) == "PK";
}

// The fields a card takes, by Tellico's field name; each may come alone
// (<year>) or, when the field allows several values, as a list
// (<years><year>), tables as rows of columns (<casts><cast><column>).
enum class Field { Title, Year, Director, Nationality, Genre, Cast, Duration, Plot, Cover, Other };

Field FieldNamed(QStringView name) {
  static const std::pair<const char*, Field> kFields[] = {
      {"title", Field::Title},           {"year", Field::Year},
      {"director", Field::Director},     {"nationality", Field::Nationality},
      {"genre", Field::Genre},           {"cast", Field::Cast},
      {"running-time", Field::Duration}, {"plot", Field::Plot},
      {"cover", Field::Cover},
  };
  for (const auto& [field, which] : kFields) {
    if (name == QLatin1String(field)) {
      return which;
    }
  }
  return Field::Other;
}

class TellicoSource : public Source {
 public:
  explicit TellicoSource(const std::string& path)
      : temp_(QDir::tempPath() + "/ombrelune-tellico-XXXXXX") {
    const QFileInfo info(QString::fromStdString(path));
    beside_ = (info.absolutePath() + "/" + info.completeBaseName() + "_files").toStdString();
    if (!IsZip(path)) {
      xmlPath_ = path;
    } else {
      try {
        zip_ = std::make_unique<Zip::Reader>(path);
        if (!temp_.isValid()) {
          throw SourceError("Impossible de créer un dossier temporaire pour « " + path + " ».");
        }
        if (zip_->Refuses("tellico.xml")) {
          for (const auto& refused : zip_->Refused()) {
            if (refused.find("« tellico.xml »") != std::string::npos) {
              throw SourceError("« " + path + " » : " + refused + ".");
            }
          }
        }
        xmlPath_ = temp_.filePath("tellico.xml").toStdString();
        zip_->Extract("tellico.xml", xmlPath_);
      } catch (const Zip::Error& e) {
        throw SourceError("« " + path + " » : " + e.what());
      }
    }
    xmlFile_.setFileName(QString::fromStdString(xmlPath_));
    if (!xmlFile_.open(QIODevice::ReadOnly)) {
      throw SourceError(zip_ ? "« " + path + " » : tellico.xml illisible."
                             : "Impossible d'ouvrir le fichier « " + path + " ».");
    }
    CheckKind(path);
    Rewind();
  }

  Read Next(Film& film, std::string& problem) override {
    if (!pending_.empty()) {
      problem = pending_.front();
      pending_.pop_front();
      return Read::Skipped;
    }
    while (!xml_.atEnd() && !broken_) {
      xml_.readNext();
      if (xml_.isStartElement() && xml_.name() == QLatin1String("entry")) {
        ReadEntry(film);
        if (xml_.hasError()) {
          break;
        }
        return Read::Film;
      }
    }
    if (xml_.hasError() && !broken_) {
      broken_ = true;
      problem = "tellico.xml : XML mal formé à la ligne " + std::to_string(xml_.lineNumber()) +
                " : " + xml_.errorString().toStdString() + " ; la suite du fichier est ignorée";
      return Read::Skipped;
    }
    return Read::End;
  }

  void Rewind() override {
    xmlFile_.seek(0);
    xml_.clear();
    xml_.setDevice(&xmlFile_);
    count_ = 0;
    broken_ = false;
    pending_.clear();
    if (zip_) {
      pending_.assign(zip_->Refused().begin(), zip_->Refused().end());
    }
    pending_.insert(pending_.end(), imageProblems_.begin(), imageProblems_.end());
  }

  double Progress() const override {
    return xmlFile_.size() > 0 ? static_cast<double>(xmlFile_.pos()) / xmlFile_.size() : 1.0;
  }

 private:
  // Books, records or wines are not read as films: the first collection
  // says what it holds.
  void CheckKind(const std::string& path) {
    Rewind();
    if (!xml_.readNextStartElement() || xml_.name() != QLatin1String("tellico")) {
      throw SourceError("« " + path + " » n'est pas une collection Tellico.");
    }
    if (!xml_.readNextStartElement() || xml_.name() != QLatin1String("collection")) {
      throw SourceError("« " + path + " » ne contient aucune collection Tellico lisible.");
    }
    const QString type = xml_.attributes().value(QLatin1String("type")).toString();
    if (type != QLatin1String("3")) {
      throw SourceError("« " + path + " » est " + KindOf(type) +
                        " de Tellico, pas une collection de films : rien n'est importé.");
    }
  }

  // The pictures the XML holds (<images><image id="x.jpeg">base64</image>),
  // after its entries: read through once, when a cover is found nowhere
  // else, each decoded into the temporary folder, with limits as a zip's.
  void ReadEmbeddedImages() {
    static constexpr std::size_t kLargest = 64u << 20;
    static constexpr std::uint64_t kTotal = 2ull << 30;
    if (embeddedRead_) {
      return;
    }
    embeddedRead_ = true;
    QFile file(QString::fromStdString(xmlPath_));
    if (!file.open(QIODevice::ReadOnly)) {
      return;
    }
    QXmlStreamReader xml(&file);
    std::uint64_t total = 0;
    int depth = 0;
    int imagesAt = -1;  // the depth of <images>
    while (!xml.atEnd()) {
      xml.readNext();
      if (xml.isEndElement()) {
        if (--depth < imagesAt) {
          imagesAt = -1;
        }
        continue;
      }
      if (!xml.isStartElement()) {
        continue;
      }
      ++depth;
      if (xml.name() == QLatin1String("images")) {
        imagesAt = depth;
        continue;
      }
      if (imagesAt < 0 || depth != imagesAt + 1 || xml.name() != QLatin1String("image")) {
        continue;
      }
      const std::string id = xml.attributes().value(QLatin1String("id")).toString().toStdString();
      QByteArray encoded;
      bool tooLarge = false;
      while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters() && !tooLarge) {
          encoded += xml.text().toLatin1();
          tooLarge = static_cast<std::size_t>(encoded.size()) / 4 * 3 > kLargest;
          if (tooLarge) {
            encoded.clear();
          }
        } else if (xml.isStartElement()) {
          xml.skipCurrentElement();
        } else if (xml.isEndElement()) {
          break;
        }
      }
      --depth;  // the image's end
      const std::string where = "image « " + Zip::Printable(id) + " » de tellico.xml";
      if (id.empty() || embedded_.count(id) > 0) {
        continue;
      }
      if (tooLarge) {
        imageProblems_.push_back(where + " : plus de " + std::to_string(kLargest >> 20) +
                                 " Mo, ignorée");
        continue;
      }
      // A zip's tellico.xml lists its pictures here without their bytes.
      const QByteArray bytes = QByteArray::fromBase64(encoded);
      if (bytes.isEmpty()) {
        continue;
      }
      total += static_cast<std::uint64_t>(bytes.size());
      if (total > kTotal) {
        imageProblems_.push_back("tellico.xml : plus de " + std::to_string(kTotal >> 30) +
                                 " Go d'images, les suivantes sont ignorées");
        break;
      }
      QFile out(temp_.filePath(QString("embedded%1").arg(embedded_.size())));
      if (!temp_.isValid() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() ||
          !out.flush()) {
        imageProblems_.push_back(where + " : impossible de l'écrire dans un dossier temporaire");
        continue;
      }
      embedded_[id] = out.fileName().toStdString();
    }
    // Said now, and again at the start of every later pass.
    pending_.insert(pending_.end(), imageProblems_.begin(), imageProblems_.end());
  }

  // The value of the element just opened: its text, or the first column of
  // a table's row (the actor, not the role).
  std::string Value() {
    std::string text;
    std::string column;
    bool inColumns = false;
    while (!xml_.atEnd()) {
      xml_.readNext();
      if (xml_.isCharacters()) {
        text += xml_.text().toString().toStdString();
      } else if (xml_.isStartElement()) {
        if (xml_.name() == QLatin1String("column") && !inColumns) {
          column = xml_.readElementText(QXmlStreamReader::IncludeChildElements).toStdString();
          inColumns = true;
        } else {
          xml_.skipCurrentElement();
        }
      } else if (xml_.isEndElement()) {
        break;
      }
    }
    return inColumns ? column : text;
  }

  // The values of a list just opened (<years>): its <year> children.
  std::vector<std::string> Values(QStringView singular) {
    std::vector<std::string> values;
    while (xml_.readNextStartElement()) {
      if (xml_.name() == singular) {
        values.push_back(Value());
      } else {
        xml_.skipCurrentElement();
      }
    }
    return values;
  }

  // Reads one <entry>: each field a child, alone or as a list.
  void ReadEntry(Film& film) {
    film = Film();
    film.where = "film " + std::to_string(++count_);
    std::vector<std::string> values[static_cast<int>(Field::Other)];
    while (xml_.readNextStartElement()) {
      const QString name = xml_.name().toString();
      Field field = FieldNamed(name);
      if (field != Field::Other) {
        values[static_cast<int>(field)].push_back(Value());
        continue;
      }
      // A list: the singular's name and an "s" ("nationalitys" as Tellico
      // writes it, "nationalities" as English would).
      QString singular;
      if (name.endsWith(QLatin1String("ies"))) {
        singular = name.chopped(3) + "y";
        field = FieldNamed(singular);
      }
      if (field == Field::Other && name.endsWith('s')) {
        singular = name.chopped(1);
        field = FieldNamed(singular);
      }
      if (field == Field::Other) {
        xml_.skipCurrentElement();
        continue;
      }
      auto& into = values[static_cast<int>(field)];
      for (auto& value : Values(singular)) {
        into.push_back(std::move(value));
      }
    }
    auto first = [&](Field field) {
      for (const auto& value : values[static_cast<int>(field)]) {
        if (!Trimmed(value).empty()) {
          return value;
        }
      }
      return std::string();
    };
    auto all = [&](Field field) {
      std::vector<std::string> kept;
      for (const auto& value : values[static_cast<int>(field)]) {
        if (!Trimmed(value).empty()) {
          kept.push_back(value);
        }
      }
      return kept;
    };
    // One line each for the title, year, duration and summary: the first value.
    film.lines[kTitle] = first(Field::Title);
    film.lines[kYear] = first(Field::Year);
    film.lines[kDuration] = DurationText(first(Field::Duration));
    film.lines[kSummary] = first(Field::Plot);
    film.lines[kDirector] = Join(all(Field::Director), ", ");
    film.lines[kNationality] = Join(all(Field::Nationality), ", ");
    film.lines[kType] = Join(all(Field::Genre), ", ");
    film.lines[kActors] = Card::JoinActors(all(Field::Cast));
    if (const std::string cover = Trimmed(first(Field::Cover)); !cover.empty()) {
      Cover(cover, film);
    }
  }

  // The picture of an entry: inflated beside tellico.xml from the archive's
  // images/, or taken from the folder beside the file; a link or a missing
  // picture leaves the film without one.
  void Cover(const std::string& cover, Film& film) {
    const std::string shown = "l'affiche « " + Zip::Printable(cover) + " »";
    if (cover.find("://") != std::string::npos) {
      film.note = shown + " est une adresse extérieure, elle est ignorée";
      return;
    }
    const std::string entry = "images/" + cover;
    const bool plain = Zip::SafeName(entry) && cover.find('/') == std::string::npos;
    if (plain && zip_ && zip_->Refuses(entry)) {
      return;  // said already
    }
    if (plain && zip_ && zip_->Has(entry)) {
      // Two files in turn: the import copies each before asking the next.
      const std::string to = temp_.filePath(QString("image%1").arg(++images_ % 2)).toStdString();
      try {
        zip_->Extract(entry, to);
        film.poster = to;
      } catch (const Zip::Error& e) {
        film.note = std::string(e.what()) + " ; la fiche est écrite sans affiche";
      }
      return;
    }
    // The file's own bytes, whatever their name.
    ReadEmbeddedImages();
    if (const auto found = embedded_.find(cover); found != embedded_.end()) {
      film.poster = found->second;
      return;
    }
    if (!plain) {
      film.note = shown + (zip_ ? " sort de l'archive" : " sort du dossier de la collection") +
                  ", elle est ignorée";
      return;
    }
    film.poster = PictureInside(beside_, cover, film.note);
  }

  QTemporaryDir temp_;
  std::unique_ptr<Zip::Reader> zip_;
  std::string beside_;  // the NAME_files folder
  std::string xmlPath_;
  QFile xmlFile_;
  QXmlStreamReader xml_;
  std::deque<std::string> pending_;
  std::unordered_map<std::string, std::string> embedded_;  // picture id -> its file
  std::vector<std::string> imageProblems_;
  bool embeddedRead_ = false;
  int count_ = 0;
  int images_ = 0;
  bool broken_ = false;
};

}  // namespace

std::unique_ptr<Source> OpenTellico(const std::string& path) {
  return std::make_unique<TellicoSource>(path);
}

}  // namespace Exchange
