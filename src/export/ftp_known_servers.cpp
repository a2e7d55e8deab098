/*
 * Turns the server list of the settings file into values and back. Both read() and remember() load
 * it with read_from() and pass every name through normalise(), since a name in an older spelling
 * would not match one from ftp_server_name(). remember() then merges the new login into the list,
 * cuts it to its limits and writes it back whole. Nothing is held in memory between calls.
 */
#include "ftp_known_servers.h"

#include "common/constants.h"
#include "common/settings_file.h"

#include <algorithm>

namespace ftp_known_servers {

namespace {

// One text per server, most recent first: the name, then, each after a
// space, the pin of the trusted key when there is one, "implicit" for a
// server of implicit TLS, and "=" before each address it was reached at.
const QString list_key = QStringLiteral("Ftp/TlsServers");
const QString implicit_word = QStringLiteral("implicit");
const QString key_start = QStringLiteral("sha256//");

bool same_server(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

server parsed(const QString &entry)
{
    const QStringList words = entry.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    server known;
    if (words.isEmpty())
        return known;
    known.name = words.first();
    for (const QString &word : words.mid(1)) {
        if (word == implicit_word)
            known.implicit_tls = true;
        else if (word.startsWith(QLatin1Char('=')) && word.size() > 1)
            known.addresses << word.mid(1);
        else if (known.key_pin.isEmpty() && word.startsWith(key_start))
            known.key_pin = word.toLatin1();
    }
    return known;
}

QString written(const server &known)
{
    QStringList words {known.name};
    if (!known.key_pin.isEmpty())
        words << QString::fromLatin1(known.key_pin);
    if (known.implicit_tls)
        words << implicit_word;
    for (const QString &address : known.addresses)
        words << QLatin1Char('=') + address;
    return words.join(QLatin1Char(' '));
}

QList<server> read_from(const settings_file &file)
{
    QList<server> servers;
    const QStringList stored = file.value(list_key).toStringList();
    for (const QString &entry : stored) {
        const server known = parsed(entry);
        if (!known.name.isEmpty())
            servers.append(known);
    }

    // The one server trusted by earlier versions.
    const QString earlier = file.text(kino::key_ftp_trusted_server);
    const QByteArray earlier_pin = file.text(kino::key_ftp_trusted_key).toLatin1();
    const bool listed = std::any_of(servers.cbegin(), servers.cend(),
                                    [&earlier](const server &known) { return same_server(known.name, earlier); });
    // Both texts must be there, and an entry in the list wins over them. Appended last, this
    // server counts as the one used longest ago.
    if (!earlier.isEmpty() && !earlier_pin.isEmpty() && !listed)
        servers.append({earlier, earlier_pin, false, {}});
    return servers;
}

// Servers kept by earlier versions were named as typed: "[::1]" gave "[[::1]]:21".
void normalise(server &known)
{
    const qsizetype colon = known.name.lastIndexOf(QLatin1Char(':'));
    bool number = false;
    const uint port = known.name.mid(colon + 1).toUInt(&number);
    // Checked before the cast, which would turn port 65557 into 21. A name without a usable port
    // stays as it is.
    if (colon > 0 && number && port <= 0xffff)
        known.name = server_name(known.name.left(colon), static_cast<quint16>(port));
}

} // namespace

QString server_name(const QString &host, quint16 port)
{
    return ftp_server_name(host, port);
}

QList<server> read()
{
    if (!settings_file::exists())
        return {};
    const settings_file file;
    QList<server> servers = read_from(file);
    for (server &known : servers)
        normalise(known);
    return servers;
}

ftp_security security()
{
    ftp_security found;
    found.known = read();
    return found;
}

settings_write remember(const QString &name, const QByteArray &key_pin)
{
    ftp_encrypted_login login;
    login.names = QStringList {name};
    login.key_pin = key_pin;
    return remember(login);
}

settings_write remember(const ftp_encrypted_login &login)
{
    if (login.names.isEmpty() || !settings_file::exists())
        return {}; // an upload goes on without; nothing is created for it
    settings_file file;
    QList<server> servers = read_from(file);
    for (server &known : servers)
        normalise(known);
    const QString &name = login.names.first();
    server kept {name, login.key_pin, login.implicit_tls, {}};
    // Looked up by name alone: the same machine typed another way gets an entry of its own, and
    // for_names() later brings the two together by address.
    const auto found = std::find_if(servers.begin(), servers.end(),
                                    [&name](const server &known) { return same_server(known.name, name); });
    if (found != servers.end()) {
        if (kept.key_pin.isEmpty())
            kept.key_pin = found->key_pin;
        // Once found, implicit TLS stays: a later login without it does not clear it.
        kept.implicit_tls = kept.implicit_tls || found->implicit_tls;
        kept.addresses = found->addresses;
        servers.erase(found);
    }
    // The latest addresses first; the oldest go beyond the most kept.
    for (const QString &address : login.names.mid(1)) {
        // Removed first, so that an address seen again moves to the front instead of standing
        // twice. With b, c kept, a login bringing a, b leaves b, a, c.
        kept.addresses.removeAll(address);
        kept.addresses.prepend(address);
    }
    kept.addresses.removeAll(name);
    if (kept.addresses.size() > most_addresses)
        kept.addresses.resize(most_addresses);
    servers.prepend(kept);
    if (servers.size() > most)
        servers.resize(most);

    QStringList stored;
    for (const server &known : std::as_const(servers))
        stored << written(known);
    file.set(list_key, stored);
    // The list holds it now.
    file.set(kino::key_ftp_trusted_server, QString());
    // read_from() skips empty texts. Left in place, they would bring the server back after it had
    // dropped off the end of the list.
    file.set(kino::key_ftp_trusted_key, QString());
    return file.save();
}

QString remember_failure_text(const QString &name, const settings_write &written)
{
    const QString why = settings_file::failure_text(written);
    if (why.isEmpty())
        return QString();
    // One arg() call fills both places, so a "%2" inside the name is not replaced by the reason.
    return settings_file::tr("The server %1 encrypted this upload, but it could not be remembered: a later upload "
                             "to it cannot tell a refusal to encrypt from another machine posing as it.\n%2")
        .arg(name, why);
}

} // namespace ftp_known_servers
