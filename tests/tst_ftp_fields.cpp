/*
 * Runs the real MainWindow over a settings folder made anew for each data row, and checks host
 * tidying in the configuration dialog, an upload to an IPv6 address and the list of known FTP
 * servers. The dialog and upload tests write settings, trigger a menu action, find the window it
 * opened and read the outcome from its widgets, the settings or the server's files. The
 * known-server test calls the ftp_known_servers functions directly, which work on the same
 * settings file.
 */
#include "common/constants.h"
#include "config/password_scrambling.h"
#include "export/ftp_known_servers.h"
#include "file_bytes.h"
#include "ftp_test_server.h"
#include "test_folder.h"
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

const QString user = QStringLiteral("john");
const QString password = QStringLiteral("secret");
constexpr int end_limit_ms = 60000;

// Considers visible windows only, so a hidden one with the same object name is passed over.
// Returns null when none matches, which callers check before using the result.
QWidget *top_level(const char *name)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->objectName() == QLatin1String(name))
            return window;
    }
    return nullptr;
}

} // namespace

// The host field of the configuration dialog and the servers the upload
// remembers, through the real program.
class tst_ftp_fields : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void host_is_stored_data();
    void host_is_stored();
    void ipv6_host_uploads();
    void known_servers_data();
    void known_servers();

private:
    std::unique_ptr<test_folder> m_folder;
    std::unique_ptr<MainWindow> m_window;
};

// The window is built last and cleanup() destroys it first, so the folder exists for the window's
// whole life.
void tst_ftp_fields::init()
{
    m_folder = std::make_unique<test_folder>();
    m_folder->write_settings({{kino::key_version, kino::app_version}, {kino::key_lang, kino::lang_en}});
    m_window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
}

void tst_ftp_fields::cleanup()
{
    m_window.reset();
    m_folder.reset();
}

void tst_ftp_fields::host_is_stored_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed"); // null: the field is left as filled
    QTest::addColumn<QString>("expected");

    QTest::newRow("IPv6 typed") << ""
                                << "::1"
                                << "::1";
    QTest::newRow("IPv6 typed in brackets") << ""
                                            << "[::1]"
                                            << "::1";
    QTest::newRow("IPv6 in brackets with a port") << ""
                                                  << "[::1]:2121"
                                                  << "::1";
    QTest::newRow("IPv6 in a full address") << ""
                                            << "ftp://me@[fe80::1]:21/www/"
                                            << "fe80::1";
    QTest::newRow("name with a port") << ""
                                      << "nas.home:21/www"
                                      << "nas.home";
    QTest::newRow("name with a user and a port") << ""
                                                 << "me@nas:2121"
                                                 << "nas";
    // What follows the colon is no port number, so nothing parses as an address, yet the host is
    // still cut to "a".
    QTest::newRow("not an address: cut at the colon") << ""
                                                      << "a:b"
                                                      << "a";
    // QString() is null, whereas "" is only empty: host_is_stored() tests isNull(), so these three
    // rows press OK without touching the field.
    QTest::newRow("stored IPv6 left alone") << "::1" << QString() << "::1";
    QTest::newRow("stored IPv6 in brackets shortened") << "[::1]" << QString() << "::1";
    QTest::newRow("stored host the dialog cannot read is kept") << ":21" << QString() << ":21";
}

void tst_ftp_fields::host_is_stored()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    m_folder->write_settings({{kino::key_ftp_host, stored}});
    m_window->findChild<QAction *>(QStringLiteral("action_configuration"))->trigger();
    QWidget *dialog = top_level("configuration_window");
    QVERIFY(dialog);
    auto *host = dialog->findChild<QLineEdit *>(QStringLiteral("host_edit"));
    QVERIFY(host);
    // The field shows the stored text as it is, even "[::1]". Any shortening therefore happens
    // when OK is pressed, not when the dialog is filled.
    QCOMPARE(host->text(), stored);
    if (!typed.isNull()) {
        // Selecting first makes the keys replace the content. The rows that type start from an
        // empty field, so this matters once a row has both a stored and a typed host.
        host->selectAll();
        QTest::keyClicks(host, typed);
        QCOMPARE(host->text(), typed);
    }
    dialog->findChild<QPushButton *>(QStringLiteral("ok_button"))->click();
    QCOMPARE(m_folder->setting(kino::key_ftp_host), expected);
}

void tst_ftp_fields::ipv6_host_uploads()
{
    ftp_test_server server(user, password, {QStringLiteral("::1"), 0});
    if (!server.started())
        QSKIP(qPrintable(QStringLiteral("no IPv6 loopback here: ") + server.error()));
    m_folder->write_settings({{kino::key_ftp_host, QStringLiteral("::1")},
                              {kino::key_ftp_port, QString::number(server.port())},
                              {kino::key_ftp_path, QStringLiteral("/")},
                              {kino::key_ftp_login, user},
                              {kino::key_ftp_password, scramble_password(password)}});
    m_window->findChild<QAction *>(QStringLiteral("action_upload"))->trigger();
    QWidget *window = top_level("upload_window");
    QVERIFY(window);
    auto *button = window->findChild<QPushButton *>(QStringLiteral("close_button"));
    auto *label = window->findChild<QLabel *>(QStringLiteral("information_label"));
    // The button's text turning to "Close" marks the end of the upload. qWaitFor() keeps
    // processing events meanwhile, for at most 60 seconds.
    QVERIFY(QTest::qWaitFor([button] { return button->text() == QLatin1String("Close"); }, end_limit_ms));
    QCOMPARE(label->text(), QStringLiteral("Upload done."));
    QCOMPARE(file_bytes(server.file(QStringLiteral("/kinoshelf.html"))),
             file_bytes(m_folder->file(kino::html_export_file)));
}

void tst_ftp_fields::known_servers_data()
{
    QTest::addColumn<QString>("earlier_server"); // the one pair kept by earlier versions
    QTest::addColumn<int>("remembered"); // servers remembered, newest last
    QTest::addColumn<QStringList>("expected"); // name=pin, most recent first

    QTest::newRow("the earlier pair is read") << "127.0.0.1:21" << 0 << QStringList {"127.0.0.1:21=sha256//old"};
    // One call with i = 0 remembers "Host0" with pin0. It comes out in lower case and ahead of the
    // earlier pair, because the newest is listed first.
    QTest::newRow("the earlier pair joins the list")
        << "127.0.0.1:21" << 1 << QStringList {"host0:21=sha256//pin0", "127.0.0.1:21=sha256//old"};
    QTest::newRow("verified servers have no pin") << "" << 2 << QStringList {"host1:21=", "host0:21=sha256//pin0"};
    // With the earlier pair there are most + 2 candidates for `most` places, so both that pair and
    // host0 must go. The empty expected list is never compared: known_servers() takes its other
    // branch for this row.
    QTest::newRow("the list is bounded, the oldest goes")
        << "127.0.0.1:21" << ftp_known_servers::most + 1 << QStringList();
}

void tst_ftp_fields::known_servers()
{
    QFETCH(QString, earlier_server);
    QFETCH(int, remembered);
    QFETCH(QStringList, expected);

    if (!earlier_server.isEmpty())
        m_folder->write_settings({{kino::key_ftp_trusted_server, earlier_server},
                                  {kino::key_ftp_trusted_key, QStringLiteral("sha256//old")}});
    for (int i = 0; i < remembered; ++i) {
        // Every other one verified normally, the others trusted by the user.
        const QByteArray pin = i % 2 ? QByteArray() : "sha256//pin" + QByteArray::number(i);
        ftp_known_servers::remember(ftp_known_servers::server_name(QStringLiteral("Host%1").arg(i), 21), pin);
    }
    QStringList found;
    const QList<ftp_known_servers::server> known = ftp_known_servers::read();
    for (const ftp_known_servers::server &entry : known)
        found << entry.name + QLatin1Char('=') + QString::fromLatin1(entry.key_pin);

    if (remembered > ftp_known_servers::most) {
        QCOMPARE(found.size(), ftp_known_servers::most);
        // The last server has i = most, and only even values of i get a pin, so this line holds
        // only while `most` is even. arg() fills both %1 with the same number.
        QCOMPARE(found.first(), QStringLiteral("host%1:21=sha256//pin%1").arg(remembered - 1));
        QVERIFY(!found.contains(QStringLiteral("127.0.0.1:21=sha256//old")));
        QVERIFY(!found.contains(QStringLiteral("host0:21=sha256//pin0")));
    } else {
        QCOMPARE(found, expected);
    }
    // What a server must do next time: encrypt, with its pin when it has one.
    const ftp_security kept = ftp_known_servers::security();
    // Capitals and a trailing dot must still lead to the entry remembered as "Host0".
    const ftp_security security = kept.for_names({ftp_known_servers::server_name(QStringLiteral("HOST0."), 21)});
    // False with 0 remembered, as host0 was never added; true with 1 or 2; false again with most +
    // 1, where host0 has been pushed out.
    QCOMPARE(security.encrypted_before, remembered > 0 && remembered <= ftp_known_servers::most);
    QVERIFY(!kept.for_names({QStringLiteral("elsewhere:21")}).requires_tls());
    // Qt on Unix reports the owner's rights a second time as those of the current user, hence both
    // pairs. Any right for the group or others fails the comparison.
    QCOMPARE(QFile::permissions(m_folder->file(kino::settings_file)),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    // The earlier pair is read once into the list, then not again.
    if (remembered > 0)
        QCOMPARE(m_folder->setting(kino::key_ftp_trusted_server), QString());
}

// Supplies main() with the QApplication the widgets need. The .moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_ftp_fields)
#include "tst_ftp_fields.moc"
