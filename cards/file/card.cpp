#include "cards/file/card.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "cards/file/card_lines.h"
#include "cards/file/file_io.h"
#include "cards/file/film_files.h"
#include "cards/folder/film_dir.h"

namespace Card {

Lines ParseLines(std::string_view bytes) {
  Lines lines;
  CardLines::Splitter(LineCount - 1).Feed(bytes, CardLines::KeepLines(lines));
  return lines;
}

std::vector<std::string> SplitActors(const std::string& line) {
  std::vector<std::string> names;
  size_t start = 0;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ';') {
      names.push_back(line.substr(start, i - start));
      start = i + 1;
      // The character after a ";" joins the next name untested.
      i += 2;
    } else {
      ++i;
    }
  }
  names.push_back(start < line.size() ? line.substr(start, 256) : std::string());
  return names;
}

std::vector<std::string> SplitDirectors(std::string_view line) {
  const auto trimmed = [](std::string_view name) {
    const std::size_t first = name.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
      return std::string();
    }
    return std::string(name.substr(first, name.find_last_not_of(" \t") - first + 1));
  };
  std::vector<std::string> names;
  std::size_t start = 0;
  for (std::size_t at = line.find(", "); at != std::string_view::npos;
       at = line.find(", ", start)) {
    names.push_back(trimmed(line.substr(start, at - start)));
    start = at + 2;
  }
  names.push_back(trimmed(line.substr(start)));
  // "Coen, , Ethan Coen" or a trailing ", " names no one more.
  if (names.size() > 1) {
    std::erase_if(names, [](const std::string& name) { return name.empty(); });
    if (names.empty()) {
      names.emplace_back();
    }
  }
  return names;
}

std::string JoinActors(const std::vector<std::string>& names) {
  std::string line;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) {
      line += ';';
    }
    line += names[i];
  }
  return line;
}

std::string FileText(const Lines& lines) {
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

Lines ReadCard(const std::string& card, std::size_t maxLineBytes) {
  // Streamed, so that a card of any size costs no more memory than the
  // lines kept.
  CardIo::Fd in(CardIo::OpenForReading(card));
  Lines lines;
  CardLines::Splitter splitter(LineCount - 1);
  char buffer[65536];
  const int err = CardLines::FeedFromFd(in.get(), splitter, buffer, sizeof buffer,
                                        CardLines::KeepLines(lines, maxLineBytes));
  if (err != 0) {
    CardIo::Fail(err);
  }
  return lines;
}

// Writing, top-down: WriteCard finds the file to replace (FindTarget), then
// builds the copy and renames it over that file (WriteAndReplace).

namespace {

constexpr const char* TempName = "OlunAdd.$$$";

struct Target {
  std::string path;  // the file the rename replaces
  bool exists = false;
  struct stat st {};
};

Target FindTarget(const std::string& card, bool mustExist, Links links);
int WriteAndReplace(const std::string& text, const std::string& temp, const Target& target);

}  // namespace

void WriteCard(const Lines& lines, const std::string& card, bool mustExist,
               const std::string& tempFolder, Links links) {
  const Target target = FindTarget(card, mustExist, links);
  const std::string text = FileText(lines);
  int err = WriteAndReplace(text, tempFolder + TempName, target);
  if (err == EXDEV) {
    // The card lies on another file system: build the copy beside it instead.
    err = WriteAndReplace(text, FilmFiles::FolderOf(target.path) + TempName, target);
  }
  if (err != 0) {
    CardIo::Fail(err);
  }
}

namespace {

Target FindTarget(const std::string& card, bool mustExist, Links links) {
  if (card.find('\0') != std::string::npos) {
    CardIo::Fail(EINVAL);
  }
  Target target;
  target.path = FilmDir::Spelling(card, FilmDir::Find::ForOpen);
  if (target.path.empty()) {
    if (mustExist) {
      CardIo::Fail(ENOENT);
    }
    target.path = card;
    return target;
  }
  if (stat(target.path.c_str(), &target.st) != 0) {
    if (errno != ENOENT || mustExist) {
      CardIo::Fail(errno);
    }
    target.path = card;
    return target;
  }
  target.exists = true;
  struct stat link {};
  if (links == Links::Replace && lstat(target.path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    // The new card takes the link's name; the link's permissions mean nothing.
    target.exists = false;
    return target;
  }
  CardIo::RefuseUnwritable(target.st);
  // Renaming over a link would replace the link: rewrite the card it points to.
  if (lstat(target.path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* real = realpath(target.path.c_str(), nullptr)) {
      target.path = real;
      std::free(real);
    }
  }
  return target;
}

// Writes `text` into `temp` and renames it over the target. Returns 0 or the
// errno of the failure; the temporary file never outlives the call.
int WriteAndReplace(const std::string& text, const std::string& temp, const Target& target) {
  // A stale file from an earlier failure is dropped, never adopted.
  unlink(temp.c_str());
  CardIo::Fd out(open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (out.get() < 0) {
    return errno;
  }
  auto fail = [&](int err) {
    out.Close();
    unlink(temp.c_str());
    return err;
  };
  if (target.exists) {
    // Best effort: only root may give the file back to its owner.
    if (fchown(out.get(), target.st.st_uid, target.st.st_gid) != 0) {
      // Kept by whoever rewrites it; the permission bits still follow.
    }
    if (fchmod(out.get(), target.st.st_mode & 07777) != 0) {
      return fail(errno);
    }
  }
  if (const int err = CardIo::WriteAll(out.get(), text); err != 0) {
    return fail(err);
  }
  if (fsync(out.get()) != 0) {
    return fail(errno);
  }
  if (const int err = out.Close(); err != 0) {
    return fail(err);
  }
  if (rename(temp.c_str(), target.path.c_str()) != 0) {
    const int err = errno;
    unlink(temp.c_str());
    return err;
  }
  // Make the rename itself durable; a failure here loses nothing already written.
  const std::string folder = FilmFiles::FolderOf(target.path);
  const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return 0;
}

}  // namespace

void WriteNewCard(const Lines& lines, const std::string& card, bool durable) {
  if (card.find('\0') != std::string::npos) {
    CardIo::Fail(EINVAL);
  }
  const std::string text = FileText(lines);
  // Never under its own name before it is whole: a kill leaves the
  // temporary file, which the next save drops.
  const std::string temp = FilmFiles::FolderOf(card) + TempName;
  unlink(temp.c_str());
  CardIo::Fd out(open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (out.get() < 0) {
    CardIo::Fail(errno);
  }
  int err = CardIo::WriteAll(out.get(), text);
  if (err == 0 && fsync(out.get()) != 0) {
    err = errno;
  }
  if (const int closed = out.Close(); err == 0) {
    err = closed;
  }
  // A link never replaces: a card of that very name makes it fail.
  if (err == 0 && link(temp.c_str(), card.c_str()) != 0) {
    err = errno;
  }
  unlink(temp.c_str());
  if (err != 0) {
    CardIo::Fail(err);
  }
  if (!durable) {
    return;
  }
  const std::string folder = FilmFiles::FolderOf(card);
  const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

int SyncFolder(const std::string& folder) {
  const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    return errno;
  }
  const int rc = syncfs(dir) == 0 && fsync(dir) == 0 ? 0 : errno;
  close(dir);
  return rc;
}

}  // namespace Card

namespace Card {

int SyncNames(const std::string& folder) {
  const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    return errno;
  }
  const int rc = fsync(dir) == 0 ? 0 : errno;
  close(dir);
  return rc;
}

}  // namespace Card
