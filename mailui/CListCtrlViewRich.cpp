/*
 * Turns a row number into the state and picture with which MessageCellDelegate paints it. The
 * row's item data is a plain index when a folder source is set, and otherwise a key that holds an
 * account and an index into that account's list. Records are looked up at each call, and a row or
 * index past the end gives the plain state or no picture.
 */
#include "mailui/CListCtrlViewRich.h"

#include "mail/accounts/EMAILDATA.h"
#include "mail/store/CEmailFolderCache.h"
#include "mailui/MessageCellDelegate.h"
#include "mailui/MessageRowKey.h"

#include <mutex>

CListCtrlViewRich::CListCtrlViewRich(QWidget* parent)
    : CListCtrlExtra(parent)
    , m_heavyFont(font())
{
    // The font is copied at construction, so a later font change on the list does not reach the
    // heavy font.
    m_heavyFont.setWeight(QFont::Black);
    setItemDelegate(new MessageCellDelegate(this));
}

CListCtrlViewRich::RowState CListCtrlViewRich::StateOfRow(int row) const
{
    RowState state;
    if (row < 0 || row >= GetItemCount())
        return state;
    if (m_folder != nullptr) {
        const LPARAM index = GetItemData(row);
        if (index >= 0 && index < m_folder->GetCount()) {
            state.unread = !m_folder->GetAt(int(index)).m_bRead;
            state.spam = m_folder->GetAt(int(index)).m_bSpam;
        }
        return state;
    }
    if (m_messages == nullptr)
        return state;
    const LPARAM key = GetItemData(row);
    const int account = MessageRowAccount(key);
    const int index = MessageRowIndex(key);
    if (account >= EMAILDATA::kLists)
        return state;
    // The lock must be held before the size is checked, or the list could shrink between the check
    // and the access.
    std::lock_guard<CCriticalSection> lock(m_messages->Lock());
    const auto& list = m_messages->lists[size_t(account)];
    if (index < 0 || size_t(index) >= list.size())
        return state;
    state.unread = list[size_t(index)].bRead == 0;
    state.spam = list[size_t(index)].bSpam != 0;
    return state;
}

QPixmap CListCtrlViewRich::CellImage(int row, int column) const
{
    if (m_folder == nullptr || column != m_readCountColumn || row < 0 || row >= GetItemCount())
        return {};
    const LPARAM index = GetItemData(row);
    if (index < 0 || index >= m_folder->GetCount())
        return {};
    const READ_TRACKING_INFO& tracking = m_folder->GetAt(int(index)).m_ReadTracking;
    return tracking.IsTracked() && tracking.m_nReadCount == 0 ? m_warning : QPixmap();
}
