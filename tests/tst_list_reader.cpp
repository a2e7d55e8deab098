// Lists read from files this program and spreadsheets write: the bytes of a
// file in, the titles, problems and too-long titles out.

#include "import/import_plan.h"
#include "import/list_decoding.h"
#include "import/list_reader.h"

#include <QTest>

#include <cstddef>

namespace {

// Flattens each line into one string, so a failed comparison prints readable text and the expected
// values can stand in the data rows. A dash marks a title that is not lent, which keeps it apart
// from a lent one with an empty borrower cell. The texts go in through one arg call, so a percent
// sign followed by a digit inside a title is not taken for a placeholder.
QStringList lines_of(const read_list &list)
{
    QStringList lines;
    for (const list_line &l : list.lines)
        lines << QStringLiteral("%1|%2|%3|%4").arg(l.line).arg(l.title, l.type, l.lent ? l.borrower_text : "-");
    return lines;
}

// Shared by read and plan, whose results both carry problems. The line number goes in before the
// reason, so nothing inside the reason can be replaced by a later arg.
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

// The loan parts are added just for the discs that are lent, DVD before BLURAY. A title with no
// loan therefore has three fields, and one with both discs lent ends like "|DVD:Anne|BLURAY:Paul".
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

// Every byte of a literal, its NULs included, without the closing one.
template<std::size_t size>
QByteArray literal_bytes(const char (&text)[size])
{
    // The length comes from the array type because QByteArray built from a bare pointer stops at
    // the first NUL. "PK\x03\x04\x14\0..." would be cut to five bytes.
    return QByteArray(text, size - 1);
}

} // namespace

// Qt Test runs each test slot once per row of the slot with the same name and a _data ending. The
// rows hold raw bytes, so reading and planning are tested through decode_list as well, and a
// change in decoding can fail them too.
class tst_list_reader : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void encoding_data();
    void encoding();
    void not_text_data();
    void not_text();
    void plan_data();
    void plan();
};

void tst_list_reader::read_data()
{
    // The values of a row must follow the order and the exact types of these columns, and QFETCH
    // asks for them by the same names and types. That is why the rows spell out QStringList() even
    // for an empty list.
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
    // There is no yes or no column here: a filled "Lent to" cell alone makes the title lent. Disc
    // names are brought to one spelling and a leading article moves to the end, but "paul" keeps
    // its small letter at this stage. An empty disc cell gives an empty type, not a problem.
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
        << QByteArray("alien\n\nle grand bleu\nGood, the Bad\nHeat\n") << "none"
        << QStringList {"1|Alien||-", "3|Grand bleu (Le)||-", "4|Good, the Bad||-", "5|Heat||-"} << QStringList()
        << QStringList();
    QTest::newRow("one column with its name")
        << QByteArray("Titre\nAmélie\n") << "none" << QStringList {"2|Amélie||-"} << QStringList() << QStringList();
    QTest::newRow("a line break inside quotes moves the line numbers")
        << QByteArray("Type;Title\nDVD;\"Two\nlines\"\nBLURAY;Heat\n") << ";"
        << QStringList {"2|Two lines|DVD|-", "4|Heat|BLURAY|-"} << QStringList() << QStringList();
    QTest::newRow("unreadable lines") << QByteArray(
        "Type;Title;Lent;Borrower\nVHS;Alien;;\nDVD;;;\nDVD;Heat;maybe;Paul\nDVD;Ronin;no;\n"
        "DVD;\"Open;;\nDVD;Lost\n") << ";"
                                      << QStringList {"5|Ronin|DVD|-"}
                                      << QStringList {"2: \"VHS\" is not a disc type", "3: no title",
                                                      "4: \"maybe\" in the lent column is neither yes nor no",
                                                      "6: a double quote opened here is never closed",
                                                      "7: taken into the double quote opened on line 6, which is "
                                                      "never closed"}
                                      << QStringList();
    QTest::newRow("the add form's length limit, articles already moved")
        << QByteArray("Title\n" + a100.toUtf8() + "\n" + a100.toUtf8() + "b\n" + a100.chopped(4).toUtf8() + " (Les)\n"
                      + a100.chopped(3).toUtf8() + " (Les)\n")
        << "none" << QStringList {"2|A" + a100.mid(1) + "||-", "4|A" + a100.mid(1, 95) + " (Les)||-"} << QStringList()
        << QStringList {"3: 101", "5: 103"};
    QTest::newRow("Letterboxd: the Name column, never dates, years or addresses")
        << QByteArray("Date,Name,Year,Letterboxd URI\n2024-01-05,Alien,1979,https://boxd.it/2b0k\n"
                      "2024-01-07,Heat,1995,https://boxd.it/2b4a\n")
        << "," << QStringList {"2|Alien||-", "3|Heat||-"} << QStringList() << QStringList();
    QTest::newRow("a header of unknown names is no title")
        << QByteArray("Seen,Film name,Score\n2024-01-05,Alien,4.5\n2024-01-07,Heat,5\n") << ","
        << QStringList {"2|Alien||-", "3|Heat||-"} << QStringList() << QStringList();
    QTest::newRow("no header, dates first: the titles, not the dates")
        << QByteArray("2024-01-05,Alien,1979\n2024-01-07,Heat,1995\n") << "," << QStringList {"1|Alien||-", "2|Heat||-"}
        << QStringList() << QStringList();
    // Alien has the same text in both title columns, so the Amelie line is the one that shows
    // which was used. "Movie" must neither become a disc type nor raise a problem.
    QTest::newRow("IMDb: Title before Original Title, the title type no title")
        << QByteArray("Const,Your Rating,Date Rated,Title,Original Title,URL,Title Type,Year\n"
                      "tt0078748,9,2024-01-05,Alien,Alien,https://www.imdb.com/title/tt0078748/,Movie,1979\n"
                      "tt0211915,8,2024-01-07,Amelie,Le fabuleux destin d'Amelie Poulain,https://x.org/,Movie,2001\n")
        << "," << QStringList {"2|Alien||-", "3|Amelie||-"} << QStringList() << QStringList();
    QTest::newRow("a plain list: not cut at a semicolon, quotes kept")
        << QByteArray("Crouching Tiger; Hidden Dragon\n\"Crocodile\" Dundee\nHeat\n\"Good, the Bad\"\n") << "none"
        << QStringList {"1|Crouching Tiger; Hidden Dragon||-", "2|\"Crocodile\" Dundee||-", "3|Heat||-",
                        "4|Good, the Bad||-"}
        << QStringList() << QStringList();
    // Alien is marked as loaned, but no column names a borrower, so it is expected as not lent and
    // without a problem. "PAL" and "NTSC" would be refused as disc types if Format were taken for
    // the disc column.
    QTest::newRow("Tellico CSV: Medium is the disc, Format the video standard, a loan without borrower")
        << QByteArray(
               "\"Title\",\"Medium\",\"Format\",\"Year\",\"Loaned\"\n\"Alien\",\"DVD\",\"PAL\",\"1979\",\"true\"\n"
               "\"Heat\",\"Blu-ray\",\"NTSC\",\"1995\",\"false\"\n\"Ronin\",\"\",\"PAL\",\"1998\",\"\"\n")
        << "," << QStringList {"2|Alien|DVD|-", "3|Heat|BLURAY|-", "4|Ronin||-"} << QStringList() << QStringList();
    // The control byte is dropped, not replaced by a space: "Al\x01ien" gives "Alien".
    QTest::newRow("control characters never reach a title")
        << QByteArray("Title;Type\nAl\x01ien;DVD\nHeat;DVD\n") << ";" << QStringList {"2|Alien|DVD|-", "3|Heat|DVD|-"}
        << QStringList() << QStringList();
}

void tst_list_reader::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, separator);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, problems);
    QFETCH(QStringList, too_long);

    const read_list list = list_reader::read(decode_list(bytes).text);

    // Checked before the rest, so a list in which no titles were found fails here and not in a
    // longer comparison. Rows that expect problems need at least one good title for this reason.
    QVERIFY(list.has_titles());
    // A null separator means that the lines were not cut into columns. The rows write it as
    // "none", because a null character would be hard to read in a failure.
    QCOMPARE(list.columns.separator.isNull() ? QStringLiteral("none") : QString(list.columns.separator), separator);
    QCOMPARE(lines_of(list), lines);
    QCOMPARE(problems_of(list.problems), problems);
    QCOMPARE(long_titles_of(list.too_long), too_long);
}

void tst_list_reader::encoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // The encoding is passed as an int, so the enum does not have to be registered as a meta type
    // to serve as a column.
    QTest::addColumn<int>("found");

    QTest::newRow("UTF-8") << QByteArray("Am\xC3\xA9lie") << "Amélie" << int(decoded_list::encoding::utf8);
    QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBFZo\xC3\xA9") << "Zoé"
                                         << int(decoded_list::encoding::utf8_with_mark);
    QTest::newRow("Windows-1252, Latin-1 part")
        << QByteArray("Am\xE9lie \xC0 bout") << "Amélie À bout" << int(decoded_list::encoding::windows_1252);
    // Windows-1252 gives no character to byte 0x81, so it is expected as the control character
    // U+0081, written here as its UTF-8 bytes C2 81.
    QTest::newRow("Windows-1252, its own signs")
        << QByteArray("C\x9Cur \x80 \x93quoted\x94 \x85 \x8A\x81") << QString::fromUtf8("Cœur € “quoted” … Š\xC2\x81")
        << int(decoded_list::encoding::windows_1252);
    // The length is given because the text holds NULs: two bytes of mark and nine characters of
    // two bytes make 20. It must change with the text.
    QTest::newRow("UTF-16 LE with its mark") << QByteArray("\xFF\xFET\0i\0t\0l\0e\0\n\0Z\0o\0\xE9\0", 20)
                                             << "Title\nZoé" << int(decoded_list::encoding::utf16_le);
    QTest::newRow("UTF-16 BE with its mark") << QByteArray("\xFE\xFF\0T\0i\0t\0l\0e\0\n\0Z\0o\0\xE9", 20)
                                             << "Title\nZoé" << int(decoded_list::encoding::utf16_be);
    QTest::newRow("UTF-8 with one Windows-1252 line")
        << QByteArray("Am\xC3\xA9lie\nJ\xE9r\xF4me\nZo\xC3\xA9\n") << "Amélie\nJérôme\nZoé\n"
        << int(decoded_list::encoding::utf8);
}

void tst_list_reader::encoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(int, found);

    const decoded_list list = decode_list(bytes);

    QCOMPARE(list.text, text);
    QCOMPARE(int(list.found), found);
    QVERIFY(list.is_text());
    // Only a line of another encoding than the rest of the file is listed.
    const QList<int> fallback(list.windows_1252_lines.cbegin(), list.windows_1252_lines.cend());
    // The expected lines hang on the name of the row, so renaming that row means changing the name
    // here too. Comparing with a QByteArray compares the characters; two plain char pointers would
    // compare addresses. A file that is Windows-1252 throughout lists no lines.
    QCOMPARE(fallback,
             QTest::currentDataTag() == QByteArray("UTF-8 with one Windows-1252 line") ? QList<int> {2} : QList<int>());
}

void tst_list_reader::not_text_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("kind");

    // This row and the two after it start with the same zip signature, so the signature alone
    // cannot give the kind. The names further in have to tell a spreadsheet from a plain archive.
    QTest::newRow("a spreadsheet (ods)")
        << literal_bytes("PK\x03\x04\x14\0\0\0\0\0mimetypeapplication/vnd.oasis.opendocument.spreadsheetPK")
        << "a spreadsheet";
    QTest::newRow("a spreadsheet (xlsx)")
        << literal_bytes("PK\x03\x04\x14\0\x06\0[Content_Types].xml xl/workbook.xml") << "a spreadsheet";
    QTest::newRow("a zip") << literal_bytes("PK\x03\x04\x14\0\0\0notes.txt") << "an archive (zip)";
    QTest::newRow("a gzip") << literal_bytes("\x1F\x8B\x08\0\0\0\0\0") << "an archive";
    QTest::newRow("a PNG image") << literal_bytes("\x89PNG\r\n\x1A\n\0\0\0\rIHDR") << "an image";
    QTest::newRow("a JPEG image") << literal_bytes("\xFF\xD8\xFF\xE0\0\x10JFIF") << "an image";
    // The readable lines at the end must not save the file: the NULs before them make it binary.
    QTest::newRow("binary bytes") << literal_bytes("ELF\0\x01\x02\0\0Alien\nHeat\n") << "not text";
    // The literal is split after \xFE because the A that follows is a hexadecimal digit and would
    // be read as part of the escape. Behind a valid UTF-16 mark, the text holds a NUL character
    // between A and B.
    QTest::newRow("UTF-16 that is not") << literal_bytes("\xFF\xFE"
                                                         "A\0\0\0B\0")
                                        << "not text";
}

// A file that is not text is said as such and gives no titles.
void tst_list_reader::not_text()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, kind);

    const decoded_list list = decode_list(bytes);

    QCOMPARE(list.not_text, kind);
    QCOMPARE(list.text, QString());
}

void tst_list_reader::plan_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("default_type");
    QTest::addColumn<bool>("take_loans");
    QTest::addColumn<QStringList>("new_titles");
    QTest::addColumn<QList<int>>("already_there");
    QTest::addColumn<QStringList>("problems");
    QTest::addColumn<QList<int>>("repeated");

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
        << QStringList {"9: the borrower name \"A name of twenty-one c\" is longer than 20 characters"} << QList<int>();
    QTest::newRow("a DVD by default, catalogue title met by the default type")
        << QByteArray("Title\nRocky\nDune\n") << "DVD" << true << QStringList {"3|Dune|DVD"} << QList<int> {2}
        << QStringList() << QList<int>();
    QTest::newRow("loans left out") << list << "BLURAY" << false
                                    << QStringList {"3|Alien|BLURAY", "5|Heat|BLURAY", "6|Ronin|COMBO",
                                                    "7|Casino|COMBO", "8|Dune|COMBO",  "9|Mars|DVD"}
                                    << QList<int> {2, 4} << QStringList() << QList<int>();
    QTest::newRow("a diary with rewatches: each title once")
        << QByteArray("Date;Name;Type\n2024-01-05;Ronin;DVD\n2024-02-05;Ronin;DVD\n2024-03-05;Ronin;BLURAY\n"
                      "2024-03-06;ronin;DVD\n")
        << "DVD" << true << QStringList {"2|Ronin|DVD", "4|Ronin|BLURAY"} << QList<int>() << QStringList()
        << QList<int> {3, 5};
}

void tst_list_reader::plan()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, default_type);
    QFETCH(bool, take_loans);
    QFETCH(QStringList, new_titles);
    QFETCH(QList<int>, already_there);
    QFETCH(QStringList, problems);
    QFETCH(QList<int>, repeated);
    // Every row is planned against these same DVDs, so adding or removing one can change what
    // several rows expect.
    catalogue_keys catalogue;
    catalogue.add("Alien", "DVD");
    catalogue.add("Rocky", "DVD");
    catalogue.add("Heat", "DVD");

    // The default type is applied before the catalogue is searched: Rocky has no type in its list,
    // yet with DVD as the default it is found as already there.
    const import_plan plan
        = import_plan::make(list_reader::read(decode_list(bytes).text), catalogue, default_type, take_loans);

    QCOMPARE(planned(plan), new_titles);
    // The line numbers are copied into a QList so that both sides of the comparison have the same
    // type, the one the column was declared with.
    QCOMPARE(QList<int>(plan.already_there.cbegin(), plan.already_there.cend()), already_there);
    QCOMPARE(problems_of(plan.problems), problems);
    QCOMPARE(QList<int>(plan.repeated.cbegin(), plan.repeated.cend()), repeated);
}

// Makes a main with a QCoreApplication, so the tests run without a display. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_list_reader)
#include "tst_list_reader.moc"
