#pragma once
// Names in the update lists are spelt as the installation once spelt them ("\LANGUAGES\",
// "COM_modules"), while the folders on disk keep the casing of the code that made them.
#include <QString>

namespace LiveUpdate {

// root + "/" + relative, where every part of relative that exists on disk in another
// letter case takes that spelling; the parts from the first missing one on stay as given.
QString FindPathIgnoringCase(const QString& root, const QString& relative);

} // namespace LiveUpdate
