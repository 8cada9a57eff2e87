/*
 * Tries the user's languages in order of preference and installs the first qtbase_ translation
 * that loads, "de" asking for qtbase_de.
 */
#include "ui/QtTranslations.h"

#include "platform/ProgramLocation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace libraxis {

void translateQtTexts(QCoreApplication& application)
{
    const QString directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const std::string& language : platform::preferredLanguages()) {
        auto* translator = new QTranslator(&application);
        if (translator->load(QStringLiteral("qtbase_") + QString::fromStdString(language), directory)) {
            QCoreApplication::installTranslator(translator);
            return;
        }
        // Its parent would otherwise keep the unloaded translator until the application ends.
        delete translator;
    }
}

} // namespace libraxis
