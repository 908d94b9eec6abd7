// Ombrelune: a catalogue of film cards.

#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/olun.h"
#include "app/program.h"
#include "platform/guard.h"
#include "platform/messages.h"
#include "platform/widgets.h"

int main(int argc, char* argv[]) {
  GuardedApplication app(argc, argv);

  // Qt's own dialogs and buttons speak French like the rest of the program.
  QTranslator qtTranslator;
  if (qtTranslator.load("qtbase_fr", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    app.installTranslator(&qtTranslator);
  }

  QApplication::setFont(FormFont(11));

  LoadResources();
  QApplication::setWindowIcon(QIcon(":/ombrelune.png"));
  Msg::SetApplicationTitle("Ombrelune");

  CreateForms();
  Frm_Olun->show();
  const int status = app.exec();
  DestroyForms();
  return status;
}
