// The program started with its options, as a scheduled task starts it: the
// real executable, copied into a temporary program folder so that it finds
// its settings and database there, run with no display at all. What it
// writes is compared with what the window's menu writes on the same
// catalogue.

#include "app/core/command_line.h"
#include "catalogue_fixture.h"
#include "common/constants.h"
#include "config/password_scrambling.h"
#include "export/ftp_known_servers.h"
#include "file_bytes.h"
#include "ftp_test_server.h"
#include "modal_answers.h"
#include "old_database.h"
#include "test_folder.h"
#include "tls_ftp_test_server.h"
#include "ui/main_window.h"
#include "write_lock_holder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include <QMap>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

// An upper bound for each wait, not a delay: the waits return as soon as the process or the upload
// ends.
constexpr int end_limit_ms = 60000;
// The text has 15 characters and the header 16 bytes, the last one zero. The explicit length keeps
// that zero, which a plain conversion from the literal would drop.
const QByteArray sqlite_header("SQLite format 3", 16);

// Every way a lent cell is written, and titles the two formats treat
// specially.
QVector<fixture_title> catalogue()
{
    // The first title holds the characters that mean something in HTML or CSV: an ampersand, a
    // semicolon, angle brackets and quotes. The others cover a combo lent whole, a combo whose two
    // discs are with different people, single discs, and borrowers with accents.
    return {
        {QStringLiteral("Tom & Jerry; <\"Best of\">"), kino::type_dvd, {}},
        {QStringLiteral("Heat"), kino::type_combo, {{kino::type_combo, "Anne"}}},
        {QStringLiteral("Matrix (The)"), kino::type_combo, {{kino::type_dvd, "Anne"}, {kino::type_bluray, "Bruno"}}},
        {QStringLiteral("Blade Runner"), kino::type_bluray, {{kino::type_bluray, QStringLiteral("Zoé")}}},
        {QStringLiteral("Dune"), kino::type_combo_digital, {{kino::type_bluray, QStringLiteral("Léa")}}},
        {QStringLiteral("Amélie"), kino::type_dvd, {{kino::type_dvd, "Paul"}}},
    };
}

// What one run of the program gave. The defaults describe a program that did not end, so a result
// that was never filled in cannot pass for a success.
struct program_run
{
    bool finished = false;
    // Differs from the codes 0, 1 and 2 that the tests expect, and run() also sets it after a
    // crash.
    int exit_code = -1;
    QString out;
    QString err;
};

// The folder's files, hidden ones included: a journal, a backup or a file
// set aside would show here.
QStringList files_in(const QString &folder)
{
    // Sorted by name, so two listings can be compared directly. Subfolders are not entered, which
    // is why some tests list "/lang" or "/real" separately.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Every file under the folder with its bytes; links as links.
QMap<QString, QByteArray> bytes_under(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // Subfolders are walked as well, and the keys are paths relative to the folder, so maps taken
    // before and after a run can be compared as a whole.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // Recording where a link points, rather than what it leads to, makes a link that was
        // replaced by a regular file show up as a difference.
        files.insert(QDir(folder).relativeFilePath(path),
                     info.isSymLink() ? "link to " + info.symLinkTarget().toUtf8() : file_bytes(path));
    }
    return files;
}

// Reads a FIFO, or the first connection to a listening socket, on a thread
// of its own while the program writes, until the writer closes it or, once
// told to stop, nothing more comes: a program that never opens it cannot
// hold the test.
class stream_reader
{
public:
    // `fd` does not block; `listening`: a socket to accept from first.
    stream_reader(int fd, bool listening)
        : m_thread([this, fd, listening] { run(fd, listening); })
    { }
    // Ends the thread through bytes(), because destroying a std::thread that is still joinable
    // terminates the process.
    ~stream_reader() { bytes(); }
    // Asks the thread to stop, waits for it and returns what it read. After the join nothing else
    // touches m_bytes, so no lock is needed. A second call, such as the one from the destructor,
    // finds nothing to join and returns the same bytes.
    QByteArray bytes()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_bytes;
    }

private:
    void run(int fd, bool listening)
    {
        // The descriptor to read from: the FIFO itself from the start, or -1 until a connection
        // has been accepted.
        int data = listening ? -1 : fd;
        for (;;) {
            pollfd watched {listening && data < 0 ? fd : data, POLLIN, 0};
            // The 50 ms limit sets how long a stop request can go unnoticed while nothing arrives.
            const int ready = ::poll(&watched, 1, 50);
            if (ready <= 0) {
                // Looking at the stop flag here, when the poll found nothing, means that bytes
                // already waiting are still read after bytes() has asked for the end.
                if (m_stop)
                    break;
                continue;
            }
            if (listening && data < 0) {
                // If accepting fails, data stays negative and the next turn waits on the listening
                // socket again.
                data = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
                continue;
            }
            char buffer[65536];
            // A result of 0 from a connection is its end. From a FIFO it is the end only together
            // with the hang-up flag of the poll above. Errors fall through to the stop check.
            const ssize_t got = ::read(data, buffer, sizeof(buffer));
            if (got > 0) {
                m_bytes.append(buffer, got);
                continue;
            }
            // A FIFO no writer opened yet reads as empty without hanging up.
            if (got == 0 && (listening || (watched.revents & POLLHUP)))
                break;
            if (m_stop)
                break;
        }
        // Closes just the connection accepted here. The descriptor handed to the constructor still
        // belongs to the caller, which closes it after this thread has ended.
        if (data >= 0 && data != fd)
            ::close(data);
    }

    QByteArray m_bytes;
    std::atomic<bool> m_stop {false};
    // Declared last on purpose: members are constructed in this order, and the thread starts using
    // m_bytes and m_stop as soon as it is constructed.
    std::thread m_thread;
};

} // namespace

// Each data row gets its own program folder from init() and loses it in cleanup(). Most tests fill
// that folder, note its state, start the copied executable with run(), then check the exit code,
// the messages and what changed on disk. Exit code 0 is success, 1 a failure at work and 2 wrong
// options. Where a window is the reference, it is a MainWindow built inside the test process.
class tst_command_line : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void options_choose_no_window_data();
    void options_choose_no_window();
    void export_matches_menu_data();
    void export_matches_menu();
    void unreadable_database_is_an_error_data();
    void unreadable_database_is_an_error();
    void unwritable_target_is_an_error_data();
    void unwritable_target_is_an_error();
    void program_files_are_never_replaced_data();
    void program_files_are_never_replaced();
    void link_device_and_fifo_are_written_into_data();
    void link_device_and_fifo_are_written_into();
    void dash_writes_to_standard_output_data();
    void dash_writes_to_standard_output();
    void file_size_limit_is_said_like_a_full_disk_data();
    void file_size_limit_is_said_like_a_full_disk();
    void wrong_usage_data();
    void wrong_usage();
    void help_lists_options_data();
    void help_lists_options();
    void upload_sends_page_data();
    void upload_sends_page();
    void unknown_certificate_is_trusted_only_from_window();
    void server_that_does_not_rename_data();
    void server_that_does_not_rename();
    void loans_printed_without_display_data();
    void loans_printed_without_display();

private:
    // Runs the copied executable in the program folder with no display.
    program_run run(const QStringList &arguments) const;
    void use_language(const QString &language);
    // The menu's export of the catalogue into `target`, from a window that
    // is closed again afterwards.
    void export_from_menu(const char *action_name, const QString &target, const QString &language);
    QString upload_from_window(QMessageBox::StandardButton answer);
    // The program folder's files with a backup, a snapshot and the help page
    // beside the catalogue, and the bytes of each.
    QMap<QString, QByteArray> fill_program_folder();
    // What an export to a plain new file holds.
    QByteArray plain_export(const QString &option);

    std::unique_ptr<test_folder> m_folder;
    // Stays null in the rows that do not call use_language() with French. It serves the windows
    // built in this process; the executable finds its own translation in the "/lang" folder that
    // init() fills.
    std::unique_ptr<QTranslator> m_translator;
};

void tst_command_line::initTestCase()
{
    // Keeps file dialogs as Qt widgets inside this process, where the queued answers can reach
    // them, instead of handing them to the desktop.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void tst_command_line::init()
{
    m_folder = std::make_unique<test_folder>();
    const QString program = m_folder->file(QStringLiteral("/kinoshelf"));
    QVERIFY(QFile::copy(QStringLiteral(KINO_BINARY_DIR "/kinoshelf"), program));
    // The owner may also write, so in the row that exports onto the executable it is not the file
    // mode that stops the export.
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Beside the program because the French rows need the translation there. The folder and the
    // file in it also serve as export targets that must be refused.
    QVERIFY(QDir().mkpath(m_folder->file(QStringLiteral("/lang"))));
    QVERIFY(QFile::copy(QStringLiteral(KINO_BINARY_DIR "/lang/Kinoshelf_fr.qm"),
                        m_folder->file(QStringLiteral("/lang/Kinoshelf_fr.qm"))));
    // English is the starting language; the rows that need another write it over this one.
    m_folder->write_settings({{kino::key_version, kino::app_version}, {kino::key_lang, kino::lang_en}});
}

// Runs after failed rows too, so the French texts and the folder of one row do not reach the next.
// The translator is taken out of the application before it is destroyed.
void tst_command_line::cleanup()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
    m_folder.reset();
}

program_run tst_command_line::run(const QStringList &arguments) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No platform plugin chosen and no display to reach: a program that
    // built a window now would stop at once.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(environment);
    // File names given without a folder therefore land in the program folder, which several tests
    // rely on.
    process.setWorkingDirectory(m_folder->path());
    process.start(m_folder->file(QStringLiteral("/kinoshelf")), arguments);
    program_run result;
    // Also false when the program could not be started at all. Callers check `finished` before the
    // exit code, since the code says nothing useful about a program that had to be killed.
    result.finished = process.waitForFinished(end_limit_ms);
    if (!result.finished)
        process.kill();
    // A program ended by a signal gives -1, so a crash cannot be mistaken for one of the expected
    // failures.
    result.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Sets the language on both sides of a comparison: in the settings for the executable, and through
// an installed translator for the windows of this process.
void tst_command_line::use_language(const QString &language)
{
    m_folder->write_settings({{kino::key_lang, language}});
    // English needs no translator, and one that is already installed is kept rather than installed
    // again.
    if (language != kino::lang_fr || m_translator)
        return;
    m_translator = std::make_unique<QTranslator>();
    QVERIFY(m_translator->load(QStringLiteral("Kinoshelf_fr"), QStringLiteral(KINO_BINARY_DIR "/lang")));
    QCoreApplication::installTranslator(m_translator.get());
}

void tst_command_line::export_from_menu(const char *action_name, const QString &target, const QString &language)
{
    MainWindow window(language, kino::app_version);
    modal_answers answers;
    // Queued before the action is triggered, because the save dialog runs inside trigger(), which
    // returns once the dialog has been answered.
    answers.then(save_as(target));
    auto *action = window.findChild<QAction *>(QLatin1String(action_name));
    QVERIFY2(action, action_name);
    action->trigger();
    QVERIFY(answers.finished());
    QVERIFY(QFile::exists(target));
}

void tst_command_line::options_choose_no_window_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("no_window");

    QTest::newRow("nothing") << QStringList() << false;
    QTest::newRow("a file to open") << QStringList {"list.csv"} << false;
    QTest::newRow("the toolkit's own options") << QStringList {"-platform", "offscreen", "list.csv"} << false;
    // Close to a real option but not one, so it is no reason to go without a window.
    QTest::newRow("a misspelt option") << QStringList {"--exporthtml", "page.html"} << false;
    QTest::newRow("export html") << QStringList {"--export-html", "page.html"} << true;
    QTest::newRow("export csv, file after the sign") << QStringList {"--export-csv=list.csv"} << true;
    // The option comes third, after two arguments meant for the toolkit, so looking at the first
    // argument alone would miss it.
    QTest::newRow("upload after another option") << QStringList {"-platform", "offscreen", "--upload"} << true;
    QTest::newRow("short help") << QStringList {"-h"} << true;
    QTest::newRow("version") << QStringList {"--version"} << true;
    QTest::newRow("loans") << QStringList {"--loans"} << true;
    QTest::newRow("overdue as CSV") << QStringList {"--overdue", "--csv"} << true;
}

void tst_command_line::options_choose_no_window()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, no_window);

    // The program name comes first, as in a real argument list, and the others are converted to
    // the local 8-bit encoding that main() receives.
    QList<QByteArray> bytes {"kinoshelf"};
    for (const QString &argument : arguments)
        bytes << argument.toLocal8Bit();
    // The pointers are taken once the list is complete and lead into `bytes`, which has to outlive
    // the call. Two arguments give a size of 3 with the program name.
    QVector<const char *> argv;
    for (const QByteArray &argument : bytes)
        argv << argument.constData();
    QCOMPARE(command_line::asks_for_no_window(argv.size(), argv.constData()), no_window);
}

void tst_command_line::export_matches_menu_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("database"); // where settings.ini says it is
    QTest::addColumn<QByteArray>("first_line");
    const auto row = [](const char *name, const char *option, const char *language, const char *database,
                        const QByteArray &first_line) {
        // The QByteArray makes this a comparison of the text. Two plain character pointers would
        // be compared by address.
        const QByteArray action = option == QByteArray("--export-html") ? "action_export_html" : "action_export_csv";
        QTest::newRow(name) << QString::fromLatin1(option) << action << QString::fromLatin1(language)
                            << QString::fromLatin1(database) << first_line;
    };
    // The first line is compared as raw bytes with nothing before or after it, so a byte order
    // mark or a carriage return would make the test fail. The French header is compared in the
    // same way, accents included.
    const QByteArray english_header("Type;Title;Lent;Borrower;");

    row("html", "--export-html", "en", "default", "<html>");
    row("csv", "--export-csv", "en", "default", english_header);
    row("html in French", "--export-html", "fr", "default", "<html>");
    row("csv in French", "--export-csv", "fr", "default", "Type;Titre;Prêtés;Emprunteur;");
    row("csv, database chosen in the configuration", "--export-csv", "en", "chosen", english_header);
    // Base/File still names the default database of the folder the program
    // was moved from: the window reads the one beside the program.
    row("csv, program folder moved", "--export-csv", "en", "moved", english_header);
}

// The command line runs first, on settings the window has not completed,
// then the window's menu writes the same catalogue.
void tst_command_line::export_matches_menu()
{
    QFETCH(QString, option);
    QFETCH(QByteArray, action);
    QFETCH(QString, language);
    QFETCH(QString, database);
    QFETCH(QByteArray, first_line);

    QString path = m_folder->database_path();
    if (database == QLatin1String("chosen")) {
        QVERIFY(QDir().mkpath(m_folder->file(QStringLiteral("/elsewhere"))));
        path = m_folder->file(QStringLiteral("/elsewhere/films.db"));
        // Made before the settings name it: the program never makes a
        // chosen file that is not there.
        fill_catalogue(path, catalogue());
        m_folder->write_settings({{kino::key_base_file, path}});
        // A catalogue in the default place too, which must not be read.
        fill_catalogue(m_folder->database_path(), {{QStringLiteral("Not this one"), kino::type_dvd, {}}});
    } else if (database == QLatin1String("moved")) {
        // The default file of the folder the program was moved from, as
        // the program itself wrote it there.
        m_folder->write_settings(
            {{kino::key_base_file, m_folder->file(QStringLiteral("/gone/bdd.db"))}, {"Base/Chosen", "0"}});
    }
    // The chosen database was filled above, before the settings named it. In the "moved" row this
    // fills the file beside the program, while the settings name one in a folder that does not
    // exist.
    if (database != QLatin1String("chosen"))
        fill_catalogue(path, catalogue());
    use_language(language);
    // These states are taken after the last change to the settings, which use_language() has just
    // made, so any later difference comes from the run.
    const QByteArray database_bytes = file_bytes(path);
    const QByteArray settings_bytes = file_bytes(m_folder->file(kino::settings_file));
    const QStringList files_before = files_in(QFileInfo(path).path());

    // A name relative to the folder the task starts in.
    const program_run result = run({option, QStringLiteral("command_line.out")});

    QVERIFY(result.finished);
    QCOMPARE(result.exit_code, 0);
    QCOMPARE(result.out, QString());
    const QString written = m_folder->file(QStringLiteral("/command_line.out"));
    // The message gives the full path although the option was given a bare name.
    QVERIFY2(result.err.contains(written), qPrintable(result.err));
    QCOMPARE(file_bytes(written).split('\n').first(), first_line);
    // Only read: nothing of the database or the settings changed, and no
    // journal or backup was made beside the database.
    QCOMPARE(file_bytes(path), database_bytes);
    QCOMPARE(file_bytes(m_folder->file(kino::settings_file)), settings_bytes);
    QStringList files_after = files_in(QFileInfo(path).path());
    // Takes the export itself out of the comparison. In the "chosen" row the database lies in
    // another folder, the name is not in the list, and this does nothing.
    files_after.removeOne(QStringLiteral("command_line.out"));
    QCOMPARE(files_after, files_before);

    // The window comes after the checks above because it works in the same folder, and its own
    // export would count as a new file there.
    const QString from_menu = m_folder->file(QStringLiteral("/menu.out"));
    export_from_menu(action.constData(), from_menu, language);
    QCOMPARE(file_bytes(written), file_bytes(from_menu));
}

void tst_command_line::unreadable_database_is_an_error_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("target"); // in the program folder
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("said");
    const auto row = [](const char *name, const char *option, const QString &target, const char *state,
                        const char *language, const QString &said) {
        QTest::newRow(name) << QString::fromLatin1(option) << target << QString::fromLatin1(state)
                            << QString::fromLatin1(language) << said;
    };
    const QString page = QStringLiteral("/page.html");
    const QString list = QStringLiteral("/list.csv");
    // The upload also writes its page beside the program, so in the upload rows this is the
    // earlier file that has to survive.
    const QString uploaded = kino::html_export_file;

    row("html, another program writing", "--export-html", page, "locked", "en", "cannot be read now");
    row("csv, another program writing, in French", "--export-csv", list, "locked", "fr",
        QStringLiteral(u"ne peut pas être lu pour le moment"));
    row("upload, another program writing", "--upload", uploaded, "locked", "en", "cannot be read now");
    row("html, damaged", "--export-html", page, "damaged", "en", "file is not a database");
    row("csv, not a database", "--export-csv", list, "foreign", "en", "It is not a Kinoshelf database.");
    row("html, empty file", "--export-html", page, "empty", "en", "The file is empty.");
    row("upload, missing database", "--upload", uploaded, "missing", "en", "The file does not exist.");
    row("csv, earlier version not yet converted", "--export-csv", list, "earlier", "en",
        "It was written by an earlier version of Kinoshelf.");
    row("html, no titles table", "--export-html", page, "no table", "en", "It holds no titles table of Kinoshelf.");
}

// A database that cannot be read gives no page, not even an empty one: the
// earlier file stays, the server gets nothing, and the database file is left
// exactly as it was, however it is.
void tst_command_line::unreadable_database_is_an_error()
{
    QFETCH(QString, option);
    QFETCH(QString, target);
    QFETCH(QString, state);
    QFETCH(QString, language);
    QFETCH(QString, said);

    // Started for the export rows as well, so that every row can check that no file arrived. Its
    // port is known only once it runs, hence the settings are written after it.
    ftp_test_server server(QStringLiteral("john"), QStringLiteral("secret"));
    QVERIFY2(server.started(), qPrintable(server.error()));
    m_folder->write_settings({{kino::key_lang, language},
                              {kino::key_ftp_host, QStringLiteral("127.0.0.1")},
                              {kino::key_ftp_port, QString::number(server.port())},
                              {kino::key_ftp_path, QStringLiteral("/")},
                              {kino::key_ftp_login, QStringLiteral("john")},
                              {kino::key_ftp_password, scramble_password(QStringLiteral("secret"))}});
    const QString database = m_folder->database_path();
    fill_catalogue(database, catalogue());
    // A backup that the window would bring back: here it stays unused.
    QVERIFY(QFile::copy(database, database + QStringLiteral(".backup")));
    // Lives until the end of the test, so the lock is still held while the program runs. In the
    // other rows it stays empty and locks nothing.
    std::optional<write_lock_holder> writer;
    if (state == QLatin1String("locked")) {
        writer.emplace(database);
        QVERIFY2(writer->locked(), qPrintable(writer->error()));
    } else if (state == QLatin1String("damaged")) {
        // The 16 header bytes are right and the other 8176 of the 8192 are filler, so the file
        // looks like a SQLite database at its start and fails when it is read further.
        QVERIFY(write_file_bytes(database, sqlite_header + QByteArray(8192 - sqlite_header.size(), '\x5a')));
    } else if (state == QLatin1String("foreign")) {
        QVERIFY(write_file_bytes(database, "Type;Title\nDVD;Alien\n"));
    } else if (state == QLatin1String("earlier")) {
        // The window would convert it at its start.
        QVERIFY(QFile::remove(database));
        QVERIFY(
            old_database::build(database, {old_database::films_1_7},
                                QStringLiteral("INSERT INTO films (type, title, dvd_lent, bluray_lent, dvd_lent_to, "
                                               "bluray_lent_to, is_combo) VALUES (?, ?, 1, 0, 'Paul', '', 0);"),
                                {{"DVD", "Alien"}}));
    } else if (state == QLatin1String("no table")) {
        // What results is a sound SQLite database. Opening it works, and the lack of a titles
        // table is what must be reported.
        QVERIFY(QFile::remove(database));
        QVERIFY(old_database::build(database, {QStringLiteral("CREATE TABLE notes (x);")}));
    } else if (state == QLatin1String("empty")) {
        // SQLite takes a file of zero bytes for a new, empty database, so opening it raises no
        // error that could be reported.
        QVERIFY(write_file_bytes(database, QByteArray()));
    } else {
        QVERIFY(QFile::remove(database));
    }
    const QString target_path = m_folder->file(target);
    const QByteArray earlier("the earlier export\n");
    // Gives the run something to lose: a program that opened its target before reading the
    // database would leave this file empty.
    QVERIFY(write_file_bytes(target_path, earlier));
    const QByteArray database_bytes = file_bytes(database);
    // Listed after the backup and the earlier export are in place, so a journal, a temporary file
    // or a restored database would be the difference.
    const QStringList files_before = files_in(m_folder->path());

    // The upload takes no file name, while the two exports need one.
    const QStringList arguments
        = option == QLatin1String("--upload") ? QStringList {option} : QStringList {option, target_path};
    const program_run result = run(arguments);

    QVERIFY(result.finished);
    QCOMPARE(result.exit_code, 1);
    QVERIFY2(result.err.contains(said), qPrintable(result.err));
    QVERIFY2(result.err.contains(QDir::toNativeSeparators(database)), qPrintable(result.err));
    QCOMPARE(file_bytes(target_path), earlier);
    QCOMPARE(server.files(), QStringList());
    // Opening a missing file with SQLite creates it by default, so the program must not have made
    // one in that row.
    QCOMPARE(QFile::exists(database), state != QLatin1String("missing"));
    QCOMPARE(file_bytes(database), database_bytes);
    QCOMPARE(files_in(m_folder->path()), files_before);
}

void tst_command_line::unwritable_target_is_an_error_data()
{
    QTest::addColumn<QStringList>("arguments"); // "@" stands for the program folder
    QTest::addColumn<QString>("said");

    // The rows are built before init() has made a folder for them, so they carry a mark and the
    // test puts the real path in.
    const QString missing_folder = QStringLiteral("@/no_such_folder/page.html");
    QTest::newRow("html into a missing folder")
        << QStringList {QStringLiteral("--export-html"), missing_folder} << "File cannot be opened: " + missing_folder;
    QTest::newRow("csv onto a folder") << QStringList {"--export-csv", "@/lang"} << "File cannot be opened: @/lang";
    // Nothing stands in the way of the second target, so its absence afterwards shows that the run
    // stopped at the first failure.
    QTest::newRow("a failure stops the options after it")
        << QStringList {QStringLiteral("--export-html"), missing_folder, "--export-csv", "@/list.csv"}
        << "File cannot be opened: " + missing_folder;
}

// Nothing is written anywhere: no folder made, nothing put in the folder
// that stood in the way, and no option after the failure run.
void tst_command_line::unwritable_target_is_an_error()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    // The fetched values are copies, so replacing the mark leaves the table of rows as it was.
    arguments.replaceInStrings(QStringLiteral("@"), m_folder->path());
    said.replace(QStringLiteral("@"), m_folder->path());
    fill_catalogue(m_folder->database_path(), catalogue());
    const QStringList files_before = files_in(m_folder->path());
    const QStringList lang_before = files_in(m_folder->file(QStringLiteral("/lang")));

    const program_run result = run(arguments);

    QVERIFY(result.finished);
    QCOMPARE(result.exit_code, 1);
    QVERIFY2(result.err.contains(said), qPrintable(result.err));
    QCOMPARE(files_in(m_folder->path()), files_before);
    QCOMPARE(files_in(m_folder->file(QStringLiteral("/lang"))), lang_before);
    // Needs its own check because files_in() lists files, and a newly made folder would not appear
    // there.
    QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("/no_such_folder"))));
}

QMap<QString, QByteArray> tst_command_line::fill_program_folder()
{
    fill_catalogue(m_folder->database_path(), catalogue());
    // The checks sit in a lambda without a result because QVERIFY leaves with a bare return, which
    // a function returning a map cannot contain. A failed check ends the lambda and is recorded,
    // and the function still goes on to its return.
    [&] {
        QVERIFY(QFile::copy(m_folder->database_path(), m_folder->database_path() + QStringLiteral(".backup")));
        QVERIFY(QDir().mkpath(m_folder->file(QStringLiteral("/snapshots"))));
        QVERIFY(QFile::copy(m_folder->database_path(),
                            m_folder->file(QStringLiteral("/snapshots/bdd-2026-12-16T10-42-05.db"))));
        QVERIFY(QDir().mkpath(m_folder->file(QStringLiteral("/help"))));
        QVERIFY(write_file_bytes(m_folder->file(QStringLiteral("/help/help_en.html")), "<html>help</html>\n"));
    }();
    return bytes_under(m_folder->path());
}

// Gives the reference for the tests with unusual targets: the same option run onto an ordinary new
// file.
QByteArray tst_command_line::plain_export(const QString &option)
{
    const QString plain = m_folder->file(QStringLiteral("/plain.out"));
    const program_run result = run({option, plain});
    [&] {
        QVERIFY(result.finished);
        QCOMPARE(result.exit_code, 0);
    }();
    const QByteArray bytes = file_bytes(plain);
    // Removed again so that the program folder matches the state its callers noted before this
    // call.
    QFile::remove(plain);
    return bytes;
}

void tst_command_line::program_files_are_never_replaced_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("name"); // relative to the program folder; "@" is another folder
    QTest::addColumn<QString>("link"); // made first at `name`: "symbolic" or "hard" to `file`, or none
    QTest::addColumn<QString>("file"); // the program's file the name reaches
    QTest::addColumn<QString>("what");

    const auto row = [](const char *case_name, const char *option, const char *name, const char *link, const char *file,
                        const char *what) {
        QTest::newRow(case_name) << QString::fromLatin1(option) << QString::fromLatin1(name)
                                 << QString::fromLatin1(link) << QString::fromLatin1(file) << QString::fromLatin1(what);
    };
    const char *csv = "--export-csv";
    const char *html = "--export-html";
    row("the catalogue", csv, "bdd.db", "", "bdd.db", "the catalogue");
    // The same file spelled in another way, which a comparison of the names as text would miss.
    row("the catalogue through ..", html, "lang/../bdd.db", "", "bdd.db", "the catalogue");
    row("the backup", csv, "bdd.db.backup", "", "bdd.db.backup", "the backup of the catalogue");
    row("a snapshot", html, "snapshots/bdd-2026-12-16T10-42-05.db", "", "snapshots/bdd-2026-12-16T10-42-05.db",
        "a snapshot of the catalogue");
    row("the settings", csv, "settings.ini", "", "settings.ini", "the settings file");
    row("the executable", html, "kinoshelf", "", "kinoshelf", "a file of the program");
    row("the translation", csv, "lang/Kinoshelf_fr.qm", "", "lang/Kinoshelf_fr.qm", "a file of the program");
    row("the manual", html, "help/help_en.html", "", "help/help_en.html", "a file of the program");
    // The link lies in another folder, so neither its name nor its place tells that it leads to
    // the catalogue.
    row("a symbolic link to the catalogue", csv, "@/films.csv", "symbolic", "bdd.db", "the catalogue");
    row("a symbolic link to the settings", html, "@/page.html", "symbolic", "settings.ini", "the settings file");
    // A hard link has no target to follow: both names are equal entries for one file, and it takes
    // the identity of the file, not its path, to see that.
    row("a hard link to the catalogue", csv, "films.csv", "hard", "bdd.db", "the catalogue");
    row("a hard link to the backup", html, "page.html", "hard", "bdd.db.backup", "the backup of the catalogue");
}

// Whatever the name, the program's own files keep every byte: the export
// says which file the name reaches and writes nothing at all.
void tst_command_line::program_files_are_never_replaced()
{
    QFETCH(QString, option);
    QFETCH(QString, name);
    QFETCH(QString, link);
    QFETCH(QString, file);
    QFETCH(QString, what);
    QTemporaryDir elsewhere;
    // With the mark replaced the name is absolute; the names without a mark stay relative to the
    // program folder.
    name.replace(QStringLiteral("@"), elsewhere.path());
    const QString reached = m_folder->file(QLatin1Char('/') + file);
    fill_program_folder();
    // Works out the full path in the way the program will, from the program folder that run()
    // makes its working directory.
    const QString linked = QFileInfo(name).isAbsolute() ? name : m_folder->file(QLatin1Char('/') + name);
    // QFile::link() makes a symbolic link on Unix, so the hard link below needs the system call.
    // Both names of a hard link must be on one file system, and the rows with a hard link keep
    // both in the program folder.
    if (link == QLatin1String("symbolic"))
        QVERIFY(QFile::link(reached, linked));
    else if (link == QLatin1String("hard"))
        QCOMPARE(::link(QFile::encodeName(reached).constData(), QFile::encodeName(linked).constData()), 0);
    // Taken after the link is made, which is part of the starting state and has to survive too.
    const QMap<QString, QByteArray> before = bytes_under(m_folder->path());
    const QMap<QString, QByteArray> before_elsewhere = bytes_under(elsewhere.path());

    const program_run result = run({option, name});

    QVERIFY(result.finished);
    QCOMPARE(result.exit_code, 1);
    // The message names both ends: the path as it was asked for, with the link not followed, and
    // the real file it reaches. For "films.csv" hard-linked to the catalogue it shows films.csv
    // first and bdd.db in the brackets.
    const QString said = QStringLiteral("%1 is %2 (%3).\nAn export never replaces it: nothing is written.")
                             .arg(QFileInfo(linked).absoluteFilePath(), what, QFileInfo(reached).canonicalFilePath());
    QVERIFY2(result.err.contains(said), qPrintable(result.err));
    // "Written" begins the message of a successful export, so it must not appear beside the
    // refusal.
    QVERIFY2(!result.err.contains(QStringLiteral("Written")), qPrintable(result.err));
    QCOMPARE(bytes_under(m_folder->path()), before);
    QCOMPARE(bytes_under(elsewhere.path()), before_elsewhere);
}

void tst_command_line::link_device_and_fifo_are_written_into_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("kind");

    // Two options with five kinds of target give ten rows.
    for (const char *option : {"--export-csv", "--export-html"}) {
        for (const char *kind : {"symbolic link", "link to a link", "character device", "fifo", "socket"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(option), QLatin1String(kind))))
                << QString::fromLatin1(option) << QString::fromLatin1(kind);
    }
}

// A link stays a link and the file it names holds the export; a device, a
// FIFO or a socket gets the bytes of the export and stays what it was.
void tst_command_line::link_device_and_fifo_are_written_into()
{
    QFETCH(QString, option);
    QFETCH(QString, kind);
    // Noted before plain_export() runs, which is possible because that function removes the file
    // it makes.
    const QMap<QString, QByteArray> program_files = fill_program_folder();
    const QByteArray exported = plain_export(option);
    QVERIFY(!exported.isEmpty());
    QTemporaryDir elsewhere;
    const QString name = elsewhere.filePath(QStringLiteral("target"));
    const QString real = elsewhere.filePath(QStringLiteral("real/list.out"));
    QVERIFY(QDir().mkpath(elsewhere.filePath(QStringLiteral("real"))));

    std::optional<stream_reader> reader;
    int stream = -1;
    // Runs on every way out, failed checks and skips included. The reader goes first, since its
    // thread must have ended before the descriptor it polls is closed. The guard is declared after
    // both, so it acts while they still exist.
    const auto close_stream = qScopeGuard([&] {
        reader.reset();
        if (stream >= 0)
            ::close(stream);
    });
    if (kind == QLatin1String("symbolic link")) {
        // Here the link leads to an existing file, whose 17 bytes the export must replace without
        // touching the link.
        QVERIFY(write_file_bytes(real, "the earlier file\n"));
        QVERIFY(QFile::link(QStringLiteral("real/list.out"), name)); // relative to the link's folder
    } else if (kind == QLatin1String("link to a link")) {
        // The file at the end of this chain does not exist yet, so the export has to follow both
        // links and create it there.
        QVERIFY(QFile::link(real, elsewhere.filePath(QStringLiteral("middle"))));
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("middle")), name));
    } else if (kind == QLatin1String("character device")) {
        // The machine's own /dev/null, made again in the test's folder.
        if (::mknod(QFile::encodeName(name).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("Making a device needs root rights");
        // A file system mounted without device support lets the node be made but not opened, so
        // the creation alone proves nothing.
        if (!QFile(name).open(QIODevice::WriteOnly))
            QSKIP("Devices made here cannot be opened");
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
        // Opening without blocking succeeds although no writer is there yet. With a reader
        // present, the program's own opening of the FIFO does not have to wait either.
        stream = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(stream >= 0);
        reader.emplace(stream, false);
    } else {
        stream = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(name);
        // The path must be shorter than the field, so that a zero is left after it; the zeroed
        // structure provides that zero.
        QVERIFY(path.size() < static_cast<qsizetype>(sizeof(address.sun_path)));
        std::memcpy(address.sun_path, path.constData(), path.size());
        // Binding is what creates the socket file under the target name.
        QCOMPARE(::bind(stream, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
        // Listening starts before the program does, so its connection is accepted or queued rather
        // than refused.
        QCOMPARE(::listen(stream, 1), 0);
        reader.emplace(stream, true);
    }
    // The struct keyword is needed because stat is also the name of a function.
    struct stat before
    {
    };
    // lstat() describes a link itself rather than the file it leads to, so a link swapped for a
    // regular file is noticed below.
    QCOMPARE(::lstat(QFile::encodeName(name).constData(), &before), 0);

    const program_run result = run({option, name});

    QVERIFY(result.finished);
    QVERIFY2(result.exit_code == 0, qPrintable(result.err));
    struct stat after
    {
    };
    QCOMPARE(::lstat(QFile::encodeName(name).constData(), &after), 0);
    QCOMPARE(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    // A new file moved over the name would have another inode even if its type were the same.
    QCOMPARE(after.st_ino, before.st_ino);
    // The program has ended by now, so what it wrote is waiting or already read, and stopping the
    // reader loses nothing. The device has no reader, as what it is given cannot be read back.
    if (reader)
        QCOMPARE(reader->bytes(), exported);
    // Picks the two link rows by their names. The folder of the real file must hold that file
    // alone, with no temporary file left beside it.
    if (kind.contains(QLatin1String("link"))) {
        QCOMPARE(file_bytes(real), exported);
        QCOMPARE(files_in(elsewhere.filePath(QStringLiteral("real"))), QStringList {QStringLiteral("list.out")});
    }
    QCOMPARE(bytes_under(m_folder->path()), program_files);
}

void tst_command_line::dash_writes_to_standard_output_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("csv") << "--export-csv";
    QTest::newRow("html") << "--export-html";
}

// "kinoshelf --export-csv - | gzip": the export is the only thing on the
// standard output, and no file named "-" is made.
void tst_command_line::dash_writes_to_standard_output()
{
    QFETCH(QString, option);
    const QMap<QString, QByteArray> program_files = fill_program_folder();
    const QByteArray exported = plain_export(option);
    QVERIFY(!exported.isEmpty());

    // A shell is needed for the pipe, so this cannot go through run(), which starts the executable
    // directly.
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    shell.setProcessEnvironment(environment);
    shell.setWorkingDirectory(m_folder->path());
    // With pipefail the pipeline fails when the program does. Without it the exit code would be
    // that of gzip, which succeeds even on empty input.
    shell.start(QStringLiteral("/bin/bash"),
                {QStringLiteral("-o"), QStringLiteral("pipefail"), QStringLiteral("-c"),
                 QStringLiteral("./kinoshelf %1 - | gzip -c > out.gz").arg(option)});
    QVERIFY(shell.waitForFinished(end_limit_ms));
    const QString err = QString::fromUtf8(shell.readAllStandardError());
    QVERIFY2(shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0, qPrintable(err));
    // The confirmation goes to standard error, as on standard output it would end up inside the
    // export.
    QVERIFY2(err.contains(QStringLiteral("Written: the standard output")), qPrintable(err));

    QProcess gunzip;
    gunzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), m_folder->file(QStringLiteral("/out.gz"))});
    QVERIFY(gunzip.waitForFinished(end_limit_ms));
    // Compared after unpacking, so a single stray byte on the standard output would show.
    QCOMPARE(gunzip.readAllStandardOutput(), exported);
    QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("/-"))));
    QMap<QString, QByteArray> after = bytes_under(m_folder->path());
    // The shell made this file, not the program, so it is left out of the comparison.
    after.remove(QStringLiteral("out.gz"));
    QCOMPARE(after, program_files);
}

void tst_command_line::file_size_limit_is_said_like_a_full_disk_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("csv") << "--export-csv";
    QTest::newRow("html") << "--export-html";
}

// Under "ulimit -f" the program is not killed by the signal of the limit:
// it says that the file could not be written, as for a full disk, and the
// earlier file stays whole.
void tst_command_line::file_size_limit_is_said_like_a_full_disk()
{
    QFETCH(QString, option);
    fill_catalogue(m_folder->database_path(), catalogue());
    const QString target = m_folder->file(QStringLiteral("/list.out"));
    // Written before the limit is lowered: at 200 bytes it is over the 64 allowed below, and this
    // process is held to that limit as well.
    const QByteArray earlier(200, 'e');
    QVERIFY(write_file_bytes(target, earlier));
    const QMap<QString, QByteArray> before = bytes_under(m_folder->path());

    // Only the program's limit: the signal keeps its default action, as in
    // a shell after "ulimit -f".
    rlimit saved {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit lowered = saved;
    // This limit counts bytes, while "ulimit -f" in bash counts blocks of 1024. Lowering just the
    // soft limit lets the process raise it again without special rights.
    lowered.rlim_cur = 64; // well below either export
    // An ignored signal stays ignored in a program started from here. Were it ignored in the test
    // process, the run would pass whether or not the program deals with it.
    const auto saved_handler = std::signal(SIGXFSZ, SIG_DFL);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_folder->path());
    process.start(m_folder->file(QStringLiteral("/kinoshelf")), {option, target});
    // Once the program has started it has its own copy of the limit, so the test process can be
    // given back its old one. Restoring it earlier could let the program start without the limit.
    const bool started = process.waitForStarted(end_limit_ms);
    // Restored before the first check that can leave the function, so a failure does not keep the
    // later tests under the limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, saved_handler);
    QVERIFY(started);
    QVERIFY(process.waitForFinished(end_limit_ms));

    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(process.exitStatus() == QProcess::NormalExit, "killed by the signal of the file-size limit");
    QCOMPARE(process.exitCode(), 1);
    // The reason is the system's own text for a file that is too large, taken from strerror()
    // rather than written out, as it depends on the locale.
    QVERIFY2(err.contains(QStringLiteral("File cannot be written: %1\nReturn error is :\n%2")
                              .arg(target, QString::fromLocal8Bit(std::strerror(EFBIG)))),
             qPrintable(err));
    // Shows that the 200 earlier bytes are intact and that no half-written temporary file stayed
    // behind.
    QCOMPARE(bytes_under(m_folder->path()), before);
}

void tst_command_line::wrong_usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");

    // The first option is complete and could be carried out, so the unchanged folder shows that
    // the whole line is checked before anything is done.
    QTest::newRow("unknown option") << QStringList {"--export-html", "page.html", "--bogus"} << "bogus";
    QTest::newRow("missing file name") << QStringList {"--export-csv"} << "--export-csv";
    // The equals sign is there with nothing after it, which has to be told apart from a file name.
    QTest::newRow("empty file name") << QStringList {"--export-html="} << "The option --export-html needs a file name.";
    // The upload takes no file name, so the page is left over rather than used as its value.
    QTest::newRow("a file without option")
        << QStringList {"--upload", "page.html"} << "A file name is given without an option: page.html";
    QTest::newRow("the same option twice") << QStringList {"--export-csv", "a.csv", "--export-csv", "b.csv"}
                                           << "The option --export-csv is given more than once.";
    QTest::newRow("in place without the upload")
        << QStringList {"--upload-in-place"} << "The option --upload-in-place goes with --upload.";
}

// Wrong options do nothing but say so: no file, no database touched.
void tst_command_line::wrong_usage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    fill_catalogue(m_folder->database_path(), catalogue());
    const QStringList files_before = files_in(m_folder->path());

    const program_run result = run(arguments);

    QVERIFY(result.finished);
    // Code 2 lets a scheduled task tell a wrong command line from an export or upload that failed,
    // which gives 1.
    QCOMPARE(result.exit_code, 2);
    QCOMPARE(result.out, QString());
    QVERIFY2(result.err.contains(said), qPrintable(result.err));
    QVERIFY2(result.err.contains(QStringLiteral("Run \"kinoshelf --help\" to see the options.")),
             qPrintable(result.err));
    QCOMPARE(files_in(m_folder->path()), files_before);
}

void tst_command_line::help_lists_options_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("first_words");

    QTest::newRow("--help") << "--help"
                            << "en"
                            << "Usage: kinoshelf";
    QTest::newRow("-h in French") << "-h"
                                  << "fr"
                                  << "Utilisation : kinoshelf";
    // The line break belongs to the expected text, so a longer version number would not match.
    QTest::newRow("--version") << "--version"
                               << "en"
                               << "Kinoshelf 1.9\n";
}

void tst_command_line::help_lists_options()
{
    QFETCH(QString, option);
    QFETCH(QString, language);
    QFETCH(QString, first_words);
    // The settings are enough here: no window is built in this test, so this process needs no
    // translator.
    m_folder->write_settings({{kino::key_lang, language}});

    const program_run result = run({option});

    QVERIFY(result.finished);
    QCOMPARE(result.exit_code, 0);
    QCOMPARE(result.err, QString());
    QVERIFY2(result.out.startsWith(first_words), qPrintable(result.out));
    // The version is a short answer without the list of options checked below.
    if (option == QLatin1String("--version"))
        return;
    for (const char *name : {"--export-html", "--export-csv", "--upload", "--upload-in-place", "--help", "--version"})
        QVERIFY2(result.out.contains(QLatin1String(name)), name);
    // The help needs no database: none was made for it.
    QVERIFY(!QFile::exists(m_folder->database_path()));
}

void tst_command_line::upload_sends_page_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("stored_password");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QString>("said");

    QTest::newRow("done") << "john"
                          << "secret" << 0 << "Upload done.";
    QTest::newRow("wrong password") << "john"
                                    << "wrong" << 1 << "The server refused the login or the password.";
    QTest::newRow("no stored password") << "john"
                                        << "" << 1 << "No FTP password is stored";
    QTest::newRow("no login") << ""
                              << "secret" << 1 << "Some needed parameters to upload file are missing.";
}

void tst_command_line::upload_sends_page()
{
    QFETCH(QString, login);
    QFETCH(QString, stored_password);
    QFETCH(int, exit_code);
    QFETCH(QString, said);

    // The server knows one login and one password. The rows vary what the settings hold, not what
    // the server accepts.
    ftp_test_server server(QStringLiteral("john"), QStringLiteral("secret"));
    QVERIFY2(server.started(), qPrintable(server.error()));
    // The upload path in the settings names this folder, so it has to be there beforehand.
    QVERIFY(server.make_directory(QStringLiteral("/www")));
    m_folder->write_settings({{kino::key_ftp_host, QStringLiteral("127.0.0.1")},
                              {kino::key_ftp_port, QString::number(server.port())},
                              {kino::key_ftp_path, QStringLiteral("/www/")},
                              {kino::key_ftp_login, login},
                              {kino::key_ftp_password, scramble_password(stored_password)}});
    fill_catalogue(m_folder->database_path(), catalogue());
    const QString from_menu = m_folder->file(QStringLiteral("/menu.html"));
    // Made before the upload, to serve as the reference for both copies of the page.
    export_from_menu("action_export_html", from_menu, kino::lang_en);
    // A failed check inside the helper returns from the helper alone, so the test has to stop here
    // itself.
    if (QTest::currentTestFailed())
        return;

    const program_run result = run({QStringLiteral("--upload")});

    QVERIFY(result.finished);
    QCOMPARE(result.exit_code, exit_code);
    QVERIFY2(result.err.contains(said), qPrintable(result.err));
    if (exit_code != 0) {
        QCOMPARE(server.files(), QStringList());
        return;
    }
    // The test server refuses TLS: said once for the run.
    QCOMPARE(result.err.count(QStringLiteral("The server refused encryption")), 1);
    // The page the window's upload sends, beside the program and on the
    // server, and nothing else there: no temporary name left behind.
    QCOMPARE(file_bytes(m_folder->file(kino::html_export_file)), file_bytes(from_menu));
    QCOMPARE(server.files(), QStringList {QStringLiteral("/www/kinoshelf.html")});
    QCOMPARE(file_bytes(server.file(QStringLiteral("/www/kinoshelf.html"))), file_bytes(from_menu));
}

// Drives an upload through the window and returns the text it ends with. When a step goes wrong it
// returns a phrase naming that step, so a caller comparing with "Upload done." sees in the failure
// where it stopped.
QString tst_command_line::upload_from_window(QMessageBox::StandardButton answer)
{
    MainWindow window(kino::lang_en, kino::app_version);
    modal_answers answers;
    // Queued before the upload starts, ready for the question about the certificate.
    answers.press(answer);
    window.findChild<QAction *>(QStringLiteral("action_upload"))->trigger();
    QWidget *upload_window = nullptr;
    // The upload window is reached through the application's top-level windows by its object name.
    // Hidden ones are passed over.
    for (QWidget *candidate : QApplication::topLevelWidgets()) {
        if (candidate->isVisible() && candidate->objectName() == QLatin1String("upload_window"))
            upload_window = candidate;
    }
    if (!upload_window)
        return QStringLiteral("no upload window");
    auto *button = upload_window->findChild<QPushButton *>(QStringLiteral("close_button"));
    auto *label = upload_window->findChild<QLabel *>(QStringLiteral("information_label"));
    // The button reading "Close" is the sign that the upload has ended. Waiting this way keeps the
    // event loop running, which the upload in this same process needs to go forward.
    if (!QTest::qWaitFor([button] { return button->text() == QLatin1String("Close"); }, end_limit_ms))
        return QStringLiteral("no end: ") + label->text();
    // Copied before the window is closed, since the label belongs to that window.
    const QString end = label->text();
    upload_window->close();
    // An upload that ended without asking is reported as such, even if it succeeded, because the
    // question is part of what is tested.
    return answers.finished() ? end : QStringLiteral("not asked about the certificate");
}

// The command line never trusts a certificate by itself: it says how to
// trust it from the window, and after that it uploads.
void tst_command_line::unknown_certificate_is_trusted_only_from_window()
{
    tls_ftp_test_server server;
    QVERIFY2(server.started(), qPrintable(server.error()));
    // Host and port together form the name under which a trusted server is stored, and the
    // messages show it in the same form.
    const QString name = QStringLiteral("127.0.0.1:%1").arg(server.port());
    const QString on_server = server.file(QStringLiteral("/www/kinoshelf.html"));
    m_folder->write_settings({{kino::key_ftp_host, QStringLiteral("127.0.0.1")},
                              {kino::key_ftp_port, QString::number(server.port())},
                              {kino::key_ftp_path, server.file(QStringLiteral("/www/"))},
                              {kino::key_ftp_login, tls_ftp_test_server::user()},
                              {kino::key_ftp_password, scramble_password(QStringLiteral("guest"))}});
    fill_catalogue(m_folder->database_path(), catalogue());
    // Reads the stored list again at each call, so it shows what the program or the window has
    // just written. "none" means that this server has no entry.
    const auto trusted = [&name] {
        for (const ftp_known_servers::server &known : ftp_known_servers::read()) {
            if (known.name == name)
                return QString::fromLatin1(known.key_pin);
        }
        return QStringLiteral("none");
    };

    program_run result = run({QStringLiteral("--upload")});
    QVERIFY(result.finished);
    QCOMPARE(result.exit_code, 1);
    QVERIFY2(result.err.contains(QStringLiteral("The server %1 offers an encrypted connection, but its certificate "
                                                "cannot be verified. Upload once from the Kinoshelf window")
                                     .arg(name)),
             qPrintable(result.err));
    // The fingerprint is given so that a person can compare it before trusting the server from the
    // window.
    QVERIFY2(result.err.contains(server.fingerprint()), qPrintable(result.err));
    QVERIFY(!QFile::exists(on_server));
    QCOMPARE(trusted(), QStringLiteral("none"));

    QCOMPARE(upload_from_window(QMessageBox::Yes), QStringLiteral("Upload done."));
    QCOMPARE(trusted(), server.key_pin());
    // Removed so that a page found after the next run can have come from that run alone.
    QVERIFY(QFile::remove(on_server));

    // The same command that failed above now succeeds, with the key stored by the window as the
    // one thing that made the difference.
    result = run({QStringLiteral("--upload")});
    QVERIFY(result.finished);
    QCOMPARE(result.exit_code, 0);
    QVERIFY2(result.err.contains(QStringLiteral("Upload done.")), qPrintable(result.err));
    QCOMPARE(file_bytes(on_server), file_bytes(m_folder->file(kino::html_export_file)));

    // A new certificate is not taken for the trusted one.
    QVERIFY2(server.change_certificate(), qPrintable(server.error()));
    QVERIFY(QFile::remove(on_server));
    result = run({QStringLiteral("--upload")});
    QVERIFY(result.finished);
    QCOMPARE(result.exit_code, 1);
    QVERIFY2(result.err.contains(
                 QStringLiteral("The certificate of the server %1 is not the one you trusted before").arg(name)),
             qPrintable(result.err));
    QVERIFY2(result.err.contains(server.fingerprint()), qPrintable(result.err));
    QVERIFY(!QFile::exists(on_server));
    // The stored key must still not be that of the new certificate: the failed run may report the
    // change but not accept it.
    QVERIFY(trusted() != server.key_pin());
}

void tst_command_line::server_that_does_not_rename_data()
{
    QTest::addColumn<bool>("in_place");
    QTest::newRow("--upload alone keeps the old page") << false;
    QTest::newRow("--upload-in-place writes over it") << true;
}

// The command line asks nothing: the old page stays unless the option says
// in advance that it may be written over.
void tst_command_line::server_that_does_not_rename()
{
    QFETCH(bool, in_place);
    ftp_test_server::options with;
    // Makes the server answer a request to rename as a command it does not know, so a page sent
    // under another name cannot be moved into place.
    with.rename = ftp_test_server::options::renaming::unknown_command;
    ftp_test_server server(QStringLiteral("john"), QStringLiteral("secret"), with);
    QVERIFY2(server.started(), qPrintable(server.error()));
    QVERIFY(server.make_directory(QStringLiteral("/www")));
    const QString on_server = server.file(QStringLiteral("/www/kinoshelf.html"));
    const QByteArray old_page("<html>the page of an earlier upload</html>\n");
    // Placed directly in the server's folder, so the old page is there before the program connects
    // for the first time.
    QVERIFY(write_file_bytes(on_server, old_page));
    m_folder->write_settings({{kino::key_ftp_host, QStringLiteral("127.0.0.1")},
                              {kino::key_ftp_port, QString::number(server.port())},
                              {kino::key_ftp_path, QStringLiteral("/www/")},
                              {kino::key_ftp_login, QStringLiteral("john")},
                              {kino::key_ftp_password, scramble_password(QStringLiteral("secret"))}});
    fill_catalogue(m_folder->database_path(), catalogue());

    QStringList arguments {QStringLiteral("--upload")};
    if (in_place)
        arguments << QStringLiteral("--upload-in-place");
    const program_run result = run(arguments);

    QVERIFY(result.finished);
    // The same in both rows: one page under its final name, and nothing left of an attempt under
    // another name.
    QCOMPARE(server.files(), QStringList {QStringLiteral("/www/kinoshelf.html")});
    QCOMPARE(result.exit_code, in_place ? 0 : 1);
    // Several connections, each refused TLS: said once.
    QCOMPARE(result.err.count(QStringLiteral("The server refused encryption")), 1);
    // Storing straight under the final name writes over the old page, so the server may see this
    // command only when the option allowed it.
    QCOMPARE(server.commands().contains("STOR kinoshelf.html"), in_place);
    if (in_place) {
        QVERIFY2(result.err.contains(QStringLiteral("Upload done.")), qPrintable(result.err));
        QCOMPARE(file_bytes(on_server), file_bytes(m_folder->file(kino::html_export_file)));
        return;
    }
    QVERIFY2(result.err.contains(QStringLiteral("The server does not let files be renamed, so the new page cannot "
                                                "take the place of the old one in one step.\nThe server still "
                                                "holds the old page, unchanged.")),
             qPrintable(result.err));
    QVERIFY2(result.err.contains(QStringLiteral("--upload-in-place")), qPrintable(result.err));
    QCOMPARE(file_bytes(on_server), old_page);
}

void tst_command_line::loans_printed_without_display_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("line"); // one line of the output

    // Heat is a combo lent whole to Anne, which makes 2 discs, and Matrix adds its DVD, which
    // makes 3. The Blu-ray of Matrix is with Bruno and does not count.
    QTest::newRow("text") << QStringList {"--loans"} << "en"
                          << "Anne: 3 discs";
    QTest::newRow("text in French") << QStringList {"--loans"} << "fr"
                                    << "Anne : 3 disques";
    // The fields are separated by commas here, while the header of --export-csv uses semicolons.
    QTest::newRow("csv") << QStringList {"--loans", "--csv"} << "en"
                         << "Borrower,Title,Disc,Lent on,Days,Due on,Days overdue";
}

// The program itself, with no display: the overview on standard output,
// the same as the window's own reading gives, nothing on standard error.
void tst_command_line::loans_printed_without_display()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, language);
    QFETCH(QString, line);
    // No translator is installed in this process, so in the French row the direct call further
    // down has to bring its own translation for the two outputs to match.
    m_folder->write_settings({{kino::key_lang, language}});
    fill_catalogue(m_folder->database_path(), catalogue());

    const program_run result = run(arguments);
    QVERIFY(result.finished);
    QCOMPARE(result.exit_code, 0);
    QCOMPARE(result.err, QString());
    // Compares whole lines, so the expected text must not be just a part of a longer line.
    QVERIFY2(result.out.split(QLatin1Char('\n')).contains(line), qPrintable(result.out));

    // The strings come before the streams that write into them, so they are destroyed after those
    // streams.
    QString out;
    QString err;
    QTextStream out_stream(&out);
    QTextStream err_stream(&err);
    // The same code called inside this process, with the program name put first as in a real
    // argument list. Its output is the reference for what the executable printed.
    QCOMPARE(command_line::run(QStringList {QStringLiteral("kinoshelf")} + arguments, out_stream, err_stream), 0);
    out_stream.flush();
    QCOMPARE(result.out, out);
}

QTEST_MAIN(tst_command_line)
#include "tst_command_line.moc"
