#pragma once

// The dialogs of the catalogue's exports and of the import of a collection:
// the columns of a CSV table, the preview with the choice for titles already
// there, and the progress of a long run (time left, cancel).

#include <QDialog>
#include <functional>
#include <memory>

#include "exchange/import.h"

class Catalogue;
class QButtonGroup;
class QLabel;
class QListWidget;
class QTableWidget;

namespace ExchangeUi {

// Lets the user say which column holds which card field, for a table whose
// header names are not all known. False when cancelled.
bool ChooseCsvColumns(QWidget* parent, Exchange::CsvLayout& layout);

// Runs `step` (one slice, true when done) until done or cancelled, with a
// progress dialog showing `what`, the count done and the time left; the
// window answers between slices. `progress` gives 0 to 1. Returns false
// when the user cancelled.
bool RunWithProgress(QWidget* parent, const QString& what, const std::function<bool()>& step,
                     const std::function<double()>& progress,
                     const std::function<QString()>& count);

}  // namespace ExchangeUi

// The preview of an import: films to add, titles already there with the
// choice for them, characters replaced, rows refused, and the posters a
// table names outside its own folder, which the import then takes.
class TFrm_Import : public QDialog {
  Q_OBJECT

 public:
  TFrm_Import(Catalogue& catalogue, std::unique_ptr<Exchange::Source> source, QWidget* parent);
  ~TFrm_Import() override;

  // Reads the whole source for the preview; false when cancelled.
  bool ReadPreview();
  // After the preview was accepted: writes the cards, with progress.
  const Exchange::Report& RunImport();
  Exchange::Conflict Choice() const;
  // The file's columns that no field takes, for the report.
  const std::vector<std::string>& UnusedColumns() const { return unused_; }

  // How many of the first films the preview shows as they will be written.
  static constexpr std::size_t kFirstFilms = 5;

 private:
  void Fill();
  void FillFirstFilms();
  std::vector<std::string> unused_;
  std::vector<Exchange::Film> firstFilms_;  // filled by the preview's pass
  std::unique_ptr<Exchange::Importer> importer_;
  QLabel* Lbl_Summary = nullptr;
  QLabel* Lbl_Unused = nullptr;
  QTableWidget* Tbl_FirstFilms = nullptr;
  QListWidget* Lst_Existing = nullptr;
  QListWidget* Lst_Replaced = nullptr;
  QListWidget* Lst_Problems = nullptr;
  QLabel* Lbl_OutsidePosters = nullptr;
  QListWidget* Lst_OutsidePosters = nullptr;
  QButtonGroup* choice_ = nullptr;
};
