#pragma once
// The local copy of the published update list ("Live_update.dat2" in the user's data
// folder): fetched again when the server's copy changed (its Last-Modified), on Mondays and
// while Shift is held, and replaced only by a whole, signed list.
#include "modules/common/ICommonFun.h"

#include <QString>

class LiveUpdateListCopy {
public:
    // The object whose own methods inflate the compressed list.
    explicit LiveUpdateListCopy(ICommonFun& owner);

    static QString LocalPath();
    // Flags 1 and 3 take an existing copy as it is; flags 0 and 1 report failures in
    // boxes.
    HRESULT Ensure(LONG flags);

private:
    ICommonFun& m_owner;
};
