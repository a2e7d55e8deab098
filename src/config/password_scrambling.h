#pragma once

#include <QString>

// The FTP password is not written to settings.ini as typed: its characters
// are spread among filler digits made from digests of the password. This
// hides it from a casual look at the file; it is no encryption, since
// reading it back needs no key. The file itself stays readable by its owner
// only (see settings_file).

// The stored form of `password`; empty for an empty password.
QString scramble_password(const QString &password);

// The password held by a stored form. A text that is not a stored form
// (edited by hand, truncated, from elsewhere) gives an empty password.
QString unscramble_password(const QString &stored);
