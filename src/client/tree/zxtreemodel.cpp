/*
 * Keeps the branch tree as TZxTreeNode objects owned through unique_ptr below an invisible root,
 * and shows them as a one-column item model whose indexes carry the node pointer. Each node stores
 * its Row, which must equal its position in its parent's Children, because IndexOf builds indexes
 * from it. Append, ReplaceChildren, Remove and Move each wrap their change to the vectors in the
 * matching begin and end notifications and renumber the rows that shifted. Branches not yet read
 * show an expand button from the server's child count until ReplaceChildren marks them Fetched.
 */
#include "zxtreemodel.h"

#include "zxtreeimages.h"

TZxTreeModel::TZxTreeModel(QObject *parent) : QAbstractItemModel(parent), m_root(std::make_unique<TZxTreeNode>())
{
    // Marking the root as read keeps hasChildren on an invalid index to the children actually
    // held, never the unread-branch rule.
    m_root->Fetched = true;
}

TZxTreeModel::~TZxTreeModel() = default;

TZxTreeNode *TZxTreeModel::nodeOrRoot(const QModelIndex &index) const
{
    // An invalid index stands for the root here, so index, rowCount and Append treat top-level
    // branches as the root's children; Node instead gives nullptr, so data, Remove and SetLabel do
    // nothing for it.
    return index.isValid() ? static_cast<TZxTreeNode *>(index.internalPointer()) : m_root.get();
}

TZxTreeNode *TZxTreeModel::Node(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<TZxTreeNode *>(index.internalPointer()) : nullptr;
}

QModelIndex TZxTreeModel::IndexOf(const TZxTreeNode *node) const
{
    if (!node || node == m_root.get())
        return {};
    // The stored Row is used as is, so a stale Row would point views at the wrong position.
    return createIndex(node->Row, 0, const_cast<TZxTreeNode *>(node));
}

QModelIndex TZxTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only column 0 exists and only it has children, so anything else gets an invalid index.
    if (column != 0 || row < 0 || parent.column() > 0)
        return {};
    const TZxTreeNode *owner = nodeOrRoot(parent);
    if (row >= int(owner->Children.size()))
        return {};
    return createIndex(row, 0, owner->Children[std::size_t(row)].get());
}

QModelIndex TZxTreeModel::parent(const QModelIndex &child) const
{
    const TZxTreeNode *node = Node(child);
    if (!node)
        return {};
    // A top-level node's Parent is the root, which IndexOf turns into an invalid index, as
    // parent() must return for top-level items.
    return IndexOf(node->Parent);
}

int TZxTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return int(nodeOrRoot(parent)->Children.size());
}

int TZxTreeModel::columnCount(const QModelIndex &) const { return 1; }

bool TZxTreeModel::hasChildren(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return false;
    const TZxTreeNode *node = nodeOrRoot(parent);
    if (!node->Children.empty())
        return true;
    // A branch the server says has children shows its expand button before they are read.
    return !node->Fetched && node->Rec.CCount > 0;
}

QVariant TZxTreeModel::data(const QModelIndex &index, int role) const
{
    const TZxTreeNode *node = Node(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node->Text;
    case IdRole:
        return node->Rec.Id;
    case ImageIndexRole:
        return node->ImageIndex;
    case SelectedIndexRole:
        return node->SelectedIndex;
    case ExpandedIndexRole:
        return node->ExpandedIndex;
    case Qt::AccessibleDescriptionRole:
        return spokenState(*node);
    default:
        return {};
    }
}

// What the pictures show, for those who do not see them: how deep the branch lies,
// and whether it is marked deleted or has rights of its own.
QString TZxTreeModel::spokenState(const TZxTreeNode &node)
{
    int level = 0;
    for (const TZxTreeNode *up = node.Parent; up; up = up->Parent)
        ++level;
    // The ranges assume TZxTreeImages lists the pictures of each state side by side, from normal
    // to expanded.
    if (node.ImageIndex >= TZxTreeImages::DeletedNormal && node.ImageIndex <= TZxTreeImages::DeletedExpanded)
        return tr("Уровень %1, удалена").arg(level);
    if (node.ImageIndex >= TZxTreeImages::RightsNormal && node.ImageIndex <= TZxTreeImages::RightsExpanded)
        return tr("Уровень %1, назначены права").arg(level);
    return tr("Уровень %1").arg(level);
}

Qt::ItemFlags TZxTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    // The view's in-place editor opens only while SetEditable has turned this on.
    if (m_editable)
        result |= Qt::ItemIsEditable;
    return result;
}

Qt::DropActions TZxTreeModel::supportedDropActions() const { return Qt::MoveAction; }

Qt::DropActions TZxTreeModel::supportedDragActions() const { return Qt::MoveAction; }

void TZxTreeModel::SetEditable(bool editable) { m_editable = editable; }

void TZxTreeModel::renumber(TZxTreeNode *parent, int from)
{
    // A negative from is clamped to 0; rows before from keep their numbers, so callers pass the
    // first position that changed.
    for (std::size_t i = std::size_t(std::max(from, 0)); i < parent->Children.size(); ++i)
        parent->Children[i]->Row = int(i);
}

void TZxTreeModel::Clear()
{
    // A reset rather than a row removal, since every node goes at once and all persistent indexes
    // become invalid.
    beginResetModel();
    m_root->Children.clear();
    endResetModel();
}

QModelIndex TZxTreeModel::Append(const QModelIndex &parent, std::unique_ptr<TZxTreeNode> node)
{
    TZxTreeNode *owner = nodeOrRoot(parent);
    const int row = int(owner->Children.size());
    // The node's Parent and Row are set before endInsertRows, so views reading the new row in that
    // notification see it complete.
    beginInsertRows(parent, row, row);
    node->Parent = owner;
    node->Row = row;
    TZxTreeNode *added = node.get();
    owner->Children.push_back(std::move(node));
    endInsertRows();
    return IndexOf(added);
}

void TZxTreeModel::ReplaceChildren(const QModelIndex &parent, std::vector<std::unique_ptr<TZxTreeNode>> children)
{
    TZxTreeNode *owner = nodeOrRoot(parent);
    if (!owner->Children.empty()) {
        // Clearing destroys the old nodes with their subtrees; the removal notice comes first so
        // views drop their indexes to them.
        beginRemoveRows(parent, 0, int(owner->Children.size()) - 1);
        owner->Children.clear();
        endRemoveRows();
    }
    // Set even when no children arrive, so hasChildren stops showing the expand button that CCount
    // alone would give.
    owner->Fetched = true;
    if (!children.empty()) {
        beginInsertRows(parent, 0, int(children.size()) - 1);
        for (auto &child : children)
            child->Parent = owner;
        owner->Children = std::move(children);
        renumber(owner, 0);
        endInsertRows();
    } else if (parent.isValid()) {
        // The expand button goes now that the branch is known to be empty; views only
        // ask again on a new layout.
        emit layoutAboutToBeChanged({QPersistentModelIndex(parent)});
        emit layoutChanged({QPersistentModelIndex(parent)});
    }
}

void TZxTreeModel::Remove(const QModelIndex &index)
{
    TZxTreeNode *node = Node(index);
    if (!node)
        return;
    TZxTreeNode *owner = node->Parent;
    const int row = node->Row;
    // The parent index is taken while the node still exists.
    beginRemoveRows(index.parent(), row, row);
    // Erasing destroys the node and its subtree; renumbering from its row fixes the later
    // siblings, so removing row 1 of four children turns rows 2 and 3 into 1 and 2.
    owner->Children.erase(owner->Children.begin() + row);
    renumber(owner, row);
    endRemoveRows();
}

void TZxTreeModel::Move(const QModelIndex &index, const QModelIndex &newParent)
{
    TZxTreeNode *node = Node(index);
    TZxTreeNode *target = nodeOrRoot(newParent);
    if (!node)
        return;
    TZxTreeNode *owner = node->Parent;
    const int row = node->Row;
    // The destination is the child count before the move, the position beginMoveRows expects for
    // appending; for a node at row 2 of three children under the same parent it is 3, row plus
    // one, which beginMoveRows would refuse as no move.
    const int destination = int(target->Children.size());
    if (owner == target && row == destination - 1)
        return; // already the last child there
    // Refuses a move into the node itself or below it.
    if (!beginMoveRows(index.parent(), row, row, newParent, destination))
        return;
    // The node is taken out of its slot before the erase, so it survives the removal from its old
    // parent.
    std::unique_ptr<TZxTreeNode> taken = std::move(owner->Children[std::size_t(row)]);
    owner->Children.erase(owner->Children.begin() + row);
    renumber(owner, row);
    taken->Parent = target;
    target->Children.push_back(std::move(taken));
    // Only the appended child needs a new Row in the target; when the target is the old parent the
    // renumber from row already fixed the others.
    renumber(target, int(target->Children.size()) - 1);
    endMoveRows();
}

void TZxTreeModel::SetLabel(const QModelIndex &index, const QString &text)
{
    TZxTreeNode *node = Node(index);
    if (!node)
        return;
    node->Text = text;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
}

void TZxTreeModel::ForEach(const std::function<bool(TZxTreeNode *)> &visit) const
{
    // Iterative, so that a deep tree cannot exhaust the stack.
    std::vector<std::pair<TZxTreeNode *, std::size_t>> stack{{m_root.get(), 0}};
    while (!stack.empty()) {
        // The binding to the top entry is made anew each pass, and next is advanced before the
        // child is pushed, since emplace_back may reallocate the stack.
        auto &[node, next] = stack.back();
        if (next >= node->Children.size()) {
            stack.pop_back();
            continue;
        }
        TZxTreeNode *child = node->Children[next++].get();
        // A visitor returning false ends the whole walk at once; otherwise the child's own
        // children are visited next, before its later siblings.
        if (!visit(child))
            return;
        stack.emplace_back(child, 0);
    }
}
