#include "ftp_field_rules.h"

#include <QRegularExpression>
#include <QUrl>

namespace ftp_field_rules {

namespace {

// The address when `text` is an IPv6 address ("::1", "fe80::2"), else
// nothing.
QString ipv6_address(const QString &text)
{
    if (!text.contains(QLatin1Char(':')))
        return QString();
    QUrl url;
    url.setHost(text, QUrl::StrictMode);
    return url.isValid() ? url.host() : QString();
}

} // namespace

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
    // An IPv6 address is made of colons; bracketed, a port may follow it.
    const qsizetype close = host.indexOf(QLatin1Char(']'));
    if (host.startsWith(QLatin1Char('[')) && close > 0) {
        const QString address = ipv6_address(host.mid(1, close - 1));
        if (!address.isEmpty())
            return address;
    }
    const QString address = ipv6_address(host);
    if (!address.isEmpty())
        return address;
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
