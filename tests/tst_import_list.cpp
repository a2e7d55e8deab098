// Importing a list through the real main window: the preview answered with
// the keyboard, the titles and loans checked in the database file
// afterwards, the program's own export read back to the same bytes, and
// nothing written on Cancel or when the import fails or is killed part-way.

#include "app/constants.h"
#include "catalogue_fixture.h"
#include "database_reading.h"
#include "file_size_limit.h"
#include "import/import_list.h"
#include "import/import_preview.h"
#include "import/import_writer.h"
#include "lending_fixture.h"
#include "modal_answers.h"
#include "store/sql_functions.h"
#include "test_folder.h"
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTranslator>

#include <memory>

namespace {

// Titles a catalogue can hold that a list could mangle: quotes and
// separators, accents, articles already moved, the same title twice and
// on two disc types, and every way a combo is lent.
QVector<fixture_title> awkward_catalogue()
{
    return {
        {QStringLiteral("Tom & Jerry; <\"Best of\">"), kino::type_dvd, {}},
        {QStringLiteral("Paris, je t'aime"), kino::type_bluray, {{kino::type_bluray, "Paul"}}},
        {QStringLiteral("Heat"), kino::type_combo, {{kino::type_combo, "Anne"}, {kino::type_bluray, "ANNE"}}},
        {QStringLiteral("Heat"), kino::type_dvd, {}},
        {QStringLiteral("Matrix (The)"), kino::type_combo, {{kino::type_dvd, "Anne"}, {kino::type_bluray, "<Bruno>"}}},
        {QStringLiteral("Grand bleu (Le)"), kino::type_bluray, {{kino::type_bluray, QStringLiteral("Zoé")}}},
        {QStringLiteral("La Land (La)"), kino::type_dvd, {}},
        {QStringLiteral("Eté meurtrier (L')"), kino::type_dvd, {}},
        {QStringLiteral("Dune"), kino::type_combo_digital, {{kino::type_bluray, QStringLiteral("Léa")}}},
        {QStringLiteral("Casino"), kino::type_combo, {{kino::type_dvd, "Marc"}}},
        {QStringLiteral("Amélie"), kino::type_dvd, {{kino::type_dvd, "Paul"}}},
        {QStringLiteral("Alien"), kino::type_dvd, {}},
        {QStringLiteral("Alien"), kino::type_dvd, {}},
    };
}

// What the preview showed.
struct preview_seen
{
    QString new_count;
    QString already_count;
    QString unreadable_count;
    QString problems;
    QString loans; // the loans check box's text, empty when hidden
    bool type_chooser = false;
    bool stayed_open = false; // the key did not close it (then Escape did)
    QStringList unnamed; // controls a screen reader could reach without a name
};

// Reads the preview, then answers it with one key: Return (the default
// button, Import) or Escape; a disc type is chosen first when given.
modal_answers::step answer_preview(preview_seen &seen, Qt::Key key, const QString &type = QString())
{
    return [&seen, key, type](QDialog *dialog) {
        auto *preview = qobject_cast<import_preview *>(dialog);
        if (!preview) {
            dialog->reject();
            return;
        }
        if (!type.isEmpty())
            preview->findChild<QComboBox *>()->setCurrentText(type);
        const QList<QLabel *> labels = preview->findChildren<QLabel *>();
        const auto count_of = [&labels](const QString &start) {
            for (QLabel *label : labels) {
                if (label->buddy() && label->text().startsWith(start))
                    return static_cast<QLabel *>(label->buddy())->text();
            }
            return QStringLiteral("<none>");
        };
        seen.new_count = count_of("New titles");
        seen.already_count = count_of("Already");
        seen.unreadable_count = count_of("Lines that are not imported:");
        auto *problems = preview->findChild<QPlainTextEdit *>();
        seen.problems = problems->isVisibleTo(preview) ? problems->toPlainText() : QString();
        auto *loans = preview->findChild<QCheckBox *>();
        seen.loans = loans->isVisibleTo(preview) ? loans->text() : QString();
        seen.type_chooser = preview->findChild<QComboBox *>()->isVisibleTo(preview);
        for (QWidget *control : preview->findChildren<QWidget *>()) {
            if (control->isVisibleTo(preview) && control->focusPolicy() != Qt::NoFocus
                && control->accessibleName().isEmpty())
                seen.unnamed << QString::fromLatin1(control->metaObject()->className());
        }
        // The key goes where the dialog's keyboard focus is: Import at first.
        QTest::keyClick(preview->focusWidget() ? preview->focusWidget() : preview, key);
        seen.stayed_open = preview->isVisible();
        if (seen.stayed_open)
            QTest::keyClick(preview, Qt::Key_Escape);
    };
}

// Every title of the file with its lending columns, as "type|title|dvd
// flag|bluray flag|dvd borrower|bluray borrower", in Id order.
QStringList stored_rows(const QString &database)
{
    QStringList rows;
    const auto read = read_database(database,
                                    QStringLiteral("SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,"
                                                   "is_combo,sort_title FROM films ORDER BY Id;"));
    for (const QVariantList &r : read)
        rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                    .arg(r[0].toString(), r[1].toString())
                    .arg(r[2].toInt())
                    .arg(r[3].toInt())
                    .arg(r[4].toString(), r[5].toString())
                    .arg(r[6].toInt())
                    .arg(r[7].toString());
    return rows;
}

// The open loans as "title|disc|borrower|day".
QStringList open_loans(const QString &database)
{
    QStringList loans;
    const auto read
        = read_database(database,
                        QStringLiteral("SELECT title,disc,borrower,substr(lent_on,1,10) FROM kinoshelf_loans "
                                       "WHERE returned_on='' ORDER BY title,disc;"));
    for (const QVariantList &r : read)
        loans << QStringLiteral("%1|%2|%3|%4").arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString());
    return loans;
}

QStringList snapshots_in(const QString &folder)
{
    return QDir(folder + QStringLiteral("/snapshots")).entryList(QDir::Files);
}

QString today()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

// The writing of a big import in a process of its own, killed by the test
// part-way: `tst_import_list --write-import DATABASE TITLES`.
int write_import_child(int argc, char *argv[])
{
    QApplication application(argc, argv);
    sql_functions database(nullptr, QString::fromLocal8Bit(argv[2]));
    QVector<planned_title> titles;
    const int count = QByteArray(argv[3]).toInt();
    for (int i = 0; i < count; ++i) {
        planned_title title;
        title.title = QStringLiteral("Imported %1").arg(i, 6, 10, QLatin1Char('0'));
        title.type = i % 2 ? kino::type_combo : kino::type_dvd;
        title.dvd_lent = i % 7 == 0;
        title.dvd_borrower = QStringLiteral("Paul");
        titles.append(title);
    }
    return write_import(&database, titles) ? 0 : 1;
}

} // namespace

class tst_import_list : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void own_export_reads_back_to_the_same_bytes_data();
    void own_export_reads_back_to_the_same_bytes();
    void list_files_data();
    void list_files();
    void cancel_writes_nothing();
    void preview_in_french();
    void refused_title_writes_nothing();
    void full_disk_imports_nothing();
    void killed_import_leaves_all_or_nothing_data();
    void killed_import_leaves_all_or_nothing();

private:
    void open_window(const QVector<fixture_title> &titles);
    QByteArray export_csv();

    std::unique_ptr<test_folder> m_folder;
    std::unique_ptr<MainWindow> m_window;
};

void tst_import_list::initTestCase()
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void tst_import_list::cleanup()
{
    m_window.reset();
    m_folder.reset();
}

void tst_import_list::open_window(const QVector<fixture_title> &titles)
{
    m_window.reset();
    m_folder.reset(); // its end forgets the program folder
    m_folder = std::make_unique<test_folder>();
    fill_catalogue(m_folder->database_path(), titles);
    m_window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
}

QByteArray tst_import_list::export_csv()
{
    const QString target = m_folder->file(QStringLiteral("/exported.csv"));
    QFile::remove(target);
    modal_answers answers;
    answers.then(save_as(target));
    m_window->findChild<QAction *>(QStringLiteral("action_export_csv"))->trigger();
    if (!answers.finished())
        return QByteArray();
    return file_bytes(target);
}

void tst_import_list::own_export_reads_back_to_the_same_bytes_data()
{
    QTest::addColumn<bool>("dropped"); // on the list, else opened by path
    QTest::newRow("opened") << false;
    QTest::newRow("dropped on the list") << true;
}

// A catalogue exported, then imported into an empty one, exports to the
// same bytes; the loans start on the day of the import.
void tst_import_list::own_export_reads_back_to_the_same_bytes()
{
    QFETCH(bool, dropped);
    open_window(awkward_catalogue());
    const QByteArray exported = export_csv();
    QVERIFY(exported.contains("Matrix (The);YES;Anne (DVD)  -  <Bruno> (BLURAY)"));
    const QString list
        = QDir::tempPath() + QStringLiteral("/kinoshelf-import-%1.csv").arg(QCoreApplication::applicationPid());
    QVERIFY(write_file_bytes(list, exported));

    open_window({});
    preview_seen seen;
    modal_answers answers;
    answers.then(answer_preview(seen, Qt::Key_Return));
    if (dropped) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(list)});
        QWidget *viewport = m_window->title_table()->viewport();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        QVERIFY(drop.isAccepted());
        QTRY_VERIFY_WITH_TIMEOUT(answers.finished(), 10000);
        QTRY_COMPARE(m_window->list_model()->rowCount(), 13);
    } else {
        QVERIFY(import_list::offer(m_window.get(), list));
        QVERIFY(answers.finished());
    }
    QFile::remove(list);

    QCOMPARE(seen.new_count, QStringLiteral("13"));
    QCOMPARE(seen.already_count, QStringLiteral("0"));
    QCOMPARE(seen.problems, QString());
    QVERIFY2(seen.loans.startsWith("&Take over the 7 lent titles of the list as loans, dated today"),
             qPrintable(seen.loans));
    QCOMPARE(m_window->list_model()->rowCount(), 13);
    QCOMPARE(snapshots_in(m_folder->path()), QStringList()); // nothing to keep of an empty catalogue
    QCOMPARE(export_csv().split('\n'), exported.split('\n'));
    const QString day = today();
    QCOMPARE(open_loans(m_folder->database_path()),
             QStringList({"Amélie|DVD|Paul|" + day, "Casino|DVD|Marc|" + day, "Dune|BLURAY|Léa|" + day,
                          "Grand bleu (Le)|BLURAY|Zoé|" + day, "Heat|BLURAY|Anne|" + day, "Heat|DVD|Anne|" + day,
                          "Matrix (The)|BLURAY|<Bruno>|" + day, "Matrix (The)|DVD|Anne|" + day,
                          "Paris, je t'aime|BLURAY|Paul|" + day}));
    QCOMPARE(read_database(m_folder->database_path(), "PRAGMA integrity_check;"), QList<QVariantList>({{"ok"}}));
}

void tst_import_list::list_files_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("type"); // chosen for lines without one; empty: left as it is
    QTest::addColumn<QStringList>("counts"); // new, already there, not imported
    QTest::addColumn<QString>("problems");
    QTest::addColumn<bool>("type_chooser");
    QTest::addColumn<QStringList>("added"); // rows after the catalogue's two

    const QString day = QLocale().toString(QDate::currentDate(), QLocale::LongFormat);
    QTest::newRow("spreadsheet: commas, quotes, byte-order mark")
        << QByteArray("\xEF\xBB\xBFTitle,Disc,Lent,Borrower\r\n\"Good, the Bad\",Blu-ray,yes,paul\r\n"
                      "\"Say \"\"Hi\"\"\",dvd,no,\r\nalien,DVD,,\r\nl'\xC3\xA9t\xC3\xA9 meurtrier,,,\r\n")
        << "COMBO" << QStringList {"3", "1", "0"} << QString() << true
        << QStringList {"BLURAY|Good, the Bad|0|1||Paul|0|GOOD, THE BAD", "DVD|Say \"Hi\"|0|0|||0|SAY \"HI\"",
                        "COMBO|Eté meurtrier (L')|0|0|||1|ETE MEURTRIER (L')"};
    QTest::newRow("Windows-1252, French header, tabs")
        << QByteArray("Titre\tType\tPr\xEAt\xE9\tEmprunteur\nC\x9Cur fid\xE8le\tDVD\tOUI\tL\xE9\x61\n"
                      "Am\xE9lie\tBLURAY\t\t\n")
        << QString() << QStringList {"2", "0", "0"} << QString() << false
        << QStringList {"DVD|Cœur fidèle|1|0|Léa||0|CŒUR FIDELE", "BLURAY|Amélie|0|0|||0|AMELIE"};
    QTest::newRow("unreadable lines and a title too long")
        << QByteArray("Type;Title;Lent;Borrower\nVHS;Rocky;;\nDVD;;;\nBLURAY;Heat;YES;Anne\nDVD;Ronin;maybe;\n"
                      "DVD;"
                      + QByteArray(101, 'x') + ";;\n")
        << QString() << QStringList {"1", "0", "4"}
        << "Line 2: \"VHS\" is not a disc type\nLine 3: no title\n"
           "Line 5: \"maybe\" in the lent column is neither yes nor no\n"
           "Line 6: the title is longer than 100 characters: "
            + QString(101, 'x')
        << false << QStringList {"BLURAY|Heat|0|1||Anne|0|HEAT"};
    QTest::newRow("nothing new: Import cannot be pressed")
        << QByteArray("Title\nAlien\n") << QString() << QStringList {"0", "1", "0"} << QString() << true
        << QStringList();
    Q_UNUSED(day);
}

// Lists of spreadsheets through the preview into a catalogue of two titles:
// what the preview says, what is added, and a snapshot of the catalogue
// taken first whenever something is.
void tst_import_list::list_files()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, type);
    QFETCH(QStringList, counts);
    QFETCH(QString, problems);
    QFETCH(bool, type_chooser);
    QFETCH(QStringList, added);
    open_window({{"Alien", kino::type_dvd, {}}, {"Heat", kino::type_dvd, {}}});
    const QStringList before = stored_rows(m_folder->database_path());
    const QString list = m_folder->file("/list.csv");
    QVERIFY(write_file_bytes(list, bytes));

    preview_seen seen;
    modal_answers answers;
    answers.then(answer_preview(seen, Qt::Key_Return, type));
    const redisplay_counter refreshes(m_window->list_model());
    const bool imported = import_list::offer(m_window.get(), list);

    QVERIFY(answers.finished());
    QCOMPARE((QStringList {seen.new_count, seen.already_count, seen.unreadable_count}), counts);
    QCOMPARE(seen.problems, problems);
    QCOMPARE(seen.type_chooser, type_chooser);
    QCOMPARE(seen.unnamed, QStringList());
    QCOMPARE(imported, !added.isEmpty());
    QCOMPARE(seen.stayed_open, added.isEmpty());
    QCOMPARE(refreshes.count(), added.isEmpty() ? 0 : 1);
    QCOMPARE(stored_rows(m_folder->database_path()), before + added);
    const QStringList snapshots = snapshots_in(m_folder->path());
    QCOMPARE(snapshots.size(), added.isEmpty() ? 0 : 1);
    if (!snapshots.isEmpty())
        QCOMPARE(stored_rows(m_folder->path() + "/snapshots/" + snapshots.first()), before);
}

void tst_import_list::cancel_writes_nothing()
{
    open_window({{"Alien", kino::type_dvd, {}}});
    const QByteArray before = file_bytes(m_folder->database_path());
    const QString list = m_folder->file("/list.csv");
    QVERIFY(write_file_bytes(list, "Title;Lent;Borrower\nHeat;YES;Paul\nRonin;;\n"));

    preview_seen seen;
    modal_answers answers;
    // The second answer is there to catch any box shown after the cancel.
    answers.then(answer_preview(seen, Qt::Key_Escape)).press(QMessageBox::Ok);
    QVERIFY(!import_list::offer(m_window.get(), list));

    QCOMPARE(answers.answered(), 1);
    QCOMPARE(seen.new_count, QStringLiteral("2"));
    QCOMPARE(file_bytes(m_folder->database_path()), before);
    QCOMPARE(snapshots_in(m_folder->path()), QStringList());
}

// The preview and the reasons of unreadable lines speak the interface's
// language.
void tst_import_list::preview_in_french()
{
    QTranslator french;
    QVERIFY(french.load(QStringLiteral(KINO_BINARY_DIR "/lang/Kinoshelf_fr.qm")));
    QCoreApplication::installTranslator(&french);
    open_window({});
    const QString list = m_folder->file("/liste.csv");
    QVERIFY(write_file_bytes(list, "Type;Titre;Prêté;Emprunteur\nVHS;Rocky;;\nDVD;Heat;OUI;Paul\n"));

    QString caption;
    preview_seen seen;
    modal_answers answers;
    answers.then([&](QDialog *dialog) {
        caption = dialog->windowTitle();
        answer_preview(seen, Qt::Key_Escape)(dialog);
    });
    import_list::offer(m_window.get(), list);
    QCoreApplication::removeTranslator(&french);

    QVERIFY(answers.finished());
    QCOMPARE(caption, QStringLiteral("Kinoshelf - Importer une liste"));
    QCOMPARE(seen.problems, QStringLiteral("Ligne 2 : « VHS » n'est pas un type de disque"));
    QVERIFY2(seen.loans.startsWith("&Reprendre les 1 titres prêtés de la liste comme prêts"), qPrintable(seen.loans));
}

// The database refuses one title in the middle of the list: the user is
// told, and neither the titles before it nor their loans stay.
void tst_import_list::refused_title_writes_nothing()
{
    open_window({{"Alien", kino::type_dvd, {}}});
    m_window.reset();
    read_database(m_folder->database_path(),
                  "CREATE TRIGGER refuse BEFORE INSERT ON films WHEN new.title = 'Refused' "
                  "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;");
    m_window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
    const QStringList before = stored_rows(m_folder->database_path());
    const QString list = m_folder->file("/list.csv");
    QVERIFY(write_file_bytes(list, "Title;Lent;Borrower\nHeat;YES;Paul\nRefused;;\nRonin;YES;Anne\n"));

    preview_seen seen;
    modal_answers answers;
    answers.then(answer_preview(seen, Qt::Key_Return)).press(QMessageBox::Ok).press(QMessageBox::Ok);
    QVERIFY(!import_list::offer(m_window.get(), list));

    QVERIFY(answers.finished());
    QVERIFY2(answers.texts().value(1).contains("refused by the test"), qPrintable(answers.texts().value(1)));
    QCOMPARE(answers.last_text(),
             QStringLiteral("Nothing was imported: the catalogue is as it was before the import."));
    QCOMPARE(stored_rows(m_folder->database_path()), before);
    QCOMPARE(open_loans(m_folder->database_path()), QStringList());
    QCOMPARE(m_window->list_model()->rowCount(), 1);
}

// The disk fills up in the middle of a long import (a file-size limit stops
// the writes as a full disk does): the user hears why the database refused
// and that nothing was imported, and nothing was.
void tst_import_list::full_disk_imports_nothing()
{
    open_window({{"Alien", kino::type_dvd, {{kino::type_dvd, "Anne"}}}});
    const QStringList before = stored_rows(m_folder->database_path());
    QByteArray lines("Title;Lent;Borrower\n");
    for (int i = 0; i < 3000; ++i)
        lines
            += "A long title of the imported shelf, number " + QByteArray::number(i) + (i % 5 ? ";;\n" : ";YES;Paul\n");
    const QString list = m_folder->file("/list.csv");
    QVERIFY(write_file_bytes(list, lines));

    preview_seen seen;
    modal_answers answers;
    answers.then(answer_preview(seen, Qt::Key_Return)).press(QMessageBox::Ok).press(QMessageBox::Ok);
    {
        // Room for the snapshot taken first, not for the titles.
        const file_size_limit disk_full(QFileInfo(m_folder->database_path()).size() + 8192);
        QVERIFY(!import_list::offer(m_window.get(), list));
    }

    QVERIFY(answers.finished());
    QVERIFY2(answers.texts().value(1).startsWith(QStringLiteral("Database cannot be modified.\nReturn error is :\n")),
             qPrintable(answers.texts().value(1)));
    QCOMPARE(answers.last_text(),
             QStringLiteral("Nothing was imported: the catalogue is as it was before the import."));
    QCOMPARE(stored_rows(m_folder->database_path()), before);
    QCOMPARE(integrity_of(m_folder->database_path()), QStringLiteral("ok"));
    QCOMPARE(m_window->list_model()->rowCount(), 1);
}

void tst_import_list::killed_import_leaves_all_or_nothing_data()
{
    QTest::addColumn<int>("then_ms"); // after the journal appears
    QTest::newRow("first rows written") << 0;
    QTest::newRow("well on its way") << 150;
    QTest::newRow("near its end") << 600;
}

// A process writing an import of 60,000 titles is killed with SIGKILL: the
// file holds the catalogue as it was, or every title with its loan.
void tst_import_list::killed_import_leaves_all_or_nothing()
{
    QFETCH(int, then_ms);
    constexpr int imported = 60000;
    m_folder.reset();
    m_folder = std::make_unique<test_folder>();
    const QString database = m_folder->database_path();
    fill_catalogue(database, {{"Alien", kino::type_dvd, {{kino::type_dvd, "Anne"}}}, {"Heat", kino::type_dvd, {}}});

    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({"--write-import", database, QString::number(imported)});
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    QVERIFY(child.waitForStarted());
    const QString journal = database + "-journal";
    QDeadlineTimer deadline(60000);
    while (!QFile::exists(journal) && !deadline.hasExpired() && child.state() == QProcess::Running)
        QThread::usleep(200);
    QVERIFY2(QFile::exists(journal) || child.state() != QProcess::Running, "the import never began writing");
    QThread::msleep(then_ms);
    child.kill();
    QVERIFY(child.waitForFinished());
    // Killed, or finished just before the kill: either way all or nothing.
    QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() == 0);

    // Opened as the program's next start opens it: a journal left hot is
    // rolled back.
    QCOMPARE(read_database(database, "PRAGMA integrity_check;"), QList<QVariantList>({{"ok"}}));
    const int titles = read_database(database, "SELECT COUNT(*) FROM films;").value(0).value(0).toInt();
    QVERIFY2(titles == 2 || titles == 2 + imported, qPrintable(QString::number(titles)));
    const int lent = read_database(database, "SELECT COUNT(*) FROM films WHERE dvd_lent=1;").value(0).value(0).toInt();
    const int loans = read_database(database, "SELECT COUNT(*) FROM kinoshelf_loans WHERE returned_on='';")
                          .value(0)
                          .value(0)
                          .toInt();
    QCOMPARE(lent, titles == 2 ? 1 : 1 + (imported + 6) / 7);
    QCOMPARE(loans, titles == 2 ? 1 : 1 + (imported + 6) / 7);
}

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "--write-import") == 0)
        return write_import_child(argc, argv);
    QApplication application(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    tst_import_list test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_import_list.moc"
