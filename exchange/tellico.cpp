// Tellico collections (.tc): a zip holding tellico.xml and, under images/,
// the pictures its entries name. Only the entries needed are inflated, into
// a temporary folder that goes with the source.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <deque>

#include "exchange/sources.h"
#include "exchange/zip_reader.h"

namespace Exchange {

namespace {

// Gives the films of a Tellico archive as a Source. The constructor inflates tellico.xml into a
// temporary folder; Next then streams it, builds one film per entry element, and inflates that
// entry's cover into the same folder. What the zip reader refused is queued in pending_ and given
// as Skipped ahead of the films, again after each Rewind. The folder goes with the source, so a
// poster path must be used while the source lives and before two more covers are inflated.
class TellicoSource : public Source {
 public:
  explicit TellicoSource(const std::string& path)
      : temp_(QDir::tempPath() + "/ombrelune-tellico-XXXXXX") {
    try {
      zip_ = std::make_unique<Zip::Reader>(path);
      // Tested before the extraction, which writes into that folder.
      if (!temp_.isValid()) {
        throw SourceError("Impossible de créer un dossier temporaire pour « " + path + " ».");
      }
      xmlPath_ = temp_.filePath("tellico.xml").toStdString();
      zip_->Extract("tellico.xml", xmlPath_);
    } catch (const Zip::Error& e) {
      throw SourceError("« " + path + " » : " + e.what());
    }
    xmlFile_.setFileName(QString::fromStdString(xmlPath_));
    if (!xmlFile_.open(QIODevice::ReadOnly)) {
      throw SourceError("« " + path + " » : tellico.xml illisible.");
    }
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
        // An error inside the entry leaves it half read, so it is not given out, and the error is
        // reported below instead.
        if (xml_.hasError()) {
          break;
        }
        return Read::Film;
      }
    }
    if (xml_.hasError() && !broken_) {
      // Makes the next call answer End, so the error is reported once per pass.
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
    // Numbering starts again, so "film 3" means the same entry in the messages of both passes.
    count_ = 0;
    broken_ = false;
    pending_.assign(zip_->Refused().begin(), zip_->Refused().end());
  }

  double Progress() const override {
    // Measured on the inflated XML, so the size of the pictures plays no part. An empty file
    // counts as done, which avoids dividing by zero.
    return xmlFile_.size() > 0 ? static_cast<double>(xmlFile_.pos()) / xmlFile_.size() : 1.0;
  }

 private:
  // Reads one <entry>: each field a child, lists as <plural><singular>, the
  // cast's rows as <cast><column>actor</column><column>role</column></cast>.
  void ReadEntry(Film& film) {
    film = Film();
    film.where = "film " + std::to_string(++count_);
    std::vector<std::string> directors, nationalities, genres, cast;
    std::string cover;
    while (xml_.readNextStartElement()) {
      const QString field = xml_.name().toString();
      // Reads the children of the current list element and leaves the reader at its end tag. With
      // firstColumn, a row holding an actor and a role adds the actor alone; a row without columns
      // adds an empty string.
      auto list = [&](const char* item, std::vector<std::string>& into, bool firstColumn) {
        while (xml_.readNextStartElement()) {
          if (xml_.name() == QLatin1String(item)) {
            if (firstColumn) {
              std::string actor;
              bool first = true;
              // The later columns are read too, though dropped, because the reader must reach the
              // end of the row before the next one.
              while (xml_.readNextStartElement()) {
                const std::string text = xml_.readElementText().toStdString();
                if (first) {
                  actor = text;
                  first = false;
                }
              }
              into.push_back(actor);
            } else {
              into.push_back(xml_.readElementText().toStdString());
            }
          } else {
            // Without the skip, the next readNextStartElement would go into this element, and its
            // end tag would stop the loop before the list is over.
            xml_.skipCurrentElement();
          }
        }
      };
      if (field == QLatin1String("title")) {
        film.lines[kTitle] = xml_.readElementText().toStdString();
      } else if (field == QLatin1String("year")) {
        film.lines[kYear] = xml_.readElementText().toStdString();
      } else if (field == QLatin1String("running-time")) {
        film.lines[kDuration] = xml_.readElementText().toStdString();
      } else if (field == QLatin1String("plot")) {
        film.lines[kSummary] = xml_.readElementText().toStdString();
      } else if (field == QLatin1String("cover")) {
        cover = xml_.readElementText().toStdString();
      } else if (field == QLatin1String("directors")) {
        list("director", directors, false);
      } else if (field == QLatin1String("nationalitys")) {
        list("nationality", nationalities, false);
      } else if (field == QLatin1String("genres")) {
        list("genre", genres, false);
      } else if (field == QLatin1String("casts")) {
        list("cast", cast, true);
      } else {
        // Skipped whole, so that the children of a field that is not imported are not taken for
        // fields of the entry.
        xml_.skipCurrentElement();
      }
    }
    auto join = [](const std::vector<std::string>& items, const char* separator) {
      std::string joined;
      for (const auto& item : items) {
        joined += (joined.empty() ? "" : separator) + item;
      }
      return joined;
    };
    // An absent list leaves its vector empty and so gives an empty line; two genres "Drame" and
    // "Policier" give "Drame, Policier".
    film.lines[kDirector] = join(directors, ", ");
    film.lines[kNationality] = join(nationalities, ", ");
    film.lines[kType] = join(genres, ", ");
    film.lines[kActors] = Card::JoinActors(cast);
    if (!cover.empty()) {
      Cover(cover, film);
    }
  }

  // The picture of an entry, inflated beside tellico.xml; a link or a
  // missing entry leaves the film without one.
  void Cover(const std::string& cover, Film& film) {
    // The film is still given as Read::Film; the note carries the reason, and the importer adds it
    // to its messages.
    if (cover.find("://") != std::string::npos) {
      film.note = "l'affiche « " + cover + " » est une adresse extérieure, elle est ignorée";
      return;
    }
    const std::string entry = "images/" + cover;
    // Checks the joined name, so a cover such as "../x" is judged with its images/ prefix, as it
    // would be looked up.
    if (!Zip::SafeName(entry)) {
      film.note = "l'affiche « " + cover + " » sort de l'archive, elle est ignorée";
      return;
    }
    if (!zip_->Has(entry)) {
      return;  // refused already, or not kept in the file
    }
    // Two files in turn: the import copies each before asking the next.
    const std::string to = temp_.filePath(QString("image%1").arg(++images_ % 2)).toStdString();
    try {
      zip_->Extract(entry, to);
      // Set after Extract has returned, so a picture that fails leaves a note and no path to a
      // partial file.
      film.poster = to;
    } catch (const Zip::Error& e) {
      film.note = std::string(e.what()) + " ; la fiche est écrite sans affiche";
    }
  }

  // Declared first, so destroyed last: xmlFile_ is closed and zip_ is gone before the folder is
  // removed.
  QTemporaryDir temp_;
  std::unique_ptr<Zip::Reader> zip_;
  std::string xmlPath_;
  QFile xmlFile_;
  QXmlStreamReader xml_;
  std::deque<std::string> pending_;
  int count_ = 0;
  // Its parity picks the file name, image1 then image0, so Rewind has no need to reset it.
  int images_ = 0;
  bool broken_ = false;
};

}  // namespace

std::unique_ptr<Source> OpenTellico(const std::string& path) {
  return std::make_unique<TellicoSource>(path);
}

}  // namespace Exchange
