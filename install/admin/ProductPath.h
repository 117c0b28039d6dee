#pragma once
// The path rule of the elevated helper. A text passes when, lower-cased, it holds no "..",
// no '%' and the product name "calvoro"; a path the helper acts on must also resolve,
// without following any symbolic link, to a place inside the folder it is meant for.
// Breaking the rule ends the helper at once: a beep, the "path error" box with the text,
// exit code 1 and no reply.
#include <QString>

bool PassesProductPathRule(const QString& text);
// The text's path with "\" and "/" as separators, resolved part by part without following
// links (parts from the first missing one on may be missing): empty when a part is a link
// or the result is not inside folder (folder itself counts when allowFolderItself). folder
// must be a resolved path.
QString ResolveInsideFolder(const QString& text, const QString& folder, bool allowFolderItself);

[[noreturn]] void EndWithPathError(const QString& text);
// The rule alone; returns only when the text passes.
void CheckProductPath(const QString& text);
// The rule and the resolution; returns the resolved path.
QString CheckProductPathInside(const QString& text, const QString& folder, bool allowFolderItself);
