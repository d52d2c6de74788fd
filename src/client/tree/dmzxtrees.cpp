/*
 * Declares every remote tree method once, in the constructor, with its name and parameter list, so
 * callers only fill the parameters by name and execute. The procedures start unbound;
 * SetConnection, or a caller binding a single one, must come before any execution. InsNode and
 * SearchNode are the two calls wrapped here; the tree form drives the others directly.
 */
#include "dmzxtrees.h"

#include "qiraserverclass.h"
#include "zxbase.h"
#include "zxdataset.h"

TdmZxTrees::TdmZxTrees(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmZxTrees"));
    // Parented to this object, so the table is freed with the module.
    mtTree = new TZxDataset(QStringLiteral("iqTree"), this);
    mtTree->setObjectName(QStringLiteral("mtTree"));

    const auto define = [](TZxStoredProc &sp, const QString &method) {
        sp.SetStoredProcName(QiraMethod(method));
    };
    // These parameter names must match the names the callers look up with ParamByName.
    define(spGetTree, QStringLiteral("GetTree"));
    spGetTree.AddParam(QStringLiteral("ParentID"), TZxParamType::String);
    spGetTree.AddParam(QStringLiteral("IsShowDel"), TZxParamType::Boolean);

    define(spInsNode, QStringLiteral("InsNode"));
    spInsNode.AddParam(QStringLiteral("NewTreeID"), TZxParamType::String);
    spInsNode.AddParam(QStringLiteral("ParentTreeID"), TZxParamType::String);
    spInsNode.AddParam(QStringLiteral("NodeText"), TZxParamType::String);

    define(spSetNodeText, QStringLiteral("SetNodeText"));
    spSetNodeText.AddParam(QStringLiteral("TreeID"), TZxParamType::String);
    spSetNodeText.AddParam(QStringLiteral("NewText"), TZxParamType::String);

    define(spDelNode, QStringLiteral("DelNode"));
    spDelNode.AddParam(QStringLiteral("TreeID"), TZxParamType::String);
    spDelNode.AddParam(QStringLiteral("Del"), TZxParamType::Int32);

    define(spDelNodeFull, QStringLiteral("DelNodeFull"));
    spDelNodeFull.AddParam(QStringLiteral("TreeID"), TZxParamType::String);

    define(spMoveNode, QStringLiteral("MoveNode"));
    spMoveNode.AddParam(QStringLiteral("TreeID"), TZxParamType::String);
    spMoveNode.AddParam(QStringLiteral("NewParentID"), TZxParamType::String);

    define(spFindTree, QStringLiteral("FindTree"));
    spFindTree.AddParam(QStringLiteral("TreeID"), TZxParamType::String);

    define(spSearchNode, QStringLiteral("SearchNode"));
    spSearchNode.AddParam(QStringLiteral("ParentID"), TZxParamType::String);
    spSearchNode.AddParam(QStringLiteral("NodeName"), TZxParamType::String);
}

TdmZxTrees::~TdmZxTrees() = default;

void TdmZxTrees::SetConnection(TZxConnection *connection)
{
    // A procedure added to the module has to be added to this list too, or it stays unbound.
    for (TZxStoredProc *sp : {&spGetTree, &spInsNode, &spSetNodeText, &spDelNode, &spDelNodeFull, &spMoveNode,
                              &spFindTree, &spSearchNode})
        sp->SetConnection(connection);
}

void TdmZxTrees::InsNode(const QString &nodeName, const QString &parentId, const QString &id)
{
    // Closed before new values are set, as each call here does with a reused procedure.
    spInsNode.Close();
    spInsNode.ParamByName(QStringLiteral("NewTreeID")).SetString(id);
    spInsNode.ParamByName(QStringLiteral("ParentTreeID")).SetString(parentId);
    spInsNode.ParamByName(QStringLiteral("NodeText")).SetString(nodeName);
    spInsNode.ExecProc();
}

QString TdmZxTrees::SearchNode(const QString &parentId, const QString &nodeName)
{
    spSearchNode.Close();
    // Both inputs are trimmed, so surrounding spaces in a typed name do not change the match.
    spSearchNode.ParamByName(QStringLiteral("ParentID")).SetString(ZxTrim(parentId));
    spSearchNode.ParamByName(QStringLiteral("NodeName")).SetString(ZxTrim(nodeName));
    spSearchNode.ExecProc();
    // The reply is trimmed too, so a reply of only spaces counts as no branch.
    return ZxTrim(spSearchNode.ParamByName(ZxReturnValueName).AsString());
}
