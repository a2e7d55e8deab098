#include "upd_base.h"

#include "common/app_paths.h"
#include "common/atomic_file.h"
#include "convert/conversion_steps.h"
#include "convert/copy_in_place.h"
#include "convert/dump_conversion.h"
#include "convert/old_layout_probe.h"

#include <QFileInfo>
#include <QStorageInfo>

#include <sys/resource.h>

using namespace layout_conversion;

namespace {

const QString films_dump_name = QStringLiteral("/base_films_sql");
const QString names_dump_name = QStringLiteral("/base_borrower_sql");
const QString copy_suffix_1_7 = QStringLiteral("1_9.old"); // taken before a 1.7 conversion
const QString copy_suffix_1_5 = QStringLiteral("1_7.old"); // taken before a 1.5 conversion

// A byte copy: the file exactly as the older version left it, whole or not
// at all. The window is painted between its chunks, when due: at a million
// titles the file is large.
file_write take_safety_copy(conversion &work, const QString &source, const QString &target)
{
    return copy_file_atomically(source, target, [&work] { work.progress.set_value(0); });
}

// A copy of `bytes` could not be written at `path` for want of room: the
// disk (or the user's share of it) has less free, or the process may not
// write a file that large. The copy has gone by now, so the room it took
// counts as free again.
bool no_room_for(const QString &path, qint64 bytes)
{
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < bytes)
        return true;
    rlimit largest {};
    return getrlimit(RLIMIT_FSIZE, &largest) == 0 && largest.rlim_cur != RLIM_INFINITY
        && largest.rlim_cur < static_cast<rlim_t>(bytes);
}

} // namespace

int upd_base::upgrade_database(sql_functions *database, const QString &version, upgrade_observer *progress)
{
    switch (layout_to_convert(database, version)) {
    case old_layout::v1_5:
        return convert_1_5_layout(database, progress);
    case old_layout::v1_7:
        return convert_1_7_layout(database, progress);
    case old_layout::none:
        break;
    }
    return 2;
}

int upd_base::convert_1_7_layout(sql_functions *database, upgrade_observer *progress)
{
    return convert(database, progress, false);
}

int upd_base::convert_1_5_layout(sql_functions *database, upgrade_observer *progress)
{
    return convert(database, progress, true);
}

int upd_base::convert(sql_functions *database, upgrade_observer *observer, bool with_names)
{
    m_failure.clear();
    const sql_functions::held_by_work held;
    progress_scope progress(observer);
    conversion work {database, progress};
    const QString films_dump = app_paths::file(films_dump_name);
    const QString names_dump = app_paths::file(names_dump_name);

    // The copy is taken of the converted file, beside it, before anything
    // changes; without it the conversion does not start.
    const QString source = converted_file();
    const QString safety_copy = source + (with_names ? copy_suffix_1_5 : copy_suffix_1_7);
    if (!take_safety_copy(work, source, safety_copy).ok()) {
        m_failure = no_room_for(safety_copy, QFileInfo(source).size())
            ? disk_full_message()
            : unwritable_file_message(safety_copy, QFileDevice::WriteError);
        return 1;
    }
    work.progress.reached(upgrade_stage::copy_taken);

    work.progress.set_maximum(count_rows(database, QStringLiteral("films"))
                              + (with_names ? count_rows(database, QStringLiteral("emprunteurs")) : 0));
    QSqlError error;
    switch (copy_rows_in_place(work, with_names, error)) {
    case in_place::copied:
        work.progress.reached(upgrade_stage::committed);
        remove_dumps(films_dump, names_dump, with_names); // those of an earlier conversion that was stopped
        work.progress.reached(upgrade_stage::converted);
        return 0;
    case in_place::failed:
        m_failure = unchanged_after(error);
        return 1;
    case in_place::refused:
        work.progress.reached(upgrade_stage::copy_refused);
        work.position = 0;
        work.rows_copied = 0;
        break;
    case in_place::unavailable:
        break;
    }
    m_failure = convert_through_dumps(work, with_names, films_dump, names_dump, safety_copy);
    return m_failure.isEmpty() ? 0 : 1;
}
