// Fuzz entry point for the layer file reader: the archive's checks, then the records as the
// store reads them, then the questions every view asks of them. Any input must load or be
// refused without a crash, and the questions must answer promptly.
#include "plugins/calendar/CAlarmEvent.h"
#include "plugins/calendar/CXMLArchive.h"
#include "plugins/calendar/CXMLArchiveNode.h"
#include "plugins/calendar/XmlArchiveError.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CXMLArchive archive(QString(), CXMLArchive::load);
    if (!archive.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))))
        return 0;
    std::vector<std::unique_ptr<CAlarmEvent>> records;
    try {
        CXMLArchiveNode* layer = archive.OpenNode(QStringLiteral("CLayerInfo"));
        int32_t shown = 0;
        uint32_t colour = 0;
        GUID id{};
        QString name;
        layer->Exchange("bUseLayer", shown);
        layer->Exchange("clrLayerBkgnd", colour);
        layer->Exchange("LayerGuid", id);
        layer->Exchange("strLayerName", name);
        CXMLArchiveNode* holder = archive.OpenNode(QStringLiteral("CAlarmEventHolder"));
        const int count = holder->GetChildCount(CXMLArchive::kMaxRecords);
        for (int i = 0; i < count; ++i) {
            records.push_back(std::make_unique<CAlarmEvent>());
            records.back()->Serialize(archive);
        }
        holder->Close();
        layer->Close();
    } catch (const XmlArchiveError&) {
        return 0;
    }
    for (const auto& record : records) {
        const DATE start = record->m_tmStart.m_dt;
        for (int k = -3; k < 6; ++k)
            record->GetOccurrence(k);
        for (int day = -40; day < 400; day += 7) {
            record->CoversDay(start + day);
            record->OccursOnOrAfter(start + day);
            record->EndsOnDay(start + day);
            record->GetStartTimeOnDay(start + day);
        }
        record->FindOccurrence(start + 1000, TRUE);
        record->GetNextAlarm(start + 30, TRUE);
        record->ResetAlarmCount(start + 400);
        record->AcknowledgeAlarms();
    }
    // What was read must store again as a document that loads.
    CXMLArchive out(QString(), CXMLArchive::store);
    CXMLArchiveNode* layer = out.OpenNode(QStringLiteral("CLayerInfo"));
    for (const auto& record : records)
        record->Serialize(out);
    layer->Close();
    CXMLArchive reread(QString(), CXMLArchive::load);
    if (!reread.LoadFromBytes(out.ToBytes()))
        __builtin_trap();
    return 0;
}
