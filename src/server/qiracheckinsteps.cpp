/*
 * A process-wide hook that can make named check-in steps fail. check raises a store error naming
 * the step when the hook says so. fails only reports the result, for callers that handle the
 * failure themselves. reach just shows the step to the hook. With no hook installed, a call costs
 * one relaxed atomic load.
 */
#include "qiracheckinsteps.h"

#include "qiraerrors.h"
#include "qiraservertext.h"

#include <atomic>

namespace {

std::atomic<bool> hooked{false};

QiraCheckInSteps::Hook &hook()
{
    static QiraCheckInSteps::Hook installed;
    return installed;
}

} // namespace

void QiraCheckInSteps::setHook(Hook newHook)
{
    // The flag is lowered while the hook is replaced and is raised again only when the new hook is
    // not empty, so fails skips the call for an empty hook.
    hooked.store(false);
    hook() = std::move(newHook);
    hooked.store(bool(hook()));
}

bool QiraCheckInSteps::fails(TQiraCheckInStep step)
{
    return hooked.load(std::memory_order_relaxed) && hook()(step);
}

void QiraCheckInSteps::check(TQiraCheckInStep step)
{
    if (fails(step))
        throw EQiraStoreError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Ошибка базы данных на шаге %1")).arg(name(step)));
}

// The result is ignored: the hook sees the step but cannot fail it here.
void QiraCheckInSteps::reach(TQiraCheckInStep step) { fails(step); }

QString QiraCheckInSteps::name(TQiraCheckInStep step)
{
    switch (step) {
    case TQiraCheckInStep::ChangeOpen: return QStringLiteral("ChangeOpen");
    case TQiraCheckInStep::TempWrite: return QStringLiteral("TempWrite");
    case TQiraCheckInStep::UploadTake: return QStringLiteral("UploadTake");
    case TQiraCheckInStep::VersionBegin: return QStringLiteral("VersionBegin");
    case TQiraCheckInStep::ContentSync: return QStringLiteral("ContentSync");
    case TQiraCheckInStep::ContentRename: return QStringLiteral("ContentRename");
    case TQiraCheckInStep::ShardSync: return QStringLiteral("ShardSync");
    case TQiraCheckInStep::VersionInsert: return QStringLiteral("VersionInsert");
    case TQiraCheckInStep::FileUpdate: return QStringLiteral("FileUpdate");
    case TQiraCheckInStep::VersionCommit: return QStringLiteral("VersionCommit");
    case TQiraCheckInStep::Reply: return QStringLiteral("Reply");
    }
    // A value outside the named cases is shown as its number.
    return QString::number(int(step));
}
