/*
 * Runs the document server from the command line: it checks the options, opens the store in SQLite
 * or PostgreSQL, then either creates a first administrator and exits, or optionally fills a demo,
 * starts the host on its ports and serves until SIGINT or SIGTERM ends the event loop. The signal
 * handler only writes a byte into a socket pair whose read end a QSocketNotifier watches, so the
 * quit itself happens on the main thread. Each call log line is timestamped and printed under one
 * mutex. Shutdown stops the host, destroys it before the store and leaves through _Exit.
 */
#include "qirademofiller.h"
#include "qiraserverhost.h"
#include "qiraservermethods.h"
#include "qirasqlstore.h"
#include "zxbase.h"
#include "zxerror.h"
#include "zxtls.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QHostAddress>
#include <QMutex>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The handler writes to [1] and the notifier reads [0]; both stay -1 until quitOnSignals makes the
// pair.
int s_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    // Runs in signal context, so it does nothing but one write(2), which may be called there; the
    // byte's value does not matter, only that the read end becomes readable.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(s_signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM end the event loop, so that the server closes its connections
// and waits for running calls before the store is closed.
void quitOnSignals(QCoreApplication &app)
{
    // When the pair cannot be made no handler is installed, so the signals keep their default
    // action and end the process at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_signalPipe) != 0)
        return;
    // Parented to the application, so the notifier lives as long as the event loop it feeds.
    auto *notifier = new QSocketNotifier(s_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char byte = 0;
        // Draining the byte keeps the notifier from firing again for the same signal; a second
        // quick signal only repeats a quit already under way.
        [[maybe_unused]] const ssize_t got = ::read(s_signalPipe[0], &byte, 1);
        app.quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets a blocking call cut short by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void say(const QString &text)
{
    // Flushed each time so lines reach a pipe or a service log as they happen rather than when a
    // buffer fills.
    std::fputs(qPrintable(text + u'\n'), stdout);
    std::fflush(stdout);
}

// Every option and store error ends here with exit status 1; std::exit does not unwind, so objects
// built in main so far are not destroyed.
[[noreturn]] void fail(const QString &text)
{
    std::fputs(qPrintable(QStringLiteral("qira-server: ") + text + u'\n'), stderr);
    std::exit(1);
}

int portOption(const QCommandLineParser &parser, const QString &name)
{
    bool ok = false;
    // Fails both text that is not an integer and values outside 0..65535: "70000" parses but fails
    // the range, "21x" fails the parse. Zero passes and gets its meaning from the caller.
    const int port = parser.value(name).toInt(&ok);
    if (!ok || port < 0 || port > 65535)
        fail(QStringLiteral("--%1 must be a port number from 0 to 65535, not \"%2\"").arg(name, parser.value(name)));
    return port;
}

// "rtree,rfile" and the like; "none" for no right at all.
void setDefaultRights(const QString &text, TQiraStoreOptions &options)
{
    // Every right is cleared first, so only the listed ones end up set; "none" and an empty list
    // both leave all six false.
    options.defaultRTree = options.defaultWTree = options.defaultAdmTree = false;
    options.defaultRFile = options.defaultWFile = options.defaultRMyFile = false;
    if (text.trimmed() == QStringLiteral("none"))
        return;
    // Empty pieces are skipped, so "rtree,,rfile" or a trailing comma is accepted; each piece is
    // trimmed and lower-cased, so " RFile" counts as rfile. An unknown name stops the program
    // rather than being ignored.
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        const QString flag = part.trimmed().toLower();
        if (flag == QStringLiteral("rtree"))
            options.defaultRTree = true;
        else if (flag == QStringLiteral("wtree"))
            options.defaultWTree = true;
        else if (flag == QStringLiteral("admtree"))
            options.defaultAdmTree = true;
        else if (flag == QStringLiteral("rfile"))
            options.defaultRFile = true;
        else if (flag == QStringLiteral("wfile"))
            options.defaultWFile = true;
        else if (flag == QStringLiteral("rmyfile"))
            options.defaultRMyFile = true;
        else
            fail(QStringLiteral("--default-rights: unknown right \"%1\" (known: rtree, wtree, admtree, rfile, wfile, "
                                "rmyfile, or none)")
                     .arg(part.trimmed()));
    }
}

// One line of standard input; typed without echo when it comes from a terminal.
QString readPassword(const QString &prompt)
{
    // Only a terminal gets the prompt and the echo switch; from a pipe the line is read as it
    // comes, which lets a script give the password on standard input.
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    termios saved = {};
    if (terminal) {
        std::fputs(qPrintable(prompt), stderr);
        std::fflush(stderr);
        ::tcgetattr(STDIN_FILENO, &saved);
        // Echo is cleared on a copy, and the saved settings are put back after the line is read so
        // the terminal is not left silent.
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        // The user's Enter was not echoed, so a newline is written to keep the next output on a
        // line of its own.
        std::fputs("\n", stderr);
    }
    // At end of input getline leaves the string empty, which the caller refuses.
    return QString::fromStdString(line);
}

int initAdministrator(TQiraSqlStore &store, const QString &login)
{
    const QString password = readPassword(QStringLiteral("Password for %1: ").arg(login));
    // A password of only spaces counts as empty too; the trim is used for this test only, and the
    // digest below is taken of the text exactly as read.
    if (ZxTrim(password).isEmpty())
        fail(QStringLiteral("--init-admin: the password is empty (give it on standard input)"));
    // The second entry is asked for only at a terminal, where a typing slip cannot be seen; piped
    // input gives the password once.
    if (::isatty(STDIN_FILENO) == 1 && readPassword(QStringLiteral("Repeat it: ")) != password)
        fail(QStringLiteral("--init-admin: the two passwords differ"));
    // The same digest a client sends: the password is never stored or sent as typed.
    if (!store.bootstrapAdministrator(login, TextMD5(password)))
        fail(QStringLiteral("--init-admin: a user \"%1\" exists already").arg(ZxTrim(login)));
    say(QStringLiteral("Administrator \"%1\" created in %2.").arg(ZxTrim(login), store.dataDir()));
    // main returns this value directly, so with --init-admin the ports are never opened.
    return 0;
}

void fillDemo(TQiraSqlStore &store)
{
    const QList<TQiraDemoFiller::Account> accounts = TQiraDemoFiller::fill(store);
    // An empty list is how fill reports that it wrote nothing, which the message below puts down
    // to existing users.
    if (accounts.isEmpty()) {
        say(QStringLiteral("--demo: the store already has users; the demonstration fills only a new store."));
        return;
    }
    say(QStringLiteral("Demonstration store filled. These accounts are for the DEMO ONLY:"));
    for (const TQiraDemoFiller::Account &account : accounts)
        say(QStringLiteral("  login %1  password %2  role %3").arg(account.login, account.password, account.role));
    say(QStringLiteral("Never keep real documents in a demo store, or change both passwords first."));
}

} // namespace

int main(int argc, char **argv)
{
    // QImage text needs fonts and fonts need a QGuiApplication; the server has no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qira-server"));
    QCoreApplication::setApplicationVersion(TQiraServerMethods::Version());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The Qira document server.\n\n"
        "Start it by hand with a folder for its store:\n"
        "  qira-server --data DIR --init-admin LOGIN   (once: the first administrator)\n"
        "  qira-server --data DIR --port 2110\n\n"
        "Installed from its package it runs as the service qira-server, as the user qira, with\n"
        "its store in /var/lib/qira and its settings in /etc/default/qira-server:\n"
        "  runuser -u qira -- qira-server --data /var/lib/qira --init-admin LOGIN\n"
        "  systemctl start qira-server"));
    parser.addHelpOption();
    parser.addVersionOption();
    // Entries with a fourth value carry a default, so value() returns it even when the option is
    // absent and isSet tells whether it was given: port, http-port, listen, session-timeout and
    // default-rights have one, the others are tested with isSet.
    parser.addOptions({
        {QStringLiteral("data"), QStringLiteral("The store's data folder (created when missing)."), QStringLiteral("DIR")},
        {QStringLiteral("pg"),
         QStringLiteral("Keep the database in PostgreSQL instead of SQLite: a libpq connection string such as "
                        "\"host=/run/postgresql dbname=qira\". The content stays in --data."),
         QStringLiteral("CONNINFO")},
        {QStringLiteral("pg-schema"), QStringLiteral("The PostgreSQL schema of the store's tables (the default search path)."),
         QStringLiteral("SCHEMA")},
        {QStringLiteral("port"), QStringLiteral("TCP port (211; 0 takes any free port)."), QStringLiteral("PORT"),
         QStringLiteral("211")},
        {QStringLiteral("http-port"), QStringLiteral("HTTP port (8211; 0 switches HTTP off)."), QStringLiteral("PORT"),
         QStringLiteral("8211")},
        {QStringLiteral("listen"), QStringLiteral("Address to listen on (127.0.0.1; 0.0.0.0 for every interface)."),
         QStringLiteral("ADDRESS"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("session-timeout"),
         QStringLiteral("Seconds an idle HTTP session lives before the client must sign in again (1800)."),
         QStringLiteral("SECONDS"), QStringLiteral("1800")},
        {QStringLiteral("tls-cert"),
         QStringLiteral("Serve TLS (HTTPS) on the HTTP port with this PEM certificate (followed by its chain); "
                        "plain HTTP is then refused there. Needs --tls-key."),
         QStringLiteral("FILE")},
        {QStringLiteral("tls-key"), QStringLiteral("The PEM private key of --tls-cert, without a passphrase."),
         QStringLiteral("FILE")},
        {QStringLiteral("demo"), QStringLiteral("Fill a new store with the demonstration and print its demo accounts.")},
        {QStringLiteral("init-admin"),
         QStringLiteral("Create an administrator with this login, the password read from standard input, and exit."),
         QStringLiteral("LOGIN")},
        {QStringLiteral("update-dir"),
         QStringLiteral("Also serve the update centre (TdmZxUpdateServerClasses) on the same ports, with the signed "
                        "releases of this folder: DIR/<product>/<system>/<type>-<version>.zip and .zip.sig."),
         QStringLiteral("DIR")},
        {QStringLiteral("default-rights"),
         QStringLiteral("Rights on branches without grants: a comma list of rtree, wtree, admtree, rfile, wfile, "
                        "rmyfile, or none (rtree,rfile)."),
         QStringLiteral("RIGHTS"), QStringLiteral("rtree,rfile")},
    });
    // Handles --help and --version itself and stops on an unknown option, before any check below
    // runs.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty())
        fail(QStringLiteral("unexpected argument \"%1\" (see --help)").arg(parser.positionalArguments().first()));
    // The folder is required even with --pg, because the content stays there.
    if (!parser.isSet(QStringLiteral("data")))
        fail(QStringLiteral("--data DIR is required: the folder that holds the store (see --help)"));
    if (parser.isSet(QStringLiteral("pg-schema")) && !parser.isSet(QStringLiteral("pg")))
        fail(QStringLiteral("--pg-schema needs --pg"));
    // Blank text counts as empty, so "--pg ' '" is refused here rather than at the connection.
    if (parser.isSet(QStringLiteral("pg")) && parser.value(QStringLiteral("pg")).trimmed().isEmpty())
        fail(QStringLiteral("--pg: the connection string is empty"));
    if (parser.isSet(QStringLiteral("demo")) && parser.isSet(QStringLiteral("init-admin")))
        fail(QStringLiteral("--demo and --init-admin do not go together"));

    TZxServerOptions serverOptions;
    // setAddress takes only a literal IPv4 or IPv6 address, not a host name.
    if (!serverOptions.Address.setAddress(parser.value(QStringLiteral("listen"))))
        fail(QStringLiteral("--listen: \"%1\" is not an IP address").arg(parser.value(QStringLiteral("listen"))));
    serverOptions.TcpPort = portOption(parser, QStringLiteral("port"));
    const int httpPort = portOption(parser, QStringLiteral("http-port"));
    // The host takes -1 for HTTP off, so the option's 0 is mapped to it; the TCP port keeps 0,
    // which the help text gives as any free port.
    serverOptions.HttpPort = httpPort == 0 ? -1 : httpPort;
    bool timeoutOk = false;
    const int sessionTimeout = parser.value(QStringLiteral("session-timeout")).toInt(&timeoutOk);
    if (!timeoutOk || sessionTimeout < 1)
        fail(QStringLiteral("--session-timeout must be a whole number of seconds above 0, not \"%1\"")
                 .arg(parser.value(QStringLiteral("session-timeout"))));
    // Widened before multiplying so a large count of seconds cannot overflow int; 1800 gives
    // 1800000 ms.
    serverOptions.SessionIdleTimeoutMs = qint64(sessionTimeout) * 1000;
    // Either option alone turns TLS on, so that the check below names the missing partner instead
    // of serving plain HTTP.
    const bool tls = parser.isSet(QStringLiteral("tls-cert")) || parser.isSet(QStringLiteral("tls-key"));
    if (tls) {
        if (!parser.isSet(QStringLiteral("tls-cert")) || !parser.isSet(QStringLiteral("tls-key")))
            fail(QStringLiteral("--tls-cert and --tls-key go together"));
        // Tested against the mapped -1, that is after --http-port 0.
        if (serverOptions.HttpPort < 0)
            fail(QStringLiteral("--tls-cert needs the HTTP port, which --http-port 0 switches off"));
        // Certificate and key are loaded now, so a bad file stops the program before the store is
        // opened.
        try {
            serverOptions.HttpTls =
                ZxServerTls(parser.value(QStringLiteral("tls-cert")), parser.value(QStringLiteral("tls-key")));
        } catch (const EZxError &error) {
            fail(QStringLiteral("TLS: ") + error.message());
        }
    }

    TQiraStoreOptions storeOptions;
    // An unknown right ends the program here, before the store is touched.
    setDefaultRights(parser.value(QStringLiteral("default-rights")), storeOptions);

    // The host gets the store by reference, so the store must outlive it; the resets at the end
    // keep that order.
    std::unique_ptr<TQiraSqlStore> store;
    try {
        if (parser.isSet(QStringLiteral("pg")))
            store = TQiraSqlStore::openPostgres(parser.value(QStringLiteral("pg")), parser.value(QStringLiteral("data")),
                                                storeOptions, parser.value(QStringLiteral("pg-schema")));
        else
            store = TQiraSqlStore::openSqlite(parser.value(QStringLiteral("data")), storeOptions);
        // Returns before the demo, the empty-store hint and the ports.
        if (parser.isSet(QStringLiteral("init-admin")))
            return initAdministrator(*store, parser.value(QStringLiteral("init-admin")));
        if (parser.isSet(QStringLiteral("demo")))
            fillDemo(*store);
        else if (store->isEmpty())
            say(QStringLiteral("The store has no users, so nobody can sign in: create the first administrator with "
                               "--init-admin LOGIN."));
    } catch (const EZxError &error) {
        // Covers opening the store, creating the administrator and filling the demo; the error's
        // class name comes first in the message.
        fail(QStringLiteral("%1: %2").arg(error.className(), error.message()));
    }

    // Before the ports open: a signal that comes as soon as they do must still end the
    // server in order rather than kill it.
    quitOnSignals(app);
    // The callback may run on the host's worker threads; the lock keeps their lines from
    // interleaving. It is declared before the host so it outlives every call of the callback.
    QMutex logLock;
    auto host = std::make_unique<TQiraServerHost>(*store, serverOptions, [&logLock](const TZxCallLog &log) {
        // The time is read before locking, so a line's stamp is when the call was logged, not when
        // the lock was won.
        const QString line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + u' ' + log.Line();
        QMutexLocker lock(&logLock);
        say(line);
    });
    if (parser.isSet(QStringLiteral("update-dir"))) {
        try {
            // Set up before Start, so the update centre's methods exist as soon as the ports open.
            host->ServeUpdateCentre(parser.value(QStringLiteral("update-dir")));
        } catch (const EZxError &error) {
            fail(QStringLiteral("--update-dir: ") + error.message());
        }
    }
    try {
        host->Start();
    } catch (const EZxError &error) {
        QString hint;
        // Only ports 1 to 1023 get the hint; 0 asks for any free port and needs no privilege.
        if (serverOptions.TcpPort > 0 && serverOptions.TcpPort < 1024)
            hint = QStringLiteral(" (ports below 1024 need root or CAP_NET_BIND_SERVICE; try --port 2110)");
        fail(error.message() + hint);
    }
    const QString address = serverOptions.Address.toString();
    if (parser.isSet(QStringLiteral("update-dir")))
        say(QStringLiteral("Update centre: releases from %1").arg(QDir(parser.value(QStringLiteral("update-dir"))).absolutePath()));
    // The ports are read back from the host, so with --port 0 the line shows the port actually
    // taken; an HttpPort() of 0 prints off.
    say(QStringLiteral("qira-server %1 serving %2: tcp %3:%4, %5 %6")
            .arg(TQiraServerMethods::Version(), store->dataDir(), address)
            .arg(host->TcpPort())
            .arg(tls ? QStringLiteral("https") : QStringLiteral("http"))
            .arg(host->HttpPort() ? QStringLiteral("%1:%2").arg(address).arg(host->HttpPort()) : QStringLiteral("off")));
    // Blocks until app.quit(), which the signal path above calls on SIGINT or SIGTERM.
    const int result = app.exec();
    say(QStringLiteral("Stopping: closing connections and waiting for running calls."));
    // Closes connections and waits for running calls, so nothing still uses the store when it is
    // reset below.
    host->Stop();
    // The host and its connections' state go before the store they were served from.
    host.reset();
    // Closed explicitly because _Exit below runs no destructors.
    store.reset();
    say(QStringLiteral("Stopped."));
    // Everything the server owns is closed. A worker thread may still be running its
    // own connection's cleanup after the pool has let it go; tearing the program down
    // under it was seen to crash the exit (PostgreSQL, under load), so the rest is left
    // to the operating system.
    std::fflush(nullptr);
    // _Exit skips atexit handlers and static destructors; the fflush just above is what gets
    // buffered output out.
    std::_Exit(result);
}
