#pragma once

// The film list: a view of the catalogue's entries in the case-insensitive
// alphabetical order of the user's locale, equal titles as separate entries.

#include <QListView>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"

class FilmListModel;

class FilmListBox : public QListView {
  Q_OBJECT

 public:
  explicit FilmListBox(const Catalogue& catalogue, QWidget* parent = nullptr);

  int Count() const;
  const std::string& Item(int index) const;  // Windows-1252 title
  std::vector<std::string> Items() const;    // in list order
  // The catalogue's entry shown at `index`.
  Catalogue::EntryId Entry(int index) const;
  // Sorts every entry again at once (as a load does); leaves no selection.
  void Resort();
  // First entry equal to `title`, byte for byte; -1 when none.
  int IndexOf(const std::string& title) const;
  // First entry whose beginning equals `prefix` with the letters a-z taken
  // as capitals on both sides; -1 when none. Never touches the disk.
  int FindPrefix(const std::string& prefix) const;

  // Shows only the entries marked in `shown` (by entry id) and those added
  // later; ClearFilter() shows them all again. Either leaves no selection.
  // A new load of the catalogue clears it.
  void SetFilter(std::vector<bool> shown);
  void ClearFilter();
  bool Filtering() const;
  // Whether the entry is listed under the filter (every entry without one).
  bool Passes(Catalogue::EntryId id) const;

  // Selected entry, -1 when none. Setting it by program raises no Click.
  int ItemIndex() const;
  void SetItemIndex(int index);

 signals:
  // The user selected an entry with the mouse or the keyboard.
  void Click();
  void DblClick();
  // A typed character (Enter is '\r').
  void KeyPress(QChar key);
  // The filter was set or cleared.
  void FilterChanged();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override;

 private:
  FilmListModel* model_;
  bool programmatic_ = false;
  bool pressedOnItem_ = false;
};
