#pragma once

#include "app/settings_file.h"
#include "export/ftp_session.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The servers that encrypted an upload before, kept in settings.ini (group
// Ftp), so that a later refusal of TLS by any of them is taken for what it
// may be, another machine posing as the server, and stopped before the
// login. A server whose certificate the user trusted is kept with the pin
// of its key; one whose certificate verified normally, without.
namespace ftp_known_servers {

struct server
{
    QString name; // as server_name() gives it
    QByteArray key_pin; // empty: the certificate verified normally
};

// The most servers kept; the one used longest ago goes first.
constexpr int most = 50;

// "host:port", the host in lower case and an IPv6 address in brackets.
QString server_name(const QString &host, quint16 port);

// Most recently used first; empty without a settings file.
QList<server> read();

// What an upload to `name` must ask of its encryption.
ftp_security security_for(const QString &name);

// Keeps `name` at the head of the list with `key_pin` (empty: verified
// normally). A key already kept for it stays unless another one is given.
// Nothing is written without a settings file. Returns how writing it ended.
settings_write remember(const QString &name, const QByteArray &key_pin);

// What the user is told when `name` could not be remembered; empty when
// nothing needs saying.
QString remember_failure_text(const QString &name, const settings_write &written);

} // namespace ftp_known_servers
