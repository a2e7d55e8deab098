#include "catalogue_restore.h"

#include "app/constants.h"
#include "app/interface_language.h"
#include "store/database_copy.h"
#include "store/snapshots.h"
#include "ui/delayed_progress.h"
#include "ui/dialog_helpers.h"
#include "ui/main_window.h"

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
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

} // namespace

catalogue_restore::catalogue_restore(MainWindow *main_window)
    : m_main_window(main_window)
    , m_database_path(main_window->database_path())
{ }

bool catalogue_restore::snapshot_before_change()
{
    // One copy of the whole file: seconds for a large catalogue, while the
    // window shows that it is at work.
    snapshots::outcome taken;
    delayed_progress progress(m_main_window->geometry(),
                              {tr("Kinoshelf - Snapshots"), tr("Taking a snapshot of the catalogue"),
                               tr("Taking a snapshot of the catalogue")});
    progress.run_beside([&] { taken = snapshots::take(m_database_path); });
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
    QString why;
    switch (found.found) {
    case catalogue_file::kind::catalogue:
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
        warn(tr("The file %1 cannot replace the catalogue.\n%2\nNothing has been changed.").arg(native(file), why));
        return false;
    }

    const qint64 current = inspect_catalogue(m_database_path).titles;
    QDateTime taken;
    const QString question = snapshots::looks_like_snapshot(file, &taken)
        ? tr("Replace the catalogue (%1 titles) with the snapshot of %2 (%3 titles)?")
              .arg(current)
              .arg(when_text(taken))
              .arg(found.titles)
        : tr("Replace the catalogue (%1 titles) with the catalogue %2 of %3 (%4 titles)?")
              .arg(current)
              .arg(native(file), when_text(QFileInfo(file).lastModified()))
              .arg(found.titles);
    if (!ask(question) || !replace_with(file))
        return false;
    m_main_window->set_database_modified(true);
    m_main_window->refresh_after_change(0);
    return true;
}

bool catalogue_restore::offer_newest_snapshot()
{
    const std::vector<snapshots::snapshot> files = snapshots::list(m_database_path);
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
    return false;
}

bool catalogue_restore::replace_with(const QString &source)
{
    // The catalogue it replaces can be brought back in turn.
    if (inspect_catalogue(m_database_path).is_catalogue() && !snapshot_before_change())
        return false;
    const QString failure = copy_database(source, m_database_path);
    if (!failure.isEmpty()) {
        warn(tr("The catalogue could not be replaced:\n%1\nIt is as it was.").arg(failure));
        return false;
    }
    return true;
}

QString catalogue_restore::when_text(const QDateTime &when) const
{
    return interface_language::locale_of(m_main_window->language())
        .toString(when, QStringLiteral("d MMMM yyyy, HH:mm:ss"));
}

bool catalogue_restore::ask(const QString &question) const
{
    QWidget carrier;
    frame_dialog(&carrier, m_main_window->geometry(), tr("Kinoshelf - Snapshots"), QIcon(kino::dialog_icon), 1, 1);
    return QMessageBox::question(&carrier, QString(), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void catalogue_restore::warn(const QString &text) const
{
    show_warning_on_carrier(m_main_window->geometry(), tr("Kinoshelf - Warning"), text);
}
