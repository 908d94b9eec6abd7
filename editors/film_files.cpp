#include "editors/film_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cards/film_dir.h"
#include "cards/op_film.h"

namespace FilmFiles {

int CodeOf(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return 2;
    case ENAMETOOLONG:
    case EINVAL:
    case EISDIR:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
    case ETXTBSY:
      return 5;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return 101;
    default:
      return err;
  }
}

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
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    throw Op_Film::InOutError(CodeOf(errno));
  }
  ::close(fd);
}

void Erase(const std::string& path) {
  if (::unlink(path.c_str()) != 0) {
    throw Op_Film::InOutError(CodeOf(errno));
  }
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace FilmFiles
