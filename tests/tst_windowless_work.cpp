// The work that needs no window runs with no display at all: the title
// list's model, the import's writer and the backup copy, on a real file.

#include "database_reading.h"
#include "file_bytes.h"
#include "test_folder.h"

#include "app/core/database_backup.h"
#include "import/import_writer.h"
#include "store/sql_functions.h"
#include "titles/core/title_model.h"

#include <QTest>

#include <memory>

// Two independent Qt Test slots check results through public calls alone. The first feeds a model
// from in-memory callbacks and reads its cells back by row, column and role. The second writes two
// titles to a database in a test folder, then reads them from that file and from its backup. The
// class has no fields, so neither slot relies on the other having run.
class tst_windowless_work : public QObject
{
    Q_OBJECT

private slots:
    void list_model_reads_cells_and_marks_overdue();
    void imported_titles_reach_the_file_and_its_backup();
};

void tst_windowless_work::list_model_reads_cells_and_marks_overdue()
{
    title_model model;
    // Each title is built from its id, so a cell shows which id its row asked for.
    model.set_cell_reader(
        [](const std::vector<qlonglong> &ids, const std::function<void(qlonglong, title_cells)> &found) {
            for (qlonglong id : ids)
                found(id, {QStringLiteral("DVD"), QStringLiteral("Title %1").arg(id), QString(), QString()});
            return true;
        });
    // The mark is whatever the view draws; the model hands it on as given.
    const QVariant mark(QStringLiteral("overdue mark"));
    model.set_overdue_marks([] { return std::unordered_set<qlonglong> {7}; }, mark);
    // Ids become rows in the order given: 3 is row 0 and 7 is row 1, so only row 1 is overdue.
    model.set_all_titles({3, 7}, {1, 1});

    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.index(1, title_model::title_column).data().toString(), QStringLiteral("Title 7"));
    QCOMPARE(model.index(1, title_model::borrower_column).data(Qt::DecorationRole), mark);
    QVERIFY(!model.index(0, title_model::borrower_column).data(Qt::DecorationRole).isValid());
    QVERIFY(!model.index(1, title_model::title_column).data(Qt::DecorationRole).isValid());
}

void tst_windowless_work::imported_titles_reach_the_file_and_its_backup()
{
    test_folder folder;
    write_file_bytes(folder.database_path(), QByteArray());
    {
        // The inner block destroys the database object before the file is read back by path.
        sql_functions database(nullptr, folder.database_path());
        database.run_query(request::recreate_films_table);
        planned_title alien;
        alien.line = 1;
        alien.title = QStringLiteral("Alien");
        alien.type = QStringLiteral("DVD");
        planned_title brazil;
        brazil.line = 2;
        brazil.title = QStringLiteral("Brazil");
        brazil.type = QStringLiteral("BLURAY");
        QVector<int> heard;
        QVERIFY(write_import(&database, {alien, brazil}, false, [&heard](int done, int) { heard.append(done); }));
        QVERIFY(!heard.isEmpty());
    }
    const QStringList titles {QStringLiteral("Alien"), QStringLiteral("Brazil")};
    // The lists are compared in order, so Alien must come before Brazil.
    QCOMPARE(titles_in(folder.database_path()), titles);

    QString reason;
    QVERIFY2(backup_database_file(folder.database_path(), QString(), &reason), qPrintable(reason));
    const QString backup = folder.database_path() + QStringLiteral(".backup");
    QCOMPARE(integrity_of(backup), QStringLiteral("ok"));
    QCOMPARE(titles_in(backup), titles);
}

// This main creates a QCoreApplication, so nothing tested here may need QGuiApplication.
QTEST_GUILESS_MAIN(tst_windowless_work)
#include "tst_windowless_work.moc"
