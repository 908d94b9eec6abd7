// GCstar collections (.gcs): the fuzz bytes are the file. The source keeps
// the invariants of fuzz/source_check.h (it ends, its progress grows within
// [0, 1], Rewind reads the same films, each UTF-8 and a storable card), and
// an actor of the older "Name (Role), Name (Role)" attribute is a name alone.

#include <cstdint>
#include <memory>
#include <string>

#include "cards/file/card.h"
#include "exchange/sources.h"
#include "fuzz/oracle.h"
#include "fuzz/outside.h"
#include "fuzz/source_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string path = Outside::Folder() + "/collection.gcs";
  Outside::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
  std::unique_ptr<Exchange::Source> source;
  try {
    source = Exchange::OpenGcstar(path);
  } catch (const Exchange::SourceError& e) {
    Check(e.what()[0] != '\0' && Outside::ValidUtf8(e.what()), "a refusal without a message");
    return 0;
  }
  for (const auto& read : SourceCheck::ReadTwice(*source)) {
    if (read.kind != Exchange::Source::Read::Film || read.lines[Exchange::kActors].empty()) {
      continue;
    }
    for (const std::string& actor : Card::SplitActors(read.lines[Exchange::kActors])) {
      const std::size_t open = actor.find(" (");
      Check(open == std::string::npos || actor.back() != ')' ||
                actor.find("), ") == std::string::npos,
            "actors", "an actor holds several names with their roles");
    }
  }
  return 0;
}
