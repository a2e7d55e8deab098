// Fields of the CSV file that a spreadsheet would otherwise split or join.

#include "export/csv_file.h"

#include <QTest>

class tst_export_csv : public QObject
{
    Q_OBJECT

private slots:
    void field_data();
    void field();
    void title_line_data();
    void title_line();
};

void tst_export_csv::field_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");

    QTest::newRow("plain") << "Alien"
                           << "Alien";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("markup and ampersand stay plain") << "<Tom & Jerry>"
                                                     << "<Tom & Jerry>";
    QTest::newRow("comma and apostrophe stay plain") << "Paris, je t'aime"
                                                     << "Paris, je t'aime";
    QTest::newRow("separator") << "Thelma; Louise"
                               << "\"Thelma; Louise\"";
    QTest::newRow("double quotes doubled") << "Say \"cheese\""
                                           << "\"Say \"\"cheese\"\"\"";
    QTest::newRow("only a double quote") << "\""
                                         << "\"\"\"\"";
    QTest::newRow("line feed") << "First\nSecond"
                               << "\"First\nSecond\"";
    QTest::newRow("carriage return") << "First\r\nSecond"
                                     << "\"First\r\nSecond\"";
}

void tst_export_csv::field()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QCOMPARE(csv_field(text), written);
}

void tst_export_csv::title_line_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("dvd_lent");
    QTest::addColumn<int>("bluray_lent");
    QTest::addColumn<QString>("dvd_borrower");
    QTest::addColumn<QString>("bluray_borrower");
    QTest::addColumn<int>("is_combo");
    QTest::addColumn<QString>("line");

    QTest::newRow("title across two lines, not lent") << "DVD"
                                                      << "Part one\nPart two" << 0 << 0 << ""
                                                      << "" << 0 << "DVD;\"Part one\nPart two\";;;\n";
    QTest::newRow("borrower with a separator") << "BLURAY"
                                               << "Heat" << 0 << 1 << ""
                                               << "Smith; John" << 0 << "BLURAY;Heat;YES;\"Smith; John\"\n";
    QTest::newRow("two borrowers, one with a separator")
        << "COMBO"
        << "Heat" << 1 << 1 << "Anne"
        << "B;ob" << 1 << "COMBO;Heat;YES;\"Anne (DVD)  -  B;ob (BLURAY)\"\n";
    QTest::newRow("one borrower in two letter cases") << "COMBO+DIGITAL"
                                                      << "Heat" << 1 << 1 << "Émilie"
                                                      << "ÉMILIE" << 1 << "COMBO+DIGITAL;Heat;YES;Émilie - COMBO\n";
}

void tst_export_csv::title_line()
{
    QFETCH(QString, type);
    QFETCH(QString, title);
    QFETCH(int, dvd_lent);
    QFETCH(int, bluray_lent);
    QFETCH(QString, dvd_borrower);
    QFETCH(QString, bluray_borrower);
    QFETCH(int, is_combo);
    QFETCH(QString, line);

    export_labels labels;
    labels.type = QStringLiteral("Type");
    labels.title = QStringLiteral("Title");
    labels.lent = QStringLiteral("Lent");
    labels.borrower = QStringLiteral("Borrower");
    labels.yes = QStringLiteral("YES");
    const export_row row {type, title, dvd_lent, bluray_lent, dvd_borrower, bluray_borrower, is_combo};

    QCOMPARE(csv_file(labels, {row}), QStringLiteral("Type;Title;Lent;Borrower;\n") + line);
}

QTEST_GUILESS_MAIN(tst_export_csv)
#include "tst_export_csv.moc"
