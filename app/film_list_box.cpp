#include "app/film_list_box.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <algorithm>
#include <cstdint>

#include "app/title_order.h"
#include "cards/text/ansi.h"
#include "platform/guard.h"
#include "platform/widgets.h"

namespace {

constexpr int kItemHeight = 13;

// The first eight bytes of `text`, a-z as capitals, packed into one word
// (zero beyond the end) so that a find scans one contiguous array.
std::uint64_t FoldedHead(const std::string& text) {
  std::uint64_t head = 0;
  const std::size_t n = std::min<std::size_t>(text.size(), 8);
  for (std::size_t i = 0; i < n; ++i) {
    head |= std::uint64_t{Ansi::UpperAsciiChar(static_cast<unsigned char>(text[i]))} << (8 * i);
  }
  return head;
}

}  // namespace

// A view of the catalogue's entries in the order of the user's locale.
class FilmListModel : public QAbstractListModel {
 public:
  FilmListModel(const Catalogue& catalogue, QObject* parent)
      : QAbstractListModel(parent), catalogue_(catalogue), collator_(TitleCollator()) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(Rows().size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) {
      return {};
    }
    return TitleText(Title(index.row()));
  }

  const std::string& Title(int row) const {
    return catalogue_.Title(Rows().at(static_cast<std::size_t>(row)));
  }
  Catalogue::EntryId Entry(int row) const { return Rows().at(static_cast<std::size_t>(row)); }

  // Sorts every live entry at once.
  void Reset() {
    const std::vector<std::string>& titles = catalogue_.TitlesById();
    // Equal titles keep the order in which they came.
    const std::vector<std::size_t> order = TitleOrder(titles);
    std::vector<Catalogue::EntryId> all;
    all.reserve(order.size());
    for (std::size_t i : order) {
      const auto id = static_cast<Catalogue::EntryId>(i);
      if (catalogue_.Alive(id)) {
        all.push_back(id);
      }
    }
    Show(filtering_, &all);
  }

  // The filter, by entry id; what is added under a filter shows.
  bool Filtering() const { return filtering_; }
  bool Passes(Catalogue::EntryId id) const {
    return !filtering_ || (id < shown_.size() && shown_[id]);
  }
  // Neither sorts again: the rows are taken from the whole sorted list.
  void SetFilter(std::vector<bool> shown) {
    shown_ = std::move(shown);
    Show(true);
  }
  void ClearFilter() {
    Show(false);
    shown_.clear();
  }
  // Without showing the rows again: for a load, whose entries are other ones
  // (the rows stay until it shows them).
  void DropFilter() { dropFilter_ = filtering_; }

  int Insert(Catalogue::EntryId id) {
    if (filtering_) {
      if (id >= shown_.size()) {
        shown_.resize(id + 1, false);
      }
      shown_[id] = true;
    }
    const QString text = TitleText(catalogue_.Title(id));
    // After every entry that sorts equal, as the load places it.
    const auto after = [this](const QString& value, Catalogue::EntryId entry) {
      return collator_.compare(value, TitleText(catalogue_.Title(entry))) < 0;
    };
    const auto inAll = std::upper_bound(all_.begin(), all_.end(), text, after);
    if (filtering_) {
      all_.insert(inAll, id);
    }
    const std::vector<Catalogue::EntryId>& rows = Rows();
    const int row = filtering_
                        ? static_cast<int>(std::upper_bound(rows.begin(), rows.end(), text, after) -
                                           rows.begin())
                        : static_cast<int>(inAll - all_.begin());
    beginInsertRows(QModelIndex(), row, row);
    if (filtering_) {
      ids_.insert(ids_.begin() + row, id);
    } else {
      all_.insert(all_.begin() + row, id);
    }
    heads_.insert(heads_.begin() + row, FoldedHead(catalogue_.Title(id)));
    endInsertRows();
    return row;
  }

  int RowOf(Catalogue::EntryId id) const {
    const std::vector<Catalogue::EntryId>& rows = Rows();
    const auto found = std::find(rows.begin(), rows.end(), id);
    return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
  }

  void Remove(Catalogue::EntryId id) {
    if (filtering_) {
      if (const auto inAll = std::find(all_.begin(), all_.end(), id); inAll != all_.end()) {
        all_.erase(inAll);
      }
    }
    const int row = RowOf(id);
    if (row < 0) {
      return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    std::vector<Catalogue::EntryId>& rows = filtering_ ? ids_ : all_;
    rows.erase(rows.begin() + row);
    heads_.erase(heads_.begin() + row);
    endRemoveRows();
  }

  // The entry's title changed: its row goes and comes back in its place,
  // shown or not under a filter as it was.
  void Replace(Catalogue::EntryId id) {
    const bool shown = Passes(id);
    Remove(id);
    if (shown) {
      Insert(id);
      return;
    }
    const QString text = TitleText(catalogue_.Title(id));
    all_.insert(std::upper_bound(all_.begin(), all_.end(), text,
                                 [this](const QString& value, Catalogue::EntryId entry) {
                                   return collator_.compare(value,
                                                            TitleText(catalogue_.Title(entry))) < 0;
                                 }),
                id);
  }

  int IndexOf(const std::string& title) const {
    const std::vector<Catalogue::EntryId>& rows = Rows();
    for (std::size_t row = 0; row < rows.size(); ++row) {
      if (catalogue_.Title(rows[row]) == title) {
        return static_cast<int>(row);
      }
    }
    return -1;
  }

  int FindPrefix(const std::string& prefix) const {
    const std::size_t n = prefix.size();
    const std::size_t m = std::min<std::size_t>(n, 8);
    const std::uint64_t mask = m == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * m)) - 1;
    const std::uint64_t want = FoldedHead(prefix) & mask;
    const std::size_t count = heads_.size();
    for (std::size_t i = 0; i < count; ++i) {
      if ((heads_[i] & mask) != want) {
        continue;
      }
      // The head is zero-padded: only the length tells a short title apart.
      const std::string& title = catalogue_.Title(Rows()[i]);
      if (title.size() < n) {
        continue;
      }
      std::size_t k = m;
      while (k < n && Ansi::UpperAsciiChar(static_cast<unsigned char>(title[k])) ==
                          Ansi::UpperAsciiChar(static_cast<unsigned char>(prefix[k]))) {
        ++k;
      }
      if (k == n) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }

 private:
  const Catalogue& catalogue_;
  QCollator collator_;
  // The rows of the entries that pass, from the whole sorted list (`all`
  // when given becomes it); a filter dropped for a load goes now.
  void Show(bool filtering, std::vector<Catalogue::EntryId>* all = nullptr) {
    if (dropFilter_) {
      filtering = false;
    }
    const std::vector<std::string>& titles = catalogue_.TitlesById();
    const std::vector<Catalogue::EntryId>& sorted = all != nullptr ? *all : all_;
    std::vector<Catalogue::EntryId> ids;
    std::vector<std::uint64_t> heads;
    if (filtering) {
      for (const Catalogue::EntryId id : sorted) {
        if (id < shown_.size() && shown_[id]) {
          ids.push_back(id);
        }
      }
    }
    const std::vector<Catalogue::EntryId>& rows = filtering ? ids : sorted;
    heads.reserve(rows.size());
    for (const Catalogue::EntryId id : rows) {
      heads.push_back(FoldedHead(titles[id]));
    }
    beginResetModel();
    if (all != nullptr) {
      all_ = std::move(*all);
    }
    filtering_ = filtering;
    if (dropFilter_) {
      dropFilter_ = false;
      shown_.clear();
    }
    ids_ = std::move(ids);
    heads_ = std::move(heads);
    endResetModel();
  }

  // The entry of each row: every live entry, sorted (all_), or under a
  // filter those that pass (ids_, empty without one: 100,000 entries would
  // be held twice).
  const std::vector<Catalogue::EntryId>& Rows() const { return filtering_ ? ids_ : all_; }

  std::vector<Catalogue::EntryId> all_;  // every live entry, sorted
  std::vector<Catalogue::EntryId> ids_;  // under a filter, the entry of each row
  std::vector<std::uint64_t> heads_;     // FoldedHead of each row's title
  bool filtering_ = false;
  bool dropFilter_ = false;  // a load drops the filter at its next Show
  std::vector<bool> shown_;  // by entry id, under a filter
};

FilmListBox::FilmListBox(const Catalogue& catalogue, QWidget* parent)
    : QListView(parent), model_(new FilmListModel(catalogue, this)) {
  setModel(model_);
  setItemDelegate(new FixedRowDelegate(kItemHeight, this));
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

  // Changes made by the program itself never count as the user's choice.
  ConnectGuarded(&catalogue, &Catalogue::Reset, this, [this] {
    const QScopedValueRollback<bool> rollback(programmatic_, true);
    // The entries of another load are other ones: the filter goes, and the
    // rows are made from the new entries only.
    const bool filtered = model_->Filtering();
    model_->DropFilter();
    model_->Reset();
    if (filtered) {
      emit FilterChanged();
    }
  });
  // The selection stays on its entry through a new sort.
  ConnectGuarded(&catalogue, &Catalogue::Resorted, this, [this, &catalogue] {
    const int selected = ItemIndex();
    const std::int64_t entry = selected >= 0 ? std::int64_t{Entry(selected)} : -1;
    {
      const QScopedValueRollback<bool> rollback(programmatic_, true);
      model_->Reset();
    }
    if (entry >= 0 && catalogue.Alive(static_cast<Catalogue::EntryId>(entry))) {
      SetItemIndex(model_->RowOf(static_cast<Catalogue::EntryId>(entry)));
    }
  });
  ConnectGuarded(&catalogue, &Catalogue::EntryAdded, this, [this](Catalogue::EntryId id) {
    const QScopedValueRollback<bool> rollback(programmatic_, true);
    model_->Insert(id);
  });
  ConnectGuarded(&catalogue, &Catalogue::EntryRemoving, this, [this](Catalogue::EntryId id) {
    const QScopedValueRollback<bool> rollback(programmatic_, true);
    model_->Remove(id);
  });
  // A card retitled keeps its entry, and the selection stays on it.
  ConnectGuarded(&catalogue, &Catalogue::EntryChanged, this,
                 [this](Catalogue::EntryId id, Catalogue::Changes what) {
                   if (!(what & Catalogue::Retitled)) {
                     return;
                   }
                   const int selected = ItemIndex();
                   const bool chosen = selected >= 0 && Entry(selected) == id;
                   {
                     const QScopedValueRollback<bool> rollback(programmatic_, true);
                     model_->Replace(id);
                   }
                   if (chosen) {
                     SetItemIndex(model_->RowOf(id));
                   }
                 });
  model_->Reset();
}

int FilmListBox::Count() const { return model_->rowCount(); }

const std::string& FilmListBox::Item(int index) const { return model_->Title(index); }

Catalogue::EntryId FilmListBox::Entry(int index) const { return model_->Entry(index); }

std::vector<std::string> FilmListBox::Items() const {
  std::vector<std::string> titles;
  titles.reserve(static_cast<std::size_t>(Count()));
  for (int row = 0; row < Count(); ++row) {
    titles.push_back(Item(row));
  }
  return titles;
}

void FilmListBox::Resort() {
  const QScopedValueRollback<bool> rollback(programmatic_, true);
  model_->Reset();
}

void FilmListBox::SetFilter(std::vector<bool> shown) {
  const QScopedValueRollback<bool> rollback(programmatic_, true);
  model_->SetFilter(std::move(shown));
  emit FilterChanged();
}

void FilmListBox::ClearFilter() {
  const QScopedValueRollback<bool> rollback(programmatic_, true);
  model_->ClearFilter();
  emit FilterChanged();
}

bool FilmListBox::Filtering() const { return model_->Filtering(); }

bool FilmListBox::Passes(Catalogue::EntryId id) const { return model_->Passes(id); }

int FilmListBox::IndexOf(const std::string& title) const { return model_->IndexOf(title); }

int FilmListBox::FindPrefix(const std::string& prefix) const { return model_->FindPrefix(prefix); }

int FilmListBox::ItemIndex() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void FilmListBox::SetItemIndex(int index) {
  programmatic_ = true;
  if (index < 0 || index >= Count()) {
    selectionModel()->clear();
  } else {
    const QModelIndex item = model_->index(index);
    selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    scrollTo(item);
  }
  programmatic_ = false;
}

QItemSelectionModel::SelectionFlags FilmListBox::selectionCommand(const QModelIndex& index,
                                                                  const QEvent* event) const {
  // A single-choice list: no Ctrl+click or Space ever leaves it without a
  // selection.
  if (!index.isValid()) {
    return QItemSelectionModel::NoUpdate;
  }
  const QItemSelectionModel::SelectionFlags base = QListView::selectionCommand(index, event);
  if (base == QItemSelectionModel::NoUpdate) {
    return base;
  }
  return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
}

void FilmListBox::mousePressEvent(QMouseEvent* event) {
  // Only the left button chooses an entry; the right one opens the popup
  // menu on the entry already chosen.
  if (event->button() != Qt::LeftButton) {
    event->accept();
    return;
  }
  pressedOnItem_ = indexAt(event->position().toPoint()).isValid();
  QListView::mousePressEvent(event);
}

void FilmListBox::mouseReleaseEvent(QMouseEvent* event) {
  // Raised once the view has settled the selection (it selects an entry
  // that was already selected only on release), so that the handler may
  // move it. A click on the selected entry shows it again: the find box may
  // have moved the selection without showing the card.
  QListView::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && pressedOnItem_) {
    pressedOnItem_ = false;
    if (!programmatic_ && ItemIndex() >= 0) {
      emit Click();
    }
  }
}

void FilmListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->accept();
    return;
  }
  const bool onItem = indexAt(event->position().toPoint()).isValid();
  pressedOnItem_ = false;  // the double click is its own event
  QListView::mouseDoubleClickEvent(event);
  if (onItem && ItemIndex() >= 0) {
    emit DblClick();
  }
}

void FilmListBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Kept here: Enter belongs to the list's own handler, not to the window.
    event->accept();
    emit KeyPress(QChar('\r'));
    return;
  }
  const int before = ItemIndex();
  const QString text = event->text();
  QListView::keyPressEvent(event);
  const int after = ItemIndex();
  if (after != before && after >= 0 && !programmatic_) {
    emit Click();
  }
  if (!text.isEmpty()) {
    emit KeyPress(text.at(0));
  }
}
