#include "exchange/sources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QXmlStreamReader>
#include <cctype>

#include "cards/text/ansi.h"

namespace Exchange {

const std::array<std::string, kColumnCount>& Header() {
  static const std::array<std::string, kColumnCount> header = {
      "Titre", "Réalisateur", "Année",  "Nationalité", "Type",
      "Durée", "Acteurs",     "Résumé", "Fichier",     "Affiche"};
  return header;
}

std::string YearOf(const std::string& date) {
  // The first run of four digits.
  for (std::size_t i = 0; i + 4 <= date.size(); ++i) {
    bool digits = true;
    for (std::size_t k = 0; k < 4; ++k) {
      digits = digits && std::isdigit(static_cast<unsigned char>(date[i + k]));
    }
    const bool alone =
        (i == 0 || !std::isdigit(static_cast<unsigned char>(date[i - 1]))) &&
        (i + 4 == date.size() || !std::isdigit(static_cast<unsigned char>(date[i + 4])));
    if (digits && alone) {
      return date.substr(i, 4);
    }
  }
  return date;
}

namespace {

// A header name folded for matching: no accents, no case, no spaces.
QString Folded(const QString& name) {
  QString folded;
  for (const QChar c : name.normalized(QString::NormalizationForm_D)) {
    if (c.isLetterOrNumber()) {
      folded += c.toLower();
    }
  }
  return folded;
}

int ColumnOf(const QString& name) {
  static const char* const kNames[kColumnCount][5] = {
      {"titre", "title", "titreoriginal", nullptr},
      {"realisateur", "director", "realisation", nullptr},
      {"annee", "year", "date", nullptr},
      {"nationalite", "nationality", "country", "pays", nullptr},
      {"type", "genre", nullptr},
      {"duree", "runningtime", "time", "length", nullptr},
      {"acteurs", "actors", "cast", "interpretes", nullptr},
      {"resume", "synopsis", "plot", "description", nullptr},
      {"fichier", "file", nullptr},
      {"affiche", "poster", "cover", "image", nullptr},
  };
  const QString folded = Folded(name);
  for (int column = 0; column < kColumnCount; ++column) {
    for (const char* const* alias = kNames[column]; *alias != nullptr; ++alias) {
      if (folded == QLatin1String(*alias)) {
        return column;
      }
    }
  }
  return -1;
}

std::string ToUtf8(const std::string& text, Csv::Encoding encoding) {
  return encoding == Csv::Encoding::Utf8 ? text : Ansi::ToUtf8(text);
}

std::string Join(const std::vector<std::string>& items, const std::string& separator) {
  std::string joined;
  for (const auto& item : items) {
    if (!joined.empty()) {
      joined += separator;
    }
    joined += item;
  }
  return joined;
}

std::string Where(std::int64_t line) { return "ligne " + std::to_string(line); }

class CsvSource : public Source {
 public:
  CsvSource(const std::string& path, const CsvLayout& layout)
      : reader_(path),
        layout_(layout),
        folder_(QFileInfo(QString::fromStdString(path)).absolutePath().toStdString() + "/"),
        realFolder_(QFileInfo(QString::fromStdString(folder_)).canonicalFilePath() + "/") {
    Rewind();
  }

  Read Next(Film& film, std::string& problem) override {
    Csv::Record record;
    for (;;) {
      if (!reader_.Next(record)) {
        return Read::End;
      }
      if (!record.error.empty()) {
        problem = Where(record.line) + " : " + record.error + ", ligne ignorée";
        return Read::Skipped;
      }
      // Blank lines separate nothing.
      if (record.fields.size() == 1 && record.fields[0].empty()) {
        continue;
      }
      break;
    }
    film = Film();
    film.where = Where(record.line);
    std::array<std::string*, kColumnCount> into{};
    for (int i = 0; i < Card::LineCount; ++i) {
      into[i] = &film.lines[i];
    }
    into[kFile] = &film.file;
    into[kPoster] = &film.poster;
    for (int column = 0; column < kColumnCount; ++column) {
      const int at = layout_.column[column];
      if (at >= 0 && static_cast<std::size_t>(at) < record.fields.size()) {
        *into[column] = ToUtf8(record.fields[at], layout_.encoding);
      }
    }
    // A poster named relative to the table lies beside it; an absolute path
    // (the program's own export writes them) or one that leaves the table's
    // folder ("../", a link) is the import's to allow.
    if (!film.poster.empty() && film.poster.find("://") == std::string::npos) {
      if (film.poster.front() == '/') {
        film.posterOutside = true;
      } else {
        film.poster = folder_ + film.poster;
        film.posterOutside = !Inside(film.poster);
      }
    }
    return Read::Film;
  }

  void Rewind() override {
    reader_.Rewind();
    Csv::Record header;
    reader_.Next(header);  // the header row
  }

  double Progress() const override {
    return reader_.Size() > 0 ? static_cast<double>(reader_.Position()) / reader_.Size() : 1.0;
  }

 private:
  // Whether `path` lies in the table's folder tree, its links followed.
  bool Inside(const std::string& path) const {
    const QString file = QString::fromStdString(path);
    QString real = QFileInfo(file).canonicalFilePath();
    if (real.isEmpty()) {
      real = QDir::cleanPath(file);  // missing: said so when it is copied
    }
    return realFolder_.size() > 1 && real.startsWith(realFolder_);
  }

  Csv::Reader reader_;
  CsvLayout layout_;
  std::string folder_;
  QString realFolder_;
};

}  // namespace

CsvLayout ReadCsvLayout(const std::string& path) {
  CsvLayout layout;
  try {
    layout.encoding = Csv::DetectEncoding(path);
    Csv::Reader reader(path);
    Csv::Record header;
    if (!reader.Next(header) || !header.error.empty()) {
      throw SourceError("Le fichier « " + path + " » n'a pas de ligne d'en-tête lisible.");
    }
    layout.column.fill(-1);
    bool allKnown = true;
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
      layout.header.push_back(ToUtf8(header.fields[i], layout.encoding));
      const int column = ColumnOf(QString::fromStdString(layout.header.back()));
      if (column < 0) {
        allKnown = false;
      } else if (layout.column[column] < 0) {
        layout.column[column] = static_cast<int>(i);
      }
    }
    layout.complete = allKnown && layout.column[kTitle] >= 0;
  } catch (const std::runtime_error& e) {
    throw SourceError(e.what());
  }
  return layout;
}

std::unique_ptr<Source> OpenCsv(const std::string& path, const CsvLayout& layout) {
  try {
    return std::make_unique<CsvSource>(path, layout);
  } catch (const std::runtime_error& e) {
    throw SourceError(e.what());
  }
}

namespace {

// A GCstar film collection: <item> elements whose simple fields are
// attributes and whose lists (actors, genres, countries) are <line><col>
// children; pictures are paths beside the file.
class GcstarSource : public Source {
 public:
  explicit GcstarSource(const std::string& path) : file_(QString::fromStdString(path)) {
    if (!file_.open(QIODevice::ReadOnly)) {
      throw SourceError("Impossible d'ouvrir le fichier « " + path + " ».");
    }
    folder_ = QFileInfo(file_).absolutePath().toStdString() + "/";
    Rewind();
  }

  Read Next(Film& film, std::string& problem) override {
    while (!xml_.atEnd() && !broken_) {
      xml_.readNext();
      if (xml_.isStartElement() && xml_.name() == QLatin1String("item")) {
        return ReadItem(film, problem);
      }
    }
    return Finish(problem);
  }

  void Rewind() override {
    file_.seek(0);
    xml_.clear();
    xml_.setDevice(&file_);
    count_ = 0;
    broken_ = false;
  }

  double Progress() const override {
    return file_.size() > 0 ? static_cast<double>(file_.pos()) / file_.size() : 1.0;
  }

 private:
  Read Finish(std::string& problem) {
    if (xml_.hasError() && !broken_) {
      broken_ = true;
      problem = "XML mal formé à la ligne " + std::to_string(xml_.lineNumber()) + " : " +
                xml_.errorString().toStdString() + " ; la suite du fichier est ignorée";
      return Read::Skipped;
    }
    return Read::End;
  }

  Read ReadItem(Film& film, std::string& problem) {
    film = Film();
    ++count_;
    film.where = "film " + std::to_string(count_);
    const auto attributes = xml_.attributes();
    auto attribute = [&](const char* name) {
      return attributes.value(QLatin1String(name)).toString().toStdString();
    };
    film.lines[kTitle] = attribute("title");
    film.lines[kYear] = YearOf(attribute("date"));
    film.lines[kDuration] = attribute("time");
    film.lines[kDirector] = attribute("director");
    film.lines[kNationality] = attribute("country");
    film.lines[kType] = attribute("genre");
    film.lines[kActors] = attribute("actors");
    film.lines[kSummary] = attribute("synopsis");
    film.poster = attribute("image");
    // Children: lists of <line><col>, or plain text.
    while (xml_.readNextStartElement()) {
      const QString field = xml_.name().toString();
      std::string text;
      std::vector<std::string> items;
      while (!xml_.atEnd()) {
        xml_.readNext();
        if (xml_.isCharacters()) {
          text += xml_.text().toString().toStdString();
        } else if (xml_.isStartElement() && xml_.name() == QLatin1String("line")) {
          // The first column of each line: the actor, not the role.
          bool first = true;
          while (xml_.readNextStartElement()) {
            const std::string col = xml_.readElementText().toStdString();
            if (first) {
              items.push_back(col);
              first = false;
            }
          }
        } else if (xml_.isEndElement() && xml_.name() == field) {
          break;
        }
      }
      std::string* into = nullptr;
      if (field == QLatin1String("actors")) {
        into = &film.lines[kActors];
      } else if (field == QLatin1String("genre")) {
        into = &film.lines[kType];
      } else if (field == QLatin1String("country")) {
        into = &film.lines[kNationality];
      } else if (field == QLatin1String("synopsis")) {
        into = &film.lines[kSummary];
      } else if (field == QLatin1String("director")) {
        into = &film.lines[kDirector];
      }
      if (into == nullptr) {
        continue;
      }
      if (items.empty()) {
        if (!text.empty()) {
          *into = text;
        }
      } else if (into == &film.lines[kActors]) {
        *into = Card::JoinActors(items);
      } else {
        *into = Join(items, ", ");
      }
    }
    if (xml_.hasError()) {
      return Finish(problem);
    }
    if (!film.poster.empty() && film.poster.front() != '/' &&
        film.poster.find("://") == std::string::npos) {
      film.poster = folder_ + film.poster;
    }
    return Read::Film;
  }

  QFile file_;
  QXmlStreamReader xml_;
  std::string folder_;
  int count_ = 0;
  bool broken_ = false;
};

}  // namespace

std::unique_ptr<Source> OpenGcstar(const std::string& path) {
  return std::make_unique<GcstarSource>(path);
}

std::unique_ptr<Source> OpenAny(const std::string& path) {
  const QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower();
  if (suffix == QLatin1String("gcs")) {
    return OpenGcstar(path);
  }
  if (suffix == QLatin1String("tc")) {
    return OpenTellico(path);
  }
  if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt")) {
    const CsvLayout layout = ReadCsvLayout(path);
    if (layout.column[kTitle] < 0) {
      throw SourceError("Le fichier « " + path + " » n'a pas de colonne « Titre ».");
    }
    return OpenCsv(path, layout);
  }
  throw SourceError("Format de fichier inconnu : « " + path + " » (attendu : .csv, .gcs ou .tc).");
}

}  // namespace Exchange
