// Commands of the catalogue window that change the catalogue.

#include <QDialog>

#include "app/film_list_box.h"
#include "app/olun.h"
#include "cards/text/ansi.h"
#include "cards/file/card_save.h"
#include "cards/file/film_files.h"
#include "cards/file/op_film.h"
#include "editors/add.h"
#include "editors/edit.h"
#include "platform/case_edit.h"
#include "platform/messages.h"
#include "platform/shared_state.h"
#include "platform/text.h"
#include "search/search.h"

void TFrm_Olun::Btn_AddClick() {
  PrepareAddForm();
  if (Frm_Add->exec() != QDialog::Accepted) {
    return;
  }
  const CardSave::Added& added = Frm_Add->Added();
  const std::string title = Op_Film::ReadFilmLine(added.card, 1);

  // A replaced card file takes its old entry with it, so that the list keeps
  // one entry per card file.
  int listed = 1;
  if (added.replaced) {
    const int old = Lst_Film->IndexOf(added.replacedTitle);
    if (old >= 0) {
      Lst_Film->Remove(old);
      listed = 0;
    }
    titleIndex_.Remove(added.replacedTitle);
  }
  Lst_Film->Add(title);
  titleIndex_.Add(title, FilmFiles::BaseName(added.card));
  if (Frm_Search != nullptr) {
    Frm_Search->CardWritten(FilmFiles::BaseName(added.card));
  }

  Lst_Film->SetItemIndex(Lst_Film->IndexOf(title));
  ShowFilmCard();
  Edt_Find->setFocus();
  Edt_Find->selectAll();

  Shared.FilmCount += listed;
  ShowFilmCount();
}

void TFrm_Olun::Btn_ModifierClick() {
  const int selected = Lst_Film->ItemIndex();
  if (selected < 0) {
    return;
  }
  const std::string oldTitle = Lst_Film->Item(selected);
  const std::string file = FindFilmByTitle(oldTitle);
  if (file.empty()) {
    return;
  }
  Shared.EditedFilmFile = Shared.FilmPath + file;
  PrepareEditForm();
  if (Frm_Edit->exec() != QDialog::Accepted) {
    return;
  }

  Lst_Film->Remove(selected);
  const std::string title = Op_Film::ReadFilmLine(Shared.EditedFilmFile, 1);
  Lst_Film->Add(title);
  titleIndex_.Remove(oldTitle);
  titleIndex_.Add(title, file);
  if (Frm_Search != nullptr) {
    Frm_Search->CardWritten(file);
  }

  // The first entry equal to the saved title but for the case of a to z.
  const std::string folded = Ansi::UpperAscii(title);
  for (int i = 0; i < Lst_Film->Count(); ++i) {
    if (Ansi::UpperAscii(Lst_Film->Item(i)) == folded) {
      Lst_Film->SetItemIndex(i);
      break;
    }
  }
  ShowFilmCard();
}

void TFrm_Olun::Btn_DeleteClick() {
  const int selected = Lst_Film->ItemIndex();
  if (Lst_Film->Count() == 0 || selected < 0) {
    return;
  }
  const std::string title = Lst_Film->Item(selected);
  if (!Msg::Confirm("Supprimer le film \"" + Text::FromAnsiShown(title) + "\" ?")) {
    return;
  }

  const std::string file = FindFilmByTitle(title);
  if (!file.empty()) {
    const CardSave::Erased erased = CardSave::EraseCard(Shared.FilmPath, file);
    if (!erased.card.empty() && Frm_Search != nullptr) {
      Frm_Search->CardRemoved(FilmFiles::BaseName(erased.card));
    }
    if (erased.posterError != 0) {
      throw Op_Film::InOutError(erased.posterError);
    }
  }
  titleIndex_.Remove(title);

  Lst_Film->Remove(selected);
  if (Lst_Film->Count() > 0) {
    Lst_Film->SetItemIndex(0);
    Edt_Find->SetTextInCase(Text::FromAnsiShown(Ansi::Upper(Lst_Film->Item(0))));
    Edt_Find->setFocus();
    Edt_Find->selectAll();
  }
  ShowFilmCard();

  Shared.FilmCount -= 1;
  ShowFilmCount();
}
