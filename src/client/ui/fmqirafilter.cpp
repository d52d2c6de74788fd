/*
 * Builds a scrolling form of filter conditions and turns it into the text of the list filter. The
 * constructor creates each field, groups it, and then clears all of them. Dialog runs the window
 * modally. Only on "Выбрать" does FillFilter store FilterClause's result into the shared
 * TQiraFilter. Because the window is not deleted on close, the typed values survive from one
 * Dialog call to the next. "Очистить фильтр" empties the fields but leaves the stored clause alone
 * until the next accept.
 */
#include "fmqirafilter.h"

#include "qirainfo.h"
#include "zxbase.h"
#include "zxvalueedits.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Sets the object name and hands the same pointer back, so a widget can be created, named and
// assigned in one expression.
template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// One row of a group: label and field pairs side by side, each label the field's buddy
// so that screen readers and Alt-keys reach it.
void addRow(QGridLayout *grid, const QList<QPair<QString, QWidget *>> &pairs)
{
    // The pairs go into the row after the last one already used. Pair i takes columns 2i and 2i+1.
    // For example, {ID, edID} and {ID ветви, edTreeID} land in columns 0 to 3, while a single pair
    // fills only columns 0 and 1.
    const int row = grid->rowCount();
    int column = 0;
    for (const auto &[caption, field] : pairs) {
        auto *label = new QLabel(caption);
        label->setBuddy(field);
        field->setAccessibleName(caption);
        grid->addWidget(label, row, column++);
        grid->addWidget(field, row, column++);
    }
}

} // namespace

TfmQiraFilters::TfmQiraFilters(TQiraFilter *filter, QWidget *parent)
    : Tzxforms(QStringLiteral("TfmQiraFilters"), parent), m_filter(filter)
{
    FormCreate();
    // Kept after closing, with its fields, until the main window goes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(tr("Фильтрация"));

    // All groups live in this inner widget, which later becomes the scroll area's content, so a
    // tall form scrolls instead of growing the window.
    auto *fields = new QWidget;
    auto *layout = new QVBoxLayout(fields);
    // Each call appends a titled box below the previous ones and returns its grid. The order of
    // the calls below is therefore the top-to-bottom order of the groups: Файл, Документ, then the
    // three user groups.
    const auto group = [&](const QString &title) {
        auto *box = new QGroupBox(title, fields);
        layout->addWidget(box);
        return new QGridLayout(box);
    };
    // The fields are created with the form as parent. Adding them to a grid inside a group box
    // moves them into that box.
    const auto text = [this](const char *name) { return named(new QLineEdit(this), name); };
    const auto number = [this](const char *name) { return named(new TZxNumberEdit(this), name); };
    const auto date = [this](const char *name) { return named(new TZxDateEdit(this), name); };

    edID = text("edID");
    edTreeID = text("edTreeID");
    edNameFile = text("edNameFile");
    edFileExt = text("edFileExt");
    edComment = text("edComment");
    edFileMD5 = text("edFileMD5");
    edOrderFrom = number("edOrderFrom");
    edOrderTo = number("edOrderTo");
    QGridLayout *file = group(tr("Файл"));
    addRow(file, {{QStringLiteral("ID"), edID}, {tr("ID ветви"), edTreeID}});
    addRow(file, {{tr("Название"), edNameFile}, {tr("Расширение"), edFileExt}});
    addRow(file, {{tr("Примечание"), edComment}});
    addRow(file, {{tr("Сортировка С"), edOrderFrom}, {tr("По"), edOrderTo}});
    addRow(file, {{tr("MD5 файла"), edFileMD5}});

    edDocNFrom = text("edDocNFrom");
    edDocTo = text("edDocTo");
    edDateFrom = date("edDateFrom");
    edDateTo = date("edDateTo");
    edSumFrom = number("edSumFrom");
    edSumTo = number("edSumTo");
    QGridLayout *document = group(tr("Документ"));
    addRow(document, {{tr("№ С"), edDocNFrom}, {tr("По"), edDocTo}});
    addRow(document, {{tr("Дата С"), edDateFrom}, {tr("По"), edDateTo}});
    addRow(document, {{tr("Сумма С"), edSumFrom}, {tr("По"), edSumTo}});

    // Takes the member pointers by reference, so each call sets three members. It builds one group
    // with a user row and a from/to date row.
    const auto person = [&](const QString &title, QLineEdit *&user, const char *userName, TZxDateEdit *&from,
                            const char *fromName, TZxDateEdit *&to, const char *toName) {
        user = text(userName);
        from = date(fromName);
        to = date(toName);
        QGridLayout *grid = group(title);
        addRow(grid, {{tr("Пользователь"), user}});
        addRow(grid, {{tr("С"), from}, {tr("По"), to}});
    };
    person(tr("Взял в работу"), edWordkUser, "edWordkUser", edWordkDateFrom, "edWordkDateFrom", edWordkDateTo,
           "edWordkDateTo");
    person(tr("Создал"), edUserCreate, "edUserCreate", edDateCreateFrom, "edDateCreateFrom", edDateCreateTo,
           "edDateCreateTo");
    person(tr("Изменил"), edUserUpdate, "edUserUpdate", edDateUpdateFrom, "edDateUpdateFrom", edDateUpdateTo,
           "edDateUpdateTo");
    layout->addStretch();

    auto *scroll = new QScrollArea(this);
    // Stretches the inner widget to the viewport's width, so only the height ever scrolls.
    scroll->setWidgetResizable(true);
    scroll->setWidget(fields);

    auto *buttons = new QWidget(this);
    btnOk = named(new QPushButton(tr("Выбрать"), buttons), "btnOk");
    // As the dialog's default button, it is what Enter in a field presses, so Enter accepts the
    // filter.
    btnOk->setDefault(true);
    btnClose = named(new QPushButton(tr("Закрыть"), buttons), "btnClose");
    btnClear = named(new QPushButton(tr("Очистить фильтр"), buttons), "btnClear");
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnClear, &QPushButton::clicked, this, &TfmQiraFilters::ClearFilter);
    auto *row = new QHBoxLayout(buttons);
    row->addWidget(btnClear);
    row->addStretch();
    row->addWidget(btnOk);
    row->addWidget(btnClose);

    auto *main = new QVBoxLayout(this);
    // Stretch factor 1 gives all extra height to the scroll area and keeps the button row at its
    // natural height.
    main->addWidget(scroll, 1);
    main->addWidget(buttons);
    SetDesignedSize(706, 450);
    // Starts from empty fields so that the first Dialog shows no leftover conditions.
    ClearFilter();
}

void TfmQiraFilters::FormShow()
{
    Tzxforms::FormShow();
    edNameFile->setFocus();
}

int TfmQiraFilters::Dialog()
{
    // Only an accept writes the clause. Closing leaves the filter's previous clause in place, even
    // if the fields were edited.
    const int result = exec() == QDialog::Accepted ? 1 : 2;
    if (result == 1)
        FillFilter();
    return result;
}

// Overwrites the filter's whole clause with one built from the fields as they are now.
void TfmQiraFilters::FillFilter() { m_filter->filter = FilterClause(); }

QString TfmQiraFilters::FilterClause() const
{
    // Starts empty. Each helper gets the same string to build on, so the conditions appear in the
    // order of these calls: text fields first, then the numeric ranges, then the date ranges.
    QString clause;
    AddWhere(QStringLiteral("f.fileid"), edID->text(), clause, QStringLiteral("="));
    AddWhere(QStringLiteral("f.treeid"), edTreeID->text(), clause, QStringLiteral("="));
    AddWhereLike(QStringLiteral("f.filename"), edNameFile->text(), clause);
    AddWhere(QStringLiteral("f.fileext"), edFileExt->text(), clause, QStringLiteral("="));
    AddWhereLike(QStringLiteral("f.comment_file"), edComment->text(), clause);
    AddWhere(QStringLiteral("f.md5_file"), edFileMD5->text(), clause, QStringLiteral("="));
    AddWhereRange(QStringLiteral("f.docn"), edDocNFrom->text(), edDocTo->text(), clause);
    AddWhereLike(QStringLiteral("f.working_user"), edWordkUser->text(), clause);
    AddWhereLike(QStringLiteral("f.usercreate"), edUserCreate->text(), clause);
    AddWhereLike(QStringLiteral("f.userupdate"), edUserUpdate->text(), clause);
    // Numbers go in with a decimal point whatever the locale.
    AddWhereValueRange(QStringLiteral("f.sumdoc"), edSumFrom->Value(), edSumTo->Value(), clause);
    AddWhereValueRange(QStringLiteral("f.ordnum"), edOrderFrom->Value(), edOrderTo->Value(), clause);
    AddWhereDateRange(QStringLiteral("f.docdate"), edDateFrom->Value(), edDateTo->Value(), clause);
    AddWhereDateRange(QStringLiteral("f.date_working"), edWordkDateFrom->Value(), edWordkDateTo->Value(), clause);
    AddWhereDateRange(QStringLiteral("f.datecreate"), edDateCreateFrom->Value(), edDateCreateTo->Value(), clause);
    AddWhereDateRange(QStringLiteral("f.dateupdate"), edDateUpdateFrom->Value(), edDateUpdateTo->Value(), clause);
    return clause;
}

void TfmQiraFilters::ClearFilter()
{
    // The three field kinds are cleared separately because the plain line edits use clear() while
    // the value edits use their own Clear().
    for (QLineEdit *field : {edID, edTreeID, edNameFile, edFileExt, edComment, edFileMD5, edDocNFrom, edDocTo, edWordkUser,
                             edUserCreate, edUserUpdate})
        field->clear();
    for (TZxNumberEdit *field : {edOrderFrom, edOrderTo, edSumFrom, edSumTo})
        field->Clear();
    for (TZxDateEdit *field : {edDateFrom, edDateTo, edWordkDateFrom, edWordkDateTo, edDateCreateFrom, edDateCreateTo,
                               edDateUpdateFrom, edDateUpdateTo})
        field->Clear();
}
