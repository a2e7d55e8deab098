// The program started with its options, as a scheduled task starts it: the
// real executable, copied into a temporary program folder so that it finds
// its settings and database there, run with no display at all. What it
// writes is compared with what the window's menu writes on the same
// catalogue.

#include "app/command_line.h"
#include "app/constants.h"
#include "catalogue_fixture.h"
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
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include <memory>
#include <optional>

namespace {

constexpr int end_limit_ms = 60000;
const QByteArray sqlite_header("SQLite format 3", 16);

// Every way a lent cell is written, and titles the two formats treat
// specially.
QVector<fixture_title> catalogue()
{
    return {
        {QStringLiteral("Tom & Jerry; <\"Best of\">"), kino::type_dvd, {}},
        {QStringLiteral("Heat"), kino::type_combo, {{kino::type_combo, "Anne"}}},
        {QStringLiteral("Matrix (The)"), kino::type_combo, {{kino::type_dvd, "Anne"}, {kino::type_bluray, "Bruno"}}},
        {QStringLiteral("Blade Runner"), kino::type_bluray, {{kino::type_bluray, QStringLiteral("Zoé")}}},
        {QStringLiteral("Dune"), kino::type_combo_digital, {{kino::type_bluray, QStringLiteral("Léa")}}},
        {QStringLiteral("Amélie"), kino::type_dvd, {{kino::type_dvd, "Paul"}}},
    };
}

struct program_run
{
    bool finished = false;
    int exit_code = -1;
    QString out;
    QString err;
};

// The folder's files, hidden ones included: a journal, a backup or a file
// set aside would show here.
QStringList files_in(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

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
    void wrong_usage_data();
    void wrong_usage();
    void help_lists_options_data();
    void help_lists_options();
    void upload_sends_page_data();
    void upload_sends_page();
    void unknown_certificate_is_trusted_only_from_window();

private:
    // Runs the copied executable in the program folder with no display.
    program_run run(const QStringList &arguments) const;
    void use_language(const QString &language);
    // The menu's export of the catalogue into `target`, from a window that
    // is closed again afterwards.
    void export_from_menu(const char *action_name, const QString &target, const QString &language);
    QString upload_from_window(QMessageBox::StandardButton answer);

    std::unique_ptr<test_folder> m_folder;
    std::unique_ptr<QTranslator> m_translator;
};

void tst_command_line::initTestCase()
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void tst_command_line::init()
{
    m_folder = std::make_unique<test_folder>();
    const QString program = m_folder->file(QStringLiteral("/kinoshelf"));
    QVERIFY(QFile::copy(QStringLiteral(KINO_BINARY_DIR "/kinoshelf"), program));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QDir().mkpath(m_folder->file(QStringLiteral("/lang"))));
    QVERIFY(QFile::copy(QStringLiteral(KINO_BINARY_DIR "/lang/Kinoshelf_fr.qm"),
                        m_folder->file(QStringLiteral("/lang/Kinoshelf_fr.qm"))));
    m_folder->write_settings({{kino::key_version, kino::app_version}, {kino::key_lang, kino::lang_en}});
}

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
    process.setWorkingDirectory(m_folder->path());
    process.start(m_folder->file(QStringLiteral("/kinoshelf")), arguments);
    program_run result;
    result.finished = process.waitForFinished(end_limit_ms);
    if (!result.finished)
        process.kill();
    result.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void tst_command_line::use_language(const QString &language)
{
    m_folder->write_settings({{kino::key_lang, language}});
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
    QTest::newRow("a misspelt option") << QStringList {"--exporthtml", "page.html"} << false;
    QTest::newRow("export html") << QStringList {"--export-html", "page.html"} << true;
    QTest::newRow("export csv, file after the sign") << QStringList {"--export-csv=list.csv"} << true;
    QTest::newRow("upload after another option") << QStringList {"-platform", "offscreen", "--upload"} << true;
    QTest::newRow("short help") << QStringList {"-h"} << true;
    QTest::newRow("version") << QStringList {"--version"} << true;
}

void tst_command_line::options_choose_no_window()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, no_window);

    QList<QByteArray> bytes {"kinoshelf"};
    for (const QString &argument : arguments)
        bytes << argument.toLocal8Bit();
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
        const QByteArray action = option == QByteArray("--export-html") ? "action_export_html" : "action_export_csv";
        QTest::newRow(name) << QString::fromLatin1(option) << action << QString::fromLatin1(language)
                            << QString::fromLatin1(database) << first_line;
    };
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
    if (database != QLatin1String("chosen"))
        fill_catalogue(path, catalogue());
    use_language(language);
    const QByteArray database_bytes = file_bytes(path);
    const QByteArray settings_bytes = file_bytes(m_folder->file(kino::settings_file));
    const QStringList files_before = files_in(QFileInfo(path).path());

    // A name relative to the folder the task starts in.
    const program_run result = run({option, QStringLiteral("command_line.out")});

    QVERIFY(result.finished);
    QCOMPARE(result.exit_code, 0);
    QCOMPARE(result.out, QString());
    const QString written = m_folder->file(QStringLiteral("/command_line.out"));
    QVERIFY2(result.err.contains(written), qPrintable(result.err));
    QCOMPARE(file_bytes(written).split('\n').first(), first_line);
    // Only read: nothing of the database or the settings changed, and no
    // journal or backup was made beside the database.
    QCOMPARE(file_bytes(path), database_bytes);
    QCOMPARE(file_bytes(m_folder->file(kino::settings_file)), settings_bytes);
    QStringList files_after = files_in(QFileInfo(path).path());
    files_after.removeOne(QStringLiteral("command_line.out"));
    QCOMPARE(files_after, files_before);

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
    std::optional<write_lock_holder> writer;
    if (state == QLatin1String("locked")) {
        writer.emplace(database);
        QVERIFY2(writer->locked(), qPrintable(writer->error()));
    } else if (state == QLatin1String("damaged")) {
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
        QVERIFY(QFile::remove(database));
        QVERIFY(old_database::build(database, {QStringLiteral("CREATE TABLE notes (x);")}));
    } else if (state == QLatin1String("empty")) {
        QVERIFY(write_file_bytes(database, QByteArray()));
    } else {
        QVERIFY(QFile::remove(database));
    }
    const QString target_path = m_folder->file(target);
    const QByteArray earlier("the earlier export\n");
    QVERIFY(write_file_bytes(target_path, earlier));
    const QByteArray database_bytes = file_bytes(database);
    const QStringList files_before = files_in(m_folder->path());

    const QStringList arguments
        = option == QLatin1String("--upload") ? QStringList {option} : QStringList {option, target_path};
    const program_run result = run(arguments);

    QVERIFY(result.finished);
    QCOMPARE(result.exit_code, 1);
    QVERIFY2(result.err.contains(said), qPrintable(result.err));
    QVERIFY2(result.err.contains(QDir::toNativeSeparators(database)), qPrintable(result.err));
    QCOMPARE(file_bytes(target_path), earlier);
    QCOMPARE(server.files(), QStringList());
    QCOMPARE(QFile::exists(database), state != QLatin1String("missing"));
    QCOMPARE(file_bytes(database), database_bytes);
    QCOMPARE(files_in(m_folder->path()), files_before);
}

void tst_command_line::unwritable_target_is_an_error_data()
{
    QTest::addColumn<QStringList>("arguments"); // "@" stands for the program folder
    QTest::addColumn<QString>("said");

    const QString missing_folder = QStringLiteral("@/no_such_folder/page.html");
    QTest::newRow("html into a missing folder")
        << QStringList {QStringLiteral("--export-html"), missing_folder} << "File cannot be opened: " + missing_folder;
    QTest::newRow("csv onto a folder") << QStringList {"--export-csv", "@/lang"} << "File cannot be opened: @/lang";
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
    QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("/no_such_folder"))));
}

void tst_command_line::wrong_usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");

    QTest::newRow("unknown option") << QStringList {"--export-html", "page.html", "--bogus"} << "bogus";
    QTest::newRow("missing file name") << QStringList {"--export-csv"} << "--export-csv";
    QTest::newRow("empty file name") << QStringList {"--export-html="} << "The option --export-html needs a file name.";
    QTest::newRow("a file without option")
        << QStringList {"--upload", "page.html"} << "A file name is given without an option: page.html";
    QTest::newRow("the same option twice") << QStringList {"--export-csv", "a.csv", "--export-csv", "b.csv"}
                                           << "The option --export-csv is given more than once.";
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
    QTest::newRow("--version") << "--version"
                               << "en"
                               << "Kinoshelf 1.9\n";
}

void tst_command_line::help_lists_options()
{
    QFETCH(QString, option);
    QFETCH(QString, language);
    QFETCH(QString, first_words);
    m_folder->write_settings({{kino::key_lang, language}});

    const program_run result = run({option});

    QVERIFY(result.finished);
    QCOMPARE(result.exit_code, 0);
    QCOMPARE(result.err, QString());
    QVERIFY2(result.out.startsWith(first_words), qPrintable(result.out));
    if (option == QLatin1String("--version"))
        return;
    for (const char *name : {"--export-html", "--export-csv", "--upload", "--help", "--version"})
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

    ftp_test_server server(QStringLiteral("john"), QStringLiteral("secret"));
    QVERIFY2(server.started(), qPrintable(server.error()));
    QVERIFY(server.make_directory(QStringLiteral("/www")));
    m_folder->write_settings({{kino::key_ftp_host, QStringLiteral("127.0.0.1")},
                              {kino::key_ftp_port, QString::number(server.port())},
                              {kino::key_ftp_path, QStringLiteral("/www/")},
                              {kino::key_ftp_login, login},
                              {kino::key_ftp_password, scramble_password(stored_password)}});
    fill_catalogue(m_folder->database_path(), catalogue());
    const QString from_menu = m_folder->file(QStringLiteral("/menu.html"));
    export_from_menu("action_export_html", from_menu, kino::lang_en);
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
    // The page the window's upload sends, beside the program and on the
    // server, and nothing else there: no temporary name left behind.
    QCOMPARE(file_bytes(m_folder->file(kino::html_export_file)), file_bytes(from_menu));
    QCOMPARE(server.files(), QStringList {QStringLiteral("/www/kinoshelf.html")});
    QCOMPARE(file_bytes(server.file(QStringLiteral("/www/kinoshelf.html"))), file_bytes(from_menu));
}

QString tst_command_line::upload_from_window(QMessageBox::StandardButton answer)
{
    MainWindow window(kino::lang_en, kino::app_version);
    modal_answers answers;
    answers.press(answer);
    window.findChild<QAction *>(QStringLiteral("action_upload"))->trigger();
    QWidget *upload_window = nullptr;
    for (QWidget *candidate : QApplication::topLevelWidgets()) {
        if (candidate->isVisible() && candidate->objectName() == QLatin1String("upload_window"))
            upload_window = candidate;
    }
    if (!upload_window)
        return QStringLiteral("no upload window");
    auto *button = upload_window->findChild<QPushButton *>(QStringLiteral("close_button"));
    auto *label = upload_window->findChild<QLabel *>(QStringLiteral("information_label"));
    if (!QTest::qWaitFor([button] { return button->text() == QLatin1String("Close"); }, end_limit_ms))
        return QStringLiteral("no end: ") + label->text();
    const QString end = label->text();
    upload_window->close();
    return answers.finished() ? end : QStringLiteral("not asked about the certificate");
}

// The command line never trusts a certificate by itself: it says how to
// trust it from the window, and after that it uploads.
void tst_command_line::unknown_certificate_is_trusted_only_from_window()
{
    tls_ftp_test_server server;
    QVERIFY2(server.started(), qPrintable(server.error()));
    const QString name = QStringLiteral("127.0.0.1:%1").arg(server.port());
    const QString on_server = server.file(QStringLiteral("/www/kinoshelf.html"));
    m_folder->write_settings({{kino::key_ftp_host, QStringLiteral("127.0.0.1")},
                              {kino::key_ftp_port, QString::number(server.port())},
                              {kino::key_ftp_path, server.file(QStringLiteral("/www/"))},
                              {kino::key_ftp_login, tls_ftp_test_server::user()},
                              {kino::key_ftp_password, scramble_password(QStringLiteral("guest"))}});
    fill_catalogue(m_folder->database_path(), catalogue());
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
    QVERIFY2(result.err.contains(server.fingerprint()), qPrintable(result.err));
    QVERIFY(!QFile::exists(on_server));
    QCOMPARE(trusted(), QStringLiteral("none"));

    QCOMPARE(upload_from_window(QMessageBox::Yes), QStringLiteral("Upload done."));
    QCOMPARE(trusted(), server.key_pin());
    QVERIFY(QFile::remove(on_server));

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
    QVERIFY(trusted() != server.key_pin());
}

QTEST_MAIN(tst_command_line)
#include "tst_command_line.moc"
