#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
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
// snapshots no longer retained are deleted (never the new one).
outcome take(const QString &database_path, const QDateTime &now = QDateTime::currentDateTime());

// The same copy, with nothing pruned: for a caller that has more to do
// before it prunes, keeping the new snapshot.
outcome take_unpruned(const QString &database_path, const QDateTime &now = QDateTime::currentDateTime());

// Puts `file` (the backup about to be replaced) among the snapshots of the
// database under the time it was last written, while it stays where it is:
// a second name for the same file, or a copy where the file system has no
// such names. Nothing is pruned: the file is still the backup until its
// replacement is in place.
outcome keep_as_snapshot(const QString &database_path, const QString &file);

// Replaces `backup` with a copy of the database that passes SQLite's full
// integrity check. The backup it replaces may be the only copy of titles
// deleted since: it joins the snapshots before the new copy takes its name,
// and stays in place until then; where it cannot join them, it is not
// replaced at all. `damaged` is set when the database failed the check.
// `before_rename` runs just before the new copy takes the backup's name.
outcome renew_backup(const QString &database_path, const QString &backup, bool *damaged = nullptr,
                     const std::function<void()> &before_rename = {});

// Deletes the snapshots no longer retained at `now`, except those `kept`
// (the one being brought back, the one just taken), whatever their names say
// of their age: a clock that went back must not make them the first to go.
void prune(const QString &database_path, const QDateTime &now = QDateTime::currentDateTime(),
           const QStringList &kept = {});

// Temporary files of the backup and of the snapshots that a run killed
// halfway left behind: those not written for a while are removed.
void remove_stale_temporaries(const QString &database_path, const QDateTime &now = QDateTime::currentDateTime());

// How long a temporary file is let alone: another instance may be writing it.
constexpr qint64 stale_after_seconds = 10 * 60;

} // namespace snapshots
