/*
 * Loads an XML document into a DOM tree, or collects one and saves it, and hands out the nodes
 * through which objects read or write their values. When loading, the bytes are decoded and
 * scanned against the limits before the tree is built, and OpenNode then looks up elements in it.
 * When storing, OpenNode creates elements that join the tree only when their node is closed, so
 * nodes must be closed before ToBytes or Save. The archive owns the open nodes in a stack, whose
 * top is the parent of the next one.
 */
#include "plugins/calendar/CXMLArchive.h"

#include "plugins/calendar/CXMLArchiveNode.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamReader>

CXMLArchive::CXMLArchive(const QString& fileName, Mode mode) : m_fileName(fileName), m_mode(mode) {}

CXMLArchive::~CXMLArchive() = default;

// Clears the document along with setting the error, so that nodes opened after a failed load have
// no element and leave their values unchanged.
bool CXMLArchive::Fail(const QString& error)
{
    m_error = error;
    m_document.clear();
    return false;
}

BOOL CXMLArchive::Load()
{
    if (!IsLoading())
        return FALSE;
    // A missing file has size 0 here, passes this check and is reported by open below.
    if (QFileInfo(m_fileName).size() > kMaxFileBytes)
        return Fail(QStringLiteral("the file is larger than %1 bytes").arg(kMaxFileBytes));
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(file.errorString());
    // Read one byte past the limit, so that a file that grew meanwhile is still refused.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    // A failed read only shows in error(), as the returned bytes may simply be short or empty.
    if (file.error() != QFileDevice::NoError)
        return Fail(file.errorString());
    return LoadFromBytes(bytes);
}

BOOL CXMLArchive::LoadFromBytes(const QByteArray& bytes)
{
    if (!IsLoading())
        return FALSE;
    // Deletes every node still open, so node pointers obtained before this call must not be used
    // again.
    m_stack.clear();
    if (bytes.size() > kMaxFileBytes)
        return Fail(QStringLiteral("the file is larger than %1 bytes").arg(kMaxFileBytes));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return Fail(QStringLiteral("the file is not UTF-8 text"));

    // Check the whole document against the limits before the tree is built.
    QXmlStreamReader reader(text);
    int depth = 0;
    int elements = 0;
    qsizetype textLength = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return Fail(QStringLiteral("the file declares a document type or entities"));
        case QXmlStreamReader::StartElement:
            if (++depth > kMaxDepth)
                return Fail(QStringLiteral("elements are nested deeper than %1").arg(kMaxDepth));
            if (++elements > kMaxElements)
                return Fail(QStringLiteral("the file has more than %1 elements").arg(kMaxElements));
            textLength = 0;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            textLength = 0;
            break;
        // One value may arrive in several pieces, for example around a comment, so lengths add up
        // until the next start or end of an element.
        case QXmlStreamReader::Characters:
            textLength += reader.text().size();
            if (textLength > kMaxTextLength)
                return Fail(QStringLiteral("a value is longer than %1 characters").arg(kMaxTextLength));
            break;
        default:
            break;
        }
    }
    // A syntax error ends the loop as well, because atEnd() turns true on it.
    if (reader.hasError())
        return Fail(QStringLiteral("line %1: %2").arg(reader.lineNumber()).arg(reader.errorString()));
    if (elements == 0)
        return Fail(QStringLiteral("the file holds no element"));

    QString error;
    if (!m_document.setContent(text, &error))
        return Fail(error);
    m_error.clear();
    return TRUE;
}

QByteArray CXMLArchive::ToBytes() const
{
    // -1: no indentation and no line breaks between elements.
    return m_document.toByteArray(-1);
}

BOOL CXMLArchive::Save()
{
    if (!IsStoring())
        return FALSE;
    QSaveFile file(m_fileName);
    // Only commit replaces the target, so a failure in any step leaves the existing file as it
    // was. The document is kept too, and Save can be called again.
    if (!file.open(QIODevice::WriteOnly) || file.write(ToBytes()) < 0 || !file.commit()) {
        m_error = file.errorString();
        return FALSE;
    }
    return TRUE;
}

CXMLArchiveNode* CXMLArchive::CurrentNode() const
{
    return m_stack.empty() ? nullptr : m_stack.back().get();
}

CXMLArchiveNode* CXMLArchive::OpenNode(const QString& name)
{
    CXMLArchiveNode* top = CurrentNode();
    QDomNode parent = top ? QDomNode(top->m_element) : QDomNode(m_document);
    QDomElement element;
    if (IsStoring()) {
        if (top && top->m_element.isNull())
            return nullptr;
        element = m_document.createElement(name);
    } else if (top) {
        element = top->TakeChild(name);
    } else if (!m_document.documentElement().isNull()) {
        const QDomElement root = m_document.documentElement();
        // With no node open the search starts at the root each time: the root itself when the name
        // fits, otherwise its first descendant of that name.
        element = root.tagName() == name ? root : root.elementsByTagName(name).item(0).toElement();
    }
    // When loading, a name that was not found still gets a node, whose HasElement() is false.
    m_stack.push_back(std::make_unique<CXMLArchiveNode>(*this, element, parent));
    return m_stack.back().get();
}

void CXMLArchive::PopNode(CXMLArchiveNode* node)
{
    for (auto it = m_stack.begin(); it != m_stack.end(); ++it) {
        if (it->get() == node) {
            m_stack.erase(it);
            return;
        }
    }
}
