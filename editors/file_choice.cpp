#include "editors/file_choice.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QStringList>

namespace FileChoice {

namespace {
Hook& CurrentHook() {
  static Hook hook;
  return hook;
}
}  // namespace

void SetHook(Hook hook) { CurrentHook() = std::move(hook); }

QFileDialog* MakeOpenDialog(QWidget* parent, const char* objectName, const QString& title,
                            const QString& description, const QString& patterns) {
  auto* dialog = new QFileDialog(parent, title);
  dialog->setObjectName(objectName);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  // The description keeps its own text; the trailing group (hidden) is what
  // the dialog matches, without regard to letter case.
  dialog->setOption(QFileDialog::HideNameFilterDetails);
  dialog->setNameFilter(description + " (" + patterns + ")");
  return dialog;
}

void AddPreview(QFileDialog* dialog) {
  auto* grid = qobject_cast<QGridLayout*>(dialog->layout());
  if (!grid) {
    return;
  }
  auto* preview = new QLabel(dialog);
  preview->setObjectName("Preview");
  preview->setFixedSize(160, 200);
  preview->setAlignment(Qt::AlignCenter);
  preview->setFrameShape(QFrame::StyledPanel);
  grid->addWidget(preview, 1, grid->columnCount(), 1, 1);
  QObject::connect(dialog, &QFileDialog::currentChanged, preview, [preview](const QString& path) {
    // Only a plain file is read: a FIFO chosen here would block the dialog.
    QImageReader reader(path);
    if (!QFileInfo(path).isFile() || !reader.canRead()) {
      preview->setText("(Aucun)");
      return;
    }
    QSize size = reader.size();
    if (size.isValid()) {
      reader.setScaledSize(size.scaled(preview->size() - QSize(4, 4), Qt::KeepAspectRatio));
    }
    const QImage picture = reader.read();
    if (picture.isNull()) {
      preview->setText("(Aucun)");
    } else {
      preview->setPixmap(QPixmap::fromImage(picture));
    }
  });
}

std::optional<QString> Run(QFileDialog& dialog) {
  if (CurrentHook()) {
    return CurrentHook()(dialog);
  }
  if (dialog.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) {
    return std::nullopt;
  }
  return files.first();
}

}  // namespace FileChoice
