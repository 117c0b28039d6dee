#pragma once
// What the store tests share: a clean store, calendar folder and calendar key for each test,
// and small builders of layers and records.
#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/CalendarValues.h"

#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace StoreTest {

inline QString CalendarFolder()
{
    return QString::fromUtf16(GetCalendarFolder());
}

inline QString InFolder(const QString& name)
{
    return CalendarFolder() + QStringLiteral("/") + name;
}

// An empty store and calendar folder, the calendar key without values.
inline void Reset()
{
    CAlarmEventHolder::Instance().Clear();
    QDir folder(CalendarFolder());
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        folder.remove(name);
    DeleteRegKey(HKEY_CURRENT_USER, CALENDAR_KEY);
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALENDAR_KEY));
}

// A record titled title in the layer.
inline CAlarmEvent* AddRecord(const GUID& layer, const QString& title, bool recurring = false)
{
    CAlarmEvent* record = CAlarmEventHolder::Instance().NewEvent(&layer);
    record->m_strTitle = title;
    record->m_tmStart.m_dt = 45000.375;
    record->m_tmEnd.m_dt = 45000.5;
    if (recurring)
        record->m_bRepeatRateType = CAlarmEvent::repeatWeekly;
    return record;
}

// The titles of the layer's records in store order.
inline QStringList TitlesOf(const GUID& layer)
{
    QStringList titles;
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    for (int i = 0; i < store.GetEventCount(); ++i)
        if (store.GetEvent(i)->m_guidLayer == layer)
            titles.append(store.GetEvent(i)->m_strTitle);
    return titles;
}

inline QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace StoreTest
