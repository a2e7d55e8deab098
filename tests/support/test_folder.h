#pragma once

#include <QString>
#include <QTemporaryDir>

// A temporary program folder: while it lives, the program finds its
// settings, database, exports and help pages there.
class test_folder
{
public:
    test_folder();
    ~test_folder();

    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const; // path() + name ("/...")
    QString database_path() const; // the default bdd.db

    // Writes settings.ini with the given "Group/Key" = value pairs.
    void write_settings(const QList<QPair<QString, QString>> &values) const;
    QString setting(const QString &key) const;

private:
    QTemporaryDir m_dir;
};
