// The terminal side of tessaly-cli: messages and questions on stderr, progress, Ctrl+C.
#include "TerminalUi.h"

#include "FileNames.h"
#include "PrintableText.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Set only by OnInterrupt and never cleared here, so once Ctrl+C is pressed every later
// ShowProgress or ShowListProgress call returns false.
std::atomic<bool> gInterrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// Installed with SA_RESETHAND, so only the first SIGINT reaches this handler; the default action
// handles the second one and ends the program.
extern "C" void OnInterrupt(int)
{
    gInterrupted = true;
}

void WriteNow(std::FILE* Stream, const QString& Text)
{
    // A name's bytes as the disk spells them (shown names are escaped before they get here).
    const QByteArray bytes = filenames::Encode(Text);
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), Stream);
    // Flushed at once so that a progress line rewritten with CR shows immediately rather than
    // waiting in the stream buffer.
    std::fflush(Stream);
}

} // namespace

void SayOnStderr(const QString& Line)
{
    PrintText(stderr, TerminalText(Line) + QLatin1Char('\n'));
}

void PrintText(std::FILE* Stream, const QString& Text)
{
    QString out = Text;
    // A CR in a message becomes a line break, so a message cannot overwrite the line it is on;
    // only ShowProgressLine and EndProgress write a raw CR, through WriteNow.
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    WriteNow(Stream, out);
}

namespace {

bool Interactive()
{
    // Both must be terminals, because the question goes to stderr and the answer comes from stdin.
    return isatty(STDIN_FILENO) && isatty(STDERR_FILENO);
}

QString ReadAnswer()
{
    char line[256] = {};
    // Input past 255 bytes is cut off; on end of input or an interrupted read fgets fails and the
    // answer is empty.
    return std::fgets(line, sizeof line, stdin) ? QString::fromLocal8Bit(line).trimmed() : QString();
}

} // namespace

TQelModalResult TTerminalUi::MessageDlg(const QString& Msg, TQelMsgDlgType DlgType, TQelMsgDlgButtons Buttons)
{
    if (Buttons == TQelMsgDlgButtons::mbYesNo) {
        if (!Interactive()) return TQelModalResult::mrYes;
        PrintText(stderr, TerminalText(Msg) + QStringLiteral(" [y/n] "));
        // "y", "Y" and "yes" give Yes; an empty or any other answer gives No.
        return ReadAnswer().startsWith(QLatin1Char('y'), Qt::CaseInsensitive) ? TQelModalResult::mrYes
                                                                              : TQelModalResult::mrNo;
    }
    if (DlgType == TQelMsgDlgType::mtError) ErrorShown = true;
    SayOnStderr(Msg);
    return TQelModalResult::mrOK;
}

std::optional<QString> TTerminalUi::ChooseFile(const QStringList& Names)
{
    LastOffered = Names;
    LastOffered.sort(Qt::CaseInsensitive);
    // A preset never falls back to the prompt; an exact match wins over a match that ignores case,
    // and no match at all gives nothing.
    if (PresetChoice) {
        for (const QString& name : LastOffered)
            if (name == *PresetChoice) return name;
        for (const QString& name : LastOffered)
            if (name.compare(*PresetChoice, Qt::CaseInsensitive) == 0) return name;
        return std::nullopt;
    }
    if (!Interactive() || LastOffered.isEmpty()) return std::nullopt;
    QString prompt = QStringLiteral("Select File:\n");
    for (qsizetype i = 0; i < LastOffered.size(); ++i)
        prompt += QStringLiteral("  %1) %2\n").arg(i + 1).arg(LastOffered[i]);
    PrintText(stderr, TerminalText(prompt) + QStringLiteral("Number (empty to cancel): "));
    bool ok = false;
    // An empty or non-numeric answer fails the conversion and cancels; with three names, "2" picks
    // the second sorted name.
    const qsizetype pick = ReadAnswer().toLongLong(&ok);
    if (!ok || pick < 1 || pick > LastOffered.size()) return std::nullopt;
    return LastOffered[pick - 1];
}

void TTerminalUi::CancelOnInterrupt()
{
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a prompt waiting for input returns at once, as if nothing was answered.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
}

bool TTerminalUi::ShowProgress(qint64 Done, qint64 Total)
{
    return ShowProgressLine([&](qint64 elapsed) { return progress::Text(Done, Total, elapsed); });
}

bool TTerminalUi::ShowListProgress(const checksumlist::TListProgress& Progress)
{
    return ShowProgressLine([&](qint64 elapsed) {
        return progress::ListText(Progress.FilesDone, Progress.FilesTotal, Progress.BytesDone, Progress.BytesTotal,
                                  elapsed);
    });
}

bool TTerminalUi::ShowProgressLine(const std::function<QString(qint64 ElapsedMs)>& Text)
{
    // This is checked before the terminal test, so Ctrl+C cancels a run even when stderr is
    // redirected.
    if (gInterrupted) return false;
    if (!ProgressOnTerminal) return true;
    // The delay counts from the first progress report of a run, not from program start.
    if (!fProgressClock.isValid()) fProgressClock.start();
    const qint64 elapsed = fProgressClock.elapsed();
    if (elapsed < ProgressAfterMs) return true;
    // Back to the start of the line, the text, then erase what a longer line left behind.
    WriteNow(ProgressStream, QStringLiteral("\r") + Text(elapsed) + QStringLiteral("\x1b[K"));
    fProgressShown = true;
    return true;
}

void TTerminalUi::EndProgress()
{
    if (fProgressShown) WriteNow(ProgressStream, QStringLiteral("\r\x1b[K"));
    fProgressShown = false;
    // Invalidating the clock makes the next run wait ProgressAfterMs again before it draws.
    fProgressClock.invalidate();
}
