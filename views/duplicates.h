#pragma once

// "Doublons": the groups of cards that are probably the same film; a click
// on a card shows it in the catalogue window.

#include "views/catalogue_view.h"
#include "views/view_models.h"

class QLabel;
class QPushButton;
class QTreeView;

class TFrm_Doublons : public CatalogueView {
  Q_OBJECT

 public:
  TFrm_Doublons(Catalogue& catalogue, ViewHost host, QWidget* parent = nullptr);

  DuplicatesModel* Model() const { return model_; }
  // "Aucun doublon probable", "1 groupe de doublons probables", "3 groupes...".
  static QString CountText(int groups);
  // Shows the card of a row in the catalogue window; nothing for a group row.
  void ShowRow(const QModelIndex& row);

  QTreeView* Tree_Doublons = nullptr;
  QLabel* Lbl_Nombre = nullptr;
  QPushButton* Btn_Fermer = nullptr;

 protected:
  void Compute() override;

 private:
  DuplicatesModel* model_;
};
