#pragma once

#include <QString>
#include <QStringList>

class TZxCallContext;
class TZxDispatcher;

// The update centre: the remote class TdmZxUpdateServerClasses over a folder of
// releases, DIR/<product code>/<system code>/<product type>-<version>.zip, each with its
// detached signature <name>.zip.sig beside it. It reads only that folder, and a
// connection needs no sign-in to call it.
class TQiraUpdateCentre
{
public:
    // Raises EZxError when the folder does not exist.
    explicit TQiraUpdateCentre(const QString &dir);

    // Registers the class and opens it to connections without sign-in.
    void Register(TZxDispatcher &dispatcher);

    // The newest version of a product over all its systems; empty when there is none.
    QString newestVersion(const QString &productCode) const;
    // The archive's path for that type, code, system and version. Raises
    // EQiraRequestError for a name that is not a plain word, or a release that is missing.
    QString archivePath(const QString &productType, const QString &productCode, const QString &osCode,
                        const QString &version) const;

    static const QString ClassName;

private:
    QString m_dir;
};
