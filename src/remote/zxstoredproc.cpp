/*
 * Keeps a remote procedure's name and its parameters and passes both to the connection's Execute,
 * after checking that a connection and a name are set.
 */
#include "zxstoredproc.h"

#include "zxconnection.h"
#include "zxremoteerror.h"

#include <QCoreApplication>

TZxStoredProc::TZxStoredProc(TZxConnection *connection, const QString &storedProcName)
    : m_connection(connection), m_name(storedProcName)
{
}

void TZxStoredProc::SetStoredProcName(const QString &name)
{
    // Parameters belong to one procedure, so a different name clears them; setting the same name
    // again keeps them.
    if (name != m_name)
        m_params.Clear();
    m_name = name;
}

void TZxStoredProc::ExecProc()
{
    if (!m_connection)
        throw ERemoteConnectionError(
            QCoreApplication::translate("TZxStoredProc", "Удаленная процедура \"%1\" не связана с соединением")
                .arg(m_name));
    if (m_name.isEmpty())
        throw ERemoteProtocolError(QCoreApplication::translate("TZxStoredProc", "Не задано имя удаленной процедуры"));
    m_connection->Execute(m_name, m_params);
}
