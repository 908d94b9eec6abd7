#pragma once

// What the card dialog tests share: a temporary film directory, message
// boxes recorded (MessageBoxRecorder: `answers`, "&Oui" once spent), and
// input and file-dialog hooks that record what would be shown and answer
// from queues.

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "editors/file_choice.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "tests/support/app.h"
#include "tests/support/cards.h"
#include "tests/support/message_boxes.h"

struct InputAsked {
  QString caption, prompt, initial;
};

class DialogFixture : public MessageBoxRecorder {
 public:
  QTemporaryDir filmDir, outside;
  std::vector<InputAsked> asked;
  std::deque<std::optional<QString>> inputs;  // nullopt: "Annuler"
  QStringList fileDialogTitles;
  QStringList fileDialogFolders;
  std::deque<std::optional<QString>> files;

  DialogFixture() {
    Films().SetFilmPath(Text::ToPath(filmDir.path()) + "/");
    Msg::SetInputHook([this](const QString& caption, const QString& prompt,
                             const QString& initial) -> std::optional<QString> {
      asked.push_back({caption, prompt, initial});
      return Next(inputs);
    });
    FileChoice::SetHook([this](QFileDialog& dialog) -> std::optional<QString> {
      fileDialogTitles.push_back(dialog.windowTitle());
      fileDialogFolders.push_back(dialog.directory().absolutePath());
      return Next(files);
    });
  }
  ~DialogFixture() {
    Msg::SetInputHook({});
    FileChoice::SetHook({});
  }

  static std::optional<QString> Next(std::deque<std::optional<QString>>& queue) {
    if (queue.empty() || !queue.front().has_value()) {
      if (!queue.empty()) {
        queue.pop_front();
      }
      return std::nullopt;
    }
    const QString answer = *queue.front();
    queue.pop_front();
    return answer;
  }

  QString FilmFile(const QString& name) const { return filmDir.filePath(name); }
  std::string FilmPathOf(const QString& name) const { return Text::ToPath(FilmFile(name)); }
  QString OutsideFile(const QString& name) const { return outside.filePath(name); }

  QStringList FilmDirEntries() const {
    return QDir(filmDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  }
};
