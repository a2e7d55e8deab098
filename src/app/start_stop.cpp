#include "start_stop.h"

#include "app_paths.h"
#include "constants.h"
#include "settings_file.h"
#include "store/database_copy.h"
#include "store/snapshots.h"
#include "ui/dialog_helpers.h"
#include "ui/main_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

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
    m_language = settings::read_text(kino::key_lang);
    if (m_language.isEmpty())
        m_language = settings::system_language_code();

    // The toolkit's own texts (box buttons, file dialogs) keep a translator
    // of their own, so the program's French file adds to them instead of
    // replacing them. A missing file only leaves those texts in English.
    if (m_toolkit_translator.load(QStringLiteral("qt_") + m_language,
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&m_toolkit_translator);

    // English is the language of the program's own texts: only French loads a file.
    const QString own_file = QStringLiteral("Kinoshelf_") + m_language;
    const QString own_dir = app_paths::file(kino::lang_dir);
    if (m_language == kino::lang_fr && QFile::exists(own_dir + own_file + QStringLiteral(".qm"))) {
        [[maybe_unused]] const bool loaded = translator.load(own_file, own_dir);
    }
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
