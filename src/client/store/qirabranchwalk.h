#pragma once

#include <QString>

// What one branch-wide operation asks of the branch walk: its name (in the texts for a
// missing branch and in error texts), the title of its error rows, and its rules.
struct TQiraBranchWalk
{
    QString Name;
    QString ErrorTitle;
    // The file list must have been loaded once (the fetch and the check).
    bool NeedsFileTable = false;
    // The files are kept in the local repository: without one the walk does not start.
    bool NeedsRepository = false;
    // The error table is cleared and shown when the walk starts.
    bool ClearsErrors = false;
    // The file list is read again when the walk has ended normally.
    bool RefreshAtEnd = false;
    // A question asked once before the walk; blank: none.
    QString ConfirmCaption;
    QString ConfirmText;

    // A walk over the local repository, on a list that has been loaded once.
    static TQiraBranchWalk InRepository(const QString &name, const QString &title)
    {
        TQiraBranchWalk walk;
        walk.Name = name;
        walk.ErrorTitle = title;
        walk.NeedsFileTable = true;
        walk.NeedsRepository = true;
        return walk;
    }
};
