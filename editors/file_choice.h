#pragma once

// The open dialogs of the card dialogs, with a hook through which tests
// answer them instead of a user.

#include <QFileDialog>
#include <QString>
#include <functional>
#include <optional>

namespace FileChoice {

// With a hook set no dialog is shown: the hook sees the prepared dialog
// (title, filters, folder) and returns the chosen path, or nullopt to cancel.
using Hook = std::function<std::optional<QString>(QFileDialog& dialog)>;
void SetHook(Hook hook);  // empty function: real dialogs again

// An open dialog for one existing file in `folder`, with `title` and one
// filter shown as `description`, matching `patterns` (separated by spaces). It lists only
// the files its filter matches and never reads a file to choose its icon or
// type, so a folder of 100,000 cards opens quickly; make it when it is
// needed and delete it after use, which also stops its folder watch.
QFileDialog* MakeOpenDialog(QWidget* parent, const char* objectName, const QString& title,
                            const QString& folder, const QString& description,
                            const QString& patterns);

// Adds a picture preview beside the file list of an open dialog.
void AddPreview(QFileDialog* dialog);

// Shows the dialog modally; the chosen file, or nullopt when cancelled.
std::optional<QString> Run(QFileDialog& dialog);

}  // namespace FileChoice
