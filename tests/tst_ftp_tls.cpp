/*
 * Uploads through the real MainWindow to local TLS servers with self-signed certificates, and
 * checks which question the user gets, which key is kept and that no login is sent once a known
 * server refuses TLS. Each test starts with the server, folder and window made by init(), then
 * steers the program by rewriting settings between uploads. The upload() helper triggers the
 * action, answers the expected question and returns the final text, or a text naming what went
 * wrong. Trust lives in the settings, so the order of uploads within a test matters: the first
 * one, answered Yes, sets up what the later one relies on.
 */
#include "common/constants.h"
#include "config/password_scrambling.h"
#include "export/ftp_known_servers.h"
#include "export/ui/ftp_functions.h"
#include "file_bytes.h"
#include "modal_answers.h"
#include "test_folder.h"
#include "tls_ftp_test_server.h"
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// The messages built on this are compared with the label's whole text, so wording, spelling and
// line breaks must match the program's exactly.
const QString error_intro = QStringLiteral("Error has occured during transfert.\n Return error is : \n\n");
const QString not_trusted_error = error_intro
    + QStringLiteral("Connecting to host failed:\nThe server's certificate cannot be verified, and it was not "
                     "trusted. The password was not sent.");
const QString changed_error = error_intro
    + QStringLiteral("Connecting to host failed:\nThe server's certificate is not the one you trusted before. It "
                     "may not be your server: the password was not sent.");
const QString on_server = QStringLiteral("/www/kinoshelf.html");
const QString downgrade_error = error_intro
    + QStringLiteral("Connecting to host failed:\nThis server encrypted the connection before and now refuses to. It "
                     "may not be your server: the password was not sent.");
constexpr int end_limit_ms = 60000;
// The port registered for FTP over implicit TLS, where the handshake comes before any FTP command.
constexpr quint16 implicit_port = 990;
// How long the implicit TLS server's silence is waited for.
constexpr int silence_limit_seconds = 10;

} // namespace

// Uploads through the program to a server with a self-signed certificate.
class tst_ftp_tls : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void unverified_certificate_is_asked_about_data();
    void unverified_certificate_is_asked_about();
    void trusted_certificate_data();
    void trusted_certificate();
    void every_trusted_server_is_kept_from_a_downgrade();
    void implicit_tls_data();
    void implicit_tls();
    void trust_outlives_a_failed_upload();
    void trust_follows_the_server_data();
    void trust_follows_the_server();

private:
    void use_server(const tls_ftp_test_server &server);
    // Runs one upload, answering a certificate question with `answer` when
    // it is not NoButton; the text at the end of the upload.
    QString upload(QMessageBox::StandardButton answer, QString *question = nullptr);
    // The key kept for the server in use; "none" when it is not kept.
    static QString trusted_key(const tls_ftp_test_server &server);
    QString trusted_key() const { return trusted_key(*m_server); }
    QString server_name() const { return QStringLiteral("127.0.0.1:%1").arg(m_server->port()); }

    // Members are destroyed in reverse order, so the window goes first and the server last, the
    // same order cleanup() follows.
    std::unique_ptr<tls_ftp_test_server> m_server;
    std::unique_ptr<test_folder> m_folder;
    std::unique_ptr<MainWindow> m_window;
};

// A failed QVERIFY2 here returns at once and Qt Test skips the test function, so the tests can use
// all three members without checking them. The server has to run before the settings are written,
// because they hold its port and its folder.
void tst_ftp_tls::init()
{
    m_server = std::make_unique<tls_ftp_test_server>();
    QVERIFY2(m_server->started(), qPrintable(m_server->error()));
    m_folder = std::make_unique<test_folder>();
    m_folder->write_settings({{kino::key_version, kino::app_version},
                              {kino::key_lang, kino::lang_en},
                              {kino::key_ftp_host, QStringLiteral("127.0.0.1")},
                              {kino::key_ftp_port, QString::number(m_server->port())},
                              // Not chrooted when run by an ordinary user: paths are the machine's.
                              {kino::key_ftp_path, m_server->file(QStringLiteral("/www/"))},
                              {kino::key_ftp_login, tls_ftp_test_server::user()},
                              {kino::key_ftp_password, scramble_password(QStringLiteral("guest"))}});
    m_window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
}

void tst_ftp_tls::use_server(const tls_ftp_test_server &server)
{
    m_folder->write_settings({{kino::key_ftp_port, QString::number(server.port())},
                              {kino::key_ftp_path, server.file(QStringLiteral("/www/"))}});
}

QString tst_ftp_tls::trusted_key(const tls_ftp_test_server &server)
{
    const QString name = QStringLiteral("127.0.0.1:%1").arg(server.port());
    const QList<ftp_known_servers::server> known = ftp_known_servers::read();
    for (const ftp_known_servers::server &entry : known) {
        if (entry.name == name)
            return QString::fromLatin1(entry.key_pin);
    }
    return QStringLiteral("none");
}

void tst_ftp_tls::cleanup()
{
    m_window.reset();
    m_folder.reset();
    m_server.reset();
}

// Returns a text instead of using QVERIFY, whose bare return does not compile in a function with a
// result. Each failure text differs from the ends the tests expect, so the caller's comparison
// fails and prints the reason.
QString tst_ftp_tls::upload(QMessageBox::StandardButton answer, QString *question)
{
    // Without this, a file left by an earlier upload would make a later exists() check pass. Only
    // m_server's copy is removed, so a test using another server must remove its own.
    QFile::remove(m_server->file(on_server));
    modal_answers answers;
    // The answer is prepared before the action is triggered, since the question comes up while
    // this function is busy triggering or waiting. `answers` must live until the upload has ended.
    if (answer != QMessageBox::NoButton)
        answers.press(answer);
    m_window->findChild<QAction *>(QStringLiteral("action_upload"))->trigger();
    QWidget *window = nullptr;
    for (QWidget *candidate : QApplication::topLevelWidgets()) {
        if (candidate->isVisible() && candidate->objectName() == QLatin1String("upload_window"))
            window = candidate;
    }
    if (!window)
        return QStringLiteral("no upload window");
    auto *button = window->findChild<QPushButton *>(QStringLiteral("close_button"));
    auto *label = window->findChild<QLabel *>(QStringLiteral("information_label"));
    if (!QTest::qWaitFor([button] { return button->text() == QLatin1String("Close"); }, end_limit_ms))
        return QStringLiteral("no end: ") + label->text();
    const QString end = label->text();
    // isHidden() tells whether the label itself was hidden, whatever the state of its window. It
    // is read before close(), as is the end text, so nothing depends on what closing does to the
    // widgets.
    const bool said_unencrypted = !window->findChild<QLabel *>(QStringLiteral("security_label"))->isHidden();
    window->close();
    if (said_unencrypted)
        return QStringLiteral("said to be unencrypted");
    // NoButton expects 0 answered questions and any other button exactly 1. A missing or an extra
    // question is thus an error even when the upload itself went well.
    if (answers.answered() != (answer == QMessageBox::NoButton ? 0 : 1) || !answers.finished())
        return QStringLiteral("questions asked: %1").arg(answers.texts().join(QLatin1Char('|')));
    if (answer != QMessageBox::NoButton) {
        // value(0) gives an empty string when the list is empty, where at(0) would assert, so a
        // missing caption is reported like a wrong one.
        if (answers.captions().value(0) != QLatin1String("Kinoshelf - Upload file")
            || answers.titles().value(0) != QLatin1String("Kinoshelf - Upload file"))
            return QStringLiteral("question captioned ") + answers.captions().value(0);
        if (question)
            *question = answers.texts().value(0);
    }
    return end;
}

void tst_ftp_tls::unverified_certificate_is_asked_about_data()
{
    // The button travels as an int and is cast back to StandardButton in the test.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("end");

    QTest::newRow("Yes uploads and remembers") << int(QMessageBox::Yes) << "Upload done.";
    QTest::newRow("No ends with the certificate error") << int(QMessageBox::No) << not_trusted_error;
}

void tst_ftp_tls::unverified_certificate_is_asked_about()
{
    QFETCH(int, answer);
    QFETCH(QString, end);
    const bool yes = answer == QMessageBox::Yes;

    QString question;
    QCOMPARE(upload(QMessageBox::StandardButton(answer), &question), end);
    QVERIFY2(question.startsWith(QStringLiteral("The server %1 offers an encrypted connection").arg(server_name())),
             qPrintable(question));
    QVERIFY2(question.contains(m_server->fingerprint()), qPrintable(question));

    // upload() removed any older file first, so after No its absence shows that this upload stored
    // nothing.
    QCOMPARE(QFile::exists(m_server->file(on_server)), yes);
    if (yes)
        QCOMPARE(file_bytes(m_server->file(on_server)), file_bytes(m_folder->file(kino::html_export_file)));
    // A refusal must leave no entry at all, not an entry with an empty pin.
    QCOMPARE(trusted_key(), yes ? m_server->key_pin() : QStringLiteral("none"));
    QCOMPARE(QFile::permissions(m_folder->file(kino::settings_file)),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
}

void tst_ftp_tls::trusted_certificate_data()
{
    QTest::addColumn<bool>("change");
    QTest::addColumn<int>("answer"); // to the second upload's question, NoButton when none
    QTest::addColumn<QString>("end");

    QTest::newRow("same certificate: nothing asked") << false << int(QMessageBox::NoButton) << "Upload done.";
    QTest::newRow("changed certificate trusted again") << true << int(QMessageBox::Yes) << "Upload done.";
    QTest::newRow("changed certificate refused") << true << int(QMessageBox::No) << changed_error;
}

void tst_ftp_tls::trusted_certificate()
{
    QFETCH(bool, change);
    QFETCH(int, answer);
    QFETCH(QString, end);

    // Trust is set up by a real upload rather than by writing settings, so the second upload meets
    // exactly what the program stored.
    QCOMPARE(upload(QMessageBox::Yes), QStringLiteral("Upload done."));
    const QString first_key = trusted_key();
    QCOMPARE(first_key, m_server->key_pin());
    if (change) {
        QVERIFY2(m_server->change_certificate(), qPrintable(m_server->error()));
        // With an unchanged key the next upload would have no reason to ask, and the rows that
        // expect a question would test nothing.
        QVERIFY(m_server->key_pin() != first_key);
    }

    QString question;
    QCOMPARE(upload(QMessageBox::StandardButton(answer), &question), end);
    if (change) {
        QVERIFY2(question.startsWith(QStringLiteral("The certificate of the server %1 is not the one you trusted "
                                                    "before.")
                                         .arg(server_name())),
                 qPrintable(question));
        QVERIFY2(question.contains(m_server->fingerprint()), qPrintable(question));
    }
    const bool uploaded = end == QLatin1String("Upload done.");
    QCOMPARE(QFile::exists(m_server->file(on_server)), uploaded);
    // After Yes the new key replaces the old one. After No the first key stays, although the
    // server now shows another. With NoButton nothing changed, so first_key is still the server's
    // key.
    QCOMPARE(trusted_key(), answer == QMessageBox::Yes ? m_server->key_pin() : first_key);
}

void tst_ftp_tls::every_trusted_server_is_kept_from_a_downgrade()
{
    tls_ftp_test_server second;
    QVERIFY2(second.started(), qPrintable(second.error()));
    QCOMPARE(upload(QMessageBox::Yes), QStringLiteral("Upload done."));
    use_server(second);
    // upload() clears only m_server's file, so the second server's copy is removed here to make
    // the exists() check below mean something.
    QFile::remove(second.file(on_server));
    QCOMPARE(upload(QMessageBox::Yes), QStringLiteral("Upload done."));
    QVERIFY(QFile::exists(second.file(on_server)));
    // Trusting the second server must not displace the first one's key.
    QCOMPARE(trusted_key(*m_server), m_server->key_pin());
    QCOMPARE(trusted_key(second), second.key_pin());

    // Another machine answers at the first address and refuses TLS.
    QVERIFY(m_server->refuse_tls());
    // The settings still point at the second server, so they must be turned back before the next
    // upload.
    use_server(*m_server);
    // NoButton also asserts that the user is not asked: a downgrade ends in an error, with no way
    // to accept it.
    QCOMPARE(upload(QMessageBox::NoButton), downgrade_error);
    const QList<QByteArray> lines = m_server->refused_tls_lines();
    // The log must hold something before the loop counts, since a loop over no lines would pass
    // without proving anything. AUTH is the FTP command that asks for TLS, so the client did try
    // to encrypt first.
    QVERIFY(!lines.isEmpty() && lines.first().startsWith("AUTH "));
    for (const QByteArray &line : lines)
        QVERIFY2(!line.startsWith("USER") && !line.startsWith("PASS"), line.constData());
    // Nothing changed in what is trusted.
    QCOMPARE(trusted_key(*m_server), m_server->key_pin());
    QCOMPARE(trusted_key(second), second.key_pin());
}

void tst_ftp_tls::implicit_tls_data()
{
    QTest::addColumn<bool>("usual_port");
    QTest::newRow("port 990") << true;
    QTest::newRow("another port, silent until the handshake") << false;
}

void tst_ftp_tls::implicit_tls()
{
    QFETCH(bool, usual_port);
    m_server
        = std::make_unique<tls_ftp_test_server>(tls_ftp_test_server::tls::implicit_tls, usual_port ? implicit_port : 0);
    // Only port 990 may be skipped: ports below 1024 often need special rights, and it may be in
    // use. A failure on the other port is a real one and is caught by the next check.
    if (usual_port && !m_server->started())
        QSKIP("port 990 cannot be had here");
    QVERIFY2(m_server->started(), qPrintable(m_server->error()));
    use_server(*m_server);
    // The silence that gives implicit TLS away is waited for this long.
    ftp_functions *functions = nullptr;
    // allWidgets() also lists hidden and nested widgets, so the program's ftp_functions object is
    // found before any upload window is open.
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *found = qobject_cast<ftp_functions *>(widget))
            functions = found;
    }
    QVERIFY(functions);
    functions->set_limits({silence_limit_seconds, silence_limit_seconds});

    QString question;
    QCOMPARE(upload(QMessageBox::Yes, &question), QStringLiteral("Upload done."));
    QVERIFY2(question.contains(m_server->fingerprint()), qPrintable(question));
    QCOMPARE(file_bytes(m_server->file(on_server)), file_bytes(m_folder->file(kino::html_export_file)));
    QCOMPARE(trusted_key(), m_server->key_pin());
    // The pin holds for the next upload: nothing asked, and no silence
    // waited for again, since the server's way is remembered.
    QElapsedTimer second;
    second.start();
    QCOMPARE(upload(QMessageBox::NoButton), QStringLiteral("Upload done."));
    // Another wait for the silence would alone take 10 * 1000 ms, so ending sooner shows it was
    // skipped.
    QVERIFY2(second.elapsed() < silence_limit_seconds * 1000, qPrintable(QString::number(second.elapsed())));
}

// A login that went encrypted is enough: the upload that failed after it
// (a folder that does not exist) still leaves the server known for TLS.
void tst_ftp_tls::trust_outlives_a_failed_upload()
{
    // Only the path changes, so connection, question and login go as usual and the upload fails at
    // the change of directory.
    m_folder->write_settings({{kino::key_ftp_path, m_server->file(QStringLiteral("/missing/"))}});
    const QString end = upload(QMessageBox::Yes);
    // Only the start is compared, because the text after it gives the detail of the failure.
    QVERIFY2(end.startsWith(error_intro + QStringLiteral("Changing directory failed:\n")), qPrintable(end));
    QCOMPARE(trusted_key(), m_server->key_pin());

    QVERIFY(m_server->refuse_tls());
    // Puts the path back to the existing /www/ folder, so the missing one cannot be what stops the
    // next upload.
    use_server(*m_server);
    QCOMPARE(upload(QMessageBox::NoButton), downgrade_error);
    const QList<QByteArray> lines = m_server->refused_tls_lines();
    QVERIFY(!lines.isEmpty() && lines.first().startsWith("AUTH "));
    for (const QByteArray &line : lines)
        QVERIFY2(!line.startsWith("USER") && !line.startsWith("PASS"), line.constData());
}

void tst_ftp_tls::trust_follows_the_server_data()
{
    QTest::addColumn<QString>("address"); // where the server listens
    QTest::addColumn<QString>("first_host"); // as typed for the trusted upload
    QTest::addColumn<QString>("second_host"); // as typed when it refuses TLS

    // In each row both spellings reach the same listening server, so only the way the host is
    // written differs between the two uploads.
    QTest::newRow("localhost after 127.0.0.1") << "127.0.0.1"
                                               << "127.0.0.1"
                                               << "localhost";
    QTest::newRow("127.0.0.1 after localhost") << "127.0.0.1"
                                               << "localhost"
                                               << "127.0.0.1";
    QTest::newRow("capitals") << "127.0.0.1"
                              << "localhost"
                              << "LocalHost";
    QTest::newRow("[::1] after ::1") << "::1"
                                     << "::1"
                                     << "[::1]";
}

// The server is known by what it is, not by how its name was typed: any
// name or address that reaches a server that encrypted before gets no
// login when TLS is refused.
void tst_ftp_tls::trust_follows_the_server()
{
    QFETCH(QString, address);
    QFETCH(QString, first_host);
    QFETCH(QString, second_host);
    // The server from init() is kept unless the row asks for another address, which here is ::1.
    // The replacement has its own port and folder, so use_server() must follow.
    if (address != m_server->address()) {
        m_server = std::make_unique<tls_ftp_test_server>(tls_ftp_test_server::tls::explicit_tls, 0, address);
        if (!m_server->started())
            QSKIP("::1 is not available here");
        use_server(*m_server);
    }
    m_folder->write_settings({{kino::key_ftp_host, first_host}});
    QCOMPARE(upload(QMessageBox::Yes), QStringLiteral("Upload done."));

    QVERIFY(m_server->refuse_tls());
    // Only the host is rewritten. The port stays the same, so the second spelling leads to the
    // server that encrypted before.
    m_folder->write_settings({{kino::key_ftp_host, second_host}});
    QCOMPARE(upload(QMessageBox::NoButton), downgrade_error);
    const QList<QByteArray> lines = m_server->refused_tls_lines();
    QVERIFY(!lines.isEmpty() && lines.first().startsWith("AUTH "));
    for (const QByteArray &line : lines)
        QVERIFY2(!line.startsWith("USER") && !line.startsWith("PASS"), line.constData());
}

QTEST_MAIN(tst_ftp_tls)
#include "tst_ftp_tls.moc"
