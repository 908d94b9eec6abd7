#include "editors/file_choice.h"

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
