#include "ftp_field_rules.h"

#include <QRegularExpression>
#include <QUrl>

namespace ftp_field_rules {

QString bare_host_name(const QString &typed)
{
    const QString text = typed.simplified();
    const QString url_host = QUrl(text).host();
    if (!url_host.isEmpty())
        return url_host;

    // Without a scheme the whole text is taken as a path; shorten it by hand.
    QString host = text;
    const qsizetype slash = host.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        host.truncate(slash);
    const qsizetype at = host.indexOf(QLatin1Char('@'));
    if (at >= 0)
        host.remove(0, at + 1);
    const qsizetype colon = host.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        host.truncate(colon);
    return host;
}

quint16 port_number(const QString &text)
{
    bool ok = false;
    const int port = text.toInt(&ok, 10);
    return ok && port > 0 && port <= 65535 ? static_cast<quint16>(port) : 0;
}

bool is_valid_login(const QString &text)
{
    static const QRegularExpression word(QRegularExpression::anchoredPattern(QStringLiteral("\\w+")),
                                         QRegularExpression::UseUnicodePropertiesOption);
    return word.match(text).hasMatch();
}

} // namespace ftp_field_rules
