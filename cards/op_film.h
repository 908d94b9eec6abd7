#pragma once

// The card file routines and the settings they share. Card texts are
// Windows-1252 bytes; paths are native file names; folders end with "/".

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Op_Film {

extern std::string FilmPath, AddFilmPath, AddPosterPath;
extern int FilmCount;

class InOutError : public std::runtime_error {  // what(): the French text, UTF-8
 public:
  explicit InOutError(int code);
  int code() const;

 private:
  int code_;
};

std::string RemoveExtension(const std::string& path);
bool FilmFileExists(const std::string& path);
int CopyFilmFile(const std::string& source, const std::string& destination);
void CreateBlankFilm(const std::string& card);
void WriteFilmLine(const std::string& text, const std::string& card, std::uint8_t n);
std::string ReadFilmLine(const std::string& card, std::uint8_t n);

}  // namespace Op_Film
