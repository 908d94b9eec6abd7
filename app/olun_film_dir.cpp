// The catalogue window's change of film directory.

#include <QDialog>

#include "app/olun.h"
#include "dialogs/dirlistbox.h"
#include "dialogs/drive_combo_box.h"
#include "dialogs/opendir.h"
#include "platform/guard.h"
#include "platform/settings.h"
#include "platform/shared_state.h"
#include "platform/text.h"
#include "platform/volumes.h"
#include "platform/widgets.h"
#include "search/search.h"

void TFrm_Olun::Btn_ChangeDirClick() {
  const QString filmPath = Text::FromPath(Shared.FilmPath);
  CentreOnScreen(Frm_OpenDir);
  Frm_OpenDir->DriveCombo->Refresh();  // volumes come and go between openings
  Frm_OpenDir->DirectoryList->SetDirectory(filmPath);
  if (!filmPath.isEmpty()) {
    // May refuse the volume and show why before the dialog opens.
    Frm_OpenDir->DriveCombo->SetDrive(Volumes::VolumeOf(filmPath));
  }
  Frm_OpenDir->DirectoryList->setFocus();
  if (Frm_OpenDir->exec() != QDialog::Accepted) {
    return;
  }

  // The root "/" gives "//", which still names the same folder.
  Shared.FilmPath = Text::ToPath(Frm_OpenDir->DirectoryList->Directory()) + "/";
  // A store that cannot be written is reported; the new directory is still used.
  Guarded([] { SettingsKey::SaveFilmPath(Shared.FilmPath); });
  if (Frm_Search != nullptr) {
    Frm_Search->FilmDirChanged();
  }
  LoadFilmList();
}
