/*
 * Drives the configuration window through its real widgets and checks what reaches the settings
 * file. Before a test row, init() builds a new folder with a small settings file, then a
 * MainWindow; the test may rewrite that file, opens the dialog, edits fields, presses OK inside a
 * running event loop and compares the file with an expected map. Boxes that appear on the way are
 * met by a modal_answers queue, which has to be filled before the click that brings them up. The
 * dialog is held by a guarded pointer, so a null m_dialog means that it has been destroyed.
 */
#include "common/constants.h"
#include "config/password_scrambling.h"
#include "config/ui/options_menu.h"
#include "database_reading.h"
#include "file_bytes.h"
#include "file_permissions_apply.h"
#include "modal_answers.h"
#include "store/sql_functions.h"
#include "test_folder.h"
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <memory>
#include <optional>

namespace {

// Compared with the box character for character, so the spelling, the doubled blank and the line
// breaks here have to change together with the program's text.
const QString restart_notice
    = QStringLiteral("Le prgoramme doit redemarrer pour prendre en compte la  nouvelle langue ou la nouvelle base de "
                     "donnée\n -------------------------- \nThe programm need to restart to apply the new language or "
                     "the new database");
// A refused field brings two boxes: one of these warnings first, then a question whose text is the
// field's label. The rows of field_checks_data() list them in that order.
const QString port_warning
    = QStringLiteral("Port is not valid. \n  (Port must be a number and not be 0 (by default 21))");
const QString path_warning = QStringLiteral("Path is not valid.\n Path must start by '/'");
const QString login_warning = QStringLiteral("Login have to contain only alphanumeric characters and '_'.");

using settings_map = QMap<QString, QString>;

// Flattens the file into text values so that two states compare with one QCOMPARE. A key that is
// added, lost or changed makes the maps differ, and a missing file gives an empty map.
settings_map read_all(const QString &path)
{
    QSettings ini(path, QSettings::IniFormat);
    settings_map values;
    const QStringList keys = ini.allKeys();
    for (const QString &key : keys)
        values.insert(key, ini.value(key).toString());
    return values;
}

// Answers given as words: "ok", "cancel", or "type:<text>".
void queue_answers(modal_answers &answers, const QStringList &steps)
{
    // The steps are queued in the order in which the boxes will appear, since an answer is not
    // tied to a particular box.
    for (const QString &step : steps) {
        // Other words are taken as "type:<text>" without a check: mid(5) drops the five characters
        // of "type:" and keeps blanks, so "type: /pub " types " /pub ".
        if (step == QLatin1String("ok"))
            answers.accept();
        else if (step == QLatin1String("cancel"))
            answers.reject();
        else
            answers.type_and_accept(step.mid(5));
    }
}

// Replaces the field's text key by key, as typing does (accented letters
// included, which QTest::keyClicks cannot send).
void retype(QLineEdit *edit, const QString &text)
{
    // Key events, unlike setText(), make the line edit emit textEdited and count as modified, so
    // the dialog sees the change as a user's edit.
    edit->setFocus();
    // Selecting everything and deleting it empties the field first, otherwise the new text would
    // be added to the stored value.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // QLineEdit inserts the text carried by the event, so the key code can stay unknown and "é"
    // needs no key of its own.
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
        // sendEvent() delivers at once and does not take ownership, which is why the events can
        // live on the stack and the field is up to date on return.
        QApplication::sendEvent(edit, &press);
        QApplication::sendEvent(edit, &release);
    }
}

} // namespace

// The members are rebuilt by init() for each test row, so no row sees settings or widgets left by
// the one before.
class tst_options_dialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opens_with_stored_values_data();
    void opens_with_stored_values();
    void opens_without_settings_file();
    void ok_untouched_writes_only_keep_name();
    void untouched_long_host_is_shortened();
    void field_checks_data();
    void field_checks();
    void password_is_stored_scrambled();
    void keep_choice_data();
    void keep_choice();
    void cancel_stores_nothing();
    void missing_settings_file_on_ok();
    void typed_database_path_is_not_stored();
    void restart_data();
    void restart();
    void refused_write_stores_nothing_data();
    void refused_write_stores_nothing();

private:
    // Returns the window and also remembers it in m_dialog, through which child() finds its
    // widgets; call this before child().
    QWidget *open_dialog();
    // Looks a widget up by class and object name in the dialog opened last. A missing dialog, a
    // wrong name or a wrong class ends the whole test program, so callers use the result without a
    // null check.
    template<typename T> T *child(const char *name) const
    {
        T *found = m_dialog ? m_dialog->findChild<T *>(QLatin1String(name)) : nullptr;
        if (!found)
            qFatal("no widget %s in the configuration window", name);
        return found;
    }
    int press_ok_and_run();
    // Asks m_folder on each call, so it can be used only between init() and cleanup().
    QString settings_path() const { return m_folder->file(kino::settings_file); }

    // Declared before the window so that, if the members are destroyed together, the window still
    // goes before the folder it works in, as in cleanup().
    std::unique_ptr<test_folder> m_folder;
    std::unique_ptr<MainWindow> m_window;
    // Not an owner: it turns null when the dialog is deleted, and several tests use that to see
    // that the dialog is gone.
    QPointer<QWidget> m_dialog;
};

void tst_options_dialog::initTestCase()
{
    // Keeps file dialogs as Qt widgets. The tests look for the "fileNameEdit" child, which a
    // dialog of the desktop would not offer.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

// The order matters: the folder first, then its settings, and last the window that works with
// both.
void tst_options_dialog::init()
{
    m_folder = std::make_unique<test_folder>();
    // This is the common starting point: the current version, English and "keep". Tests that write
    // settings of their own do so after the window has been made.
    m_folder->write_settings({{kino::key_version, kino::app_version},
                              {kino::key_lang, kino::lang_en},
                              {kino::key_keep_name, QStringLiteral("1")}});
    // The window is made in English whatever language a test stores later, so the stored and the
    // running language can differ.
    m_window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
}

// The window is destroyed before the folder because its database and settings files lie there.
void tst_options_dialog::cleanup()
{
    m_window.reset();
    m_folder.reset();
}

QWidget *tst_options_dialog::open_dialog()
{
    // The window is already up when trigger() returns, so it can be looked for at once without
    // running an event loop.
    m_window->findChild<QAction *>(QStringLiteral("action_configuration"))->trigger();
    const auto windows = QApplication::topLevelWidgets();
    // The dialog is searched among the top-level windows by object name. The visibility test skips
    // one that has been closed but not yet deleted.
    for (QWidget *window : windows) {
        if (window->isVisible() && window->objectName() == QLatin1String("configuration_window"))
            m_dialog = window;
    }
    // Stops here rather than let the tests go on with a null dialog.
    if (!m_dialog)
        qFatal("the configuration window did not open");
    return m_dialog;
}

// Presses OK from inside a running event loop, as a user would, and returns
// the code the loop ended with: 1 when the dialog asked for a restart.
int tst_options_dialog::press_ok_and_run()
{
    // Three single-shot timers share the work: one presses OK, one ends a run that needs no
    // restart, and one ends a run that hangs. They are local, so none can fire after the return.
    QTimer click;
    QTimer settle;
    QTimer guard;
    for (QTimer *timer : {&click, &settle, &guard})
        timer->setSingleShot(true);
    // The button is looked up when the timer fires, with the loop already running. Boxes opened
    // directly by the click run loops of their own inside click(), so settle starts after they
    // have closed.
    connect(&click, &QTimer::timeout, this, [&] {
        child<QPushButton>("ok_button")->click();
        settle.start(0);
    });
    // Code 0 stands for "no restart asked". It is requested in a later turn of the loop, which
    // leaves the program the chance to exit with its own code first.
    connect(&settle, &QTimer::timeout, this, [] { QCoreApplication::exit(0); });
    // 99 differs from both codes the tests expect, so a box that nobody answers fails the
    // comparison after 60 seconds instead of blocking the run. exit() also ends the nested loops
    // of open boxes.
    connect(&guard, &QTimer::timeout, this, [] { QCoreApplication::exit(99); });
    // The timers are started before exec() but fire only once a loop is running.
    guard.start(60000);
    click.start(0);
    const int code = QApplication::exec();
    // The run ends here in the program: a quit the closing windows posted
    // at its end must not stop the event loops of the next test.
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    return code;
}

// The first four columns are what the file holds, the last four what the dialog has to show for
// it.
void tst_options_dialog::opens_with_stored_values_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("keep_name");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("french");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QString>("shown_port");
    QTest::addColumn<QString>("shown_path");

    // The port and the path differ from the defaults 21 and "/", so this row cannot pass on
    // defaults alone.
    QTest::newRow("french, keep") << "fr"
                                  << "1"
                                  << "2121"
                                  << "/www/" << true << true << "2121"
                                  << "/www/";
    QTest::newRow("english, don't keep") << "en"
                                         << "0"
                                         << "21"
                                         << "/" << false << false << "21"
                                         << "/";
    // "de" is neither of the two choices and shows as English, while "true" is accepted as "keep"
    // just like "1".
    QTest::newRow("other language shows english") << "de"
                                                  << "true"
                                                  << "21"
                                                  << "/" << false << true << "21"
                                                  << "/";
    // A key that is present but empty is treated like a missing one: port 21 and path "/" are
    // shown.
    QTest::newRow("empty port and path show defaults") << "en"
                                                       << "1"
                                                       << ""
                                                       << "" << false << true << "21"
                                                       << "/";
}

void tst_options_dialog::opens_with_stored_values()
{
    QFETCH(QString, language);
    QFETCH(QString, keep_name);
    QFETCH(QString, port);
    QFETCH(QString, path);
    QFETCH(bool, french);
    QFETCH(bool, keep);
    QFETCH(QString, shown_port);
    QFETCH(QString, shown_path);

    // Written after init() has made the window, so the values compared below show that the dialog
    // reads the file when it opens and not when the program starts.
    m_folder->write_settings({{kino::key_lang, language},
                              {kino::key_keep_name, keep_name},
                              {kino::key_ftp_host, QStringLiteral("ftp.example.org")},
                              {kino::key_ftp_port, port},
                              {kino::key_ftp_path, path},
                              {kino::key_ftp_login, QStringLiteral("john")},
                              {kino::key_ftp_password, scramble_password(QStringLiteral(u"Sécret"))}});
    open_dialog();
    QCOMPARE(child<QRadioButton>("french_button")->isChecked(), french);
    // The buttons of each pair are both checked, so a pair with neither or both selected would
    // fail.
    QCOMPARE(child<QRadioButton>("english_button")->isChecked(), !french);
    QCOMPARE(child<QRadioButton>("keep_button")->isChecked(), keep);
    QCOMPARE(child<QRadioButton>("dont_keep_button")->isChecked(), !keep);
    QCOMPARE(child<QLineEdit>("host_edit")->text(), QStringLiteral("ftp.example.org"));
    QCOMPARE(child<QLineEdit>("port_edit")->text(), shown_port);
    QCOMPARE(child<QLineEdit>("path_edit")->text(), shown_path);
    QCOMPARE(child<QLineEdit>("login_edit")->text(), QStringLiteral("john"));
    // text() gives the unscrambled password, accent included, although the echo mode below hides
    // it on the screen.
    QCOMPARE(child<QLineEdit>("password_edit")->text(), QStringLiteral(u"Sécret"));
    QCOMPARE(child<QLineEdit>("password_edit")->echoMode(), QLineEdit::Password);
    QCOMPARE(child<QLineEdit>("database_path_edit")->text(), m_folder->database_path());
    // The database group starts unchecked, and an unchecked QGroupBox disables its children, the
    // browse button among them.
    QVERIFY(!child<QGroupBox>("database_group")->isChecked());
    QVERIFY(!child<QPushButton>("database_browse_button")->isEnabled());
}

void tst_options_dialog::opens_without_settings_file()
{
    // The file held "keep" and English until here, so "don't keep" below is the default for a
    // missing file and not a leftover.
    QVERIFY(QFile::remove(settings_path()));
    open_dialog();
    QVERIFY(child<QRadioButton>("english_button")->isChecked());
    QVERIFY(child<QRadioButton>("dont_keep_button")->isChecked());
    QCOMPARE(child<QLineEdit>("host_edit")->text(), QString());
    QCOMPARE(child<QLineEdit>("port_edit")->text(), QStringLiteral("21"));
    QCOMPARE(child<QLineEdit>("path_edit")->text(), QStringLiteral("/"));
    QCOMPARE(child<QLineEdit>("password_edit")->text(), QString());
}

void tst_options_dialog::ok_untouched_writes_only_keep_name()
{
    // A stored password whose filler this program would not produce: it
    // must survive as it is, since the field was not edited.
    QString stored_password = scramble_password(QStringLiteral("secret"));
    // The first character becomes 'a', or 'b' if it already was 'a', so the stored text is sure to
    // differ from what scramble_password() returned.
    stored_password[0] = stored_password[0] == QLatin1Char('a') ? QLatin1Char('b') : QLatin1Char('a');
    // The port and path are already in their final form and "true" is not, so keep_name is the one
    // value that OK has to rewrite.
    m_folder->write_settings({{kino::key_keep_name, QStringLiteral("true")},
                              {kino::key_ftp_host, QStringLiteral("ftp.example.org")},
                              {kino::key_ftp_port, QStringLiteral("2121")},
                              {kino::key_ftp_path, QStringLiteral("/www/")},
                              {kino::key_ftp_login, QStringLiteral("john")},
                              {kino::key_ftp_password, stored_password}});
    // Expectations start from the file as it is on disk, so keys this test does not mention must
    // stay the same too.
    settings_map expected = read_all(settings_path());
    // "true" is read as "keep" and written back in the form "1".
    expected[kino::key_keep_name] = QStringLiteral("1");

    modal_answers answers;
    open_dialog();
    QCOMPARE(press_ok_and_run(), 0);
    QCOMPARE(answers.answered(), 0);
    QCOMPARE(read_all(settings_path()), expected);
    // OK must destroy the dialog and not merely hide it, since only deletion clears the guarded
    // pointer.
    QVERIFY(!m_dialog);
}

void tst_options_dialog::untouched_long_host_is_shortened()
{
    // The stored host carries a scheme, a user, a port and a directory, and nobody edits the
    // field.
    m_folder->write_settings({{kino::key_ftp_host, QStringLiteral("ftp://john@ftp.example.org:21/www/")}});
    settings_map expected = read_all(settings_path());
    // Only the host name remains. The parts cut off must not land in the login, port or path keys,
    // as the rest of the map has to be equal.
    expected[kino::key_ftp_host] = QStringLiteral("ftp.example.org");
    open_dialog();
    QCOMPARE(press_ok_and_run(), 0);
    QCOMPARE(read_all(settings_path()), expected);
}

// A row names the field and its key, the text typed, the answers to the boxes, the value that must
// be stored and the texts of the boxes in order.
void tst_options_dialog::field_checks_data()
{
    QTest::addColumn<QByteArray>("edit");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("boxes");

    const QByteArray port = "port_edit";
    const QByteArray host = "host_edit";
    const QByteArray path = "path_edit";
    const QByteArray login = "login_edit";
    const QString port_label = QStringLiteral("FTP port : ");
    const QString path_label = QStringLiteral("FTP path : ");
    const QString login_label = QStringLiteral("FTP login : ");

    // Blanks around the number are dropped without a box.
    QTest::newRow("port with blanks") << port << kino::key_ftp_port << " 21 " << QStringList() << "21" << QStringList();
    QTest::newRow("port 2121") << port << kino::key_ftp_port << "2121" << QStringList() << "2121" << QStringList();
    // "abc" brings the warning, answered "ok", then the question, answered "50". Two steps give
    // two box texts, and 50 is stored in place of the typed text.
    QTest::newRow("port not a number, 50 chosen")
        << port << kino::key_ftp_port << "abc" << QStringList {"ok", "type:50"} << "50"
        << QStringList {port_warning, port_label};
    // Cancelling the question does not abort the save: the dialog still ends normally, with 21
    // stored instead of the refused 0.
    QTest::newRow("port 0, cancelled") << port << kino::key_ftp_port << "0" << QStringList {"ok", "cancel"} << "21"
                                       << QStringList {port_warning, port_label};
    // 65535 is the highest TCP port, so 70000 is refused although it is a number.
    QTest::newRow("port beyond 65535") << port << kino::key_ftp_port << "70000" << QStringList {"ok", "cancel"} << "21"
                                       << QStringList {port_warning, port_label};
    QTest::newRow("negative port") << port << kino::key_ftp_port << "-21" << QStringList {"ok", "type:21"} << "21"
                                   << QStringList {port_warning, port_label};
    // The port 2121 in the address is dropped, not moved to the port key: field_checks() expects
    // every other key unchanged.
    QTest::newRow("host as full url") << host << kino::key_ftp_host << "ftp://john:pw@ftp.example.org:2121/www/"
                                      << QStringList() << "ftp.example.org" << QStringList();
    QTest::newRow("bare host with user, port, directory") << host << kino::key_ftp_host << "john@ftp.example.org:21/www"
                                                          << QStringList() << "ftp.example.org" << QStringList();
    QTest::newRow("host with port only") << host << kino::key_ftp_host << "localhost:2121" << QStringList()
                                         << "localhost" << QStringList();
    QTest::newRow("host with blanks") << host << kino::key_ftp_host << "  ftp.example.org " << QStringList()
                                      << "ftp.example.org" << QStringList();
    // The path has to begin with '/'. Cancelling stores "/", not the typed "www/".
    QTest::newRow("path without leading slash, cancelled")
        << path << kino::key_ftp_path << "www/" << QStringList {"ok", "cancel"} << "/"
        << QStringList {path_warning, path_label};
    // An answer is checked like the typed text: "www" is refused, then "pub" is refused too, then
    // " /pub " loses its blanks and gains the closing slash. Two rounds of warning and question
    // make four boxes.
    QTest::newRow("path corrected on the second answer")
        << path << kino::key_ftp_path << "www" << QStringList {"ok", "type:pub", "ok", "type: /pub "} << "/pub/"
        << QStringList {path_warning, path_label, path_warning, path_label};
    QTest::newRow("path without trailing slash")
        << path << kino::key_ftp_path << "/pub" << QStringList() << "/pub/" << QStringList();
    // The outer blanks go and the three inner ones shrink to one: " /my   site/ " becomes "/my
    // site/".
    QTest::newRow("path with inner blanks")
        << path << kino::key_ftp_path << " /my   site/ " << QStringList() << "/my site/" << QStringList();
    // Cancelling leaves the login empty; neither the typed text nor the "old" stored before comes
    // back.
    QTest::newRow("login with a dash, cancelled")
        << login << kino::key_ftp_login << "john-doe" << QStringList {"ok", "cancel"} << ""
        << QStringList {login_warning, login_label};
    QTest::newRow("login with a blank, corrected")
        << login << kino::key_ftp_login << "john doe" << QStringList {"ok", "type: john_doe "} << "john_doe"
        << QStringList {login_warning, login_label};
    // Accented letters count as alphanumeric, and digits and '_' are allowed, so no box appears.
    QTest::newRow("login with accents and digits") << login << kino::key_ftp_login << QStringLiteral(u"jérôme_2")
                                                   << QStringList() << QStringLiteral(u"jérôme_2") << QStringList();
}

void tst_options_dialog::field_checks()
{
    QFETCH(QByteArray, edit);
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(QStringList, steps);
    QFETCH(QString, stored);
    QFETCH(QStringList, boxes);

    // The old host and login differ from the results the host and login rows expect, so a save
    // that did not happen shows up.
    m_folder->write_settings(
        {{kino::key_ftp_host, QStringLiteral("ftp.old.org")}, {kino::key_ftp_login, QStringLiteral("old")}});
    // Only the row's own key may change, which also catches a field check that writes to its
    // neighbours.
    settings_map expected = read_all(settings_path());
    expected[key] = stored;

    modal_answers answers;
    // The queue is filled before OK is pressed, because the boxes open while press_ok_and_run() is
    // still running.
    queue_answers(answers, steps);
    open_dialog();
    retype(child<QLineEdit>(edit.constData()), typed);
    QCOMPARE(press_ok_and_run(), 0);
    QVERIFY(answers.finished());
    QCOMPARE(answers.texts(), boxes);
    QCOMPARE(read_all(settings_path()), expected);
}

void tst_options_dialog::password_is_stored_scrambled()
{
    // Besides the accent and the blank, '=', ';' and '#' have a meaning in INI files, so they test
    // that the value survives being written and read.
    const QString password = QStringLiteral(u"Mon Sécret=1;#");
    open_dialog();
    retype(child<QLineEdit>("password_edit"), password);
    QCOMPARE(press_ok_and_run(), 0);

    const QString stored = m_folder->setting(kino::key_ftp_password);
    QVERIFY(!stored.isEmpty());
    QVERIFY(!stored.contains(QStringLiteral("Sécret")));
    QCOMPARE(unscramble_password(stored), password);
    // The raw bytes are searched as well, so a readable copy under another key would be found.
    // "Mon" is plain ASCII and looks the same whatever encoding the file uses.
    QFile file(settings_path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("Mon"));

    // The program's own reader must return the password unscrambled.
    ftp_settings values;
    m_window->options()->read_ftp_settings(values);
    QCOMPARE(values[ftp_password], password);
    QCOMPARE(values[ftp_port], QStringLiteral("21"));

    // Nobody but the owner may read or write the file that holds the password. Masking with these
    // four flags leaves the owner's own rights out of the comparison.
    const auto others
        = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    QCOMPARE(QFile::permissions(settings_path()) & others, QFileDevice::Permissions());

    // A second opening closes the circle: typed, scrambled, stored, read back and shown.
    open_dialog();
    QCOMPARE(child<QLineEdit>("password_edit")->text(), password);
}

// Each row starts on the opposite choice, so the expected value cannot already be in the file.
void tst_options_dialog::keep_choice_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QString>("written");

    QTest::newRow("keep to don't keep") << "1" << QByteArray("dont_keep_button") << "0";
    QTest::newRow("don't keep to keep") << "0" << QByteArray("keep_button") << "1";
}

void tst_options_dialog::keep_choice()
{
    QFETCH(QString, stored);
    QFETCH(QByteArray, button);
    QFETCH(QString, written);

    m_folder->write_settings({{kino::key_keep_name, stored}});
    open_dialog();
    child<QRadioButton>(button.constData())->click();
    QCOMPARE(press_ok_and_run(), 0);
    QCOMPARE(m_folder->setting(kino::key_keep_name), written);
}

void tst_options_dialog::cancel_stores_nothing()
{
    // Read before the dialog opens, so a write made by merely opening it would be noticed too.
    const settings_map before = read_all(settings_path());
    modal_answers answers;
    open_dialog();
    retype(child<QLineEdit>("host_edit"), QStringLiteral("ftp://ftp.example.org/"));
    // "abc" would bring the port warning on OK; with Cancel no box may appear.
    retype(child<QLineEdit>("port_edit"), QStringLiteral("abc"));
    retype(child<QLineEdit>("password_edit"), QStringLiteral("secret"));
    child<QRadioButton>("french_button")->click();
    child<QRadioButton>("dont_keep_button")->click();
    child<QPushButton>("cancel_button")->click();
    // The deletion may need the event loop, which does not run after a plain click(). QTRY_VERIFY
    // keeps processing events until the pointer is null or ten seconds have passed.
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog, 10000);
    QCOMPARE(answers.answered(), 0);
    QCOMPARE(read_all(settings_path()), before);
}

void tst_options_dialog::missing_settings_file_on_ok()
{
    modal_answers answers;
    answers.accept();
    open_dialog();
    retype(child<QLineEdit>("host_edit"), QStringLiteral("ftp.example.org"));
    child<QRadioButton>("french_button")->click();
    // Removed after the dialog has loaded its values, so it is the save that meets the missing
    // file.
    QVERIFY(QFile::remove(settings_path()));
    // French was chosen, yet the code is 0: a language that could not be saved must not lead to a
    // restart.
    QCOMPARE(press_ok_and_run(), 0);
    QVERIFY(answers.finished());
    QCOMPARE(answers.texts(), QStringList {QStringLiteral("Settings file cannot be opened")});
    QCOMPARE(answers.titles(), QStringList {QStringLiteral("Kinoshelf - Warning")});
    // Saving must not create a new file that would hold only part of the settings.
    QVERIFY(!QFile::exists(settings_path()));
}

void tst_options_dialog::typed_database_path_is_not_stored()
{
    const QString before = m_folder->setting(kino::key_base_file);
    open_dialog();
    // The group has to be checked first: its children are disabled until then, and a disabled
    // field ignores key events.
    child<QGroupBox>("database_group")->setChecked(true);
    // The path is typed and not chosen with the browse button, so it is neither stored nor a
    // reason to restart. The row "other database" in restart_data() shows the other way.
    retype(child<QLineEdit>("database_path_edit"), m_folder->file(QStringLiteral("/typed.db")));
    QCOMPARE(press_ok_and_run(), 0);
    QCOMPARE(m_folder->setting(kino::key_base_file), before);
}

// notices gives both the number of restart boxes and the expected exit code: 0 means code 0,
// otherwise code 1.
void tst_options_dialog::restart_data()
{
    QTest::addColumn<QString>("stored_language");
    QTest::addColumn<QByteArray>("language_button");
    QTest::addColumn<bool>("pick_database");
    QTest::addColumn<QString>("written_language");
    QTest::addColumn<int>("notices");

    QTest::newRow("same language") << "en" << QByteArray("english_button") << false << "en" << 0;
    QTest::newRow("french chosen") << "en" << QByteArray("french_button") << false << "fr" << 1;
    // The window itself already runs in English here, so the notice depends on the stored language
    // and not on the one in use.
    QTest::newRow("english chosen") << "fr" << QByteArray("english_button") << false << "en" << 1;
    QTest::newRow("unknown stored language") << "de" << QByteArray("english_button") << false << "en" << 1;
    QTest::newRow("other database") << "en" << QByteArray("english_button") << true << "en" << 1;
    // Two changes that both need a restart share one notice.
    QTest::newRow("language and database together") << "en" << QByteArray("french_button") << true << "fr" << 1;
}

void tst_options_dialog::restart()
{
    QFETCH(QString, stored_language);
    QFETCH(QByteArray, language_button);
    QFETCH(bool, pick_database);
    QFETCH(QString, written_language);
    QFETCH(int, notices);

    m_folder->write_settings({{kino::key_lang, stored_language}});
    const QString old_database = m_folder->database_path();
    // Gives the old database a title, so that the backup can be checked for content and not just
    // for its presence.
    m_window->database()->run_query(request::insert_title, QStringLiteral("Alien"), kino::type_dvd);
    const QString new_database = m_folder->file(QStringLiteral("/other.db"));
    // SQLite accepts a file of zero bytes as an empty database.
    QVERIFY(write_file_bytes(new_database, QByteArray()));

    modal_answers answers;
    // The file dialog opens before OK is pressed, so its answer has to be queued ahead of the
    // restart notices.
    if (pick_database) {
        answers.then([new_database](QDialog *dialog) {
            // A failing QVERIFY in here leaves only the lambda, but the failure is still recorded
            // for the test.
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            // Typed as a person would: selectFile() leaves the name field
            // alone once it has the focus.
            auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(new_database);
            // accept() is protected in QFileDialog and public in QDialog. The call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog *>(files)->accept();
        });
    }
    for (int i = 0; i < notices; ++i)
        answers.accept();

    open_dialog();
    child<QRadioButton>(language_button.constData())->click();
    if (pick_database) {
        child<QGroupBox>("database_group")->setChecked(true);
        // The click returns after the file dialog has been answered, so the chosen path can be
        // compared on the next line.
        child<QPushButton>("database_browse_button")->click();
        QCOMPARE(child<QLineEdit>("database_path_edit")->text(), new_database);
    }
    QCOMPARE(press_ok_and_run(), notices == 0 ? 0 : 1);
    QVERIFY(answers.finished());

    // With a database picked, the first text belongs to the file dialog; the rest must be the
    // notices.
    const QStringList texts = answers.texts().mid(pick_database ? 1 : 0);
    // Builds a list of as many copies as expected; with 0 notices it is empty, so an extra box
    // fails here.
    QCOMPARE(texts, QStringList(notices, restart_notice));
    if (notices > 0)
        QCOMPARE(answers.titles().last(), QStringLiteral("Kinoshelf - Restart"));
    QCOMPARE(m_folder->setting(kino::key_lang), written_language);
    QCOMPARE(m_folder->setting(kino::key_base_file), pick_database ? new_database : old_database);

    // The old database gets its backup before the restart.
    const QString backup = old_database + QStringLiteral(".backup");
    // The backup belongs to a change of database: changing just the language must not make one.
    QCOMPARE(QFile::exists(backup), pick_database);
    if (pick_database) {
        QCOMPARE(integrity_of(backup), QStringLiteral("ok"));
        QCOMPARE(titles_in(backup), QStringList {QStringLiteral("Alien")});
    }
}

namespace {

// Identifies the file behind a path, so a test can tell whether it was rewritten in place or
// replaced by a new file of the same name. Gives 0 if the path cannot be examined.
ino_t inode_of(const QString &path)
{
    struct stat status
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

} // namespace

// The flags choose which rights are taken away. The file's own state decides the text: with both
// read-only, the box is the one for the read-only file.
void tst_options_dialog::refused_write_stores_nothing_data()
{
    QTest::addColumn<bool>("read_only_folder");
    QTest::addColumn<bool>("read_only_file");
    QTest::addColumn<QString>("warning"); // %1: the settings file

    // The settings file is still writable here, so the refusal comes from the folder.
    QTest::newRow("read-only program folder")
        << true << false << "The settings cannot be saved in %1:\nPermission denied\nNone of these settings is saved.";
    QTest::newRow("read-only settings file") << false << true
                                             << "The settings file %1 is read-only, so it is left as it is: none of "
                                                "these settings is saved.\nMake the file writable, then change the "
                                                "settings again.";
    QTest::newRow("both read-only") << true << true
                                    << "The settings file %1 is read-only, so it is left as it is: none of these "
                                       "settings is saved.\nMake the file writable, then change the settings again.";
}

// Keep to Don't keep, English to French and another database, all refused:
// the box says so, no restart is announced, the file keeps its bytes, its
// rights and its place, and the dialog opens again on the stored values.
void tst_options_dialog::refused_write_stores_nothing()
{
    QFETCH(bool, read_only_folder);
    QFETCH(bool, read_only_file);
    QFETCH(QString, warning);

    // Prepared while the folder can still be written to.
    const QString new_database = m_folder->file(QStringLiteral("/other.db"));
    QVERIFY(write_file_bytes(new_database, QByteArray()));
    const QByteArray before = file_bytes(settings_path());
    const auto file_rights = read_only_file ? QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther
                                            : QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Set before the dialog opens, so the program meets these rights both when reading and when
    // saving.
    QVERIFY(QFile::setPermissions(settings_path(), file_rights));
    // Saving through a temporary file that is renamed would keep the name but change the inode,
    // which the comparison at the end would reveal.
    const ino_t inode = inode_of(settings_path());
    // Kept so that the folder can be given back its rights however the run ends.
    const auto folder_rights = QFile::permissions(m_folder->path());

    modal_answers answers;
    answers.then([new_database](QDialog *dialog) {
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(new_database);
        dialog->accept();
    });
    // Answers the warning. No answer is queued for a restart notice, because none may appear.
    answers.accept();
    open_dialog();
    child<QRadioButton>("dont_keep_button")->click();
    child<QRadioButton>("french_button")->click();
    retype(child<QLineEdit>("port_edit"), QStringLiteral("2121"));
    child<QGroupBox>("database_group")->setChecked(true);
    child<QPushButton>("database_browse_button")->click();

    // The folder is locked last, once the choices are made, so that just the save is affected. The
    // Exe bits stay because without them the files inside could not be reached.
    if (read_only_folder)
        QVERIFY(QFile::setPermissions(m_folder->path(),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther));
    // Starts at a value that is no result of a run, so it cannot be taken for "no restart".
    int code = -1;
    {
        // Lives for the probe and the run only; the block ends its effect before the folder's
        // rights are restored.
        const file_permissions_apply as_any_user;
        QFile probe(m_folder->file(QStringLiteral("/probe")));
        // Creating a file in a read-only folder must fail. If it succeeds, the permission bits do
        // not bind this process and the row would prove nothing, so it is skipped.
        if (read_only_folder && probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            // QSKIP returns from the function, so the folder must be made writable before it, or
            // its files could not be removed in cleanup().
            QFile::setPermissions(m_folder->path(), folder_rights);
            QSKIP("Running as root, and the permission bits could not be made to apply");
        }
        code = press_ok_and_run();
    }
    // Done before the comparisons, because a failing one returns at once and would leave a locked
    // folder behind.
    QVERIFY(QFile::setPermissions(m_folder->path(), folder_rights));

    QCOMPARE(code, 0); // no restart
    QVERIFY(answers.finished());
    // Leaves out the file dialog's text; what remains must be this one warning with the file's
    // path in it.
    QCOMPARE(answers.texts().mid(1), QStringList {warning.arg(settings_path())});
    QCOMPARE(answers.titles().last(), QStringLiteral("Kinoshelf - Warning"));
    QCOMPARE(file_bytes(settings_path()), before);
    QCOMPARE(inode_of(settings_path()), inode);
    // Qt also reports the rights of the current user in the 0x0700 bits. The mask drops them and
    // keeps owner, group and others, which are the flags that were set above.
    QCOMPARE(QFile::permissions(settings_path()) & 0x7077, file_rights);
    // Hidden files are listed too, so a temporary or lock file left by the refused save would be
    // noticed if its name contains "settings".
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("settings")),
             QStringList {QStringLiteral("settings.ini")});
    // The backup goes with a change of database, and that change was refused.
    QVERIFY(!QFile::exists(m_folder->database_path() + QStringLiteral(".backup")));

    // The dialog must show the file's values again, not the refused choices kept somewhere in
    // memory.
    open_dialog();
    QVERIFY(child<QRadioButton>("keep_button")->isChecked());
    QVERIFY(child<QRadioButton>("english_button")->isChecked());
    QCOMPARE(child<QLineEdit>("port_edit")->text(), QStringLiteral("21"));
    QCOMPARE(child<QLineEdit>("database_path_edit")->text(), m_folder->database_path());
    child<QPushButton>("cancel_button")->click();
    QCOMPARE(m_folder->setting(kino::key_keep_name), QStringLiteral("1"));
    QCOMPARE(m_folder->setting(kino::key_lang), kino::lang_en);
}

// Supplies main() with a QApplication, which the widgets need. The .moc file is included because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_options_dialog)
#include "tst_options_dialog.moc"
