/*
 * Answers questions about paths and refuses, before a save or an erase, the files that must not be
 * touched. The checks throw through CardIo::Fail, while IsFile and SameFile turn a file system
 * error into false.
 */
#include "cards/file/film_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "cards/file/file_io.h"

namespace FilmFiles {

bool IsFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) {
    return false;
  }
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec);
}

void CheckReadable(const std::string& path) {
  // Opened as every read opens it, and closed at once.
  const CardIo::Fd opened(CardIo::OpenRegular(path));
}

void CheckWritable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    return;  // the open reports it
  }
  CardIo::RefuseUnwritable(st);
}

void Erase(const std::string& path) {
  struct stat st {};
  // unlink asks for write permission on the folder, not on the file, so a read-only file has to be
  // refused here. When stat fails, unlink still runs and reports the error.
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && CardIo::IsReadOnly(st)) {
    CardIo::Fail(EACCES);
  }
  if (::unlink(path.c_str()) != 0) {
    CardIo::Fail(errno);
  }
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  // The slash is kept, so a file name can be appended directly: "films/a.film" gives "films/".
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseName(const std::string& path) { return path.substr(FolderOf(path).size()); }

}  // namespace FilmFiles
