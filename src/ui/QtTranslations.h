#pragma once
// Qt's own texts (the buttons and labels of its standard dialogs) in the
// user's language, from the translations Qt is installed with.

class QCoreApplication;

namespace libraxis {

// Installs Qt's translation for the first of the user's languages that has
// one (platform::preferredLanguages); English stays when none has.
void translateQtTexts(QCoreApplication& application);

} // namespace libraxis
