// floppex: the desktop program. floppex [--home DIR] [--profile FILE] [--user-data] [BOX...]
#include "platform/filebytes.h"
#include "platform/notice.h"
#include "shell/framemodel.h"
#include "ui/framewindow.h"
#include "ui/programwindows.h"
#include "ui/qtport.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <cstdio>
#include <filesystem>
#include <new>
#include <unistd.h>

namespace {

// When memory runs out the user is told once; the allocation then fails.
void heapProblem() {
    std::set_new_handler(nullptr);
    QMessageBox::critical(nullptr, "Error", "Heap Problem");
}

QString userDataHome() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return dir + "/floppex";
}

} // namespace

int main(int argc, char** argv) {
    floppex::keepFreedMemory();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Floppex");
    QApplication::setApplicationVersion("3.0b");
    // The launcher entry, which the desktop matches the program's windows with.
    QGuiApplication::setDesktopFileName("floppex");
    QApplication::setWindowIcon(QIcon(":/pictures/Floppex1"));
    Q_INIT_RESOURCE(floppex);
    std::set_new_handler(heapProblem);

    QCommandLineParser parser;
    parser.setApplicationDescription("Floppex, the cataloguer of removable disks.");
    parser.addHelpOption();
    // --version with the copyright and licence lines, which Qt's own option does not give.
    QCommandLineOption versionOption({"v", "version"}, "Displays version information.");
    parser.addOption(versionOption);
    QCommandLineOption homeOption("home", "The home folder (boxes, icons, label files).", "DIR");
    QCommandLineOption profileOption("profile", "The settings file (WIN.INI format).", "FILE");
    QCommandLineOption dataOption(
        "user-data", "Use the program's own data folder as home (the launcher's way).");
    parser.addOption(homeOption);
    parser.addOption(profileOption);
    parser.addOption(dataOption);
    parser.addPositionalArgument("box", "Storage boxes to open after the desktop.", "[BOX...]");
    parser.process(app);
    if (parser.isSet(versionOption)) {
        std::printf("Floppex %s\n%.*s\n%.*s\n", qPrintable(QApplication::applicationVersion()),
                    static_cast<int>(floppex::kCopyright.size()), floppex::kCopyright.data(),
                    static_cast<int>(floppex::kLicenceNotice.size()),
                    floppex::kLicenceNotice.data());
        return 0;
    }

    // Box paths named on the command line are taken relative to where the user is.
    QStringList boxes;
    for (const QString& b : parser.positionalArguments())
        boxes << QDir::current().absoluteFilePath(b);

    // Both paths are the user's, relative to where the program was started; the program
    // then works in its home folder.
    const floppex::StartupPaths paths = floppex::startupPaths(
        QDir::currentPath().toStdString(), parser.value(homeOption).toStdString(),
        parser.value(profileOption).toStdString(), parser.isSet(dataOption),
        userDataHome().toStdString());
    const QString homeDir = QString::fromStdString(paths.home);
    std::error_code ec;
    std::filesystem::create_directories(homeDir.toStdString() + "/boxes", ec);
    std::filesystem::create_directories(homeDir.toStdString() + "/icons", ec);
    if (!QDir::setCurrent(homeDir)) {
        QMessageBox::critical(nullptr, "Floppex", "Cannot use the home folder " + homeDir);
        return 1;
    }

    // The program, wired in one place: the settings, the frame's state and its drive
    // services, the port of the dialogs, and the frame window with the windows of its
    // commands.
    floppex::Profile profile(floppex::Profile::defaultPath(paths.profile));
    floppex::FrameModel model(floppex::homeDirectoryFrom(homeDir.toStdString()), profile);
    // The print system's default, which the server may set (lpstat -d).
    model.setDefaultPrinter(QPrinterInfo::defaultPrinterName().toStdString());
    floppex::QtPort port;
    floppex::DiskServices services = floppex::standardDiskServices(model);
    floppex::FrameWindow frame(model, port, services, {}, floppex::programWindows(port));
    // Drive buttons for the media mounted now, and for those mounted while the program runs.
    frame.watchMedia();
    port.setFrame(&frame);
    port.setHelp([&frame](int context) { frame.showHelp(context); });
    frame.show();
    if (auto problem = floppex::profileReadMessage(profile)) port.messageBox(*problem);
    frame.startUp();
    for (const QString& b : boxes)
        frame.openBox(model.openedBox(b.toStdString()));
    return app.exec();
}
