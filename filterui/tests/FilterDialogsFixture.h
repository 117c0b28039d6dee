#pragma once
// What the filter dialog tests share: the program's language file and modules, a scripted
// dialog service, the extra mobile devices, and a way to reach a dialog's controls by id.
#include "testsupport/ScriptedDialogPresenter.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace FilterDialogs {
void Prepare();
// Stores the devices (name and a made-up address each) and loads them as at start-up.
void SetMobileDevices(const QStringList& names);

// The control of the dialog itself, not of one of the detail dialogs it owns.
template <typename T>
T* Control(QWidget* dialog, const QString& id)
{
    for (T* control : dialog->findChildren<T*>(id)) {
        if (control->window() == dialog)
            return control;
    }
    ADD_FAILURE() << "no control " << qPrintable(id);
    return nullptr;
}
// Clicks the dialog's OK button.
void PressOk(QWidget* dialog);
} // namespace FilterDialogs

// Each test gets a fresh scripted presenter for the boxes it causes.
class FilterDialogsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ScriptedDialogPresenter boxes;
};
