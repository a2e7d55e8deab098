/*
 * Keeps dated copies of a database in a folder beside it, finds them again by their file names,
 * and thins them out by age. Taking a snapshot makes the folder, picks a free name, writes a
 * checked copy there and only then prunes. Renewing the backup first gives the old one a place
 * among the snapshots, and takes that place back if the new copy fails. A snapshot's age is read
 * from the stamp in its name, so the code that builds names and the patterns that read them must
 * change together.
 */
#include "snapshots.h"

#include "store/database_copy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>

#include <unistd.h>

namespace snapshots {

namespace {

const QString stamp_format = QStringLiteral("yyyy-MM-ddTHH-mm-ss");
// Group 1 is the time, group 2 the number within that second. The number starts at 2 and has no
// leading zero, so "-1" and "-02" do not match.
const QString stamp_pattern = QStringLiteral(R"((\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d)(?:-([2-9]|[1-9]\d+))?\.db)");
// QTemporaryFile's six letters and digits after the name of the file it stands for.
const QString temporary_pattern = QStringLiteral(R"(\.[A-Za-z0-9]{6})");

// Only the last suffix goes: "my.films.db" gives "my.films". A name such as ".db" would leave
// nothing, so it is used whole.
QString base_name(const QString &database_path)
{
    const QFileInfo info(database_path);
    const QString base = info.completeBaseName();
    return base.isEmpty() ? info.fileName() : base;
}

// The base name is escaped and both ends are anchored, so "films-old-2026-12-16T10-42-05.db" is
// not taken for a snapshot of films.db. `after` extends the pattern past ".db" for temporary
// files.
QRegularExpression name_expression(const QString &database_path, const QString &after = QString())
{
    return QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(base_name(database_path)) + QLatin1Char('-')
                              + stamp_pattern + after + QLatin1Char('$'));
}

// Digits that fit the pattern may still be no date, such as month 13: the result is then invalid,
// and callers must test for that.
QDateTime stamp_time(const QRegularExpressionMatch &match)
{
    if (!match.hasMatch())
        return QDateTime();
    return QDateTime::fromString(match.captured(1), stamp_format);
}

int number_of(const QRegularExpressionMatch &match)
{
    return match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
}

// A free name for a snapshot taken at `when` in the database's folder.
QString free_path(const QString &database_path, const QDateTime &when)
{
    const QString folder = folder_of(database_path);
    for (int number = 1;; ++number) {
        const QString path = folder + QLatin1Char('/') + file_name(database_path, when, number);
        // exists() follows a symbolic link and says no when its target is gone, so the link itself
        // is looked for too.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return path;
    }
}

bool make_folder(const QString &database_path, QString &reason)
{
    const QString folder = folder_of(database_path);
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        return true;
    reason = QCoreApplication::translate("database_copy", "The folder %1 cannot be made.")
                 .arg(QDir::toNativeSeparators(folder));
    return false;
}

} // namespace

QString folder_of(const QString &database_path)
{
    return QFileInfo(database_path).absolutePath() + QStringLiteral("/snapshots");
}

QString file_name(const QString &database_path, const QDateTime &when, int number)
{
    QString name = base_name(database_path) + QLatin1Char('-') + when.toString(stamp_format);
    if (number > 1)
        name += QLatin1Char('-') + QString::number(number);
    return name + QStringLiteral(".db");
}

QDateTime taken_at(const QString &database_path, const QString &name)
{
    return stamp_time(name_expression(database_path).match(name));
}

bool looks_like_snapshot(const QString &path, QDateTime *taken)
{
    static const QRegularExpression any_snapshot(QStringLiteral("^.+-") + stamp_pattern + QLatin1Char('$'));
    const QDateTime when = stamp_time(any_snapshot.match(QFileInfo(path).fileName()));
    if (taken)
        *taken = when;
    return when.isValid();
}

std::vector<snapshot> list(const QString &database_path)
{
    struct found
    {
        snapshot file;
        int number;
    };
    std::vector<found> files;
    const QRegularExpression expression = name_expression(database_path);
    const QDir folder(folder_of(database_path));
    const QStringList names = folder.entryList(QDir::Files);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = expression.match(name);
        const QDateTime when = stamp_time(match);
        if (when.isValid())
            files.push_back({{folder.filePath(name), when}, number_of(match)});
    }
    std::sort(files.begin(), files.end(), [](const found &a, const found &b) {
        // Within one second the number decides, compared as a number: "-10" is newer than "-2",
        // which the order of the names would turn round.
        return a.file.taken != b.file.taken ? a.file.taken > b.file.taken : a.number > b.number;
    });
    std::vector<snapshot> snapshots;
    for (const found &file : files)
        snapshots.push_back(file.file);
    return snapshots;
}

std::vector<bool> retained(const QList<QDateTime> &taken, const QDateTime &now)
{
    std::vector<size_t> newest_first(static_cast<size_t>(taken.size()));
    std::iota(newest_first.begin(), newest_first.end(), 0);
    // Of two equal times, the one given later counts as the newer.
    std::sort(newest_first.begin(), newest_first.end(), [&taken](size_t a, size_t b) {
        const QDateTime &ta = taken[static_cast<qsizetype>(a)];
        const QDateTime &tb = taken[static_cast<qsizetype>(b)];
        return ta != tb ? ta > tb : a > b;
    });

    const QDate today = now.date();
    // Today counts as one of the days: with 30 days kept, on 2026-12-16 the first day is
    // 2026-11-17.
    const QDate first_day = today.addDays(1 - days_kept);
    // Months are counted in one running number so that differences hold across a new year. With 12
    // months kept, December 2026 reaches back to January 2026.
    const int this_month = today.year() * 12 + today.month() - 1;
    std::vector<bool> keep(newest_first.size(), false);
    QSet<qint64> days;
    QSet<int> months;
    // Going from the newest down, the first snapshot met of a day or month is its newest. The
    // three rules are tested independently: one of the newest ten also stands for its day and its
    // month, so an older one of that day is not kept in its stead.
    for (size_t rank = 0; rank < newest_first.size(); ++rank) {
        const size_t index = newest_first[rank];
        const QDate day = taken[static_cast<qsizetype>(index)].date();
        const int month = day.year() * 12 + day.month() - 1;
        if (rank < static_cast<size_t>(newest_kept))
            keep[index] = true;
        if (day >= first_day && !days.contains(day.toJulianDay())) {
            days.insert(day.toJulianDay());
            keep[index] = true;
        }
        if (month > this_month - months_kept && !months.contains(month)) {
            months.insert(month);
            keep[index] = true;
        }
    }
    return keep;
}

void prune(const QString &database_path, const QDateTime &now, const QStringList &kept)
{
    QSet<QString> spared;
    for (const QString &path : kept)
        spared.insert(QFileInfo(path).absoluteFilePath());
    const std::vector<snapshot> files = list(database_path);
    QList<QDateTime> times;
    for (const snapshot &file : files)
        times << file.taken;
    // list() gives the newest first; retained() takes the later of equal
    // times for the newer, so the order is turned round for it.
    std::reverse(times.begin(), times.end());
    const std::vector<bool> keep = retained(times, now);
    for (size_t i = 0; i < files.size(); ++i) {
        // The flags follow the reversed times: of three files, files[0], the newest, has its flag
        // at keep[2]. Both sides of the comparison are made absolute, so a relative path in `kept`
        // spares its file too.
        if (!keep[files.size() - 1 - i] && !spared.contains(QFileInfo(files[i].path).absoluteFilePath()))
            QFile::remove(files[i].path);
    }
}

outcome take_unpruned(const QString &database_path, const QDateTime &now)
{
    outcome result;
    if (!make_folder(database_path, result.reason))
        return result;
    const QString path = free_path(database_path, now);
    result.reason = write_checked_copy(database_path, path);
    // The path is set only on success, since ok() looks at nothing else.
    if (result.reason.isEmpty())
        result.path = path;
    return result;
}

outcome take(const QString &database_path, const QDateTime &now)
{
    outcome result = take_unpruned(database_path, now);
    // A failed copy prunes nothing, so no older snapshot is lost without a new one having been
    // made.
    if (result.ok())
        prune(database_path, now, {result.path});
    return result;
}

outcome keep_as_snapshot(const QString &database_path, const QString &file)
{
    outcome result;
    if (!make_folder(database_path, result.reason))
        return result;
    // The file holds the catalogue as it was when it was written.
    const QString path = free_path(database_path, QFileInfo(file).lastModified());
    // A hard link takes no room for a second copy, and it fails rather than replace a file that
    // already has the name. When the backup's name later passes to a new file, the old contents
    // live on under this one.
    if (::link(QFile::encodeName(file).constData(), QFile::encodeName(path).constData()) == 0) {
        result.path = path;
        return result;
    }
    // Taken at once, before the calls below can change errno.
    const QString link_reason = QString::fromLocal8Bit(std::strerror(errno));
    // A file system without hard links (a FAT drive) gets a copy, made
    // under a temporary name so that no half copy ever looks like a snapshot.
    QTemporaryFile copy(path + QStringLiteral(".XXXXXX"));
    QFile source(file);
    if (!copy.open() || !source.open(QIODevice::ReadOnly)) {
        // If the temporary file could not be opened, the source was not tried, and the reason
        // given is why the link failed.
        result.reason = copy.isOpen() ? source.errorString() : link_reason;
        return result;
    }
    while (!source.atEnd()) {
        const QByteArray block = source.read(1 << 20);
        if (block.isEmpty() && source.error() != QFileDevice::NoError) {
            result.reason = source.errorString();
            return result;
        }
        if (copy.write(block) != block.size()) {
            result.reason = copy.errorString();
            return result;
        }
    }
    // flush() hands Qt's buffer to the system and fsync() puts it on the disk. Both come before
    // the rename, so that a crash cannot leave the final name on contents not yet written.
    if (!copy.flush() || ::fsync(copy.handle()) != 0) {
        result.reason = copy.errorString();
        return result;
    }
    // A hard link shares the file's time, but a copy would carry the time of copying. It is set
    // after the last write, which would change it again.
    copy.setFileTime(QFileInfo(file).lastModified(), QFileDevice::FileModificationTime);
    if (!rename_over(copy.fileName(), path, &result.reason))
        return result;
    // Up to here every early return lets the temporary file remove itself; once renamed, it is the
    // snapshot.
    copy.setAutoRemove(false);
    result.path = path;
    return result;
}

outcome renew_backup(const QString &database_path, const QString &backup, bool *damaged,
                     const std::function<void()> &before_rename)
{
    outcome result;
    QString kept;
    // Runs once the new copy is ready and before it takes the backup's name. An empty text lets
    // the replacement go on; any other stops it and becomes the reason. With no backup there yet,
    // there is nothing to keep.
    const auto keep_replaced = [&]() -> QString {
        if (QFileInfo(backup).isFile()) {
            const outcome joined = keep_as_snapshot(database_path, backup);
            if (!joined.ok())
                return QCoreApplication::translate("database_copy",
                                                   "The backup copy it would replace cannot be kept in the folder "
                                                   "%1:\n%2\nMake that a folder you can write into, so that earlier "
                                                   "backup copies are kept as snapshots.")
                    .arg(QDir::toNativeSeparators(folder_of(database_path)), joined.reason);
            kept = joined.path;
        }
        if (before_rename)
            before_rename();
        return QString();
    };
    result.reason = write_checked_copy(database_path, backup, keep_replaced, copy_check::full, damaged);
    if (!result.reason.isEmpty()) {
        // The old backup never left its place: its second name goes.
        if (!kept.isEmpty())
            QFile::remove(kept);
        return result;
    }
    result.path = backup;
    // The old backup may bear an old date and would then be the first to go, so it is spared by
    // name.
    if (!kept.isEmpty())
        prune(database_path, QDateTime::currentDateTime(), {kept});
    return result;
}

void remove_stale_temporaries(const QString &database_path, const QDateTime &now)
{
    const auto remove_old = [&now](const QDir &folder, const QRegularExpression &expression) {
        const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden);
        for (const QFileInfo &file : files) {
            // The age must exceed the limit: a file last written 600 seconds ago stays, one of 601
            // goes. A time in the future gives a negative age, so that file stays as well.
            if (expression.match(file.fileName()).hasMatch() && file.lastModified().secsTo(now) > stale_after_seconds)
                QFile::remove(file.absoluteFilePath());
        }
    };
    const QFileInfo database(database_path);
    // The backup's temporaries carry the full file name, as in "bdd.db.backup.Ab12Cd", while those
    // of snapshots carry the base name and the stamp, as in "bdd-2026-12-16T10-42-05.db.Ab12Cd".
    // Neither pattern matches a finished backup or snapshot, because the six characters at the end
    // are required.
    remove_old(database.absoluteDir(),
               QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(database.fileName() + ".backup")
                                  + temporary_pattern + QLatin1Char('$')));
    remove_old(QDir(folder_of(database_path)), name_expression(database_path, temporary_pattern));
}

} // namespace snapshots
