#pragma once

// The poster window.

#include <QDialog>
#include <QImage>
#include <QRect>
#include <QSize>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPrinter;
class QScrollArea;

class TFrm_Img : public QDialog {
  Q_OBJECT

 public:
  explicit TFrm_Img(QWidget* parent = nullptr);

  // The view command's steps once the catalogue window has a picture: sizes
  // the window to `picture`, sets the application title and caption to
  // "[" + title + "] Ombrelune", shows the window modally, then puts the
  // application title back to "Ombrelune".
  void ShowPoster(const QImage& picture, const QString& title);

  // The picture and title that "&Imprimer" prints (ShowPoster sets them too).
  void SetPoster(const QImage& picture, const QString& title);

  // The printer chosen in the catalogue window's print dialogs.
  std::function<QPrinter&()> Printer;

  // True while the window is full screen (the check mark of PopMnu_FullScreen).
  bool IsFullScreen() const;

  void setVisible(bool visible) override;

  QScrollArea* Scroll = nullptr;  // scroll bars over Img_Show
  QLabel* Img_Show = nullptr;
  QMenu* Popup_Show = nullptr;
  QAction* PopMnu_FullScreen = nullptr;
  QAction* PopMnu_Print = nullptr;
  QAction* PopMnu_Sep1 = nullptr;
  QAction* PopMnu_Quitter = nullptr;

 public slots:
  // Handlers; each runs inside Guarded().
  void PopMnu_FullScreenClick();
  void PopMnu_PrintClick();
  void PopMnu_QuitterClick();
  void Img_ShowDblClick();
  void FormKeyPress(QChar key);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The outer place and size before full-screen mode, and the client size
  // that went with them, for a platform that tells no frame.
  int savedHeight_ = 0;
  int savedWidth_ = 0;
  int savedTop_ = 0;
  int savedLeft_ = 0;
  QSize savedClient_;
  // The image fills the client area (full screen, between showings) or
  // keeps the picture's own size inside the scroll area.
  void AlignClient(bool client);
  void SetFrameless(bool frameless);
  void EnterFullScreen();
  void LeaveFullScreen();

  bool changingFrame_ = false;
  QImage poster_;
  QString posterTitle_;
};
