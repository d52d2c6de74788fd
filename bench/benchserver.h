#pragma once

#include "qirainfo.h"
#include "qiraserverhost.h"
#include "qirasqlstore.h"
#include "zxbase.h"

#include <memory>

// A store in a folder with the administrator admin/admin and one top-level branch,
// served over TCP on a loopback port, for the benchmarks that drive the client.
class TBenchServer
{
public:
    TBenchServer(const QString &folder, const QString &branchName)
    {
        TQiraStoreOptions options;
        options.passwordIterations = 10;
        store = TQiraSqlStore::openSqlite(folder, options);
        store->bootstrapAdministrator(QStringLiteral("admin"), TextMD5(QStringLiteral("admin")));
        admin = store->signIn(QStringLiteral("admin"), TextMD5(QStringLiteral("admin")));
        branch = NewID();
        store->insertBranch(admin, branch, QString(), branchName);
    }
    ~TBenchServer()
    {
        if (host)
            host->Stop();
    }

    void Start()
    {
        TZxServerOptions options;
        options.Address = QHostAddress::LocalHost;
        options.TcpPort = 0;
        options.HttpPort = -1;
        host = std::make_unique<TQiraServerHost>(*store, options);
        host->Start();
    }

    // The administrator's connection settings for the running server.
    TConnectDs Connect(const QString &repository = {}) const
    {
        TConnectDs connect;
        connect.Server = QStringLiteral("127.0.0.1");
        connect.Port = host->TcpPort();
        connect.Protocol = QStringLiteral("TCP");
        connect.User = QStringLiteral("admin");
        connect.Password = QStringLiteral("admin");
        connect.DirProj = repository;
        return connect;
    }

    std::unique_ptr<TQiraSqlStore> store;
    TQiraSession admin;
    QString branch;
    std::unique_ptr<TQiraServerHost> host;
};
