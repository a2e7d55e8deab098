#include "ftp_known_servers.h"

#include "app/constants.h"
#include "app/settings_file.h"

#include <algorithm>

namespace ftp_known_servers {

namespace {

// One text per server, most recent first: the name, and after a space the
// pin of the trusted key when there is one.
const QString list_key = QStringLiteral("Ftp/TlsServers");

bool same_server(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QList<server> read_from(const settings_file &file)
{
    QList<server> servers;
    const QStringList stored = file.value(list_key).toStringList();
    for (const QString &entry : stored) {
        const QString name = entry.section(QLatin1Char(' '), 0, 0);
        if (!name.isEmpty())
            servers.append({name, entry.section(QLatin1Char(' '), 1, 1).toLatin1()});
    }

    // The one server trusted by earlier versions.
    const QString earlier = file.text(kino::key_ftp_trusted_server);
    const QByteArray earlier_pin = file.text(kino::key_ftp_trusted_key).toLatin1();
    const bool listed = std::any_of(servers.cbegin(), servers.cend(),
                                    [&earlier](const server &known) { return same_server(known.name, earlier); });
    if (!earlier.isEmpty() && !earlier_pin.isEmpty() && !listed)
        servers.append({earlier, earlier_pin});
    return servers;
}

} // namespace

QString server_name(const QString &host, quint16 port)
{
    const QString lower = host.toLower();
    const QString shown = lower.contains(QLatin1Char(':')) ? QLatin1Char('[') + lower + QLatin1Char(']') : lower;
    return shown + QLatin1Char(':') + QString::number(port);
}

QList<server> read()
{
    if (!settings_file::exists())
        return {};
    const settings_file file;
    return read_from(file);
}

ftp_security security_for(const QString &name)
{
    ftp_security security;
    const QList<server> servers = read();
    const auto found = std::find_if(servers.cbegin(), servers.cend(),
                                    [&name](const server &known) { return same_server(known.name, name); });
    if (found != servers.cend()) {
        security.encrypted_before = true;
        security.trusted_key = found->key_pin;
    }
    return security;
}

settings_write remember(const QString &name, const QByteArray &key_pin)
{
    if (!settings_file::exists())
        return {}; // an upload goes on without; nothing is created for it
    settings_file file;
    QList<server> servers = read_from(file);
    server kept {name, key_pin};
    const auto found = std::find_if(servers.begin(), servers.end(),
                                    [&name](const server &known) { return same_server(known.name, name); });
    if (found != servers.end()) {
        if (kept.key_pin.isEmpty())
            kept.key_pin = found->key_pin;
        servers.erase(found);
    }
    servers.prepend(kept);
    if (servers.size() > most)
        servers.resize(most);

    QStringList stored;
    for (const server &known : std::as_const(servers))
        stored << (known.key_pin.isEmpty() ? known.name
                                           : known.name + QLatin1Char(' ') + QString::fromLatin1(known.key_pin));
    file.set(list_key, stored);
    // The list holds it now.
    file.set(kino::key_ftp_trusted_server, QString());
    file.set(kino::key_ftp_trusted_key, QString());
    return file.save();
}

QString remember_failure_text(const QString &name, const settings_write &written)
{
    const QString why = settings_file::failure_text(written);
    if (why.isEmpty())
        return QString();
    return settings_file::tr("The server %1 encrypted this upload, but it could not be remembered: a later upload "
                             "to it cannot tell a refusal to encrypt from another machine posing as it.\n%2")
        .arg(name, why);
}

} // namespace ftp_known_servers
