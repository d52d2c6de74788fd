#include "dmzxupdates.h"
#include "fmqiraclientmains.h"
#include "zxapplication.h"
#include "zxerror.h"
#include "zxlanguage.h"
#include "zxroot.h"
#include "zxwaitcursor_widgets.h"
#include "zxwidgetresponder.h"

#include <QPointer>

#include <cstdio>

int main(int argc, char **argv)
{
    TZxApplication app(argc, argv);
    Tzxroot root;
    root.Init();
    UseInterfaceLanguage(LanguageFromSetting(root.CurrentLang));
    TZxWidgetResponder responder;
    SetMessageResponder(&responder);
    TZxOverrideWaitCursor waitCursor;
    SetWaitCursor(&waitCursor);

    QPointer<TfmQiraClientMain> mainWindow = new TfmQiraClientMain;
    // After an accepted update the restart script waits for this process to end.
    int result = 0;
    if (!TdmZxUpdates::Restarting()) {
        mainWindow->show();
        result = app.exec();
    }

    try {
        root.Destr();
    } catch (const EZxError &error) {
        std::fprintf(stderr, "Settings not saved: %s\n", qPrintable(error.message()));
    }
    delete mainWindow; // still alive when the program was ended without closing it
    SetWaitCursor(nullptr);
    SetMessageResponder(nullptr);
    return result;
}
