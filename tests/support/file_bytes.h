#pragma once

#include <QByteArray>
#include <QString>

// Whole files as bytes, for the tests that prepare files or compare them.

// The file's content; empty when it cannot be read.
QByteArray file_bytes(const QString &path);

// Replaces the file's content with these bytes (none leave an empty file).
// False when the file cannot be opened for writing or not all was written.
bool write_file_bytes(const QString &path, const QByteArray &content);
