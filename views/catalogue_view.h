#pragma once

// What the catalogue's views have in common: a window of its own that reads
// the search index (the reading of the cards starts if nothing was read, with
// its progress), and shows it again when the catalogue says its cards changed.

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_search.h"

class QProgressBar;
class QTimer;

// What the views ask of the catalogue window.
struct ViewHost {
  // Lists only the entries marked (by entry id), or all of them again.
  std::function<void(std::vector<bool>)> filter;
  std::function<void()> showAll;
  // Shows the card `file`, the `rank`-th of the equal titles `title`.
  std::function<void(const std::string& file, const std::string& title, int rank)> showCard;
};

class CatalogueView : public QWidget {
  Q_OBJECT

 public:
  CatalogueView(Catalogue& catalogue, ViewHost host, QWidget* parent);
  ~CatalogueView() override;

  // Shows what the index holds now, reading the cards first if none was read.
  void Refresh();
  // Whether the cards are being read for the view.
  bool Waiting() const { return waiting_; }

  QProgressBar* Prg_Lecture = nullptr;

 signals:
  // The view shows what the index holds.
  void Shown();

 protected:
  // Reads the index into the view.
  virtual void Compute() = 0;
  void showEvent(QShowEvent* event) override;

  Catalogue& catalogue_;
  CatalogueSearch& search_;
  ViewHost host_;

 private:
  void Later();
  QTimer* later_ = nullptr;
  bool waiting_ = false;
};
