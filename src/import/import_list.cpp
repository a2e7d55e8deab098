#include "import_list.h"

#include "config/options_menu.h"
#include "import/import_plan.h"
#include "import/import_preview.h"
#include "import/import_writer.h"
#include "import/list_decoding.h"
#include "import/list_reader.h"
#include "import/packaged_list.h"
#include "store/borrower_functions.h"
#include "store/snapshots.h"
#include "store/sql_functions.h"
#include "ui/delayed_progress.h"
#include "ui/dialog_helpers.h"
#include "ui/main_window.h"
#include "ui/title_model.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>

#include <optional>

namespace {

// A list of titles is small; a bigger file is something else.
constexpr qint64 largest_list = 64 * 1024 * 1024;

class import_texts
{
    Q_DECLARE_TR_FUNCTIONS(import_list)

public:
    static QString warning_title() { return tr("Kinoshelf - Import a list"); }
};

void warn(MainWindow *window, const QString &text)
{
    show_warning_on_carrier(window->geometry(), import_texts::warning_title(), text);
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The titles the catalogue holds now, by title and disc type; none when it
// cannot be read, for a preview would then call every title new.
std::optional<catalogue_keys> read_catalogue(sql_functions *database)
{
    catalogue_keys keys;
    database->run_query(request::select_all_titles);
    query_result *result = database->get_query_result();
    if (!result->succeeded)
        return std::nullopt;
    while (result->query.next())
        keys.add(result->query.value(1).toString(), result->query.value(0).toString());
    return keys;
}

// The catalogue as it is before the import, kept among the snapshots, so
// that an import is undone by bringing the snapshot back.
bool take_snapshot_before_import(MainWindow *window, const QString &database_path)
{
    // One copy of the whole file: seconds for a large catalogue, while the
    // window shows that it is at work, as before a deletion.
    snapshots::outcome taken;
    delayed_progress progress(window->geometry(),
                              {QCoreApplication::translate("catalogue_restore", "Kinoshelf - Snapshots"),
                               QCoreApplication::translate("catalogue_restore", "Taking a snapshot of the catalogue"),
                               QCoreApplication::translate("catalogue_restore", "Taking a snapshot of the catalogue")});
    progress.run_beside([&] { taken = snapshots::take(database_path); });
    if (!taken.ok()) {
        warn(window,
             import_texts::tr("Nothing was imported: no snapshot of the catalogue could be taken first.\n%1")
                 .arg(taken.reason));
        return false;
    }
    return true;
}

// The rows of the file as cells, and the lines whose reading changed them;
// none, said to the user, when the file holds no list.
std::optional<list_table> read_table(MainWindow *window, const QString &path, QVector<list_problem> &notes)
{
    if (packaged_list::handles(path)) {
        packaged_list::opened opened = packaged_list::read(path);
        if (!opened.failure.isEmpty()) {
            warn(window, import_texts::tr("Nothing was imported from %1.\n%2").arg(native(path), opened.failure));
            return std::nullopt;
        }
        return std::move(opened.table);
    }
    QFile file(path);
    if (QFileInfo(path).size() > largest_list) {
        warn(window, import_texts::tr("The file %1 is too large to be a list of titles.").arg(native(path)));
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        warn(window, import_texts::tr("The file %1 cannot be read:\n%2").arg(native(path), file.errorString()));
        return std::nullopt;
    }
    const decoded_list decoded = decode_list(file.readAll());
    if (!decoded.is_text()) {
        warn(window,
             import_texts::tr("The file %1 is %2, not a list of titles as text: nothing was imported.\n"
                              "Open it in the program that made it and save it as CSV, then import that file.")
                 .arg(native(path), decoded.not_text));
        return std::nullopt;
    }
    for (const int line : decoded.windows_1252_lines)
        notes.append({line, import_texts::tr("not UTF-8 like the rest of the file: read as Windows-1252")});
    return list_reader::split(decoded.text);
}

} // namespace

bool import_list::is_list_file(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Old Office spreadsheets (.xls) are named too, to be told to come as CSV.
    return suffix == QLatin1String("csv") || suffix == QLatin1String("txt") || suffix == QLatin1String("tsv")
        || suffix == QLatin1String("tab") || suffix == QLatin1String("xls") || packaged_list::handles(path);
}

bool import_list::offer(MainWindow *window, const QString &path)
{
    QVector<list_problem> file_notes;
    std::optional<list_table> table = read_table(window, path, file_notes);
    if (!table)
        return false;
    read_list list = list_reader::read(*table);
    if (!list.has_titles()) {
        warn(window, import_texts::tr("No column of titles was found in %1.").arg(native(path)));
        return false;
    }

    sql_functions *database = window->database();
    const std::optional<catalogue_keys> catalogue = read_catalogue(database);
    if (!catalogue) {
        const QString reason = database->get_query_result()->query.lastError().text();
        warn(window, import_texts::tr("Nothing was imported: the catalogue cannot be read now.\n%1").arg(reason));
        return false;
    }
    const bool catalogue_empty = catalogue->empty();
    import_preview preview(QFileInfo(path).fileName(), std::move(*table), std::move(list), file_notes, *catalogue,
                           window);
    if (preview.exec() != QDialog::Accepted || preview.plan().new_titles.isEmpty())
        return false;

    if (!catalogue_empty && !take_snapshot_before_import(window, window->database_path()))
        return false;
    // The window paints while the titles go in, which runs its timers: a
    // list still being read is read whole first, not inside the batch.
    window->list_model()->read_whole();
    const bool keep_names = borrower_functions(database).keep_names();
    bool written = false;
    {
        delayed_progress progress(window->geometry(),
                                  {import_texts::warning_title(), import_texts::tr("Importing the titles"),
                                   import_texts::tr("Titles imported")});
        written = write_import(database, preview.plan().new_titles, keep_names,
                               [&progress](int done, int total) { progress.reached(done, total); });
    }
    if (!written) {
        // The store said why the database refused; whether any title came in
        // is the import's to say: the batch went back whole.
        warn(window, import_texts::tr("Nothing was imported: the catalogue is as it was before the import."));
        return false;
    }
    window->refresh_after_change(0);
    return true;
}
