// A workbench over a temporary folder, with a user interface that records every message and
// answers questions and choices from a script.
#pragma once

#include "TestFiles.h"

#include "Workbench.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <utility>
#include <vector>

// Readable values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// Stands in for the user: every message and offer is kept for the tests to inspect, and the
// answers come from the public fields.
class TRecordingUi : public IWorkbenchUi {
public:
    TQelModalResult MessageDlg(const QString& Text, TQelMsgDlgType Type, TQelMsgDlgButtons Buttons) override
    {
        // Only yes/no boxes count as questions and are answered from AnswerYes. All others are
        // logged as "error: " for mtError or "info: " for any other type, and are answered OK.
        if (Buttons == TQelMsgDlgButtons::mbYesNo) {
            Messages << QStringLiteral("question: ") + Text;
            return AnswerYes ? TQelModalResult::mrYes : TQelModalResult::mrNo;
        }
        Messages << (Type == TQelMsgDlgType::mtError ? QStringLiteral("error: ") : QStringLiteral("info: ")) + Text;
        return TQelModalResult::mrOK;
    }
    std::optional<QString> ChooseFile(const QStringList& Names) override
    {
        QStringList sorted = Names;
        sorted.sort(Qt::CaseInsensitive);
        // Sorting makes the recorded text independent of the order in which the candidates were
        // found.
        Offered << sorted.join(QLatin1Char('|'));
        return Choice;
    }
    std::optional<QString> ClipboardText() override { return Clipboard; }
    void SetWaitCursor(bool Waiting) override { WaitCursor = Waiting; }
    // With no OnProgress set, each progress report answers true.
    bool ShowProgress(qint64 Done, qint64 Total) override { return OnProgress ? OnProgress(Done, Total) : true; }
    void EndProgress() override { ++ProgressEnded; }
    void NothingDone(TNothingDone Why, const QString& Subject) override
    {
        NothingDoneReports.push_back({Why, Subject});
    }
    void SetCommandStates(bool Compute, bool Generate, bool Clear) override
    {
        ComputeEnabled = Compute;
        GenerateEnabled = Generate;
        ClearEnabled = Clear;
    }

    QStringList Messages;
    QStringList Offered;
    bool AnswerYes = true;
    std::optional<QString> Choice;
    std::optional<QString> Clipboard;
    bool WaitCursor = false;
    std::function<bool(qint64, qint64)> OnProgress;
    int ProgressEnded = 0;
    std::vector<std::pair<TNothingDone, QString>> NothingDoneReports;
    // All three commands start out enabled, so a test sees a change only once SetCommandStates has
    // run.
    bool ComputeEnabled = true, GenerateEnabled = true, ClearEnabled = true;
};

class WorkbenchTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so settings, ui and results exist before bench takes
    // them. On destruction the workbench goes first and the temporary folder last.
    WorkbenchTest()
        : bench(settings, ui, results)
    {
    }

    // Only joins names with '/' inside the temporary folder; nothing is created or checked.
    QString Path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }

    // Returns the full path written, which tests compare with FileName() and use as drop or
    // argument input.
    QString Write(const QString& name, const QByteArray& content) { return WriteTestFile(Path(name), content); }
    static QByteArray Read(const QString& path) { return ReadTestFile(path); }

    void Select(std::initializer_list<THashType> types)
    {
        // Every type is cleared first, so afterwards only the listed types are checked.
        settings.Checked.fill(false);
        for (THashType t : types)
            settings.Checked[t] = true;
    }

    // Captions, filed hashes and verdicts of the rows, one "caption filed verdict" each.
    QStringList Rows() const
    {
        QStringList rows;
        // One line per result row, in the model's order, so a test can compare the whole list at
        // once.
        for (const TResultRow& r : results.Rows())
            rows << r.Caption + QLatin1Char(' ') + r.Filed + QLatin1Char(' ') + VerdictText(r.Verdict);
        return rows;
    }

    QTemporaryDir dir;
    TFixedSettings settings;
    TRecordingUi ui;
    TResultModel results;
    TWorkbench bench;
};

// Digests of "abc", the content most fixtures use.
inline const QString kAbcMd5 = QStringLiteral("900150983CD24FB0D6963F7D28E17F72");
inline const QString kAbcSha1 = QStringLiteral("A9993E364706816ABA3E25717850C26C9CD0D89D");
inline const QString kAbcSha256 = QStringLiteral("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
