#pragma once

// Where a first run keeps its films.

#include <QString>
#include <string>

// The first film directory, with a trailing "/": `userDataDir`/Films/, made
// on first use as a copy of the sample catalogue (an installed program's lies
// in `dataFromBin`/samples relative to its folder, a build folder's in
// samples/ beside the program; with neither, the folder starts empty). So a
// program run from its build folder keeps the user's cards where removing
// the build leaves them. An existing Films folder is used as it stands.
// Throws std::runtime_error with a French message when that folder cannot be
// made.
std::string FirstFilmPath(const std::string& exeDir, const QString& userDataDir,
                          const QString& dataFromBin);
