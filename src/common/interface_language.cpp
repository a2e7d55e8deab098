#include "interface_language.h"

#include "app_paths.h"
#include "constants.h"
#include "settings_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>

namespace interface_language {

namespace {

// Its translation gives the code of its own language.
class translation_language
{
    Q_DECLARE_TR_FUNCTIONS(interface_language)

public:
    static QString code() { return tr("en", "The code of the language of this translation: fr in French"); }
};

} // namespace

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

QLocale locale_of(const QString &language)
{
    if (language == kino::lang_fr)
        return QLocale(QLocale::French, QLocale::France);
    return QLocale(QLocale::English, QLocale::UnitedKingdom);
}

QString shown()
{
    return translation_language::code() == kino::lang_fr ? kino::lang_fr : kino::lang_en;
}

QLocale shown_locale()
{
    return locale_of(shown());
}

} // namespace interface_language
