#pragma once

// The exports and the import run from the command line, without a window:
// French messages on `err`, a summary on `out`.

#include <ostream>

#include "app/command_line.h"

// Needs an application object (a QCoreApplication is enough). Returns the
// exit code: 0 done, 1 some cards refused or the export failed, 2 a film
// directory that cannot be used.
int RunBatch(const BatchRequest& request, std::ostream& out, std::ostream& err);

// At the end of a run without a window: flushes and closes standard output
// and flushes standard error. A write that failed on either (a full disk, a
// closed pipe) turns the exit code 0 into 1, with a message on standard
// error when it can take one.
int FinishOutputs(int code);
