#pragma once
// The composer's own file for the HTML editor in the temporary-files folder. Each composer
// gets a name no other composer has ("_cv_tmp_##_" and a random part), reserved by creating
// the file empty, so that closing one composer never deletes another's body.
#include <QString>

namespace ComposerTempFile {
// A new empty file "_cv_tmp_##_<unique>.html"; empty text when it cannot be created.
QString Reserve();
// Whether the file holds a body: a reserved file stays empty until one is written.
bool HasContent(const QString& path);
} // namespace ComposerTempFile
