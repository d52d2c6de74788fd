/*
 * Builds the administration windows for users, roles, branch rights and the signed-in user's
 * details. TfmQiraPickList is the shared base of the users and roles windows: a sorted grid with a
 * tool row of choose, cancel and clear buttons that shows only when the window runs as a picker,
 * and run maps the dialog result onto QiraPick codes. The users and roles windows load their
 * tables from the shared data object before each run and copy the current row's cells into the
 * caller's record. The rights window edits one branch's grants in place, with cell buttons that
 * call the data object's selectors.
 */
#include "fmqirausers.h"

#include "dmqiraclientdatas.h"
#include "dmzxdataclient.h"
#include "fmzxsetpasswd.h"
#include "zxbase.h"
#include "zxdataset.h"
#include "zxdatasetmodel.h"
#include "zxroot.h"
#include "zxsortedgrid.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

QPushButton *button(const QString &caption, const char *name, QWidget *parent)
{
    auto *created = new QPushButton(caption, parent);
    created->setObjectName(QString::fromLatin1(name));
    return created;
}

QString cellText(TZxDataset &rows, int row, const QString &field)
{
    const TZxField *found = rows.FindField(field);
    // An unknown field or a row out of range, such as -1, gives an empty string, so callers need
    // no checks of their own.
    return found && row >= 0 && row < rows.RecordCount() ? rows.RowValue(row, found->Index()).toString() : QString();
}

// The users' role column: the role's name in place of its identifier.
class TRoleNameDelegate : public QStyledItemDelegate
{
public:
    TRoleNameDelegate(TZxDataset *roles, QObject *parent) : QStyledItemDelegate(parent), m_roles(roles) {}

    QString displayText(const QVariant &value, const QLocale &) const override
    {
        // A linear search of the roles table for each painted cell; an identifier with no matching
        // role is shown as it is.
        const QString id = value.toString();
        for (int row = 0; row < m_roles->RecordCount(); ++row)
            if (cellText(*m_roles, row, QStringLiteral("roleid")) == id)
                return cellText(*m_roles, row, QStringLiteral("rolename"));
        return id;
    }

private:
    TZxDataset *m_roles;
};

// The grids' columns; their titles are looked up each time a window is made, once the
// chosen language is in place.
QList<TZxGridColumn> userColumns()
{
    // Each entry is field, title and width, with a fourth true on the flag columns; Roleid is the
    // spelling the delegate and Select also use for this field.
    return {
        {QStringLiteral("user_id"), QCoreApplication::translate("TfmQiraUsers", "ID пользователя"), 75},
        {QStringLiteral("login"), QCoreApplication::translate("TfmQiraUsers", "Логин"), 131},
        {QStringLiteral("Roleid"), QCoreApplication::translate("TfmQiraUsers", "Права"), 145},
        {QStringLiteral("active"), QCoreApplication::translate("TfmQiraUsers", "Вкл."), 44, true},
        {QStringLiteral("password"), QCoreApplication::translate("TfmQiraUsers", "MD5 Пароля"), 69},
        {QStringLiteral("commentrole"), QCoreApplication::translate("TfmQiraUsers", "Примечание"), 97},
        {QStringLiteral("name"), QCoreApplication::translate("TfmQiraUsers", "Фамилия"), 84},
        {QStringLiteral("firstname"), QCoreApplication::translate("TfmQiraUsers", "Имя"), 55},
        {QStringLiteral("middlename"), QCoreApplication::translate("TfmQiraUsers", "Отчество"), 79},
        {QStringLiteral("company"), QCoreApplication::translate("TfmQiraUsers", "Компания"), 98},
        {QStringLiteral("jobtitle"), QCoreApplication::translate("TfmQiraUsers", "Должность"), 77},
        {QStringLiteral("last_datetime"), QCoreApplication::translate("TfmQiraUsers", "Последний вход"), 105},
        {QStringLiteral("email"), QCoreApplication::translate("TfmQiraUsers", "Контакты|Email"), 46},
        {QStringLiteral("phone"), QCoreApplication::translate("TfmQiraUsers", "Контакты|Телефон"), 43},
        {QStringLiteral("order_ins"), QCoreApplication::translate("TfmQiraUsers", "Сортировка"), 73},
    };
}

QList<TZxGridColumn> roleColumns()
{
    return {
        {QStringLiteral("roleid"), QCoreApplication::translate("TfdQiraRoles", "ID роли"), 47},
        {QStringLiteral("rolename"), QCoreApplication::translate("TfdQiraRoles", "Название"), 314},
        {QStringLiteral("order_roles"), QCoreApplication::translate("TfdQiraRoles", "Сортировка"), 71},
        {QStringLiteral("commentrole"), QCoreApplication::translate("TfdQiraRoles", "Примечание"), 100},
        {QStringLiteral("active"), QCoreApplication::translate("TfdQiraRoles", "Активна"), 79, true},
        {QStringLiteral("pubrole"), QCoreApplication::translate("TfdQiraRoles", "Публична"), 63, true},
    };
}

QList<TZxGridColumn> rightColumns()
{
    return {
        {QStringLiteral("tree_rightid"), QCoreApplication::translate("TfmQiraRights", "id дерева"), 46},
        {QStringLiteral("login"), QCoreApplication::translate("TfmQiraRights", "Пользователь|Логин"), 91},
        {QStringLiteral("fio"), QCoreApplication::translate("TfmQiraRights", "Пользователь|ФИО"), 91},
        {QStringLiteral("rolename"), QCoreApplication::translate("TfmQiraRights", "Права", "role column"), 85},
        {QStringLiteral("admtree"), QCoreApplication::translate("TfmQiraRights", "Админ"), 48, true},
        {QStringLiteral("rtree"), QCoreApplication::translate("TfmQiraRights", "Операции с деревом|Чтение"), 60, true},
        {QStringLiteral("wtree"), QCoreApplication::translate("TfmQiraRights", "Операции с деревом|Запись"), 52, true},
        {QStringLiteral("rfile"), QCoreApplication::translate("TfmQiraRights", "Операции с файлами|Чтение"), 52, true},
        {QStringLiteral("wfile"), QCoreApplication::translate("TfmQiraRights", "Операции с файлами|Запись"), 52, true},
        {QStringLiteral("rmyfile"),
         QCoreApplication::translate("TfmQiraRights", "Операции с файлами|Только свои файлы"), 76, true},
        {QStringLiteral("comment_right"), QCoreApplication::translate("TfmQiraRights", "Примечание"), 169},
    };
}

// "Просмотреть SQL" and, where the grid can be edited, the edit-mode switch.
void addGridMenu(TZxSortedGrid *grid, TdmQiraClientDatas *data, bool editSwitch)
{
    // The menu is a child of the grid and the connection's context, so both go away with the grid.
    auto *menu = new QMenu(grid);
    menu->addAction(QCoreApplication::translate("QiraGridMenu", "Просмотреть SQL"), grid, [grid, data] {
        grid->setFocus();
        data->ViewSQL();
    });
    if (editSwitch)
        menu->addAction(QCoreApplication::translate("QiraGridMenu", "Режим редактирования"), grid, [grid] {
            // Incremental search is on exactly when the grid is read-only, so typed keys search in
            // browse mode and go to the cell in edit mode.
            grid->setReadOnly(!grid->readOnly());
            grid->setIncrementalSearch(grid->readOnly());
        });
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, menu,
                     [grid, menu](const QPoint &at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
}

} // namespace

TfmQiraPickList::TfmQiraPickList(const QString &settingId, TdmQiraClientDatas *data, QWidget *parent)
    : Tzxforms(settingId, parent), m_data(data)
{
    FormCreate();
    grid = new TZxSortedGrid(this);
    paTools = new QWidget(this);
    paTools->setObjectName(QStringLiteral("paTools"));
    btnOk = button(tr("Выбрать"), "btnOk", paTools);
    btnOk->setDefault(true);
    btnCancel = button(tr("Отмена"), "btnCancel", paTools);
    btnClear = button(tr("Пусто"), "btnClear", paTools);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // done(Nobody) makes exec return that code, which is how run tells the clear button from
    // cancel.
    connect(btnClear, &QPushButton::clicked, this, [this] { done(QiraPick::Nobody); });
    auto *tools = new QHBoxLayout(paTools);
    tools->addStretch();
    tools->addWidget(btnOk);
    tools->addWidget(btnCancel);
    tools->addWidget(btnClear);
    // A double click picks, but only where the window serves as a picker.
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] {
        // The tool row's visibility is the picker flag; in a plain list a double click does
        // nothing.
        if (!paTools->isHidden())
            accept();
    });
    addGridMenu(grid, data, true);
}

int TfmQiraPickList::run(bool picker)
{
    paTools->setVisible(picker);
    const int result = exec();
    if (result == QDialog::Accepted)
        return QiraPick::Chosen;
    // Any other result, such as closing the window, counts as cancelled.
    return result == QiraPick::Nobody ? QiraPick::Nobody : QiraPick::Cancelled;
}

TfmQiraUsers::TfmQiraUsers(TdmQiraClientDatas *data, QWidget *parent)
    : TfmQiraPickList(QStringLiteral("TfmQiraUsers"), data, parent)
{
    setWindowTitle(tr("Пользователи"));
    grid->setObjectName(QStringLiteral("gdeUsers"));
    grid->setAccessibleName(tr("Пользователи"));
    grid->SetSource(data->dmDCUsers->dsData, userColumns());
    // The delegate reads the roles dataset directly, so names come from whatever the roles table
    // last loaded.
    grid->SetFieldDelegate(QStringLiteral("Roleid"), new TRoleNameDelegate(data->dmDCRoles->iqData, grid));
    paButtonsUser = new QWidget(this);
    paButtonsUser->setObjectName(QStringLiteral("paButtonsUser"));
    btnSetPassword = button(tr("Задать пароль"), "btnSetPassword", paButtonsUser);
    connect(btnSetPassword, &QPushButton::clicked, this, &TfmQiraUsers::SetPassword);
    auto *top = new QHBoxLayout(paButtonsUser);
    top->addWidget(btnSetPassword);
    top->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(paButtonsUser);
    layout->addWidget(grid, 1);
    layout->addWidget(paTools);
}

int TfmQiraUsers::Dialog()
{
    TUserInfo ignored;
    // A plain list: the tool row stays hidden and no row is copied out.
    m_asPicker = false;
    return Select(ignored);
}

int TfmQiraUsers::Select(TUserInfo &UserInp)
{
    // Roles load before users so their names are there when the users grid first paints.
    m_data->dmDCRoles->Open();
    m_data->dmDCUsers->Open();
    const int result = run(m_asPicker);
    TZxDataset &rows = *m_data->dmDCUsers->iqData;
    // Clearing is reported as a choice with an emptied record: UserInp becomes a default TUserInfo
    // and Chosen is returned.
    if (result == QiraPick::Nobody) {
        UserInp = TUserInfo();
        return QiraPick::Chosen;
    }
    if (result == QiraPick::Chosen) {
        const int row = grid->CurrentSourceRow();
        UserInp.UserID = cellText(rows, row, QStringLiteral("user_id"));
        UserInp.Login = cellText(rows, row, QStringLiteral("login"));
        // Surname, first name and middle name joined by single spaces; an empty part leaves a
        // doubled or trailing space.
        UserInp.FIO = cellText(rows, row, QStringLiteral("name")) + u' ' + cellText(rows, row, QStringLiteral("firstname"))
                      + u' ' + cellText(rows, row, QStringLiteral("middlename"));
        UserInp.RoleID = cellText(rows, row, QStringLiteral("Roleid"));
    }
    // On cancel UserInp is left as the caller passed it.
    return result;
}

void TfmQiraUsers::SetPassword()
{
    TZxDataset &rows = *m_data->dmDCUsers->iqData;
    if (rows.IsEmpty())
        return;
    const int row = grid->CurrentSourceRow();
    // The grid may be sorted, so the dataset moves to the source row under the cursor before
    // editing.
    if (row >= 0 && row != rows.CurrentRow())
        rows.MoveTo(row);
    QString password;
    auto *window = new TfmZxSetPasswds(this);
    // A cancelled password dialog changes nothing.
    if (window->Dialog(password) != QDialog::Accepted)
        return;
    // Edit is entered only from browse; a row already being inserted or edited keeps that state
    // and is posted with the new digest.
    if (rows.State() == TZxDatasetState::Browse)
        rows.Edit();
    // Only the digest leaves this window.
    rows.FieldByName(QStringLiteral("password")).SetValue(TextMD5(password));
    // Through the data client's AfterPost hook this post also sends the users table to the server.
    rows.Post();
}

TfdQiraRoles::TfdQiraRoles(TdmQiraClientDatas *data, QWidget *parent)
    : TfmQiraPickList(QStringLiteral("TfdQiraRoles"), data, parent)
{
    setWindowTitle(tr("Права"));
    grid->setObjectName(QStringLiteral("grRoles"));
    grid->setAccessibleName(tr("Виды прав"));
    grid->SetSource(data->dmDCRoles->dsData, roleColumns());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid, 1);
    layout->addWidget(paTools);
}

int TfdQiraRoles::Dialog()
{
    TRoleInfo ignored;
    m_asPicker = false;
    return Select(ignored);
}

int TfdQiraRoles::Select(TRoleInfo &Role)
{
    m_data->dmDCRoles->Open();
    const int result = run(m_asPicker);
    TZxDataset &rows = *m_data->dmDCRoles->iqData;
    // Clearing works as in the users window: an empty record and Chosen.
    if (result == QiraPick::Nobody) {
        Role = TRoleInfo();
        return QiraPick::Chosen;
    }
    if (result == QiraPick::Chosen) {
        const int row = grid->CurrentSourceRow();
        Role.RoleID = cellText(rows, row, QStringLiteral("roleid"));
        Role.RoleName = cellText(rows, row, QStringLiteral("rolename"));
    }
    return result;
}

TfmQiraRights::TfmQiraRights(TdmQiraClientDatas *data, QWidget *parent)
    : Tzxforms(QStringLiteral("TfmQiraRights"), parent), m_data(data)
{
    FormCreate();
    setWindowTitle(tr("Права"));
    grRights = new TZxSortedGrid(this);
    grRights->setObjectName(QStringLiteral("grRights"));
    grRights->setAccessibleName(tr("Права на ветвь"));
    grRights->SetSource(data->dmTreeRights->dsData, rightColumns());
    grRights->setReadOnly(false);
    grRights->setIncrementalSearch(false);
    // Puts a button delegate on a column; a click moves the rights dataset to the clicked row,
    // mapped through the sorter because the grid may be sorted, so the selector runs with that row
    // current.
    const auto pick = [this](const QString &field, const QString &hint, void (TdmQiraClientDatas::*select)()) {
        auto *picker = new TZxCellButtonDelegate(hint, grRights);
        grRights->SetFieldDelegate(field, picker);
        connect(picker, &TZxCellButtonDelegate::buttonClicked, this, [this, select](const QModelIndex &index) {
            m_data->dmTreeRights->iqData->MoveTo(grRights->sorter()->mapToSource(index).row());
            (m_data->*select)();
        });
    };
    pick(QStringLiteral("login"), tr("Выбрать пользователя"), &TdmQiraClientDatas::SelectUser);
    // Both user columns open the same user selector.
    pick(QStringLiteral("fio"), tr("Выбрать пользователя"), &TdmQiraClientDatas::SelectUser);
    pick(QStringLiteral("rolename"), tr("Выбрать права"), &TdmQiraClientDatas::SelectRight);
    // No edit switch here, because the grid is made editable above and stays so.
    addGridMenu(grRights, data, false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grRights, 1);
    btnOk = AddCloseRow(layout, "btnOk");
}

int TfmQiraRights::Dialog(const QString &TreeID)
{
    // Loads before exec so the window opens on that branch's grants.
    RefreshData(TreeID);
    return exec();
}

void TfmQiraRights::RefreshData(const QString &TreeID)
{
    FTreeID = TreeID;
    // Closes the load call and sets the branch, so Open below reloads for the new branch.
    m_data->dmTreeRights->SetParam(TreeID);
    m_data->dmTreeRights->Open();
}

TfmQiraUserInfos::TfmQiraUserInfos(QWidget *parent) : Tzxforms(QStringLiteral("TfmQiraUserInfos"), parent)
{
    FormCreate();
    setWindowTitle(tr("О пользователе"));
    mtUserInfo = new TZxDataset(QStringLiteral("mtUserInfo"), this);
    mtUserInfo->SetFields({TZxFieldDef::Text(QStringLiteral("Param"), 150), TZxFieldDef::Text(QStringLiteral("Value"), 150)});
    grUserInfo = new TZxSortedGrid(this);
    grUserInfo->setObjectName(QStringLiteral("grUserInfo"));
    grUserInfo->setAccessibleName(tr("О пользователе"));
    grUserInfo->SetSource(new TZxDatasetModel(mtUserInfo, this),
                          {{QStringLiteral("Param"), tr("Параметры"), 150},
                           {QStringLiteral("Value"), tr("Значение"), 300}});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grUserInfo, 1);
    btnClose = AddCloseRow(layout);
    SetDesignedSize(500, 260);
}

int TfmQiraUserInfos::Dialog()
{
    // Resets the table with its own field definitions before the four rows are appended again.
    mtUserInfo->SetFields(mtUserInfo->FieldDefs());
    // Read from the root object each time, so the window shows the session current when it opens.
    const TZxSessionInfo &session = Tzxroot::Instance()->Sess;
    const QList<QPair<QString, QString>> rows{{QStringLiteral("Login"), session.Login},
                                              {QStringLiteral("UserID"), session.UserID},
                                              {QStringLiteral("RoleID"), session.RoleID},
                                              {QStringLiteral("RoleName"), session.RoleName}};
    for (const auto &[param, value] : rows) {
        mtUserInfo->Append();
        mtUserInfo->FieldByName(QStringLiteral("Param")).SetValue(param);
        mtUserInfo->FieldByName(QStringLiteral("Value")).SetValue(value);
        mtUserInfo->Post();
    }
    // Moves back to the first row so the grid opens on the Login line.
    mtUserInfo->First();
    return exec();
}
