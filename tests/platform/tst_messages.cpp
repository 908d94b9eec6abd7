#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <stdexcept>
#include <vector>

#include "cards/file/op_film.h"
#include "platform/busy_cursor.h"
#include "platform/guard.h"
#include "platform/messages.h"
#include "platform/printable.h"
#include "tests/support/files.h"
#include "tests/support/full_disk.h"
#include "tests/support/message_boxes.h"
#include "tests/support/modal.h"
#include "tests/support/typing.h"

using namespace Qt::StringLiterals;

namespace {

QStringList ButtonTexts(const QMessageBox* box) {
  QStringList texts;
  for (const QAbstractButton* b : box->buttons()) {
    texts << b->text();
  }
  texts.sort();
  return texts;
}

// Receives an event and throws from inside Qt's delivery.
class Thrower : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) {
      throw std::runtime_error("Panne au milieu d'un événement");
    }
    return QObject::event(e);
  }
};

}  // namespace

Q_DECLARE_METATYPE(Msg::Kind)

class MessagesTest : public QObject {
  Q_OBJECT

 private slots:
  // The program's application object makes a write past the file-size limit
  // fail like a full disk; by default the kernel would kill the process.
  void fileSizeLimitEndsInDiskFull() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string folder = QFile::encodeName(dir.path()).toStdString() + "/";
    const std::string card = folder + "alien.film";
    const std::string old = "Alien\r\nScott\r\n\r\n\r\n\r\n\r\n\r\n\r\n";
    QVERIFY(test::WriteFile(card, old));
    const int rc = test::WithFileSizeLimit(
        4096,
        [&] {
          // Nothing here may touch the parent's windows: only the guard's
          // box, answered by a hook.
          const MessageBoxRecorder boxes;
          Guarded([&] { Op_Film::WriteFilmLine(std::string(20000, 'r'), card, 8); });
          return !boxes.shown.empty() && boxes.shown.back().text == u"Disque plein."_s ? 0 : 1;
        },
        test::SizeSignal::Program);
    QVERIFY2(!test::Killed(rc), "killed by a signal");
    QCOMPARE(rc, 0);
    QCOMPARE(test::ReadFile(card), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"alien.film"});
  }

  void init() { Msg::SetApplicationTitle(u"Ombrelune"_s); }

  void topLevelAddsFullStop_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << u"Fichier introuvable"_s << u"Fichier introuvable."_s;
    QTest::newRow("digit") << u"Erreur E/S 23"_s << u"Erreur E/S 23."_s;
    QTest::newRow("full stop itself") << u"Terminé."_s << u"Terminé."_s;
    QTest::newRow("slash, code 47") << u"Chemin a/"_s << u"Chemin a/."_s;
    QTest::newRow("hyphen, code 45") << u"Fin -"_s << u"Fin -"_s;
    QTest::newRow("closing bracket") << u"Trop grande (9 x 9)"_s << u"Trop grande (9 x 9)"_s;
    QTest::newRow("quote") << u"Type incorrect pour 'Version'"_s
                           << u"Type incorrect pour 'Version'"_s;
    QTest::newRow("exclamation") << u"Attention !"_s << u"Attention !"_s;
    QTest::newRow("question mark") << u"Quoi ?"_s << u"Quoi ?."_s;
    QTest::newRow("accented letter") << u"Accès refusé"_s << u"Accès refusé."_s;
    QTest::newRow("empty") << QString() << QString();
  }
  void topLevelAddsFullStop() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    MessageBoxRecorder r;
    Msg::TopLevelError(message);
    QCOMPARE(int(r.shown.size()), 1);
    QCOMPARE(r.shown[0].kind, Msg::Kind::TopLevel);
    QCOMPARE(r.shown[0].caption, u"Ombrelune"_s);
    QCOMPARE(r.shown[0].text, shown);
  }

  void hookSeesEveryKind_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<Msg::Kind>("kind");
    QTest::addColumn<QString>("caption");
    QTest::newRow("error") << 0 << Msg::Kind::Error << u"Erreur"_s;
    QTest::newRow("information") << 1 << Msg::Kind::Information << u"Information"_s;
    QTest::newRow("confirmation") << 2 << Msg::Kind::Confirmation << u"Confirmation"_s;
    QTest::newRow("plain") << 3 << Msg::Kind::Plain << u"Titre de test"_s;
  }
  void hookSeesEveryKind() {
    QFETCH(int, which);
    QFETCH(Msg::Kind, kind);
    QFETCH(QString, caption);
    Msg::SetApplicationTitle(u"Titre de test"_s);
    MessageBoxRecorder r;
    const QString text = u"Voulez-vous <b>vraiment</b> ?"_s;
    switch (which) {
      case 0:
        Msg::Error(text);
        break;
      case 1:
        Msg::Information(text);
        break;
      case 2:
        Msg::Confirm(text);
        break;
      default:
        Msg::Plain(text);
        break;
    }
    QCOMPARE(int(r.shown.size()), 1);
    QCOMPARE(r.shown[0].kind, kind);
    QCOMPARE(r.shown[0].caption, caption);
    QCOMPARE(r.shown[0].text, text);  // unchanged: no full stop added here
  }

  void confirmReturnsTheHooksAnswer() {
    MessageBoxRecorder r;
    r.answer = false;
    QVERIFY(!Msg::Confirm(u"Supprimer ?"_s));
    r.answer = true;
    QVERIFY(Msg::Confirm(u"Supprimer ?"_s));
  }

  // Bytes in, text shown out: what a title, a path or an archive name may carry.
  void controlCharactersAreEscaped_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("plain French") << "Amélie « Poulain »"_ba
                                  << "Amélie « Poulain »"_ba;
    QTest::newRow("line feed and tab kept") << "a\n\tb"_ba
                                            << "a\n\tb"_ba;
    QTest::newRow("terminal title") << "\x1B]0;pris\x07.csv"_ba
                                    << R"(\x1B]0;pris\x07.csv)"_ba;
    QTest::newRow("colour sequence") << "\x1B[31mrouge"_ba
                                     << R"(\x1B[31mrouge)"_ba;
    QTest::newRow("carriage return") << "vrai\rfaux"_ba
                                     << R"(vrai\x0Dfaux)"_ba;
    QTest::newRow("NUL and DEL") << QByteArray("a\0b\x7F", 4) << R"(a\x00b\x7F)"_ba;
    QTest::newRow("C1 CSI as UTF-8") << "\xC2\x9B"
                                        "31m"_ba
                                     << R"(\x9B31m)"_ba;
    QTest::newRow("right-to-left override") << "abc\xE2\x80\xAEgpj.exe"_ba
                                            << R"(abc\u{202E}gpj.exe)"_ba;
    QTest::newRow("Windows-1252 byte") << "Am\xE9lie"_ba
                                       << R"(Am\xE9lie)"_ba;
    QTest::newRow("lone C1 byte") << "\x9B"
                                     "2J"_ba
                                  << R"(\x9B2J)"_ba;
    QTest::newRow("overlong slash") << "\xC0\xAF"_ba
                                    << R"(\xC0\xAF)"_ba;
    QTest::newRow("surrogate") << "\xED\xA0\x80"_ba
                               << R"(\xED\xA0\x80)"_ba;
    QTest::newRow("cut at the end") << "fin\xE2\x82"_ba
                                    << R"(fin\xE2\x82)"_ba;
    QTest::newRow("four bytes kept") << "\xF0\x9F\x8E\xAC"_ba
                                     << "\xF0\x9F\x8E\xAC"_ba;
    QTest::newRow("backslash as it is") << R"(C:\films)"_ba
                                        << R"(C:\films)"_ba;
  }
  void controlCharactersAreEscaped() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, shown);
    const std::string out = Printable(bytes.toStdString());
    QCOMPARE(QByteArray::fromStdString(out), shown);
    // Escaping twice changes nothing more (held boxes are shown again).
    QCOMPARE(Printable(out), out);
  }

  void boxesShowControlCharactersEscaped() {
    const QString title = u"Titre \x1B]0;pris\x07"_s;
    {
      MessageBoxRecorder r;
      Msg::Error(u"La fiche « %1 » est illisible"_s.arg(title));
      Msg::HoldBoxes(true);
      Msg::Warning(title);
      Msg::ReleaseBoxes();
      QCOMPARE(int(r.shown.size()), 2);
      QCOMPARE(r.shown[0].text, uR"(La fiche « Titre \x1B]0;pris\x07 » est illisible)"_s);
      QCOMPARE(r.shown[1].text, uR"(Titre \x1B]0;pris\x07)"_s);
    }
    // The real box, its caption included.
    Msg::SetApplicationTitle(u"Ombre\x1B[2Jlune"_s);
    bool seen = false;
    const ModalWatch watch(
        [&](QWidget* w) {
          auto* box = qobject_cast<QMessageBox*>(w);
          QVERIFY(box != nullptr);
          seen = true;
          QCOMPARE(box->windowTitle(), uR"(Ombre\x1B[2Jlune)"_s);
          QCOMPARE(box->text(), uR"(Titre \x1B]0;pris\x07)"_s);
          QTest::keyClick(box, Qt::Key_Escape);
        },
        ModalWatch::Times::Once);
    Msg::Plain(title);
    QVERIFY(seen);
  }

  void realBoxes_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("icon");
    QTest::newRow("error") << 0 << u"Erreur"_s << int(QMessageBox::Critical);
    QTest::newRow("information") << 1 << u"Information"_s << int(QMessageBox::Information);
    QTest::newRow("plain") << 3 << u"Ombrelune"_s << int(QMessageBox::NoIcon);
    QTest::newRow("top level") << 4 << u"Ombrelune"_s << int(QMessageBox::Critical);
  }
  void realBoxes() {
    QFETCH(int, which);
    QFETCH(QString, caption);
    QFETCH(int, icon);
    bool seen = false;
    const ModalWatch watch(
        [&](QWidget* w) {
          auto* box = qobject_cast<QMessageBox*>(w);
          QVERIFY(box != nullptr);
          seen = true;
          QCOMPARE(box->windowTitle(), caption);
          QCOMPARE(int(box->icon()), icon);
          QCOMPARE(box->text(), which == 4 ? u"Un <texte>."_s : u"Un <texte>"_s);
          QCOMPARE(box->textFormat(), Qt::PlainText);
          QCOMPARE(ButtonTexts(box), QStringList{u"OK"_s});
          QTest::keyClick(box, Qt::Key_Escape);
        },
        ModalWatch::Times::Once);
    switch (which) {
      case 0:
        Msg::Error(u"Un <texte>"_s);
        break;
      case 1:
        Msg::Information(u"Un <texte>"_s);
        break;
      case 3:
        Msg::Plain(u"Un <texte>"_s);
        break;
      default:
        Msg::TopLevelError(u"Un <texte>"_s);
        break;
    }
    QVERIFY(seen);
  }

  void realConfirmation_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("result");
    QTest::newRow("&Oui") << u"oui"_s << true;
    QTest::newRow("&Non") << u"non"_s << false;
    QTest::newRow("Escape") << u"escape"_s << false;
    QTest::newRow("close box") << u"close"_s << false;
    QTest::newRow("Enter takes the default") << u"enter"_s << true;
  }
  void realConfirmation() {
    QFETCH(QString, how);
    QFETCH(bool, result);
    const ModalWatch watch(
        [how](QWidget* w) {
          auto* box = qobject_cast<QMessageBox*>(w);
          QVERIFY(box != nullptr);
          QCOMPARE(box->windowTitle(), u"Confirmation"_s);
          QCOMPARE(box->icon(), QMessageBox::Question);
          QCOMPARE(ButtonTexts(box), (QStringList{u"&Non"_s, u"&Oui"_s}));
          if (how == u"oui"_s) {
            box->findChild<QPushButton*>(u"Btn_Oui"_s)->click();
          } else if (how == u"non"_s) {
            box->findChild<QPushButton*>(u"Btn_Non"_s)->click();
          } else if (how == u"escape"_s) {
            QTest::keyClick(box, Qt::Key_Escape);
          } else if (how == u"enter"_s) {
            QTest::keyClick(box, Qt::Key_Return);
          } else {
            box->close();
          }
        },
        ModalWatch::Times::Once);
    QCOMPARE(Msg::Confirm(u"Supprimer le film ?"_s), result);
  }

  void inputBoxHook() {
    QString seen;
    Msg::SetInputHook([&](const QString& caption, const QString& prompt,
                          const QString& initial) -> std::optional<QString> {
      seen = caption + u'|' + prompt + u'|' + initial;
      if (initial.isEmpty()) {
        return u"Jean Gabin"_s;
      }
      return std::nullopt;
    });
    QCOMPARE(Msg::InputBox(u"Ajouter un acteur"_s, u"Nom ?"_s, QString()), u"Jean Gabin"_s);
    QCOMPARE(seen, u"Ajouter un acteur|Nom ?|"_s);
    // Annuler hands back the initial text.
    QCOMPARE(Msg::InputBox(u"Ajouter un acteur"_s, u"Nom ?"_s, u"Arletty"_s), u"Arletty"_s);
    Msg::SetInputHook({});
  }

  void realInputBox_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("result");
    QTest::newRow("typed and OK") << QString() << u"Jean Gabin"_s << u"ok"_s << u"Jean Gabin"_s;
    QTest::newRow("replaces the selected initial")
        << u"Arletty"_s << u"Michel Simon"_s << u"enter"_s << u"Michel Simon"_s;
    QTest::newRow("Annuler") << u"Arletty"_s << u"xyz"_s << u"cancel"_s << u"Arletty"_s;
    QTest::newRow("Escape") << u"Arletty"_s << u"xyz"_s << u"escape"_s << u"Arletty"_s;
    QTest::newRow("emptied and OK") << u"Arletty"_s << QString() << u"clear"_s << QString();
    QTest::newRow("characters a card cannot hold are refused")
        << QString() << u"Ivan→Мозжухин ŝ"_s << u"ok"_s << u"Ivan "_s;
    QTest::newRow("accents and ligatures pass")
        << QString() << u"Œdipe àéïôù €"_s << u"ok"_s << u"Œdipe àéïôù €"_s;
  }
  void realInputBox() {
    QFETCH(QString, initial);
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(QString, result);
    bool seen = false;
    const ModalWatch watch(
        [&](QWidget* w) {
          seen = true;
          QCOMPARE(w->windowTitle(), u"Ajouter un acteur"_s);
          auto* edit = w->findChild<QLineEdit*>(u"Edt_Input"_s);
          QVERIFY(edit != nullptr);
          QCOMPARE(edit->text(), initial);
          QStringList buttons;
          for (const QPushButton* b : w->findChildren<QPushButton*>()) {
            buttons << b->text();
          }
          buttons.sort();
          QCOMPARE(buttons, (QStringList{u"Annuler"_s, u"OK"_s}));
          if (how == u"clear"_s) {
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
          }
          TypeText(edit, typed);
          if (how == u"ok"_s || how == u"clear"_s) {
            w->findChild<QPushButton*>(u"Btn_OK"_s)->click();
          } else if (how == u"cancel"_s) {
            w->findChild<QPushButton*>(u"Btn_Annuler"_s)->click();
          } else if (how == u"enter"_s) {
            QTest::keyClick(edit, Qt::Key_Return);
          } else {
            QTest::keyClick(edit, Qt::Key_Escape);
          }
        },
        ModalWatch::Times::Once);
    QCOMPARE(
        Msg::InputBox(u"Ajouter un acteur"_s, u"Donnez le nom de l'acteur à ajouter."_s, initial),
        result);
    QVERIFY(seen);
  }

  void guardShowsWhatWasThrown_data() {
    QTest::addColumn<int>("what");
    QTest::addColumn<QString>("shown");
    QTest::newRow("input/output error") << 0 << u"Accès au fichier refusé."_s;
    QTest::newRow("std::exception, UTF-8") << 1 << u"Type de données incorrect pour 'é'"_s;
    QTest::newRow("runtime error, full stop added") << 2 << u"Erreur JPEG #53."_s;
    QTest::newRow("out of memory") << 3 << u"Mémoire insuffisante."_s;
    QTest::newRow("anything else") << 4 << u"Erreur inconnue."_s;
  }
  void guardShowsWhatWasThrown() {
    QFETCH(int, what);
    QFETCH(QString, shown);
    MessageBoxRecorder r;
    bool cursorBackWhenShown = false;
    r.onBox = [&](const Msg::Shown&) {
      cursorBackWhenShown = QGuiApplication::overrideCursor() == nullptr;
    };
    bool after = false;
    Guarded([&] {
      BusyCursor outer;
      BusyCursor inner;
      switch (what) {
        case 0:
          throw Op_Film::InOutError(5);
        case 1:
          throw std::runtime_error("Type de données incorrect pour 'é'");
        case 2:
          throw std::runtime_error("Erreur JPEG #53");
        case 3:
          throw std::bad_alloc();
        default:
          throw 42;
      }
      after = true;
    });
    QVERIFY(!after);
    QCOMPARE(int(r.shown.size()), 1);
    QCOMPARE(r.shown[0].kind, Msg::Kind::TopLevel);
    QCOMPARE(r.shown[0].caption, u"Ombrelune"_s);
    QCOMPARE(r.shown[0].text, shown);
    QVERIFY(cursorBackWhenShown);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
  }

  void guardRunsAQuietHandlerAndShowsNothing() {
    MessageBoxRecorder r;
    int runs = 0;
    Guarded([&] { ++runs; });
    QCOMPARE(runs, 1);
    QVERIFY(r.shown.empty());
  }

  // A handler connected through the guard: gets the signal's arguments it
  // takes, what it throws is shown and stops nothing else, and the
  // connection ends with its context.
  void connectedHandlersRunInsideTheGuard() {
    struct Handlers : QObject {
      QStringList seen;
      void Take(const QString& text) {
        seen << text;
        if (text == u"panne"_s) {
          throw std::runtime_error("Panne du gestionnaire");
        }
      }
    };
    MessageBoxRecorder r;
    QLineEdit edit;
    auto* handlers = new Handlers;
    int bare = 0;
    ConnectGuarded(&edit, &QLineEdit::textChanged, handlers, &Handlers::Take);
    ConnectGuarded(&edit, &QLineEdit::textChanged, handlers, [&] { ++bare; });
    edit.setText(u"un"_s);
    edit.setText(u"panne"_s);
    QCOMPARE(handlers->seen, (QStringList{u"un"_s, u"panne"_s}));
    QCOMPARE(bare, 2);
    QCOMPARE(int(r.shown.size()), 1);
    QCOMPARE(r.shown[0].kind, Msg::Kind::TopLevel);
    QCOMPARE(r.shown[0].text, u"Panne du gestionnaire."_s);
    delete handlers;
    edit.setText(u"après"_s);
    QCOMPARE(bare, 2);
  }

  void busyCursorNests() {
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    {
      BusyCursor outer;
      QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
      {
        BusyCursor inner;
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
      }
      QVERIFY(QGuiApplication::overrideCursor() != nullptr);
    }
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
  }

  void applicationCatchesWhatEscapesAHandler() {
    MessageBoxRecorder r;
    Thrower thrower;
    QEvent event(QEvent::User);
    QCOMPARE(QCoreApplication::sendEvent(&thrower, &event), false);
    QCOMPARE(int(r.shown.size()), 1);
    QCOMPARE(r.shown[0].kind, Msg::Kind::TopLevel);
    QCOMPARE(r.shown[0].text, u"Panne au milieu d'un événement."_s);
    // The application goes on delivering events.
    QEvent later(QEvent::None);
    QCoreApplication::sendEvent(&thrower, &later);
    QCOMPARE(int(r.shown.size()), 1);
  }
};

int main(int argc, char** argv) {
  GuardedApplication app(argc, argv);
  MessagesTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_messages.moc"
