#pragma once
// The private folder in "Temp Files" where a composer or a reader keeps the files of one
// message (attachments, extracted parts, the editor's page).
#include <QString>

// Without a path: makes a new folder "_cv_tmp_##_msg_<ticks>" (with "_<n>" added when that
// name is taken, so two windows never share one) and gives its path; empty when no
// folder could be made. With a path: deletes that folder tree when the lower-cased path
// contains "temp files", and gives an empty text.
QString CreateReaderTempFolder(const QString& path = QString());
