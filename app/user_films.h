#pragma once

// Where a first run keeps its films.

#include <QString>
#include <string>

// The first film directory, with a trailing "/". A program run from a folder
// the user may write in (its build folder) keeps its cards beside it. An
// installed one (its sample catalogue lies in `dataFromBin` relative to its
// folder) or one whose folder the user cannot write uses
// `userDataDir`/Films/, made on first use as a copy of the sample catalogue;
// an existing Films folder is used as it stands. Throws std::runtime_error
// with a French message when that folder cannot be made.
std::string FirstFilmPath(const std::string& exeDir, const QString& userDataDir,
                          const QString& dataFromBin);
