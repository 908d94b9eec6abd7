#include "exchange/export.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QTemporaryDir>
#include <unordered_map>

#include "cards/file/card.h"
#include "cards/file/op_film.h"
#include "cards/folder/film_dir.h"
#include "cards/folder/title_index.h"
#include "cards/text/ansi.h"
#include "platform/jpeg.h"

namespace Exchange {

namespace {

QString Q(const std::string& path) { return QString::fromStdString(path); }

// The canonical form of a path that may not exist yet: its nearest existing
// folder resolved, the rest added.
QString Canonical(const QString& path) {
  QFileInfo info(QDir::cleanPath(QDir(path).absolutePath()));
  QString rest;
  while (!info.exists() && !info.isRoot() && info.filePath() != info.path()) {
    rest = "/" + info.fileName() + rest;
    info = QFileInfo(info.path());
  }
  const QString base = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
  return QDir::cleanPath(base + rest);
}

struct CardRef {
  std::string file;
  std::string poster;  // "" for none
};

// The cards of the folder in the list's order, with their posters as the
// folder spells them (one listing for all).
std::vector<CardRef> CardsInOrder(const std::string& filmPath, const TitleOrder& order,
                                  Listed& problems) {
  std::vector<std::string> titles;
  std::vector<std::string> files;
  Titles::TitleIndex index;
  try {
    index.Load(filmPath, titles);
    for (std::size_t i = 0; i < titles.size(); ++i) {
      files.emplace_back(index.Card(i));
    }
  } catch (const Op_Film::InOutError&) {
    // A card that cannot be read: one by one, so that only it is left out.
    titles.clear();
    for (const auto& file : FilmDir::ListCards(filmPath)) {
      try {
        titles.push_back(Op_Film::ReadFilmLine(filmPath + file, 1));
        files.push_back(file);
      } catch (const Op_Film::InOutError& e) {
        problems.Add("La fiche « " + file + " » est illisible : " + e.what());
      }
    }
  }
  std::unordered_map<std::string, std::string> posters;
  for (const auto& name : FilmDir::FindFiles(filmPath + "*")) {
    const std::string upper = Ansi::UpperAscii(name);
    if (upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".JPG") == 0) {
      posters.emplace(upper, name);
    }
  }
  std::vector<CardRef> cards;
  cards.reserve(files.size());
  for (const std::size_t i : order(titles)) {
    CardRef card{files[i], {}};
    const auto dot = card.file.rfind('.');
    const auto poster = posters.find(Ansi::UpperAscii(card.file.substr(0, dot)) + ".JPG");
    if (poster != posters.end()) {
      card.poster = filmPath + poster->second;
    }
    cards.push_back(std::move(card));
  }
  return cards;
}

// A native name as text: UTF-8 when it is, else the code page of the cards.
std::string NameText(const std::string& name) {
  const QString text = QString::fromUtf8(name);
  return text.toUtf8().toStdString() == name ? name : Ansi::ToUtf8(name);
}

void CheckTarget(const std::string& filmPath, const std::string& target, bool overwrite) {
  if (IsInside(target, filmPath)) {
    throw ExportError("L'export ne peut pas être écrit dans le répertoire des films « " + filmPath +
                      " ».");
  }
  if (QFileInfo::exists(Q(target)) && !overwrite) {
    throw ExportError("« " + target + " » existe déjà.");
  }
}

}  // namespace

bool IsInside(const std::string& path, const std::string& folder) {
  const QString inner = Canonical(Q(path));
  const QString outer = Canonical(Q(folder));
  return inner == outer || inner.startsWith(outer.endsWith('/') ? outer : outer + "/");
}

std::string HtmlEscape(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (const char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

Exported ExportCsv(const std::string& filmPath, const std::string& target, bool overwrite,
                   const TitleOrder& order, const ExportProgress& progress) {
  CheckTarget(filmPath, target, overwrite);
  Exported exported;
  const std::vector<CardRef> cards = CardsInOrder(filmPath, order, exported.problems);

  // Written aside and renamed over the target at the end.
  QSaveFile out(Q(target));
  if (!out.open(QIODevice::WriteOnly)) {
    throw ExportError("Impossible d'écrire « " + target +
                      " » : " + out.errorString().toStdString());
  }
  std::string chunk(Csv::kUtf8Bom);
  chunk += Csv::Row(std::vector<std::string>(Header().begin(), Header().end()));
  std::vector<std::string> fields(kColumnCount);
  for (std::size_t n = 0; n < cards.size(); ++n) {
    const CardRef& card = cards[n];
    try {
      const Card::Lines lines = Card::ReadCard(filmPath + card.file);
      for (int i = 0; i < Card::LineCount; ++i) {
        fields[i] = Ansi::ToUtf8(lines[i]);
      }
      fields[kFile] = NameText(card.file);
      fields[kPoster] = NameText(card.poster);
      chunk += Csv::Row(fields);
      ++exported.cards;
    } catch (const Op_Film::InOutError& e) {
      exported.problems.Add("La fiche « " + NameText(card.file) + " » est illisible : " + e.what());
    }
    if (chunk.size() >= (1 << 20)) {
      out.write(chunk.data(), static_cast<qint64>(chunk.size()));
      chunk.clear();
    }
    if (progress && !progress(static_cast<int>(n + 1), static_cast<int>(cards.size()))) {
      out.cancelWriting();
      exported.cancelled = true;
      return exported;
    }
  }
  out.write(chunk.data(), static_cast<qint64>(chunk.size()));
  if (!out.commit()) {
    throw ExportError("Impossible d'écrire « " + target +
                      " » : " + out.errorString().toStdString());
  }
  return exported;
}

namespace {

constexpr int kThumbWidth = 90;
constexpr int kThumbHeight = 135;

// Sorting by a column and filtering rows, in the page itself.
constexpr char kScript[] = R"(<script>
(function () {
  var table = document.getElementById('films');
  var body = table.tBodies[0];
  var rows = Array.prototype.slice.call(body.rows);
  var plain = function (text) {
    return text.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();
  };
  var keys = rows.map(function (row) { return plain(row.textContent); });
  var heads = table.tHead.rows[0].cells;
  var order = {};
  Array.prototype.forEach.call(heads, function (head, column) {
    if (column === 0) { return; }
    head.addEventListener('click', function () {
      var up = order[column] = !order[column];
      var sorted = rows.slice().sort(function (a, b) {
        var x = a.cells[column].textContent, y = b.cells[column].textContent;
        var c = x.localeCompare(y, 'fr', {numeric: true, sensitivity: 'base'});
        return up ? c : -c;
      });
      sorted.forEach(function (row) { body.appendChild(row); });
    });
  });
  var filter = document.getElementById('filtre');
  var count = document.getElementById('compte');
  filter.addEventListener('input', function () {
    var wanted = plain(filter.value);
    var shown = 0;
    rows.forEach(function (row, i) {
      var keep = keys[i].indexOf(wanted) >= 0;
      row.style.display = keep ? '' : 'none';
      if (keep) { shown++; }
    });
    count.textContent = shown + ' film(s)';
  });
})();
</script>
)";

constexpr char kStyle[] =
    "<style>body{font-family:sans-serif;margin:1em}table{border-collapse:collapse}"
    "th{cursor:pointer;background:#eee;text-align:left}th,td{border:1px solid #ccc;"
    "padding:4px;vertical-align:top}img.vignette{max-width:90px}</style>\n";

std::string PageName(std::size_t n) {
  std::string digits = std::to_string(n + 1);
  return "f" + std::string(digits.size() < 6 ? 6 - digits.size() : 0, '0') + digits;
}

void WriteFile(const QString& path, const std::string& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(text.data(), static_cast<qint64>(text.size())) !=
          static_cast<qint64>(text.size()) ||
      !file.flush()) {
    throw ExportError("Impossible d'écrire « " + path.toStdString() +
                      " » : " + file.errorString().toStdString());
  }
}

std::string FilmPage(const Card::Lines& lines, const std::string& name, bool poster) {
  static const char* const kLabels[] = {"Titre", "Réalisateur", "Année",   "Nationalité",
                                        "Type",  "Durée",       "Acteurs", "Résumé"};
  std::string page = "<!DOCTYPE html>\n<html lang=\"fr\"><head><meta charset=\"utf-8\"><title>" +
                     HtmlEscape(Ansi::ToUtf8(lines[0])) + "</title>\n" + kStyle +
                     "</head><body>\n<p><a href=\"../index.html\">Retour au catalogue</a></p>\n"
                     "<h1>" +
                     HtmlEscape(Ansi::ToUtf8(lines[0])) + "</h1>\n";
  if (poster) {
    page += "<p><img src=\"../affiches/" + name + ".jpg\" alt=\"Affiche\"></p>\n";
  }
  page += "<dl>\n";
  for (int i = 1; i < Card::LineCount; ++i) {
    page += std::string("<dt>") + kLabels[i] + "</dt><dd>";
    if (i == kActors) {
      std::string names;
      for (const auto& actor : Card::SplitActors(lines[i])) {
        if (!actor.empty()) {
          names += (names.empty() ? "" : "<br>") + HtmlEscape(Ansi::ToUtf8(actor));
        }
      }
      page += names;
    } else {
      std::string text = HtmlEscape(Ansi::ToUtf8(lines[i]));
      for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 5) {
        text.replace(at, 1, "<br>\n");
      }
      page += text;
    }
    page += "</dd>\n";
  }
  page += "</dl>\n</body></html>\n";
  return page;
}

}  // namespace

Exported ExportWeb(const std::string& filmPath, const std::string& targetDir, bool overwrite,
                   const TitleOrder& order, const ExportProgress& progress) {
  CheckTarget(filmPath, targetDir, overwrite);
  // Only an earlier web catalogue (or an empty folder) is ever replaced:
  // never a folder of other files chosen by mistake.
  if (const QDir existing(Q(targetDir)); QFileInfo(Q(targetDir)).exists()) {
    const bool earlier = existing.exists("index.html") && existing.exists("films");
    if (!QFileInfo(Q(targetDir)).isDir() ||
        (!earlier && !existing.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))) {
      throw ExportError("« " + targetDir +
                        " » n'est pas un catalogue web exporté : il n'est pas remplacé.");
    }
  }
  const QFileInfo target(QDir::cleanPath(QDir(Q(targetDir)).absolutePath()));
  if (!QDir(target.path()).exists()) {
    throw ExportError("Le dossier « " + target.path().toStdString() + " » n'existe pas.");
  }
  Exported exported;
  const std::vector<CardRef> cards = CardsInOrder(filmPath, order, exported.problems);

  // Built beside the target, then renamed into place.
  QTemporaryDir built(target.path() + "/." + target.fileName() + "-XXXXXX");
  if (!built.isValid() || !QDir(built.path()).mkpath("films") ||
      !QDir(built.path()).mkpath("affiches") || !QDir(built.path()).mkpath("vignettes")) {
    throw ExportError("Impossible de créer le dossier « " + targetDir + " ».");
  }
  const QDir root(built.path());
  std::string index =
      "<!DOCTYPE html>\n<html lang=\"fr\"><head><meta charset=\"utf-8\">"
      "<title>Catalogue de films</title>\n";
  index += kStyle;
  index +=
      "</head><body>\n<h1>Catalogue de films</h1>\n"
      "<p><label>Filtrer : <input id=\"filtre\" type=\"search\"></label> "
      "<span id=\"compte\">" +
      std::to_string(cards.size()) +
      " film(s)</span></p>\n<table id=\"films\"><thead><tr><th>Affiche</th>";
  for (int i = 0; i < kActors; ++i) {
    index += "<th>" + Header()[i] + "</th>";
  }
  index += "</tr></thead><tbody>\n";

  for (std::size_t n = 0; n < cards.size(); ++n) {
    const CardRef& card = cards[n];
    const std::string name = PageName(n);
    Card::Lines lines;
    try {
      lines = Card::ReadCard(filmPath + card.file);
    } catch (const Op_Film::InOutError& e) {
      exported.problems.Add("La fiche « " + NameText(card.file) + " » est illisible : " + e.what());
      continue;
    }
    bool poster = false;
    if (!card.poster.empty()) {
      QFile file(Q(card.poster));
      QByteArray data;
      if (file.open(QIODevice::ReadOnly)) {
        data = file.readAll();
      }
      try {
        const QImage small =
            DecodeJpeg(data, QSize(kThumbWidth, kThumbHeight))
                .scaled(kThumbWidth, kThumbHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QFile full(root.filePath(Q("affiches/" + name + ".jpg")));
        poster = !small.isNull() &&
                 small.save(root.filePath(Q("vignettes/" + name + ".jpg")), "JPG", 85) &&
                 full.open(QIODevice::WriteOnly) && full.write(data) == data.size();
      } catch (const std::runtime_error&) {
        poster = false;
      }
      if (!poster) {
        exported.problems.Add("L'affiche « " + NameText(card.poster) +
                              " » n'est pas une image JPEG lisible, elle est laissée de côté");
      }
    }
    index += "<tr><td>";
    if (poster) {
      index += "<a href=\"films/" + name + ".html\"><img class=\"vignette\" src=\"vignettes/" +
               name + ".jpg\" alt=\"\"></a>";
    }
    index += "</td><td><a href=\"films/" + name + ".html\">" + HtmlEscape(Ansi::ToUtf8(lines[0])) +
             "</a></td>";
    for (int i = 1; i < kActors; ++i) {
      index += "<td>" + HtmlEscape(Ansi::ToUtf8(lines[i])) + "</td>";
    }
    index += "</tr>\n";
    WriteFile(root.filePath(Q("films/" + name + ".html")), FilmPage(lines, name, poster));
    ++exported.cards;
    if (progress && !progress(static_cast<int>(n + 1), static_cast<int>(cards.size()))) {
      exported.cancelled = true;
      return exported;  // the temporary folder goes with `built`
    }
  }
  index += "</tbody></table>\n";
  index += kScript;
  index += "</body></html>\n";
  WriteFile(root.filePath("index.html"), index);

  // Into place: an old export is moved aside first and removed last.
  const QString path = target.absoluteFilePath();
  QString old;
  if (QFileInfo::exists(path)) {
    QTemporaryDir aside(target.path() + "/." + target.fileName() + "-old-XXXXXX");
    aside.setAutoRemove(false);
    old = aside.path();
    QDir().rmdir(old);
    if (!QDir().rename(path, old)) {
      throw ExportError("Impossible de remplacer « " + targetDir + " ».");
    }
  }
  if (!QDir().rename(built.path(), path)) {
    if (!old.isEmpty()) {
      QDir().rename(old, path);
    }
    throw ExportError("Impossible d'écrire « " + targetDir + " ».");
  }
  built.setAutoRemove(false);
  if (!old.isEmpty()) {
    QFileInfo oldInfo(old);
    if (oldInfo.isDir()) {
      QDir(old).removeRecursively();
    } else {
      QFile::remove(old);
    }
  }
  return exported;
}

}  // namespace Exchange
