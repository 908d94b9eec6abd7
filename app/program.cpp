#include "app/program.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QtGlobal>

#include "app/olun.h"
#include "dialogs/about.h"
#include "dialogs/opendir.h"
#include "editors/add.h"
#include "editors/edit.h"
#include "platform/form_style.h"
#include "search/search.h"
#include "viewer/show.h"

// Q_INIT_RESOURCE must be used outside any namespace; the resources live in
// a static library, so nothing pulls them in unless they are named.
static void InitResources() { Q_INIT_RESOURCE(resources); }

void LoadResources() {
  static bool loaded = false;
  if (!loaded) {
    InitResources();
    loaded = true;
  }
}

namespace {

// Words of the file dialog that Qt's French translations leave in English.
class MissingFrench : public QTranslator {
 public:
  using QTranslator::QTranslator;
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char*, int) const override {
    if (qstrcmp(context, "QAbstractFileIconProvider") == 0) {
      if (qstrcmp(source, "Folder") == 0) {
        return QStringLiteral("Dossier");
      }
      if (qstrcmp(source, "Drive") == 0) {
        return QStringLiteral("Lecteur");
      }
    }
    return QString();
  }
};

}  // namespace

void UseFrenchInterface() {
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  static QTranslator* missing = nullptr;
  if (missing == nullptr) {
    missing = new MissingFrench(QCoreApplication::instance());
    QCoreApplication::installTranslator(missing);
  }
  static QTranslator* translator = nullptr;
  if (translator == nullptr) {
    translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::French, QLocale::France), "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      // Without the translations package the dialogs fall back to English.
      delete translator;
      translator = nullptr;
      return;
    }
    QCoreApplication::installTranslator(translator);
  }
}

void CreateForms() {
  LoadResources();
  UseFormStyle();
  // The catalogue window runs its creation handler before any dialog exists.
  Frm_Olun = new TFrm_Olun();
  Frm_OpenDir = new TFrm_OpenDir(Frm_Olun);
  Frm_About = new TFrm_About(Frm_Olun);
  Frm_Add = new TFrm_Add(Frm_Olun);
  Frm_Img = new TFrm_Img(Frm_Olun);
  Frm_Img->Printer = []() -> QPrinter& { return Frm_Olun->Printer(); };
  Frm_Edit = new TFrm_Edit(Frm_Olun);
  Frm_Search = new TFrm_Search(Frm_Olun);
  Frm_Search->ShowCard = [](const std::string& file, const std::string& title, int rank) {
    Frm_Olun->ShowSearchResult(file, title, rank);
  };
}

void DestroyForms() {
  // The dialogs are children of the main window; delete them first so that
  // no instance ever points at a destroyed window.
  delete Frm_Search;
  Frm_Search = nullptr;
  delete Frm_Edit;
  Frm_Edit = nullptr;
  delete Frm_Img;
  Frm_Img = nullptr;
  delete Frm_Add;
  Frm_Add = nullptr;
  delete Frm_About;
  Frm_About = nullptr;
  delete Frm_OpenDir;
  Frm_OpenDir = nullptr;
  delete Frm_Olun;
  Frm_Olun = nullptr;
}
