#pragma once
// Fetches an optional module that the update list offers but the install folder lacks:
// asks the user, downloads it into a temporary file beside its place, inflates it when
// the list says it is compressed, keeps it only with the publisher's signature, then puts
// it in place and records it in the list of installed files.
#include "modules/common/ICommonFun.h"

#include <QString>

class OptionalModuleInstaller {
public:
    struct Question {
        bool ask = false;
        QString title;
        QString moduleNotPresent;
        QString doYouWant;
        QString fileSize;
    };

    // The object whose own methods fetch the list, download, inflate and record.
    OptionalModuleInstaller(ICommonFun& owner, LONG parentWindow);

    // S_OK once installed, S_FALSE when the module is in place already, E_ABORT when the
    // user declined, E_FAIL otherwise.
    HRESULT Prepare(const QString& fileName, const Question& question, bool isNT);

    // Whether the list's PATH and NAME name a file inside the install folder: PATH begins
    // with a separator and has no ".." part, NAME is a plain file name.
    static bool IsSafePlace(const QString& path, const QString& name);

private:
    bool Download(const QString& url, const QString& localPath, bool zipped);

    ICommonFun& m_owner;
    LONG m_parentWindow;
};
