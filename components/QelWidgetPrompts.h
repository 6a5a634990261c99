// The prompts of the desktop program: Qt's message boxes over the main window, modal dialogs,
// the system clipboard and the desktop's default programs. Every modal dialog of the program runs
// through RunModal, so that tests answer dialogs by overriding it instead of waiting for a user.
#pragma once

#include "QelPrompts.h"

#include <QPointer>
#include <QWidget>

class QDialog;

class IQelWidgetPrompts : public IQelPrompts
{
public:
    // Shows Dialog modally and returns its result.
    virtual int RunModal(QDialog& Dialog) = 0;
    // The window that message boxes sit over while it is on screen.
    virtual void SetDialogParent(QWidget* Parent) = 0;
};

class TQelWidgetPrompts : public IQelWidgetPrompts
{
public:
    void SetDialogParent(QWidget* Parent) override { FParent = Parent; }

    TQelModalResult MessageDlg(const QString& Msg, TQelMsgDlgType DlgType, TQelMsgDlgButtons Buttons) override;
    std::optional<QString> ClipboardText() override;
    void OpenDocument(const QString& UrlOrPath) override;
    int RunModal(QDialog& Dialog) override;

    // The prompts of a program that has not set up its own (components used on their own).
    static TQelWidgetPrompts& Default();

private:
    QPointer<QWidget> FParent;
};
