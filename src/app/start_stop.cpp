#include "start_stop.h"

#include "interface_language.h"
#include "settings_file.h"
#include "store/database_copy.h"
#include "store/snapshots.h"
#include "ui/dialog_helpers.h"
#include "ui/main_window.h"

#include <QDir>
#include <QFileInfo>

bool backup_database_file(const QString &source, const QString &target, QString *reason)
{
    const QString dest = target.isEmpty() ? source + QStringLiteral(".backup") : target;
    if (source.isEmpty())
        return false;
    // The backup a new one replaces stays among the snapshots, moved there
    // only once the new one is made and checked.
    const auto keep_replaced = [&] {
        if (target.isEmpty() && QFileInfo(dest).isFile())
            snapshots::keep_as_snapshot(source, dest);
    };
    const QString failure = write_checked_copy(source, dest, keep_replaced);
    if (reason)
        *reason = failure;
    return failure.isEmpty();
}

QString start_stop::start(QTranslator &translator)
{
    const QString version = settings::complete_at_start();
    m_language = interface_language::from_settings();
    interface_language::load(m_language, m_toolkit_translator, translator);
    return version;
}

void start_stop::stop(const MainWindow &main_window)
{
    if (!main_window.is_database_modified() && !main_window.is_backup_due())
        return;
    // The file this run opened, also when the settings name none.
    const QString path = main_window.database_path();
    QString reason;
    if (path.isEmpty() || backup_database_file(path, QString(), &reason))
        return;
    show_warning_on_carrier(main_window.geometry(), QWidget::tr("Kinoshelf - Warning"),
                            QWidget::tr("The backup copy %1 could not be written:\n%2\nThe previous backup copy is "
                                        "kept as it was. Check the database file, then change a title and quit "
                                        "again to write a new backup copy.")
                                .arg(QDir::toNativeSeparators(path + QStringLiteral(".backup")), reason));
}
