#pragma once

#include "common/settings_file.h"
#include "export/ftp_session.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The servers that encrypted a login before, kept in settings.ini (group
// Ftp), so that a later refusal of TLS by any of them is taken for what it
// may be, another machine posing as the server, and stopped before the
// login. A server is kept under its name and every address it was reached
// at, so that the same machine typed another way is still known. A server
// whose certificate the user trusted is kept with the pin of its key; one
// whose certificate verified normally, without; one that speaks TLS from its
// first byte, with that.
namespace ftp_known_servers {

using server = ftp_known_server;

// The most servers kept; the one used longest ago goes first.
constexpr int most = 50;
// The most addresses kept for one server.
constexpr int most_addresses = 16;

// "host:port" as ftp_server_name() gives it.
QString server_name(const QString &host, quint16 port);

// Most recently used first; empty without a settings file.
QList<server> read();

// What an upload must ask of a server's encryption: every server kept,
// looked up by the session under the names it finds for the host.
ftp_security security();

// Keeps `name` at the head of the list with `key_pin` (empty: verified
// normally). A key already kept for it stays unless another one is given.
// Nothing is written without a settings file. Returns how writing it ended.
settings_write remember(const QString &name, const QByteArray &key_pin);
// The same for a login that went encrypted: its server's name first, with
// the addresses that followed it in `login.names`.
settings_write remember(const ftp_encrypted_login &login);

// What the user is told when `name` could not be remembered; empty when
// nothing needs saying.
QString remember_failure_text(const QString &name, const settings_write &written);

} // namespace ftp_known_servers
