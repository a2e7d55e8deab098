// The HTML and CSV exports through the Database menu of the real main window,
// against a real database file in a temporary program folder.

#include "app/constants.h"
#include "catalogue_fixture.h"
#include "file_size_limit.h"
#include "modal_answers.h"
#include "test_folder.h"
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace {

// One row for every way a lent cell is written, and a title that holds
// every character the two formats treat specially.
QVector<fixture_title> full_catalogue()
{
    return {
        {QStringLiteral("Tom & Jerry; <\"Best of\">"), kino::type_dvd, {}},
        {QStringLiteral("Heat"), kino::type_combo, {{kino::type_combo, "Anne"}, {kino::type_bluray, "ANNE"}}},
        {QStringLiteral("Alien"), kino::type_dvd, {}},
        {QStringLiteral("Matrix (The)"), kino::type_combo, {{kino::type_dvd, "Anne"}, {kino::type_bluray, "<Bruno>"}}},
        {QStringLiteral("Blade Runner"), kino::type_bluray, {{kino::type_bluray, QStringLiteral("Zoé")}}},
        {QStringLiteral("Dune"), kino::type_combo_digital, {{kino::type_bluray, QStringLiteral("Léa")}}},
        {QStringLiteral("Casino"), kino::type_combo, {{kino::type_dvd, "Marc"}}},
        {QStringLiteral("Amélie"), kino::type_dvd, {{kino::type_dvd, "Paul"}}},
    };
}

// The file split into its lines (the last one empty after the final line
// feed), so that a difference is shown by line; splitting loses no byte.
QByteArrayList lines_of(const QByteArray &bytes)
{
    return bytes.split('\n');
}

QByteArray expected(const QString &name)
{
    return file_bytes(QStringLiteral(KINO_SOURCE_DIR "/tests/data/") + name);
}

} // namespace

class tst_export : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void export_matches_expected_file_data();
    void export_matches_expected_file();
    void dialog_proposes_file_in_program_folder_data();
    void dialog_proposes_file_in_program_folder();
    void cancel_writes_and_says_nothing();
    void missing_folder_is_reported_data();
    void missing_folder_is_reported();
    void second_export_replaces_first_data();
    void second_export_replaces_first();
    void failed_write_keeps_earlier_file();

private:
    void open_window(const QVector<fixture_title> &titles);
    void trigger(const char *action_name);

    std::unique_ptr<test_folder> m_folder;
    std::unique_ptr<MainWindow> m_window;
};

void tst_export::initTestCase()
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void tst_export::init()
{
    m_folder = std::make_unique<test_folder>();
}

void tst_export::cleanup()
{
    m_window.reset();
    m_folder.reset();
}

void tst_export::open_window(const QVector<fixture_title> &titles)
{
    fill_catalogue(m_folder->database_path(), titles);
    m_window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
}

void tst_export::trigger(const char *action_name)
{
    auto *action = m_window->findChild<QAction *>(QLatin1String(action_name));
    QVERIFY2(action, action_name);
    action->trigger();
}

void tst_export::export_matches_expected_file_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<bool>("with_titles");
    QTest::addColumn<QString>("expected_file");

    QTest::newRow("html, every lent cell") << QByteArray("action_export_html") << true << "catalogue.html";
    QTest::newRow("csv, every lent cell") << QByteArray("action_export_csv") << true << "catalogue.csv";
    QTest::newRow("html, empty catalogue") << QByteArray("action_export_html") << false << "empty_catalogue.html";
    QTest::newRow("csv, empty catalogue") << QByteArray("action_export_csv") << false << "empty_catalogue.csv";
}

void tst_export::export_matches_expected_file()
{
    QFETCH(QByteArray, action);
    QFETCH(bool, with_titles);
    QFETCH(QString, expected_file);

    open_window(with_titles ? full_catalogue() : QVector<fixture_title>());
    const QString target = m_folder->file(QStringLiteral("/out.") + expected_file.section('.', -1));
    modal_answers answers;
    answers.then(save_as(target));
    trigger(action.constData());

    QVERIFY(answers.finished());
    QCOMPARE(lines_of(file_bytes(target)), lines_of(expected(expected_file)));
}

void tst_export::dialog_proposes_file_in_program_folder_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QString>("file_name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected_file");

    QTest::newRow("html") << QByteArray("action_export_html") << "kinoshelf.html"
                          << "*.HTML"
                          << "catalogue.html";
    QTest::newRow("csv") << QByteArray("action_export_csv") << "kinoshelf.csv"
                         << "*.CSV"
                         << "catalogue.csv";
}

void tst_export::dialog_proposes_file_in_program_folder()
{
    QFETCH(QByteArray, action);
    QFETCH(QString, file_name);
    QFETCH(QString, filter);
    QFETCH(QString, expected_file);

    open_window(full_catalogue());
    QString proposed_folder;
    QString proposed_name;
    QStringList filters;
    QString carrier_title;
    modal_answers answers;
    answers.then([&](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        if (files) {
            proposed_folder = files->directory().absolutePath();
            proposed_name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            filters = files->nameFilters();
            carrier_title = files->parentWidget() ? files->parentWidget()->windowTitle() : QString();
        }
        save_as()(dialog);
    });
    trigger(action.constData());

    QVERIFY(answers.finished());
    QCOMPARE(proposed_folder, QDir(m_folder->path()).absolutePath());
    QCOMPARE(proposed_name, file_name);
    QCOMPARE(filters, QStringList {filter});
    QCOMPARE(carrier_title, QStringLiteral("Kinoshelf - Export file"));
    QCOMPARE(lines_of(file_bytes(m_folder->file('/' + file_name))), lines_of(expected(expected_file)));
}

void tst_export::cancel_writes_and_says_nothing()
{
    open_window(full_catalogue());
    modal_answers answers;
    // The second answer is there to catch any box shown after the cancel.
    answers.reject().press(QMessageBox::Ok);
    trigger("action_export_html");

    QCOMPARE(answers.answered(), 1);
    QVERIFY(QDir(m_folder->path()).entryList({QStringLiteral("*.html"), QStringLiteral("*.HTML")}).isEmpty());
}

void tst_export::missing_folder_is_reported_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::newRow("html") << QByteArray("action_export_html");
    QTest::newRow("csv") << QByteArray("action_export_csv");
}

void tst_export::missing_folder_is_reported()
{
    QFETCH(QByteArray, action);

    open_window(full_catalogue());
    const QString target = m_folder->file(QStringLiteral("/no_such_folder/out.txt"));
    modal_answers answers;
    answers.then(save_as(target)).press(QMessageBox::Ok);
    trigger(action.constData());

    QVERIFY(answers.finished());
    QCOMPARE(answers.texts().last(), QStringLiteral("File cannot be opened"));
    QCOMPARE(answers.titles().last(), QStringLiteral("Kinoshelf - Warning"));
    QVERIFY(!QFile::exists(target));
    QVERIFY(!QFile::exists(m_folder->file(QStringLiteral("/no_such_folder"))));
}

void tst_export::second_export_replaces_first_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QString>("expected_file");
    QTest::newRow("html") << QByteArray("action_export_html") << "empty_catalogue.html";
    QTest::newRow("csv") << QByteArray("action_export_csv") << "empty_catalogue.csv";
}

void tst_export::second_export_replaces_first()
{
    QFETCH(QByteArray, action);
    QFETCH(QString, expected_file);

    open_window(full_catalogue());
    const QString target = m_folder->file(QStringLiteral("/twice.txt"));
    modal_answers first;
    first.then(save_as(target));
    trigger(action.constData());
    QVERIFY(first.finished());
    QVERIFY(file_bytes(target).size() > expected(expected_file).size());

    // Emptied, the second file is shorter than the first: nothing of the
    // first may remain after it.
    modal_answers reinitialise;
    reinitialise.press(QMessageBox::Yes).press(QMessageBox::Yes);
    trigger("action_reinitialise");
    QVERIFY(reinitialise.finished());

    modal_answers second;
    second.then(save_as(target));
    trigger(action.constData());
    QVERIFY(second.finished());
    QCOMPARE(lines_of(file_bytes(target)), lines_of(expected(expected_file)));
}

void tst_export::failed_write_keeps_earlier_file()
{
    open_window(full_catalogue());
    const QString target = m_folder->file(QStringLiteral("/page.html"));
    const QByteArray earlier(4096, 'e');
    QVERIFY(write_file_bytes(target, earlier));

    modal_answers answers;
    answers.then(save_as(target)).press(QMessageBox::Ok);
    {
        const file_size_limit disk_fills_up(512); // well below the page's size
        trigger("action_export_html");
    }

    QVERIFY(answers.finished());
    QCOMPARE(answers.texts().last(), QStringLiteral("File cannot be opened"));
    QCOMPARE(file_bytes(target), earlier);
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("page")),
             QStringList {QStringLiteral("page.html")});
}

QTEST_MAIN(tst_export)
#include "tst_export.moc"
