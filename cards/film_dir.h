#pragma once

// Directory searches as the cards' home system does them: patterns with ?
// and * in the last path element, ASCII letter case ignored, files of every
// attribute, never folders.

#include <string>
#include <string_view>
#include <vector>

namespace FilmDir {

// ? stands for one character (a UTF-8 sequence), * for any run of them.
bool MatchPattern(std::string_view pattern, std::string_view name);

// The listing order: ASCII letters compared as capitals, ties by byte order.
bool ListingLess(std::string_view a, std::string_view b);

// The names (as the directory spells them) of the files matching `pattern`
// (a folder followed by a name pattern; plain concatenation, so an empty
// folder means the current one), in a stable order: by name with ASCII
// letters compared as capitals, then byte order. Missing folder: empty.
std::vector<std::string> FindFiles(const std::string& pattern);

// The card files of a film directory: FindFiles(filmPath + "*.FILM").
std::vector<std::string> ListCards(const std::string& filmPath);

// The path of the first file matching `path` (wildcards and letter case as
// above), spelt as the directory spells it; empty when none.
std::string ResolveFile(const std::string& path);

}  // namespace FilmDir
