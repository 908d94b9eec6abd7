#include "app/film_list_box.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cstdint>

#include "app/title_order.h"
#include "cards/text/ansi.h"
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

class FilmListModel : public QAbstractListModel {
 public:
  explicit FilmListModel(QObject* parent)
      : QAbstractListModel(parent), collator_(TitleCollator()) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(titles_.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) {
      return {};
    }
    return TitleText(titles_[index.row()]);
  }

  const std::vector<std::string>& Titles() const { return titles_; }

  void SetTitles(std::vector<std::string> titles) {
    // Equal titles keep the order in which they came.
    const std::vector<std::size_t> order = TitleOrder(titles);

    std::vector<std::string> sorted;
    sorted.reserve(titles.size());
    std::vector<std::uint64_t> heads;
    heads.reserve(titles.size());
    for (std::size_t i : order) {
      heads.push_back(FoldedHead(titles[i]));
      sorted.push_back(std::move(titles[i]));
    }

    beginResetModel();
    titles_ = std::move(sorted);
    heads_ = std::move(heads);
    endResetModel();
  }

  int Add(const std::string& title) {
    const QString text = TitleText(title);
    // After every entry that sorts equal, as the load places it.
    const auto place = std::upper_bound(titles_.begin(), titles_.end(), text,
                                        [this](const QString& value, const std::string& entry) {
                                          return collator_.compare(value, TitleText(entry)) < 0;
                                        });
    const int row = static_cast<int>(place - titles_.begin());
    beginInsertRows(QModelIndex(), row, row);
    titles_.insert(place, title);
    heads_.insert(heads_.begin() + row, FoldedHead(title));
    endInsertRows();
    return row;
  }

  void Remove(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    titles_.erase(titles_.begin() + row);
    heads_.erase(heads_.begin() + row);
    endRemoveRows();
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
      const std::string& title = titles_[i];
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
  QCollator collator_;
  std::vector<std::string> titles_;
  std::vector<std::uint64_t> heads_;  // FoldedHead of each title
};

FilmListBox::FilmListBox(QWidget* parent) : QListView(parent), model_(new FilmListModel(this)) {
  setModel(model_);
  setItemDelegate(new FixedRowDelegate(kItemHeight, this));
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

int FilmListBox::Count() const { return model_->rowCount(); }

const std::string& FilmListBox::Item(int index) const {
  return model_->Titles().at(static_cast<std::size_t>(index));
}

std::vector<std::string> FilmListBox::Items() const { return model_->Titles(); }

void FilmListBox::SetItems(std::vector<std::string> titles) {
  programmatic_ = true;
  model_->SetTitles(std::move(titles));
  programmatic_ = false;
}

void FilmListBox::Clear() { SetItems({}); }

int FilmListBox::Add(const std::string& title) {
  programmatic_ = true;
  const int row = model_->Add(title);
  programmatic_ = false;
  return row;
}

void FilmListBox::Remove(int index) {
  if (index < 0 || index >= Count()) {
    return;
  }
  programmatic_ = true;
  model_->Remove(index);
  programmatic_ = false;
}

int FilmListBox::IndexOf(const std::string& title) const {
  const std::vector<std::string>& titles = model_->Titles();
  const auto found = std::find(titles.begin(), titles.end(), title);
  return found == titles.end() ? -1 : static_cast<int>(found - titles.begin());
}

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
