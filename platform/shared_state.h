#pragma once

// What the windows share for the whole run. The card routines never read
// it: they are given the folders they need.

#include <QSize>
#include <QString>
#include <string>

struct SharedState {
  // Native paths; the folders end with "/" once loaded.
  std::string FilmPath;       // the film directory
  std::string AddFilmPath;    // where a card to import was last picked
  std::string AddPosterPath;  // where a poster was last picked
  int FilmCount = 0;          // cards counted by the last load, kept up by add and delete
  // Full path of the card being edited, set by the catalogue window.
  std::string EditedFilmFile;
  // The root folder of the volume the directory list was on after the last
  // drive change.
  QString LastDrive = QStringLiteral("/");
  // The poster window's outer place and size before full-screen mode, and
  // the client size that went with them, for a platform that tells no frame.
  int SavedHeight = 0;
  int SavedWidth = 0;
  int SavedTop = 0;
  int SavedLeft = 0;
  QSize SavedClient;
};

extern SharedState Shared;
