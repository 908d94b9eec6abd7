#pragma once

// The program's options, read before any window or setting is touched.

#include <QStringList>
#include <optional>
#include <ostream>

// `arguments` holds the program name first, as argv does. Returns the exit
// code when the run ends here: 0 after --help or --version, 2 after a bad
// option or argument. Returns nothing when the program should start; the
// options of Qt itself (-platform, -style, ...) are let through for it.
std::optional<int> HandleCommandLine(const QStringList& arguments, std::ostream& out,
                                     std::ostream& err);
