#pragma once

// The add dialog: a card typed in or imported.

#include <QDialog>
#include <QString>
#include <optional>
#include <string>

#include "cards/file/card_save.h"
#include "editors/card_fields.h"

class QCheckBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFrm_Add : public QDialog, public CardFields {
  Q_OBJECT

 public:
  explicit TFrm_Add(QWidget* parent = nullptr);

  QGroupBox* Frame_Edit = nullptr;
  QRadioButton* RBtn_Edit = nullptr;
  QGroupBox* Frame_Import = nullptr;
  QRadioButton* RBtn_Import = nullptr;
  QPushButton* Btn_Annuler = nullptr;
  // The open dialogs exist only while shown: made when their button is
  // pressed, in the folder PrepareForm gave them, and deleted after.
  QFileDialog* DlgOpen_Image = nullptr;
  QFileDialog* DlgOpen_Film = nullptr;

  // Entry area.
  QLabel* Lbl_FileName = nullptr;
  QLineEdit* Edt_FileName = nullptr;
  QCheckBox* Chk_NameAuto = nullptr;
  QPushButton* Btn_BrowseEditPoster = nullptr;
  QLineEdit* Edt_EditPoster = nullptr;
  QPushButton* Btn_OkEdit = nullptr;

  // Import area.
  QPushButton* Btn_BrowseFilm = nullptr;
  QLineEdit* Edt_ImportFilmPath = nullptr;
  QPushButton* Btn_BrowseImportPoster = nullptr;
  QLineEdit* Edt_ImportPoster = nullptr;
  QPushButton* Btn_OkImport = nullptr;

  // Handlers; connected through Guarded().
  void RBtn_EditClick();
  void RBtn_ImportClick();
  void Chk_NameAutoClick();
  void Edt_TitreChange();
  void Btn_OkEditClick();
  void Btn_BrowseEditPosterClick();
  void Btn_AnnulerClick();
  void Edt_ImportFilmPathChange();
  void Edt_ImportPosterChange();
  void Btn_BrowseFilmClick();
  void Btn_BrowseImportPosterClick();
  void Btn_OkImportClick();

  // Puts every control in the state of entry mode or of import mode.
  void SetModeStates(bool importMode);
  void PrepareForm();

  // What the last accepted confirmation saved: the card, and the card it
  // replaced, if any (whose entry the catalogue window then drops).
  const CardSave::Added& Added() const { return added_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The file chosen, whose folder becomes the dialog's next start and is
  // kept in AddPosterPath or AddFilmPath; nothing when cancelled.
  std::optional<QString> ChoosePicture();
  std::optional<QString> ChooseFilm();

  // Starting folders of the open dialogs, as given at opening.
  QString imageFolder_;
  QString filmFolder_;
  CardSave::Added added_;
};

extern TFrm_Add* Frm_Add;
// Full path of the card made by the last successful confirmation.
extern std::string LastAddedFilm;
void PrepareAddForm();

// The automatic file name of a title, and the cleaning of a typed name.
QString AutomaticFileName(const QString& title);
QString CleanFileName(const QString& name);
