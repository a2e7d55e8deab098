#pragma once

#include <QString>

// How the connection fields of the configuration dialog are read. Kept
// apart from the dialog so the rules can be checked without a window.
namespace ftp_field_rules {

// The host name alone: the host of a full address ("ftp://user@host:21/dir"),
// or a bare entry without its directory, user part and port. An IPv6
// address comes without its brackets ("[::1]:21" gives "::1").
QString bare_host_name(const QString &typed);

// The port number, or 0 when the text is not a number from 1 to 65535.
quint16 port_number(const QString &text);

// A login is one or more word characters (letters, digits, marks, '_').
bool is_valid_login(const QString &text);

} // namespace ftp_field_rules
