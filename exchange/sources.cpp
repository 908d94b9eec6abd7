#include "exchange/sources.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QXmlStreamReader>
#include <cctype>

#include "cards/text/ansi.h"
#include "exchange/collection_files.h"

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

std::string Where(std::int64_t line) { return "ligne " + std::to_string(line); }

class CsvSource : public Source {
 public:
  CsvSource(const std::string& path, const CsvLayout& layout)
      : reader_(path),
        layout_(layout),
        folder_(QFileInfo(QString::fromStdString(path)).absolutePath().toStdString() + "/") {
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
    // A poster named relative to the table lies beside it.
    if (!film.poster.empty() && film.poster.front() != '/' &&
        film.poster.find("://") == std::string::npos) {
      film.poster = folder_ + film.poster;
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
  Csv::Reader reader_;
  CsvLayout layout_;
  std::string folder_;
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

std::unique_ptr<Source> OpenAny(const std::string& path) {
  const QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower();
  if (suffix == QLatin1String("gcs")) {
    return OpenGcstar(path);
  }
  if (suffix == QLatin1String("tc")) {
    return OpenTellico(path);
  }
  if (suffix == QLatin1String("xml")) {
    return IsGcstarXml(path) ? OpenGcstar(path) : OpenTellico(path);
  }
  if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt")) {
    const CsvLayout layout = ReadCsvLayout(path);
    if (layout.column[kTitle] < 0) {
      throw SourceError("Le fichier « " + path + " » n'a pas de colonne « Titre ».");
    }
    return OpenCsv(path, layout);
  }
  throw SourceError("Format de fichier inconnu : « " + path +
                    " » (attendu : .csv, .gcs, .tc ou .xml).");
}

}  // namespace Exchange
