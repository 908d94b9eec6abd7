#include "app/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include "generated/version.h"

namespace {

constexpr char kHelp[] =
    "Utilisation : ombrelune [options]\n"
    "Catalogue de films : les fiches .film d'un répertoire et leurs affiches.\n"
    "\n"
    "Options :\n"
    "  -h, --help      affiche cette aide et quitte\n"
    "  -v, --version   affiche la version et quitte\n";

constexpr char kHint[] = "Essayez « ombrelune --help » pour plus d'informations.\n";

// Options that QApplication reads itself; they must not be refused here.
const char* const kQtValueOptions[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
    "display",     "geometry",           "name",          "title",  "icon",
    "visual",      "qmljsdebugger",
};
const char* const kQtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The unknown option as the user typed it, without any "=value".
QString AsTyped(const QStringList& arguments, const QString& name) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString word = arguments[i].section('=', 0, 0);
    if (word.startsWith('-') && QStringView(word).mid(word.startsWith("--") ? 2 : 1) == name) {
      return word;
    }
  }
  return (name.size() == 1 ? "-" : "--") + name;
}

int Refuse(std::ostream& err, const QString& why) {
  err << "ombrelune : " << why.toStdString() << "\n" << kHint;
  err.flush();
  return 2;
}

constexpr char kVersion[] = "Ombrelune " OMBRELUNE_VERSION " (" OMBRELUNE_VERSION_LABEL ")";

}  // namespace

std::optional<int> HandleCommandLine(const QStringList& arguments, std::ostream& out,
                                     std::ostream& err) {
  QCommandLineParser parser;
  // Qt's own options are spelt with one dash ("-platform"), not as letters.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help(QStringList{"h", "help"});
  const QCommandLineOption version(QStringList{"v", "version"});
  parser.addOption(help);
  parser.addOption(version);
  for (const char* name : kQtValueOptions) {
    parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), "x"));
  }
  for (const char* name : kQtFlagOptions) {
    parser.addOption(QCommandLineOption(QString::fromLatin1(name)));
  }

  if (!parser.parse(arguments)) {
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
      return Refuse(err,
                    QString("option inconnue « %1 »").arg(AsTyped(arguments, unknown.front())));
    }
    return Refuse(err, QStringLiteral("valeur manquante après une option"));
  }
  if (parser.isSet(help)) {
    out << kHelp;
    out.flush();
    return 0;
  }
  if (parser.isSet(version)) {
    out << kVersion << "\n";
    out.flush();
    return 0;
  }
  if (!parser.positionalArguments().isEmpty()) {
    return Refuse(err,
                  QString("argument inattendu « %1 »").arg(parser.positionalArguments().front()));
  }
  return std::nullopt;
}
