// Measures the title list on large catalogues, each figure beside the bare
// work SQLite does for it (the same statements through QSqlQuery on a
// connection of its own, on a copy of the file):
//  - the start up to the painted list, beside an empty catalogue's start,
//    then up to the list's order read whole, with the longest the window
//    waited for its events meanwhile, beside an idle window's longest wait;
//  - adding, updating, lending, returning and removing one title, from the
//    request to the list model changed;
//  - a filter keystroke up to the list shown, with the longest wait for
//    events meanwhile, and a display-mode switch;
//  - the three tooltips of a lent title;
//  - the peak memory of the whole run (VmHWM), beside an empty catalogue's;
//  - End pressed while the order is still read: how long the window went
//    without a progress window;
//  - the first start of a file left without the program's indexes (as an
//    earlier version leaves it): how long no window shows, beside the bare
//    check and index builds.
//
//   QT_QPA_PLATFORM=offscreen build/bench_title_list [sizes...]
//
// Each size builds its catalogue once, then measures in a child process of
// its own, so that the peak memory is that size's alone.

#include "bench_support.h"

#include "common/app_paths.h"
#include "common/constants.h"
#include "store/sql_functions.h"
#include "titles/core/title_model.h"
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <sys/resource.h>

namespace {

const QString list_order = QStringLiteral(
    "SELECT Id,(CASE type WHEN 'DVD' THEN 1 WHEN 'BLURAY' THEN 2 WHEN 'COMBO' THEN 4 "
    "WHEN 'COMBO+DIGITAL' THEN 4 ELSE 0 END)+(CASE WHEN dvd_lent=1 OR bluray_lent=1 THEN 8 ELSE 0 END) "
    "FROM films ORDER BY sort_title COLLATE NOCASE, Id;");
const QString first_page = QStringLiteral("SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,is_combo "
                                          "FROM films ORDER BY sort_title COLLATE NOCASE, Id LIMIT 128;");
const QString title_rows = QStringLiteral("SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,is_combo,"
                                          "Id,sort_title FROM films WHERE title IS ?;");

// Kilobytes of a line of /proc/self/status.
double status_mb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

void report(int titles, const char *what, double ms, const char *bare_what, double bare_ms)
{
    std::printf("%8d titles  %-28s %9.1f ms   %-22s %8.1f ms\n", titles, what, ms, bare_what, bare_ms);
    std::fflush(stdout);
}

double time_ms(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// Paints the list's rows as they are shown now, reading the cells of those
// the list does not keep.
void paint(MainWindow &window)
{
    window.title_table()->viewport()->grab();
}

// From the window's construction to its list painted.
double start_painted(std::unique_ptr<MainWindow> &window, const QString &folder)
{
    app_paths::set_application_dir(folder);
    return time_ms([&] {
        window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
        window->show();
        paint(*window);
    });
}

// How long the window went without handling its events while it worked.
struct loop_watch
{
    double elapsed_ms = 0; // from the work's start to done
    double longest_gap_ms = 0; // longest time between two ticks of a 10 ms timer
};

// Runs the event loop until `done`, `work` started from it, a 10 ms timer
// noting the longest time between its ticks: the longest the window would
// not have answered the user.
loop_watch run_until(const std::function<void()> &work, const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last_tick = 0;
    qint64 longest = 0;
    qint64 started = -1;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last_tick);
        last_tick = now;
    });
    tick.start();
    QTimer::singleShot(0, [&] {
        started = clock.nsecsElapsed();
        if (work)
            work();
    });
    while (started < 0 || !done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    const qint64 end = clock.nsecsElapsed();
    return {(end - started) / 1e6, std::max(longest, end - last_tick) / 1e6};
}

// The same watch over an idle window, for as long.
double idle_gap_ms(double ms)
{
    QElapsedTimer idle;
    idle.start();
    return run_until(nullptr, [&] { return idle.nsecsElapsed() / 1e6 >= ms; }).longest_gap_ms;
}

// Statements on a connection that stays open, timed after it is opened,
// the changed title's rows read back as the list reads them.
double bare_statements_ms(const QString &path, const QStringList &statements, const QVariantList &values,
                          const QString &title)
{
    double ms = 0;
    bench::with_connection(path, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        ms = time_ms([&] {
            for (const QString &statement : statements) {
                query.prepare(statement);
                for (int i = 0; i < values.size() && statement.count(QLatin1Char('?')) > i; ++i)
                    query.bindValue(i, values.at(i));
                query.exec();
            }
            query.prepare(title_rows);
            query.bindValue(0, title);
            query.exec();
            while (query.next())
                query.value(1).toString();
        });
    });
    return ms;
}

int row_of_title(const title_model &model, const QString &title)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, title_model::title_column).data().toString() == title)
            return row;
    }
    return -1;
}

QString id_of(MainWindow &window, const QString &title)
{
    window.database()->run_query(request::select_title_with_id, title);
    QSqlQuery &query = window.database()->get_query_result()->query;
    QString id;
    while (query.next())
        id = query.value(0).toString();
    return id;
}

// Counts the paintings of one widget.
class paint_counter : public QObject
{
public:
    explicit paint_counter(QWidget *widget) { widget->installEventFilter(this); }
    int paintings = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paintings += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// Notes when the first top-level window of the program is shown: the main
// window or a progress window.
class first_window_watch : public QObject
{
public:
    first_window_watch()
    {
        m_clock.start();
        qApp->installEventFilter(this);
    }
    ~first_window_watch() override { qApp->removeEventFilter(this); }
    double elapsed_ms() const { return m_clock.nsecsElapsed() / 1e6; }
    double shown_ms = -1;
    QString shown_title;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (shown_ms < 0 && widget && widget->isWindow() && event->type() == QEvent::Show) {
            shown_ms = elapsed_ms();
            shown_title = widget->windowTitle();
        }
        return false;
    }

private:
    QElapsedTimer m_clock;
};

// The measures of one catalogue, in this process.
void measure(const QString &folder, const QString &empty_folder, int titles)
{
    const QString path = folder + kino::db_file;
    const QString bare_path = folder + QStringLiteral("/bare.db");
    QFile::remove(bare_path);
    QFile::copy(path, bare_path);

    std::unique_ptr<MainWindow> window;
    // The toolkit's first window pays for fonts and styles: not counted.
    start_painted(window, empty_folder);
    window.reset();
    const double empty_start = start_painted(window, empty_folder);
    window.reset();
    const double empty_memory = status_mb("VmHWM");
    const double start = start_painted(window, folder);
    report(titles, "start, list painted", start, "empty catalogue's", empty_start);
    std::printf("%8d titles  %-28s %9.1f ms\n", titles, "  target 1.2 x empty + 50", 1.2 * empty_start + 50);
    const paint_counter list_paintings(window->title_table()->viewport());
    const double cpu_before = bench::cpu_ms(RUSAGE_SELF);
    const loop_watch order_read = run_until(nullptr, [&] { return !window->list_model()->reading(); });
    const double read_cpu = bench::cpu_ms(RUSAGE_SELF) - cpu_before;
    const double bare_order = bench::bare_reading_ms(bare_path, list_order);
    report(titles, "start, order read whole", start + order_read.elapsed_ms, "empty catalogue's", empty_start);
    report(titles, "  rest of the order read", order_read.elapsed_ms, "bare: list order read", bare_order);
    report(titles, "  CPU meanwhile", read_cpu, "bare: list order read", bare_order);
    std::printf("%8d titles  %-28s %9d\n", titles, "  list area painted", list_paintings.paintings);
    report(titles, "  longest wait for events", order_read.longest_gap_ms, "idle window's",
           idle_gap_ms(std::max(100.0, order_read.elapsed_ms)));
    report(titles, "  bare: list order read", bench::bare_reading_ms(bare_path, list_order), "bare: first page",
           bench::bare_reading_ms(bare_path, first_page));

    // One title changed, from the request to the list model changed.
    sql_functions *database = window->database();
    const QString added = QStringLiteral("Mmmm bench title");
    const QString bare_added = QStringLiteral("Mmmm bare title");
    QString id;
    const auto change = [&](const char *what, const std::function<void()> &request, const QStringList &bare,
                            const QVariantList &values) {
        const double ms = time_ms([&] {
            request();
            window->refresh_after_change(0);
        });
        const double painted = time_ms([&] { paint(*window); });
        report(titles, what, ms, "bare statements", bare_statements_ms(bare_path, bare, values, bare_added));
        std::printf("%8d titles  %-28s %9.1f ms\n", titles, "  then painted", painted);
    };
    change("add one title", [&] { database->run_query(request::insert_title, added, kino::type_dvd); },
           {QStringLiteral("INSERT INTO films (type,title,dvd_lent,bluray_lent,is_combo,sort_title) "
                           "VALUES ('DVD',?,'','',0,?);")},
           {bare_added, bare_added.toUpper()});
    id = id_of(*window, added);
    change("update one title",
           [&] { database->run_query(request::update_title, added, kino::type_combo, QString(), id); },
           {QStringLiteral("UPDATE films SET type='COMBO',title=?,is_combo=1,sort_title=? WHERE title IS ?;")},
           {bare_added, bare_added.toUpper(), bare_added});
    change("lend one title",
           [&] { database->run_query(request::lend_title, added, kino::type_combo, QStringLiteral("Paul")); },
           {QStringLiteral("UPDATE films SET dvd_lent=1,bluray_lent=1,dvd_lent_to='Paul',bluray_lent_to='Paul' "
                           "WHERE title IS ?;")},
           {bare_added});
    change("return one title", [&] { database->run_query(request::return_title, added, kino::type_combo); },
           {QStringLiteral("UPDATE films SET dvd_lent=0,bluray_lent=0,dvd_lent_to='',bluray_lent_to='' "
                           "WHERE title IS ?;")},
           {bare_added});
    change(
        "remove one title", [&] { database->run_query(request::delete_title, added); },
        {QStringLiteral("SELECT Id FROM films WHERE title = ?;"), QStringLiteral("DELETE FROM films WHERE title = ?;")},
        {bare_added});

    // Typing in the filter line: a first letter that most titles have, then
    // a second one.
    auto *filter = window->findChild<QLineEdit *>(QStringLiteral("filter_line"));
    const auto type = [&](const QString &text) {
        bool shown = false;
        const QMetaObject::Connection connection
            = QObject::connect(window->list_model(), &QAbstractItemModel::modelReset, [&shown] { shown = true; });
        loop_watch watch = run_until(
            [&] {
                filter->setText(text);
                emit filter->textEdited(text);
            },
            [&shown] { return shown; });
        QObject::disconnect(connection);
        watch.elapsed_ms += time_ms([&] { paint(*window); });
        return watch;
    };
    const QString found = QStringLiteral("SELECT Id FROM films WHERE title LIKE '%' || '%1' || '%' "
                                         "ORDER BY title COLLATE NOCASE, Id;");
    // The same through the index of letter triples, where the file has it.
    const QString found_by_letters
        = QStringLiteral("SELECT films.Id FROM films_title_search CROSS JOIN films ON "
                         "films.Id=films_title_search.rowid WHERE films_title_search MATCH '\"%1\"' AND "
                         "films.title LIKE '%' || '%1' || '%' ORDER BY films.title COLLATE NOCASE, films.Id;");
    const double typing_gap = idle_gap_ms(200);
    const loop_watch first_letter = type(QStringLiteral("e"));
    report(titles, "filter keystroke 'e'", first_letter.elapsed_ms, "bare: its Ids",
           bench::bare_reading_ms(bare_path, found.arg(QStringLiteral("e"))));
    report(titles, "  longest wait for events", first_letter.longest_gap_ms, "idle window's", typing_gap);
    const loop_watch second_letter = type(QStringLiteral("et"));
    report(titles, "filter keystroke 'et'", second_letter.elapsed_ms, "bare: its Ids",
           bench::bare_reading_ms(bare_path, found.arg(QStringLiteral("et"))));
    report(titles, "  longest wait for events", second_letter.longest_gap_ms, "idle window's", typing_gap);
    std::printf("%8d titles  %-28s %9d rows\n", titles, "  found", window->list_model()->rowCount());
    // Words that few titles hold, typed on: a text long enough for an index
    // of letter triples.
    for (const QString &text : {QStringLiteral("ville 1"), QStringLiteral("ville 12"), QStringLiteral("ville 123")}) {
        const loop_watch typed = type(text);
        report(titles, qPrintable(QStringLiteral("filter keystroke '%1'").arg(text)), typed.elapsed_ms, "bare: its Ids",
               bench::bare_reading_ms(bare_path, found.arg(text)));
        std::printf("%8d titles  %-28s %12s   %-22s %8.1f ms\n", titles, "", "", "bare: by letter index",
                    bench::bare_reading_ms(bare_path, found_by_letters.arg(text)));
        report(titles, "  longest wait for events", typed.longest_gap_ms, "idle window's", typing_gap);
        std::printf("%8d titles  %-28s %9d rows\n", titles, "  found", window->list_model()->rowCount());
    }
    const auto trigger = [&](const char *action) {
        return time_ms([&] {
            window->findChild<QAction *>(QLatin1String(action))->trigger();
            paint(*window);
        });
    };
    const double back = trigger("action_clear_filter");
    report(titles, "filter cleared", back, "bare: list order", bench::bare_reading_ms(bare_path, list_order));
    const double dvd = trigger("action_dvd");
    report(titles, "mode switch all -> DVD", dvd, "bare: the DVD rows",
           bench::bare_reading_ms(bare_path,
                                  QStringLiteral("SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,"
                                                 "bluray_lent_to,is_combo FROM films WHERE type IN "
                                                 "('DVD') ORDER BY sort_title COLLATE NOCASE;")));
    const double lent = trigger("action_lent_titles");
    report(titles, "mode switch DVD -> lent", lent, "bare: the lent rows",
           bench::bare_reading_ms(bare_path,
                                  QStringLiteral("SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,"
                                                 "bluray_lent_to,is_combo FROM films WHERE dvd_lent = 1 "
                                                 "OR bluray_lent = 1 ORDER BY sort_title COLLATE NOCASE;")));
    const double all = trigger("action_all");
    report(titles, "mode switch lent -> all", all, "bare: list order", bench::bare_reading_ms(bare_path, list_order));

    // Scrolling to the end and back: each page read when it comes into view.
    const double scrolled = time_ms([&] {
        window->title_table()->scrollToBottom();
        paint(*window);
        window->title_table()->scrollToTop();
        paint(*window);
    });
    report(titles, "scroll to end and back", scrolled, "bare: first page",
           bench::bare_reading_ms(bare_path, first_page));

    // The tooltips of a lent title, each read from the file when asked
    // for, next to reading the title's row alone by its index.
    const title_model *model = window->list_model();
    QString lent_title;
    for (int row = 0; lent_title.isEmpty() && row < model->rowCount(); ++row) {
        if (!model->index(row, title_model::lent_column).data().toString().isEmpty())
            lent_title = model->index(row, title_model::title_column).data().toString();
    }
    const int lent_row = row_of_title(*model, lent_title);
    const double bare_title = bench::best_of(20, [&] {
        bench::bare_reading_ms(bare_path, QStringLiteral("SELECT * FROM films WHERE title IS '%1';").arg(lent_title));
    });
    const char *const cells[] = {"tooltip of TITLE (history)", "tooltip of LENT", "tooltip of BORROWER"};
    for (int column = title_model::title_column; column <= title_model::borrower_column && lent_row >= 0; ++column) {
        const double ms = bench::best_of(20, [&] { model->index(lent_row, column).data(Qt::ToolTipRole).toString(); });
        report(titles, cells[column - title_model::title_column], ms, "bare: the title's row", bare_title);
    }

    std::printf("%8d titles  %-28s %9.1f MB   %-22s %8.1f MB\n", titles, "peak memory (VmHWM)", status_mb("VmHWM"),
                "empty catalogue's", empty_memory);
    std::fflush(stdout);
    window.reset();

    // End pressed as soon as the list shows, its order still being read:
    // the window goes without events until the key is done, and should show
    // a progress window meanwhile.
    start_painted(window, folder);
    if (window->list_model()->reading()) {
        first_window_watch progress;
        window->title_table()->setFocus();
        window->select_row(0);
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
        QElapsedTimer key;
        key.start();
        window->title_table()->activateWindow();
        QApplication::sendEvent(window->title_table(), &end);
        const double key_ms = key.nsecsElapsed() / 1e6;
        const bool at_end = window->title_table()->currentIndex().row() == window->list_model()->rowCount() - 1;
        report(titles, "End while the order is read", key_ms, "bare: list order read", bare_order);
        std::printf("%8d titles  %-28s %9.1f ms   (%s)\n", titles, "  no progress window for",
                    progress.shown_ms < 0 ? key_ms : std::min(key_ms, progress.shown_ms),
                    at_end ? "last row current" : "NOT at the last row");
        run_until(nullptr, [&] { return !window->list_model()->reading(); });
    } else {
        std::printf("%8d titles  End while the order is read: read whole at start\n", titles);
    }
    window.reset();
    app_paths::set_application_dir(QString());
}

// The first start of a catalogue without the program's indexes, in this
// process: how long before any window shows.
void measure_first_start(const QString &folder, const QString &empty_folder, int titles)
{
    const QString path = folder + kino::db_file;
    const QString bare_path = folder + QStringLiteral("/bare.db");
    std::unique_ptr<MainWindow> window;
    // The toolkit's first window pays for fonts and styles: not counted.
    start_painted(window, empty_folder);
    window.reset();
    QFile::remove(bare_path);
    QFile::copy(path, bare_path);
    app_paths::set_application_dir(folder);
    first_window_watch shown;
    window = std::make_unique<MainWindow>(kino::lang_en, kino::app_version);
    const double built = shown.elapsed_ms();
    window->show();
    const double bare = time_ms([&] {
        bench::with_connection(bare_path, [](QSqlDatabase &db) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("PRAGMA quick_check;"));
            while (query.next())
                query.value(0).toString();
            for (const char *statement :
                 {"CREATE INDEX films_by_title ON films(title);",
                  "CREATE INDEX films_in_list_order ON films(sort_title COLLATE NOCASE,Id,type,dvd_lent,bluray_lent);",
                  "CREATE INDEX films_by_title_nocase ON films(title COLLATE NOCASE);",
                  "CREATE INDEX films_lent ON films(Id) WHERE dvd_lent=1 OR bluray_lent=1;",
                  "CREATE VIRTUAL TABLE films_title_search USING fts5(title, tokenize='trigram');",
                  "INSERT INTO films_title_search(rowid,title) SELECT Id,title FROM films;"})
                query.exec(QLatin1String(statement));
        });
    });
    report(titles, "first start without indexes", built, "bare: check + indexes", bare);
    std::printf("%8d titles  %-28s %9.1f ms   (%s)\n", titles, "  no window for", shown.shown_ms,
                qPrintable(shown.shown_title));
    std::fflush(stdout);
    window.reset();
    app_paths::set_application_dir(QString());
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.value(0) == QLatin1String("--measure")) {
        measure(arguments.value(1), arguments.value(2), arguments.value(3).toInt());
        return 0;
    }
    if (arguments.value(0) == QLatin1String("--first-start")) {
        measure_first_start(arguments.value(1), arguments.value(2), arguments.value(3).toInt());
        return 0;
    }

    QList<int> sizes;
    for (const QString &argument : arguments)
        sizes << argument.toInt();
    if (sizes.isEmpty())
        sizes = {100000, 1000000};
    QTemporaryDir empty;
    // Each catalogue with its backup as a run leaves it, as on every start
    // but the first: the start then neither inspects nor checks the copy.
    const auto with_backup = [](const QString &path) {
        QFile::remove(path + QStringLiteral(".backup"));
        QFile::copy(path, path + QStringLiteral(".backup"));
    };
    bench::fill_catalogue(empty.path() + kino::db_file, 0);
    with_backup(empty.path() + kino::db_file);
    for (int titles : sizes) {
        QTemporaryDir folder;
        QElapsedTimer built;
        built.start();
        bench::fill_catalogue(folder.path() + kino::db_file, titles);
        with_backup(folder.path() + kino::db_file);
        std::printf("%8d titles  catalogue built in %.1f s\n", titles, built.nsecsElapsed() / 1e9);
        std::fflush(stdout);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--measure"), folder.path(), empty.path(), QString::number(titles)});
        child.waitForFinished(-1);

        // The same file as an earlier version leaves it: none of the indexes
        // of this one, and no backup to say it was checked.
        QFile::remove(folder.path() + kino::db_file + QStringLiteral(".backup"));
        bench::with_connection(folder.path() + kino::db_file, [](QSqlDatabase &db) {
            QSqlQuery query(db);
            QStringList indexes;
            query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE sql IS NOT NULL AND "
                                      "(type IN ('index','trigger') OR name='films_title_search');"));
            while (query.next())
                indexes << query.value(0).toString();
            for (const QString &name : std::as_const(indexes)) {
                query.exec(QStringLiteral("DROP INDEX IF EXISTS \"%1\";").arg(name));
                query.exec(QStringLiteral("DROP TRIGGER IF EXISTS \"%1\";").arg(name));
                query.exec(QStringLiteral("DROP TABLE IF EXISTS \"%1\";").arg(name));
            }
            query.exec(QStringLiteral("VACUUM;"));
        });
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--first-start"), folder.path(), empty.path(), QString::number(titles)});
        child.waitForFinished(-1);
    }
    return 0;
}
