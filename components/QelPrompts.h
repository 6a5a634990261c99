// How the program reaches the user: message boxes, choices, progress, the clipboard and opening a
// document. The desktop program answers with widgets, tessaly-cli on the terminal, tests with
// recorders; every part of the program that asks or tells the user receives one of these.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// mtPlain: a box without an icon, titled with the program's name.
enum class TQelMsgDlgType { mtError, mtInformation, mtConfirmation, mtPlain };
enum class TQelMsgDlgButtons { mbOK, mbYesNo };
enum class TQelModalResult { mrOK, mrYes, mrNo };

class IQelPrompts {
public:
    virtual ~IQelPrompts() = default;

    // A message box. Texts arrive exactly as the program words them; a CR inside one separates lines.
    virtual TQelModalResult MessageDlg(const QString& Msg, TQelMsgDlgType DlgType, TQelMsgDlgButtons Buttons) = 0;

    // Offers Names (shown sorted) to choose one from; nothing when the choice was cancelled.
    virtual std::optional<QString> ChooseFile(const QStringList& Names)
    {
        (void)Names;
        return std::nullopt;
    }

    // A long run's progress: Done of Total bytes (Total is -1 when the size is unknown); false
    // cancels the run. EndProgress follows every run, however it ended.
    virtual bool ShowProgress(qint64 Done, qint64 Total)
    {
        (void)Done;
        (void)Total;
        return true;
    }
    virtual void EndProgress() {}

    // The clipboard's text; nothing when it holds no text.
    virtual std::optional<QString> ClipboardText() { return std::nullopt; }

    // Opens a web address, a "mailto:" address or a local file with the desktop's default program.
    virtual void OpenDocument(const QString& UrlOrPath) { (void)UrlOrPath; }

    // The program's three boxes: "Error" and "Information" with OK, "Confirm" with Yes and No.
    void ShowError(const QString& Text) { MessageDlg(Text, TQelMsgDlgType::mtError, TQelMsgDlgButtons::mbOK); }
    void ShowInformation(const QString& Text)
    {
        MessageDlg(Text, TQelMsgDlgType::mtInformation, TQelMsgDlgButtons::mbOK);
    }
    // True for Yes.
    bool AskQuestion(const QString& Text)
    {
        return MessageDlg(Text, TQelMsgDlgType::mtConfirmation, TQelMsgDlgButtons::mbYesNo) == TQelModalResult::mrYes;
    }
};
