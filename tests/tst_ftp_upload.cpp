/*
 * Drives the program's main window through uploads of its HTML page and checks the outcome from
 * both sides: what the upload window shows, and what an FTP server on the local machine received
 * and stored. A test writes FTP settings, triggers the upload action, finds the window this opens
 * and lets the event loop run until the window reports an end. One well-behaved server is started
 * for the whole run, while the settings folder, the catalogue and the main window are made afresh
 * for each test. Tests of slow, silent or limited servers start their own and point the settings
 * at its port. Answers to modal boxes must be queued before the step that opens them, because that
 * step does not return until the box is closed.
 */
#include "accessible_reading.h"
#include "common/constants.h"
#include "config/password_scrambling.h"
#include "export/ftp_client.h"
#include "export/ui/ftp_functions.h"
#include "file_bytes.h"
#include "ftp_test_server.h"
#include "modal_answers.h"
#include "mute_server.h"
#include "test_folder.h"
#include "ui/main_window.h"
#include "write_lock_holder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const QString user = QStringLiteral("john");
// The space and the accented letters make ordinary logins also check that the password survives
// being scrambled, stored and sent.
const QString password = QStringLiteral(u"Bobine été 7");
// The tests compare the label's whole text, so a change to the program's wording, spelling and
// line breaks included, has to be made here as well.
const QString error_intro = QStringLiteral("Error has occured during transfert.\n Return error is : \n\n");
const QString missing_parameters_text = QStringLiteral(
    "Some needed parameters to upload file are missing.\nPlease set all FTP parameters in configuration menu");
const QString unencrypted_notice
    = QStringLiteral("The server refused encryption: the login, the password and the page travel unencrypted.");
// An upper bound for waits, not a delay: the waits that use it return as soon as their condition
// holds, so only a failing test takes the full minute.
constexpr int end_limit_ms = 60000;
// Limits no wait of a test reaches.
constexpr ftp_limits beyond_the_test {600, 600};

// Matches the start of a line, so "USER" finds "USER john". It looks only at what has arrived so
// far: to wait for a command it has to be polled, and a false result proves something only once
// the exchange is over.
bool received(const mute_server &server, const QByteArray &command)
{
    // Kept in a local so that both iterators below come from the same list.
    const QList<QByteArray> lines = server.lines();
    return std::any_of(lines.cbegin(), lines.cend(),
                       [&command](const QByteArray &line) { return line.startsWith(command); });
}

// Runs `work` on a connection of the test's own to the catalogue, closed
// and removed before the program opens the file again.
void change_catalogue(const QString &database, const std::function<void(QSqlDatabase &)> &work)
{
    // A name of its own keeps this connection apart from the default one and from others; adding a
    // connection under a name already in use would replace that one.
    const QString name = QStringLiteral("tst_ftp_upload_change");
    bool opened = false;
    {
        // The inner block ends the life of this handle before removeDatabase runs. Qt expects no
        // handle or query to be using a connection when it is removed, which is also why the
        // queries are locals of `work`.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(database);
        opened = db.open();
        if (opened)
            work(db);
    }
    QSqlDatabase::removeDatabase(name);
    // Checked after the removal, so that a failed open leaves no connection registered either.
    QVERIFY(opened);
}

// Adds one film of each type. In an empty table they are the first three rows, and
// remove_titles_but relies on this when it is called with 3 to get back to them.
void add_titles(const QString &database)
{
    // Values are bound by position, in the order of the question marks: type, title, is_combo,
    // sort_title. After exec, Qt starts again at the first position, so one prepared query serves
    // the three rows.
    change_catalogue(database, [](QSqlDatabase &db) {
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO films (type, title, dvd_lent, bluray_lent, dvd_lent_to, "
                                      "bluray_lent_to, is_combo, sort_title) VALUES (?, ?, 0, 0, '', '', ?, ?)"));
        const QList<QStringList> rows = {{"DVD", "Alien"}, {"BLURAY", QStringLiteral(u"Amélie")}, {"COMBO", "Heat"}};
        for (const QStringList &row : rows) {
            insert.addBindValue(row[0]);
            insert.addBindValue(row[1]);
            insert.addBindValue(kino::is_combo_type(row[0]) ? 1 : 0);
            insert.addBindValue(row[1].toUpper());
            QVERIFY(insert.exec());
        }
    });
}

// Enough titles for a page of over a megabyte.
void add_many_titles(const QString &database, int count)
{
    change_catalogue(database, [count](QSqlDatabase &db) {
        // One transaction for the whole loop: otherwise SQLite would commit each insert
        // separately, which is very slow for thousands of rows.
        QVERIFY(db.transaction());
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO films (type, title, dvd_lent, bluray_lent, dvd_lent_to, "
                                      "bluray_lent_to, is_combo, sort_title) VALUES ('DVD', ?, 0, 0, '', '', 0, ?)"));
        for (int i = 0; i < count; ++i) {
            // Padded to six digits, so 42 gives "Film number 000042 of a long catalogue". Titles
            // of equal length make the size of the page follow the count, and the words "Film
            // number" let a test tell these rows from those of add_titles.
            const QString title = QStringLiteral("Film number %1 of a long catalogue").arg(i, 6, 10, QLatin1Char('0'));
            insert.addBindValue(title);
            insert.addBindValue(title.toUpper());
            QVERIFY(insert.exec());
        }
        QVERIFY(db.commit());
    });
}

// Keeps the rows with an Id up to `kept`. After add_titles and 12000 more titles, a value of 3
// leaves Alien, Amélie and Heat.
void remove_titles_but(const QString &database, int kept)
{
    change_catalogue(database, [kept](QSqlDatabase &db) {
        QSqlQuery remove(db);
        remove.prepare(QStringLiteral("DELETE FROM films WHERE Id > ?"));
        remove.addBindValue(kept);
        QVERIFY(remove.exec());
    });
}

// The temporary files an upload keeps beside the page, with their sizes.
qint64 temporary_size(const ftp_test_server &server)
{
    // Stays at -1 when there is no temporary file, which differs from 0, a file created but still
    // empty.
    qint64 largest = -1;
    // The temporary names begin with a dot, which makes them hidden on Unix: without QDir::Hidden
    // they would not be listed.
    const QFileInfoList entries = QDir(server.file(QStringLiteral("/www"))).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName().startsWith(QLatin1String(".kinoshelf.html.")))
            largest = qMax(largest, entry.size());
    }
    return largest;
}

} // namespace

// The private slots are what Qt Test runs, in the order they are declared; a slot with a matching
// _data slot runs once for each row that slot adds. The helpers sit outside the slots section so
// that they are not taken for tests. The server outlives the single tests, whereas the folder and
// the window are replaced around each of them.
class tst_ftp_upload : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once before the tests, and init and cleanup around each test, or
    // around each data row when the test has some.
    void initTestCase();
    void init();
    void cleanup();

    void uploads_the_page_data();
    void uploads_the_page();
    void transfer_errors_data();
    void transfer_errors();
    void empty_password_is_asked_each_time();
    void password_prompt_abandoned_data();
    void password_prompt_abandoned();
    void missing_parameters_data();
    void missing_parameters();
    void unreadable_local_page();
    void unreadable_database_sends_nothing();
    void giving_up_keeps_the_old_page_whole_data();
    void giving_up_keeps_the_old_page_whole();
    void slow_server_gets_the_whole_page();
    void giving_up_aborts_the_transfer_data();
    void giving_up_aborts_the_transfer();
    void late_result_of_an_earlier_upload_is_dropped_data();
    void late_result_of_an_earlier_upload_is_dropped();
    void password_outside_the_basic_plane_survives_a_restart();
    void trusted_server_refusing_tls_gets_no_password_data();
    void trusted_server_refusing_tls_gets_no_password();
    void server_that_does_not_rename_data();
    void server_that_does_not_rename();

private:
    // A port of 0 stands for the port of the shared server, which is known only once that server
    // runs and so cannot be a default argument here.
    void configure(const QString &path, const QString &stored_password, const QString &host = "127.0.0.1",
                   const QString &login = user, quint16 port = 0);
    // Waits for the end of the upload shown in `window`; its label's text.
    static QString end_text(QWidget *window);
    // Returns once the program has handled the action, modal boxes included. Queued answers are
    // therefore used up by then, and the upload window, if there is to be one, can be looked up
    // straight away.
    void trigger_upload() { m_window->findChild<QAction *>(QStringLiteral("action_upload"))->trigger(); }
    QWidget *upload_window() const;
    static void expect_result_read(QWidget *window, const QString &result);
    ftp_functions *uploader() const;
    // The page the program writes on disk before it sends it. Tests use its bytes as the reference
    // for what the server must hold.
    QString local_page() const { return m_folder->file(kino::html_export_file); }

    // Members are destroyed in reverse order, so here too the window would go before the folder
    // whose files it uses, and the server last.
    std::unique_ptr<ftp_test_server> m_server;
    std::unique_ptr<test_folder> m_folder;
    std::unique_ptr<MainWindow> m_window;
};

void tst_ftp_upload::initTestCase()
{
    // When a check fails in initTestCase, Qt Test does not go on to the tests, so they can count
    // on a running server.
    m_server = std::make_unique<ftp_test_server>(user, password);
    QVERIFY2(m_server->started(), qPrintable(m_server->error()));
}

void tst_ftp_upload::init()
{
    // The server keeps running while its root is emptied and made again. Tests can then compare
    // the complete list of files on the server, since nothing from an earlier test is in it.
    QVERIFY(QDir(m_server->root()).removeRecursively() && QDir().mkpath(m_server->root()));
    QVERIFY(m_server->make_directory(QStringLiteral("/www")));
    m_folder = std::make_unique<test_folder>();
    // The settings are in place before the main window is created, so that the program starts with
    // a known version and in English, the language of the texts compared below.
    m_folder->write_settings({{kino::key_version, kino::app_version}, {kino::key_lang, kino::lang_en}});
    m_window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
    // Only inserts rows, so the films table has to exist by this point.
    add_titles(m_folder->database_path());
}

void tst_ftp_upload::cleanup()
{
    // The window goes before the folder because it works with the files in it.
    m_window.reset();
    m_folder.reset();
}

void tst_ftp_upload::configure(const QString &path, const QString &stored_password, const QString &host,
                               const QString &login, quint16 port)
{
    // Can be called while the main window is open, and more than once in a test: the next upload
    // goes by the values written last. The password is stored scrambled, the form in which the
    // program keeps it.
    m_folder->write_settings({{kino::key_ftp_host, host},
                              {kino::key_ftp_port, QString::number(port ? port : m_server->port())},
                              {kino::key_ftp_path, path},
                              {kino::key_ftp_login, login},
                              {kino::key_ftp_password, scramble_password(stored_password)}});
}

// The end of an upload is recognised by the button turning from "Cancel" to "Close", for a success
// as for a failure. Problems come back as text, because QVERIFY can only be used in a function
// that returns nothing; the caller's comparison then fails and prints that text.
QString tst_ftp_upload::end_text(QWidget *window)
{
    auto *button = window->findChild<QPushButton *>(QStringLiteral("close_button"));
    auto *label = window->findChild<QLabel *>(QStringLiteral("information_label"));
    if (!button || !label)
        return QStringLiteral("no button or label");
    // Waiting runs the event loop, and the upload moves on while it does.
    if (!QTest::qWaitFor([button] { return button->text() == QLatin1String("Close"); }, end_limit_ms))
        return QStringLiteral("no end: ") + label->text();
    return label->text();
}

// The keyboard, and with it a screen reader, is on the result, which a
// screen reader reads as it is shown.
void tst_ftp_upload::expect_result_read(QWidget *window, const QString &result)
{
    // Asks the window for its own focus widget, which is known even when the window is not the
    // active one on the desktop.
    QWidget *focus = window->focusWidget();
    QVERIFY(focus);
    QCOMPARE(focus->objectName(), QStringLiteral("information_label"));
    QCOMPARE(accessible_reading::name_of(focus), result);
}

// Returns null when no upload window is shown, which tests use to check that an upload never
// began. Hidden windows are skipped, since a closed one can exist until the event loop deletes it.
QWidget *tst_ftp_upload::upload_window() const
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible() && window->objectName() == QLatin1String("upload_window"))
            return window;
    }
    return nullptr;
}

// Goes through nested widgets as well as top-level ones. Tests need this object to set time limits
// before an upload and to look among its children for the client doing the transfer.
ftp_functions *tst_ftp_upload::uploader() const
{
    const auto widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        if (auto *found = qobject_cast<ftp_functions *>(widget))
            return found;
    }
    return nullptr;
}

// The configured path is a directory on the server, and the file name is added to it: "/www/"
// gives "/www/kinoshelf.html".
void tst_ftp_upload::uploads_the_page_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("on_server");

    QTest::newRow("root") << "/"
                          << "/kinoshelf.html";
    QTest::newRow("directory") << "/www/"
                               << "/www/kinoshelf.html";
}

void tst_ftp_upload::uploads_the_page()
{
    QFETCH(QString, path);
    QFETCH(QString, on_server);

    configure(path, password);
    trigger_upload();
    // A QPointer turns null when the window is deleted, which the last check of the test waits
    // for.
    QPointer<QWidget> window = upload_window();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Kinoshelf - Upload file"));
    auto *close_button = window->findChild<QPushButton *>(QStringLiteral("close_button"));
    auto *label = window->findChild<QLabel *>(QStringLiteral("information_label"));
    auto *security = window->findChild<QLabel *>(QStringLiteral("security_label"));
    auto *bar = window->findChild<QProgressBar *>();
    QVERIFY(close_button && label && security && bar);
    // The event loop has not run again since the trigger, so these checks see the window as it
    // opens, before any result can reach it.
    QCOMPARE(close_button->text(), QStringLiteral("Cancel"));
    QVERIFY(close_button->isEnabled());
    QCOMPARE(label->text(), QStringLiteral("Works."));
    QVERIFY(security->isHidden());
    // A screen reader announces a dialog and names its bar.
    QCOMPARE(accessible_reading::role_of(window), QAccessible::Dialog);
    QCOMPARE(accessible_reading::name_of(bar), QStringLiteral("Upload progress"));

    QCOMPARE(end_text(window), QStringLiteral("Upload done."));
    expect_result_read(window, QStringLiteral("Upload done."));
    // The test server answers 500 to AUTH TLS: the login went in the clear.
    QVERIFY(!security->isHidden());
    QCOMPARE(security->text(), unencrypted_notice);
    const QByteArray page = file_bytes(local_page());
    QVERIFY(page.contains("Alien"));
    QCOMPARE(file_bytes(m_server->file(on_server)), page);
    // The complete list: this also proves that no temporary file stays behind.
    QCOMPARE(m_server->files(), QStringList {on_server});
    // The bar counts bytes, so at the end both its maximum and its value equal the size of the
    // page.
    QCOMPARE(bar->maximum(), page.size());
    QCOMPARE(bar->value(), page.size());

    close_button->click();
    // The window is deleted through the event loop some time after the click, so its end has to be
    // waited for.
    QTRY_VERIFY_WITH_TIMEOUT(!window, 10000);
}

// The first row fails at the login and the second one step later, at the change of directory, as
// init creates only "/www". In both cases nothing may be stored.
void tst_ftp_upload::transfer_errors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("stored_password");
    QTest::addColumn<QString>("reason");

    QTest::newRow("wrong password") << "/www/"
                                    << "wrong"
                                    << "Login failed:\nThe server refused the login or the password.";
    QTest::newRow("missing directory")
        << "/missing/" << password
        << "Changing directory failed:\nThe directory does not exist on the server, or it may not be opened.";
}

void tst_ftp_upload::transfer_errors()
{
    QFETCH(QString, path);
    QFETCH(QString, stored_password);
    QFETCH(QString, reason);

    configure(path, stored_password);
    trigger_upload();
    QWidget *window = upload_window();
    QVERIFY(window);
    QCOMPARE(end_text(window), error_intro + reason);
    expect_result_read(window, error_intro + reason);
    QCOMPARE(m_server->files(), QStringList());
}

// With no password stored, the program asks for one at each upload. Two uploads in a row show that
// the typed password is neither remembered for the second nor written to the settings.
void tst_ftp_upload::empty_password_is_asked_each_time()
{
    configure(QStringLiteral("/www/"), QString());
    modal_answers answers;
    // The same answer serves both prompts, so the empty field is checked the second time too, when
    // a remembered password would show up in it.
    const auto type_password = [](QDialog *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        QVERIFY(input);
        QCOMPARE(input->textEchoMode(), QLineEdit::Password);
        QCOMPARE(input->textValue(), QString());
        input->setTextValue(password);
        input->accept();
    };
    answers.then(type_password).then(type_password);
    for (int upload = 0; upload < 2; ++upload) {
        // Without this removal the page of the first upload would still be there, and the
        // comparison below would pass even if the second upload stored nothing.
        QFile::remove(m_server->file(QStringLiteral("/www/kinoshelf.html")));
        trigger_upload();
        QWidget *window = upload_window();
        QVERIFY(window);
        QCOMPARE(end_text(window), QStringLiteral("Upload done."));
        QCOMPARE(file_bytes(m_server->file(QStringLiteral("/www/kinoshelf.html"))), file_bytes(local_page()));
        window->close();
    }
    QVERIFY(answers.finished());
    // Two texts exactly: one prompt per upload, and no other box in between.
    QCOMPARE(answers.texts(), QStringList(2, QStringLiteral("Enter password")));
    QCOMPARE(answers.titles(), QStringList(2, QStringLiteral("Kinoshelf - Upload file")));
    QCOMPARE(m_folder->setting(kino::key_ftp_password), QString());
}

void tst_ftp_upload::password_prompt_abandoned_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("cancelled") << true;
    QTest::newRow("confirmed empty") << false;
}

// Cancelling the prompt and confirming it empty must have the same effect: no window opens and
// nothing is sent.
void tst_ftp_upload::password_prompt_abandoned()
{
    QFETCH(bool, cancel);
    configure(QStringLiteral("/www/"), QString());
    modal_answers answers;
    if (cancel)
        answers.reject();
    else
        answers.type_and_accept(QString());
    trigger_upload();
    QVERIFY(answers.finished());
    QCOMPARE(answers.texts(), QStringList {QStringLiteral("Enter password")});
    QVERIFY(!upload_window());
    QCOMPARE(m_server->files(), QStringList());
}

void tst_ftp_upload::missing_parameters_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("login");
    QTest::newRow("no host") << "" << user;
    QTest::newRow("no login") << "127.0.0.1"
                              << "";
}

// One parameter is left empty while the others are valid. The program has to notice before it does
// any work, hence the check that not even the local page was written.
void tst_ftp_upload::missing_parameters()
{
    QFETCH(QString, host);
    QFETCH(QString, login);
    configure(QStringLiteral("/www/"), password, host, login);
    QString box_title;
    modal_answers answers;
    answers.then([&box_title](QDialog *box) {
        box_title = box->windowTitle();
        box->accept();
    });
    trigger_upload();
    QVERIFY(answers.finished());
    QCOMPARE(answers.texts(), QStringList {missing_parameters_text});
    QCOMPARE(box_title, QStringLiteral("Kinoshelf - Error"));
    QCOMPARE(answers.titles(), QStringList {QStringLiteral("Kinoshelf - Upload file")});
    QVERIFY(!upload_window());
    QVERIFY(!QFile::exists(local_page()));
    QCOMPARE(m_server->files(), QStringList());
}

// The local page is written before the upload window opens, so a failure there has to end the
// whole action with a single message.
void tst_ftp_upload::unreadable_local_page()
{
    configure(QStringLiteral("/www/"), password);
    // A folder where the page belongs: it can be neither written nor read.
    QVERIFY(QDir().mkpath(local_page()));
    modal_answers answers;
    // The second answer is there to catch a second box.
    answers.accept().accept();
    trigger_upload();
    // The page writer says it, and the upload says nothing more.
    QCOMPARE(answers.texts(), QStringList {QStringLiteral("File cannot be opened")});
    QCOMPARE(answers.titles(), QStringList {QStringLiteral("Kinoshelf - Warning")});
    QVERIFY(!upload_window());
    QCOMPARE(m_server->files(), QStringList());
}

void tst_ftp_upload::unreadable_database_sends_nothing()
{
    configure(QStringLiteral("/www/"), password);
    const QByteArray earlier("<html>the page of an earlier upload</html>\n");
    QVERIFY(write_file_bytes(local_page(), earlier));
    // Holds its lock until the end of the test, and so during the whole of the upload attempt.
    write_lock_holder writer(m_folder->database_path());
    QVERIFY2(writer.locked(), qPrintable(writer.error()));

    modal_answers answers;
    // One box is expected. The spare answer keeps a second one from blocking the test, and the
    // count below would then show it.
    answers.accept().accept();
    trigger_upload();

    QCOMPARE(answers.answered(), 1);
    const QString text = answers.last_text();
    QVERIFY2(text.startsWith(QStringLiteral("Database cannot be read: %1 is not written.\n").arg(local_page()))
                 && text.contains(QStringLiteral("database is locked")),
             qPrintable(text));
    // The page of the earlier upload must be intact, not emptied or half written, when the new one
    // cannot be made.
    QCOMPARE(file_bytes(local_page()), earlier);
    QVERIFY(!upload_window());
    QCOMPARE(m_server->files(), QStringList());
}

void tst_ftp_upload::giving_up_keeps_the_old_page_whole_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "cancel";
    QTest::newRow("window closed") << "close";
    QTest::newRow("second upload of a changed catalogue") << "again";
}

// Interrupts an upload halfway in three ways and checks that the published page is at any moment
// either the old one or a complete new one. This works because the data goes to a temporary file
// beside the page, which takes the page's name only when it is whole.
void tst_ftp_upload::giving_up_keeps_the_old_page_whole()
{
    QFETCH(QString, how);
    // Takes about 32 KB a second of a page of over a megabyte.
    ftp_test_server server(user, password, {QStringLiteral("127.0.0.1"), 32 * 1024});
    QVERIFY2(server.started(), qPrintable(server.error()));
    QVERIFY(server.make_directory(QStringLiteral("/www")));
    const QString on_server = server.file(QStringLiteral("/www/kinoshelf.html"));
    const QByteArray old_page("<html>the page of an earlier upload</html>\n");
    QVERIFY(write_file_bytes(on_server, old_page));
    // The title texts alone make 12000 times 38, or 456000 characters, and the markup brings the
    // page over a million bytes. At 32 KB a second that takes about 30 seconds, enough to step in
    // midway.
    add_many_titles(m_folder->database_path(), 12000);
    configure(QStringLiteral("/www/"), password, QStringLiteral("127.0.0.1"), user, server.port());

    trigger_upload();
    QPointer<QWidget> window = upload_window();
    QVERIFY(window);
    const qint64 page_size = QFileInfo(local_page()).size();
    QVERIFY(page_size > 1000 * 1000);
    // Waits until the server has really stored part of the page, about two seconds' worth at its
    // rate, so that there is a transfer to cut.
    QTRY_VERIFY_WITH_TIMEOUT(temporary_size(server) >= 64 * 1024, end_limit_ms);
    // The bar counts what the server took, not what waits in the network.
    auto *bar = window->findChild<QProgressBar *>();
    QVERIFY2(bar->value() < page_size / 2, qPrintable(QString::number(bar->value())));
    QCOMPARE(file_bytes(on_server), old_page);

    if (how == QLatin1String("cancel")) {
        window->findChild<QPushButton *>(QStringLiteral("close_button"))->click();
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("information_label"))->text(),
                 QStringLiteral("The upload was cancelled."));
    } else if (how == QLatin1String("close")) {
        window->close();
    } else {
        // The catalogue shrinks while the first upload is still running, so the two pages differ
        // clearly and a mix of them would be noticed.
        remove_titles_but(m_folder->database_path(), 3);
        trigger_upload();
        QWidget *second = upload_window();
        // A second upload gets a window of its own rather than taking over the first.
        QVERIFY(second && second != window);
        QCOMPARE(end_text(second), QStringLiteral("Upload done."));
        // The new page, whole: nothing of the first upload mixed in.
        const QByteArray new_page = file_bytes(local_page());
        QVERIFY(new_page.contains("Alien") && !new_page.contains("Film number"));
        QCOMPARE(file_bytes(on_server), new_page);
    }

    // The first transfer was cut, not ended: the server never took it whole,
    // and what it had is gone.
    const auto first_cut = [&server] {
        const QList<QByteArray> stored = server.stored();
        return std::any_of(stored.cbegin(), stored.cend(), [](const QByteArray &line) {
            return line.contains("/.kinoshelf.html.") && line.contains(" completed=0 ");
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(first_cut(), end_limit_ms);
    // The server may remove the partial file a little after the transfer is cut, so the list is
    // polled until the page is alone.
    QTRY_COMPARE_WITH_TIMEOUT(server.files(), QStringList {QStringLiteral("/www/kinoshelf.html")}, end_limit_ms);
    const QList<QByteArray> stored = server.stored();
    // After a cancel or a close no transfer may have been completed. In the "again" case the
    // second upload rightly adds a completed one of its own.
    for (const QByteArray &line : stored)
        QVERIFY2(!line.contains(" completed=1 ") || how == QLatin1String("again"), line.constData());
    if (how != QLatin1String("again"))
        QCOMPARE(file_bytes(on_server), old_page);
    else
        QCOMPARE(file_bytes(on_server), file_bytes(local_page()));
    QTRY_VERIFY_WITH_TIMEOUT(!uploader()->findChild<ftp_client *>(), end_limit_ms);
}

// Checks that the limit applies to a server that stops taking data, not to the length of the
// transfer as a whole.
void tst_ftp_upload::slow_server_gets_the_whole_page()
{
    // Longer in all than the limit, but never that long without taking data.
    ftp_test_server server(user, password, {QStringLiteral("127.0.0.1"), 64 * 1024});
    QVERIFY2(server.started(), qPrintable(server.error()));
    QVERIFY(server.make_directory(QStringLiteral("/www")));
    // A third of the titles that give over a million bytes make a page of roughly 330000, or about
    // five seconds at 64 KB a second, against a limit of 3.
    add_many_titles(m_folder->database_path(), 4000);
    configure(QStringLiteral("/www/"), password, QStringLiteral("127.0.0.1"), user, server.port());
    // Set before the trigger, so that the upload starts with these limits.
    uploader()->set_limits({3, 3});
    trigger_upload();
    QWidget *window = upload_window();
    QVERIFY(window);
    QCOMPARE(end_text(window), QStringLiteral("Upload done."));
    QCOMPARE(file_bytes(server.file(QStringLiteral("/www/kinoshelf.html"))), file_bytes(local_page()));
    QCOMPARE(server.files(), QStringList {QStringLiteral("/www/kinoshelf.html")});
}

void tst_ftp_upload::giving_up_aborts_the_transfer_data()
{
    // The window's one button, pressed or reached by the keyboard, or the
    // window closed.
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "button";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("keypad Enter") << "enter";
    QTest::newRow("window closed") << "close";
}

void tst_ftp_upload::giving_up_aborts_the_transfer()
{
    QFETCH(QString, how);
    // True for the button and both keys, which cancel but leave the window open. Only closing the
    // window makes it disappear at once.
    const bool cancel_button = how != QLatin1String("close");
    mute_server server(mute_server::login_without_tls(), "220 ready\r\n");
    QVERIFY(server.listening());
    configure(QStringLiteral("/www/"), password, QStringLiteral("127.0.0.1"), user, server.port());
    // Longer than any wait below: only the abort can end this upload.
    uploader()->set_limits(beyond_the_test);
    trigger_upload();
    QPointer<QWidget> window = upload_window();
    QVERIFY(window);
    ftp_functions *functions = uploader();
    // The client must exist now, or its absence at the end of the test would prove nothing.
    QVERIFY(functions && functions->findChild<ftp_client *>());
    // Once CWD has arrived the login is over and the client is waiting for an answer, so the abort
    // hits a connection in use.
    QTRY_VERIFY_WITH_TIMEOUT(received(server, "CWD"), end_limit_ms);

    auto *button = window->findChild<QPushButton *>(QStringLiteral("close_button"));
    auto *label = window->findChild<QLabel *>(QStringLiteral("information_label"));
    if (cancel_button) {
        QCOMPARE(button->text(), QStringLiteral("Cancel"));
        if (how == QLatin1String("button")) {
            button->click();
        } else {
            // Key presses go through the window's keyboard handling, which wants an active window;
            // a click on the button does not.
            QApplication::setActiveWindow(window);
            QVERIFY(QTest::qWaitForWindowActive(window));
            if (how == QLatin1String("escape"))
                QTest::keyClick(window, Qt::Key_Escape);
            else
                QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
        }
        // Said at once, and the window stays for the user to read it.
        QCOMPARE(label->text(), QStringLiteral("The upload was cancelled."));
        QCOMPARE(button->text(), QStringLiteral("Close"));
    } else {
        window->close();
    }
    QTRY_VERIFY_WITH_TIMEOUT(server.all_closed(), end_limit_ms);
    QTRY_VERIFY_WITH_TIMEOUT(!functions->findChild<ftp_client *>(), end_limit_ms);
    // A single connection in all: the client did not try again after the abort.
    QCOMPARE(server.connections(), 1);
    if (cancel_button) {
        // Compared again now that the client is gone: the result of the aborted transfer must not
        // have replaced the message.
        QCOMPARE(label->text(), QStringLiteral("The upload was cancelled."));
        // Once ended, the same key closes the window.
        if (how == QLatin1String("button"))
            button->click();
        else
            QTest::keyClick(window, how == QLatin1String("escape") ? Qt::Key_Escape : Qt::Key_Enter,
                            how == QLatin1String("escape") ? Qt::NoModifier : Qt::KeypadModifier);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!window, end_limit_ms);
}

void tst_ftp_upload::late_result_of_an_earlier_upload_is_dropped_data()
{
    QTest::addColumn<bool>("close_first");
    QTest::newRow("first window closed") << true;
    QTest::newRow("first window left open") << false;
}

// Starts an upload to a silent server, then a second one to the shared server, and checks that the
// end of the first does not show in the window of the second.
void tst_ftp_upload::late_result_of_an_earlier_upload_is_dropped()
{
    QFETCH(bool, close_first);
    // The first server never greets, and its limits are longer than any
    // wait below: only the abort can end that upload.
    mute_server silent;
    QVERIFY(silent.listening());
    configure(QStringLiteral("/"), password, QStringLiteral("127.0.0.1"), user, silent.port());
    uploader()->set_limits(beyond_the_test);
    trigger_upload();
    QPointer<QWidget> first_window = upload_window();
    QVERIFY(first_window);
    ftp_functions *functions = uploader();
    QPointer<ftp_client> first_client = functions->findChild<ftp_client *>();
    QVERIFY(first_client);
    // Waits for the connection, so that the first upload is under way when it is given up.
    QTRY_COMPARE_WITH_TIMEOUT(silent.connections(), 1, end_limit_ms);
    if (close_first) {
        first_window->close();
        QTRY_VERIFY_WITH_TIMEOUT(!first_window, end_limit_ms);
    }

    configure(QStringLiteral("/"), password);
    trigger_upload();
    // When the first window was left open, it is the start of the second upload that has to get
    // rid of it.
    QTRY_VERIFY_WITH_TIMEOUT(!first_window, end_limit_ms);
    QPointer<QWidget> second_window = upload_window();
    QVERIFY(second_window);
    auto *label = second_window->findChild<QLabel *>(QStringLiteral("information_label"));
    // The first client reports its end and goes; nothing of it reaches the
    // new window.
    QTRY_VERIFY_WITH_TIMEOUT(!first_client, end_limit_ms);
    // The second upload may or may not have ended by now, so both of its own texts are accepted.
    // An error or a cancellation could only come from the first.
    QVERIFY2(label->text() == QLatin1String("Works.") || label->text() == QLatin1String("Upload done."),
             qPrintable(label->text()));
    QTRY_VERIFY_WITH_TIMEOUT(silent.all_closed(), end_limit_ms);

    QCOMPARE(end_text(second_window), QStringLiteral("Upload done."));
    QTRY_VERIFY_WITH_TIMEOUT(!functions->findChild<ftp_client *>(), end_limit_ms);
    // Read once more after the last client is gone, when no late result can follow.
    QCOMPARE(label->text(), QStringLiteral("Upload done."));
    QCOMPARE(file_bytes(m_server->file(QStringLiteral("/kinoshelf.html"))), file_bytes(local_page()));
}

void tst_ftp_upload::password_outside_the_basic_plane_survives_a_restart()
{
    // The emoji takes two UTF-16 units in a QString and four bytes in UTF-8: these five characters
    // are six units and nine bytes. Code that handled the units one by one could break the pair.
    const QString typed = QStringLiteral(u"pä😀ss");
    ftp_test_server server(user, typed);
    QVERIFY2(server.started(), qPrintable(server.error()));
    configure(QStringLiteral("/"), QString(), QStringLiteral("127.0.0.1"), user, server.port());

    // Typed in the configuration dialog, as the user does.
    m_window->findChild<QAction *>(QStringLiteral("action_configuration"))->trigger();
    QWidget *dialog = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->objectName() == QLatin1String("configuration_window"))
            dialog = window;
    }
    QVERIFY(dialog);
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("password_edit"));
    QVERIFY(edit);
    edit->setFocus();
    // insert acts like typing and marks the field as modified, whereas setText would clear that
    // mark.
    edit->insert(typed);
    QVERIFY(edit->isModified());
    dialog->findChild<QPushButton *>(QStringLiteral("ok_button"))->click();
    // The setting holds the scrambled form, so it is turned back before the comparison.
    QCOMPARE(unscramble_password(m_folder->setting(kino::key_ftp_password)), typed);

    // A new run reads it from the file.
    m_window.reset();
    // Created only after the first window is gone, so the password can come from nowhere but the
    // settings file. No answer is queued, as no prompt is expected.
    m_window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
    trigger_upload();
    QWidget *window = upload_window();
    QVERIFY(window);
    QCOMPARE(end_text(window), QStringLiteral("Upload done."));
    QCOMPARE(file_bytes(server.file(QStringLiteral("/kinoshelf.html"))), file_bytes(local_page()));
}

void tst_ftp_upload::trusted_server_refusing_tls_gets_no_password_data()
{
    QTest::addColumn<bool>("this_server_trusted");
    QTest::newRow("its certificate was trusted") << true;
    QTest::newRow("another server's certificate was trusted") << false;
}

// The program remembers a server that encrypted before. If that same server now refuses TLS, the
// upload must stop before the login; a different server that refuses it is treated as an ordinary
// unencrypted one.
void tst_ftp_upload::trusted_server_refusing_tls_gets_no_password()
{
    QFETCH(bool, this_server_trusted);
    mute_server server(mute_server::login_without_tls(), "220 ready\r\n");
    QVERIFY(server.listening());
    configure(QStringLiteral("/www/"), password, QStringLiteral("127.0.0.1"), user, server.port());
    const closed_port elsewhere;
    const quint16 trusted_port = this_server_trusted ? server.port() : elsewhere.port();
    // Written in addition to what configure set, since the upload still needs the host, the port
    // and the login.
    m_folder->write_settings(
        {{kino::key_ftp_trusted_server, QStringLiteral("127.0.0.1:%1").arg(trusted_port)},
         {kino::key_ftp_trusted_key, QStringLiteral("sha256//m+CO8wvUiMby7ttt0sD97NKwWEyG6WyZKGRkHsD8abs=")}});
    trigger_upload();
    QWidget *window = upload_window();
    QVERIFY(window);
    auto *security = window->findChild<QLabel *>(QStringLiteral("security_label"));

    if (this_server_trusted) {
        QCOMPARE(end_text(window),
                 error_intro
                     + QStringLiteral("Connecting to host failed:\nThis server encrypted the connection before and "
                                      "now refuses to. It may not be your server: the password was not sent."));
        // The client asked for encryption and, once refused, sent neither the login nor the
        // password. The upload has ended, so no later command can make these checks wrong.
        QVERIFY(received(server, "AUTH"));
        QVERIFY(!received(server, "USER"));
        QVERIFY(!received(server, "PASS"));
        QVERIFY(security->isHidden());
    } else {
        // An ordinary plain server: the login goes, and the window says so.
        QTRY_VERIFY_WITH_TIMEOUT(received(server, "PASS"), end_limit_ms);
        QTRY_VERIFY_WITH_TIMEOUT(!security->isHidden(), end_limit_ms);
        QCOMPARE(security->text(), unencrypted_notice);
        // This server does not complete the upload, so the test cancels it instead of waiting for
        // an end.
        window->findChild<QPushButton *>(QStringLiteral("close_button"))->click();
    }
}

// The enum values are passed as int, which Qt Test can store in a column without the types being
// registered. The texts in `kept` are what the window shows when the user prefers to leave the old
// page alone.
void tst_ftp_upload::server_that_does_not_rename_data()
{
    using renaming = ftp_test_server::options::renaming;
    QTest::addColumn<int>("rename");
    QTest::addColumn<int>("answer"); // to the question; NoButton: none is asked
    QTest::addColumn<QString>("end");

    const QString kept = error_intro
        + QStringLiteral("The server does not let files be renamed, so the new page cannot take the place of the "
                         "old one in one step.\nThe server still holds the old page, unchanged.");
    QTest::newRow("RNFR unknown, No") << int(renaming::unknown_command) << int(QMessageBox::No) << kept;
    QTest::newRow("RNFR unknown, Yes") << int(renaming::unknown_command) << int(QMessageBox::Yes) << "Upload done.";
    QTest::newRow("renaming not permitted, No") << int(renaming::not_permitted) << int(QMessageBox::No) << kept;
    QTest::newRow("renaming not permitted, Yes")
        << int(renaming::not_permitted) << int(QMessageBox::Yes) << "Upload done.";
    QTest::newRow("no renaming over a file")
        << int(renaming::not_over_a_file) << int(QMessageBox::NoButton) << "Upload done.";
}

// A server that cannot rename is asked about before its page is touched;
// whatever the answer, it ends with one whole page, and the window says
// which.
void tst_ftp_upload::server_that_does_not_rename()
{
    QFETCH(int, rename);
    QFETCH(int, answer);
    QFETCH(QString, end);

    ftp_test_server::options with;
    with.rename = ftp_test_server::options::renaming(rename);
    ftp_test_server server(user, password, with);
    QVERIFY2(server.started(), qPrintable(server.error()));
    QVERIFY(server.make_directory(QStringLiteral("/www")));
    const QString on_server = server.file(QStringLiteral("/www/kinoshelf.html"));
    const QByteArray old_page("<html>the page of an earlier upload</html>\n");
    QVERIFY(write_file_bytes(on_server, old_page));
    configure(QStringLiteral("/www/"), password, QStringLiteral("127.0.0.1"), user, server.port());

    // Taken inside the answer, while the question is still open, so they record the state of the
    // server before the user has decided.
    QList<QByteArray> commands_when_asked;
    QByteArray page_when_asked;
    QStringList files_when_asked;
    modal_answers answers;
    // In the row without a question nothing is queued, and the count of answered boxes must stay
    // at 0.
    if (answer != QMessageBox::NoButton) {
        answers.then([&](QDialog *box) {
            commands_when_asked = server.commands();
            page_when_asked = file_bytes(on_server);
            files_when_asked = server.files();
            qobject_cast<QMessageBox *>(box)->button(QMessageBox::StandardButton(answer))->click();
        });
    }
    trigger_upload();
    QWidget *window = upload_window();
    QVERIFY(window);
    QCOMPARE(end_text(window), end);
    QVERIFY(answers.finished());
    const bool uploaded = end == QLatin1String("Upload done.");
    // After a No the server must still hold the old page byte for byte; in the other rows it holds
    // the new one.
    QCOMPARE(file_bytes(on_server), uploaded ? file_bytes(local_page()) : old_page);
    QCOMPARE(server.files(), QStringList {QStringLiteral("/www/kinoshelf.html")});
    const QList<QByteArray> commands = server.commands();
    // Deleting the page first would leave a time with no page on the server, so this command must
    // not occur in any row, not even after a Yes.
    for (const QByteArray &command : commands)
        QVERIFY2(command != "DELE /www/kinoshelf.html", command.constData());
    if (answer == QMessageBox::NoButton) {
        QCOMPARE(answers.answered(), 0);
        return;
    }
    // Asked with the old page whole and alone on the server, before any
    // command that writes it.
    QCOMPARE(answers.texts().size(), 1);
    QVERIFY2(answers.texts().first().startsWith(
                 QStringLiteral("The server 127.0.0.1:%1 does not let files be renamed").arg(server.port())),
             qPrintable(answers.texts().first()));
    QCOMPARE(page_when_asked, old_page);
    QCOMPARE(files_when_asked, QStringList {QStringLiteral("/www/kinoshelf.html")});
    QVERIFY(!commands_when_asked.contains("STOR kinoshelf.html"));
    // Only a Yes allows writing straight over the page under its own name; after a No that command
    // must be absent from the whole exchange.
    QCOMPARE(commands.contains("STOR kinoshelf.html"), answer == QMessageBox::Yes);
}

// Creates the QApplication that the widgets need and runs the slots. The class is declared in a
// source file, so the moc output for its Q_OBJECT macro has to be included at the end.
QTEST_MAIN(tst_ftp_upload)
#include "tst_ftp_upload.moc"
