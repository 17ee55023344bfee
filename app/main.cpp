// lumaren                       start in the current folder (the working folder)
// lumaren --init-folder DIR     make DIR a working folder (empty databases); a
//                               folder missing some of them is completed, a
//                               complete one is left alone
// lumaren --init-folder DIR --sample   the same, with the invented sample data
// lumaren --read-access FILE [TABLE]   internal: the Access reader's child
//                               process (see exchange/accessdb.h)
#include "app/startup.h"
#include "app/windows.h"
#include "data/database.h"
#include "data/workfolder.h"
#include "exchange/accessdb.h"
#include "platform/widgetdialogs.h"
#include "shell/application.h"
#include "shell/lumindul.h"
#include "shell/translations.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstring>

namespace {

int initFolder(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int at = int(args.indexOf(QStringLiteral("--init-folder")));
    if (at + 1 >= args.size()) {
        std::fprintf(stderr, "usage: lumaren --init-folder DIR [--sample]\n");
        return 2;
    }
    const QString folder = args.at(at + 1);
    QStringList created;
    const QString error = lum::data::initWorkingFolder(folder, args.contains(QStringLiteral("--sample")), &created);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "lumaren: %s\n", qPrintable(error));
        return 1;
    }
    const QString path = QDir(folder).absolutePath();
    if (created.isEmpty())
        std::printf("lumaren: %s already holds every database; nothing was changed\n", qPrintable(path));
    else
        std::printf("lumaren: working folder ready: %s (created: %s)\n", qPrintable(path),
                    qPrintable(created.join(QStringLiteral(", "))));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--init-folder") == 0)
            return initFolder(argc, argv);
        if (std::strcmp(argv[i], lum::exchange::kReadAccessCommand) == 0)
            return lum::exchange::runAccessReader(argc, argv);
    }

    // A failure that no window caught is told and survived (shell/application.h).
    lum::shell::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumaren"));
    // Qt's own buttons and dialogs speak Hungarian too (English when the
    // translations are not installed).
    lum::shell::installQtTranslations();
    lum::ui::installWidgetDialogs();
    // The working folder is the current directory at start; nothing is ever
    // written beside the executable.
    lum::data::setWorkingFolder(QDir::currentPath());

    lum::app::registerAllWindows();

    // The single-instance lock, the start-up steps, the main window with its
    // format check, the event loop.
    const int code = lum::shell::runProgram(lum::app::startUpSteps());
    lum::data::closeAll();
    return code;
}
