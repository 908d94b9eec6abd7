// Tellico collections. The fuzz bytes are a tellico.xml; the target writes
// it as a .tc zip deflated and as one stored with data descriptors (with two
// covers under images/), and as a plain-XML .tc beside its NAME_files/
// folder. Each source keeps the invariants of fuzz/source_check.h; the
// three forms give the same films with the same covers; a card's title,
// year, running time and summary are the entry's first value of each, and
// every director, country, genre and actor is in its line; no cover comes from
// outside the collection; no file is named in TMPDIR, while the source is
// open or after; and a collection that is not of films gives none.

#include <QString>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exchange/sources.h"
#include "fuzz/oracle.h"
#include "fuzz/outside.h"
#include "fuzz/source_check.h"
#include "fuzz/zip_format.h"

namespace {

const char kRed[] = "\xFF\xD8\xFF red cover";
const char kBlue[] = "\xFF\xD8\xFF blue cover";

std::string Collection() { return Outside::Folder() + "/coll"; }

// A cover given out as a file must be one of the collection's own; never
// the one beside the collection (a zip's covers come as bytes).
bool PosterInside(const std::string& path) {
  std::error_code error;
  const std::string real = std::filesystem::canonical(path, error).string();
  Check(!error, "a cover given out is not a file");
  const auto under = [&](const std::string& folder) {
    const std::string root = std::filesystem::canonical(folder).string() + "/";
    return real.compare(0, root.size(), root) == 0;
  };
  Check(under(Collection()), "a cover comes from outside the collection");
  return true;
}

struct Films {
  bool opened = false;
  std::vector<SourceCheck::Read> films;  // the films alone, in order
};

Films ReadCollection(const std::string& path) {
  Films result;
  {
    std::unique_ptr<Exchange::Source> source;
    try {
      source = Exchange::OpenTellico(path);
    } catch (const Exchange::SourceError& e) {
      Check(e.what()[0] != '\0' && Outside::ValidUtf8(e.what()), "a refusal without a message");
    }
    if (source) {
      result.opened = true;
      for (auto& read : SourceCheck::ReadTwice(*source, PosterInside)) {
        if (read.kind == Exchange::Source::Read::Film) {
          read.where.clear();  // messages may differ between forms
          read.note.clear();
          result.films.push_back(std::move(read));
        }
      }
      Check(Outside::CountFiles(Outside::Folder() + "/tmp") == 0, "tempfiles",
            "an open source has a file named in TMPDIR");
    }
  }
  Check(Outside::CountFiles(Outside::Folder() + "/tmp") == 0, "tempfiles",
        "a temporary file outlives its source");
  return result;
}

// The type of the first <collection>, read here on its own: "3" for films.
QString CollectionType(std::string_view xml) {
  QXmlStreamReader reader(QByteArray(xml.data(), static_cast<qsizetype>(xml.size())));
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement() && reader.name() == QLatin1String("collection")) {
      return reader.attributes().value(QLatin1String("type")).toString();
    }
  }
  return QString();
}

// A value of an entry's field as read here: the text of a leaf, or the
// first column of a table's row; `known` is false for any other shape,
// which this oracle does not judge.
struct Value {
  std::string text;
  bool known = true;
  bool leaf = true;
};

// Reads the element just opened to its end.
Value ReadValue(QXmlStreamReader& reader) {
  std::string text;
  bool children = false;
  bool columnsOnly = true;
  std::optional<std::string> firstColumn;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isCharacters()) {
      text += reader.text().toString().toStdString();
    } else if (reader.isStartElement()) {
      children = true;
      const bool column = reader.name() == QLatin1String("column");
      const Value inner = ReadValue(reader);
      if (!column || !inner.leaf) {
        columnsOnly = false;
      } else if (!firstColumn) {
        firstColumn = inner.text;
      }
    } else if (reader.isEndElement()) {
      break;
    }
  }
  if (!children) {
    return {text, true, true};
  }
  if (columnsOnly && firstColumn) {
    return {*firstColumn, true, false};
  }
  return {"", false, false};
}

// Each entry's values as Tellico writes them, read here on its own: a field
// alone (<year>) or as a list (<years><year>), a table's rows by their first
// column; by the card line each belongs to, in the order of the file.
std::vector<std::array<std::vector<Value>, Card::LineCount>> EntryValues(std::string_view xml,
                                                                         bool& whole) {
  static const std::pair<const char*, int> kFields[] = {
      {"title", 0}, {"director", 1},     {"year", 2}, {"nationality", 3},
      {"genre", 4}, {"running-time", 5}, {"cast", 6}, {"plot", 7}};
  std::vector<std::array<std::vector<Value>, Card::LineCount>> entries;
  QXmlStreamReader reader(QByteArray(xml.data(), static_cast<qsizetype>(xml.size())));
  while (!reader.atEnd()) {
    reader.readNext();
    if (!reader.isStartElement() || reader.name() != QLatin1String("entry")) {
      continue;
    }
    auto& values = entries.emplace_back();
    while (!reader.atEnd()) {
      reader.readNext();
      if (reader.isEndElement()) {
        break;  // the entry's own end
      }
      if (!reader.isStartElement()) {
        continue;
      }
      // The entry's children name the fields; what lies deeper is theirs,
      // never a field of its own (the <year> of a <cdate>).
      int line = -1;
      QString singular;
      for (const auto& [field, at] : kFields) {
        if (reader.name() == QLatin1String(field)) {
          line = at;
        } else if (reader.name() == QString(field) + QLatin1Char('s')) {
          line = at;
          singular = field;
        }
      }
      if (line < 0) {
        ReadValue(reader);
      } else if (singular.isEmpty()) {
        values[static_cast<std::size_t>(line)].push_back(ReadValue(reader));
      } else {
        // A list: its children of the singular's name, the others skipped.
        while (!reader.atEnd()) {
          reader.readNext();
          if (reader.isEndElement()) {
            break;
          }
          if (reader.isStartElement()) {
            const bool item = reader.name() == singular;
            const Value value = ReadValue(reader);
            if (item) {
              values[static_cast<std::size_t>(line)].push_back(value);
            }
          }
        }
      }
    }
  }
  whole = !reader.hasError();
  return entries;
}

bool Blank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The value as it stands, without the blanks around it.
std::string Inner(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A card holds one title, year, running time and summary: the first value
// given that is not blank, whatever follows. Directors, countries, genres
// and actors are joined: each value is in its line.
void CheckFields(const std::array<std::vector<Value>, Card::LineCount>& values,
                 const SourceCheck::Read& film) {
  for (const int line : {0, 2, 5, 7}) {
    const std::string& held = film.lines[static_cast<std::size_t>(line)];
    for (const Value& value : values[static_cast<std::size_t>(line)]) {
      if (!value.known || !Blank(value.text)) {
        // A running time in minutes gains its unit ("161 min").
        Check(!value.known || (line == 5 ? held.find(Inner(value.text)) != std::string::npos
                                         : held == value.text),
              "fields", "a single-valued line is not the entry's first value");
        break;
      }
    }
  }
  for (const int line : {1, 3, 4, 6}) {
    for (const Value& value : values[static_cast<std::size_t>(line)]) {
      const bool plain = std::all_of(value.text.begin(), value.text.end(), [](char c) {
        return static_cast<unsigned char>(c) > 0x20 || c == ' ';
      });
      if (value.known && !Blank(value.text) && plain && value.text.find(';') == std::string::npos) {
        Check(film.lines[static_cast<std::size_t>(line)].find(value.text) != std::string::npos,
              "fields", "a value of an entry is missing from its film");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string xml(reinterpret_cast<const char*>(data), size);
  std::filesystem::remove_all(Collection());
  std::filesystem::create_directories(Collection() + "/plain_files");
  // What a cover named "../../outside.jpeg" would reach.
  Outside::WriteFile(Outside::Folder() + "/outside.jpeg", "\xFF\xD8\xFF outside");

  std::vector<ZipFormat::Entry> entries = {{"tellico.xml", xml, true, ""},
                                           {"images/red.jpeg", kRed, true, ""},
                                           {"images/blue.jpeg", kBlue, false, ""}};
  Outside::WriteFile(Collection() + "/deflated.tc", ZipFormat::Write(entries, {}));
  for (auto& entry : entries) {
    entry.deflate = !entry.deflate;
  }
  ZipFormat::Options described;
  described.descriptor = true;
  Outside::WriteFile(Collection() + "/stored.tc", ZipFormat::Write(entries, described));
  Outside::WriteFile(Collection() + "/plain.tc", xml);
  Outside::WriteFile(Collection() + "/plain_files/red.jpeg", kRed);
  Outside::WriteFile(Collection() + "/plain_files/blue.jpeg", kBlue);

  const Films deflated = ReadCollection(Collection() + "/deflated.tc");
  const Films stored = ReadCollection(Collection() + "/stored.tc");
  const Films plain = ReadCollection(Collection() + "/plain.tc");
  Check(deflated.opened == stored.opened && deflated.films == stored.films,
        "a stored and a deflated archive give other films");
  Check(plain.opened == deflated.opened, "plainxml",
        "the same XML is read in a zip and refused plain, or the other way");
  if (plain.opened && deflated.opened) {
    Check(plain.films == deflated.films, "plainxml",
          "the same XML gives other films plain and in a zip");
  }
  bool whole = false;
  const auto fields = EntryValues(xml, whole);
  if (whole && deflated.opened && fields.size() == deflated.films.size()) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      CheckFields(fields[i], deflated.films[i]);
    }
  }
  const QString type = CollectionType(xml);
  if (!type.isEmpty() && type != QLatin1String("3")) {
    Check(deflated.films.empty(), "kind", "a collection that is not of films gives films");
  }
  return 0;
}
