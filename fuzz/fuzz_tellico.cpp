// Tellico collections. The fuzz bytes are a tellico.xml; the target writes
// it as a .tc zip deflated and as one stored with data descriptors (with two
// covers under images/), and as a plain-XML .tc beside its NAME_files/
// folder. Each source keeps the invariants of fuzz/source_check.h; the
// three forms give the same films with the same covers; no cover comes from
// outside the collection; no temporary file outlives its source; and a
// collection that is not of films gives none.

#include <QString>
#include <QXmlStreamReader>
#include <cstdint>
#include <filesystem>
#include <memory>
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

// A cover given out must be a file the source made in the temporary folder
// or one of the collection's own; never the one beside the collection.
bool PosterInside(const std::string& path) {
  std::error_code error;
  const std::string real = std::filesystem::canonical(path, error).string();
  Check(!error, "a cover given out is not a file");
  const auto under = [&](const std::string& folder) {
    const std::string root = std::filesystem::canonical(folder).string() + "/";
    return real.compare(0, root.size(), root) == 0;
  };
  Check(under(Outside::Folder() + "/tmp") || under(Collection()),
        "a cover comes from outside the collection");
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
  const QString type = CollectionType(xml);
  if (!type.isEmpty() && type != QLatin1String("3")) {
    Check(deflated.films.empty(), "kind", "a collection that is not of films gives films");
  }
  return 0;
}
