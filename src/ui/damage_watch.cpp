#include "damage_watch.h"

#include "common/constants.h"
#include "store/database_aside.h"
#include "store/database_copy.h"
#include "store/readable_recovery.h"
#include "store/work_beside.h"
#include "store/work_events.h"
#include "ui/catalogue_window.h"
#include "ui/delayed_progress.h"
#include "ui/dialog_helpers.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>
#include <QWidget>

namespace {

// How long a damage found waits before it looks again for a moment when no
// box or progress window is in the way.
constexpr int wait_for_quiet_ms = 200;

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

damage_watch::damage_watch(catalogue_window *window)
    : QObject(window->dialog_parent())
    , m_window(window)
{
    connect(&m_check, &full_check_beside::damaged, this, &damage_watch::say);
    // Quit writes and checks the backup itself: it gets the processor.
    // What was not said by then is said by Quit's own check of the backup.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        m_quitting = true;
        m_check.stop();
    });
    window->dialog_parent()->installEventFilter(this);
}

bool damage_watch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window->dialog_parent() && event->type() == QEvent::Show && !m_started) {
        m_started = true;
        // Queued: the window paints first.
        QTimer::singleShot(0, this, &damage_watch::start);
    }
    return QObject::eventFilter(watched, event);
}

void damage_watch::start()
{
    const QString path = m_window->database_path();
    // A file not written since its backup holds the pages that the backup's
    // own full check read.
    if (path.isEmpty() || !QFileInfo(path).isFile() || unchanged_since_backup(path))
        return;
    m_check.start(path);
}

void damage_watch::say(const QString &reason)
{
    if (m_quitting)
        return;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || work_events::depth() > 0) {
        QTimer::singleShot(wait_for_quiet_ms, this, [this, reason] { say(reason); });
        return;
    }
    const QString path = m_window->database_path();
    const QString backup = path + QStringLiteral(".backup");
    const QString damaged = tr("The database file %1 is damaged:\n%2\n").arg(native(path), reason);
    if (!inspect_catalogue(backup).is_catalogue()) {
        show_warning_on_carrier(m_window->geometry(), tr("Kinoshelf - Warning"),
                                damaged
                                    + tr("There is no sound backup copy to bring back. Export the catalogue to keep "
                                         "a list of its titles; at Quit, no backup copy is made of the damaged file."));
        return;
    }
    QWidget carrier;
    frame_dialog(&carrier, m_window->geometry(), tr("Kinoshelf - Warning"), QIcon(kino::dialog_icon), 1, 1);
    const bool now = ask_yes_no_box(
        &carrier,
        damaged
            + tr("The backup copy %1 is sound, and the damaged file does not replace it at Quit.\nKinoshelf can keep "
                 "the damaged file aside under a name of its own, bring the backup copy back in its place, then "
                 "put back what the damaged file still holds that the backup copy lacks. Do it now?")
                  .arg(native(backup)),
        true);
    if (now)
        bring_backup_back(backup);
}

void damage_watch::bring_backup_back(const QString &backup)
{
    const QString path = m_window->database_path();
    set_aside aside;
    QString failure;
    recovered_parts found;
    // Whole copies of the file: seconds for a large catalogue. Done on the
    // program's own connections, none of which the window's thread uses.
    delayed_progress progress(
        m_window->geometry(),
        {tr("Kinoshelf - Backup"), tr("Bringing the backup copy back"), tr("Bringing the backup copy back")});
    run_beside([&] {
        aside = copy_database_aside(path);
        if (!aside.ok)
            return;
        failure = copy_database(backup, path);
        if (failure.isEmpty())
            found = bring_back_readable(aside.name, path);
    }, [&progress] { progress.still_at_work(); });
    if (!aside.ok) {
        show_warning_on_carrier(
            m_window->geometry(), tr("Kinoshelf - Warning"),
            tr("The damaged file could not be kept aside (%1), so it is left as it is.").arg(aside.reason));
        return;
    }
    if (!failure.isEmpty()) {
        show_warning_on_carrier(
            m_window->geometry(), tr("Kinoshelf - Warning"),
            tr("The backup copy could not be brought back:\n%1\nA copy of the damaged file is kept as %2.")
                .arg(failure, native(aside.name)));
        return;
    }
    m_window->set_database_modified(true);
    m_window->refresh_after_change(0);
    const QString brought = recovered_text(found, aside.name);
    show_warning_on_carrier(
        m_window->geometry(), tr("Kinoshelf - Warning"),
        tr("The backup copy is back in the place of the damaged file, which is kept as %1.").arg(native(aside.name))
            + (brought.isEmpty() ? QString() : QStringLiteral("\n") + brought));
}
