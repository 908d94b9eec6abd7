/*
 * Films from a Source become cards of the catalogue, in two passes over the same source. Scan runs
 * each film through Prepare and fills a Preview without writing; Start then rewinds the source and
 * opens a catalogue batch, and Write hands each film to WriteOne until Finish closes that batch.
 * Both passes stop at a deadline and go on at the next call, keeping their place in the source and
 * in titles_, so Scan must not be called while a writing pass is running. Text arrives in UTF-8
 * and is compared and written in Windows-1252.
 */
#include "exchange/import.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <fstream>
#include <set>

#include "cards/file/film_files.h"
#include "cards/file/op_film.h"
#include "cards/folder/film_dir.h"
#include "cards/text/ansi.h"
#include "cards/text/storable.h"

namespace Exchange {

namespace {

// Goes through the Windows-1252 byte and back, so the message shows the character as the card will
// hold it.
std::string Utf8Of(char32_t cp) {
  return Ansi::ToUtf8(std::string(1, static_cast<char>(Ansi::FromUnicode(cp))));
}

std::string ReplacementText(const Ansi::Replacement& r) {
  if (r.to == 0) {
    return Ansi::Describe(r.from) + " retiré";
  }
  // Drops what Describe puts before its first space. Without a space, find gives npos and npos + 1
  // wraps to 0, so the whole text stays.
  return Ansi::Describe(r.from).substr(Ansi::Describe(r.from).find(' ') + 1) + " → " + Utf8Of(r.to);
}

// Card lines hold no CR (it ends a line) and no byte 26 (it ends the text);
// a lone LF is an ordinary character.
std::string CardLineText(std::string text, std::vector<Ansi::Replacement>& dropped) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      // In a CR LF pair the CR goes and the next turn keeps the LF; a CR alone becomes an LF. So
      // "a\r\nb" and "a\rb" both give "a\nb".
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        continue;
      }
      out += '\n';
    } else if (text[i] == '\x1A') {
      // A target of 0 makes ReplacementText say the character was removed, so the loss shows in
      // the messages.
      dropped.push_back({0x1A, 0});
    } else {
      out += text[i];
    }
  }
  return out;
}

// rfind from position 0 can match at the start alone, so "http:" further into a path does not
// count, while "://" counts anywhere.
bool IsOutsideAddress(const std::string& path) {
  return path.find("://") != std::string::npos || path.rfind("file:", 0) == 0 ||
         path.rfind("http:", 0) == 0 || path.rfind("https:", 0) == 0;
}

// Judged by the first three bytes, whatever the file's extension. A file that cannot be opened or
// is shorter than that gives a short read, hence false.
bool IsJpeg(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char magic[3] = {};
  in.read(reinterpret_cast<char*>(magic), 3);
  return in.gcount() == 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF;
}

const char* const kFieldNames[Card::LineCount] = {"Titre", "Réalisateur", "Année",   "Nationalité",
                                                  "Type",  "Durée",       "Acteurs", "Résumé"};

// The wished name without its ".film" (kept in `extension` as spelt), or ""
// when it would leave the folder.
std::string SafeStem(const std::string& file, std::string* extension = nullptr) {
  std::string stem = file;
  if (extension != nullptr) {
    *extension = ".film";
  }
  // A name must be longer than the five characters of ".film" to lose them: "Alien.FILM" gives the
  // stem "Alien" and the extension ".FILM", while a bare ".film" stays whole.
  if (stem.size() > 5 && Ansi::UpperAscii(stem.substr(stem.size() - 5)) == ".FILM") {
    if (extension != nullptr) {
      *extension = stem.substr(stem.size() - 5);
    }
    stem.resize(stem.size() - 5);
  }
  // The explicit length 3 puts the NUL among the searched characters; a plain C string would end
  // before it.
  if (stem.empty() || stem == "." || stem == ".." ||
      stem.find_first_of(std::string("/\\\0", 3)) != std::string::npos) {
    return {};
  }
  return stem;
}

}  // namespace

void Listed::Add(std::string item) {
  ++count;
  // count goes on past kShown: after 1200 calls the list holds 1000 texts and still reports 1200.
  if (items.size() < kShown) {
    items.push_back(std::move(item));
  }
}

// Works byte by byte. The bytes of a multi-byte UTF-8 character are all 0x80 or above, so accented
// letters pass unchanged, capitals included: "Été: Fin" gives "Été__fin".
std::string StemFromTitle(const std::string& utf8Title) {
  std::string stem = utf8Title;
  for (char& c : stem) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == ' ' || std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos) {
      c = '_';
    } else if (byte < 0x80) {
      c = static_cast<char>(Ansi::LowerAsciiChar(byte));
    }
  }
  return stem;
}

// Stops at the first line it must refuse, so `lines` can be relied on only when `refusal` is
// empty; callers test that first.
Prepared Prepare(const Film& film) {
  Prepared prepared;
  std::set<std::string> seen;
  for (int i = 0; i < Card::LineCount; ++i) {
    std::vector<Ansi::Replacement> dropped;
    const std::string text = CardLineText(film.lines[i], dropped);
    Ansi::Storable storable = Ansi::ToStorable(std::string_view(text));
    if (!storable.validUtf8) {
      prepared.refusal = std::string(kFieldNames[i]) + " : texte UTF-8 invalide";
      return prepared;
    }
    if (!storable.unstorable.empty()) {
      std::string chars;
      for (const char32_t cp : storable.unstorable) {
        const std::string one = Ansi::Describe(cp);
        if (chars.find(one) == std::string::npos) {
          chars += (chars.empty() ? "" : ", ") + one;
        }
      }
      prepared.refusal = std::string(kFieldNames[i]) +
                         " : caractères sans équivalent en Windows-1252 (" + chars + ")";
      return prepared;
    }
    dropped.insert(dropped.end(), storable.replaced.begin(), storable.replaced.end());
    // `seen` spans all the card's lines, so a character replaced in both the title and the summary
    // is listed once.
    for (const auto& r : dropped) {
      if (std::string item = ReplacementText(r); seen.insert(item).second) {
        prepared.replaced.push_back(std::move(item));
      }
    }
    prepared.lines[i] = std::move(storable.bytes);
  }
  // Tested after the conversion, so a title made up solely of removed characters, such as byte 26,
  // is refused too.
  if (prepared.lines[0].empty()) {
    prepared.refusal = "titre vide";
  }
  return prepared;
}

Importer::Importer(Catalogue& catalogue, std::unique_ptr<Source> source)
    : catalogue_(catalogue), source_(std::move(source)) {}

// An importer dropped between two Write slices still ends its batch here.
Importer::~Importer() {
  try {
    Finish();
  } catch (...) {
    // A destructor stays quiet; the cards written are whole anyway.
  }
}

namespace {

std::unordered_set<std::string> CatalogueTitles(const Catalogue& catalogue) {
  std::unordered_set<std::string> titles;
  for (const auto id : catalogue.Entries()) {
    titles.insert(catalogue.Title(id));
  }
  return titles;
}

}  // namespace

bool Importer::Scan(Clock::time_point until) {
  // The first slice takes the titles and rewinds; later slices go on from where the source stands.
  if (!scanning_) {
    scanning_ = true;
    titles_ = CatalogueTitles(catalogue_);
    source_->Rewind();
  }
  Film film;
  std::string problem;
  // The clock is read between films, so a single slow film can overrun the deadline.
  while (Clock::now() < until) {
    const Source::Read read = source_->Next(film, problem);
    if (read == Source::Read::End) {
      return true;
    }
    if (read == Source::Read::Skipped) {
      preview_.problems.Add(problem);
      continue;
    }
    const Prepared prepared = Prepare(film);
    if (!prepared.refusal.empty()) {
      preview_.problems.Add(film.where + " : " + prepared.refusal + ", fiche refusée");
      continue;
    }
    if (!film.file.empty() && SafeStem(film.file).empty()) {
      preview_.problems.Add(film.where + " : le nom de fichier « " + film.file +
                            " » sort du répertoire des films, fiche refusée");
      continue;
    }
    // From here on the film is kept: a poster problem or a replaced character is listed, and the
    // film still counts as new or existing.
    if (!film.note.empty()) {
      preview_.problems.Add(film.where + " : " + film.note);
    }
    if (!film.poster.empty() && IsOutsideAddress(film.poster)) {
      preview_.problems.Add(film.where + " : l'affiche « " + film.poster +
                            " » est une adresse extérieure, elle est ignorée");
    }
    if (!prepared.replaced.empty()) {
      std::string list;
      for (const auto& item : prepared.replaced) {
        list += (list.empty() ? "" : ", ") + item;
      }
      preview_.replaced.Add(film.where + " : " + list);
    }
    if (titles_.count(prepared.lines[0]) > 0) {
      preview_.existing.Add(film.where + " : " + Ansi::ToUtf8(prepared.lines[0]));
    } else {
      ++preview_.toAdd;
      // Makes a title met earlier in the source count as existing: two rows "Alien", unknown to
      // the catalogue, give one film to add and one existing.
      titles_.insert(prepared.lines[0]);
    }
  }
  return false;
}

void Importer::Start(Conflict conflict) {
  conflict_ = conflict;
  report_ = Report();
  // Scan added the titles it expected to be written, so the set is taken afresh; otherwise each of
  // those films would pass for one already there.
  titles_ = CatalogueTitles(catalogue_);
  names_.clear();
  for (const auto& name : FilmDir::FindFiles(catalogue_.FilmPath() + "*")) {
    names_.insert(Ansi::UpperAscii(name));
  }
  source_->Rewind();
  // writing_ is set once the batch is open, so Finish calls EndBatch only for a batch that began.
  catalogue_.BeginBatch();
  writing_ = true;
}

bool Importer::Write(Clock::time_point until) {
  Film film;
  std::string problem;
  while (writing_ && Clock::now() < until) {
    const Source::Read read = source_->Next(film, problem);
    if (read == Source::Read::End) {
      Finish();
      return true;
    }
    if (read == Source::Read::Skipped) {
      Refuse(problem);
      continue;
    }
    WriteOne(film);
  }
  // False when the deadline came first; true at once when no pass is running, as after Cancel.
  return !writing_;
}

void Importer::Cancel() {
  if (writing_) {
    report_.cancelled = true;
  }
  Finish();
}

void Importer::Finish() {
  if (writing_) {
    // Cleared before EndBatch, so that a second Finish, from Cancel or the destructor, does not
    // end the batch twice.
    writing_ = false;
    if (const int err = catalogue_.EndBatch(); err != 0) {
      report_.messages.Add("Les fiches écrites n'ont pas pu être mises en sûreté sur le disque : " +
                           std::string(Op_Film::InOutError(Op_Film::ErrorCode(err)).what()));
    }
  }
  // Deleting the QTemporaryDir removes its folder with the converted posters.
  temp_.reset();
}

void Importer::Refuse(const std::string& why) {
  ++report_.refused;
  report_.messages.Add(why);
}

// A name is taken if either its card or its poster exists, in any ASCII case. With ALIEN.FILM and
// alien_2.jpg in the folder, "alien" gives "alien_3".
std::string Importer::FreeCardName(const std::string& stem) {
  for (int n = 1;; ++n) {
    const std::string candidate = n == 1 ? stem : stem + "_" + std::to_string(n);
    if (names_.count(Ansi::UpperAscii(candidate + ".film")) == 0 &&
        names_.count(Ansi::UpperAscii(candidate + ".jpg")) == 0) {
      return candidate;
    }
  }
}

// No poster problem handled here refuses the film: each adds a message and gives "", and the card
// is written without a picture.
std::string Importer::PosterFor(const Film& film) {
  if (!film.note.empty()) {
    report_.messages.Add(film.where + " : " + film.note);
  }
  if (film.poster.empty()) {
    return {};
  }
  const std::string where = film.where + " : l'affiche « " + film.poster + " »";
  if (IsOutsideAddress(film.poster)) {
    report_.messages.Add(where + " est une adresse extérieure, elle est ignorée");
    return {};
  }
  if (!FilmFiles::IsFile(film.poster)) {
    report_.messages.Add(where + " est introuvable, la fiche est écrite sans elle");
    return {};
  }
  if (IsJpeg(film.poster)) {
    return film.poster;
  }
  QImageReader reader(QString::fromStdString(film.poster));
  const QImage image = reader.read();
  if (image.isNull()) {
    report_.messages.Add(where + " n'est pas une image lisible (" +
                         reader.errorString().toStdString() + "), la fiche est écrite sans elle");
    return {};
  }
  if (!temp_) {
    temp_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/ombrelune-import-XXXXXX");
  }
  // Two names in turn, affiche1.jpg then affiche0.jpg, keep the folder small. A returned path is
  // overwritten two conversions later, so the caller must be done with it by then.
  const QString converted = temp_->filePath(QString("affiche%1.jpg").arg(++converted_ % 2));
  if (!temp_->isValid() || !image.save(converted, "JPG", 90)) {
    report_.messages.Add(where +
                         " n'a pas pu être convertie en JPEG, la fiche est écrite sans elle");
    return {};
  }
  return converted.toStdString();
}

void Importer::WriteOne(const Film& film) {
  // Prepared again, because Scan keeps its messages and not the converted lines.
  const Prepared prepared = Prepare(film);
  if (!prepared.refusal.empty()) {
    Refuse(film.where + " : " + prepared.refusal + ", fiche refusée");
    return;
  }
  const std::string& title = prepared.lines[0];
  const bool known = titles_.count(title) > 0;
  try {
    if (known && conflict_ == Conflict::Skip) {
      ++report_.skipped;
      report_.messages.Add(film.where + " : « " + Ansi::ToUtf8(title) +
                           " » est déjà dans le catalogue, fiche ignorée");
      return;
    }
    // titles_ also holds what this import added, so a second film of the same title can replace
    // the card just written. If no card is found by that title, the film goes on as a new one.
    if (known && conflict_ == Conflict::Replace) {
      const std::string file = catalogue_.FindFilmByTitle(title);
      if (!file.empty()) {
        catalogue_.AddCard(prepared.lines, catalogue_.CardPath(file), PosterFor(film));
        ++report_.replaced;
        return;
      }
    }
    std::string extension = ".film";
    const std::string stem =
        film.file.empty() ? StemFromTitle(Ansi::ToUtf8(title)) : SafeStem(film.file, &extension);
    if (stem.empty()) {
      Refuse(film.where + " : le nom de fichier « " + film.file +
             " » sort du répertoire des films, fiche refusée");
      return;
    }
    const std::string name = FreeCardName(stem);
    const std::string poster = PosterFor(film);
    catalogue_.AddNewCard(prepared.lines, catalogue_.CardPath(name + extension), poster);
    // Names are reserved after the write succeeded, so a failed card leaves its name free. The
    // .jpg is reserved even when there is no poster.
    names_.insert(Ansi::UpperAscii(name + extension));
    names_.insert(Ansi::UpperAscii(name + ".jpg"));
    titles_.insert(title);
    ++report_.added;
  } catch (const Op_Film::InOutError& e) {
    // A failed write counts as one refusal, and the import goes on with the next film.
    Refuse(film.where + " : « " + Ansi::ToUtf8(title) + " » n'a pas pu être écrite (" + e.what() +
           ")");
  }
}

}  // namespace Exchange
