#include "app/constants.h"
#include "config/password_scrambling.h"
#include "export/ftp_client.h"
#include "export/ftp_functions.h"
#include "file_bytes.h"
#include "ftp_test_server.h"
#include "modal_answers.h"
#include "test_folder.h"
#include "ui/main_window.h"
#include "write_lock_holder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

const QString user = QStringLiteral("john");
const QString password = QStringLiteral(u"Bobine été 7");
const QString error_intro = QStringLiteral("Error has occured during transfert.\n Return error is : \n\n");
const QString missing_parameters_text = QStringLiteral(
    "Some needed parameters to upload file are missing.\nPlease set all FTP parameters in configuration menu");
constexpr int end_limit_ms = 60000;

void add_titles(const QString &database)
{
    const QString name = QStringLiteral("tst_ftp_upload_fill");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(database);
        QVERIFY(db.open());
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
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

class tst_ftp_upload : public QObject
{
    Q_OBJECT

private slots:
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
    void closing_the_window_early_keeps_the_transfer();

private:
    void configure(const QString &path, const QString &stored_password, const QString &host = "127.0.0.1",
                   const QString &login = user);
    void trigger_upload() { m_window->findChild<QAction *>(QStringLiteral("action_upload"))->trigger(); }
    QWidget *upload_window() const;
    ftp_functions *uploader() const;
    QString local_page() const { return m_folder->file(kino::html_export_file); }

    std::unique_ptr<ftp_test_server> m_server;
    std::unique_ptr<test_folder> m_folder;
    std::unique_ptr<MainWindow> m_window;
};

void tst_ftp_upload::initTestCase()
{
    m_server = std::make_unique<ftp_test_server>(user, password);
    QVERIFY2(m_server->started(), qPrintable(m_server->error()));
}

void tst_ftp_upload::init()
{
    QVERIFY(QDir(m_server->root()).removeRecursively() && QDir().mkpath(m_server->root()));
    QVERIFY(m_server->make_directory(QStringLiteral("/www")));
    m_folder = std::make_unique<test_folder>();
    m_folder->write_settings({{kino::key_version, kino::app_version}, {kino::key_lang, kino::lang_en}});
    m_window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
    add_titles(m_folder->database_path());
}

void tst_ftp_upload::cleanup()
{
    m_window.reset();
    m_folder.reset();
}

void tst_ftp_upload::configure(const QString &path, const QString &stored_password, const QString &host,
                               const QString &login)
{
    m_folder->write_settings({{kino::key_ftp_host, host},
                              {kino::key_ftp_port, QString::number(m_server->port())},
                              {kino::key_ftp_path, path},
                              {kino::key_ftp_login, login},
                              {kino::key_ftp_password, scramble_password(stored_password)}});
}

QWidget *tst_ftp_upload::upload_window() const
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible() && window->objectName() == QLatin1String("upload_window"))
            return window;
    }
    return nullptr;
}

ftp_functions *tst_ftp_upload::uploader() const
{
    const auto widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        if (auto *found = qobject_cast<ftp_functions *>(widget))
            return found;
    }
    return nullptr;
}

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
    QPointer<QWidget> window = upload_window();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Kinoshelf - Upload file"));
    auto *close_button = window->findChild<QPushButton *>(QStringLiteral("close_button"));
    auto *label = window->findChild<QLabel *>(QStringLiteral("information_label"));
    auto *bar = window->findChild<QProgressBar *>();
    QVERIFY(close_button && label && bar);
    QVERIFY(!close_button->isEnabled());
    QCOMPARE(label->text(), QStringLiteral("Works."));

    QTRY_VERIFY_WITH_TIMEOUT(close_button->isEnabled(), end_limit_ms);
    QCOMPARE(label->text(), QStringLiteral("Upload done."));
    const QByteArray page = file_bytes(local_page());
    QVERIFY(page.contains("Alien"));
    QCOMPARE(file_bytes(m_server->file(on_server)), page);
    QCOMPARE(m_server->files(), QStringList {on_server});
    QCOMPARE(bar->maximum(), page.size());
    QCOMPARE(bar->value(), page.size());

    close_button->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window, 10000);
}

void tst_ftp_upload::transfer_errors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("stored_password");
    QTest::addColumn<QString>("reason");

    QTest::newRow("wrong password") << "/www/"
                                    << "wrong"
                                    << "Login failed:\n";
    QTest::newRow("missing directory") << "/missing/" << password << "Changing directory failed:\n";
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
    auto *close_button = window->findChild<QPushButton *>(QStringLiteral("close_button"));
    auto *label = window->findChild<QLabel *>(QStringLiteral("information_label"));
    QVERIFY(!close_button->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(close_button->isEnabled(), end_limit_ms);
    QVERIFY2(label->text().startsWith(error_intro + reason), qPrintable(label->text()));
    QVERIFY(!label->text().contains(password));
    QCOMPARE(m_server->files(), QStringList());
}

void tst_ftp_upload::empty_password_is_asked_each_time()
{
    configure(QStringLiteral("/www/"), QString());
    modal_answers answers;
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
        QFile::remove(m_server->file(QStringLiteral("/www/kinoshelf.html")));
        trigger_upload();
        QWidget *window = upload_window();
        QVERIFY(window);
        auto *close_button = window->findChild<QPushButton *>(QStringLiteral("close_button"));
        QTRY_VERIFY_WITH_TIMEOUT(close_button->isEnabled(), end_limit_ms);
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("information_label"))->text(),
                 QStringLiteral("Upload done."));
        QCOMPARE(file_bytes(m_server->file(QStringLiteral("/www/kinoshelf.html"))), file_bytes(local_page()));
        window->close();
    }
    QVERIFY(answers.finished());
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
    write_lock_holder writer(m_folder->database_path());
    QVERIFY2(writer.locked(), qPrintable(writer.error()));

    modal_answers answers;
    answers.accept().accept();
    trigger_upload();

    QCOMPARE(answers.answered(), 1);
    const QString text = answers.last_text();
    QVERIFY2(text.startsWith(QStringLiteral("Database cannot be read: %1 is not written.\n").arg(local_page()))
                 && text.contains(QStringLiteral("database is locked")),
             qPrintable(text));
    QCOMPARE(file_bytes(local_page()), earlier);
    QVERIFY(!upload_window());
    QCOMPARE(m_server->files(), QStringList());
}

void tst_ftp_upload::closing_the_window_early_keeps_the_transfer()
{
    configure(QStringLiteral("/"), password);
    trigger_upload();
    QWidget *window = upload_window();
    QVERIFY(window);
    window->close();
    QVERIFY(!upload_window());

    ftp_functions *functions = uploader();
    QVERIFY(functions);
    QVERIFY(functions->findChild<ftp_client *>());
    // The transfer goes on; its end finds no window and the client goes.
    QTRY_VERIFY_WITH_TIMEOUT(!functions->findChild<ftp_client *>(), end_limit_ms);
    QCOMPARE(file_bytes(m_server->file(QStringLiteral("/kinoshelf.html"))), file_bytes(local_page()));
}

QTEST_MAIN(tst_ftp_upload)
#include "tst_ftp_upload.moc"
