// The lines of the upgrade's dump files, and how they are taken apart again
// to be replayed with bound values.

#include "store/dump_lines.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// Takes the insert lines that dump_lines writes for films and borrowers, has split() turn them
// into a statement with placeholders and a list of values, and checks that both forms put the same
// row into SQLite. The first data table pairs lines made by the writer with the values expected
// back, typed by hand; the second holds lines that split() has to refuse. One in-memory database,
// opened in initTestCase(), serves the whole run, and its table is made anew before each insert.
const QVariant null_value = QVariant(QMetaType::fromType<QString>());

const QString films_table
    = QStringLiteral("CREATE TABLE films (Id INTEGER PRIMARY KEY AUTOINCREMENT, type VARCHAR(15), title VARCHAR(100), "
                     "dvd_lent INTEGER, bluray_lent INTEGER, dvd_lent_to VARCHAR(20), bluray_lent_to VARCHAR(20), "
                     "is_combo INTEGER, sort_title VARCHAR(100));");

// Every row of the table, each value with its storage class, so that a
// text "1" and an integer 1 differ.
QStringList stored(QSqlDatabase &db, const QString &table)
{
    QStringList rows;
    QSqlQuery query(db);
    // A query that fails leaves the list empty, which the count of one row at the end of the test
    // catches. A row starts like qlonglong:3|QString:DVD.
    query.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid;").arg(table));
    while (query.next()) {
        QStringList values;
        for (int c = 0; c < query.record().count(); ++c)
            values << query.value(c).typeName() + QStringLiteral(":") + query.value(c).toString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class tst_dump_lines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void split_line_stores_the_same_data();
    void split_line_stores_the_same();
    void other_lines_are_not_split_data();
    void other_lines_are_not_split();

private:
    QSqlDatabase m_db;
};

void tst_dump_lines::initTestCase()
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lines"));
    m_db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(m_db.open());
}

void tst_dump_lines::cleanupTestCase()
{
    m_db.close();
    // The member is a handle on the connection too: removeDatabase() warns of a connection still
    // in use unless every handle has been let go.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("lines"));
}

void tst_dump_lines::split_line_stores_the_same_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QVariantList>("values");
    const auto films = [](const QVariantList &old_row) { return dump_lines::films_line(old_row); };
    // Eight old values give nine: the empty flag comes back as 0, the null borrower as an empty
    // text, and the sort title is added at the end in capitals.
    QTest::newRow("plain row") << films({3, "DVD", "Grand bleu (Le)", 1, "", "Paul", null_value, 0})
                               << QVariantList {3, "DVD", "Grand bleu (Le)", 1, 0, "Paul", "", 0, "GRAND BLEU (LE)"};
    QTest::newRow("double quotes") << films({1, "DVD", "Say \"hi\" to \"\"", 0, 0, "\"", "", 0})
                                   << QVariantList {1,  "DVD", "Say \"hi\" to \"\"", 0, 0, "\"",
                                                    "", 0,     "SAY \"HI\" TO \"\""};
    QTest::newRow("line breaks") << films({2, "DVD", "a\r\nb\n", 0, 0, "\nx", "", 0})
                                 << QVariantList {2, "DVD", "a\r\nb\n", 0, 0, "\nx", "", 0, "A\r\nB\n"};
    // An Id that cannot be read as a number comes back null, which lets SQLite assign one.
    QTest::newRow("Id that is no number") << films({"abc", "BLURAY", "Alien", "", "", "", "", ""})
                                          << QVariantList {QVariant(), "BLURAY", "Alien", 0, 0, "", "", 0, "ALIEN"};
    QTest::newRow("negative Id, flags as texts")
        << films({-7, "COMBO", "L'été", "1.0", " 1 ", "Anne", "Anne", "1"})
        << QVariantList {-7, "COMBO", "L'été", 1, 1, "Anne", "Anne", 1, "L'ETE"};
    // A splitter that looked for VALUES or for the end of the statement anywhere in the line would
    // cut this title in two; they count only outside the quotes.
    QTest::newRow("text that looks like the statement")
        << films({4, "DVD", "x\",\"\");DROP TABLE films;--) VALUES (", 0, 0, "", "", 0})
        << QVariantList {4,  "DVD", "x\",\"\");DROP TABLE films;--) VALUES (", 0, 0, "",
                         "", 0,     "X\",\"\");DROP TABLE FILMS;--) VALUES ("};
    QTest::newRow("digits in a text") << films({5, "DVD", "1984", 0, 0, "007", "", 0})
                                      << QVariantList {5, "DVD", "1984", 0, 0, "007", "", 0, "1984"};
    QTest::newRow("borrower name") << dump_lines::names_line("Zoé \"Z\"\nB") << QVariantList {"Zoé \"Z\"\nB"};
}

// Split, a line gives back the values it was written from, and run with
// them bound its statement stores exactly what the line itself stores.
void tst_dump_lines::split_line_stores_the_same()
{
    QFETCH(QString, line);
    QFETCH(QVariantList, values);
    dump_lines::split_line parts;
    QVERIFY2(dump_lines::split(line, parts), qPrintable(line));
    QCOMPARE(parts.values.size(), values.size());
    for (int i = 0; i < values.size(); ++i) {
        // Null is compared apart, as a null and an empty text both read as an empty string. The
        // rest is compared as text, since the number types on the two sides may differ.
        QCOMPARE(parts.values.at(i).isNull(), values.at(i).isNull());
        if (!values.at(i).isNull())
            QCOMPARE(parts.values.at(i).toString(), values.at(i).toString());
    }
    QCOMPARE(parts.statement.count(QLatin1Char('?')), values.size());

    QSqlQuery query(m_db);
    const bool films = line.startsWith("INSERT INTO films");
    const QString table = films ? QStringLiteral("films") : QStringLiteral("borrowers");
    // A new table each time: the Ids that SQLite assigns start again.
    const auto new_table = [&] {
        return query.exec(QStringLiteral("DROP TABLE IF EXISTS %1;").arg(table))
            && query.exec(films ? films_table : QStringLiteral("CREATE TABLE borrowers ( names  VARCHAR(20) );"));
    };
    QVERIFY(new_table());
    // SQLite accepts a double-quoted word that names no column as a text, so the line runs as it
    // stands.
    QVERIFY(query.exec(line));
    const QStringList as_written = stored(m_db, table);
    QVERIFY(new_table());
    QVERIFY(query.prepare(parts.statement));
    // Positions count from 0, in the order of the placeholders. A null bound to Id makes SQLite
    // assign 1 in the new table, and the line itself must have got the same.
    for (int i = 0; i < parts.values.size(); ++i)
        query.bindValue(i, parts.values.at(i));
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    QCOMPARE(stored(m_db, table), as_written);
    // Two empty lists would compare equal, so the row has to be there.
    QCOMPARE(as_written.size(), 1);
}

void tst_dump_lines::other_lines_are_not_split_data()
{
    QTest::addColumn<QString>("line");
    const QString nul_title = QStringLiteral("Bra") + QChar(0) + QStringLiteral("zil");
    // The one line here that films_line() wrote: even a line of the dump's own can be refused.
    QTest::newRow("NUL in a text") << dump_lines::films_line({1, "DVD", nul_title, 0, 0, "", "", 0});
    QTest::newRow("another statement") << "DROP TABLE films;";
    QTest::newRow("empty line") << "";
    QTest::newRow("no closing quote") << "INSERT INTO borrowers (names) VALUES (\"Paul);";
    // Splitting off the first statement would silently lose the second.
    QTest::newRow("something after the statement") << "INSERT INTO borrowers (names) VALUES (\"Paul\"); DELETE FROM "
                                                      "films;";
    // A bound value is stored as it is, so upper() would never be applied to it.
    QTest::newRow("an expression") << "INSERT INTO borrowers (names) VALUES (upper(\"Paul\"));";
    // The largest 64-bit integer is 9223372036854775807, so this Id has no integer value to bind.
    QTest::newRow("a number too long for an integer")
        << "INSERT INTO films (Id,type) VALUES (12345678901234567890,\"DVD\");";
    QTest::newRow("a real number") << "INSERT INTO films (Id,type) VALUES (1.5,\"DVD\");";
    QTest::newRow("other characters spliced in") << "INSERT INTO borrowers (names) VALUES (\"a\"||char(0)||\"b\");";
}

// A line the dump would not write is left to SQLite whole.
void tst_dump_lines::other_lines_are_not_split()
{
    QFETCH(QString, line);
    dump_lines::split_line parts;
    QVERIFY(!dump_lines::split(line, parts));
}

// No window is needed, but the SQL driver still wants an application object to be loaded.
QTEST_GUILESS_MAIN(tst_dump_lines)
#include "tst_dump_lines.moc"
