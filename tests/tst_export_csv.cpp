// Fields of the CSV file that a spreadsheet would otherwise split or join,
// written by the "To CSV" entry of the real main window to a real file.

#include "catalogue_fixture.h"
#include "common/constants.h"
#include "modal_answers.h"
#include "test_folder.h"
#include "ui/main_window.h"

#include <QAction>
#include <QTest>

#include <memory>

namespace {

// Each expected file is this line followed by one title row. The header ends with a separator, as
// do the rows of titles not lent, while the rows of lent titles end right after the borrower.
const QByteArray header = QByteArrayLiteral("Type;Title;Lent;Borrower;\n");

} // namespace

// Lets the fixture travel through QVariant, which test data columns and QFETCH use. The macro
// specialises a Qt template, so it has to stand outside any namespace.
Q_DECLARE_METATYPE(fixture_title)

class tst_export_csv : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void field_as_a_spreadsheet_reads_it_data();
    void field_as_a_spreadsheet_reads_it();
};

void tst_export_csv::initTestCase()
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void tst_export_csv::field_as_a_spreadsheet_reads_it_data()
{
    QTest::addColumn<fixture_title>("stored");
    QTest::addColumn<QByteArray>("line");

    const auto dvd = [](const QString &title) { return fixture_title {title, kino::type_dvd, {}}; };
    QTest::newRow("plain") << dvd("Alien") << QByteArray("DVD;Alien;;;\n");
    QTest::newRow("markup and ampersand stay plain") << dvd("<Tom & Jerry>") << QByteArray("DVD;<Tom & Jerry>;;;\n");
    QTest::newRow("comma and apostrophe stay plain")
        << dvd("Paris, je t'aime") << QByteArray("DVD;Paris, je t'aime;;;\n");
    QTest::newRow("separator") << dvd("Thelma; Louise") << QByteArray("DVD;\"Thelma; Louise\";;;\n");
    QTest::newRow("double quotes doubled") << dvd("Say \"cheese\"") << QByteArray("DVD;\"Say \"\"cheese\"\"\";;;\n");
    // Four quotes in the file: one opens the field, two stand for the single quote of the title,
    // one closes it.
    QTest::newRow("only a double quote") << dvd("\"") << QByteArray("DVD;\"\"\"\";;;\n");
    QTest::newRow("line feed") << dvd("Part one\nPart two") << QByteArray("DVD;\"Part one\nPart two\";;;\n");
    // Both bytes of the line break must come out unchanged inside the quotes, while the row itself
    // still ends in a lone line feed.
    QTest::newRow("carriage return") << dvd("First\r\nSecond") << QByteArray("DVD;\"First\r\nSecond\";;;\n");
    QTest::newRow("borrower with a separator")
        << fixture_title {"Heat", kino::type_bluray, {{kino::type_bluray, "Smith; John"}}}
        << QByteArray("BLURAY;Heat;YES;\"Smith; John\"\n");
    // Quoting applies to the joined field, not to each name: the quotes open before Anne, though
    // only "B;ob" holds a separator.
    QTest::newRow("two borrowers, one with a separator")
        << fixture_title {"Heat", kino::type_combo, {{kino::type_dvd, "Anne"}, {kino::type_bluray, "B;ob"}}}
        << QByteArray("COMBO;Heat;YES;\"Anne (DVD)  -  B;ob (BLURAY)\"\n");
    // Names that differ only in case, accented letters included, count as one borrower. The two
    // loans merge into one entry under the first spelling, marked COMBO.
    QTest::newRow("one borrower in two letter cases")
        << fixture_title {"Heat",
                          kino::type_combo_digital,
                          {{kino::type_dvd, QStringLiteral("Émilie")}, {kino::type_bluray, QStringLiteral("ÉMILIE")}}}
        << QStringLiteral("COMBO+DIGITAL;Heat;YES;Émilie - COMBO\n").toUtf8();
}

void tst_export_csv::field_as_a_spreadsheet_reads_it()
{
    QFETCH(fixture_title, stored);
    QFETCH(QByteArray, line);

    test_folder folder;
    fill_catalogue(folder.database_path(), {stored});
    MainWindow window(kino::lang_en, kino::app_version);
    const QString target = folder.file(QStringLiteral("/out.csv"));
    modal_answers answers;
    answers.then(save_as(target));
    auto *action = window.findChild<QAction *>(QStringLiteral("action_export_csv"));
    QVERIFY(action);
    action->trigger();

    QVERIFY(answers.finished());
    // Compares the whole file byte for byte, so a byte order mark, an extra row or a converted
    // line ending would fail as well.
    QCOMPARE(file_bytes(target), header + line);
}

QTEST_MAIN(tst_export_csv)
#include "tst_export_csv.moc"
