#pragma once

#include "zxconnection.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// Where the update centre is: the build's default, which the settings file may
// override in the section "App" under the key "UpdateCentre".
struct TZxUpdateCentre
{
    QString Server;
    QString Port;
    QString Protocol;

    // Raises EConvertError when the settings entry is not a JSON object of texts.
    static TZxUpdateCentre FromSettings();
    static TZxUpdateCentre BuildDefault();
};

// The progress panel a download reports to; the update frame implements it.
class TZxUpdateView
{
public:
    virtual ~TZxUpdateView() = default;
    virtual void ShowProgress(bool visible) = 0;
    virtual void SetProgressFileName(const QString &text) = 0;
    virtual void SetProgressTotalSize(const QString &text) = 0;
    virtual void SetProgressSended(const QString &text) = 0;
    virtual void SetProgressMax(qint32 max) = 0;
    virtual void SetProgressPosition(qint32 position) = 0;
};

// The update check: asks the update centre for a newer version of the program and, when
// the user agrees, downloads its archive in chunks into "tmp" beside the program, checks
// the archive's signature, unpacks it into "tmp/new" and restarts into it through a
// script that copies the new files over the program's folder.
class TdmZxUpdates : public QObject
{
    Q_OBJECT

public:
    // The view is not owned; nullptr runs without a progress display.
    explicit TdmZxUpdates(TZxUpdateView *view, QObject *parent = nullptr);

    TZxConnection cnUpdateCli;

    // Raises EZxError for an unreachable update centre, a failed call or a version text
    // that is not made of whole numbers; reports every other failure itself.
    void CheckVersion();
    QString GetVersion();
    QString GetFileUpdate(const QString &ProductType, const QString &PoductCode, const QString &OSCode,
                          const QString &VersionInp);
    // Empty after a reported error.
    QString GetSizeFileServer();
    // True when the whole file arrived; a partial one is not left at the path.
    bool GetBigFile(const QString &FileNameInp, qint64 FileSize);
    void Unpack(const QString &FileName);
    void CopyAndRun(const QString &DirFrom);

    static qint64 CalcVerInt64(const QString &Version);
    static qint32 ProgressScale(qint64 Pos, qint64 Max);

    // The restart script for Windows (update.bat) or a POSIX shell (update.sh); the
    // folders and the program are absolute paths.
    static QString ScriptName(bool windows);
    static QStringList ScriptLines(const QString &DirFrom, const QString &programDir, const QString &programFile,
                                   bool windows);

    // True once an accepted update has asked the program to end.
    static bool Restarting();

    // The program's folder and file; the running executable's unless a test sets them.
    QString ProgramDir;
    QString ProgramFile;
    // The public key release signatures are checked against (PEM); the built-in one.
    QByteArray ReleaseKey;
    // Starts the restart script (RunCmd) and ends the program; tests replace them.
    std::function<void(const QString &command)> Launch;
    std::function<void()> EndProgram;

private:
    QByteArray GetSignature();
    bool VerifySignature(const QString &fileName, const QString &version, const QByteArray &signature);

    TZxUpdateView *m_view;
};
