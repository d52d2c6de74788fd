/*
 * Updates the program from an update centre reached through remote stored-procedure calls on
 * cnUpdateCli. CheckVersion drives the whole run: it compares the centre's newest version with the
 * running one and asks the user. It then gets the archive's name, size and signature, downloads
 * the archive in chunks into ProgramDir/tmp and checks its Ed25519 signature. Unpack extracts it
 * into a "new" folder beside it, and CopyAndRun writes a script that waits, copies that folder
 * over the program and starts it again. Launch and EndProgram are replaceable members set in the
 * constructor; the default EndProgram sets the file-wide s_restarting flag that Restarting
 * reports.
 */
#include "dmzxupdates.h"

#include "dmqiraclientdatas.h"
#include "qiraeventpump.h"
#include "qirarangedownload.h"
#include "zxbase.h"
#include "zxerror.h"
#include "zxinifile.h"
#include "zxmess.h"
#include "zxreleasesignature.h"
#include "zxroot.h"
#include "zxstoredproc.h"
#include "zxunzip.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringConverter>

#include <cmath>

namespace {

const QString UpdateClass = QStringLiteral("TdmZxUpdateServerClasses");
// Each range request asks for 1 MiB; CopyBuffer is the 1024-byte piece written at a time, so
// progress moves within a chunk.
constexpr qint64 Chunk = 1048576;
constexpr qint64 CopyBuffer = 1024;

// Set only by the default EndProgram, so after the event loop ends Restarting tells an update
// restart from a normal exit.
bool s_restarting = false;

// For example method("GetVersion") names "TdmZxUpdateServerClasses.GetVersion" on the centre.
QString method(const char *name) { return UpdateClass + u'.' + QString::fromLatin1(name); }

QString shellQuoted(const QString &text)
{
    // Single-quotes text for a POSIX shell; an inner quote closes the quoting, adds an escaped
    // quote and reopens, so it's becomes 'it'\''s'.
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

// The last part of a name the update centre gives, which alone becomes a local name.
QString localName(const QString &name)
{
    // Splits on both slash and backslash and keeps the last section, so "a/b\\c.zip" gives "c.zip"
    // and the name cannot climb out of tmp.
    const QString last = name.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    // A blank, "." or ".." name would point at the tmp folder or its parent, so it is refused
    // before any path is built.
    if (ZxTrim(last).isEmpty() || last == QStringLiteral(".") || last == QStringLiteral(".."))
        throw EConvertError(QCoreApplication::translate("TdmZxUpdates",
                                                        "Центр обновлений вернул недопустимое имя файла \"%1\"")
                                .arg(name));
    return last;
}

// A failed update step as the user reads it: the update's title line above the error text.
QString updateFailure(const EZxError &error, const QString &routine, const QString &phrase)
{
    // The "\r" breaks the line in the message boxes, putting the title above the error text.
    return QCoreApplication::translate("TdmZxUpdates", "Обновление программы\r%1")
        .arg(ZxErrorText(error, routine, phrase));
}

} // namespace

TZxUpdateCentre TZxUpdateCentre::BuildDefault()
{
    // Server and port come from build-time macros; the protocol is always HTTP.
    return {QStringLiteral(QIRA_UPDATE_SERVER), QStringLiteral(QIRA_UPDATE_PORT), QStringLiteral("HTTP")};
}

TZxUpdateCentre TZxUpdateCentre::FromSettings()
{
    TZxUpdateCentre centre = BuildDefault();
    // The entry is optional; when blank the built-in centre is used unchanged.
    const QString entry = ReadSettingsEntry(QStringLiteral("App"), QStringLiteral("UpdateCentre"));
    if (ZxTrim(entry).isEmpty())
        return centre;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(entry.toUtf8(), &error);
    const auto bad = [](const QString &why) {
        return EConvertError(
            QCoreApplication::translate("TZxUpdateCentre", "Параметр UpdateCentre раздела App файла настроек %1: %2")
                .arg(SettingsFilePath(), why));
    };
    // When parsing failed the parser's own message is shown; otherwise the text was valid JSON but
    // not an object, such as an array.
    if (!document.isObject())
        throw bad(error.error != QJsonParseError::NoError
                      ? error.errorString()
                      : QCoreApplication::translate("TZxUpdateCentre", "ожидается объект JSON"));
    const QJsonObject object = document.object();
    // A missing key keeps the default, while a key of any other type than text throws:
    // {"Server":"x"} keeps the default port, {"Port":8080} fails.
    const auto take = [&](const char *key, QString &field) {
        const QJsonValue value = object.value(QString::fromLatin1(key));
        if (value.isUndefined())
            return;
        if (!value.isString())
            throw bad(QCoreApplication::translate("TZxUpdateCentre", "значение \"%1\" должно быть текстом")
                          .arg(QString::fromLatin1(key)));
        field = value.toString();
    };
    take("Server", centre.Server);
    take("Port", centre.Port);
    take("Protocol", centre.Protocol);
    return centre;
}

TdmZxUpdates::TdmZxUpdates(TZxUpdateView *view, QObject *parent)
    : QObject(parent), ProgramDir(QCoreApplication::applicationDirPath()),
      ProgramFile(QCoreApplication::applicationFilePath()), ReleaseKey(ZxBuiltInReleaseKey()), m_view(view)
{
    setObjectName(QStringLiteral("dmZxUpdates"));
    // These defaults stand until replaced; CopyAndRun calls Launch before EndProgram.
    Launch = [](const QString &command) { RunCmd(command, false); };
    EndProgram = [] {
        // Set before quitting so that code running after the event loop can see it.
        s_restarting = true;
        QCoreApplication::quit();
    };
}

bool TdmZxUpdates::Restarting() { return s_restarting; }

qint64 TdmZxUpdates::CalcVerInt64(const QString &Version)
{
    double weight = 100000000;
    qint64 sum = 0;
    const QStringList pieces = SplitText(Version, QStringLiteral("."));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        sum += TextToInt64(pieces.at(i)) * qint64(weight);
        // After the fourth piece the weight is 0.0001, which nearbyint rounds to 0.
        weight = std::nearbyint(weight / (i == 0 ? 10 : i == 1 ? 1000 : 10000));
    }
    return sum;
}

qint32 TdmZxUpdates::ProgressScale(qint64 Pos, qint64 Max) { return TdmQiraClientDatas::ProgressScale(Pos, Max); }

QString TdmZxUpdates::GetVersion()
{
    TZxStoredProc sp(&cnUpdateCli, method("GetVersion"));
    // The centre is asked for the newest version of this program's own product code.
    sp.AddParam(QStringLiteral("ProdIdent"), TZxParamType::String).SetString(Tzxroot::Instance()->Ver->PoductCode);
    sp.ExecProc();
    return sp.ParamByName(ZxReturnValueName).AsString();
}

QString TdmZxUpdates::GetFileUpdate(const QString &ProductType, const QString &PoductCode, const QString &OSCode,
                                    const QString &VersionInp)
{
    TZxStoredProc sp(&cnUpdateCli, method("GetFileUpdate"));
    sp.AddParam(QStringLiteral("ProductType"), TZxParamType::String).SetString(ProductType);
    sp.AddParam(QStringLiteral("PoductCode"), TZxParamType::String).SetString(PoductCode);
    sp.AddParam(QStringLiteral("OSCode"), TZxParamType::String).SetString(OSCode);
    sp.AddParam(QStringLiteral("Version"), TZxParamType::String).SetString(VersionInp);
    sp.ExecProc();
    return sp.ParamByName(ZxReturnValueName).AsString();
}

// Failures are shown here and become an empty text, which CheckVersion takes as the signal to stop
// without a second message.
QString TdmZxUpdates::GetSizeFileServer()
{
    try {
        TZxStoredProc sp(&cnUpdateCli, method("GetFileSizeUpdate"));
        sp.ExecProc();
        return sp.ParamByName(ZxReturnValueName).AsString();
    } catch (const EZxError &error) {
        ErrorBox(ZxErrorText(error, QStringLiteral("GetSizeFileServer"), ZxPhrase::RemoteCall));
        return {};
    }
}

// Shows nothing itself; CheckVersion reports the empty result and stops.
QByteArray TdmZxUpdates::GetSignature()
{
    try {
        TZxStoredProc sp(&cnUpdateCli, method("GetFileSignatureUpdate"));
        sp.ExecProc();
        return sp.ParamByName(ZxReturnValueName).AsBytes();
    } catch (const EZxError &) {
        // An update centre that cannot give a signature is treated as giving none.
        return {};
    }
}

bool TdmZxUpdates::GetBigFile(const QString &FileNameInp, qint64 FileSize)
{
    TQiraEventPump pump;
    bool complete = false;
    // Both progress callbacks check m_view each time, so a download runs without a view too.
    const auto sended = [this](qint64 bytes) {
        if (m_view)
            m_view->SetProgressSended(tr("Передано: %1 Мб").arg(TdmQiraClientDatas::MegabyteText(bytes)));
    };
    const auto position = [this](qint32 value) {
        if (m_view)
            m_view->SetProgressPosition(value);
    };
    if (m_view)
        m_view->ShowProgress(true);
    {
        // The archive takes its name only once it has arrived whole and of the right size.
        QSaveFile file(FileNameInp);
        try {
            if (!file.open(QIODevice::WriteOnly))
                throw EInOutError(tr("Не удается создать файл \"%1\": %2").arg(FileNameInp, file.errorString()));
            if (m_view) {
                m_view->SetProgressFileName(FileNameInp);
                m_view->SetProgressTotalSize(tr("Общий размер: %1 Мб").arg(TdmQiraClientDatas::MegabyteText(FileSize)));
                m_view->SetProgressMax(TdmQiraClientDatas::ProgressMax);
            }
            position(0);
            pump.Now();
            TQiraRangeDownload download;
            download.Connection = &cnUpdateCli;
            download.Method = method("GetFileFromServer");
            download.Chunk = Chunk;
            download.Piece = CopyBuffer;
            // Chunk i starts at byte i * Chunk, so chunk 3 reports 3 MiB sent before its data
            // arrives.
            download.ChunkStarting = [&](qint64 i) {
                sended(i * Chunk);
                position(ProgressScale(i * Chunk, FileSize));
            };
            // from + written is the byte count received so far, which drives both the bar and the
            // text.
            download.PieceWritten = [&](qint64 from, qint64 written) {
                position(ProgressScale(from + written, FileSize));
                sended(from + written);
            };
            download.ChunkDone = sended;
            download.Run(file, FileNameInp, FileSize, pump);
            pump.Now();
            // Flushed first so that size() counts every byte written.
            file.flush();
            const qint64 actual = file.size();
            // The length is checked before commit, so a wrong-sized archive is never renamed into
            // place.
            if (actual != FileSize)
                ErrorBox(tr("Копирование файла\rФайл не совпадает по длине с первичным файлом!\rРазмер "
                            "файла-источника: %1\rРазмер полученного файла: %2")
                             .arg(QString::number(FileSize), QString::number(actual)));
            else if (!file.commit() || !QFileInfo::exists(FileNameInp))
                ErrorBox(tr("Копирование файла\rФайл не найден! \rИмя файла: %1").arg(FileNameInp));
            else
                complete = true;
        } catch (const EZxError &error) {
            ErrorBox(tr("Копирование файла%1")
                         .arg(ZxErrorText(error, QStringLiteral("GetBigFile"), ZxPhrase::RemoteRun)));
            return false;
        }
    }
    // Reached after the QSaveFile scope closes, that is after commit or discard.
    if (m_view)
        m_view->ShowProgress(false);
    return complete;
}

bool TdmZxUpdates::VerifySignature(const QString &fileName, const QString &version, const QByteArray &signature)
{
    const Tzxversion &own = *Tzxroot::Instance()->Ver;
    // The statement binds product type, code and OS of the running program to the offered version,
    // so a signature made for another release does not verify.
    const TZxReleaseId release{own.ProductType, own.PoductCode, Tzxroot::GetOSApp(), version};
    try {
        if (ZxVerifyEd25519(ReleaseKey, ZxReleaseStatement(release, fileName), signature))
            return true;
        ErrorBox(tr("Обновление программы\rПодпись архива обновления неверна: архив поврежден или подменен. "
                    "Обновление не установлено.\rИмя файла: %1")
                     .arg(fileName));
    } catch (const EZxError &error) {
        // An error while checking counts as a failed signature; the caller then removes the
        // archive.
        ErrorBox(updateFailure(error, QStringLiteral("CheckVersion"), ZxPhrase::LocalStep));
    }
    return false;
}

void TdmZxUpdates::CheckVersion()
{
    const Tzxversion &own = *Tzxroot::Instance()->Ver;
    const QString newest = ZxTrim(GetVersion());
    // Stops when the running version is the same or newer: own "2.4" against offered "2.3" returns
    // here.
    if (CalcVerInt64(own.Version) >= CalcVerInt64(newest))
        return;
    const QString offer =
        tr("Есть более новая версия программы: %1\rСейчас же установлена версия: %2\r\rОбновить версию ?")
            .arg(newest, own.Version);
    if (OkCancelBox(tr("Есть новая версия!"), offer) != IdOk)
        return;
    // The centre's file name; localName reduces it to a safe local name further on.
    const QString name = GetFileUpdate(own.ProductType, own.PoductCode, Tzxroot::GetOSApp(), newest);
    const QString sizeText = GetSizeFileServer();
    // The size query has told its failure already.
    if (sizeText.isEmpty())
        return;
    const qint64 size = TextToInt64(sizeText);
    // An archive is never larger than what it may unpack to; a bigger size would only fill the disk.
    const qint64 largest = TZxUnzipLimits().MaxTotalSize;
    if (size > largest) {
        ErrorBox(tr("Обновление программы\rРазмер файла обновления (%1 байт) больше допустимого (%2 байт). "
                    "Обновление не установлено.\rИмя файла: %3")
                     .arg(QString::number(size), QString::number(largest), name));
        return;
    }
    // The archive lands in ProgramDir/tmp under the last part of the centre's name.
    const QString fileName = QDir(ProgramDir).filePath(QStringLiteral("tmp/") + localName(name));
    // Without a signature nothing is worth downloading.
    const QByteArray signature = GetSignature();
    if (signature.isEmpty()) {
        ErrorBox(tr("Обновление программы\rЦентр обновлений не дал подписи архива обновления. Обновление не "
                    "установлено.\rИмя файла: %1")
                     .arg(name));
        return;
    }
    // Unlike the other steps, a folder that cannot be created throws instead of showing a box.
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        throw EInOutError(tr("Не удается создать папку \"%1\"").arg(QFileInfo(fileName).absolutePath()));
    if (!GetBigFile(fileName, size))
        return;
    if (!VerifySignature(fileName, newest, signature)) {
        // A badly signed archive is removed so that nothing later unpacks it.
        QFile::remove(fileName);
        return;
    }
    if (QFileInfo::exists(fileName))
        Unpack(fileName);
}

void TdmZxUpdates::Unpack(const QString &FileName)
{
    // A non-ZIP download is reported and left in place, and no script is written.
    if (!ZxIsZipArchive(FileName)) {
        ErrorBox(tr("Обновление программы\rФайл обновления не является архивом ZIP и не распакован.\rИмя файла: %1")
                     .arg(FileName));
        return;
    }
    // "new" sits beside the archive, that is ProgramDir/tmp/new.
    const QString newDir = QFileInfo(FileName).absoluteDir().filePath(QStringLiteral("new"));
    try {
        // Extraction errors are shown and stop the update before anything is copied or restarted.
        ZxUnzipSafely(FileName, newDir);
    } catch (const EZxError &error) {
        ErrorBox(updateFailure(error, QStringLiteral("Unpack"), ZxPhrase::LocalStep));
        return;
    }
    CopyAndRun(newDir);
}

QString TdmZxUpdates::ScriptName(bool windows) { return windows ? QStringLiteral("update.bat") : QStringLiteral("update.sh"); }

QStringList TdmZxUpdates::ScriptLines(const QString &DirFrom, const QString &programDir, const QString &programFile,
                                      bool windows)
{
    // cleanPath turns separators into "/" and drops a trailing one, so the quoted Windows target
    // cannot end in a backslash.
    const QString from = QDir::cleanPath(DirFrom);
    const QString to = QDir::cleanPath(programDir);
    if (windows) {
        // Quoted, unlike a bare folder, so that a program under "Program Files" updates too;
        // the target without its last backslash, which would escape the closing quote.
        const auto quoted = [](const QString &path) { return u'"' + QString(path).replace(u'/', u'\\') + u'"'; };
        // For example: xcopy /E /y "C:\P\tmp\new\*.*" "C:\P"; the six-second wait gives the
        // running program time to exit before its files are overwritten.
        return {QStringLiteral("echo on"), QStringLiteral("echo 'After 6 seconds, the program will be updated'"),
                QStringLiteral("timeout 6"),
                QStringLiteral("xcopy /E /y ") + quoted(from + QStringLiteral("/*.*")) + u' ' + quoted(to),
                quoted(programFile)};
    }
    // "from/." makes cp copy the folder's contents rather than the folder, and exec replaces the
    // shell with the updated program.
    return {QStringLiteral("#!/bin/sh"),
            QStringLiteral("set -x"),
            QStringLiteral("echo 'After 6 seconds, the program will be updated'"),
            QStringLiteral("sleep 6"),
            QStringLiteral("cp -R -f ") + shellQuoted(from + QStringLiteral("/.")) + u' ' + shellQuoted(to + u'/'),
            QStringLiteral("exec ") + shellQuoted(programFile)};
}

void TdmZxUpdates::CopyAndRun(const QString &DirFrom)
{
#ifdef Q_OS_WIN
    constexpr bool windows = true;
#else
    constexpr bool windows = false;
#endif
    const QString script = QDir(ProgramDir).filePath(ScriptName(windows));
    const QStringList lines = ScriptLines(DirFrom, ProgramDir, ProgramFile, windows);
    QSaveFile file(script);
    const QString eol = windows ? QStringLiteral("\r\n") : QStringLiteral("\n");
    // The Windows script is written in the local 8-bit encoding, the Unix one in UTF-8, each
    // ending in its own line break.
    const QByteArray text = windows ? (lines.join(eol) + eol).toLocal8Bit() : (lines.join(eol) + eol).toUtf8();
    // The script replaces any earlier one only when it was written whole and committed.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        // The failure is built as an EInOutError only to format the message like the other steps;
        // it is never thrown.
        const EInOutError failure(tr("Не удается записать \"%1\": %2").arg(script, file.errorString()));
        ErrorBox(updateFailure(failure, QStringLiteral("CopyAndRun"), ZxPhrase::FileSave));
        return;
    }
    // Execute permission for the owner lets the quoted script path be run directly.
    if (!windows)
        QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner | QFile::ExeUser);
    Launch(windows ? QDir::toNativeSeparators(script) : shellQuoted(script));
    // Quitting follows the launch; the script's wait covers the time the program needs to close.
    EndProgram();
}
