#pragma once

// The poster window.

#include <QDialog>
#include <QImage>

class QAction;

class TFrm_Img : public QDialog {
  Q_OBJECT

 public:
  explicit TFrm_Img(QWidget* parent = nullptr);

  // The view command's steps once the catalogue window has a picture: sizes
  // the window to `picture`, sets the application title and caption to
  // "[" + title + "] Ombrelune", shows the window modally, then puts the
  // application title back to "Ombrelune".
  void ShowPoster(const QImage& picture, const QString& title);

  QAction* PopMnu_FullScreen = nullptr;
  QAction* PopMnu_Print = nullptr;
  QAction* PopMnu_Quitter = nullptr;
};

extern TFrm_Img* Frm_Img;
