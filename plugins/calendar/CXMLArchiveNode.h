#pragma once
// One open element of an XML archive. In storing mode each exchange writes the value as a
// child element; in loading mode it replaces the value by the text found and leaves it
// unchanged when the element is missing or its text does not parse. Element names come from
// member names: a leading "m_" and every ".m_dt" are dropped ("m_tmStart.m_dt" is "tmStart").
#include "platform/COleDateTime.h"
#include "platform/Guid.h"

#include <QDomElement>
#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class CXMLArchive;

class CXMLArchiveNode {
public:
    CXMLArchiveNode(CXMLArchive& archive, QDomElement element, QDomNode parent);

    // Storing: appends the element to its parent. Both modes: pops and deletes the node.
    void Close();
    // The number of element children (other nodes such as comments do not count); the
    // list is kept for the collection reads that follow. Throws XmlArchiveError above limit.
    int GetChildCount(int limit);
    bool HasElement() const { return !m_element.isNull(); }

    void Exchange(const char* member, QString& value, bool multiLine = false);
    // The date's value only; its status is kept.
    void Exchange(const char* member, COleDateTime& value);
    void Exchange(const char* member, double& value);
    void Exchange(const char* member, int32_t& value);
    void Exchange(const char* member, uint32_t& value);
    // Travels as an integer of which the low 8 bits are kept.
    void Exchange(const char* member, uint8_t& value);
    void Exchange(const char* member, GUID& value);
    // count flags as "0"/"1" characters; loaded only from a text of exactly count characters.
    void ExchangeFlags(const char* member, uint8_t* flags, int count);
    // One "ts" child per date; throws XmlArchiveError for more than maxCount dates.
    void Exchange(const char* member, std::vector<COleDateTime>& dates, int maxCount);

    static QString ElementName(const char* member);

    // Text forms of the values, shared with tests of stored files.
    static QString FormatDouble(double value);
    static std::optional<double> ParseDouble(const QString& text);
    static QString FormatGuid(const GUID& guid);
    static std::optional<GUID> ParseGuid(const QString& text);

private:
    friend class CXMLArchive;
    // Loading: the element that a value or child object is read from (null when missing).
    QDomElement FindValueElement(const QString& name) const;
    // Storing: appends a child element with the text.
    void WriteValue(const QString& name, const QString& text);
    std::optional<QString> ReadValue(const char* member) const;
    QDomElement TakeChild(const QString& name);

    CXMLArchive& m_archive;
    QDomElement m_element;
    QDomNode m_parent;
    std::optional<std::vector<QDomElement>> m_children;
    int m_counter = 0;
    // Loading: the descendants passed so far by name, in document order, and where the walk
    // through them goes on.
    mutable QHash<QString, std::vector<QDomElement>> m_passed;
    mutable QDomNode m_walk;
    mutable bool m_walkStarted = false;
};
