/*
 * Gives the running application its display name, desktop entry, version and window icon.
 */
#include "ui/ProgramIdentity.h"

#include "port/UserInterface.h"
#include "ui/Dialogs.h"

#include <QApplication>

namespace libraxis {

QIcon programIcon()
{
    QIcon icon;
    // Size 16 loads libraxis-16.png; every size listed needs an image of that name among the
    // resources.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/libraxis/images/libraxis-%1.png").arg(size), QSize(size, size));
    return icon;
}

void presentProgramToDesktop(const char* version)
{
    // The message-box title is the program's name (branded).
    QGuiApplication::setApplicationDisplayName(toQString(messageBoxTitle()));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(desktopFileName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(version));
    QApplication::setWindowIcon(programIcon());
}

} // namespace libraxis
