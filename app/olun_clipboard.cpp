// The catalogue window's copies to the clipboard.

#include <QLabel>
#include <QListWidget>
#include <QStringList>

#include "app/film_list_box.h"
#include "app/olun.h"
#include "cards/file/film_files.h"
#include "platform/clipboard.h"
#include "platform/text.h"

namespace {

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
  const std::string poster = Catalogue::PosterOfCard(catalogue_.CardPath(card));
  if (!poster.empty()) {
    CopyTextToClipboard(Text::FromPath(FilmFiles::BaseName(poster)));
  }
}
