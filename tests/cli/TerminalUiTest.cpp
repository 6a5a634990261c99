// The terminal's progress line: nothing off a terminal or before the delay, one line rewritten
// in place, and erased when the run ends.
#include "TerminalUi.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cstdio>
#include <string>

namespace {

// The stream is flushed and read from its start. It is not truncated, so later calls include
// earlier text.
std::string Contents(std::FILE* file)
{
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    return text;
}

TEST(TerminalUi, ProgressLineIsRewrittenInPlaceOnlyOnATerminal)
{
    // The default locale sets the grouping comma and decimal point, as in "1,073.7".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);

    TTerminalUi ui;
    ui.ProgressStream = out;
    ui.ProgressOnTerminal = false;
    // The call answers true even when nothing is drawn.
    EXPECT_TRUE(ui.ShowProgress(0, 10'000'000));
    ui.EndProgress();
    EXPECT_EQ(Contents(out), "") << "redirected: no progress";

    ui.ProgressOnTerminal = true;
    // A delay of 60 s is longer than the test runs, so nothing is drawn.
    ui.ProgressAfterMs = 60'000;
    EXPECT_TRUE(ui.ShowProgress(0, 10'000'000));
    ui.EndProgress();
    EXPECT_EQ(Contents(out), "") << "a short run shows nothing";

    ui.ProgressAfterMs = 0;
    EXPECT_TRUE(ui.ShowProgress(0, 10'000'000));
    EXPECT_TRUE(ui.ShowProgress(5'000'000, 10'000'000));
    ui.EndProgress();
    const std::string text = Contents(out);
    // The first line starts with a carriage return and nothing before it.
    EXPECT_EQ(text.rfind("\r0.0 of 10.0 MB (0%)", 0), 0u) << text;
    // Each later line first erases the rest of the old line with ESC[K and then returns to the
    // start.
    EXPECT_NE(text.find("\x1b[K\r5.0 of 10.0 MB (50%)"), std::string::npos) << text;
    // The final four bytes are a carriage return and ESC[K. No newline is ever written.
    EXPECT_EQ(text.substr(text.size() - 4), "\r\x1b[K") << "the line is erased at the end";
    EXPECT_EQ(text.find('\n'), std::string::npos);
    std::fclose(out);
}

TEST(TerminalUi, ProgressTextForKnownAndUnknownSizes)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Sizes are shown in MB of 10^6 bytes, so 1,073,741,824 becomes 1,073.7 MB. The percentage is
    // truncated: 47.68% shows as 47.
    EXPECT_EQ(progress::Text(512'000'000, 1'073'741'824, 0), QStringLiteral("512.0 of 1,073.7 MB (47%)"));
    // The third argument is taken as milliseconds: 1,073,741,824 bytes over 2000 ms gives 536.9
    // MB/s. A value of 0 shows no rate.
    EXPECT_EQ(progress::Text(1'073'741'824, 1'073'741'824, 2000),
              QStringLiteral("1,073.7 of 1,073.7 MB (100%), 536.9 MB/s"));
    EXPECT_EQ(progress::Text(3'000'000, -1, 1000), QStringLiteral("3.0 MB, 3.0 MB/s"));
    EXPECT_EQ(progress::Text(0, 0, 0), QStringLiteral("0.0 of 0.0 MB (0%)"));
    // 99.9% truncates to 99, so 100% appears only at the end.
    EXPECT_EQ(progress::Percent(999, 1000), 99);
    EXPECT_EQ(progress::Percent(2000, 1000), 100) << "a file that grew while read";
}

} // namespace
