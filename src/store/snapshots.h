#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <vector>

// The catalogue's history: whole copies of the database file in the folder
// "snapshots" beside it, each named after the database and the local date
// and time it holds, "bdd-2026-12-16T10-42-05.db" for bdd.db (a second one
// within the same second gets "-2" before ".db"). Each is a database file
// Kinoshelf can open again.
namespace snapshots {

// How many snapshots are kept whatever their age.
constexpr int newest_kept = 10;
// The newest snapshot of each of this many days (today included)...
constexpr int days_kept = 30;
// ...and of each of this many months (this month included) is kept too.
constexpr int months_kept = 12;

struct snapshot
{
    QString path;
    QDateTime taken;
};

QString folder_of(const QString &database_path);

// The name a snapshot of the database taken at `when` gets, with `number`
// above 1 for a second snapshot of the same second.
QString file_name(const QString &database_path, const QDateTime &when, int number = 1);

// When the snapshot of the database named `name` was taken; invalid when
// the name is not one of its snapshots.
QDateTime taken_at(const QString &database_path, const QString &name);

// True when `path` names a snapshot in a snapshots folder, of any database.
bool looks_like_snapshot(const QString &path, QDateTime *taken = nullptr);

// The database's snapshots, newest first.
std::vector<snapshot> list(const QString &database_path);

// Which of the snapshots taken at these times to keep at `now`: the newest
// ones, the newest of each recent day and of each recent month. One flag
// per time, in the order given.
std::vector<bool> retained(const QList<QDateTime> &taken, const QDateTime &now);

// How taking a snapshot ended.
struct outcome
{
    QString path; // the new snapshot; empty when none was made
    QString reason; // why not
    bool ok() const { return !path.isEmpty(); }
};

// A consistent, checked copy of the database as it is now, then the
// snapshots no longer retained are deleted.
outcome take(const QString &database_path, const QDateTime &now = QDateTime::currentDateTime());

// Moves `file` (the backup about to be replaced) into the snapshots of the
// database under the time it was last written, then deletes the snapshots no
// longer retained. Nothing is copied.
outcome keep_as_snapshot(const QString &database_path, const QString &file,
                         const QDateTime &now = QDateTime::currentDateTime());

// Deletes the snapshots no longer retained at `now`.
void prune(const QString &database_path, const QDateTime &now = QDateTime::currentDateTime());

// Temporary files of the backup and of the snapshots that a run killed
// halfway left behind: those not written for a while are removed.
void remove_stale_temporaries(const QString &database_path, const QDateTime &now = QDateTime::currentDateTime());

// How long a temporary file is let alone: another instance may be writing it.
constexpr qint64 stale_after_seconds = 10 * 60;

} // namespace snapshots
