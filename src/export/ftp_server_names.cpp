/*
 * Gives each server one spelling and finds the remembered ones by it. Typed hosts and the
 * addresses of a lookup both go through ftp_server_name(), and for_names() compares the results as
 * plain text, so a name built any other way may miss its match.
 */
#include "ftp_server_names.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>

namespace {

// An address in its shortest form, or an empty text when `host` is none.
QString numeric_form(const QString &host)
{
    const QByteArray text = host.toLatin1();
    unsigned char bytes[sizeof(in6_addr)];
    char shown[INET6_ADDRSTRLEN] = {};
    if (inet_pton(AF_INET, text.constData(), bytes) == 1)
        return QString::fromLatin1(inet_ntop(AF_INET, bytes, shown, sizeof(shown)));
    if (inet_pton(AF_INET6, text.constData(), bytes) == 1)
        return QString::fromLatin1(inet_ntop(AF_INET6, bytes, shown, sizeof(shown)));
    return QString();
}

// The bare host: no brackets around an IPv6 address, not even the two
// pairs that earlier versions wrote for a host typed in brackets.
QString bare_host(const QString &host)
{
    QString bare = host.trimmed();
    // "[[::1]]" becomes "[::1]", then "::1".
    while (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')))
        bare = bare.mid(1, bare.size() - 2);
    return bare;
}

} // namespace

QString ftp_server_name(const QString &host, quint16 port)
{
    QString name = bare_host(host).toLower();
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    // Needs the brackets gone, as inet_pton() takes none. "0:0:0:0:0:0:0:1" becomes "::1"; a host
    // name gives an empty text and stays.
    const QString address = numeric_form(name);
    if (!address.isEmpty())
        name = address;
    if (name.contains(QLatin1Char(':')))
        name = QLatin1Char('[') + name + QLatin1Char(']');
    return name + QLatin1Char(':') + QString::number(port);
}

QStringList ftp_resolved_names(const QString &host, quint16 port)
{
    QStringList names;
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    // One socket type, or the lookup may list each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    // Waits for the lookup; when it fails the list is empty, and the caller has only the typed
    // name to go by.
    if (::getaddrinfo(bare_host(host).toUtf8().constData(), nullptr, &hints, &found) != 0)
        return names;
    for (const addrinfo *entry = found; entry; entry = entry->ai_next) {
        char shown[NI_MAXHOST] = {};
        if (::getnameinfo(entry->ai_addr, entry->ai_addrlen, shown, sizeof(shown), nullptr, 0, NI_NUMERICHOST) != 0)
            continue;
        const QString name = ftp_server_name(QString::fromLatin1(shown), port);
        if (!names.contains(name))
            names << name;
    }
    ::freeaddrinfo(found);
    return names;
}

ftp_security ftp_security::for_names(const QStringList &names) const
{
    // Starts from a copy and only adds to it, so a match never loosens what was already required.
    ftp_security found = *this;
    for (const ftp_known_server &server : known) {
        const bool same = names.contains(server.name, Qt::CaseInsensitive)
            || std::any_of(server.addresses.cbegin(), server.addresses.cend(),
                           [&names](const QString &address) { return names.contains(address, Qt::CaseInsensitive); });
        if (!same)
            continue;
        found.encrypted_before = true;
        found.implicit_tls = found.implicit_tls || server.implicit_tls;
        // The first pin found stays; with the list ordered most recent first, that is the one of
        // the server used last.
        if (found.trusted_key.isEmpty())
            found.trusted_key = server.key_pin;
    }
    return found;
}
