// Runs the built tessaly-cli and collects what it printed.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

struct TResult {
    int exitCode = -1;
    QString out;
    QString err;
};

inline TResult Finish(QProcess& process)
{
    // Waits at most 60 seconds; EXPECT rather than ASSERT still hands the caller whatever was
    // read.
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

inline TResult RunCliTool(const QStringList& Args, const QString& Dir = QString())
{
    QProcess process;
    // An empty Dir leaves the child in the test's own working directory.
    if (!Dir.isEmpty()) process.setWorkingDirectory(Dir);
    // TESSALY_CLI has to be a string literal defined at build time, as QStringLiteral takes only
    // literals.
    process.start(QStringLiteral(TESSALY_CLI), Args);
    return Finish(process);
}
