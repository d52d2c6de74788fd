// The user or the role of a grant on a branch, picked in the users or roles window.
#include "dmqiraclientdatas.h"

#include "dmzxdataclient.h"
#include "fmqirausers.h"
#include "zxbase.h"
#include "zxdataset.h"

#include <QApplication>

#include <memory>

namespace {

// Puts the current grant row into edit mode only when it is merely being browsed, so a row that is
// already being inserted or edited keeps its state and its pending values before the fields below
// are set.
void editGrant(TZxDataset &grants)
{
    if (grants.State() == TZxDatasetState::Browse)
        grants.Edit();
}

} // namespace

void TdmQiraClientDatas::SelectUser()
{
    TUserInfo user;
    const auto window = std::make_unique<TfmQiraUsers>(this, QApplication::activeWindow());
    // The window is owned by the unique_ptr, so delete-on-close is turned off to keep Qt from
    // deleting it a second time when it closes.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    if (window->Select(user) != QiraPick::Chosen)
        return;
    TZxDataset &grants = *dmTreeRights->iqData;
    editGrant(grants);
    // A blank trimmed login writes nulls into username, login and fio and leaves roleid as it was;
    // a non-blank one also clears roleid.
    const QString login = ZxTrim(user.Login);
    // A grant names a user or a role, never both.
    grants.FieldByName(QStringLiteral("username")).SetValue(login.isEmpty() ? QVariant() : QVariant(login));
    grants.FieldByName(QStringLiteral("login")).SetValue(login.isEmpty() ? QVariant() : QVariant(login));
    grants.FieldByName(QStringLiteral("fio")).SetValue(login.isEmpty() ? QVariant() : QVariant(user.FIO));
    if (!login.isEmpty())
        grants.FieldByName(QStringLiteral("roleid")).SetValue(QVariant());
    // Post commits the row changed above, whichever of insert or edit it was in.
    grants.Post();
}

void TdmQiraClientDatas::SelectRight()
{
    TRoleInfo role;
    const auto window = std::make_unique<TfdQiraRoles>(this, QApplication::activeWindow());
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    if (window->Select(role) != QiraPick::Chosen)
        return;
    TZxDataset &grants = *dmTreeRights->iqData;
    editGrant(grants);
    const QString id = ZxTrim(role.RoleID);
    grants.FieldByName(QStringLiteral("roleid")).SetValue(id.isEmpty() ? QVariant() : QVariant(id));
    grants.FieldByName(QStringLiteral("rolename")).SetValue(id.isEmpty() ? QVariant() : QVariant(role.RoleName));
    // A non-blank role id clears username, so the grant keeps only the role; a blank id nulls the
    // two role fields and leaves username as it was.
    if (!id.isEmpty())
        grants.FieldByName(QStringLiteral("username")).SetValue(QVariant());
    grants.Post();
}
