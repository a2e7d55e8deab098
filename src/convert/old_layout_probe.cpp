#include "old_layout_probe.h"

#include "convert/conversion_steps.h"

#include <QStringList>

namespace layout_conversion {

// The version text decides first; when it names no old version (a first
// start, an old file copied beside a newer program, or a start after a
// conversion that was stopped) the file's own tables tell whether it is in
// an old layout.
old_layout layout_to_convert(sql_functions *database, const QString &version)
{
    static const QStringList versions_1_5 {QStringLiteral("1.5"), QStringLiteral("1.5a"), QStringLiteral("1.6")};
    static const QStringList versions_1_7 {QStringLiteral("1.7"), QStringLiteral("1.8"), QStringLiteral("1.8a")};
    const bool old_version = versions_1_5.contains(version) || versions_1_7.contains(version);
    // A file already in the current layout is never converted again, even
    // when the settings name an old version (a settings file brought back
    // from an older copy): a second conversion would find no old names
    // table and leave the remembered names empty.
    if (old_version && connection_is_open() && has_table(database, QStringLiteral("films"))
        && !films_lacks_sort_key(database) && !has_table(database, QStringLiteral("emprunteurs")))
        return old_layout::none;
    if (versions_1_5.contains(version))
        return old_layout::v1_5;
    if (versions_1_7.contains(version))
        return old_layout::v1_7;
    if (!connection_is_open()) // already reported by the requests before
        return old_layout::none;
    if (has_table(database, QStringLiteral("emprunteurs")))
        return old_layout::v1_5;
    if (films_lacks_sort_key(database))
        return old_layout::v1_7;
    return old_layout::none;
}

} // namespace layout_conversion
