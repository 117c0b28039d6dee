#pragma once
// One layer: a named, coloured calendar kept in one XML file. Its records live in the store
// (CAlarmEventHolder) and carry the layer's identifier.
//
// A save never leaves the file half written: the new content goes to X.xml and is flushed
// to disk, X.back.xml becomes a link to (or copy of) the current X, and X.xml is renamed
// over X in one step.
#include "platform/Guid.h"
#include "platform/WinTypes.h"

#include <QString>

class CXMLArchive;

class CLayerInfo {
public:
    CLayerInfo() = default;

    // Path and name, shown flag, a new identifier and the colour for the layer's index.
    void Init(const QString& path, const QString& name, BOOL use, int colourIndex);
    static COLORREF ColourForIndex(int index);

    // Reads the file into the layer and its records into the store. On failure the store
    // keeps no record of it and GetError says why.
    BOOL LoadFromFile(const QString& path, BOOL import);
    // The same from an archive that loaded its document.
    BOOL ReadArchive(CXMLArchive& archive, BOOL import);
    // The same, with the "Unable to load layer: " box on failure.
    BOOL LoadWithMessage(const QString& path, BOOL import);
    BOOL SaveToFile();
    // The same, with the file error box on failure.
    BOOL SaveWithMessage();
    // The layer's members, then the store's records of the layer (or, importing, records
    // tagged with no layer).
    void Serialize(CXMLArchive& archive, BOOL import);

    QString GetError() const { return m_error; }
    // The system's error number of the last failed save, 0 when none.
    int GetErrorCode() const { return m_errorCode; }

    static QString BackupPath(const QString& path) { return path + QStringLiteral(".back.xml"); }
    static QString PendingPath(const QString& path) { return path + QStringLiteral(".xml"); }

    GUID m_LayerGuid{};
    BOOL m_bUseLayer = FALSE;
    COLORREF m_clrLayerBkgnd = 0;
    QString m_strLayerName;
    QString m_strFilePath;

private:
    // Saves under errno; false with m_errorCode set.
    bool WriteSafely(const QByteArray& content);
    bool Fail(int code, const QString& what);

    QString m_error;
    int m_errorCode = 0;
};
