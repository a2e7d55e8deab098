/*
 * Replaces the catalogue file with a snapshot or another catalogue once the user agrees, and takes
 * snapshots before changes. A file handed in and the search for a usable snapshot both end in
 * replace_with(), which keeps the current catalogue, copies the source over it, prunes, and
 * converts the copy if asked. The path of that kept snapshot travels on to convert_in_place(),
 * which needs it to undo a failed conversion. A false result can mean a refusal by the user as
 * well as a failure.
 */
#include "catalogue_restore.h"

#include "common/constants.h"
#include "common/interface_language.h"
#include "store/database_copy.h"
#include "store/snapshots.h"
#include "store/sql_functions.h"
#include "convert/upd_base.h"
#include "store/work_beside.h"
#include "ui/catalogue_window.h"
#include "ui/delayed_progress.h"
#include "ui/dialog_helpers.h"
#include "ui/upgrade_progress.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QWidget>

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool same_file(const QString &a, const QString &b)
{
    // A canonical path resolves symbolic links, and is empty for a file that does not exist.
    // Without the empty check, two missing files would count as the same one.
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

} // namespace

// The path is read once, here; the window pointer is kept and used by later calls, so the window
// must outlive this object.
catalogue_restore::catalogue_restore(catalogue_window *main_window)
    : m_main_window(main_window)
    , m_database_path(main_window->database_path())
{ }

bool catalogue_restore::snapshot_before_change()
{
    QString taken;
    return take_snapshot(true, taken);
}

// True also covers a Yes to going on without a snapshot, so callers must not take it as proof that
// one exists.
bool catalogue_restore::take_snapshot(bool prune, QString &taken_path)
{
    // One copy of the whole file: seconds for a large catalogue, while the
    // window shows that it is at work.
    snapshots::outcome taken;
    delayed_progress progress(m_main_window->geometry(),
                              {tr("Kinoshelf - Snapshots"), tr("Taking a snapshot of the catalogue"),
                               tr("Taking a snapshot of the catalogue")});
    run_beside([&] { taken = prune ? snapshots::take(m_database_path) : snapshots::take_unpruned(m_database_path); },
               [&progress] { progress.still_at_work(); });
    taken_path = taken.path;
    if (taken.ok())
        return true;
    return ask(tr("No snapshot of the catalogue could be taken before this change:\n%1\nDo you want to go on "
                  "without it?")
                   .arg(taken.reason));
}

bool catalogue_restore::offer_file(const QString &path)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    // The catalogue itself, opened once more: it is already on show.
    if (same_file(file, m_database_path))
        return false;
    const catalogue_file found = inspect_catalogue(file, true);
    // Stays empty only for the two kinds that may replace the catalogue; the check after the
    // switch relies on that.
    QString why;
    switch (found.found) {
    case catalogue_file::kind::catalogue:
    case catalogue_file::kind::older_layout:
        break;
    case catalogue_file::kind::missing:
        why = tr("It does not exist.");
        break;
    case catalogue_file::kind::folder:
        why = tr("It is a folder.");
        break;
    case catalogue_file::kind::not_database:
        why = tr("It is not a Kinoshelf catalogue.");
        break;
    case catalogue_file::kind::not_catalogue:
        why = tr("It is a database, but not a Kinoshelf catalogue.");
        break;
    case catalogue_file::kind::damaged:
        why = tr("It is damaged:\n%1").arg(found.reason);
        break;
    case catalogue_file::kind::unreadable:
        why = tr("It cannot be read:\n%1").arg(found.reason);
        break;
    }
    if (!why.isEmpty()) {
        // Both texts go into one arg() call, so a "%2" inside the file name is not mistaken for a
        // placeholder.
        warn(tr("The file %1 cannot replace the catalogue.\n%2\nNothing has been changed.").arg(native(file), why));
        return false;
    }

    const qint64 current = inspect_catalogue(m_database_path).titles;
    QDateTime taken;
    // looks_like_snapshot() runs before either text is built, so `taken` is filled in by the time
    // the first one formats it. With 120 titles now and 95 in the snapshot, %1 becomes 120, %2 the
    // date and %3 95.
    const QString question = snapshots::looks_like_snapshot(file, &taken)
        ? tr("Replace the catalogue (%1 titles) with the snapshot of %2 (%3 titles)?")
              .arg(current)
              .arg(when_text(taken))
              .arg(found.titles)
        : tr("Replace the catalogue (%1 titles) with the catalogue %2 of %3 (%4 titles)?")
              .arg(current)
              .arg(native(file), when_text(QFileInfo(file).lastModified()))
              .arg(found.titles);
    const bool older = found.found == catalogue_file::kind::older_layout;
    const QString conversion = older ? QStringLiteral("\n")
            + tr("It was written by an earlier version of Kinoshelf: the copy that replaces the catalogue is "
                 "converted to the current layout, and the file itself is left as it is.")
                                     : QString();
    // The order matters: nothing is copied until the user has said Yes.
    if (!ask(question + conversion) || !replace_with(file, older))
        return false;
    m_main_window->set_database_modified(true);
    m_main_window->refresh_after_change(0);
    return true;
}

bool catalogue_restore::offer_newest_snapshot()
{
    const std::vector<snapshots::snapshot> files = snapshots::list(m_database_path);
    // Files that are no usable catalogue are passed over without a word. The first usable one is
    // the only one offered: a No ends the search instead of moving on to the next.
    for (const snapshots::snapshot &file : files) {
        const catalogue_file found = inspect_catalogue(file.path);
        if (!found.is_catalogue())
            continue;
        // The catalogue is gone: nothing of it to keep first.
        if (!ask(tr("Replace the catalogue (%1 titles) with the snapshot of %2 (%3 titles)?")
                     .arg(0)
                     .arg(when_text(file.taken))
                     .arg(found.titles)))
            return false;
        // The list shows it once the window or the request that found the
        // file gone goes on.
        return replace_with(file.path);
    }
    // No listed file was usable, or there was none; the user has not been asked anything.
    return false;
}

bool catalogue_restore::replace_with(const QString &source, bool convert)
{
    // The catalogue it replaces can be brought back in turn. The snapshot
    // being brought back may be the oldest: nothing is pruned before it is
    // in place, and neither it nor the new snapshot goes then.
    QString taken;
    // With no usable catalogue in place the snapshot is skipped and `taken` stays empty.
    if (inspect_catalogue(m_database_path).is_catalogue() && !take_snapshot(false, taken))
        return false;
    const QString failure = copy_database(source, m_database_path, false,
                                          convert ? copy_check::quick_older_layout_too : copy_check::quick);
    // Runs before the failure check, so the pruning put off above happens even when the copy
    // failed.
    snapshots::prune(m_database_path, QDateTime::currentDateTime(), {source, taken});
    if (!failure.isEmpty()) {
        warn(tr("The catalogue could not be replaced:\n%1\nIt is as it was.").arg(failure));
        return false;
    }
    return !convert || convert_in_place(taken);
}

// Works through the window's database object, which must exist by now. offer_newest_snapshot()
// never gets here, as it leaves `convert` false.
bool catalogue_restore::convert_in_place(const QString &before)
{
    sql_functions *database = m_main_window->database();
    upd_base upgrade;
    int result = 1;
    {
        // The inner block closes the progress window before a warning can open.
        upgrade_progress progress(m_main_window->geometry());
        result = upgrade.upgrade_database(database, kino::app_version, &progress);
    }
    // A result of 1 is the failure; other values count as converted.
    if (result != 1) {
        database->run_query(request::ensure_title_index);
        return true;
    }
    // The catalogue it replaced goes back in its place.
    const QString back = before.isEmpty() ? tr("No snapshot of it was taken.") : copy_database(before, m_database_path);
    warn(upgrade.failure_message() + QStringLiteral("\n")
         + (back.isEmpty() ? tr("The catalogue is as it was.")
                           : tr("The catalogue could not be put back:\n%1").arg(back)));
    // Replaced only when the catalogue it replaced could not come back.
    return !back.isEmpty();
}

QString catalogue_restore::when_text(const QDateTime &when) const
{
    // Month names follow the interface language rather than the system's.
    return interface_language::locale_of(m_main_window->language())
        .toString(when, QStringLiteral("d MMMM yyyy, HH:mm:ss"));
}

bool catalogue_restore::ask(const QString &question) const
{
    // Parent of the box, so it has to live until question() returns. Closing the box with Escape
    // counts as No.
    QWidget carrier;
    frame_dialog(&carrier, m_main_window->geometry(), tr("Kinoshelf - Snapshots"), QIcon(kino::dialog_icon), 1, 1);
    return QMessageBox::question(&carrier, QString(), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void catalogue_restore::warn(const QString &text) const
{
    show_warning_on_carrier(m_main_window->geometry(), tr("Kinoshelf - Warning"), text);
}
