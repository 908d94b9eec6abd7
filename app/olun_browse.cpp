// Browsing the catalogue: the film list, the card display, find-as-you-type
// and the view command.

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/film_list_box.h"
#include "app/olun.h"
#include "cards/text/ansi.h"
#include "cards/file/card.h"
#include "cards/folder/card_paths.h"
#include "cards/folder/film_dir.h"
#include "cards/file/op_film.h"
#include "platform/busy_cursor.h"
#include "platform/case_edit.h"
#include "platform/jpeg.h"
#include "platform/shared_state.h"
#include "platform/text.h"
#include "viewer/show.h"

namespace {

const QSize kThumbSize(97, 129);

// The whole poster file, read once: the thumbnail is made from it and the
// view command decodes it again without going back to the disk. The path
// stays the directory's bytes up to the open.
QByteArray ReadPoster(const std::string& path) {
  const std::string bytes = Op_Film::ReadWholeFile(path);
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Freed memory stays with the allocator, in the main arena and the reading
// threads' ones; a load of 100,000 cards would keep megabytes resident.
void ReleaseFreeMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

// A menu caption shows "&" as a mnemonic; a path shows it as it is.
QString MenuCaption(const QString& text) {
  QString caption = text;
  caption.replace(u'&', QStringLiteral("&&"));
  return caption;
}

}  // namespace

void TFrm_Olun::LoadFilmList() {
  BusyCursor busy;
  Shared.FilmCount = 0;
  Lst_Film->Clear();

  std::vector<std::string> titles;
  try {
    titleIndex_.Load(Shared.FilmPath, titles);
  } catch (const Op_Film::InOutError&) {
    // The titles read so far stay listed, and the count includes the card
    // that failed; selection, status bar, display and caption stay as they are.
    Shared.FilmCount = static_cast<int>(titles.size()) + 1;
    Lst_Film->SetItems(std::move(titles));
    throw;
  }
  Shared.FilmCount = static_cast<int>(titles.size());
  Lst_Film->SetItems(std::move(titles));
  // The load's buffers are free now; give their pages back to the system.
  ReleaseFreeMemory();

  if (Lst_Film->Count() > 0) {
    Lst_Film->SetItemIndex(0);
  }
  // The list is complete whatever becomes of the first card's display.
  SetStatusPanel(0, Text::FromPath(Shared.FilmPath));
  ShowFilmCount();
  ShowFilmCard();
}

std::string TFrm_Olun::FindFilmByTitle(const std::string& title) const {
  return titleIndex_.FindFilmByTitle(Shared.FilmPath, title);
}

std::string TFrm_Olun::PosterOfCard(const std::string& card) {
  // As the directory spells it: a catalogue copied from Windows may hold
  // Alien.JPG beside Alien.FILM.
  return CardPaths::PosterOf(card, FilmDir::Find::Pattern);
}

void TFrm_Olun::ShowFilmCard(const std::string& cardFile) {
  BusyCursor busy;
  Lbl_NoPic->move(Frame_Affiche->width(), Frame_Affiche->height());

  const int index = Lst_Film->ItemIndex();
  if (cardFile.empty() && (Lst_Film->Count() == 0 || index < 0)) {
    return;
  }

  const std::string file = cardFile.empty() ? FindFilmByTitle(Lst_Film->Item(index)) : cardFile;
  // No card has the title any more: the path is the folder itself, which
  // has no poster and fails to read below.
  const std::string card = Shared.FilmPath + file;
  const std::string poster = PosterOfCard(card);

  if (!poster.empty()) {
    QByteArray bytes = ReadPoster(poster);
    // A picture that does not decode leaves the previous one in place.
    QImage thumb = JpegThumbnail(bytes, kThumbSize);
    PosterBytes = std::move(bytes);
    PosterThumb = std::move(thumb);
    Img->setPixmap(QPixmap::fromImage(PosterThumb));
    PopMnu_Filename->setText(MenuCaption(Text::FromPath(poster)));
  } else {
    PosterBytes.clear();
    PosterThumb = QImage();
    Img->clear();
    Img->update();
    Lbl_NoPic->move((Frame_Affiche->width() - Lbl_NoPic->width()) / 2,
                    (Frame_Affiche->height() - Lbl_NoPic->height() - Btn_View->height()) / 2);
  }

  Lst_Acteurs->clear();
  // Only what is shown is kept: a line of megabytes is read past, not copied.
  const Card::Lines lines = Card::ReadCard(card, static_cast<std::size_t>(Text::kShownChars));
  for (const std::string& name : Card::SplitActors(lines[6])) {
    Lst_Acteurs->addItem(Text::FromAnsiShown(name));
  }

  // Runs the find box's change handler at once; the entry chosen stays
  // selected when it matches the title.
  {
    const QScopedValueRollback fromDisplay(findFromDisplay_, true);
    Edt_Find->SetTextInCase(Text::FromAnsiShown(lines[0]));
  }

  const std::pair<QLabel*, int> fields[] = {
      {SLbl_Titre, 0}, {SLbl_Realisateur, 1}, {SLbl_Annee, 2},
      {SLbl_Type, 4},  {SLbl_Duree, 5},       {SLbl_Nationalite, 3},
  };
  for (const auto& [label, line] : fields) {
    const QString text = Text::FromAnsiShown(lines[line]);
    label->setText(text);
    label->setToolTip(text);
  }

  Resume->setPlainText(Text::FromAnsiShown(lines[7]));
  SetStatusPanel(1, Text::FromPath(file));
}

void TFrm_Olun::Btn_RefreshClick() {
  LoadFilmList();
  if (Lst_Film->Count() > 0) {
    Edt_Find->SetTextInCase(Text::FromAnsiShown(Ansi::UpperAscii(Lst_Film->Item(0))));
    Edt_Find->setFocus();
    Edt_Find->selectAll();
  }
}

void TFrm_Olun::Lst_FilmClick() {
  ShowFilmCard();
  const int index = Lst_Film->ItemIndex();
  if (index >= 0) {
    Lst_Film->setToolTip(Text::FromAnsiShown(Lst_Film->Item(index)));
  }
}

void TFrm_Olun::Lst_FilmDblClick() {
  ShowFilmCard();
  const int index = Lst_Film->ItemIndex();
  if (index < 0) {
    return;
  }
  Lst_Film->setToolTip(Text::FromAnsiShown(Lst_Film->Item(index)));
  Btn_View->click();
}

void TFrm_Olun::Lst_FilmKeyPress(QChar key) {
  if (key == u'\r') {
    Btn_View->click();
  }
}

void TFrm_Olun::Edt_FindChange() {
  // Only a-z are folded: "AMÉ" does not match "Amélie".
  const std::string text = Text::ToAnsi(Edt_Find->text());
  // A title the display writes never takes the selection away from an entry
  // that already matches it (a second equal title, or ALIEN below Alien):
  // the user's choice is the card shown, changed and deleted.
  const int selected = Lst_Film->ItemIndex();
  if (findFromDisplay_ && selected >= 0 &&
      Ansi::UpperAscii(Lst_Film->Item(selected).substr(0, text.size())) == Ansi::UpperAscii(text)) {
    return;
  }
  const int index = Lst_Film->FindPrefix(text);
  if (index >= 0) {
    Lst_Film->SetItemIndex(index);
  }
}

void TFrm_Olun::Edt_FindKeyPress(QChar key) {
  if (key != u'\r') {
    return;
  }
  if (Ansi::UpperAscii(Text::ToAnsi(Edt_Find->text())) ==
      Ansi::UpperAscii(Text::ToAnsi(SLbl_Titre->text()))) {
    Btn_View->click();
    return;
  }
  ShowFilmCard();
  const int index = Lst_Film->ItemIndex();
  if (index >= 0) {
    Lst_Film->setToolTip(Text::FromAnsiShown(Lst_Film->Item(index)));
  }
  Edt_Find->setFocus();
  Edt_Find->selectAll();
}

void TFrm_Olun::Btn_ViewClick() {
  if (PosterThumb.isNull() || PosterBytes.isEmpty() || Frm_Img == nullptr) {
    return;
  }
  // The bytes kept by the display: the poster file is not read again.
  const QImage picture = DecodeJpeg(PosterBytes);
  Frm_Img->ShowPoster(picture, SLbl_Titre->text());
}

void TFrm_Olun::ImgDblClick() { Btn_View->click(); }

void TFrm_Olun::PopMnu_FilenameClick() { Btn_View->click(); }
