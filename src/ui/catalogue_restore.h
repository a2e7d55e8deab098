#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

class catalogue_window;

// Brings the catalogue back from a snapshot, or from another catalogue
// file, once the user agrees; and takes the snapshot that comes before a
// change that removes titles. Every question whose Yes replaces or removes
// titles opens with No as its default button.
class catalogue_restore
{
    Q_DECLARE_TR_FUNCTIONS(catalogue_restore)

public:
    // The window gives the anchor of the boxes, the language of the dates
    // and the database file; at start its database object may not exist yet.
    explicit catalogue_restore(catalogue_window *main_window);

    // A snapshot of the catalogue as it is now. When none can be taken,
    // says why and asks whether to go on without it. False: do not go on.
    bool snapshot_before_change();

    // A file opened with the program or dropped on its list. A snapshot or
    // another catalogue offers to replace the catalogue (one of an earlier
    // version converted as it comes in); anything else is said and changes
    // nothing. True when the catalogue was replaced.
    bool offer_file(const QString &path);

    // The database file is lost or damaged and no backup could bring it
    // back: offers the newest sound snapshot. True when it is back.
    bool offer_newest_snapshot();

private:
    QString when_text(const QDateTime &when) const;
    bool ask(const QString &question) const;
    void warn(const QString &text) const;
    // Takes a snapshot of the current catalogue (when there is one), then
    // copies `source` in its place, and only then prunes the snapshots,
    // sparing both. True when it was replaced.
    bool replace_with(const QString &source, bool convert = false);
    // The catalogue just copied in, of an earlier version, converted where
    // it is; when that fails, `before` (its snapshot) is put back.
    bool convert_in_place(const QString &before);
    // The snapshot of snapshot_before_change; `taken` names it when one was
    // made. Nothing is pruned when `prune` is false.
    bool take_snapshot(bool prune, QString &taken);

    catalogue_window *m_main_window;
    QString m_database_path;
};
