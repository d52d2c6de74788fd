/*
 * Provides helpers around TZxDataset for loading an image and filling audit columns. The two Stamp
 * functions take the current time and session login from the application root and write them into
 * columns found by name. Columns that are absent or read-only are skipped, so a dataset without
 * these columns is left alone.
 */
#include "zxdatasetroutines.h"

#include "zxdataset.h"
#include "zxdataseterror.h"
#include "zxroot.h"

#include <QCoreApplication>

namespace {

Tzxroot &root()
{
    Tzxroot *instance = Tzxroot::Instance();
    // Without an application root there is no time or user to stamp, so stamping refuses here
    // instead of writing nulls.
    if (!instance)
        throw EZxDatasetError(QCoreApplication::translate(
            "ZxDatasetRoutines", "Корень приложения не создан: некому назвать время и пользователя"));
    return *instance;
}

// A read-only column keeps what it has: setting it would refuse the whole new row.
void setWhereWritable(TZxDataset &dataset, const QString &name, const QVariant &value)
{
    TZxField *field = dataset.FindField(name);
    if (field && !field->ReadOnly())
        field->SetValue(value);
}

} // namespace

void LoadDatasetImage(const QByteArray &bytes, TZxDataset &dataset)
{
    // An empty byte array leaves the dataset as it is instead of failing inside LoadFromImage.
    if (bytes.isEmpty())
        return;
    dataset.LoadFromImage(bytes);
}

void StampOnCreate(TZxDataset &dataset)
{
    const Tzxroot &app = root();
    setWhereWritable(dataset, QStringLiteral("datecreate"), app.GetNow());
    setWhereWritable(dataset, QStringLiteral("usercreate"), app.Sess.Login);
    // A new row starts with Del set to 0 and active set to 1, whenever those columns exist and are
    // writable.
    setWhereWritable(dataset, QStringLiteral("Del"), 0);
    setWhereWritable(dataset, QStringLiteral("active"), 1);
}

void StampOnUpdate(TZxDataset &dataset)
{
    const Tzxroot &app = root();
    setWhereWritable(dataset, QStringLiteral("dateupdate"), app.GetNow());
    setWhereWritable(dataset, QStringLiteral("userupdate"), app.Sess.Login);
}
