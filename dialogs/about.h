#pragma once

// The about box: name, logo, version, credits and three links.

#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QPushButton;

namespace About {
// The link targets, built into the program.
extern const char* const kMakerUrl;
extern const char* const kMakerMail;  // the bare address
extern const char* const kMailTarget;
extern const char* const kFilmCardUrl;
}  // namespace About

class TFrm_About : public QDialog {
  Q_OBJECT

 public:
  explicit TFrm_About(QWidget* parent = nullptr);

  QLabel* Img_About = nullptr;
  QLabel* Lbl_Name = nullptr;
  QLabel* Lbl_Version = nullptr;
  QLabel* Lbl_Copyright = nullptr;
  QLabel* Lbl_FILMUrl = nullptr;
  QPushButton* Btn_Ok = nullptr;
  QGroupBox* Frame_Contact = nullptr;
  QLabel* Lbl_Url = nullptr;
  QLabel* Lbl_ETovrane = nullptr;
  // TMDb's attribution, under the rest: the online lookup uses its API.
  QLabel* Lbl_TMDb = nullptr;

 public slots:
  void Btn_OkClick();
  void FormMouseMove();
  void Lbl_CopyrightMouseMove();
  void Img_AboutMouseMove();
  void Btn_OkMouseMove();
  void Frame_ContactMouseMove();
  void Img_AboutClick();
  void Lbl_NameClick();
  void Lbl_VersionClick();
  void Lbl_UrlMouseMove();
  void Lbl_ETovraneMouseMove();
  void Lbl_FILMUrlMouseMove();
  void Lbl_UrlClick();
  void Lbl_ETovraneClick();
  void Lbl_FILMUrlClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Highlight(QLabel* link);
  void Rest(QLabel* link);
  void AllRest();
};
