#pragma once
// Serialization of the calendar's objects to and from one XML document: every object is an
// element named after its class, every member a child element holding the value as text.
// An archive serves one file in one direction. The document is saved as raw UTF-8 without a
// declaration or indentation.
//
// Layer files are outside input (loaded layers, drop-ins, restored backups), so loading
// refuses a DOCTYPE or entity declaration, bytes that are not UTF-8, a document that is not
// well formed and any document beyond the limits below.
#include "platform/WinTypes.h"

#include <QByteArray>
#include <QDomDocument>
#include <QString>

#include <memory>
#include <vector>

class CXMLArchiveNode;

class CXMLArchive {
public:
    enum Mode { load, store };

    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
    static constexpr int kMaxDepth = 16;
    static constexpr int kMaxElements = 8 * 1024 * 1024;
    // Characters of one value's text.
    static constexpr int kMaxTextLength = 1024 * 1024;
    // Records of one collection, dates of one date list.
    static constexpr int kMaxRecords = 200000;
    static constexpr int kMaxExceptions = 10000;

    CXMLArchive(const QString& fileName, Mode mode);
    ~CXMLArchive();
    CXMLArchive(const CXMLArchive&) = delete;
    CXMLArchive& operator=(const CXMLArchive&) = delete;

    bool IsLoading() const { return m_mode == load; }
    bool IsStoring() const { return m_mode == store; }
    const QString& GetFileName() const { return m_fileName; }

    // Loading mode: reads the file; FALSE (with GetError) when it cannot be used.
    BOOL Load();
    // Loading mode: the same from bytes already read.
    BOOL LoadFromBytes(const QByteArray& bytes);
    // Storing mode: writes the document to a temporary file that then replaces the file.
    BOOL Save();
    // The document as it would be saved.
    QByteArray ToBytes() const;
    QString GetError() const { return m_error; }

    // Opens the element of an object and makes it the current node; null when the archive
    // has no open document to work in.
    CXMLArchiveNode* OpenNode(const QString& name);
    // The node on top of the stack, or null.
    CXMLArchiveNode* CurrentNode() const;

private:
    friend class CXMLArchiveNode;
    void PopNode(CXMLArchiveNode* node);
    bool Fail(const QString& error);

    QString m_fileName;
    Mode m_mode;
    QDomDocument m_document;
    std::vector<std::unique_ptr<CXMLArchiveNode>> m_stack;
    QString m_error;
};
