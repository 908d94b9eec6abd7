#pragma once

// What the card dialog tests share: a temporary film directory, and message,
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

struct InputAsked {
  QString caption, prompt, initial;
};

class DialogFixture {
 public:
  QTemporaryDir filmDir, outside;
  std::vector<Msg::Shown> shown;
  std::deque<bool> answers;  // confirmation answers; "&Oui" when empty
  std::vector<InputAsked> asked;
  std::deque<std::optional<QString>> inputs;  // nullopt: "Annuler"
  QStringList fileDialogTitles;
  QStringList fileDialogFolders;
  std::deque<std::optional<QString>> files;

  DialogFixture() {
    Films().SetFilmPath(Text::ToPath(filmDir.path()) + "/");
    Msg::SetMessageHook([this](const Msg::Shown& s) {
      shown.push_back(s);
      if (answers.empty()) {
        return true;
      }
      const bool answer = answers.front();
      answers.pop_front();
      return answer;
    });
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
    Msg::SetMessageHook({});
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

  QStringList Texts(Msg::Kind kind) const {
    QStringList texts;
    for (const auto& s : shown) {
      if (s.kind == kind) {
        texts << s.text;
      }
    }
    return texts;
  }
};
