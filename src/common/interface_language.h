#pragma once

#include <QLocale>
#include <QString>

class QTranslator;

namespace interface_language {

// The language of the interface: "Conf/Lang" of settings.ini, else the
// system's ("fr" or "en"). A code the program has no texts for stays as it
// is and shows English. Never writes the file.
QString from_settings();

// Loads the texts of `language`: the toolkit's own (box buttons, file
// dialogs, command-line errors) into `toolkit`, installed at once when
// found, and the program's French file into `own`, which the caller
// installs. A missing file leaves those texts in English.
void load(const QString &language, QTranslator &toolkit, QTranslator &own);

// How the language writes dates and numbers, whatever the system's locale
// (a system set to C or to another language still shows French dates in
// the French interface).
QLocale locale_of(const QString &language);

// The language of the texts installed now, as their own translation names
// it: "fr" once the French texts are installed, else "en".
QString shown();

// locale_of(shown()): for windows that are not told the language.
QLocale shown_locale();

} // namespace interface_language
