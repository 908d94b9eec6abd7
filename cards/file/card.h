#pragma once

// The eight lines of a card, read and written whole.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace Card {

constexpr int LineCount = 8;
using Lines = std::array<std::string, LineCount>;

// Line rules: CR ends a line, CR LF is one line end, a lone LF is an ordinary
// character, byte 26 ends the text; lines after the eighth are ignored.
Lines ParseLines(std::string_view bytes);

// The actor line split and join rules (the last name is cut to 256 bytes
// and always added).
std::vector<std::string> SplitActors(const std::string& line);
std::string JoinActors(const std::vector<std::string>& names);

// The director line's names: "Joel Coen, Ethan Coen" (as the lookup and
// other programs' collections join them) gives each, blanks around them
// trimmed; a line without ", " is one name, kept whole.
std::vector<std::string> SplitDirectors(std::string_view line);

// The bytes of a card file: each line ended by CR LF.
std::string FileText(const Lines& lines);

// One open of the card; throws Op_Film::InOutError. With maxLineBytes, each
// line keeps only its first bytes (for display), the rest being read past.
Lines ReadCard(const std::string& card, std::size_t maxLineBytes = std::string::npos);

// Writes the eight lines (each ended by CR LF) in one atomic replacement:
// the text is built in tempFolder + "OlunAdd.$$$" (beside the card when
// that folder is on another file system), flushed, then renamed over
// the card. On any failure the card keeps its old content (or stays absent)
// and the temporary file is removed; throws InOutError. With mustExist, a
// missing card fails with code 2 and nothing is created; a read-only card
// (no write permission bit, even for root) fails with code 5. An existing
// card is found whatever its ASCII letter case, keeps its permissions, and
// a link to a card rewrites the card it points to; with Links::Replace (a
// card added in place of another) the new card is renamed over the link
// itself and the file it pointed to stays as it was.
enum class Links { Follow, Replace };
void WriteCard(const Lines& lines, const std::string& card, bool mustExist,
               const std::string& tempFolder, Links links = Links::Follow);

// Writes the eight lines as a new card at exactly `card`, never over a file
// of that name (EEXIST): the text is built beside it in "OlunAdd.$$$",
// flushed, then linked to the card's name. With `durable` the folder is
// flushed too; without, the caller flushes it once after many cards
// (SyncFolder). A failure leaves no file behind. Names that differ only in letter case are
// the caller's to rule out, from a listing it holds (a look-up per card
// would list the folder each time). Throws InOutError.
void WriteNewCard(const Lines& lines, const std::string& card, bool durable);

// Flushes the file system holding `folder`: every file written there, in
// one sync (CardSave::NewFiles, before it names its files). Returns 0 or
// the errno of the failure.
int SyncFolder(const std::string& folder);
// Flushes the names of `folder` (after WriteNewCard without `durable`, or
// many files named): the files themselves were flushed before. Returns 0
// or the errno of the failure.
int SyncNames(const std::string& folder);

}  // namespace Card
