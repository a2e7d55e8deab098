#include "ftp_known_servers.h"

#include "app/constants.h"
#include "app/settings_file.h"

#include <algorithm>

namespace ftp_known_servers {

namespace {

const QString group = QStringLiteral("Ftp");
const QString list_name = QStringLiteral("TlsServers");
const QString name_key = QStringLiteral("Server");
const QString pin_key = QStringLiteral("Key");

bool same_server(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QList<server> read_from(settings_file &file)
{
    QList<server> servers;
    QSettings &ini = file.ini();
    ini.beginGroup(group);
    const int count = ini.beginReadArray(list_name);
    for (int i = 0; i < count; ++i) {
        ini.setArrayIndex(i);
        const QString name = ini.value(name_key).toString();
        if (!name.isEmpty())
            servers.append({name, ini.value(pin_key).toString().toLatin1()});
    }
    ini.endArray();
    ini.endGroup();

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
    settings_file file;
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

void remember(const QString &name, const QByteArray &key_pin)
{
    if (!settings_file::exists())
        return; // an upload goes on without; nothing is created for it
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

    QSettings &ini = file.ini();
    ini.beginGroup(group);
    ini.remove(list_name);
    ini.beginWriteArray(list_name, static_cast<int>(servers.size()));
    for (int i = 0; i < servers.size(); ++i) {
        ini.setArrayIndex(i);
        ini.setValue(name_key, servers[i].name);
        if (!servers[i].key_pin.isEmpty())
            ini.setValue(pin_key, QString::fromLatin1(servers[i].key_pin));
    }
    ini.endArray();
    ini.endGroup();
    // The list holds it now.
    ini.remove(kino::key_ftp_trusted_server);
    ini.remove(kino::key_ftp_trusted_key);
}

} // namespace ftp_known_servers
