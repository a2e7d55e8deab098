#include "import_list.h"

#include "config/options_menu.h"
#include "import/import_plan.h"
#include "import/import_preview.h"
#include "import/import_writer.h"
#include "import/list_decoding.h"
#include "import/list_reader.h"
#include "store/snapshots.h"
#include "store/sql_functions.h"
#include "ui/dialog_helpers.h"
#include "ui/main_window.h"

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
    const snapshots::outcome taken = snapshots::take(database_path);
    if (!taken.ok()) {
        warn(window,
             import_texts::tr("Nothing was imported: no snapshot of the catalogue could be taken first.\n%1")
                 .arg(taken.reason));
        return false;
    }
    return true;
}

} // namespace

bool import_list::is_list_file(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("csv") || suffix == QLatin1String("txt") || suffix == QLatin1String("tsv")
        || suffix == QLatin1String("tab");
}

bool import_list::offer(MainWindow *window, const QString &path)
{
    QFile file(path);
    if (QFileInfo(path).size() > largest_list) {
        warn(window, import_texts::tr("The file %1 is too large to be a list of titles.").arg(native(path)));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        warn(window, import_texts::tr("The file %1 cannot be read:\n%2").arg(native(path), file.errorString()));
        return false;
    }
    const read_list list = list_reader::read(decode_list(file.readAll()).text);
    file.close();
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
    import_preview preview(QFileInfo(path).fileName(), list, *catalogue, window);
    if (preview.exec() != QDialog::Accepted || preview.plan().new_titles.isEmpty())
        return false;

    if (!catalogue_empty && !take_snapshot_before_import(window, window->database_path()))
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = write_import(database, preview.plan().new_titles);
    QApplication::restoreOverrideCursor();
    if (!written) {
        // The store said why the database refused; whether any title came in
        // is the import's to say: the batch went back whole.
        warn(window, import_texts::tr("Nothing was imported: the catalogue is as it was before the import."));
        return false;
    }
    window->refresh_after_change(0);
    return true;
}
