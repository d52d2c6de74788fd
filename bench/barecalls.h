#pragma once

#include "qirainfo.h"
#include "qiraserverclass.h"
#include "zxbase.h"
#include "zxconnection.h"
#include "zxstoredproc.h"

#include <functional>
#include <memory>

// Remote calls made by hand on a plain connection, for the bare loops that benchmarks
// set beside the client's own operations.
class TBareCalls
{
public:
    explicit TBareCalls(const QStringList &params, const QString &login = QStringLiteral("admin"),
                        const QString &password = QStringLiteral("admin"))
    {
        m_connection.Params() = params;
        m_connection.Open();
        call(QStringLiteral("Hello"), [&](TZxStoredProc &sp) {
            TZxSessionInfo session;
            session.Login = login;
            session.PasswdMd5 = TextMD5(password);
            sp.AddParam(QStringLiteral("ConnectInfo"), TZxParamType::String, TZxParamDir::InputOutput)
                .SetString(GetZxSessionInfo(session));
        });
    }

    // Runs the method with the inputs the function adds; the call with its results.
    TZxStoredProc &call(const QString &method, const std::function<void(TZxStoredProc &)> &inputs)
    {
        m_sp = std::make_unique<TZxStoredProc>(&m_connection, QiraMethod(method));
        inputs(*m_sp);
        m_sp->ExecProc();
        return *m_sp;
    }
    // The text result of a method with one text input.
    QString text(const QString &method, const QString &name, const QString &value)
    {
        return call(method, [&](TZxStoredProc &sp) { sp.AddParam(name, TZxParamType::String).SetString(value); })
            .ParamByName(ZxReturnValueName)
            .AsString();
    }
    QDateTime now() { return call(QStringLiteral("GetNow"), [](TZxStoredProc &) {}).ParamByName(ZxReturnValueName).AsDateTime(); }
    // NewChange, one chunk marked "Start", EndChange: a small file's new version.
    void storeVersion(const QString &fileId, const QByteArray &bytes, const QString &md5)
    {
        const QString change = GetQiraHistoryJson(UploadHistoryInfo(fileId, md5, bytes.size()));
        const auto bracket = [&](const QString &method) {
            call(method, [&](TZxStoredProc &sp) { sp.AddParam(QStringLiteral("FileHistInfo"), TZxParamType::String).SetString(change); });
        };
        bracket(QStringLiteral("NewChange"));
        call(QStringLiteral("PutBigFileToServer"), [&](TZxStoredProc &sp) {
            sp.AddParam(QStringLiteral("FileID"), TZxParamType::String).SetString(fileId);
            sp.AddParam(QStringLiteral("Stream"), TZxParamType::Blob, TZxParamDir::InputOutput).SetBytes(bytes);
            sp.AddParam(QStringLiteral("FileSize"), TZxParamType::String).SetString(QString::number(bytes.size()));
            sp.AddParam(QStringLiteral("Status"), TZxParamType::String).SetString(QStringLiteral("Start"));
        });
        bracket(QStringLiteral("EndChange"));
    }

private:
    TZxConnection m_connection;
    std::unique_ptr<TZxStoredProc> m_sp;
};
