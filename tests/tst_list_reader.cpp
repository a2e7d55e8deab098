// Lists read from files this program and spreadsheets write: the bytes of a
// file in, the titles, problems and too-long titles out.

#include "import/import_plan.h"
#include "import/list_decoding.h"
#include "import/list_reader.h"

#include <QTest>

namespace {

QStringList lines_of(const read_list &list)
{
    QStringList lines;
    for (const list_line &l : list.lines)
        lines << QStringLiteral("%1|%2|%3|%4").arg(l.line).arg(l.title, l.type, l.lent ? l.borrower_text : "-");
    return lines;
}

QStringList problems_of(const QVector<list_problem> &problems)
{
    QStringList texts;
    for (const list_problem &p : problems)
        texts << QStringLiteral("%1: %2").arg(p.line).arg(p.reason);
    return texts;
}

QStringList long_titles_of(const QVector<long_title> &titles)
{
    QStringList texts;
    for (const long_title &t : titles)
        texts << QStringLiteral("%1: %2").arg(t.line).arg(t.title.size());
    return texts;
}

QStringList planned(const import_plan &plan)
{
    QStringList texts;
    for (const planned_title &t : plan.new_titles) {
        QString text = QStringLiteral("%1|%2|%3").arg(t.line).arg(t.title, t.type);
        if (t.dvd_lent)
            text += QStringLiteral("|DVD:") + t.dvd_borrower;
        if (t.bluray_lent)
            text += QStringLiteral("|BLURAY:") + t.bluray_borrower;
        texts << text;
    }
    return texts;
}

} // namespace

class tst_list_reader : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void encoding_data();
    void encoding();
    void plan_data();
    void plan();
};

void tst_list_reader::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("lines"); // line|title|type|borrower cell, or - when not lent
    QTest::addColumn<QStringList>("problems");
    QTest::addColumn<QStringList>("too_long"); // line: length

    const QString a100 = QString(100, 'a');
    QTest::newRow("own export, English") << QByteArray("Type;Title;Lent;Borrower;\n"
                                                       "DVD;Alien;;;\n"
                                                       "COMBO;Matrix (The);YES;Anne (DVD)  -  <Bruno> (BLURAY)\n"
                                                       "DVD;\"Tom & Jerry; <\"\"Best of\"\">\";;;\n"
                                                       "BLURAY;Grand bleu (Le);YES;Zoé\n"
                                                       "DVD;La Land (La);;;\n")
                                         << ";"
                                         << QStringList {"2|Alien|DVD|-",
                                                         "3|Matrix (The)|COMBO|Anne (DVD)  -  <Bruno> (BLURAY)",
                                                         "4|Tom & Jerry; <\"Best of\">|DVD|-",
                                                         "5|Grand bleu (Le)|BLURAY|Zoé", "6|La Land (La)|DVD|-"}
                                         << QStringList() << QStringList();
    QTest::newRow("own export, French") << QByteArray(
        "Type;Titre;Prêtés;Emprunteur;\nCOMBO+DIGITAL;Dune;OUI;Léa - BLURAY\n")
                                        << ";" << QStringList {"2|Dune|COMBO+DIGITAL|Léa - BLURAY"} << QStringList()
                                        << QStringList();
    QTest::newRow("spreadsheet, commas and quotes, CRLF")
        << QByteArray("Title,Disc,Lent to\r\n\"Good, the Bad\",Blu-ray,paul\r\n"
                      "\"Say \"\"Hi\"\"\",dvd,\r\nle grand bleu,,\r\n")
        << "," << QStringList {"2|Good, the Bad|BLURAY|paul", "3|Say \"Hi\"|DVD|-", "4|Grand bleu (Le)||-"}
        << QStringList() << QStringList();
    QTest::newRow("tabs, no header: the columns found from their cells")
        << QByteArray("12\tDVD\tAlien\toui\tPaul\n13\tbd\tHeat\t\t\n14\tCOMBO\tRonin\tx\tAnne - DVD\n") << "\t"
        << QStringList {"1|Alien|DVD|Paul", "2|Heat|BLURAY|-", "3|Ronin|COMBO|Anne - DVD"} << QStringList()
        << QStringList();
    QTest::newRow("one column of titles, with commas in some")
        << QByteArray("alien\n\nle grand bleu\nGood, the Bad\nHeat\n") << ";"
        << QStringList {"1|Alien||-", "3|Grand bleu (Le)||-", "4|Good, the Bad||-", "5|Heat||-"} << QStringList()
        << QStringList();
    QTest::newRow("one column with its name")
        << QByteArray("Titre\nAmélie\n") << ";" << QStringList {"2|Amélie||-"} << QStringList() << QStringList();
    QTest::newRow("a line break inside quotes moves the line numbers")
        << QByteArray("Type;Title\nDVD;\"Two\nlines\"\nBLURAY;Heat\n") << ";"
        << QStringList {"2|Two\nlines|DVD|-", "4|Heat|BLURAY|-"} << QStringList() << QStringList();
    QTest::newRow("unreadable lines") << QByteArray(
        "Type;Title;Lent;Borrower\nVHS;Alien;;\nDVD;;;\nDVD;Heat;maybe;Paul\nDVD;Ronin;no;\n"
        "DVD;\"Open;;\nDVD;Lost\n") << ";"
                                      << QStringList {"5|Ronin|DVD|-"}
                                      << QStringList {"2: \"VHS\" is not a disc type", "3: no title",
                                                      "4: \"maybe\" in the lent column is neither yes nor no",
                                                      "6: a double quote opened here is never closed"}
                                      << QStringList();
    QTest::newRow("the add form's length limit, articles already moved")
        << QByteArray("Title\n" + a100.toUtf8() + "\n" + a100.toUtf8() + "b\n" + a100.chopped(4).toUtf8() + " (Les)\n"
                      + a100.chopped(3).toUtf8() + " (Les)\n")
        << ";" << QStringList {"2|A" + a100.mid(1) + "||-", "4|A" + a100.mid(1, 95) + " (Les)||-"} << QStringList()
        << QStringList {"3: 101", "5: 103"};
}

void tst_list_reader::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, separator);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, problems);
    QFETCH(QStringList, too_long);

    const read_list list = list_reader::read(decode_list(bytes).text);

    QVERIFY(list.has_titles());
    QCOMPARE(QString(list.columns.separator), separator);
    QCOMPARE(lines_of(list), lines);
    QCOMPARE(problems_of(list.problems), problems);
    QCOMPARE(long_titles_of(list.too_long), too_long);
}

void tst_list_reader::encoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("found");

    QTest::newRow("UTF-8") << QByteArray("Am\xC3\xA9lie") << "Amélie" << int(decoded_list::encoding::utf8);
    QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBFZo\xC3\xA9") << "Zoé"
                                         << int(decoded_list::encoding::utf8_with_mark);
    QTest::newRow("Windows-1252, Latin-1 part")
        << QByteArray("Am\xE9lie \xC0 bout") << "Amélie À bout" << int(decoded_list::encoding::windows_1252);
    QTest::newRow("Windows-1252, its own signs")
        << QByteArray("C\x9Cur \x80 \x93quoted\x94 \x85 \x8A\x81") << QString::fromUtf8("Cœur € “quoted” … Š\xC2\x81")
        << int(decoded_list::encoding::windows_1252);
}

void tst_list_reader::encoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(int, found);

    const decoded_list list = decode_list(bytes);

    QCOMPARE(list.text, text);
    QCOMPARE(int(list.found), found);
}

void tst_list_reader::plan_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("default_type");
    QTest::addColumn<bool>("take_loans");
    QTest::addColumn<QStringList>("new_titles");
    QTest::addColumn<QList<int>>("already_there");
    QTest::addColumn<QStringList>("problems");

    const QByteArray list("Type;Title;Lent;Borrower;\n"
                          "DVD;Alien;;;\n" // in the catalogue
                          "BLURAY;Alien;YES; paul \n" // another disc type: new
                          "DVD;Alien;;;\n" // twice in the list, both skipped
                          ";Heat;YES;Anne (DVD)  -  Paul (BLURAY)\n"
                          "COMBO;Ronin;YES;Marc - BLURAY\n"
                          "COMBO;Casino;YES;anne - COMBO\n"
                          "COMBO;Dune;YES;Léa\n"
                          "DVD;Mars;YES;A name of twenty-one c\n");
    QTest::newRow("catalogue titles skipped, combos split, a default type")
        << list << "COMBO" << true
        << QStringList {"3|Alien|BLURAY|BLURAY:Paul", "5|Heat|COMBO|DVD:Anne|BLURAY:Paul", "6|Ronin|COMBO|BLURAY:Marc",
                        "7|Casino|COMBO|DVD:Anne|BLURAY:Anne", "8|Dune|COMBO|DVD:Léa|BLURAY:Léa"}
        << QList<int> {2, 4}
        << QStringList {"9: the borrower name \"A name of twenty-one c\" is longer than 20 characters"};
    QTest::newRow("a DVD by default, catalogue title met by the default type")
        << QByteArray("Title\nRocky\nDune\n") << "DVD" << true << QStringList {"3|Dune|DVD"} << QList<int> {2}
        << QStringList();
    QTest::newRow("loans left out") << list << "BLURAY" << false
                                    << QStringList {"3|Alien|BLURAY", "5|Heat|BLURAY", "6|Ronin|COMBO",
                                                    "7|Casino|COMBO", "8|Dune|COMBO",  "9|Mars|DVD"}
                                    << QList<int> {2, 4} << QStringList();
}

void tst_list_reader::plan()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, default_type);
    QFETCH(bool, take_loans);
    QFETCH(QStringList, new_titles);
    QFETCH(QList<int>, already_there);
    QFETCH(QStringList, problems);
    catalogue_keys catalogue;
    catalogue.add("Alien", "DVD");
    catalogue.add("Rocky", "DVD");
    catalogue.add("Heat", "DVD");

    const import_plan plan
        = import_plan::make(list_reader::read(decode_list(bytes).text), catalogue, default_type, take_loans);

    QCOMPARE(planned(plan), new_titles);
    QCOMPARE(QList<int>(plan.already_there.cbegin(), plan.already_there.cend()), already_there);
    QCOMPARE(problems_of(plan.problems), problems);
}

QTEST_GUILESS_MAIN(tst_list_reader)
#include "tst_list_reader.moc"
