#include "cards/file/card_save.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "cards/file/file_io.h"
#include "cards/file/film_files.h"
#include "cards/file/op_film.h"
#include "cards/folder/card_paths.h"
#include "cards/folder/film_dir.h"

namespace CardSave {

Added AddCard(const Card::Lines& lines, const std::string& card, const std::string& poster,
              const std::string& tempFolder) {
  Added added;
  added.card = card;
  const std::string existing = FilmDir::Spelling(card, FilmDir::Find::File);
  if (!existing.empty()) {
    added.replaced = true;
    added.replacedTitle = Card::ReadCard(existing)[0];
    added.card = existing;
  }

  // Checked before anything is written: a replaced card must not change
  // when its poster then fails.
  const bool withPoster = FilmFiles::IsFile(poster);
  std::string target;
  if (withPoster) {
    FilmFiles::CheckReadable(poster);
    // Same base name as the card, ".jpg" whatever the picture's extension.
    target = CardPaths::PosterToWrite(added.card);
    // A poster copied onto itself is left as it is.
    if (!FilmFiles::SameFile(poster, target)) {
      FilmFiles::CheckWritable(target);
    }
  }

  Card::WriteCard(lines, added.card, false, tempFolder);

  if (withPoster) {
    try {
      // A short write (full disk) or a vanished picture leaves the card
      // without a poster, as the copy's result says; only an error stops.
      Op_Film::CopyFilmFile(poster, target);
    } catch (...) {
      // A new card goes again, so that a failed add leaves nothing behind.
      if (!added.replaced) {
        std::remove(added.card.c_str());
      }
      throw;
    }
  }
  return added;
}

void AddNewCard(const Card::Lines& lines, const std::string& card, const std::string& poster,
                bool durable) {
  std::string target;
  // Opened before the card is written, so that an unreadable poster stops the add.
  CardIo::Fd in(poster.empty() ? -1 : CardIo::OpenRegular(poster));
  if (!poster.empty()) {
    const auto dot = card.rfind('.');
    const auto slash = card.rfind('/');
    target = (dot == std::string::npos || (slash != std::string::npos && dot < slash)
                  ? card
                  : card.substr(0, dot)) +
             ".jpg";
  }
  Card::WriteNewCard(lines, card, durable);
  if (poster.empty()) {
    return;
  }
  int err = 0;
  {
    CardIo::Fd out(open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    if (out.get() < 0) {
      err = errno;
    } else {
      char buffer[65536];
      for (;;) {
        const ssize_t got = CardIo::ReadSome(in.get(), buffer, sizeof buffer);
        if (got < 0) {
          err = errno;
          break;
        }
        if (got == 0) {
          break;
        }
        err = CardIo::WriteAll(out.get(), std::string_view(buffer, static_cast<size_t>(got)));
        if (err != 0) {
          break;
        }
      }
      if (err == 0 && durable && fsync(out.get()) != 0) {
        err = errno;
      }
      if (const int closed = out.Close(); err == 0) {
        err = closed;
      }
      if (err != 0) {
        unlink(target.c_str());
      }
    }
  }
  if (err != 0) {
    // A failed add leaves nothing behind.
    unlink(card.c_str());
    CardIo::Fail(err);
  }
}

namespace {

// Beside the card, so that the rename stays on its file system.
std::string StagingName(const std::string& card) {
  const auto slash = card.rfind('/');
  return (slash == std::string::npos ? std::string() : card.substr(0, slash + 1)) + "OlunAff.$$$";
}

}  // namespace

StagedPoster::StagedPoster(const std::string& poster, const std::string& card)
    : card_(card), temp_(StagingName(card)) {
  FilmFiles::CheckReadable(poster);
  // A copy that stopped short (a full disk) is no poster.
  switch (Op_Film::CopyFilmFile(poster, temp_)) {
    case 1:
      CardIo::Fail(ENOENT);
    case 2:
      CardIo::Fail(ENOSPC);
    default:
      break;
  }
  // On disk before it takes the poster's name.
  CardIo::Fd copy(open(temp_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (copy.get() < 0 || fsync(copy.get()) != 0) {
    const int err = errno;
    unlink(temp_.c_str());
    CardIo::Fail(err);
  }
}

StagedPoster::~StagedPoster() {
  if (!committed_) {
    unlink(temp_.c_str());
  }
}

void StagedPoster::Commit() {
  const std::string target = CardPaths::PosterToWrite(card_);
  if (std::rename(temp_.c_str(), target.c_str()) != 0) {
    CardIo::Fail(errno);
  }
  committed_ = true;
}

Erased EraseCard(const std::string& filmPath, const std::string& file) {
  Erased erased;
  const std::string card = FilmDir::Spelling(filmPath + file, FilmDir::Find::File);
  if (!card.empty()) {
    FilmFiles::Erase(card);
    erased.card = card;
  }
  const std::string poster = CardPaths::PosterOf(filmPath + file, FilmDir::Find::File);
  if (!poster.empty()) {
    try {
      FilmFiles::Erase(poster);
    } catch (const Op_Film::InOutError& e) {
      erased.posterError = e.code();
    }
  }
  return erased;
}

}  // namespace CardSave
