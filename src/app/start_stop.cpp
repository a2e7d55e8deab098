#include "start_stop.h"

#include "app_paths.h"
#include "constants.h"
#include "settings_file.h"
#include "ui/main_window.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QSaveFile>
#include <QTranslator>

bool backup_database_file(const QString &source, const QString &target)
{
    const QString dest = target.isEmpty() ? source + QStringLiteral(".backup") : target;
    QFile input(source);
    if (source.isEmpty() || !input.exists() || !input.open(QIODevice::ReadOnly))
        return false;

    // QSaveFile writes beside the target and renames over it on commit.
    QSaveFile output(dest);
    if (!output.open(QIODevice::WriteOnly))
        return false;
    constexpr qint64 chunk_size = 1 << 20;
    while (!input.atEnd()) {
        const QByteArray chunk = input.read(chunk_size);
        if (chunk.isEmpty() && input.error() != QFileDevice::NoError) {
            output.cancelWriting();
            return false;
        }
        if (output.write(chunk) != chunk.size()) {
            output.cancelWriting();
            return false;
        }
    }
    // commit() renames whatever reached the disk even when its own last
    // flush falls short (a full disk): check the flush first.
    if (!output.flush()) {
        output.cancelWriting();
        return false;
    }
    return output.commit();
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
    if (!main_window.is_database_modified())
        return;
    backup_database_file(settings::read_text(kino::key_base_file));
}
