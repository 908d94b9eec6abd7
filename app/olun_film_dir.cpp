// The catalogue window's change of film directory.

#include <QDialog>

#include "app/olun.h"
#include "dialogs/dirlistbox.h"
#include "dialogs/drive_combo_box.h"
#include "dialogs/opendir.h"
#include "platform/busy_cursor.h"
#include "platform/guard.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "platform/volumes.h"
#include "platform/widgets.h"

void TFrm_Olun::Btn_ChangeDirClick() {
  TFrm_OpenDir* chooser = dialogs_.openDir;
  const QString filmPath = Text::FromPath(catalogue_.FilmPath());
  CentreOnScreen(chooser);
  chooser->DriveCombo->Refresh();  // volumes come and go between openings
  chooser->DirectoryList->SetDirectory(filmPath);
  if (!filmPath.isEmpty()) {
    // May refuse the volume and show why before the dialog opens.
    chooser->DriveCombo->SetDrive(Volumes::VolumeOf(filmPath));
  }
  chooser->DirectoryList->setFocus();
  if (chooser->exec() != QDialog::Accepted) {
    return;
  }

  // The root "/" gives "//", which still names the same folder.
  const std::string chosen = Text::ToPath(chooser->DirectoryList->Directory()) + "/";
  // A store that cannot be written is reported; the new directory is still used.
  Guarded([&chosen] { SettingsKey::SaveFilmPath(chosen); });
  BusyCursor busy;
  catalogue_.ChangeFolder(chosen);
  ShowLoadedList();
}
