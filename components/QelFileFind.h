// TQelFileFind: lists the files below start directories whose names match file-name patterns
// and whose attributes pass a filter, optionally recursing and optionally keeping only files
// whose content matches a pattern. Runs on the caller's thread (Execute) or on a worker
// thread (ThreadExecute) that reports its end on the thread that owns the finder.
//
// Attributes on Linux: a name starting with "." is hidden; anything that is neither a regular
// file nor a directory (FIFO, socket, device, dangling link) counts as a system file; read-only
// means no write permission; there are no volume labels and no archive bit.
// Names match "*" and "?" case-sensitively, except that "*.*" matches every name.
#pragma once

#include "QelLangType.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>
#include <set>
#include "TextError.h"

class TQelBreakApart;
class TQelMatch;
class TFindThread;

enum TFileAttr { ftReadOnly, ftHidden, ftSystem, ftVolumeID, ftDirectory, ftArchive, ftNormal };
using TFileType = std::set<TFileAttr>;

// The attribute mask of a set: read-only 1, hidden 2, system 4, volume label 8,
// directory 16, archive 32; ftNormal adds nothing.
quint16 FileTypeMask(const TFileType& FileType);

class EQelFileFind : public ETextError {
public:
    using ETextError::ETextError;
};

class EQelFileFindOutOfResources : public EQelFileFind {
public:
    using EQelFileFind::EQelFileFind;
};

using TChangeDirectoryEvent = std::function<void(QObject* Sender, const QString& DirectoryName)>;
using TNotifyEvent = std::function<void(QObject* Sender)>;

class TQelFileFind : public QObject {
    Q_OBJECT

public:
    explicit TQelFileFind(QObject* AOwner = nullptr);
    // Stops a running worker and waits for it; its OnTerminate is then not called.
    ~TQelFileFind() override;

    // Called for every directory visited; on the worker thread during a threaded search.
    TChangeDirectoryEvent OnChangeDirectory() const { return FChangeDirectory; }
    void SetOnChangeDirectory(TChangeDirectoryEvent Value) { FChangeDirectory = std::move(Value); }

    TFileType DirType() const { return FDirType; }
    void SetDirType(const TFileType& Value);

    qint64 ExecutionTime() const { return FExecutionTime; }

    // ";"-separated file-name patterns.
    QString FilePattern() const;
    void SetFilePattern(const QString& Value);

    const QStringList& FilesFound() const { return FFilesFound; }
    void SetFilesFound(const QStringList& Value) { FFilesFound = Value; }

    TFileType FileType() const { return FFileType; }
    void SetFileType(const TFileType& Value);

    // Switches the message language of every finder.
    TLangType LangType() const { return FLangType; }
    void SetLangType(TLangType Value);

    bool MatchCaseSensitive() const { return FMatchCaseSensitive; }
    void SetMatchCaseSensitive(bool Value) { FMatchCaseSensitive = Value; }

    bool MatchEnabled() const { return FMatchEnabled; }
    void SetMatchEnabled(bool Value) { FMatchEnabled = Value; }

    int MatchHitsCount() const { return FMatchHitsCount; }

    bool MatchHitsCountEnabled() const { return FMatchHitsCountEnabled; }
    void SetMatchHitsCountEnabled(bool Value) { FMatchHitsCountEnabled = Value; }

    // Hit count of each found file in decimal, parallel to FilesFound.
    const QStringList& MatchHitsCountList() const { return FMatchHitsCountList; }
    void SetMatchHitsCountList(const QStringList& Value) { FMatchHitsCountList = Value; }

    bool MatchSkipBinaryFile() const { return FMatchSkipBinaryFile; }
    void SetMatchSkipBinaryFile(bool Value) { FMatchSkipBinaryFile = Value; }

    QString MatchString() const { return FMatchString; }
    void SetMatchString(const QString& Value) { FMatchString = Value; }

    QThread::Priority ThreadPriority() const { return FThreadPriority; }
    void SetThreadPriority(QThread::Priority Value) { FThreadPriority = Value; }

    bool Recursive() const { return FRecursive; }
    void SetRecursive(bool Value) { FRecursive = Value; }

    // ";"-separated start directories; entries that are not existing directories are dropped.
    QString StartDir() const;
    void SetStartDir(const QString& Value);

    // Called on the owner's thread when a threaded search has ended, stopped or failed.
    TNotifyEvent OnTerminate() const { return FOnTerminate; }
    void SetOnTerminate(TNotifyEvent Value) { FOnTerminate = std::move(Value); }

    // True while a worker started by ThreadExecute has not yet reported its end.
    bool Running() const { return FThreadID != nullptr; }

    // Searches on the caller's thread. Raises EQelFileFindOutOfResources when the result
    // lists cannot grow; other errors (an unreadable file when matching content) end the
    // search with the results found so far.
    void Execute();
    // Starts the search on a worker thread; results and OnTerminate arrive on this thread.
    void ThreadExecute();
    // Asks a running worker to stop; it adds nothing more after the entry it is on.
    void ThreadTerminate();

    // Remove the entries of FilesFound (with their hit counts) that are backups (extension
    // starting with ".~"), or that lie outside MinDepth..MaxDepth levels below the common
    // root of the start directories; return how many were removed.
    int FilterFilesFoundBackup();
    int FilterFilesFoundDepth(int MinDepth, int MaxDepth);

    // The too-many-files message in the current language of all finders.
    static QString TooManyFilesMessage();

private:
    friend class TFindThread;

    QStringList SplitList(const QString& Value) const;
    QString JoinList(const QStringList& List) const;
    void RemoveFound(qsizetype Index);
    void FindThreadEnded();
    void RefuseWhileRunning() const;

    TChangeDirectoryEvent FChangeDirectory;
    TFileType FDirType;
    quint16 FDirTypeWord = 0;
    qint64 FExecutionTime = 0;
    QStringList FFilePattern;
    QStringList FFilesFound;
    TFileType FFileType;
    quint16 FFileTypeWord = 0;
    TLangType FLangType = ltEnglish;
    bool FMatchCaseSensitive = false;
    bool FMatchEnabled = false;
    int FMatchHitsCount = 0;
    bool FMatchHitsCountEnabled = false;
    QStringList FMatchHitsCountList;
    bool FMatchSkipBinaryFile = false;
    QString FMatchString;
    QThread::Priority FThreadPriority = QThread::NormalPriority;
    TFindThread* FThreadID = nullptr;
    bool FRecursive = true;
    QStringList FStartDir;
    TNotifyEvent FOnTerminate;
    TQelBreakApart* FConvert = nullptr;
    TQelMatch* FMatch = nullptr;
    QElapsedTimer FStartTime;
};
