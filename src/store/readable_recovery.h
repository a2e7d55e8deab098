#pragma once

#include <QString>
#include <QStringList>

// What the catalogue got back from a damaged file after its backup copy was
// put in its place.
struct recovered_parts
{
    QStringList added; // titles the backup lacked, by their titles
    QStringList changed; // titles the damaged run changed, brought back as changed
    QStringList loans_of; // titles whose loans, with their dates, came back
    QStringList borrowers; // remembered borrower names the backup lacked
    // Some pages of the damaged file could not be read: what stood on them
    // is only in that file.
    bool unreadable_parts = false;
    bool nothing_to_say() const
    {
        return added.isEmpty() && changed.isEmpty() && loans_of.isEmpty() && borrowers.isEmpty() && !unreadable_parts;
    }
};

// Brings into the catalogue at `restored` (its backup, just put back) what
// the damaged file at `damaged` still holds readable and the backup lacks or
// holds older: titles with their Ids, the loans with their dates, the
// remembered borrower names. The damaged file is only read, through its
// tables themselves (an index may be what is broken), a few rows at a time
// so that one broken page costs only the rows on it. Nothing of the damaged
// file is guessed: a row that cannot be read is said as such. A title the
// damaged run deleted stays, as the backup has it. Everything is written in
// one transaction: all of it comes back, or nothing.
recovered_parts bring_back_readable(const QString &damaged, const QString &restored);

// What came back, and what could not be read, in words for the user; empty
// when there is nothing to say. `aside` names the damaged file.
QString recovered_text(const recovered_parts &found, const QString &aside);
