#include "dialogs/dirlistbox.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <algorithm>

#include "platform/guard.h"
#include "platform/locale.h"
#include "platform/volumes.h"
#include "platform/widgets.h"

namespace {

// Entries read per slice: a few milliseconds, so that a folder of 100,000
// files is listed without holding up the window, and a usual one at once.
constexpr int kSlice = 4096;

// Whether `entry` of the folder `path` is a visible folder, as
// QDir::entryList(QDir::Dirs | QDir::NoDotAndDotDot) sees it, without making
// a file entry for each file on the way.
bool IsVisibleFolder(const QByteArray& path, const dirent* entry) {
  if (entry->d_name[0] == '.') {
    return false;  // hidden, and "." and ".."
  }
  if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
    struct stat st {};
    return stat((path + '/' + entry->d_name).constData(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  return entry->d_type == DT_DIR;
}

constexpr int kPathRole = Qt::UserRole;
constexpr int kLevelRole = Qt::UserRole + 1;
constexpr int kItemHeight = 16;
constexpr int kIndent = 8;

// Indents each entry by its depth below the root, as a tree would.
class IndentDelegate : public FixedRowDelegate {
 public:
  explicit IndentDelegate(QObject* parent) : FixedRowDelegate(kItemHeight, parent) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem shifted = option;
    shifted.rect.setLeft(option.rect.left() + kIndent * index.data(kLevelRole).toInt());
    QStyledItemDelegate::paint(painter, shifted, index);
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = FixedRowDelegate::sizeHint(option, index);
    size.rwidth() += kIndent * index.data(kLevelRole).toInt();
    return size;
  }
};

QString ParentFolder(const QString& folder) {
  return folder == "/" ? folder : QFileInfo(folder).path();
}

// Whether `folder` is `root` or lies below it.
bool IsWithin(const QString& folder, const QString& root) {
  return root == "/" ? folder.startsWith('/') : folder == root || folder.startsWith(root + '/');
}

}  // namespace

DirectoryListBox::DirectoryListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setItemDelegate(new IndentDelegate(this));
  setUniformItemSizes(true);
  setIconSize(QSize(14, 14));
  listTimer_.setInterval(0);
  ConnectGuarded(&listTimer_, &QTimer::timeout, this, [this] { ListSome(); });
  SetDirectory(QDir::currentPath());
}

DirectoryListBox::~DirectoryListBox() { StopListing(); }

void DirectoryListBox::StopListing() {
  listTimer_.stop();
  if (listing_ != nullptr) {
    closedir(listing_);
    listing_ = nullptr;
  }
  found_.clear();
}

void DirectoryListBox::SetDirectory(const QString& path) {
  QString folder = Volumes::CleanFolder(path.isEmpty() ? QDir::currentPath() : path);
  while (!QFileInfo(folder).isDir() && folder != "/") {
    folder = ParentFolder(folder);
  }
  QString drive = Volumes::VolumeOf(folder);
  if (drive.isEmpty()) {
    drive = "/";
  }
  MoveTo(drive, folder);
}

void DirectoryListBox::SetDrive(const QString& root) {
  const QString drive = Volumes::CleanFolder(root);
  if (drive.isEmpty() || drive == drive_) {
    return;
  }
  QString folder = lastOnDrive_.value(drive, drive);
  if (!QFileInfo(folder).isDir()) {
    folder = drive;
  }
  MoveTo(drive, folder);
}

void DirectoryListBox::MoveTo(const QString& drive, const QString& folder) {
  const bool changed = drive != drive_ || folder != directory_;
  drive_ = drive;
  directory_ = folder;
  lastOnDrive_.insert(drive_, directory_);
  Fill();
  if (changed) {
    emit DirectoryChanged();
  }
}

void DirectoryListBox::Fill() {
  StopListing();
  clear();
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);

  // The root and each folder down to the current one.
  QStringList chain;
  for (QString folder = directory_; IsWithin(folder, drive_);) {
    chain.prepend(folder);
    if (folder == drive_) {
      break;
    }
    folder = ParentFolder(folder);
  }
  if (chain.isEmpty() || chain.first() != drive_) {
    chain.prepend(drive_);
  }
  int level = 0;
  for (const QString& folder : chain) {
    const QString name = level == 0 ? folder : QFileInfo(folder).fileName();
    auto* item = new QListWidgetItem(open, name, this);
    item->setData(kPathRole, folder);
    item->setData(kLevelRole, level++);
  }
  QListWidgetItem* current = item(count() - 1);

  setCurrentItem(current);
  scrollToItem(current);

  subLevel_ = level;
  listingPath_ = QFile::encodeName(directory_);
  listing_ = opendir(listingPath_.constData());
  ListSome();
}

void DirectoryListBox::ListSome() {
  if (listing_ == nullptr) {
    return;
  }
  for (int i = 0; i < kSlice; ++i) {
    const dirent* entry = readdir(listing_);
    if (entry == nullptr) {
      closedir(listing_);
      listing_ = nullptr;
      break;
    }
    if (IsVisibleFolder(listingPath_, entry)) {
      found_ << QFile::decodeName(entry->d_name);
    }
  }
  if (listing_ != nullptr) {
    listTimer_.start();
    return;
  }
  listTimer_.stop();

  QStringList names = std::move(found_);
  found_.clear();
  QCollator collator(UserLocale());
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(names.begin(), names.end(),
            [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  for (const QString& name : names) {
    auto* item = new QListWidgetItem(closed, name, this);
    item->setData(kPathRole, directory_ == "/" ? "/" + name : directory_ + "/" + name);
    item->setData(kLevelRole, subLevel_);
  }
}

void DirectoryListBox::Open(QListWidgetItem* item) {
  if (item == nullptr) {
    return;
  }
  const QString folder = item->data(kPathRole).toString();
  if (QFileInfo(folder).isDir()) {
    MoveTo(drive_, folder);
  } else {
    SetDirectory(folder);  // gone meanwhile: the nearest folder above it
  }
}

void DirectoryListBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    Open(currentItem());
    event->accept();
    return;
  }
  QListWidget::keyPressEvent(event);
}

void DirectoryListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    Open(itemAt(event->position().toPoint()));
    event->accept();
    return;
  }
  QListWidget::mouseDoubleClickEvent(event);
}
