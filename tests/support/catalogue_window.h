#pragma once

// The catalogue window started as the program starts it, on a film
// directory of its own in a temporary folder, with a settings store of its
// own. Message boxes are recorded (and confirmed) instead of shown, as a
// MessageBoxRecorder does. The windows are destroyed with the fixture.

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>

#include "app/film_list_box.h"
#include "app/olun.h"
#include "app/program.h"
#include "platform/text.h"
#include "tests/support/app.h"
#include "tests/support/cards.h"
#include "tests/support/message_boxes.h"
#include "tests/support/settings_store.h"

class CatalogueWindow : public MessageBoxRecorder {
 public:
  enum class Show { No, Exposed, Active };

  // The temporary folder (made from `folderTemplate` when given), the
  // settings store in it ("config"), the user's data folder ("data") and the
  // recording of message boxes; no window yet.
  explicit CatalogueWindow(const QString& folderTemplate = {})
      : temp_(folderTemplate.isEmpty() ? std::make_unique<QTemporaryDir>()
                                       : std::make_unique<QTemporaryDir>(folderTemplate)) {
    if (!temp_->isValid()) {
      qFatal("no temporary folder");
    }
    UseConfigHome(Path("config"));
    // A first run makes its film directory there, never in the user's.
    UseDataHome(Path("data"));
  }
  // The windows go before the recording of their boxes.
  ~CatalogueWindow() { DestroyWindows(); }
  CatalogueWindow(const CatalogueWindow&) = delete;
  CatalogueWindow& operator=(const CatalogueWindow&) = delete;

  // A path inside the temporary folder.
  QString Path(const QString& name = {}) const { return temp_->filePath(name); }
  // A new folder inside it; the path ends with "/".
  QString Folder(const QString& name) const {
    MakeFolder(Path(name));
    return Path(name) + "/";
  }

  // Stores `filmDir` as the film directory and creates the windows, which
  // load it; then shows the catalogue window and waits for it. False when
  // the window did not come (check it with QVERIFY).
  [[nodiscard]] bool Start(const QString& filmDir, Show show = Show::Active) {
    StoreValue("FilmPath", filmDir);
    if (!CreateWindows()) {
      return false;
    }
    if (show == Show::No) {
      return true;
    }
    App().Olun->show();
    return show == Show::Active ? QTest::qWaitForWindowActive(App().Olun)
                                : QTest::qWaitForWindowExposed(App().Olun);
  }

  // The windows alone, on what the store holds.
  [[nodiscard]] bool CreateWindows() {
    program_ = std::make_unique<Program>();
    test::UseProgram(*program_);
    return App().Olun != nullptr;
  }
  void DestroyWindows() {
    program_.reset();
    App() = {};
  }

  // Makes `folder` the film directory and loads it with "Ra&fraichir".
  static void Open(const QString& folder) { Open(Text::ToPath(folder)); }
  static void Open(const std::string& folder) {
    Films().SetFilmPath(folder);
    App().Olun->Btn_Refresh->click();
  }

 private:
  std::unique_ptr<QTemporaryDir> temp_;
  std::unique_ptr<Program> program_;
};

// The film list as the user reads it.
inline QStringList ListedTitles() {
  QStringList titles;
  for (const std::string& title : App().Olun->Lst_Film->Items()) {
    titles << Text::FromAnsi(title);
  }
  return titles;
}

// "Pas d'affiche" in the poster box: the card shown has no poster.
inline bool NoPosterShown() {
  return App().Olun->Lbl_NoPic->isVisibleTo(App().Olun->Frame_Affiche);
}

inline QString Selected() {
  const int index = App().Olun->Lst_Film->ItemIndex();
  return index < 0 ? QString("<none>") : Text::FromAnsi(App().Olun->Lst_Film->Item(index));
}
