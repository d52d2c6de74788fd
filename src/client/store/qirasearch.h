#pragma once

#include <QList>
#include <QString>

class TdmQiraClientDatas;

// One thing a search found: a file, or a branch (FileID empty).
struct TQiraFound
{
    QString FileID;
    // The file's name with its extension, or the branch's name.
    QString Name;
    // The branch that holds the file, or the branch itself.
    QString TreeID;
    // That branch as the tree shows it: the names from the top, joined by " / ".
    QString BranchPath;
};

// The search by name over the whole store, or over one branch and its sub-branches.
// Files come from the file list itself, so the server's "contains" term, its index and
// its rights decide what is found; each one's branch is then named by SearchTree.
// Branches come from SearchTree. The window only shows Found and passes the choice on.
class TQiraSearch
{
public:
    enum class TKind { Files, Branches };
    static constexpr int MaxFound = 200;

    // ScopeTreeID limits a file search to that branch and below; ScopePath names it.
    TQiraSearch(TdmQiraClientDatas &data, TKind kind, const QString &scopeTreeID = {}, const QString &scopePath = {});

    TKind Kind() const { return m_kind; }
    QString ScopeTreeID() const { return m_scopeTreeID; }
    QString ScopePath() const { return m_scopePath; }

    // Runs the search for Text. A blank text, or a failure of the server, is said in
    // an error box and leaves the last results as they were; false then.
    bool Search(const QString &Text);
    // The results of the last search that succeeded, files by name, branches by path.
    const QList<TQiraFound> &Found() const { return m_found; }
    // More matched than MaxFound; the first MaxFound are in Found.
    bool Truncated() const { return m_truncated; }
    // "Найдено: 3", or what to do when there were too many.
    QString Summary() const;

    // Failures of the remote calls reach the caller.
    QList<TQiraFound> FindFiles(const QString &Text, bool &truncated);
    QList<TQiraFound> FindBranches(const QString &Text, const QStringList &TreeIDs, bool &truncated);

private:
    TdmQiraClientDatas &m_data;
    TKind m_kind;
    QString m_scopeTreeID;
    QString m_scopePath;
    QList<TQiraFound> m_found;
    bool m_truncated = false;
};
