#pragma once

// The windows a test built, through Program or one by one, and what they
// were given: the test's checks reach them as App().Olun, App().Add, ...
// The fixture that builds them fills this in and clears it after.

#include "app/olun.h"
#include "app/program.h"
#include "catalogue/catalogue.h"
#include "dialogs/about.h"
#include "dialogs/opendir.h"
#include "editors/add.h"
#include "editors/edit.h"
#include "platform/settings.h"
#include "search/search.h"
#include "viewer/show.h"

namespace test {

// Program's windows, or those a dialog test made alone, and what they show.
struct AppWindows : ProgramWindows {
  Catalogue* catalogue = nullptr;
  AddFolders* addFolders = nullptr;
};

inline AppWindows& App() {
  static AppWindows app;
  return app;
}

inline void UseProgram(Program& program) {
  App() = {static_cast<const ProgramWindows&>(program), &program.catalogue, &program.addFolders};
}

// The catalogue the windows show.
inline Catalogue& Films() { return *App().catalogue; }

}  // namespace test

using test::App;
using test::Films;
