#include "interface_language.h"

#include "app_paths.h"
#include "constants.h"
#include "settings_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>

namespace interface_language {

QString from_settings()
{
    const QString language = settings::read_text(kino::key_lang);
    return language.isEmpty() ? settings::system_language_code() : language;
}

void load(const QString &language, QTranslator &toolkit, QTranslator &own)
{
    // The toolkit's texts keep a translator of their own, so the program's
    // French file adds to them instead of replacing them.
    if (toolkit.load(QStringLiteral("qt_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&toolkit);

    // English is the language of the program's own texts: only French loads a file.
    const QString own_file = QStringLiteral("Kinoshelf_") + language;
    const QString own_dir = app_paths::file(kino::lang_dir);
    if (language == kino::lang_fr && QFile::exists(own_dir + own_file + QStringLiteral(".qm"))) {
        [[maybe_unused]] const bool loaded = own.load(own_file, own_dir);
    }
}

} // namespace interface_language
