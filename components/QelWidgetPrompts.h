// The prompts of the desktop program: Qt's message boxes over the main window, modal dialogs,
// the system clipboard and the desktop's default programs. Every modal dialog of the program runs
// through RunModal, so that tests answer dialogs by overriding it instead of waiting for a user.
#pragma once

#include "QelPrompts.h"

#include <QMargins>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QDialog;

class IQelWidgetPrompts : public IQelPrompts {
public:
    // Shows Dialog modally and returns its result.
    virtual int RunModal(QDialog& Dialog) = 0;
    // The window that message boxes sit over while it is on screen.
    virtual void SetDialogParent(QWidget* Parent) = 0;

    // The components' own boxes, over the dialog or control that shows them rather than the
    // main window. A warning titled "Warning" with an OK button.
    virtual void WarnOver(QWidget* Parent, const QString& Text) = 0;
    // A box without an icon, titled Title, with an OK button; Text is shown as it is, never as markup.
    virtual void InformOver(QWidget* Parent, const QString& Title, const QString& Text) = 0;
    // Lets the user choose an existing file, starting in Directory with FileName selected;
    // Filters are the file dialog's name filters. Empty when the user cancelled.
    virtual QString ChooseFileToOpen(QWidget* Parent, const QString& Directory, const QString& FileName,
                                     const QStringList& Filters) = 0;

    // The frame the window manager draws around the top-level window Form, as last measured;
    // empty before the window has been shown and framed, and without a window manager.
    virtual QMargins FrameMargins(const QWidget* Form) = 0;
};

class TQelWidgetPrompts : public IQelWidgetPrompts {
public:
    void SetDialogParent(QWidget* Parent) override { FParent = Parent; }

    TQelModalResult MessageDlg(const QString& Msg, TQelMsgDlgType DlgType, TQelMsgDlgButtons Buttons) override;
    std::optional<QString> ClipboardText() override;
    void OpenDocument(const QString& UrlOrPath) override;
    int RunModal(QDialog& Dialog) override;
    void WarnOver(QWidget* Parent, const QString& Text) override;
    void InformOver(QWidget* Parent, const QString& Title, const QString& Text) override;
    QString ChooseFileToOpen(QWidget* Parent, const QString& Directory, const QString& FileName,
                             const QStringList& Filters) override;
    QMargins FrameMargins(const QWidget* Form) override;

private:
    QPointer<QWidget> FParent;
};
