#pragma once

// The models of the catalogue's views: the values of a field with their
// film counts, the groups of probable duplicates, a table of counts.

#include <QAbstractItemModel>
#include <string>
#include <vector>

#include "cards/search/facets.h"

// Values of a field, decades with their years under them; two columns:
// the value and its number of films.
class BrowseModel : public QAbstractItemModel {
 public:
  explicit BrowseModel(QObject* parent = nullptr);

  // By name (as Facets() gives them: the folded spellings' order, accents
  // and letter case aside) or by number of films, most first.
  void Set(std::vector<FilmSearch::FacetValue> values, bool byCount);
  void SortByCount(bool byCount);
  // The value of a row; nullptr for an invalid index.
  const FilmSearch::FacetValue* Value(const QModelIndex& index) const;
  // What a row shows of a value.
  static QString Label(const FilmSearch::FacetValue& value);

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  // Row order of `values`: as given, or by count (stable).
  std::vector<std::size_t> Order(const std::vector<FilmSearch::FacetValue>& values) const;
  std::vector<FilmSearch::FacetValue> values_;
  bool byCount_ = false;
  std::vector<std::size_t> rows_;                   // value of each top row
  std::vector<std::vector<std::size_t>> children_;  // by value: child of each row
};

// One card of a group of duplicates, as read when the groups were made.
struct DuplicateCard {
  std::string file, title, year, director;  // Windows-1252 / file name bytes
};

// Groups of cards that are probably the same film, each card under its group.
class DuplicatesModel : public QAbstractItemModel {
 public:
  explicit DuplicatesModel(QObject* parent = nullptr);

  void Set(std::vector<std::vector<DuplicateCard>> groups);
  int GroupCount() const { return static_cast<int>(groups_.size()); }
  // The card of a row; nullptr for a group row.
  const DuplicateCard* Card(const QModelIndex& index) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<std::vector<DuplicateCard>> groups_;
};

// Values and their number of films, in the order given.
class CountsModel : public QAbstractTableModel {
 public:
  CountsModel(QString valueHeader, QObject* parent = nullptr);

  void Set(const std::vector<FilmSearch::FacetValue>& values);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QString valueHeader_;
  std::vector<std::pair<QString, int>> rows_;
};
