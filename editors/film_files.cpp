#include "editors/film_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cards/film_dir.h"
#include "cards/op_film.h"

namespace FilmFiles {

bool IsFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::string Spelled(const std::string& path) {
  if (IsFile(path)) {
    return path;
  }
  // The directory search treats ? and * as wildcards; a name holding them
  // must never stand for another file.
  const std::string name = BaseName(path);
  if (name.empty() || name.find_first_of("?*") != std::string::npos) {
    return "";
  }
  const std::string found = FilmDir::ResolveFile(path);
  return IsFile(found) ? found : "";
}

bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) {
    return false;
  }
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec);
}

void CheckReadable(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    throw Op_Film::InOutError(Op_Film::ErrorCode(errno));
  }
  ::close(fd);
}

void CheckWritable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    return;
  }
  if (S_ISDIR(st.st_mode)) {
    throw Op_Film::InOutError(Op_Film::ErrorCode(EISDIR));
  }
  // A FIFO, socket or device would take the copy (or block it) instead of a file.
  if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0) {
    throw Op_Film::InOutError(Op_Film::ErrorCode(EACCES));
  }
}

void Erase(const std::string& path) {
  // A file without any write permission is read-only, and read-only files
  // are not erased, even by root.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) {
    throw Op_Film::InOutError(Op_Film::ErrorCode(EACCES));
  }
  if (::unlink(path.c_str()) != 0) {
    throw Op_Film::InOutError(Op_Film::ErrorCode(errno));
  }
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace FilmFiles
