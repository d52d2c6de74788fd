#pragma once

#include <QDebug>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <csignal>

// One run of the qira-server program, as an operator starts it; stdout and stderr are
// collected as they come. A test that includes this defines QIRA_SERVER_PROGRAM, the
// program's path.
class ServerRun
{
public:
    explicit ServerRun(const QStringList &arguments, const QByteArray &input = {})
    {
        m_process.start(QStringLiteral(QIRA_SERVER_PROGRAM), arguments);
        m_process.waitForStarted(10000);
        if (!input.isNull()) {
            m_process.write(input);
            m_process.closeWriteChannel();
        }
    }

    ~ServerRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // Waits for the line that names the ports; the TCP port, or 0 when the program
    // ended instead.
    quint16 waitForPort()
    {
        static const QRegularExpression serving(QStringLiteral("serving .*: tcp [0-9.]+:(\\d+)"));
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            const QRegularExpressionMatch match = serving.match(output());
            if (match.hasMatch())
                return quint16(match.captured(1).toUInt());
            if (m_process.state() == QProcess::NotRunning)
                return 0;
            m_process.waitForReadyRead(200);
        }
        return 0;
    }

    // The HTTP port the serving line names; 0 before it or with HTTP off.
    quint16 httpPort()
    {
        static const QRegularExpression serving(QStringLiteral("serving .*, http [0-9.]+:(\\d+)"));
        const QRegularExpressionMatch match = serving.match(output());
        return match.hasMatch() ? quint16(match.captured(1).toUInt()) : 0;
    }

    QString output()
    {
        m_out += m_process.readAllStandardOutput();
        m_err += m_process.readAllStandardError();
        return QString::fromUtf8(m_out);
    }
    QString errors()
    {
        output();
        return QString::fromUtf8(m_err);
    }

    // The exit code, or -1 when the program did not end normally in time.
    int finish(int signal = 0)
    {
        if (signal)
            ::kill(pid_t(m_process.processId()), signal);
        if (!m_process.waitForFinished(30000) || m_process.exitStatus() != QProcess::NormalExit) {
            // What the program said last tells why it ended this way.
            qWarning().noquote() << "qira-server did not end normally:" << m_process.errorString() << '\n'
                                 << output().right(2000) << '\n' << errors().right(2000);
            return -1;
        }
        output();
        return m_process.exitCode();
    }

private:
    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
};
