#pragma once

// The exports and the import run from the command line, without a window:
// French messages on `err`, a summary on `out`.

#include <ostream>

#include "app/command_line.h"

// Needs an application object (a QCoreApplication is enough). Returns the
// exit code: 0 done, 1 some cards refused or the export failed, 2 a film
// directory that cannot be used.
int RunBatch(const BatchRequest& request, std::ostream& out, std::ostream& err);
