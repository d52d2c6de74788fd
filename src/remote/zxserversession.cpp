/*
 * Session state with times read from a steady clock, so idle time is not moved by changes to the
 * wall clock. States are kept one per type in a map that owns them through unique_ptr, and Touch
 * and IdleMs work on an atomic timestamp.
 */
#include "zxserversession.h"

#include <chrono>

namespace {
qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

TZxServerSession::TZxServerSession(QString token, QString userName, TZxSessionInfo info,
                                   QString transport, bool signedIn)
    : m_token(std::move(token)), m_userName(std::move(userName)),
      m_transport(std::move(transport)), m_signedIn(signedIn), m_info(std::move(info)), m_lastUse(nowMs())
{
}

TZxConnectionState *TZxServerSession::FindState(std::type_index type) const
{
    const auto it = m_states.find(type);
    return it == m_states.end() ? nullptr : it->second.get();
}

TZxConnectionState &TZxServerSession::PutState(std::type_index type,
                                               std::unique_ptr<TZxConnectionState> state)
{
    // operator[] makes an empty slot for a type not seen before, so PutState both inserts and
    // replaces; a replaced state is destroyed here, and the caller gets a reference to the one now
    // stored.
    auto &slot = m_states[type];
    slot = std::move(state);
    return *slot;
}

void TZxServerSession::DropState(std::type_index type) { m_states.erase(type); }

void TZxServerSession::Touch() { m_lastUse.store(nowMs()); }

// The time in milliseconds since the last Touch or since construction.
qint64 TZxServerSession::IdleMs() const { return nowMs() - m_lastUse.load(); }
