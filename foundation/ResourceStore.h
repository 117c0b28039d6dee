#pragma once
// The resources each deliverable carries in its binary, on the Qt resource system. Every
// deliverable has one .qrc whose prefix is its file name and whose entries are aliased
// "<type>/<id>": resource 101 of type "WAVE" of the main program is ":/calvoro/WAVE/101",
// written in calvoro's .qrc as <qresource prefix="/calvoro"><file alias="WAVE/101">...,
// picture 2207 of the common functions module ":/Tesselin.dll/GIF/2207". A module handle
// names the deliverable; null means the main program.
#include "platform/WinTypes.h"

#include <QByteArray>
#include <QString>

#include <string>

using HINSTANCE = LPCWSTR;
constexpr HINSTANCE kMainProgramResources = u"calvoro";

// Where the resource lives in the resource tree.
QString ResourcePath(UINT id, const QString& type, const QString& module);
// The resource's bytes; false when there is none.
bool ReadResource(WORD id, LPCWSTR type, HINSTANCE module, QByteArray& bytes);
// Writes the resource's bytes to a new file (an existing one is replaced whole); FALSE
// when the resource is missing or the file cannot be written.
BOOL SaveResourceToFile(WORD id, LPCWSTR type, LPCWSTR path, HINSTANCE module);
// The resource's bytes up to its first NUL or its end; empty when it is missing.
std::string LoadResourceText(WORD id, LPCWSTR type, HINSTANCE module);
