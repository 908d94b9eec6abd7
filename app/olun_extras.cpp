// Clipboard copies, printing, the change of film directory and the about box.

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QStringList>

#include "app/film_list_box.h"
#include "app/olun.h"
#include "cards/film_files.h"
#include "cards/op_film.h"
#include "dialogs/about.h"
#include "dialogs/dirlistbox.h"
#include "dialogs/drive_combo_box.h"
#include "dialogs/opendir.h"
#include "platform/busy_cursor.h"
#include "platform/clipboard.h"
#include "platform/guard.h"
#include "platform/jpeg.h"
#include "platform/messages.h"
#include "platform/printing.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "platform/volumes.h"
#include "platform/widgets.h"
#include "search/search.h"
#include "viewer/show.h"

namespace {

const QString kNoPrinter = QStringLiteral("Il n'y a pas d'imprimante installée");

// The selected entry of the actor list, or null.
const QListWidgetItem* SelectedActor(const QListWidget* list) {
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? nullptr : selected.first();
}

// Entries separated by CR LF, none after the last.
QString JoinLines(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")); }

}  // namespace

void TFrm_Olun::CopyTextToClipboard(const QString& text) { CopyToClipboard(text); }

void TFrm_Olun::PopMnu_Copier_TitreClick() { CopyTextToClipboard(SLbl_Titre->text()); }
void TFrm_Olun::PopMnu_Copier_RealisateurClick() { CopyTextToClipboard(SLbl_Realisateur->text()); }
void TFrm_Olun::PopMnu_copier_AnneClick() { CopyTextToClipboard(SLbl_Annee->text()); }
void TFrm_Olun::PopMnu_Copier_NationaliteClick() { CopyTextToClipboard(SLbl_Nationalite->text()); }
void TFrm_Olun::PopMnu_Copier_TypeClick() { CopyTextToClipboard(SLbl_Type->text()); }
void TFrm_Olun::PopMnu_Copier_DureeClick() { CopyTextToClipboard(SLbl_Duree->text()); }

void TFrm_Olun::PopMnu_Copier_ActeurClick() {
  if (const QListWidgetItem* actor = SelectedActor(Lst_Acteurs)) {
    CopyTextToClipboard(actor->text());
  }
}

void TFrm_Olun::PopMnu_Copier_ActeursClick() {
  QStringList actors;
  for (int i = 0; i < Lst_Acteurs->count(); ++i) {
    actors << Lst_Acteurs->item(i)->text();
  }
  CopyTextToClipboard(JoinLines(actors));
}

void TFrm_Olun::PopMnu_FilmClick() {
  const int index = Lst_Film->ItemIndex();
  if (index >= 0) {
    CopyTextToClipboard(Text::FromAnsi(Lst_Film->Item(index)));
  }
}

void TFrm_Olun::PopMnu_FilmsClick() {
  QStringList titles;
  for (const std::string& title : Lst_Film->Items()) {
    titles << Text::FromAnsi(title);
  }
  CopyTextToClipboard(JoinLines(titles));
}

void TFrm_Olun::PopMnu_CopyFilenameClick() {
  const int index = Lst_Film->ItemIndex();
  if (index < 0) {
    return;
  }
  const std::string card = FindFilmByTitle(Lst_Film->Item(index));
  if (card.empty()) {
    return;  // the card went away since the list was loaded
  }
  // The poster the display shows, named as the directory spells it.
  const std::string poster = PosterOfCard(Op_Film::FilmPath + card);
  if (!poster.empty()) {
    CopyTextToClipboard(Text::FromPath(FilmFiles::BaseName(poster)));
  }
}

void TFrm_Olun::PrintFilmList(QPrinter& printer) {
  BusyCursor busy;
  printer.setDocName(QStringLiteral("[Ombrelune]"));
  TextOutput output(printer);  // closed on every exit, ending the job

  output.SetFont(HeaderFont(), HeaderColour());
  output.WriteLine(QString());
  output.WriteLine(QStringLiteral("    Ombrelune - ") + Text::FromPath(Op_Film::FilmPath));
  output.WriteLine(QString());
  output.WriteLine(QString());

  QFont body(QStringLiteral("Arial"));
  body.setPointSize(10);
  output.SetFont(body, QColor(0, 0, 0));
  for (const std::string& title : Lst_Film->Items()) {
    output.WriteLine(QStringLiteral("    ") + Text::FromAnsi(title));
  }
  output.Close();
}

void TFrm_Olun::Btn_PrintClick() {
  if (!PrintersInstalled()) {
    Msg::Error(kNoPrinter);
    return;
  }
  UseAnInstalledPrinter(Printer);
  if (!AskPrinter(Printer, this)) {
    return;
  }
  PrintChecked(Printer, [this] { PrintFilmList(Printer); });
}

void TFrm_Olun::Btn_PrintConfClick() {
  if (!PrintersInstalled()) {
    Msg::Error(kNoPrinter);
    return;
  }
  UseAnInstalledPrinter(Printer);
  QPageSetupDialog dialog(&Printer, this);
  dialog.setObjectName(QStringLiteral("PrintConfDlg"));
  dialog.exec();  // what the user chose stays with the printer
}

void TFrm_Olun::PopMnu_PrintClick() {
  // The poster window prints the picture it is given: the one shown here.
  Frm_Img->SetPoster(PosterBytes.isEmpty() ? QImage() : DecodeJpeg(PosterBytes),
                     SLbl_Titre->text());
  Frm_Img->PopMnu_Print->trigger();
}

void TFrm_Olun::Btn_ChangeDirClick() {
  const QString filmPath = Text::FromPath(Op_Film::FilmPath);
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
  Op_Film::FilmPath = Text::ToPath(Frm_OpenDir->DirectoryList->Directory()) + "/";
  // A store that cannot be written is reported; the new directory is still used.
  Guarded([] { SettingsKey::SaveFilmPath(Op_Film::FilmPath); });
  if (Frm_Search != nullptr) {
    Frm_Search->FilmDirChanged();
  }
  LoadFilmList();
}

void TFrm_Olun::Btn_AboutClick() {
  CentreOnScreen(Frm_About);
  Frm_About->exec();
}
