// Who has what: the loans grouped by borrower, oldest first, with their
// due dates, as the loans window and `kinoshelf --loans` give them.

#include "file_bytes.h"
#include "test_folder.h"
#include "write_lock_holder.h"

#include "app/core/command_line.h"
#include "common/constants.h"
#include "lending/core/loan_overview.h"
#include "store/loan_log.h"
#include "store/sql_functions.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTextStream>

#include <memory>
#include <optional>

namespace {

// The day every test counts from.
const QDate today(2026, 12, 18);

// Runs statements on the file through a connection of the test's own.
void run_on(const QString &path, const QStringList &statements)
{
    // The connection has a name of its own, so it neither replaces Qt's default connection nor
    // clashes with the one last_column opens on the same file.
    const QString name = QStringLiteral("overview_writer");
    {
        // The inner scope ends the life of the handle and its queries before removeDatabase runs;
        // Qt warns that the connection is still in use if a copy of it survives.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(path);
        QVERIFY(database.open());
        // Statements run one at a time because the SQLite driver takes a single statement per
        // exec; a failing one is reported with its own text and the driver's message.
        for (const QString &statement : statements) {
            QSqlQuery query(database);
            QVERIFY2(query.exec(statement), qPrintable(statement + QLatin1Char(' ') + query.lastError().text()));
        }
    }
    QSqlDatabase::removeDatabase(name);
}

// The last column of every row a statement gives, read through a
// connection of the test's own.
QStringList last_column(const QString &path, const QString &statement)
{
    const QString name = QStringLiteral("overview_reader");
    // The list stays empty when the file does not open or the statement fails, just as when there
    // are no rows. The function returns a value, so it cannot use QVERIFY, which returns nothing.
    QStringList values;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(path);
        if (database.open()) {
            QSqlQuery query(database);
            if (query.exec(statement)) {
                // Taking the last column serves both callers: a query for one name gives that
                // name, and EXPLAIN QUERY PLAN gives its readable detail text, which comes after
                // the numeric columns.
                while (query.next())
                    values << query.value(query.record().count() - 1).toString();
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return values;
}

// Several borrowers, a combo lent to two people (one of them spelt in other
// letter case), a combo lent whole, a disc lent before loan dates were kept,
// a returned loan, a due date set by hand and a title never lent.
void write_fixture(const QString &path)
{
    {
        // This object goes out of scope before run_on opens the same file, so the program's
        // connection and the test's own writes do not overlap.
        sql_functions database(nullptr, path);
        database.run_query(request::recreate_films_table);
        // Alien goes in first and so has the id 1, which the due date below relies on. Alien and
        // Casino are the combos, and the comma and quotes in Casino's title are there for the CSV
        // rows. Eden is the title never lent.
        const QList<QPair<QString, QString>> titles {
            {QStringLiteral("Alien"), kino::type_combo},   {QStringLiteral("Heat"), kino::type_dvd},
            {QStringLiteral("Brazil"), kino::type_bluray}, {QStringLiteral("Casino, \"uncut\""), kino::type_combo},
            {QStringLiteral("Dune"), kino::type_dvd},      {QStringLiteral("Eden"), kino::type_dvd}};
        for (const auto &title : titles)
            database.run_query(request::insert_title, title.first, title.second);
        // Each disc of the combo is lent by its own type, which lets Paul and anne hold one disc
        // each of the same title.
        database.run_query(request::lend_title, QStringLiteral("Alien"), kino::type_dvd, QStringLiteral("Paul"));
        database.run_query(request::lend_title, QStringLiteral("Alien"), kino::type_bluray, QStringLiteral("anne"));
        database.run_query(request::lend_title, QStringLiteral("Brazil"), kino::type_bluray, QStringLiteral("Anne"));
        // Lending with the combo type hands over both discs at once; the tests then expect a DVD
        // and a BLURAY entry for Marc.
        database.run_query(request::lend_title, QStringLiteral("Casino, \"uncut\""), kino::type_combo,
                           QStringLiteral("Marc"));
        // Dune is lent and given back so that the loans table holds a closed loan, which the
        // overview has to leave out.
        database.run_query(request::lend_title, QStringLiteral("Dune"), kino::type_dvd, QStringLiteral("Zoé"));
        database.run_query(request::return_title, QStringLiteral("Dune"), kino::type_dvd);
    }
    const QString loans = loan_log::table;
    // The loan dates are overwritten with fixed ones so that the expected day counts hold whatever
    // day the tests run. They carry a time of day, while the overview works in whole days:
    // 2026-10-03T18:30:00 is 76 days before 18 December.
    run_on(path,
           {// Lent before loan dates were kept: the title says so, no loan row.
            QStringLiteral("UPDATE films SET dvd_lent=1,dvd_lent_to='Paul' WHERE title='Heat';"),
            QStringLiteral("UPDATE %1 SET lent_on='2026-11-20T10:00:00' WHERE title='Alien';").arg(loans),
            QStringLiteral("UPDATE %1 SET lent_on='2026-10-03T18:30:00' WHERE title='Brazil';").arg(loans),
            QStringLiteral("UPDATE %1 SET lent_on='2026-12-01T09:00:00' WHERE title LIKE 'Casino%';").arg(loans),
            QStringLiteral("UPDATE %1 SET lent_on='2026-09-01T09:00:00',returned_on='2026-09-05T09:00:00' "
                           "WHERE title='Dune';")
                .arg(loans)});
    // Due a day before today: overdue without a period too.
    sql_functions database(nullptr, path);
    // The arguments are the due date, the disc, the borrower and the id of the title, here 1 for
    // Alien. With a period of four weeks this loan would be due on 18 December, so the date set by
    // hand is what makes it one day overdue.
    database.run_query(request::set_loan_due, QStringLiteral("2026-12-17"), kino::type_bluray, QStringLiteral("anne"),
                       QStringLiteral("1"));
    QVERIFY(database.get_query_result()->succeeded);
}

} // namespace

// Qt Test calls the private slots by itself: a slot ending in _data fills the table for the slot
// of the same name, which then runs once for each row. init and cleanup surround every such run,
// so no row sees the database or settings another one left.
class tst_loan_overview : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void groups_by_borrower_oldest_first();
    void overdue_at_its_edges_data();
    void overdue_at_its_edges();
    void due_date_column_added_to_older_table();
    void lent_titles_read_through_their_index();
    void command_line_prints_overview_data();
    void command_line_prints_overview();
    void command_line_fails_on_unreadable_database_data();
    void command_line_fails_on_unreadable_database();
    void help_lists_loans();

private:
    // Returns the exit code of the program and leaves what it printed in out and err.
    int run_command_line(const QStringList &arguments, QString &out, QString &err) const;

    // Held by pointer so that init can make a new folder for each run and cleanup can let it go.
    std::unique_ptr<test_folder> m_folder;
};

// Gives each run a folder with the French translation and settings that start in English; tests
// that need another language write the key again.
void tst_loan_overview::init()
{
    m_folder = std::make_unique<test_folder>();
    // QFile::copy does not create missing directories, so the lang folder has to exist first.
    QVERIFY(QDir().mkpath(m_folder->file(QStringLiteral("/lang"))));
    QVERIFY(QFile::copy(QStringLiteral(KINO_BINARY_DIR "/lang/Kinoshelf_fr.qm"),
                        m_folder->file(QStringLiteral("/lang/Kinoshelf_fr.qm"))));
    m_folder->write_settings({{kino::key_version, kino::app_version}, {kino::key_lang, kino::lang_en}});
}

// Destroys the folder object after each run, also when the test stopped early at a failed check.
void tst_loan_overview::cleanup()
{
    m_folder.reset();
}

// Runs the command line inside the test process, with strings in place of the standard streams.
// The program name is put in front because the arguments are passed as a full argv, and the last
// parameter hands in the fixed day instead of the clock's.
int tst_loan_overview::run_command_line(const QStringList &arguments, QString &out, QString &err) const
{
    QTextStream out_stream(&out);
    QTextStream err_stream(&err);
    return command_line::run(QStringList {QStringLiteral("kinoshelf")} + arguments, out_stream, err_stream,
                             [] { return today; });
}

// Every disc lent now and nothing else: returned loans and titles never lent
// stay out; a combo's two discs go to their own borrowers; the borrowers
// come by their oldest loan, a disc lent before dates were kept counting as
// the oldest of all.
void tst_loan_overview::groups_by_borrower_oldest_first()
{
    write_fixture(m_folder->database_path());
    sql_functions database(nullptr, m_folder->database_path());
    QVector<borrower_loans> borrowers;
    // read reports failure by its return value and fills the list it is given, so the list means
    // something only after this check.
    QVERIFY(loan_overview::read(database, borrowers));

    QStringList seen;
    for (const borrower_loans &borrower : std::as_const(borrowers)) {
        QStringList discs;
        // Each disc becomes title/disc/lent on/due date set. An invalid QDate prints as nothing,
        // which is why the undated Heat shows as Heat/DVD// with both dates blank.
        for (const held_disc &disc : borrower.discs)
            discs << QStringLiteral("%1/%2/%3/%4")
                         .arg(disc.title, disc.disc, disc.lent_on.toString(Qt::ISODate),
                              disc.due_set.toString(Qt::ISODate));
        seen << borrower.name + QStringLiteral(": ") + discs.join(QStringLiteral(", "));
    }
    // Paul leads although his dated loan of 20 November is later than Anne's of 3 October, because
    // his undated Heat counts as older. The loans to anne and Anne make one group. Dune, returned,
    // and Eden, never lent, must not appear.
    const QStringList expected {
        QStringLiteral("Paul: Heat/DVD//, Alien/DVD/2026-11-20/"),
        QStringLiteral("Anne: Brazil/BLURAY/2026-10-03/, Alien/BLURAY/2026-11-20/2026-12-17"),
        QStringLiteral("Marc: Casino, \"uncut\"/DVD/2026-12-01/, Casino, \"uncut\"/BLURAY/2026-12-01/"),
    };
    // Comparing the whole list checks the order of borrowers, the order of discs within each and
    // the absence of extra entries in one go.
    QCOMPARE(seen, expected);
}

// Rows sit on both sides of each change in the result: due today against a day late, six days
// against seven, thirteen against fourteen. An empty said means the loan is not overdue.
void tst_loan_overview::overdue_at_its_edges_data()
{
    QTest::addColumn<int>("weeks");
    QTest::addColumn<QDate>("lent_on");
    QTest::addColumn<QDate>("due_set");
    QTest::addColumn<QDate>("due");
    QTest::addColumn<QString>("said");

    const QDate lent(2026, 11, 20); // four weeks before today
    // Without a period a loan gets no due date however old it is, here more than 300 days, and so
    // can never be overdue.
    QTest::newRow("no period, no due date") << 0 << lent.addDays(-300) << QDate() << QDate() << QString();
    // Four weeks from 20 November is 18 December, today: a loan is still in time on its due day.
    QTest::newRow("due today") << 4 << lent << QDate() << today << QString();
    QTest::newRow("a day late") << 4 << lent.addDays(-1) << QDate() << today.addDays(-1) << "1 day overdue";
    QTest::newRow("six days late") << 4 << lent.addDays(-6) << QDate() << today.addDays(-6) << "6 days overdue";
    // From seven days on the text counts in whole weeks, rounded down: 7 and 13 days both give 1
    // week, 14 days give 2.
    QTest::newRow("a week late") << 4 << lent.addDays(-7) << QDate() << today.addDays(-7) << "1 week overdue";
    QTest::newRow("thirteen days late") << 4 << lent.addDays(-13) << QDate() << today.addDays(-13) << "1 week overdue";
    QTest::newRow("two weeks late") << 4 << lent.addDays(-14) << QDate() << today.addDays(-14) << "2 weeks overdue";
    // The period of one week alone would have made this loan due on 19 August, long past; the date
    // set for today replaces it, so nothing is overdue.
    QTest::newRow("a due date set beats the period") << 1 << lent.addDays(-100) << today << today << QString();
    QTest::newRow("a due date set counts without a period")
        << 0 << lent << today.addDays(-2) << today.addDays(-2) << "2 days overdue";
    // A period has no day to count from when the loan is undated, so there is no due date. The
    // next row shows that a date set by hand needs no loan date.
    QTest::newRow("undated, with a period") << 4 << QDate() << QDate() << QDate() << QString();
    QTest::newRow("undated, due date set")
        << 4 << QDate() << today.addDays(-21) << today.addDays(-21) << "3 weeks overdue";
}

// Follows one disc through the three steps that depend on each other: the due date, the text made
// from the days overdue, and the filter that keeps or drops the borrower.
void tst_loan_overview::overdue_at_its_edges()
{
    QFETCH(int, weeks);
    QFETCH(QDate, lent_on);
    QFETCH(QDate, due_set);
    QFETCH(QDate, due);
    QFETCH(QString, said);

    // The terms carry the period in weeks and a function that gives the day, so the test decides
    // what today is.
    loan_terms terms;
    terms.weeks = weeks;
    terms.today = [] { return today; };
    held_disc disc;
    disc.lent_on = lent_on;
    disc.due_set = due_set;
    QCOMPARE(disc.due_on(terms), due);
    QCOMPARE(loan_overview::overdue_text(disc.overdue_days(terms)), said);
    // With a single disc the filter has two outcomes: the borrower stays when the disc is overdue,
    // or disappears from the list altogether rather than staying with no discs.
    const QVector<borrower_loans> one {{QStringLiteral("Paul"), {disc}}};
    QCOMPARE(loan_overview::overdue_only(one, terms).size(), said.isEmpty() ? 0 : 1);
}

// A loans table made before due dates were kept gets the column when the
// first due date is set; its rows stay as they were, and until then it is
// read as it is.
void tst_loan_overview::due_date_column_added_to_older_table()
{
    const QString path = m_folder->database_path();
    {
        // Only the films table is made through the program here; nothing is lent through it, so
        // the loans table can be made by hand below.
        sql_functions database(nullptr, path);
        database.run_query(request::recreate_films_table);
        database.run_query(request::insert_title, QStringLiteral("Alien"), kino::type_dvd);
    }
    // The table lacks the due date column on purpose. The title is marked as lent in films as
    // well, because the overview lists a disc by that mark and takes the date from the loan row.
    run_on(path,
           {QStringLiteral("CREATE TABLE %1 (film_id INTEGER, title VARCHAR(100), disc VARCHAR(15), "
                           "borrower VARCHAR(20), lent_on VARCHAR(19), returned_on VARCHAR(19));")
                .arg(loan_log::table),
            QStringLiteral("UPDATE films SET dvd_lent=1,dvd_lent_to='Paul';"),
            QStringLiteral("INSERT INTO %1 VALUES (1,'Alien','DVD','Paul','2026-10-03T10:00:00','');")
                .arg(loan_log::table)});

    sql_functions database(nullptr, path);
    QVector<borrower_loans> borrowers;
    QVERIFY(loan_overview::read(database, borrowers));
    // The size is checked before first() is called, which must not be used on an empty list.
    QCOMPARE(borrowers.size(), 1);
    QCOMPARE(borrowers.first().discs.first().lent_on, QDate(2026, 10, 3));

    // Setting the due date is the write that has to add the column, on the same connection that
    // has just read the table without it.
    database.run_query(request::set_loan_due, QStringLiteral("2026-11-01"), kino::type_dvd, QStringLiteral("Paul"),
                       QStringLiteral("1"));
    QVERIFY(database.get_query_result()->succeeded);
    QVERIFY(loan_overview::read(database, borrowers));
    QCOMPARE(borrowers.first().discs.first().due_set, QDate(2026, 11, 1));
    // The loan date is checked again to show that adding the column kept the existing row's
    // values.
    QCOMPARE(borrowers.first().discs.first().lent_on, QDate(2026, 10, 3));

    database.run_query(request::execute_sql, QString(), QString(), QString(), QString(),
                       QStringLiteral("PRAGMA integrity_check;"));
    QVERIFY(database.get_query_result()->query.next());
    QCOMPARE(database.get_query_result()->query.value(0).toString(), QStringLiteral("ok"));
}

// The overview reads the lent titles through an index made with the loans
// table, never the whole catalogue; a file without loans gets no index.
void tst_loan_overview::lent_titles_read_through_their_index()
{
    const QString path = m_folder->database_path();
    const QString index_named = QStringLiteral("SELECT name FROM sqlite_master WHERE name='films_lent';");
    {
        sql_functions database(nullptr, path);
        database.run_query(request::recreate_films_table);
        database.run_query(request::insert_title, QStringLiteral("Alien"), kino::type_dvd);
    }
    // Creating the films table and adding a title must not make the index; it comes with the first
    // loan.
    QCOMPARE(last_column(path, index_named), QStringList());

    // The fixture recreates the films table in the same file and then lends titles, after which
    // the index has to be there.
    write_fixture(path);
    QCOMPARE(last_column(path, index_named), QStringList {QStringLiteral("films_lent")});
    // EXPLAIN QUERY PLAN tells how SQLite would run the statement without running it. The
    // returned_on test stands in the join condition, not in WHERE, so that a lent title with no
    // loan row, such as Heat, still comes through the LEFT JOIN.
    const QStringList plan
        = last_column(path,
                      QStringLiteral("EXPLAIN QUERY PLAN SELECT f.Id FROM films f LEFT JOIN %1 l ON l.film_id=f.Id AND "
                                     "l.returned_on='' WHERE f.dvd_lent=1 OR f.bluray_lent=1;")
                          .arg(loan_log::table));
    // A full pass over the table would read as SCAN without an index name. The match is on the
    // exact words, so a plan saying USING COVERING INDEX would not pass either.
    QVERIFY2(plan.join(QLatin1Char('\n')).contains(QStringLiteral("USING INDEX films_lent")),
             qPrintable(plan.join('\n')));
}

// The expected output is written out in full for the loans of write_fixture. The period is text
// because it goes into the settings as it stands; an empty string means no period.
void tst_loan_overview::command_line_prints_overview_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("weeks");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    // The disc is named in brackets only for a combo, so Heat and Brazil go without. Brazil, lent
    // on 3 October, is due on 31 October; the 48 days since then make 6 whole weeks.
    QTest::newRow("text, four weeks") << "en"
                                      << "4" << QStringList {"--loans"}
                                      << "Paul: 2 discs\n"
                                         "  Heat: date unknown\n"
                                         "  Alien (DVD): since 20 November 2026, 28 days, due 18 December 2026\n"
                                         "\n"
                                         "Anne: 2 discs\n"
                                         "  Brazil: since 3 October 2026, 76 days, due 31 October 2026, 6 weeks "
                                         "overdue\n"
                                         "  Alien (BLURAY): since 20 November 2026, 28 days, due 17 December 2026, "
                                         "1 day overdue\n"
                                         "\n"
                                         "Marc: 2 discs\n"
                                         "  Casino, \"uncut\" (DVD): since 1 December 2026, 17 days, due 29 December "
                                         "2026\n"
                                         "  Casino, \"uncut\" (BLURAY): since 1 December 2026, 17 days, due 29 "
                                         "December 2026\n";
    // With no period the only due date left is the one set by hand, on anne's Alien.
    QTest::newRow("text, no period") << "en"
                                     << "" << QStringList {"--loans"}
                                     << "Paul: 2 discs\n"
                                        "  Heat: date unknown\n"
                                        "  Alien (DVD): since 20 November 2026, 28 days\n"
                                        "\n"
                                        "Anne: 2 discs\n"
                                        "  Brazil: since 3 October 2026, 76 days\n"
                                        "  Alien (BLURAY): since 20 November 2026, 28 days, due 17 December 2026, "
                                        "1 day overdue\n"
                                        "\n"
                                        "Marc: 2 discs\n"
                                        "  Casino, \"uncut\" (DVD): since 1 December 2026, 17 days\n"
                                        "  Casino, \"uncut\" (BLURAY): since 1 December 2026, 17 days\n";
    // Paul drops out because his Alien is due today and Heat has no due date; Marc drops out
    // because his discs are due on 29 December.
    QTest::newRow("overdue only") << "en"
                                  << "4" << QStringList {"--overdue"}
                                  << "Anne: 2 discs\n"
                                     "  Brazil: since 3 October 2026, 76 days, due 31 October 2026, 6 weeks "
                                     "overdue\n"
                                     "  Alien (BLURAY): since 20 November 2026, 28 days, due 17 December 2026, "
                                     "1 day overdue\n";
    // French differs in more than its words: a space stands before the colon, and the first of the
    // month is written 1er.
    QTest::newRow("text, in French")
        << "fr"
        << "4" << QStringList {"--loans"}
        << QString::fromUtf8("Paul : 2 disques\n"
                             "  Heat : date inconnue\n"
                             "  Alien (DVD) : depuis le 20 novembre 2026, 28 jours, à rendre le 18 décembre 2026\n"
                             "\n"
                             "Anne : 2 disques\n"
                             "  Brazil : depuis le 3 octobre 2026, 76 jours, à rendre le 31 octobre 2026, "
                             "6 semaines de retard\n"
                             "  Alien (BLURAY) : depuis le 20 novembre 2026, 28 jours, à rendre le 17 décembre "
                             "2026, 1 jour de retard\n"
                             "\n"
                             "Marc : 2 disques\n"
                             "  Casino, \"uncut\" (DVD) : depuis le 1er décembre 2026, 17 jours, à rendre le "
                             "29 décembre 2026\n"
                             "  Casino, \"uncut\" (BLURAY) : depuis le 1er décembre 2026, 17 jours, à rendre le "
                             "29 décembre 2026\n");
    // CSV is meant for other programs: dates are in ISO form, lateness is in days (48, not 6
    // weeks) and the disc is given for every title. A due loan that is not late has 0, while an
    // undated one leaves its fields empty. Casino's title is quoted for its comma, with its inner
    // quotes doubled.
    QTest::newRow("csv") << "en"
                         << "4" << QStringList {"--loans", "--csv"}
                         << "Borrower,Title,Disc,Lent on,Days,Due on,Days overdue\n"
                            "Paul,Heat,DVD,,,,\n"
                            "Paul,Alien,DVD,2026-11-20,28,2026-12-18,0\n"
                            "Anne,Brazil,BLURAY,2026-10-03,76,2026-10-31,48\n"
                            "Anne,Alien,BLURAY,2026-11-20,28,2026-12-17,1\n"
                            "Marc,\"Casino, \"\"uncut\"\"\",DVD,2026-12-01,17,2026-12-29,0\n"
                            "Marc,\"Casino, \"\"uncut\"\"\",BLURAY,2026-12-01,17,2026-12-29,0\n";
    // Only the header line is translated; dates, disc names and numbers stay the same, so the rows
    // read alike in both languages.
    QTest::newRow("csv of the overdue, in French")
        << "fr"
        << "4" << QStringList {"--overdue", "--csv"}
        << QString::fromUtf8("Emprunteur,Titre,Disque,Prêté le,Jours,À rendre le,Jours de retard\n"
                             "Anne,Brazil,BLURAY,2026-10-03,76,2026-10-31,48\n"
                             "Anne,Alien,BLURAY,2026-11-20,28,2026-12-17,1\n");
}

// The bytes a scheduled task gets on standard output, in the interface
// language; nothing on standard error.
void tst_loan_overview::command_line_prints_overview()
{
    QFETCH(QString, language);
    QFETCH(QString, weeks);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    // The settings have to be in place before the command line runs, as it takes its language and
    // period from them.
    m_folder->write_settings({{kino::key_lang, language}, {kino::key_loan_weeks, weeks}});
    write_fixture(m_folder->database_path());
    // Taken once the fixture is complete, so the comparison at the end shows that printing the
    // overview writes nothing to the database.
    const QByteArray database_bytes = file_bytes(m_folder->database_path());

    QString out;
    QString err;
    QCOMPARE(run_command_line(arguments, out, err), 0);
    QCOMPARE(out.toUtf8(), expected.toUtf8());
    QCOMPARE(err, QString());
    QCOMPARE(file_bytes(m_folder->database_path()), database_bytes);
}

// state names what is done to the file before the run, code is the exit code, and said is a part
// of the message expected on standard error.
void tst_loan_overview::command_line_fails_on_unreadable_database_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said");

    QTest::newRow("another program writing") << "locked"
                                             << "en" << QStringList {"--loans"} << 1 << "cannot be read now";
    QTest::newRow("another program writing, in French")
        << "locked"
        << "fr" << QStringList {"--overdue", "--csv"} << 1 << QString::fromUtf8("ne peut pas être lu pour le moment");
    QTest::newRow("damaged") << "damaged"
                             << "en" << QStringList {"--loans", "--csv"} << 1 << "file is not a database";
    QTest::newRow("missing") << "missing"
                             << "en" << QStringList {"--loans"} << 1 << "The file does not exist.";
    // A wrong mix of options exits with 2, apart from the 1 of an unreadable file. The state sound
    // matches none of the branches in the test, so the fixture stays as written.
    QTest::newRow("csv without loans") << "sound"
                                       << "en" << QStringList {"--csv"} << 2
                                       << "The option --csv goes with --loans or --overdue.";
    // Having nothing lent is not a failure: the exit code is 0 and both outputs stay empty.
    QTest::newRow("nothing lent") << "nothing lent"
                                  << "en" << QStringList {"--loans"} << 0 << QString();
}

// Nothing on standard output but the overview: a failure says why on
// standard error, exits 1 and leaves the file as it was.
void tst_loan_overview::command_line_fails_on_unreadable_database()
{
    QFETCH(QString, state);
    QFETCH(QString, language);
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, said);
    m_folder->write_settings({{kino::key_lang, language}});
    const QString path = m_folder->database_path();
    write_fixture(path);
    // Declared outside the branches so that the lock, taken only for the locked rows, lasts until
    // the end of the test and covers the run.
    std::optional<write_lock_holder> writer;
    if (state == QLatin1String("locked")) {
        writer.emplace(path);
        QVERIFY2(writer->locked(), qPrintable(writer->error()));
    } else if (state == QLatin1String("damaged")) {
        // The length of 16 takes in the closing zero byte, which belongs to SQLite's file
        // signature. The file thus starts like a database and has filler for the rest of its 8192
        // bytes.
        const QByteArray header("SQLite format 3", 16);
        QVERIFY(write_file_bytes(path, header + QByteArray(8192 - header.size(), '\x5a')));
    } else if (state == QLatin1String("missing")) {
        QVERIFY(QFile::remove(path));
    } else if (state == QLatin1String("nothing lent")) {
        // Only the marks in films are cleared; the loans table keeps its open rows. The empty
        // output expected here shows that a disc counts as lent by its mark in films.
        run_on(path, {QStringLiteral("UPDATE films SET dvd_lent=0,bluray_lent=0;")});
    }
    // Read after the file has been put in its state, so a damaged file is compared with its
    // damaged bytes and not with the fixture.
    const QByteArray database_bytes = file_bytes(path);

    QString out;
    QString err;
    QCOMPARE(run_command_line(arguments, out, err), code);
    QCOMPARE(out, QString());
    // Every string contains the empty one, so a run that should stay silent needs an exact
    // comparison.
    if (said.isEmpty())
        QCOMPARE(err, QString());
    else
        QVERIFY2(err.contains(said), qPrintable(err));
    // SQLite creates a missing file when it opens one for writing, so this makes sure that asking
    // for the overview did not leave a new database behind.
    QCOMPARE(QFile::exists(path), state != QLatin1String("missing"));
    if (state != QLatin1String("missing"))
        QCOMPARE(file_bytes(path), database_bytes);
}

// Needs no database: help is printed from the options alone and exits with 0. Only the option
// names are looked for, so the wording around them can change freely.
void tst_loan_overview::help_lists_loans()
{
    QString out;
    QString err;
    QCOMPARE(run_command_line({QStringLiteral("--help")}, out, err), 0);
    for (const char *option : {"--loans", "--overdue", "--csv"})
        QVERIFY2(out.contains(QLatin1String(option)), option);
}

// Supplies main with a QCoreApplication, so the tests run without a display. The moc file is
// included after it because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_loan_overview)
#include "tst_loan_overview.moc"
