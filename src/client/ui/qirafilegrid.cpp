/*
 * Shows a dataset model's file rows against a fixed catalogue of known columns, keeping per-field
 * state keyed by the lower-cased field name: order, remembered widths, proportions, visibility
 * choices and sort markers. On each model reset, rememberLayout captures what the user saw, and
 * applyColumns reads the field names again, then reorders, hides, sizes and fits the columns, so
 * the layout survives reloads in which fields come and go. Layouts go to and from JSON through
 * LayoutJson and ApplyLayoutJson; header clicks set sort markers that SortClause turns into an
 * ordering clause, announced through sortMarkersChanged. The grid also supplies row colours to its
 * delegate, follows and moves the dataset cursor, and handles keys for inserting rows, toggling
 * the deleted mark and dragging the selected file ids.
 */
#include "qirafilegrid.h"

#include "qirafiledelegate.h"
#include "zxtreeview.h"
#include "zxerror.h"
#include "zxdataset.h"
#include "zxdatasetmodel.h"

#include <QApplication>
#include <QDrag>
#include <QGuiApplication>
#include <QHash>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>

namespace {

// The floor for every column width, both for widths read from a saved layout and for the minimum
// in FitColumns.
constexpr int MinColumnWidth = 24;
// How many text lines tall a row is while the preview column is shown.
constexpr int PreviewLines = 4;

// Field names are compared lower-cased everywhere, so a dataset that names a field in any case
// still matches the catalogue.
QString key(const QString &field) { return field.toLower(); }

// Starting widths used before a width is remembered; the checks run in order, so any other field
// containing "date", such as "docdate", gets 120.
int defaultWidth(const QString &field)
{
    if (field == QStringLiteral("filename"))
        return 280;
    if (field == QStringLiteral("comment_file"))
        return 200;
    if (field == QStringLiteral("del") || field == QStringLiteral("count_history"))
        return 36;
    if (field == TQiraFileGrid::PreviewField)
        return 110;
    if (field.contains(QStringLiteral("date")))
        return 120;
    return 90;
}

} // namespace

// A "|" in a title splits it into a group caption and a column caption. The catalogue's order is
// the default column order, and it is also the order that ResetLayout restores.
const QList<TQiraFileGrid::TColumnDef> &TQiraFileGrid::ColumnDefs()
{
    static const QList<TColumnDef> defs{
        {QStringLiteral("fileid"), QStringLiteral("ID"), false, false, {}},
        {QStringLiteral("count_history"), tr("Изм"), true, true, {}},
        {PreviewField, tr("Превью"), false, false, {}},
        {QStringLiteral("filename"), tr("Название"), true, true, {}},
        {QStringLiteral("fileext"), tr("Расширение"), true, true, {}},
        {QStringLiteral("comment_file"), tr("Примечание"), true, true, {}},
        {QStringLiteral("working_user"), tr("Занят|Пользователь"), true, false, {}},
        {QStringLiteral("date_working"), tr("Занят|Дата"), true, false, {}},
        {QStringLiteral("usercreate"), tr("Создал|Пользователь"), false, false, {}},
        {QStringLiteral("datecreate"), tr("Создал|Дата"), false, false, {}},
        {QStringLiteral("userupdate"), tr("Изменил|Пользователь"), false, false, {}},
        {QStringLiteral("dateupdate"), tr("Изменил|Дата"), false, false, {}},
        {QStringLiteral("ordnum"), tr("Сорт."), true, true, tr("Сортировка")},
        {QStringLiteral("docn"), tr("Документ|№"), true, true, {}},
        {QStringLiteral("docdate"), tr("Документ|Дата"), true, true, {}},
        {QStringLiteral("sumdoc"), tr("Документ|Сумма"), true, true, {}},
        {QStringLiteral("size_file"), tr("Размер файла, кб"), true, false, {}},
        {QStringLiteral("del"), tr("У"), true, true, tr("Удален")},
        {QStringLiteral("md5_file"), tr("MD5 файла"), false, false, {}},
        {QStringLiteral("file_datecreate"), tr("Файл|Дата создания"), false, false, {}},
        {QStringLiteral("file_dateupdate"), tr("Файл|Дата изменения"), false, false, {}},
    };
    return defs;
}

// Returns a pointer into the static list, which lives as long as the program; fields outside the
// catalogue give nullptr and so have no title, hint or editability of their own.
const TQiraFileGrid::TColumnDef *TQiraFileGrid::FindColumnDef(const QString &field)
{
    const QString wanted = key(field);
    for (const TColumnDef &def : ColumnDefs())
        if (def.field == wanted)
            return &def;
    return nullptr;
}

TQiraFileGrid::TQiraFileGrid(QWidget *parent) : TZxDBGrid(parent)
{
    // The custom header is kept in m_header for TitleWidth and for repainting the sort markers.
    m_header = new TZxGridHeader(this, this);
    setHorizontalHeader(m_header);
    // In place of the plain grid's delegate, which it extends.
    QAbstractItemDelegate *plain = itemDelegate();
    m_delegate = new TQiraFileDelegate(this);
    setItemDelegate(m_delegate);
    // The view does not own its delegates, so the replaced one is deleted here, and only after the
    // new one is installed, so the view never holds a deleted delegate.
    delete plain;
    setWordWrap(true);
    verticalHeader()->setVisible(true);
    // Row heights are fixed and set only through applyRowHeight.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The default sort is filename ascending, the same marker ResetLayout puts back.
    m_markers.insert(QStringLiteral("filename"), TSortMarker::Ascending);
    // A width the person sets is the new measure of every column's share; widths the
    // grid sets itself while fitting or loading are not.
    connect(m_header, &QHeaderView::sectionResized, this, [this](int, int, int size) {
        // A size of 0 is a section being hidden; recording it would give that column a zero share
        // in FitColumns.
        if (m_fitting || size == 0 || !model())
            return;
        // Every shown column's current width becomes its proportion, not only the resized one's,
        // so the next fit keeps the ratios the user sees.
        for (int column = 0; column < model()->columnCount(); ++column)
            if (!isColumnHidden(column))
                m_proportions.insert(FieldOf(column), columnWidth(column));
    });
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int logical) {
        // Ctrl+click adds a sort level instead of replacing the existing ones.
        ClickTitle(logical, QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    });
    applyRowHeight();
}

void TQiraFileGrid::setModel(QAbstractItemModel *model)
{
    // Dropping every connection from the old model keeps its later resets and cursor moves from
    // re-laying out this grid.
    if (QAbstractItemModel *old = this->model())
        disconnect(old, nullptr, this, nullptr);
    TZxDBGrid::setModel(model);
    if (!model)
        return;
    // The order matters: the layout is captured while the old columns still exist and applied once
    // the new ones do.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &TQiraFileGrid::rememberLayout);
    connect(model, &QAbstractItemModel::modelReset, this, &TQiraFileGrid::applyColumns);
    if (auto *datasets = qobject_cast<TZxDatasetModel *>(model)) {
        connect(datasets, &TZxDatasetModel::currentRowChanged, this, &TQiraFileGrid::followDatasetCursor);
        // Screen readers read the column headers from the model: the titles shown, both
        // levels, rather than the field names.
        for (const TColumnDef &def : ColumnDefs())
            datasets->setFieldTitle(def.field, QString(def.title).replace(u'|', u' '));
    }
    // A model that already has columns is laid out at once rather than at its next reset.
    applyColumns();
}

// Painting asks for columns by name for every cell: the names are read once per load.
void TQiraFileGrid::readFields()
{
    // m_fields and m_defs are parallel lists indexed by logical column; a column outside the
    // catalogue gets a null definition.
    m_fields.clear();
    m_defs.clear();
    if (!model())
        return;
    const TZxDatasetModel *datasets = datasetModel();
    for (int column = 0; column < model()->columnCount(); ++column) {
        // Titles may stand in for names in the header; the dataset knows the names.
        const QString name = datasets && datasets->dataset()
                                 ? datasets->dataset()->FieldDefs().at(column).Name
                                 : model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        m_fields.append(key(name));
        m_defs.append(FindColumnDef(name));
    }
}

// Gives -1 when the field is not among the loaded columns.
int TQiraFileGrid::ColumnOf(const QString &field) const { return int(m_fields.indexOf(key(field))); }

// An out-of-range column gives an empty string, which callers treat as no field.
QString TQiraFileGrid::FieldOf(int column) const { return m_fields.value(column); }

QString TQiraFileGrid::TitleOf(int column) const
{
    const TColumnDef *def = m_defs.value(column);
    // Fields outside the catalogue are titled by their lower-cased name.
    return def ? def->title : FieldOf(column);
}

QString TQiraFileGrid::HintOf(int column) const
{
    const TColumnDef *def = m_defs.value(column);
    if (def && !def->hint.isEmpty())
        return def->hint;
    QString title = TitleOf(column);
    // Without a hint, "Документ|Дата" becomes "Документ: Дата"; a catalogue hint, such as the one
    // for "del", takes precedence.
    return title.replace(u'|', QStringLiteral(": "));
}

bool TQiraFileGrid::IsColumnEditable(int column) const
{
    const TColumnDef *def = m_defs.value(column);
    // Columns outside the catalogue are never editable.
    return def && def->editable;
}

TQiraFileGrid::TSortMarker TQiraFileGrid::Marker(const QString &field) const
{
    return m_markers.value(key(field), TSortMarker::None);
}

// None is stored as absence, so m_markers.size() counts only the active sort levels, which
// MarkerNumber relies on.
void TQiraFileGrid::SetMarker(const QString &field, TSortMarker marker)
{
    if (marker == TSortMarker::None)
        m_markers.remove(key(field));
    else
        m_markers.insert(key(field), marker);
    m_header->viewport()->update();
}

void TQiraFileGrid::ClickTitle(int column, bool additive)
{
    const QString field = FieldOf(column);
    // Pictures have no order.
    if (field.isEmpty() || field == PreviewField)
        return;
    // The next marker is worked out before any clearing, so repeated clicks step the clicked field
    // on from its current marker. A plain click then clears the others, leaving only this field
    // sorted.
    const TSortMarker next = NextMarker(Marker(field), additive);
    if (!additive)
        m_markers.clear();
    SetMarker(field, next);
    emit sortMarkersChanged();
}

// Uses the header's visual order when columns are loaded; otherwise the remembered order, and
// failing that the catalogue's.
QStringList TQiraFileGrid::DisplayFields() const
{
    QStringList fields;
    if (model() && model()->columnCount() > 0) {
        for (int visual = 0; visual < m_header->count(); ++visual)
            fields.append(FieldOf(m_header->logicalIndex(visual)));
        return fields;
    }
    if (!m_order.isEmpty())
        return m_order;
    for (const TColumnDef &def : ColumnDefs())
        fields.append(def.field);
    return fields;
}

QString TQiraFileGrid::SortClause() const
{
    QString clause;
    // Sort levels follow the visual column order, not the order of clicks: with docdate shown
    // before filename, docdate descending and filename ascending give "f.docdate desc,
    // f.filename".
    for (const QString &field : DisplayFields()) {
        const TSortMarker marker = Marker(field);
        if (marker == TSortMarker::None)
            continue;
        if (!clause.trimmed().isEmpty())
            clause += QStringLiteral(", ");
        clause += QStringLiteral("f.") + field;
        if (marker == TSortMarker::Descending)
            clause += QStringLiteral(" desc");
    }
    return clause;
}

// Levels are numbered only when there are two or more; in the example above docdate is 1 and
// filename is 2, and a field without a marker gets 0.
int TQiraFileGrid::MarkerNumber(int column) const
{
    if (m_markers.size() < 2)
        return 0;
    const QString wanted = FieldOf(column);
    int number = 0;
    for (const QString &field : DisplayFields()) {
        if (Marker(field) == TSortMarker::None)
            continue;
        ++number;
        if (field == wanted)
            return number;
    }
    return 0;
}

void TQiraFileGrid::SetDeletedColor(const QColor &color)
{
    m_deleted = color;
    viewport()->update();
}

void TQiraFileGrid::SetWorkingColor(const QColor &color)
{
    m_working = color;
    viewport()->update();
}

void TQiraFileGrid::SetCurrentColor(const QColor &color)
{
    m_current = color;
    viewport()->update();
}

// The precedence is the current row's colour, then the selection, then the working colour, which
// the deleted colour overrides; a row that is both busy and deleted shows the deleted colour. An
// invalid colour leaves the style's own.
QColor TQiraFileGrid::CellBackground(const QModelIndex &index) const
{
    if (!index.isValid() || !model())
        return {};
    const int row = index.row();
    const QModelIndex current = currentIndex();
    // The current row's other cells get m_current even when they are selected.
    if (current.isValid() && current.row() == row) {
        // The focused cell keeps the normal highlight while the grid has the focus.
        if (current.column() == index.column() && hasFocus())
            return {};
        return m_current;
    }
    // Other selected rows show the selection.
    if (selectionModel() && selectionModel()->isSelected(index))
        return {};
    QColor color;
    const int working = ColumnOf(QStringLiteral("working_user"));
    if (working >= 0 && !model()->index(row, working).data(Qt::EditRole).toString().isEmpty())
        color = m_working;
    const int deleted = ColumnOf(QStringLiteral("del"));
    if (deleted >= 0 && model()->index(row, deleted).data(Qt::EditRole).toString() == QStringLiteral("1"))
        color = m_deleted;
    return color;
}

void TQiraFileGrid::SetPreview(bool on)
{
    // Called after every fetch: the columns are fitted again only when the picture
    // column comes or goes.
    const bool changed = m_preview != on;
    m_preview = on;
    // Only a preview field of Blob type is switched along with the preview.
    if (TZxDatasetModel *datasets = datasetModel(); datasets && datasets->dataset())
        if (TZxField *picture = datasets->dataset()->FindField(PreviewField))
            if (picture->DataType() == TZxFieldType::Blob)
                picture->SetPicture(on);
    applyRowHeight();
    const int column = ColumnOf(PreviewField);
    // The column is hidden rather than removed, so it keeps its position and its width.
    if (column >= 0)
        setColumnHidden(column, !on);
    if (changed)
        FitColumns();
}

void TQiraFileGrid::applyRowHeight()
{
    const int line = fontMetrics().lineSpacing();
    // With a line spacing of 16, preview rows are 4×16+6 = 70 pixels; otherwise a row is the font
    // height plus 6.
    verticalHeader()->setDefaultSectionSize(m_preview ? PreviewLines * line + 6 : fontMetrics().height() + 6);
}

// The preview switch decides first, then the user's stored choice, then the catalogue default;
// fields outside the catalogue start hidden.
bool TQiraFileGrid::isShown(const QString &field) const
{
    if (field == PreviewField)
        return m_preview;
    if (const auto chosen = m_shown.constFind(field); chosen != m_shown.cend())
        return *chosen;
    const TColumnDef *def = FindColumnDef(field);
    return def && def->visible;
}

void TQiraFileGrid::SetColumnShown(const QString &field, bool shown)
{
    // The choice is stored even when the field is not loaded, so it applies once a reload brings
    // the field in.
    m_shown.insert(key(field), shown);
    if (const int column = ColumnOf(field); column >= 0 && field != PreviewField) {
        setColumnHidden(column, !shown);
        // Only when no width is remembered for the field is the whole grid fitted again.
        if (shown && !m_widths.contains(key(field)))
            FitColumns();
    }
}

namespace {

// These strings are the ones ApplyLayoutJson parses back; None gives an empty string, which
// LayoutJson never writes.
const char *markerText(TZxTitledGrid::TSortMarker marker)
{
    switch (marker) {
    case TZxTitledGrid::TSortMarker::Ascending:
        return "asc";
    case TZxTitledGrid::TSortMarker::Descending:
        return "desc";
    case TZxTitledGrid::TSortMarker::None:
        break;
    }
    return "";
}

} // namespace

// Loaded fields report their live width and visibility; fields not loaded report the remembered
// width and isShown, so their settings are carried along. The output looks like
// {"Columns":[{"Field":"filename","Width":280,"Visible":true,"Sort":"asc"}]}.
QString TQiraFileGrid::LayoutJson() const
{
    QJsonArray columns;
    for (const QString &field : DisplayFields()) {
        if (field.isEmpty())
            continue;
        const int column = ColumnOf(field);
        QJsonObject entry{{QStringLiteral("Field"), field}};
        const bool shown = column >= 0 ? !isColumnHidden(column) : isShown(field);
        // A hidden column reports its remembered width, because a hidden section's width reads as
        // 0; -1 means no width is known, and the key is then left out.
        const int width = column >= 0 && shown ? columnWidth(column) : m_widths.value(field, -1);
        if (width > 0)
            entry.insert(QStringLiteral("Width"), width);
        // The picture column follows the preview switch, not the layout.
        if (field != PreviewField)
            entry.insert(QStringLiteral("Visible"), shown);
        if (const TSortMarker marker = Marker(field); marker != TSortMarker::None)
            entry.insert(QStringLiteral("Sort"), QString::fromLatin1(markerText(marker)));
        columns.append(entry);
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("Columns"), columns}}).toJson(QJsonDocument::Compact));
}

// Throws EConvertError when the JSON does not parse, has no Columns array, or has an entry without
// a field. Nothing is applied until every entry has been read, so a broken layout leaves the
// current one in place. Unknown and repeated fields are skipped.
void TQiraFileGrid::ApplyLayoutJson(const QString &json)
{
    const auto broken = [](const QString &why) {
        return EConvertError(tr("Сохраненное состояние таблицы повреждено: ") + why);
    };
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw broken(error.errorString());
    const QJsonValue columns = document.object().value(QStringLiteral("Columns"));
    if (!document.isObject() || !columns.isArray())
        throw broken(tr("нет списка колонок"));
    QStringList order;
    QHash<QString, int> widths;
    QHash<QString, bool> shown;
    QHash<QString, TSortMarker> markers;
    for (const QJsonValue &value : columns.toArray()) {
        const QJsonObject entry = value.toObject();
        const QString field = key(entry.value(QStringLiteral("Field")).toString());
        if (!value.isObject() || field.isEmpty())
            throw broken(tr("колонка без имени поля"));
        if (!FindColumnDef(field) || order.contains(field))
            continue;
        order.append(field);
        if (const int width = entry.value(QStringLiteral("Width")).toInt(); width > 0)
            widths.insert(field, qMax(width, MinColumnWidth));
        // Visible counts only when it is a real boolean; a missing or malformed value falls back
        // to the defaults.
        if (const QJsonValue visible = entry.value(QStringLiteral("Visible")); visible.isBool() && field != PreviewField)
            shown.insert(field, visible.toBool());
        const QString sort = entry.value(QStringLiteral("Sort")).toString();
        if (sort == QLatin1String("asc"))
            markers.insert(field, TSortMarker::Ascending);
        else if (sort == QLatin1String("desc"))
            markers.insert(field, TSortMarker::Descending);
    }
    // This replaces all the layout state, so fields the JSON leaves out lose their widths,
    // visibility choices and markers.
    takeLayout(order, widths, shown, markers);
}

void TQiraFileGrid::ResetLayout()
{
    QStringList order;
    for (const TColumnDef &def : ColumnDefs())
        order.append(def.field);
    // Empty widths and choices let the catalogue defaults and fitting decide.
    takeLayout(order, {}, {}, {{QStringLiteral("filename"), TSortMarker::Ascending}});
}

void TQiraFileGrid::takeLayout(const QStringList &order, const QHash<QString, int> &widths,
                               const QHash<QString, bool> &shown, const QHash<QString, TSortMarker> &markers)
{
    // Compared before the markers are overwritten, so the signal is sent only on a real change.
    // Proportions start out equal to the restored widths.
    const bool sortChanged = markers != m_markers;
    m_order = order;
    m_widths = widths;
    m_proportions = widths;
    m_shown = shown;
    m_markers = markers;
    applyColumns();
    m_header->viewport()->update();
    if (sortChanged)
        emit sortMarkersChanged();
}

void TQiraFileGrid::rememberLayout()
{
    // Runs before a reset. m_widths is added to, not cleared, so the widths of fields missing from
    // the next load are kept for later.
    if (!model() || model()->columnCount() == 0)
        return;
    m_order = DisplayFields();
    for (int column = 0; column < model()->columnCount(); ++column)
        if (!isColumnHidden(column))
            m_widths.insert(FieldOf(column), columnWidth(column));
}

void TQiraFileGrid::applyColumns()
{
    // The picture cache is keyed by row, and after a reset the rows may hold other files.
    m_delegate->ClearPictures();
    readFields();
    if (!model())
        return;
    const int columns = model()->columnCount();
    if (columns == 0)
        return;
    // The order: what the user last saw, then the grid's own columns, then the rest.
    QStringList order;
    for (const QString &field : m_order)
        if (ColumnOf(field) >= 0 && !order.contains(field))
            order.append(field);
    for (const TColumnDef &def : ColumnDefs())
        if (ColumnOf(def.field) >= 0 && !order.contains(def.field))
            order.append(def.field);
    for (int column = 0; column < columns; ++column)
        if (!order.contains(FieldOf(column)))
            order.append(FieldOf(column));
    // Each step moves one section into its final place; the places before it are already settled,
    // so a move only shifts later sections. For example, filename at visual position 3 moves to 0,
    // and the sections before it slide right.
    for (int visual = 0; visual < order.size(); ++visual) {
        const int logical = ColumnOf(order.at(visual));
        const int from = m_header->visualIndex(logical);
        if (from != visual)
            m_header->moveSection(from, visual);
    }
    bool known = true;
    m_fitting = true;
    for (int column = 0; column < columns; ++column) {
        const QString field = FieldOf(column);
        setColumnHidden(column, !isShown(field));
        // known stays true only while every shown column has a remembered width.
        known = known && (isColumnHidden(column) || m_widths.contains(field));
        // Without a remembered width a column gets the larger of its default and its title's
        // width: a comment_file title 250 pixels wide gives 250, not 200.
        const int width = m_widths.value(field, qMax(defaultWidth(field), m_header->TitleWidth(column)));
        setColumnWidth(column, width);
        // A width seen for the first time also becomes the field's proportion.
        if (!m_proportions.contains(field))
            m_proportions.insert(field, width);
    }
    m_fitting = false;
    applyRowHeight();
    // Widths the grid has shown before stay as they were: fitting them again at every
    // reload would let rounding walk them away.
    if (!known)
        FitColumns();
    // After a reset the current cell is set again from the dataset's cursor.
    if (TZxDatasetModel *datasets = datasetModel(); datasets && datasets->dataset())
        followDatasetCursor(datasets->dataset()->CurrentRow());
}

void TQiraFileGrid::FitColumns()
{
    // The m_fitting guard stops recursion through resizes and keeps the widths set here out of the
    // proportions.
    if (!model() || m_fitting)
        return;
    m_fitting = true;
    // The shown columns share the width in proportion to what they have, none narrower
    // than its title: a column that would be is given its title's width and the rest
    // share what remains. When even the titles do not fit, the grid scrolls and every
    // column keeps its own width, at least its title's.
    QList<int> pool;
    QHash<int, int> minimum;
    QHash<int, qint64> wanted;
    qint64 titles = 0;
    for (int column = 0; column < model()->columnCount(); ++column) {
        if (isColumnHidden(column))
            continue;
        pool.append(column);
        minimum.insert(column, qMax(MinColumnWidth, m_header->TitleWidth(column)));
        // A proportion falls back to the current width and is kept at least 1, so the total is
        // never zero.
        wanted.insert(column, qMax(m_proportions.value(FieldOf(column), columnWidth(column)), 1));
        titles += minimum.value(column);
    }
    int space = viewport()->width();
    // For example, titles needing 900 pixels in an 800-pixel viewport make the grid scroll instead
    // of squeezing.
    if (titles >= space) {
        for (int column : pool)
            setColumnWidth(column, int(qMax<qint64>(wanted.value(column), minimum.value(column))));
        pool.clear();
    }
    for (bool pinned = true; pinned && !pool.isEmpty();) {
        pinned = false;
        qint64 total = 0;
        for (int column : pool)
            total += wanted.value(column);
        for (qsizetype i = 0; i < pool.size(); ++i) {
            const int column = pool.at(i);
            // One column is pinned per pass and the pass starts over, since each pin changes every
            // other share. With space 600, wants 500 and 100, and a minimum of 120 for the second
            // column: 100×600/600 = 100 < 120, so it is pinned at 120 and the first gets 480. Once
            // the space is used up, the rest are pinned at their minimums.
            if (space <= 0 || wanted.value(column) * space / total < minimum.value(column)) {
                setColumnWidth(column, minimum.value(column));
                space -= minimum.value(column);
                pool.removeAt(i);
                pinned = true;
                break;
            }
        }
    }
    qint64 total = 0;
    for (int column : pool)
        total += wanted.value(column);
    int used = 0;
    for (qsizetype i = 0; i < pool.size(); ++i) {
        const int column = pool.at(i);
        // The last column takes the remainder, so rounding down leaves no gap: 100 pixels shared
        // three equal ways gives 33, 33 and 34.
        const int width = i + 1 == pool.size() ? space - used : int(wanted.value(column) * space / total);
        setColumnWidth(column, width);
        used += width;
    }
    m_fitting = false;
}

int TQiraFileGrid::firstShownColumn() const
{
    // Searched in visual order; 0 when every column is hidden.
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (!isColumnHidden(logical))
            return logical;
    }
    return 0;
}

void TQiraFileGrid::followDatasetCursor(int row)
{
    // Rows out of range are ignored, and so is the row that is already current, which ends the
    // round trip with currentChanged.
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() == row)
        return;
    // The current column is kept unless it is hidden.
    const int column = current.isValid() && !isColumnHidden(current.column()) ? current.column() : firstShownColumn();
    setCurrentIndex(model()->index(row, column));
}

void TQiraFileGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    TZxDBGrid::currentChanged(current, previous);
    // The row is written back only when it differs, so followDatasetCursor, triggered by the
    // dataset's row signal, finds it already current and stops.
    if (TZxDatasetModel *datasets = datasetModel(); datasets && datasets->dataset() && current.isValid()
                                                    && datasets->dataset()->CurrentRow() != current.row())
        datasets->setCurrentRow(current.row());
    // The current-row colour moves with the cursor.
    viewport()->update();
}

void TQiraFileGrid::focusInEvent(QFocusEvent *event)
{
    TZxDBGrid::focusInEvent(event);
    // CellBackground depends on hasFocus, so the viewport is repainted whenever focus comes or
    // goes.
    viewport()->update();
}

void TQiraFileGrid::focusOutEvent(QFocusEvent *event)
{
    TZxDBGrid::focusOutEvent(event);
    viewport()->update();
}

void TQiraFileGrid::ToggleCheck(const QModelIndex &index)
{
    if (readOnly() || !index.isValid() || !IsColumnEditable(index.column()))
        return;
    const bool checked = index.data(Qt::EditRole).toString() == QStringLiteral("1");
    // The check is written as 0 or 1 and read back through its text, where only "1" counts as
    // checked.
    model()->setData(index, checked ? 0 : 1, Qt::EditRole);
}

void TQiraFileGrid::keyPressEvent(QKeyEvent *event)
{
    // These keys work only when the grid is editable and no editor is open.
    if (!readOnly() && model() && state() != EditingState) {
        const QModelIndex current = currentIndex();
        if (event->key() == Qt::Key_Insert) {
            // Insert puts a new row above the current one, or at the top when there is no current
            // cell.
            const int row = current.isValid() ? current.row() : 0;
            if (model()->insertRows(row, 1))
                setCurrentIndex(model()->index(row, firstShownColumn()));
            return;
        }
        // Down on the last row, or in an empty grid, appends a row and moves to it.
        if (event->key() == Qt::Key_Down && (model()->rowCount() == 0 || (current.isValid() && current.row() == model()->rowCount() - 1))) {
            const int row = model()->rowCount();
            if (model()->insertRows(row, 1))
                setCurrentIndex(model()->index(row, current.isValid() ? current.column() : firstShownColumn()));
            return;
        }
        if (event->key() == Qt::Key_Space && current.isValid() && FieldOf(current.column()) == QStringLiteral("del")) {
            ToggleCheck(current);
            return;
        }
    }
    TZxDBGrid::keyPressEvent(event);
}

QStringList TQiraFileGrid::SelectedFileIDs() const
{
    QStringList files;
    const int column = ColumnOf(QStringLiteral("fileid"));
    if (!model() || column < 0)
        return files;
    QList<int> rows;
    if (selectionModel())
        for (const QModelIndex &row : selectionModel()->selectedRows())
            rows.append(row.row());
    if (rows.isEmpty() && currentIndex().isValid())
        rows.append(currentIndex().row());
    // Ids come in model row order, whatever the order of selection, and fall back to the current
    // row; empty ids are skipped.
    std::sort(rows.begin(), rows.end());
    for (int row : rows)
        if (const QString id = model()->index(row, column).data(Qt::EditRole).toString(); !id.isEmpty())
            files.append(id);
    return files;
}

QMimeData *TQiraFileGrid::FileDragMimeData() const
{
    auto *data = new QMimeData;
    // The ids go out as newline-separated UTF-8 under the tree view's file type.
    data->setData(TZxTreeView::FilesMimeType, SelectedFileIDs().join(u'\n').toUtf8());
    return data;
}

void TQiraFileGrid::mousePressEvent(QMouseEvent *event)
{
    // A press on a selected row may start a drag of the whole selection; the press
    // itself selects as usual, and the drag takes the rows selected before it.
    const QModelIndex pressed = indexAt(event->position().toPoint());
    m_pressAt = event->position().toPoint();
    m_dragRows.clear();
    // Dragging starts only when the grid is read-only; the rows are captured before the base press
    // can narrow the selection.
    if (event->button() == Qt::LeftButton && readOnly() && pressed.isValid() && selectionModel()
        && selectionModel()->isRowSelected(pressed.row(), QModelIndex()))
        for (const QModelIndex &row : selectionModel()->selectedRows())
            m_dragRows.append(QPersistentModelIndex(row));
    TZxDBGrid::mousePressEvent(event);
}

void TQiraFileGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragRows.isEmpty() || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance()) {
        TZxDBGrid::mouseMoveEvent(event);
        return;
    }
    // The rows selected before the press are selected again, since the press itself may have
    // narrowed the selection to a single row.
    QItemSelection rows;
    for (const QPersistentModelIndex &row : std::as_const(m_dragRows))
        if (row.isValid())
            rows.select(row, row);
    m_dragRows.clear();
    selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    auto *drag = new QDrag(this);
    drag->setMimeData(FileDragMimeData());
    // Only a move is offered, and the call returns once the drag ends.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void TQiraFileGrid::resizeEvent(QResizeEvent *event)
{
    TZxDBGrid::resizeEvent(event);
    // Sizes a hidden grid passes through while its window is built say nothing of the
    // space the columns will have; fitting to them would squeeze every column to its
    // title and lose the proportions.
    if (isVisible())
        FitColumns();
}

bool TQiraFileGrid::viewportEvent(QEvent *event)
{
    // The tooltip shows a cell's full display text, the hint for a checked deleted mark, and
    // nothing for pictures; empty text hides any tooltip showing. Returning true keeps the base
    // view from showing its own, and the cell rectangle keeps the tooltip up while the pointer
    // stays in the cell.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        QString text;
        if (index.isValid()) {
            const QString field = FieldOf(index.column());
            if (field == QStringLiteral("del"))
                text = index.data(Qt::EditRole).toString() == QStringLiteral("1") ? tr("Удален") : QString();
            else if (field != PreviewField)
                text = m_delegate->displayText(index.data(Qt::DisplayRole), locale());
        }
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
        return true;
    }
    return TZxDBGrid::viewportEvent(event);
}
