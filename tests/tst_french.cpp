// The French interface: the program started with Conf/Lang = fr speaks
// French, and every text of the program has its French translation.

#include "app/start_stop.h"
#include "common/constants.h"
#include "config/password_scrambling.h"
#include "modal_answers.h"
#include "test_folder.h"
#include "titles/core/title_model.h"
#include "ui/main_window.h"
#include "write_lock_holder.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <memory>

// Three of the tests start the program through start_in_french and then share m_starter and
// m_translator. There is no cleanup slot, so each of the three removes the translator and resets
// the starter as its own last steps. The fourth test works on the translation file alone and
// starts nothing.
class tst_french : public QObject
{
    Q_OBJECT

private slots:
    void menus_and_list_in_french();
    void boxes_in_french();
    void locked_database_said_in_french();
    void every_text_translated();

private:
    // Lays out a French program folder and starts the program's start-up.
    void start_in_french(test_folder &folder, const QList<QPair<QString, QString>> &settings = {});

    // Made anew for each start. The test resets it while its own test_folder still exists, since
    // the folder is a local of the test.
    std::unique_ptr<start_stop> m_starter;
    std::unique_ptr<QTranslator> m_translator;
};

void tst_french::start_in_french(test_folder &folder, const QList<QPair<QString, QString>> &settings)
{
    QVERIFY(QDir().mkpath(folder.file(kino::lang_dir)));
    // The compiled translation comes from the build directory, so it has to be built before this
    // test runs. It must lie in the program folder before start() is called further down.
    QVERIFY(QFile::copy(QStringLiteral(KINO_BINARY_DIR "/lang/Kinoshelf_fr.qm"),
                        folder.file(kino::lang_dir) + QStringLiteral("Kinoshelf_fr.qm")));
    // The caller's settings are appended after the version and the language, so a test names only
    // what it needs beyond a French start.
    folder.write_settings(
        QList<QPair<QString, QString>> {{kino::key_version, kino::app_version}, {kino::key_lang, kino::lang_fr}}
        + settings);
    // A fresh translator for each start, handed to start() before it is installed. Installing it
    // comes before any window is made, because a text is translated at the moment it is asked for.
    m_translator = std::make_unique<QTranslator>();
    m_starter = std::make_unique<start_stop>();
    m_starter->start(*m_translator);
    QCoreApplication::installTranslator(m_translator.get());
    QCOMPARE(m_starter->language(), kino::lang_fr);
}

void tst_french::menus_and_list_in_french()
{
    test_folder folder;
    start_in_french(folder);
    {
        // The window lives in an inner block so that it is destroyed before the translator is
        // removed. Removing a translator sends a language change to the application, which would
        // reach a window still open.
        MainWindow window(m_starter->language(), kino::app_version);
        QStringList menus;
        const auto actions = window.menuBar()->actions();
        for (QAction *action : actions)
            menus << action->text();
        // The comparison covers the order of the menus and their & marks as well, which set the
        // keyboard letter of each menu.
        QCOMPARE(menus, (QStringList {"&Titres", "&Prêt", "&Affichage", "&Base de données", "&Options", "&?"}));
        QCOMPARE(window.findChild<QAction *>("action_add")->text(), QStringLiteral("&Ajouter"));
        QCOMPARE(window.list_model()->headerData(title_model::borrower_column, Qt::Horizontal).toString(),
                 QStringLiteral("EMPRUNTEUR"));
        // The catalogue of a new folder is empty, hence the zeros. The tabs between the counts are
        // part of the translated text.
        QCOMPARE(window.findChild<QLabel *>("statistics_label")->text(),
                 QStringLiteral("Total : 0\t\tDVD : 0\t\tBLURAY : 0\t\tCOMBO : 0\t\tPrêtés : 0"));
    }
    QCoreApplication::removeTranslator(m_translator.get());
    m_starter.reset();
}

void tst_french::boxes_in_french()
{
    test_folder folder;
    // The settings name a database file in a folder that does not exist, which is what makes the
    // window speak up while it is being built.
    start_in_french(folder, {{kino::key_base_file, folder.file("/absent/bdd.db")}});
    QString button;
    modal_answers answers;
    // The answers are queued before the window is made, because the box opens inside its
    // constructor. This first one reads the button's text while the box is still there, then
    // closes it.
    answers.then([&button](QDialog *dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(dialog))
            button = box->buttons().value(0)->text();
        dialog->accept();
    });
    // Spare answers for whatever boxes follow the first one, so that none stays open and blocks
    // the constructor. Nothing checks that all twelve are used.
    for (int i = 0; i < 12; ++i)
        answers.accept();
    {
        MainWindow window(m_starter->language(), kino::app_version);
        QVERIFY2(answers.texts().value(0).startsWith(
                     QStringLiteral("Le fichier de base %1 n'est pas là : le disque qui le contient n'est peut-être "
                                    "pas branché, ou il a été déplacé ou supprimé.\n")
                         .arg(folder.file("/absent/bdd.db"))),
                 qPrintable(answers.texts().value(0)));
        QCOMPARE(answers.titles().value(0), QStringLiteral("Kinoshelf - Attention"));
        QCOMPARE(button, QStringLiteral("OK"));
    }
    // The toolkit's own button texts are French as well.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Oui"));
    QCoreApplication::removeTranslator(m_translator.get());
    m_starter.reset();
}

// SQLite speaks English whatever the language, and the toolkit translates
// its own words: the reason is the program's French, SQLite's text apart.
void tst_french::locked_database_said_in_french()
{
    test_folder folder;
    start_in_french(folder,
                    {{kino::key_ftp_host, QStringLiteral("127.0.0.1")},
                     {kino::key_ftp_port, QStringLiteral("21")},
                     {kino::key_ftp_path, QStringLiteral("/")},
                     {kino::key_ftp_login, QStringLiteral("john")},
                     {kino::key_ftp_password, scramble_password(QStringLiteral("secret"))}});
    {
        MainWindow window(m_starter->language(), kino::app_version);
        // The lock is taken only once the window is up, so the start reads the database
        // undisturbed and the upload alone meets the lock.
        write_lock_holder writer(folder.database_path());
        QVERIFY2(writer.locked(), qPrintable(writer.error()));
        modal_answers answers;
        // Queued before the trigger: the box is modal, and trigger() comes back only after it has
        // been closed.
        answers.accept();
        window.findChild<QAction *>(QStringLiteral("action_upload"))->trigger();
        QVERIFY(answers.finished());
        const QString text = answers.last_text();
        QVERIFY2(text.startsWith(QStringLiteral(u"La base de données ne peut pas être lue")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral(u"L'erreur renvoyée est :\nUn autre programme écrit dans la base de "
                                              u"données.\n(SQLite: database is locked)")),
                 qPrintable(text));
        // QSqlError::text() joins the database's text and the driver's text with a blank. This
        // makes sure that the two were not shown run together, as "database is locked
        // Impossible..." would be.
        QVERIFY2(!text.contains(QStringLiteral("locked Impossible")), qPrintable(text));
    }
    QCoreApplication::removeTranslator(m_translator.get());
    m_starter.reset();
}

void tst_french::every_text_translated()
{
    // lupdate over the sources into a copy of the translation file: a text
    // that is shown to the user but has no French form shows as unfinished.
    QTemporaryDir work;
    // lupdate rewrites the file it is given, so it works on a copy and the source tree stays as it
    // was.
    const QString copy = work.filePath(QStringLiteral("Kinoshelf_fr.ts"));
    QVERIFY(QFile::copy(QStringLiteral(KINO_SOURCE_DIR "/lang/Kinoshelf_fr.ts"), copy));
    // QFile::copy keeps the permissions of the source. From a read-only source tree the copy could
    // not be written by lupdate without this.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QProcess lupdate;
    // Texts no longer in the sources are dropped from the copy, and no line numbers are written to
    // it. What matters afterwards is only the state of each remaining text.
    lupdate.start(QLibraryInfo::path(QLibraryInfo::BinariesPath) + QStringLiteral("/lupdate"),
                  {QStringLiteral("-no-obsolete"), QStringLiteral("-locations"), QStringLiteral("none"),
                   QStringLiteral(KINO_SOURCE_DIR "/src"), QStringLiteral("-ts"), copy});
    // Also false when lupdate could not be started, so a missing tool fails the test instead of
    // passing for a complete translation.
    QVERIFY(lupdate.waitForFinished(120000));
    QCOMPARE(lupdate.exitCode(), 0);

    QFile file(copy);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // An empty or damaged file would contain no unfinished text either. Finding a context first
    // shows that the count below is made on a real translation file.
    QVERIFY(content.contains("<context>"));
    QCOMPARE(content.count("type=\"unfinished\""), 0);
    QCOMPARE(content.count("type=\"vanished\""), 0);
}

// The tests open windows, so they need the full QApplication that this macro creates.
QTEST_MAIN(tst_french)
#include "tst_french.moc"
