// Measures the import of a list of titles into a catalogue:
//  - the preview: the file decoded and read, the catalogue read, the plan
//    made and the preview dialog shown, beside reading the same file's
//    lines alone;
//  - the import: the titles and their loans written through the store in
//    one batch, with the progress window, beside the same INSERTs in one
//    bare transaction; how long the progress window went unpainted.
//
//  - the whole import in the window, from the preview's OK to the list
//    shown again, and how long nothing was painted meanwhile.
//
//   QT_QPA_PLATFORM=offscreen build/bench_import [lines] [catalogue]
//
// A tenth of the lines lent. Defaults: 10000 lines into a catalogue of 1000
// titles, then 100000 lines into a catalogue of 100000.

#include "common/app_paths.h"
#include "common/constants.h"
#include "import/ui/import_list.h"
#include "import/import_plan.h"
#include "import/import_writer.h"
#include "import/list_decoding.h"
#include "import/list_reader.h"
#include "import/ui/import_preview.h"
#include "store/loan_log.h"
#include "store/sql_functions.h"
#include "store/title_keys.h"
#include "ui/delayed_progress.h"
#include "ui/main_window.h"
#include "titles/core/title_model.h"

#include "bench_support.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QRect>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

const char *const words[] = {"Grand",   "bleu",  "nuit",   "amour", "été",  "retour", "dernier", "voyage",
                             "mystère", "ville", "soleil", "ombre", "cœur", "guerre", "rouge",   "temps"};

QString title_of(int i)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(QString::fromUtf8(words[i % 16]), QString::fromUtf8(words[(i / 16) % 16]),
             QString::fromUtf8(words[(i / 256) % 16]))
        .arg(i);
}

// A list as the program's CSV export writes it.
QByteArray list_file(int lines)
{
    const QString types[] = {kino::type_dvd, kino::type_bluray, kino::type_combo, kino::type_combo_digital};
    QString text = QStringLiteral("Type;Title;Lent;Borrower;\n");
    for (int i = 0; i < lines; ++i) {
        text += types[i % 4] + QLatin1Char(';') + title_of(i) + QLatin1Char(';');
        text += i % 10 == 0 ? QStringLiteral("YES;Paul\n") : QStringLiteral(";;\n");
    }
    return text.toUtf8();
}

void make_catalogue(const QString &path, int titles)
{
    sql_functions database(nullptr, path);
    database.run_query(request::recreate_films_table);
    database.run_query(request::begin_batch);
    for (int i = 0; i < titles; ++i)
        database.run_query(request::insert_title, QStringLiteral("Catalogue %1").arg(i), kino::type_dvd);
    database.run_query(request::commit_batch);
}

double ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The same rows and loans as the import writes, in one bare transaction on
// the file.
double bare_import_ms(const QString &bare_path, const QVector<planned_title> &titles)
{
    double bare_time = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(bare_path);
        db.open();
        QElapsedTimer timer;
        timer.start();
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO films (type,title,dvd_lent,bluray_lent,dvd_lent_to,"
                                      "bluray_lent_to,is_combo,sort_title) VALUES (?,?,?,?,?,?,?,?);"));
        QSqlQuery table(db);
        table.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS loans (film_id INTEGER, title VARCHAR(100), disc "
                                  "VARCHAR(15), borrower VARCHAR(20), lent_on VARCHAR(19), returned_on VARCHAR(19));"));
        QSqlQuery loan(db);
        loan.prepare(QStringLiteral("INSERT INTO loans (film_id,title,disc,borrower,lent_on,returned_on) "
                                    "VALUES (?,?,?,?,?,'');"));
        const QString now = loan_log::stored_time(QDateTime::currentDateTime());
        for (const planned_title &t : titles) {
            insert.bindValue(0, t.type);
            insert.bindValue(1, t.title);
            insert.bindValue(2, t.dvd_lent ? QVariant(1) : QVariant(QString()));
            insert.bindValue(3, t.bluray_lent ? QVariant(1) : QVariant(QString()));
            insert.bindValue(4, t.dvd_borrower);
            insert.bindValue(5, t.bluray_borrower);
            insert.bindValue(6, kino::is_combo_type(t.type) ? 1 : 0);
            insert.bindValue(7, make_sort_title(t.title));
            insert.exec();
            const QVariant id = insert.lastInsertId();
            for (const auto &[lent, disc, borrower] :
                 {std::tuple {t.dvd_lent, kino::type_dvd, t.dvd_borrower},
                  std::tuple {t.bluray_lent, kino::type_bluray, t.bluray_borrower}}) {
                if (!lent)
                    continue;
                loan.bindValue(0, id);
                loan.bindValue(1, t.title);
                loan.bindValue(2, disc);
                loan.bindValue(3, borrower);
                loan.bindValue(4, now);
                loan.exec();
            }
        }
        db.commit();
        bare_time = ms(timer);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
    return bare_time;
}

// The titles the import would add from the list into the catalogue.
QVector<planned_title> planned_titles(const QString &list_path, const QString &database_path)
{
    QFile file(list_path);
    file.open(QIODevice::ReadOnly);
    const list_table table = list_reader::split(decode_list(file.readAll()).text);
    catalogue_keys keys;
    {
        sql_functions database(nullptr, database_path);
        database.run_query(request::select_all_titles);
        QSqlQuery &query = database.get_query_result()->query;
        while (query.next())
            keys.add(query.value(1).toString(), query.value(0).toString());
    }
    return import_plan::make(list_reader::read(table), keys, kino::type_dvd).new_titles;
}

// The import's parts, each beside its floor.
bool measure_parts(int lines, int catalogue_size)
{
    QTemporaryDir folder;
    const QString list_path = folder.filePath(QStringLiteral("list.csv"));
    {
        QFile file(list_path);
        file.open(QIODevice::WriteOnly);
        file.write(list_file(lines));
    }
    const QString template_path = folder.filePath(QStringLiteral("template.db"));
    make_catalogue(template_path, catalogue_size);
    const QString store_path = folder.filePath(QStringLiteral("store.db"));
    const QString bare_path = folder.filePath(QStringLiteral("bare.db"));
    QFile::copy(template_path, store_path);
    QFile::copy(template_path, bare_path);

    std::printf("import of %d lines into a catalogue of %d titles\n", lines, catalogue_size);

    // Baseline of the preview: the file read and cut into lines.
    QElapsedTimer timer;
    timer.start();
    {
        QFile file(list_path);
        file.open(QIODevice::ReadOnly);
        const QStringList split = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        Q_UNUSED(split);
    }
    const double bare_read = ms(timer);

    sql_functions database(nullptr, store_path);
    timer.restart();
    QFile file(list_path);
    file.open(QIODevice::ReadOnly);
    list_table table = list_reader::split(decode_list(file.readAll()).text);
    const double reading = ms(timer);
    catalogue_keys keys;
    database.run_query(request::select_all_titles);
    while (database.get_query_result()->query.next())
        keys.add(database.get_query_result()->query.value(1).toString(),
                 database.get_query_result()->query.value(0).toString());
    const double catalogue_read = ms(timer) - reading;
    // The parts of the dialog's work, each on its own.
    QElapsedTimer part;
    part.start();
    const read_list titles_read = list_reader::read(table);
    const double titles_ms = ms(part);
    part.restart();
    const import_plan plan = import_plan::make(titles_read, keys, kino::type_dvd);
    const double plan_ms = ms(part);
    std::printf("parts: the titles taken from the cells %.1f ms, the plan %.1f ms\n", titles_ms, plan_ms);
    // The preview as the program opens it: the file read and cut, then the
    // dialog shown.
    timer.restart();
    {
        QFile again(list_path);
        again.open(QIODevice::ReadOnly);
        table = list_reader::split(decode_list(again.readAll()).text);
    }
    const double cut = ms(timer);
    read_list first_read = list_reader::read(table);
    import_preview preview(QStringLiteral("list.csv"), std::move(table), std::move(first_read), {}, keys);
    preview.show();
    QApplication::processEvents();
    const double preview_total = ms(timer) + catalogue_read;
    const QVector<planned_title> titles = preview.plan().new_titles;
    preview.hide();

    std::printf("preview: %8.1f ms (file read and cut into cells %.1f ms, catalogue read %.1f ms); "
                "the file read and split alone: %.1f ms; beyond it: %.1f ms\n",
                preview_total, cut, catalogue_read, bare_read, preview_total - bare_read);

    // Written as the program writes it: with its progress window, which
    // shows once the import takes longer than a moment and keeps painting.
    bench::paint_watch watch(QStringLiteral("Kinoshelf - Import a list"));
    timer.restart();
    bool written = false;
    {
        delayed_progress progress(QRect(100, 100, 800, 600),
                                  {QStringLiteral("Kinoshelf - Import a list"), QStringLiteral("Importing the titles"),
                                   QStringLiteral("Titles imported")});
        written = write_import(&database, titles, true,
                               [&progress](int done, int total) { progress.reached(done, total); });
    }
    const double import_time = ms(timer);

    // The same rows and loans in one bare transaction on a copy of the file.
    const double bare_time = bare_import_ms(bare_path, titles);

    std::printf("import:  %8.1f ms for %d titles (%s); the same INSERTs in one bare transaction: %.1f ms "
                "(%.2fx)\n",
                import_time, int(titles.size()), written ? "written" : "FAILED", bare_time, import_time / bare_time);
    std::printf("progress window: painted %d times, longest time unpainted %.1f ms\n", watch.paintings(),
                watch.longest_gap_ms());
    return written;
}

// The import as the user makes it: the list opened in the window, the
// preview accepted, the snapshot, the titles written and the list shown
// again; from the preview's OK to the end, how long the window went without
// being painted, beside the INSERTs in one bare transaction and the
// snapshot's backup.
bool measure_in_window(int lines, int catalogue_size)
{
    QTemporaryDir folder;
    app_paths::set_application_dir(folder.path());
    const QString path = folder.path() + kino::db_file;
    make_catalogue(path, catalogue_size);
    const QString list_path = folder.filePath(QStringLiteral("list.csv"));
    {
        QFile file(list_path);
        file.open(QIODevice::WriteOnly);
        file.write(list_file(lines));
    }
    const QString bare_path = folder.filePath(QStringLiteral("bare.db"));
    QFile::copy(path, bare_path);
    const double bare_inserts = bare_import_ms(bare_path, planned_titles(list_path, path));
    QFile::remove(bare_path);
    QElapsedTimer backup_timer;
    backup_timer.start();
    bench::bare_backup(path, bare_path);
    const double backup = ms(backup_timer);
    QFile::remove(bare_path);

    bool imported = false;
    double whole = 0;
    double unpainted = 0;
    {
        MainWindow window(kino::lang_en, kino::app_version);
        window.show();
        while (window.list_model()->reading())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        std::unique_ptr<bench::unpainted_watch> watch;
        QElapsedTimer timer;
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *preview = qobject_cast<import_preview *>(QApplication::activeModalWidget());
            if (!preview)
                return;
            poll.stop();
            watch = std::make_unique<bench::unpainted_watch>();
            timer.start();
            preview->accept();
        });
        poll.start();
        imported = import_list::offer(&window, list_path);
        whole = ms(timer);
        if (watch) {
            watch->stop();
            unpainted = watch->longest_gap_ms();
        }
    }
    app_paths::set_application_dir(QString());
    std::printf("in the window, %d lines into %d titles: %8.1f ms from the preview's OK to the list shown (%s); "
                "the INSERTs in one bare transaction and the snapshot's backup: %.1f ms (%.2fx); "
                "longest time nothing was painted: %.1f ms\n",
                lines, catalogue_size, whole, imported ? "imported" : "FAILED", bare_inserts + backup,
                whole / (bare_inserts + backup), unpainted);
    return imported;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // Given a size, that one; else a small list into a small catalogue and
    // a large list into a large one.
    QList<QPair<int, int>> sizes;
    if (argc > 1)
        sizes.append({QByteArray(argv[1]).toInt(), argc > 2 ? QByteArray(argv[2]).toInt() : 1000});
    else
        sizes = {{10000, 1000}, {100000, 100000}};
    bool ok = true;
    for (const auto &[lines, catalogue] : sizes) {
        ok = measure_parts(lines, catalogue) && ok;
        ok = measure_in_window(lines, catalogue) && ok;
    }
    return ok ? 0 : 1;
}
