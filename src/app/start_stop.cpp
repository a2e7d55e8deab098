/*
 * Prepares the run before the first window and renews the backup after the event loop. In start
 * each step feeds the next: the settings are completed, the language is read from them, and that
 * language selects the translation files. The caller installs the translator it passed in, while
 * the toolkit's lives in this object, which must therefore last as long as its texts are needed.
 */
#include "start_stop.h"

#include "app/core/database_backup.h"
#include "common/interface_language.h"
#include "common/settings_file.h"
#include "store/work_beside.h"
#include "ui/delayed_progress.h"
#include "ui/dialog_helpers.h"
#include "ui/main_window.h"

#include <QDir>
#include <QFileInfo>

QString start_stop::start(QTranslator &translator)
{
    const QString version = settings::complete_at_start();
    m_language = interface_language::from_settings();
    interface_language::load(m_language, m_toolkit_translator, translator);
    return version;
}

void start_stop::stop(const MainWindow &main_window)
{
    // Either flag alone is enough for a backup; with neither, the old copy is left as it is.
    if (!main_window.is_database_modified() && !main_window.is_backup_due())
        return;
    // The file this run opened, also when the settings name none.
    const QString path = main_window.database_path();
    if (path.isEmpty())
        return;
    // integrity_check reads every page and every index of a large catalogue:
    // seconds, while the window shows that it is at work.
    QString reason;
    bool damaged = false;
    bool written = false;
    delayed_progress progress(main_window.geometry(),
                              {QWidget::tr("Kinoshelf - Backup"), QWidget::tr("Writing and checking the backup copy"),
                               QWidget::tr("Writing and checking the backup copy")});
    // The copy fills written, reason and damaged by reference, so they are read only after this
    // call has returned; meanwhile the second function keeps the progress display going.
    run_beside([&] { written = backup_database_file(path, QString(), &reason, &damaged); },
               [&progress] { progress.still_at_work(); });
    if (written)
        return;
    // Checked first because the general text below tells the user to quit again for a new copy,
    // which a damaged source would fail again.
    if (damaged) {
        show_warning_on_carrier(
            main_window.geometry(), QWidget::tr("Kinoshelf - Warning"),
            QWidget::tr("The database file %1 is damaged:\n%2\nThe backup copy %3 was not replaced by it: it holds the "
                        "catalogue as it was at the end of an earlier run, without the changes made since.\nTo go "
                        "back to it, open the backup copy with Kinoshelf or drop it on the list of titles; export the "
                        "catalogue first to keep a list of the titles as they are now.")
                .arg(QDir::toNativeSeparators(path), reason,
                     QDir::toNativeSeparators(path + QStringLiteral(".backup"))));
        return;
    }
    show_warning_on_carrier(main_window.geometry(), QWidget::tr("Kinoshelf - Warning"),
                            QWidget::tr("The backup copy %1 could not be written:\n%2\nThe previous backup copy is "
                                        "kept as it was. Check the database file, then change a title and quit "
                                        "again to write a new backup copy.")
                                .arg(QDir::toNativeSeparators(path + QStringLiteral(".backup")), reason));
}
