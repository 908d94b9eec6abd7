#include "viewer/show.h"

#include <QAction>

#include "platform/widgets.h"

TFrm_Img* Frm_Img = nullptr;

TFrm_Img::TFrm_Img(QWidget* parent) : QDialog(parent) {
  setObjectName("Frm_Img");
  setWindowTitle("Affiche du film");
  PopMnu_FullScreen = new QAction("&Plein écran", this);
  PopMnu_Print = new QAction("&Imprimer", this);
  PopMnu_Quitter = new QAction("&Fermer", this);
}

void TFrm_Img::ShowPoster(const QImage&, const QString&) {}
