// Removing the selected titles and lending the gathered list write a whole
// batch of titles in a few statements. What they leave must be what the
// same titles give when each is written by the store's request for one
// title, one after the other in one batch: the rows, their loans and the
// record of the loans, a sound file, and the snapshot taken before a
// removal.

#include "lending_fixture.h"
#include "modal_answers.h"

#include "store/snapshots.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString progress_title = QStringLiteral("Kinoshelf - Lent titles");

// Titles whose characters a statement over many titles must keep apart:
// quotes, a backslash, the wildcards of LIKE, JSON's own signs, letters
// outside ASCII, one stored twice, and loans open on both discs of a combo.
QList<title_row> catalogue()
{
    return {
        {kino::type_dvd, QStringLiteral("Plain")},
        {kino::type_bluray, QStringLiteral("Quote's \"double\" \\ back")},
        {kino::type_dvd, QStringLiteral("Été 100% _x_")},
        {kino::type_dvd, QStringLiteral("[\"a\",1]")},
        {kino::type_dvd, QStringLiteral("Twice")},
        {kino::type_dvd, QStringLiteral("Twice")},
        {kino::type_dvd, QStringLiteral("Lent DVD"), QStringLiteral("Anne")},
        {kino::type_combo, QStringLiteral("Lent combo"), QStringLiteral("Anne"), QStringLiteral("Marc")},
        {kino::type_combo, QStringLiteral("Free combo")},
        {kino::type_combo_digital, QStringLiteral("Free combo 2")},
        {kino::type_bluray, QStringLiteral("Kept"), QString(), QStringLiteral("Marc")},
        {kino::type_dvd, QStringLiteral("plain")},
    };
}

// The titles the action works on, in the order they are chosen.
const QStringList chosen {QStringLiteral("Quote's \"double\" \\ back"),
                          QStringLiteral("Lent DVD"),
                          QStringLiteral("Plain"),
                          QStringLiteral("Été 100% _x_"),
                          QStringLiteral("[\"a\",1]"),
                          QStringLiteral("Twice"),
                          QStringLiteral("Lent combo"),
                          QStringLiteral("Free combo"),
                          QStringLiteral("Free combo 2")};

// Every row of a table, each column as text; the times of the loans only
// as set or not (the two ways run at different moments).
QStringList table_rows(const QString &path, const QString &statement)
{
    QStringList rows;
    for (const QVariantList &row : read_database(path, statement)) {
        QStringList cells;
        for (const QVariant &cell : row)
            cells.append(cell.isNull() ? QStringLiteral("<null>") : cell.toString());
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

QStringList films_of(const QString &path)
{
    return table_rows(path,
                      QStringLiteral("SELECT Id,type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,"
                                     "is_combo,sort_title FROM films ORDER BY Id;"));
}

QStringList loans_of(const QString &path)
{
    return table_rows(path,
                      QStringLiteral("SELECT rowid,film_id,title,disc,borrower,lent_on<>'',returned_on<>'',"
                                     "due_on FROM kinoshelf_loans ORDER BY rowid;"));
}

QString integrity_of(const QString &path)
{
    return read_database(path, QStringLiteral("PRAGMA integrity_check;")).value(0).value(0).toString();
}

enum class batch { remove, lend };

// One change of one title, as the old way wrote each.
struct one_change
{
    QString title;
    QString disc; // lending only
};

// The changes written one title at a time, through the store's request for
// one title, in one batch.
void write_one_by_one(const QString &path, batch what, const QList<one_change> &changes)
{
    sql_functions database(nullptr, path);
    database.run_query(request::begin_batch);
    for (const one_change &change : changes) {
        if (what == batch::remove)
            database.run_query(request::delete_title, change.title);
        else
            database.run_query(request::lend_title, change.title, change.disc, QStringLiteral("Paul"));
    }
    database.run_query(request::commit_batch);
}

} // namespace

Q_DECLARE_METATYPE(batch)

class tst_batch_results : public QObject
{
    Q_OBJECT

private slots:
    void same_as_one_title_at_a_time_data();
    void same_as_one_title_at_a_time();
};

void tst_batch_results::same_as_one_title_at_a_time_data()
{
    QTest::addColumn<batch>("what");
    QTest::newRow("remove the selected titles") << batch::remove;
    QTest::newRow("lend the gathered list") << batch::lend;
}

void tst_batch_results::same_as_one_title_at_a_time()
{
    QFETCH(batch, what);

    QTemporaryDir aside;
    const QString before = aside.filePath(QStringLiteral("before.db"));
    const QString after = aside.filePath(QStringLiteral("after.db"));
    QList<one_change> changes;
    {
        lending_scene scene(catalogue(), keeping_off);
        const QString path = scene.folder().database_path();
        QVERIFY(QFile::copy(path, before));
        scene.select_titles(chosen);

        modal_answers answers;
        if (what == batch::remove) {
            // Yes for each lent title, in the order chosen.
            answers.press(QMessageBox::Yes).press(QMessageBox::Yes);
            catch_unexpected_boxes(answers);
            scene.choose_in_context_menu(QStringLiteral("Remove"));
            QCOMPARE(answers.answered(), 2);
            for (const QString &title : chosen)
                changes.append({title, QString()});
            // The snapshot holds the catalogue as it was.
            const QStringList taken = QDir(snapshots::folder_of(path)).entryList(QDir::Files);
            QCOMPARE(taken.size(), 1);
            const QString snapshot = snapshots::folder_of(path) + QLatin1Char('/') + taken.first();
            QCOMPARE(films_of(snapshot), films_of(before));
            QCOMPARE(loans_of(snapshot), loans_of(before));
            QCOMPARE(integrity_of(snapshot), QStringLiteral("ok"));
        } else {
            scene.choose_in_context_menu(QStringLiteral("Add to lent list"));
            // The name; the DVD lent to Anne goes to Paul; the lent combo's
            // Blu-ray alone; both discs of the free combos.
            answers.type_and_accept("Paul")
                .press(QMessageBox::Yes)
                .choose_and_accept(kino::type_bluray)
                .press(QMessageBox::Yes)
                .choose_and_accept(kino::type_combo)
                .choose_and_accept(kino::type_combo);
            catch_unexpected_boxes(answers);
            scene.trigger("action_lent_list");
            QCOMPARE(answers.answered(), 6);
            for (const QString &title : chosen) {
                const QString disc = title == QLatin1String("Lent combo") ? kino::type_bluray
                    : title.startsWith(QLatin1String("Free combo"))       ? kino::type_combo
                    : title.startsWith(QLatin1String("Quote"))            ? kino::type_bluray
                                                                          : kino::type_dvd;
                changes.append({title, disc});
            }
            QVERIFY(!visible_progress_bar(progress_title));
        }
        QVERIFY(scene.window().is_database_modified());
        QVERIFY(QFile::copy(path, after));
    }

    // The same changes one title at a time, on the catalogue as it was.
    write_one_by_one(before, what, changes);

    QCOMPARE(films_of(after), films_of(before));
    QCOMPARE(loans_of(after), loans_of(before));
    QCOMPARE(table_rows(after, QStringLiteral("SELECT * FROM borrowers;")),
             table_rows(before, QStringLiteral("SELECT * FROM borrowers;")));
    QCOMPARE(integrity_of(after), QStringLiteral("ok"));
    // The batch did change something: the comparison is not of two
    // untouched files.
    if (what == batch::remove)
        QCOMPARE(films_of(after).size(), 2);
    else
        QCOMPARE(read_database(after,
                               QStringLiteral("SELECT count(*) FROM films WHERE dvd_lent_to IS 'Paul' OR "
                                              "bluray_lent_to IS 'Paul';"))
                     .value(0)
                     .value(0)
                     .toInt(),
                 10);
}

QTEST_MAIN(tst_batch_results)
#include "tst_batch_results.moc"
