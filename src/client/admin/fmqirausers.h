#pragma once

#include "qirainfo.h"
#include "zxform.h"

class QPushButton;
class TZxSortedGrid;
class TdmQiraClientDatas;

// The modal results of the picker windows: "Выбрать", "Отмена" and "Пусто".
namespace QiraPick {
inline constexpr int Chosen = 1;
inline constexpr int Cancelled = 2;
inline constexpr int Nobody = 3;
} // namespace QiraPick

// What the users and roles windows share: a grid over one table, read only until the
// context menu switches it, and the picker's bottom buttons.
class TfmQiraPickList : public Tzxforms
{
    Q_OBJECT

public:
    TfmQiraPickList(const QString &settingId, TdmQiraClientDatas *data, QWidget *parent);

    TZxSortedGrid *grid = nullptr;
    QWidget *paTools = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnClear = nullptr;

protected:
    // Runs the window: with the picker's buttons, or (Dialog) without them.
    int run(bool picker);

    TdmQiraClientDatas *m_data;
    bool m_asPicker = true;
};

// "Пользователи": the users, with "Задать пароль"; a picker of one for a grant.
class TfmQiraUsers : public TfmQiraPickList
{
    Q_OBJECT

public:
    TfmQiraUsers(TdmQiraClientDatas *data, QWidget *parent = nullptr);

    int Dialog();
    int Select(TUserInfo &UserInp);
    // Asks for a new password twice and stores its digest in the current user's row.
    void SetPassword();

    QWidget *paButtonsUser = nullptr;
    QPushButton *btnSetPassword = nullptr;
};

// "Права" (the kinds of rights): the roles; a picker of one for a grant.
class TfdQiraRoles : public TfmQiraPickList
{
    Q_OBJECT

public:
    TfdQiraRoles(TdmQiraClientDatas *data, QWidget *parent = nullptr);

    int Dialog();
    int Select(TRoleInfo &Role);
};

// "Права" of one branch: its grants, editable, the user or role of a grant picked
// through the cell buttons.
class TfmQiraRights : public Tzxforms
{
    Q_OBJECT

public:
    TfmQiraRights(TdmQiraClientDatas *data, QWidget *parent = nullptr);

    int Dialog(const QString &TreeID);
    void RefreshData(const QString &TreeID);

    TZxSortedGrid *grRights = nullptr;
    QPushButton *btnOk = nullptr;

private:
    TdmQiraClientDatas *m_data;
    QString FTreeID;
};

// "О пользователе": the signed-in user's login, identifiers and role.
class TfmQiraUserInfos : public Tzxforms
{
    Q_OBJECT

public:
    explicit TfmQiraUserInfos(QWidget *parent = nullptr);

    int Dialog();

    TZxSortedGrid *grUserInfo = nullptr;
    QPushButton *btnClose = nullptr;

private:
    class TZxDataset *mtUserInfo = nullptr;
};
