/*
 * Checks how borrower names are kept beside the catalogue: when the settings allow it, when their
 * table appears, and in what order and form names come back. Each test builds its own names_store,
 * a temporary folder with a database opened through the program's own objects. Settings are
 * written into that folder before keep_names() is asked. Names go in through borrower_functions
 * and are read back through it, while the presence of the table is looked up in the file itself.
 */
#include "database_reading.h"
#include "file_bytes.h"
#include "test_folder.h"

#include "common/constants.h"
#include "store/borrower_functions.h"
#include "store/sql_functions.h"

#include <QFile>
#include <QTest>

#include <memory>

namespace {

// A database file with a films table and nothing else, opened by the
// program's database object.
class names_store
{
public:
    names_store()
    {
        // SQLite takes a zero-length file as a database without tables, so the films table made
        // below is the first one in it.
        write_file_bytes(m_folder.database_path(), QByteArray());
        m_database = std::make_unique<sql_functions>(nullptr, m_folder.database_path());
        m_database->run_query(request::recreate_films_table);
        // Works through a plain pointer to the database object, which must therefore outlive it.
        m_borrowers = std::make_unique<borrower_functions>(m_database.get());
    }

    ~names_store()
    {
        // The user of the pointer goes before the database, and both before the folder that holds
        // the file. The order of the members gives the same sequence, so keep it if they are
        // moved.
        m_borrowers.reset();
        m_database.reset();
    }

    const test_folder &folder() const { return m_folder; }
    sql_functions &database() { return *m_database; }
    borrower_functions &borrowers() { return *m_borrowers; }

    bool has_borrowers_table() const
    {
        return tables_in(m_folder.database_path()).contains(QStringLiteral("borrowers"));
    }

private:
    test_folder m_folder;
    std::unique_ptr<sql_functions> m_database;
    std::unique_ptr<borrower_functions> m_borrowers;
};

} // namespace

class tst_borrower_functions : public QObject
{
    Q_OBJECT

private slots:
    void keep_names_data();
    void keep_names();
    void table_made_when_names_are_first_needed();
    void names_sorted_without_regard_to_case();
    void names_stored_exactly_as_given();
};

void tst_borrower_functions::keep_names_data()
{
    QTest::addColumn<bool>("with_file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("kept");

    // No file at all means yes, while a file without the key, in the last row, means no. The other
    // rows follow QVariant's reading of text as a bool: empty, 0 and false in any case are false,
    // other text is true.
    QTest::newRow("no settings file") << false << QString() << QString() << true;
    QTest::newRow("1") << true << kino::key_keep_name << "1" << true;
    QTest::newRow("0") << true << kino::key_keep_name << "0" << false;
    QTest::newRow("true") << true << kino::key_keep_name << "true" << true;
    QTest::newRow("FALSE") << true << kino::key_keep_name << "FALSE" << false;
    QTest::newRow("empty") << true << kino::key_keep_name << "" << false;
    QTest::newRow("other text") << true << kino::key_keep_name << "yes" << true;
    QTest::newRow("key missing") << true << kino::key_lang << "en" << false;
}

void tst_borrower_functions::keep_names()
{
    QFETCH(bool, with_file);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, kept);

    names_store store;
    if (with_file)
        store.folder().write_settings({{key, value}});
    // Makes sure that opening the store has not written a settings file by itself, which would
    // turn the first row into another case.
    QCOMPARE(QFile::exists(store.folder().file(kino::settings_file)), with_file);
    QCOMPARE(store.borrowers().keep_names(), kept);
}

void tst_borrower_functions::table_made_when_names_are_first_needed()
{
    names_store store;
    QVERIFY(!store.has_borrowers_table());
    // Reading the names is enough to create the table; it gives an empty list, not an error.
    QCOMPARE(store.borrowers().borrower_names(), QStringList());
    QVERIFY(store.has_borrowers_table());

    store.borrowers().add_borrower_name("Emilie");
    // An existing table is kept with its names.
    store.borrowers().ensure_borrowers_table();
    QCOMPARE(store.borrowers().borrower_names(), QStringList {"Emilie"});
}

void tst_borrower_functions::names_sorted_without_regard_to_case()
{
    names_store store;
    store.borrowers().ensure_borrowers_table();
    for (const char *name : {"DAVID", "bob", "Daniel", "Alice", "bob"})
        store.borrowers().add_borrower_name(name);
    // Plain byte order would give Alice, DAVID, Daniel, bob, bob. Without case, Daniel comes
    // before DAVID because n precedes v. The name added twice stays twice.
    QCOMPARE(store.borrowers().borrower_names(), (QStringList {"Alice", "bob", "bob", "Daniel", "DAVID"}));
}

void tst_borrower_functions::names_stored_exactly_as_given()
{
    names_store store;
    store.borrowers().ensure_borrowers_table();
    // Holds both kinds of quote and a whole statement: pasted into SQL text it would end the value
    // early and drop the films table.
    const QString odd = QStringLiteral("O'Neil\"); DROP TABLE films;--");
    store.borrowers().add_borrower_name(odd);
    QCOMPARE(store.borrowers().borrower_names(), QStringList {odd});
    store.database().run_query(request::check_films_table);
    QVERIFY(store.database().get_query_result()->table_exists);
}

QTEST_GUILESS_MAIN(tst_borrower_functions)
#include "tst_borrower_functions.moc"
