/*
 * Runs ftp_client against servers started on this machine, then checks both what is left on the
 * server and what the client says about it. A test queues the connection, the login, the
 * directory, the upload and the closing; these calls return at once, the work starts with the
 * event loop, and done reports the end with an error flag. Limits and security are set before the
 * connection is queued. Plain cases share one server, while tests that slow, freeze, kill or
 * restrict a server start their own. Servers that fall silent also record the lines they were
 * sent, which shows what left the client and in which order.
 */
#include "export/ftp_client.h"
#include "file_bytes.h"
#include "ftp_test_server.h"
#include "mute_server.h"
#include "tls_ftp_test_server.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include <memory>

namespace {

const QString user = QStringLiteral("john");
const QString password = QStringLiteral("s3cret pass");
// A ceiling for waits, not an expected duration: a wait ends as soon as its condition holds. It
// has to stay above the slowest case, such as an upload held back by the server's reading speed.
constexpr int end_limit_ms = 60000;

// Bytes that a text-mode transfer would alter: line ends of both kinds,
// a character 0 and bytes above 127.
QByteArray binary_content()
{
    // A QByteArray made from a literal ends at the first character 0, so that byte is appended on
    // its own. The loop then adds 3000 bytes, eleven full rounds of the 256 values and 184 more,
    // which makes 3020 bytes in all.
    QByteArray bytes("<html>\r\nline\nnext\r\n");
    bytes.append('\0');
    for (int i = 0; i < 3000; ++i)
        bytes.append(static_cast<char>(i % 256));
    return bytes;
}

// `size` bytes that show where a cut would fall.
QByteArray numbered_content(int size)
{
    // Each line is nine digits and a line end, ten bytes, so the number on a line times ten is its
    // offset: the line "000006553" starts at byte 65530. The loop may pass the size by up to nine
    // bytes, which the truncation takes off. For 25 bytes, three lines make 30 and five are cut.
    QByteArray bytes;
    for (int line = 0; bytes.size() < size; ++line)
        bytes += QByteArray::number(line).rightJustified(9, '0') + '\n';
    bytes.truncate(size);
    return bytes;
}

// The size of the largest temporary file an upload keeps beside `page`
// ("/www/page.html"), -1 when there is none.
qint64 temporary_size(const ftp_test_server &server, const QString &page)
{
    // For "/www/page.html" the name is "page.html", and what is left of it is the folder "/www/",
    // its final slash included.
    const QString name = page.section(QLatin1Char('/'), -1);
    const QString folder = page.left(page.size() - name.size());
    // Starting at -1 keeps "no such file" apart from a temporary file that exists but is still
    // empty. It also keeps waits for a minimum size from ending too early.
    qint64 largest = -1;
    // The temporary names begin with a dot, so without the Hidden filter they would not be listed
    // on Unix.
    const QFileInfoList entries = QDir(server.file(folder)).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        // The dot on each side of the name keeps the page itself out, and other pages whose names
        // merely begin alike. ".page.html.x" matches, "page.html" does not.
        if (entry.fileName().startsWith(QLatin1Char('.') + name + QLatin1Char('.')))
            largest = qMax(largest, entry.size());
    }
    return largest;
}

// Tells from the server's record of received files whether the temporary file of this page was cut
// short: marked as not completed, and with fewer bytes than the page has. The first such record
// decides; with none, the answer is false, so a caller can keep asking until the server has
// written it.
bool ended_incomplete(const QList<QByteArray> &stored, const QString &page, qint64 size)
{
    const QByteArray temporary = ('.' + page.section(QLatin1Char('/'), -1) + '.').toUtf8();
    for (const QByteArray &line : stored) {
        if (line.contains(temporary) && line.contains(" completed=0 ")) {
            // The number starts seven characters after the position found, the length of "
            // bytes=", and runs to the next blank. From " bytes=65536 completed=0 " this reads
            // 65536.
            const qint64 bytes = line.mid(line.indexOf(" bytes=") + 7).split(' ').first().toLongLong();
            return bytes < size;
        }
    }
    return false;
}

// A page to upload, open for reading.
bool open_page(QBuffer &buffer, const QByteArray &content)
{
    // The content has to be set before opening, as QBuffer ignores setData() while it is open. The
    // buffer holds the bytes itself, so a temporary may be passed in.
    buffer.setData(content);
    return buffer.open(QIODevice::ReadOnly);
}

} // namespace

// Tests with a _data slot run once for each of its rows. Apart from the shared server they keep no
// state in the class: each makes its own client, buffer and spies, so a failed upload cannot
// colour the next one.
class tst_ftp_client : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void uploads_byte_for_byte_data();
    void uploads_byte_for_byte();
    void failures_data();
    void failures();
    void close_checks_login_and_directory_data();
    void close_checks_login_and_directory();
    void silent_server_ends_with_timeout_data();
    void silent_server_ends_with_timeout();
    void destroying_stops_a_transfer();
    void errors_in_french_data();
    void errors_in_french();
    void abort_stops_at_once();
    void interrupted_upload_keeps_the_old_file_data();
    void interrupted_upload_keeps_the_old_file();
    void slow_server_is_waited_for();
    void server_that_encrypted_before_must_encrypt_again();
    void refused_rename_leaves_a_whole_page_data();
    void refused_rename_leaves_a_whole_page();
    void refused_return_says_where_both_pages_are();
    void page_written_in_place_and_cut_is_said();
    void encrypted_login_is_told_before_a_failure();
    void server_is_known_however_typed_data();
    void server_is_known_however_typed();
    void frozen_server_is_said_within_the_limit_data();
    void frozen_server_is_said_within_the_limit();

private:
    // Started once and used by the tests that need a well-behaved server. Pages uploaded to it
    // stay there, so a test must not expect its folders to be empty.
    std::unique_ptr<ftp_test_server> m_server;
};

// Qt Test runs this before the others and skips them all if it fails, so they can rely on the
// server and its two directories.
void tst_ftp_client::initTestCase()
{
    m_server = std::make_unique<ftp_test_server>(user, password);
    QVERIFY2(m_server->started(), qPrintable(m_server->error()));
    QVERIFY(m_server->make_directory(QStringLiteral("/www")));
    // A blank and a # are ordinary in a directory name but special in a URL, where an unescaped #
    // ends the path. The directory exists to try just that.
    QVERIFY(m_server->make_directory(QStringLiteral("/my site #1")));
}

void tst_ftp_client::uploads_byte_for_byte_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("on_server");

    QTest::newRow("root, absolute name") << "/"
                                         << "/root.html"
                                         << "/root.html";
    QTest::newRow("directory, absolute name") << "/www/"
                                              << "/www/kinoshelf.html"
                                              << "/www/kinoshelf.html";
    // A plain name is taken from the current directory: "/www" without a final slash and
    // "plain.html" must end as "/www/plain.html".
    QTest::newRow("directory, plain name") << "/www"
                                           << "plain.html"
                                           << "/www/plain.html";
    QTest::newRow("blanks and # in the directory") << "/my site #1/"
                                                   << "/my site #1/page.html"
                                                   << "/my site #1/page.html";
}

void tst_ftp_client::uploads_byte_for_byte()
{
    QFETCH(QString, directory);
    QFETCH(QString, file);
    QFETCH(QString, on_server);

    const QByteArray content = binary_content();
    // Declared before the client so that it is destroyed after it: the client reads from the
    // buffer for as long as the upload runs.
    QBuffer buffer;
    QVERIFY(open_page(buffer, content));

    ftp_client client;
    // The spies are attached before anything is queued, so no signal can slip past them.
    QSignalSpy done(&client, &ftp_client::done);
    QSignalSpy progress(&client, &ftp_client::dataTransferProgress);
    client.connectToHost(QStringLiteral("127.0.0.1"), m_server->port());
    client.login(user, password);
    client.cd(directory);
    client.put(&buffer, file);
    client.close();
    // Callers can connect their slots or queue more steps after these calls, since nothing has
    // happened yet at this point.
    QCOMPARE(done.count(), 0); // nothing runs before the event loop does

    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, end_limit_ms);
    // The flag carried by done is true for an error. Success means false here together with an
    // empty error text.
    QCOMPARE(done.first().first().toBool(), false);
    QCOMPARE(client.errorString(), QString());
    // Compared on the server's disk, so a transfer that altered line ends or stopped at the
    // character 0 would show.
    QCOMPARE(file_bytes(m_server->file(on_server)), content);
    QVERIFY(!progress.isEmpty());
    // The last report gives bytes sent and bytes in all, and both must be the full size, 3020. A
    // progress bar fed from them ends full.
    QCOMPARE(progress.last().at(0).toLongLong(), qint64(content.size()));
    QCOMPARE(progress.last().at(1).toLongLong(), qint64(content.size()));
}

void tst_ftp_client::failures_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("error_start");

    // A marker rather than a port, which the test replaces with the real one. Two more markers
    // follow in the rows: 0 stands for a port where nobody listens, and -2 for the port number 0
    // itself.
    const int server = -1; // the test server's port
    QTest::newRow("wrong password") << "127.0.0.1" << server << "wrong"
                                    << "/www/"
                                    << "Login failed:\n";
    QTest::newRow("missing directory") << "127.0.0.1" << server << password << "/missing/"
                                       << "Changing directory failed:\n";
    // Sent as it stands, this directory would become two commands, and the second would create
    // /evil on the server. The client has to refuse it, and the test looks for that folder at the
    // end.
    QTest::newRow("line break in the directory") << "127.0.0.1" << server << password << "/www\r\nMKD /evil/"
                                                 << "Changing directory failed:\n";
    QTest::newRow("refused connection") << "127.0.0.1" << 0 << password << "/"
                                        << "Connecting to host failed:\n";
    QTest::newRow("port 0") << "127.0.0.1" << -2 << password << "/"
                            << "Connecting to host failed:\n";
    QTest::newRow("host with a blank") << "local host" << server << password << "/"
                                       << "Connecting to host failed:\n";
}

void tst_ftp_client::failures()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, password);
    QFETCH(QString, directory);
    QFETCH(QString, error_start);

    quint16 used_port = m_server->port();
    // Kept alive for the whole test, because the port it gives is used only once the event loop
    // runs.
    const closed_port nobody;
    if (port == 0) {
        used_port = nobody.port();
        // With 0 here the row for a refused connection would silently become the row for port 0.
        QVERIFY(used_port != 0);
    } else if (port == -2) {
        used_port = 0;
    }
    // The shared server may already hold pages from earlier tests, so the check at the end
    // compares with this list and not with an empty one.
    const QStringList before = m_server->files();

    // The upload is queued even where the login or the directory must fail: the steps after a
    // failure must be given up, and done must still come just once.
    QBuffer buffer;
    QVERIFY(open_page(buffer, "page"));
    ftp_client client;
    QSignalSpy done(&client, &ftp_client::done);
    client.connectToHost(host, used_port);
    client.login(user, password);
    client.cd(directory);
    client.put(&buffer, directory + QStringLiteral("failed.html"));
    client.close();

    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, end_limit_ms);
    QCOMPARE(done.first().first().toBool(), true);
    QVERIFY2(client.errorString().startsWith(error_start), qPrintable(client.errorString()));
    // The heading alone is not enough, a reason must follow it on the next line.
    QVERIFY(client.errorString().size() > error_start.size());
    // This is the password of the row, which hides the constant of the same name. The text is
    // shown to the user, so the password must not appear in it, not even a wrong one.
    QVERIFY(!client.errorString().contains(password));
    // Nothing was added, not even a temporary file left behind.
    QCOMPARE(m_server->files(), before);
    QVERIFY(!QFile::exists(m_server->file(QStringLiteral("/evil"))));
}

void tst_ftp_client::close_checks_login_and_directory_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("error_start");

    // An empty expected error marks the row that must succeed, and the test derives the expected
    // flag from it.
    QTest::newRow("all right") << password << "/www/" << QString();
    QTest::newRow("wrong password") << "wrong"
                                    << "/www/"
                                    << "Login failed:\n";
    QTest::newRow("missing directory") << password << "/missing/"
                                       << "Changing directory failed:\n";
}

void tst_ftp_client::close_checks_login_and_directory()
{
    QFETCH(QString, password);
    QFETCH(QString, directory);
    QFETCH(QString, error_start);

    // No upload is queued, so close() alone has to make the client connect, log in and change
    // directory, and report what went wrong.
    ftp_client client;
    QSignalSpy done(&client, &ftp_client::done);
    client.connectToHost(QStringLiteral("127.0.0.1"), m_server->port());
    client.login(user, password);
    client.cd(directory);
    client.close();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, end_limit_ms);
    // For the row without an error the flag is what decides, since every text starts with an empty
    // one and the next check cannot fail there.
    QCOMPARE(done.first().first().toBool(), !error_start.isEmpty());
    QVERIFY2(client.errorString().startsWith(error_start), qPrintable(client.errorString()));
}

void tst_ftp_client::silent_server_ends_with_timeout_data()
{
    QTest::addColumn<QByteArray>("greeting");
    QTest::addColumn<bool>("answers_login");
    QTest::addColumn<int>("connections");

    // Without a greeting, a second connection tries implicit TLS.
    QTest::newRow("no greeting") << QByteArray() << false << 2;
    // This server greets, so a second connection is not tried: the client knows that it speaks
    // plain FTP and waits for the missing answer once.
    QTest::newRow("no answer to the directory change") << QByteArray("220 ready\r\n") << true << 1;
}

void tst_ftp_client::silent_server_ends_with_timeout()
{
    QFETCH(QByteArray, greeting);
    QFETCH(bool, answers_login);
    QFETCH(int, connections);

    mute_server::replies replies;
    // Without these the server has no replies at all, and even the greeting is empty in that row.
    if (answers_login)
        replies = mute_server::login_without_tls();
    mute_server server(replies, greeting);
    QVERIFY(server.listening());

    QBuffer buffer;
    QVERIFY(open_page(buffer, "page"));
    ftp_client client;
    // Both limits are in seconds. Two keep the test short even where two connections are waited
    // for one after the other.
    client.set_limits({2, 2});
    QSignalSpy done(&client, &ftp_client::done);
    client.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    client.login(user, password);
    client.cd(QStringLiteral("/www/"));
    client.put(&buffer, QStringLiteral("/www/page.html"));
    client.close();

    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, end_limit_ms);
    QCOMPARE(done.first().first().toBool(), true);
    // The heading speaks of the time, whichever step the server fell silent at, and not of the
    // connection or the directory.
    QVERIFY2(client.errorString().startsWith(QStringLiteral("The server did not answer in time:\n")),
             qPrintable(client.errorString()));
    QCOMPARE(server.connections(), connections);
    if (answers_login) {
        // TLS was asked for before the password was sent.
        const QList<QByteArray> lines = server.lines();
        // Guards the reading of the first line below, and asks for at least the TLS request and
        // one line of the login.
        QVERIFY(lines.size() >= 2);
        QVERIFY2(lines.first().startsWith("AUTH "), lines.first().constData());
        // Position 0 belongs to AUTH and a missing line gives -1, so a result above 0 proves both
        // that the password was sent and that it came later.
        QVERIFY(lines.indexOf("PASS " + password.toUtf8()) > 0);
    }
}

void tst_ftp_client::destroying_stops_a_transfer()
{
    // Accepts connections and never says a word, so the client is certain to be waiting when it is
    // destroyed.
    mute_server server;
    QVERIFY(server.listening());
    QBuffer buffer;
    QVERIFY(open_page(buffer, "page"));
    // Held by pointer so that the test can destroy it in the middle of its work.
    auto client = std::make_unique<ftp_client>();
    QSignalSpy done(client.get(), &ftp_client::done);
    client->connectToHost(QStringLiteral("127.0.0.1"), server.port());
    client->login(user, password);
    client->put(&buffer, QStringLiteral("page.html"));
    // Waiting for the connection makes sure that there is something to stop; otherwise the client
    // could be destroyed before it had begun.
    QTRY_COMPARE_WITH_TIMEOUT(server.connections(), 1, end_limit_ms);

    client.reset(); // with the default limits the wait would last 30 s
    // A client that is being destroyed does not report an end: whoever listens to done must not be
    // called for it any more. The spy keeps its count after the client has gone.
    QCOMPARE(done.count(), 0);
    // The server sees its connection closed, so no transfer went on in the background.
    QTRY_VERIFY_WITH_TIMEOUT(server.all_closed(), end_limit_ms);
}

void tst_ftp_client::errors_in_french_data()
{
    // The markers are not those of failures_data: there -2 is the port number 0, here it is a
    // server that never answers.
    QTest::addColumn<int>("port"); // -1: the test server, 0: nobody, -2: a silent server
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("error");

    QTest::newRow("wrong password") << -1 << "wrong"
                                    << "/www/"
                                    << QStringLiteral(u"L'identification a échoué :\n"
                                                      u"Le serveur a refusé l'identifiant ou le mot de passe.");
    QTest::newRow("missing directory") << -1 << password << "/missing/"
                                       << QStringLiteral(u"Le changement de dossier a échoué :\n"
                                                         u"Le dossier n'existe pas sur le serveur, ou son accès "
                                                         u"est refusé.");
    QTest::newRow("refused connection") << 0 << password << "/"
                                        << QStringLiteral(u"La connexion à l'hôte a échoué :\n"
                                                          u"Le serveur est injoignable ou a refusé la connexion.");
    QTest::newRow("silent server") << -2 << password << "/"
                                   << QStringLiteral(u"Le serveur n'a pas répondu à temps :\n"
                                                     u"Le serveur est resté muet trop longtemps.");
}

void tst_ftp_client::errors_in_french()
{
    QFETCH(int, port);
    QFETCH(QString, password);
    QFETCH(QString, directory);
    QFETCH(QString, error);

    QTranslator french;
    QVERIFY(french.load(QStringLiteral(KINO_BINARY_DIR "/lang/Kinoshelf_fr.qm")));
    QVERIFY(QCoreApplication::installTranslator(&french));
    // Removes the translator on every way out, a failed check included. Later tests compare
    // English texts and would otherwise meet French ones. Declared after the translator, it runs
    // before that is destroyed.
    const auto remove = qScopeGuard([&french] { QCoreApplication::removeTranslator(&french); });

    // The silent server and the unused port are made for every row, and the row's marker picks one
    // of them or the shared server.
    mute_server silent;
    QVERIFY(silent.listening());
    const closed_port nobody;
    quint16 used_port = m_server->port();
    if (port == 0)
        used_port = nobody.port();
    else if (port == -2)
        used_port = silent.port();

    QBuffer buffer;
    QVERIFY(open_page(buffer, "page"));
    ftp_client client;
    // Above the test server's 3 s pause after a wrong password.
    client.set_limits({5, 5});
    QSignalSpy done(&client, &ftp_client::done);
    client.connectToHost(QStringLiteral("127.0.0.1"), used_port);
    client.login(user, password);
    client.cd(directory);
    client.put(&buffer, QStringLiteral("page.html"));
    client.close();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, end_limit_ms);
    // The whole text is compared, not only its start, so no English words from the server or from
    // the transfer library may be mixed in.
    QCOMPARE(client.errorString(), error);
}

void tst_ftp_client::abort_stops_at_once()
{
    // Answers the login, then never the directory change.
    mute_server server(mute_server::login_without_tls(), "220 ready\r\n");
    QVERIFY(server.listening());
    QBuffer buffer;
    QVERIFY(open_page(buffer, "page"));
    ftp_client client;
    // Longer than any wait below: only the abort can end it.
    client.set_limits({600, 600});
    QSignalSpy done(&client, &ftp_client::done);
    QSignalSpy unencrypted(&client, &ftp_client::connection_unencrypted);
    client.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    client.login(user, password);
    client.put(&buffer, QStringLiteral("/www/page.html"));
    client.close();
    // Either sign will do to show that the client has got beyond its first commands: the switch to
    // binary mode, or five lines received. Aborting earlier would test a connection or a login cut
    // short instead.
    QTRY_VERIFY_WITH_TIMEOUT(server.lines().contains("TYPE I") || server.lines().size() >= 5, end_limit_ms);
    // The server refuses TLS and this client has no earlier encrypted login to go by, so it logs
    // in without encryption and says so, once.
    QCOMPARE(unencrypted.count(), 1);

    client.abort();
    // An abort ends like a failure, with done and its error flag, so a caller has one place to
    // learn of the end. Only the text tells it apart.
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, end_limit_ms);
    QCOMPARE(done.first().first().toBool(), true);
    QCOMPARE(client.errorString(), QStringLiteral("The upload was cancelled."));
    QTRY_VERIFY_WITH_TIMEOUT(server.all_closed(), end_limit_ms);
    // The client must not take the abort for a broken connection and connect again.
    QCOMPARE(server.connections(), 1);
}

void tst_ftp_client::interrupted_upload_keeps_the_old_file_data()
{
    // Both rows break the transfer at the same point, once from the client's side and once from
    // the server's.
    QTest::addColumn<bool>("kill_server");
    QTest::newRow("cancelled") << false;
    QTest::newRow("server killed") << true;
}

void tst_ftp_client::interrupted_upload_keeps_the_old_file()
{
    QFETCH(bool, kill_server);
    // Takes about 32 KB a second: the file cannot be through when the
    // transfer is cut.
    ftp_test_server server(user, password, {QStringLiteral("127.0.0.1"), 32 * 1024});
    QVERIFY2(server.started(), qPrintable(server.error()));
    QVERIFY(server.make_directory(QStringLiteral("/www")));
    const QString page = QStringLiteral("/www/page.html");
    const QByteArray old_page("<html>the page of an earlier upload</html>\n");
    QVERIFY(write_file_bytes(server.file(page), old_page));

    // At 32 KB a second, 1,500,000 bytes take about 45 seconds, while the 64 KB waited for below
    // are there after about two. That leaves ample time to cut the transfer.
    const QByteArray content = numbered_content(1500 * 1000);
    QBuffer buffer;
    QVERIFY(open_page(buffer, content));
    ftp_client client;
    QSignalSpy done(&client, &ftp_client::done);
    client.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    client.login(user, password);
    client.put(&buffer, page);
    client.close();
    // Measured on the server's disk, so the new page is known to be partly written and not just
    // queued in the client.
    QTRY_VERIFY_WITH_TIMEOUT(temporary_size(server, page) >= 64 * 1024, end_limit_ms);
    // While the new page comes in under its temporary name, visitors still get the old one.
    QCOMPARE(file_bytes(server.file(page)), old_page);

    if (kill_server) {
        // With the server gone the client can neither finish nor clean up, so a partial file may
        // remain there. After an abort the server still answers, and the other branch expects the
        // temporary file to be deleted.
        server.kill();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, end_limit_ms);
        QVERIFY2(client.errorString().startsWith(QStringLiteral("Uploading file failed:\n")),
                 qPrintable(client.errorString()));
        // What it had got stays under the other name.
        QVERIFY(temporary_size(server, page) < content.size());
    } else {
        client.abort();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, end_limit_ms);
        QCOMPARE(client.errorString(), QStringLiteral("The upload was cancelled."));
        // The transfer was reset, not ended: the server saw it cut short,
        // and no byte still queued reached it afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(ended_incomplete(server.stored(), page, content.size()), end_limit_ms);
        // The page is the only file left, so the client removed its temporary file after the
        // abort.
        QCOMPARE(server.files(), QStringList {page});
    }
    // Common to both rows: an error is reported, and the old page is still whole.
    QCOMPARE(done.first().first().toBool(), true);
    QCOMPARE(file_bytes(server.file(page)), old_page);
}

void tst_ftp_client::slow_server_is_waited_for()
{
    // Longer in all than the limit, but never that long without taking data.
    ftp_test_server server(user, password, {QStringLiteral("127.0.0.1"), 64 * 1024});
    QVERIFY2(server.started(), qPrintable(server.error()));
    QVERIFY(server.make_directory(QStringLiteral("/www")));
    const QString page = QStringLiteral("/www/page.html");
    QVERIFY(write_file_bytes(server.file(page), "<html>old</html>\n"));

    // At 64 KB a second, 400,000 bytes take about six seconds, twice the limit of three set below.
    // A limit on the whole transfer would end it, a limit on silence does not.
    const QByteArray content = numbered_content(400 * 1000);
    QBuffer buffer;
    QVERIFY(open_page(buffer, content));
    ftp_client client;
    client.set_limits({3, 3});
    QSignalSpy done(&client, &ftp_client::done);
    QSignalSpy progress(&client, &ftp_client::dataTransferProgress);
    client.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    client.login(user, password);
    client.put(&buffer, page);
    client.close();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, end_limit_ms);
    QCOMPARE(client.errorString(), QString());
    QCOMPARE(done.first().first().toBool(), false);
    QCOMPARE(file_bytes(server.file(page)), content);
    // The temporary file has taken the name of the page, and nothing else is left beside it.
    QCOMPARE(server.files(), QStringList {page});
    QVERIFY(progress.size() > 2); // the bar moved with the server
}

void tst_ftp_client::server_that_encrypted_before_must_encrypt_again()
{
    // Answers the request for TLS with a refusal and would accept a plain login. To the client
    // this looks the same as another server put in place of its own.
    mute_server server(mute_server::login_without_tls(), "220 ready\r\n");
    QVERIFY(server.listening());
    QBuffer buffer;
    QVERIFY(open_page(buffer, "page"));
    ftp_client client;
    ftp_security security;
    // Must be set before set_security(), which passes the structure to the client, and that before
    // the connection is queued.
    security.encrypted_before = true; // its certificate verified, nothing pinned
    client.set_security(security);
    QSignalSpy done(&client, &ftp_client::done);
    QSignalSpy unencrypted(&client, &ftp_client::connection_unencrypted);
    client.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    client.login(user, password);
    client.put(&buffer, QStringLiteral("page.html"));
    client.close();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, end_limit_ms);
    QCOMPARE(client.errorString(),
             QStringLiteral("Connecting to host failed:\nThis server encrypted the connection before and now refuses "
                            "to. It may not be your server: the password was not sent."));
    // The signal belongs to a login that goes ahead without encryption, as in the abort test. Here
    // the client stops before it, so it must stay silent.
    QCOMPARE(unencrypted.count(), 0);
    const QList<QByteArray> lines = server.lines();
    // The client did ask for TLS, so the refusal came from the server. The loop below then looks
    // at every line received: neither the user name nor the password may be among them.
    QVERIFY(!lines.isEmpty() && lines.first().startsWith("AUTH "));
    for (const QByteArray &line : lines)
        QVERIFY2(!line.startsWith("USER") && !line.startsWith("PASS"), line.constData());
}

void tst_ftp_client::refused_rename_leaves_a_whole_page_data()
{
    using renaming = ftp_test_server::options::renaming;
    // The enum travels through the table as an int, and the test turns it back.
    QTest::addColumn<int>("rename");
    QTest::addColumn<bool>("new_page"); // the server ends with the new page, else the old one
    QTest::addColumn<QString>("error");

    const QString refused = QStringLiteral("The server does not let files be renamed, so the new page cannot take "
                                           "the place of the old one in one step.\nThe server still holds the old "
                                           "page, unchanged.");
    QTest::newRow("RNFR unknown") << int(renaming::unknown_command) << false << refused;
    QTest::newRow("renaming not permitted") << int(renaming::not_permitted) << false << refused;
    // Here the server accepts renaming but not onto a name in use. The client can still succeed by
    // moving the old page aside first, so no error is expected.
    QTest::newRow("no renaming over a file") << int(renaming::not_over_a_file) << true << QString();
}

// A server that lets the old page be renamed aside but then refuses both
// pages their name: the message names where each of them was left, and
// both are there, whole.
void tst_ftp_client::refused_return_says_where_both_pages_are()
{
    ftp_test_server::options with;
    // The old page can leave its name, but nothing can take that name afterwards. Both the new
    // page and the attempt to put the old one back are refused.
    with.rename = ftp_test_server::options::renaming::never_to_page;
    ftp_test_server server(user, password, with);
    QVERIFY2(server.started(), qPrintable(server.error()));
    QVERIFY(server.make_directory(QStringLiteral("/www")));
    const QByteArray old_page("<html>the page of an earlier upload</html>\n");
    QVERIFY(write_file_bytes(server.file(QStringLiteral("/www/page.html")), old_page));

    const QByteArray content = binary_content();
    QBuffer buffer;
    QVERIFY(open_page(buffer, content));
    ftp_client client;
    QSignalSpy done(&client, &ftp_client::done);
    client.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    client.login(user, password);
    client.put(&buffer, QStringLiteral("/www/page.html"));
    client.close();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, end_limit_ms);
    QCOMPARE(done.first().first().toBool(), true);

    const QStringList files = server.files();
    // Two files and no more: the page's own name is free, and neither version was lost or stored
    // twice.
    QCOMPARE(files.size(), 2);
    // The exact names are the client's choice, so they are looked up by their endings, and the
    // message is then checked against what was found.
    const QString old_name = files.filter(QStringLiteral(".old")).value(0);
    const QString new_name = files.filter(QStringLiteral(".part")).value(0);
    QVERIFY2(!old_name.isEmpty() && !new_name.isEmpty(), qPrintable(files.join(QLatin1Char(' '))));
    QCOMPARE(file_bytes(server.file(old_name)), old_page);
    QCOMPARE(file_bytes(server.file(new_name)), content);
    // The user needs both names to put things right by hand. They are given with their folder, as
    // the server lists them.
    QVERIFY2(client.errorString().endsWith(
                 QStringLiteral("The server holds no page under its name now: the old page is kept on it as %1, and "
                                "the new one as %2.")
                     .arg(old_name, new_name)),
             qPrintable(client.errorString()));
}

// Whatever the server refuses, it ends with one whole page, the old or the
// new one, and says which; the page is never removed before the new one is
// in its place.
void tst_ftp_client::refused_rename_leaves_a_whole_page()
{
    QFETCH(int, rename);
    QFETCH(bool, new_page);
    QFETCH(QString, error);

    ftp_test_server::options with;
    // Turns the number from the table back into the server's behaviour.
    with.rename = ftp_test_server::options::renaming(rename);
    ftp_test_server server(user, password, with);
    QVERIFY2(server.started(), qPrintable(server.error()));
    QVERIFY(server.make_directory(QStringLiteral("/www")));
    const QString page = QStringLiteral("/www/page.html");
    const QByteArray old_page("<html>the page of an earlier upload</html>\n");
    QVERIFY(write_file_bytes(server.file(page), old_page));

    const QByteArray content = binary_content();
    QBuffer buffer;
    QVERIFY(open_page(buffer, content));
    ftp_client client;
    QSignalSpy done(&client, &ftp_client::done);
    client.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    client.login(user, password);
    // The directory and the plain name are given apart, so the client has to build the full path
    // itself for the commands checked below.
    client.cd(QStringLiteral("/www/"));
    client.put(&buffer, QStringLiteral("page.html"));
    client.close();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, end_limit_ms);

    // Whatever happened in between, no temporary file and no old copy set aside is left.
    QCOMPARE(server.files(), QStringList {page});
    QCOMPARE(file_bytes(server.file(page)), new_page ? content : old_page);
    QCOMPARE(done.first().first().toBool(), !new_page);
    // An empty expected text matches any ending. In the row that succeeds, the flag checked just
    // above is what counts.
    QVERIFY2(client.errorString().endsWith(error), qPrintable(client.errorString()));
    // The page itself was never removed, nor written in place.
    const QList<QByteArray> commands = server.commands();
    for (const QByteArray &command : commands) {
        // Deleting files set aside is allowed, as their names do not end in "/page.html". A DELE
        // of the page itself would leave a moment with no page at all.
        QVERIFY2(!(command.startsWith("DELE") && command.endsWith("/page.html")), command.constData());
        // Temporary names start with a dot, so only an upload straight onto the page is caught
        // here.
        QVERIFY2(!command.startsWith("STOR page.html"), command.constData());
    }
    if (new_page) {
        // Set aside first, then the new one in, then the old one gone.
        const qsizetype aside = commands.indexOf("RNFR /www/page.html");
        // The client renames by full path although it was given a plain name. A missing command
        // gives -1, and the list of commands is then printed.
        QVERIFY2(aside >= 0, commands.join('|').constData());
        // The page gets its name back only after the old one has left it. A missing RNTO gives -1
        // and fails as well.
        QVERIFY(commands.indexOf("RNTO /www/page.html") > aside);
    }
}

// Written in place, as the user allowed for a server that cannot rename, a
// page cut short is said for what it is: no whole page on the server.
void tst_ftp_client::page_written_in_place_and_cut_is_said()
{
    ftp_test_server::options with;
    with.read_limit = 32 * 1024;
    // Renaming is unknown to this server, the case for which writing in place is meant.
    with.rename = ftp_test_server::options::renaming::unknown_command;
    ftp_test_server server(user, password, with);
    QVERIFY2(server.started(), qPrintable(server.error()));
    QVERIFY(server.make_directory(QStringLiteral("/www")));
    const QString page = QStringLiteral("/www/page.html");
    QVERIFY(write_file_bytes(server.file(page), "<html>old</html>\n"));

    const QByteArray content = numbered_content(1500 * 1000);
    QBuffer buffer;
    QVERIFY(open_page(buffer, content));
    ftp_client client;
    QSignalSpy done(&client, &ftp_client::done);
    client.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    client.login(user, password);
    // This mode writes straight onto the page's name, so the old page is lost as soon as the
    // transfer begins.
    client.put(&buffer, page, ftp_put_mode::in_place);
    client.close();
    // Looks at the page itself, as there is no temporary file in this mode. The old page had 17
    // bytes, so 64 KB can only come from the new one.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(server.file(page)).size() >= 64 * 1024, end_limit_ms);
    server.kill();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, end_limit_ms);
    QCOMPARE(done.first().first().toBool(), true);
    // The text must not claim that the old page is still there, as it would after an upload
    // through a temporary file.
    QVERIFY2(client.errorString().endsWith(QStringLiteral("The server holds no whole page now: the page written in "
                                                          "place of the old one was cut short. Upload again.")),
             qPrintable(client.errorString()));
    // Confirms that the message is true: what lies on the server is only a part of the page.
    QVERIFY(QFileInfo(server.file(page)).size() < content.size());
}

// Told as the login goes out, so the server is remembered even when the
// upload fails after it.
void tst_ftp_client::encrypted_login_is_told_before_a_failure()
{
    tls_ftp_test_server server;
    QVERIFY2(server.started(), qPrintable(server.error()));
    QBuffer buffer;
    QVERIFY(open_page(buffer, "page"));
    ftp_client client;
    ftp_security security;
    // The server's own key is pinned, so the client accepts it and the login goes ahead encrypted.
    security.trusted_key = server.key_pin().toLatin1();
    client.set_security(security);
    QList<ftp_encrypted_login> logins;
    // Collected by a lambda, as the test reads the fields of the structure itself afterwards.
    connect(&client, &ftp_client::login_encrypted, this,
            [&logins](const ftp_encrypted_login &login) { logins << login; });
    QSignalSpy done(&client, &ftp_client::done);
    // Connecting by name and not by address lets the test see that the client reports both.
    client.connectToHost(QStringLiteral("localhost"), server.port());
    client.login(tls_ftp_test_server::user(), QStringLiteral("guest"));
    // A directory that is missing makes the upload fail right after the login has succeeded.
    client.cd(server.file(QStringLiteral("/missing/")));
    client.put(&buffer, QStringLiteral("page.html"));
    client.close();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, end_limit_ms);
    QVERIFY2(client.errorString().startsWith(QStringLiteral("Changing directory failed:\n")),
             qPrintable(client.errorString()));
    // Told once, although the upload failed later on.
    QCOMPARE(logins.size(), 1);
    const QString name = QStringLiteral("localhost:%1").arg(server.port());
    const QString address = QStringLiteral("127.0.0.1:%1").arg(server.port());
    // The name as typed comes first, with its port. The address it led to must be in the list too,
    // so the server is known again when the address is typed instead.
    QCOMPARE(logins.first().names.value(0), name);
    QVERIFY2(logins.first().names.contains(address), qPrintable(logins.first().names.join(QLatin1Char(' '))));
    QCOMPARE(logins.first().key_pin, server.key_pin().toLatin1());
    // The server was reached by asking for TLS on a plain connection, not by a connection
    // encrypted from its first byte.
    QVERIFY(!logins.first().implicit_tls);
}

void tst_ftp_client::server_is_known_however_typed_data()
{
    // What the user may type, and the single form it must lead to: lower case, no blanks around
    // it, no final dot, and the port after a colon.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");

    QTest::newRow("plain name") << "ftp.example.org"
                                << "ftp.example.org:21";
    QTest::newRow("capitals and a final dot") << "FTP.Example.ORG."
                                              << "ftp.example.org:21";
    QTest::newRow("blanks around") << " ftp.example.org "
                                   << "ftp.example.org:21";
    QTest::newRow("IPv4") << "127.0.0.1"
                          << "127.0.0.1:21";
    // An IPv6 address is full of colons, so the brackets are what separates it from the port.
    QTest::newRow("IPv6 bare") << "::1"
                               << "[::1]:21";
    QTest::newRow("IPv6 in brackets") << "[::1]"
                                      << "[::1]:21";
    QTest::newRow("IPv6 as earlier versions kept it") << "[[::1]]"
                                                      << "[::1]:21";
    // The long and the short spelling are the same address, so comparing the typed texts would not
    // be enough.
    QTest::newRow("IPv6 written long") << "0:0:0:0:0:0:0:1"
                                       << "[::1]:21";
    QTest::newRow("IPv6 in capitals") << "[FE80::A]"
                                      << "[fe80::a]:21";
}

// Trust is looked up by these names: one server, one name.
void tst_ftp_client::server_is_known_however_typed()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QCOMPARE(ftp_server_name(typed, 21), name);

    ftp_security security;
    // The name is placed in the entry's list of names while its first field says something else,
    // so a match has to come from that list.
    security.known = {{QStringLiteral("elsewhere:21"), QByteArray(), false, {name}}};
    QVERIFY(security.for_names({ftp_server_name(typed, 21)}).requires_tls());
    // The opposite case: a server that is in no entry is not held to TLS.
    QVERIFY(!security.for_names({QStringLiteral("other:21")}).requires_tls());
}

void tst_ftp_client::frozen_server_is_said_within_the_limit_data()
{
    QTest::addColumn<bool>("from_the_start");
    QTest::newRow("frozen during the transfer") << false;
    QTest::newRow("frozen from the start") << true;
}

// The user hears of a server that hangs within the limit and a few seconds:
// no later connection to it, and no try at another protocol, waits for it
// once more.
void tst_ftp_client::frozen_server_is_said_within_the_limit()
{
    QFETCH(bool, from_the_start);
    constexpr int limit_seconds = 6;
    // Eleven seconds, the limit of six and five to spare. Waiting for the server a second time
    // would take at least twelve and so fail.
    constexpr qint64 said_within_ms = (limit_seconds + 5) * 1000;
    ftp_test_server server(user, password, {QStringLiteral("127.0.0.1"), 32 * 1024});
    QVERIFY2(server.started(), qPrintable(server.error()));
    QVERIFY(server.make_directory(QStringLiteral("/www")));
    const QString page = QStringLiteral("/www/page.html");
    const QByteArray old_page("<html>the page of an earlier upload</html>\n");
    QVERIFY(write_file_bytes(server.file(page), old_page));

    QBuffer buffer;
    QVERIFY(open_page(buffer, numbered_content(1500 * 1000)));
    ftp_client client;
    client.set_limits({limit_seconds, limit_seconds});
    QSignalSpy done(&client, &ftp_client::done);
    // The limit counts from the server's last sign of life: the last bytes
    // it took (the system may still take some once it hangs) or its freeze.
    QElapsedTimer since_frozen;
    // The timer is valid only after it has been started at the freeze, so progress made before
    // that is ignored. Bytes still taken afterwards restart it.
    connect(&client, &ftp_client::dataTransferProgress, this, [&since_frozen] {
        if (since_frozen.isValid())
            since_frozen.restart();
    });
    if (from_the_start) {
        // Frozen before the client connects, so not even a greeting comes. This is the case in
        // which the client might go on to try another protocol.
        QVERIFY(server.freeze());
        since_frozen.start();
    }
    client.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    client.login(user, password);
    client.put(&buffer, page);
    client.close();
    if (!from_the_start) {
        // Some of the page must have arrived first, so that the freeze falls in the middle of the
        // transfer and not in the login.
        QTRY_VERIFY_WITH_TIMEOUT(temporary_size(server, page) >= 64 * 1024, end_limit_ms);
        QVERIFY(server.freeze());
        since_frozen.start();
    }
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, end_limit_ms);
    // Read right after the wait and before the other checks, so that their time is not counted.
    const qint64 said_after = since_frozen.elapsed();
    qInfo("said %lld ms after the server's last sign of life, limit %d s", said_after, limit_seconds);
    QVERIFY2(said_after < said_within_ms, qPrintable(QString::number(said_after)));
    QVERIFY2(client.errorString().startsWith(QStringLiteral("The server did not answer in time:\n")),
             qPrintable(client.errorString()));
    // Read straight from the disk, which works while the server hangs. The new page never took the
    // old one's place.
    QCOMPARE(file_bytes(server.file(page)), old_page);
}

// No windows are opened here, so a QCoreApplication is enough and the tests run without a display.
QTEST_GUILESS_MAIN(tst_ftp_client)
#include "tst_ftp_client.moc"
