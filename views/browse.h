#pragma once

// "Parcourir": the values of a field with their number of films; choosing
// values lists only their films in the catalogue window.

#include <vector>

#include "views/catalogue_view.h"
#include "views/view_models.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeView;

class TFrm_Browse : public CatalogueView {
  Q_OBJECT

 public:
  TFrm_Browse(Catalogue& catalogue, ViewHost host, QWidget* parent = nullptr);

  // The entries (by entry id) of the films of the values chosen.
  std::vector<bool> EntriesOf(const std::vector<const FilmSearch::FacetValue*>& values) const;

  BrowseModel* Model() const { return model_; }
  // "Aucune valeur", "1 valeur", "12 valeurs".
  static QString CountText(int values);

  QComboBox* Combo_Champ = nullptr;
  QComboBox* Combo_Tri = nullptr;
  QTreeView* Tree_Valeurs = nullptr;
  QLabel* Lbl_Nombre = nullptr;
  QPushButton* Btn_Tous = nullptr;
  QPushButton* Btn_Fermer = nullptr;

 protected:
  void Compute() override;
  // Closing it lists every film again: nothing else would.
  void hideEvent(QHideEvent* event) override;

 private:
  void SelectionChange();
  void Btn_TousClick();
  BrowseModel* model_;
};
