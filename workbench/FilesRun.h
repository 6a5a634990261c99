// The files window's run: the names a user handed over (files and folders, the folders walked)
// hashed over the cores with one read per file for all selected types, each file's filed hashes
// found as the main window finds them, and a row per file and type handed to the caller as files
// finish. A walker thread finds the files and their filed hashes, workers hash them; between them
// a bounded queue, so memory does not grow with the number of files still to do.
#pragma once

#include "FiledHash.h"
#include "FolderWalk.h"
#include "HashCatalogue.h"
#include "ResultRow.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// One row of the files window: a file and one of its types, or an entry that could not be read.
struct TFileRow {
    QString Path; // absolute
    QString File; // relative to the common folder
    qint64 Size = -1;
    THashType Type = htUndefined; // htUndefined: the entry could not be read (see Reason)
    QString Computed;
    QString Filed;
    QString FiledFrom;
    TVerdict Verdict = TVerdict::NotAvailable;
    QString Reason;
    qint64 WalkOrder = 0; // where the walk found it: rows finish out of order

    bool Unreadable() const { return Type == htUndefined; }
};

// Many rows: a deque, so that rows added never move the ones already there (a vector would copy
// all of them each time it grows).
using TFileRows = std::deque<TFileRow>;

class TFilesRun {
public:
    struct TProgress {
        qint64 FilesDone = 0;
        qint64 FilesFound = 0;
        qint64 BytesDone = 0;
        qint64 BytesFound = 0;
        bool WalkDone = false;
    };

    // Names: files and folders, relative to the current folder or absolute. Workers: at most this
    // many files at once (0 = one per core).
    TFilesRun(const QStringList& Names, std::vector<THashType> Types, THashCase Case, int Workers = 0);
    // Cancels a run still going and waits for its threads.
    ~TFilesRun();
    TFilesRun(const TFilesRun&) = delete;
    TFilesRun& operator=(const TFilesRun&) = delete;

    // The deepest folder that holds every name (a folder counts as itself), without a final "/".
    const QString& CommonFolder() const { return fCommon; }
    const std::vector<THashType>& Types() const { return fTypes; }

    void Start();
    // Stops the walk and the reading at once; the rows finished until then stay to be taken.
    void Cancel();
    bool Cancelled() const { return fStop; }

    // Appends the rows finished since the last call to Rows; false once the run is over and every
    // row was taken.
    bool Take(TFileRows& Rows);
    TProgress Progress() const;
    // Companion hash files and lists that are there but could not be read, one message each.
    QStringList ReadErrors() const;

    static constexpr std::size_t QueueLength = 1024;

private:
    struct TItem;
    class TWalk;

    void Walk();
    void Work();
    // Puts a file in the queue, waiting while it is full; false once the run is stopped.
    bool Queue(TItem Item);
    void Finish(TFileRows Rows, bool CountsAsFile);
    // A row for Path, next in walk order.
    TFileRow Row(const QString& Path);

    const QStringList fNames; // absolute
    const std::vector<THashType> fTypes;
    const THashCase fCase;
    const int fWorkers;
    QString fCommon;

    mutable std::mutex fLock;
    std::condition_variable fQueued; // an item came, or the walk ended, or the run stopped
    std::condition_variable fTaken;  // a worker took an item, or the run stopped
    std::deque<TItem> fQueue;
    TFileRows fDone;
    QStringList fReadErrors;
    bool fWalkDone = false;
    int fThreadsLeft = 0;
    qint64 fFilesDone = 0;
    qint64 fFilesFound = 0;
    qint64 fBytesFound = 0;
    qint64 fFound = 0; // entries the walk reported, for the rows' walk order
    std::atomic<std::int64_t> fBytesDone{0};
    std::atomic<bool> fStop{false};
    std::vector<std::thread> fThreads;
};
