// The file search: walking the start directories, matching names and attributes, and stopping.
#include "QelFileFind.h"

#include "QelBreakApart.h"
#include "QelMatch.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <atomic>
#include <climits>
#include <new>

namespace {

// These are bit values for attributes. Attributes() below sets only read-only, hidden, system and
// directory, so faVolumeID and faArchive appear only in masks.
constexpr quint16 faReadOnly = 1;
constexpr quint16 faHidden = 2;
constexpr quint16 faSystem = 4;
constexpr quint16 faVolumeID = 8;
constexpr quint16 faDirectory = 16;
constexpr quint16 faArchive = 32;
// Only these attributes can keep an entry out of a listing.
constexpr quint16 faFiltered = faHidden | faSystem | faVolumeID | faDirectory;

// One language for the message of all finders, as the message text is shared.
std::atomic<TLangType> GLangType{ltEnglish};

// Attributes are derived from what QFileInfo reports. A name starting with a dot counts as hidden.
// Anything that is neither a directory nor a regular file (a device, a socket, a link to nothing)
// counts as system. Not writable counts as read-only.
quint16 Attributes(const QFileInfo& Info)
{
    quint16 Result = 0;
    if (Info.fileName().startsWith(u'.')) Result |= faHidden;
    if (Info.isDir())
        Result |= faDirectory;
    else if (!Info.isFile())
        Result |= faSystem;
    if (!Info.isWritable()) Result |= faReadOnly;
    return Result;
}

// An entry passes when every filtered attribute it has is also in the mask. For example, a hidden
// file (2) against mask 0 gives 2 & 30 & ~0 = 2 and is rejected. Read-only (1) is outside
// faFiltered and never rejects.
bool PassesMask(quint16 EntryAttributes, quint16 Mask)
{
    return (EntryAttributes & faFiltered & ~Mask) == 0;
}

bool NameMatches(const QString& Name, const QString& Pattern)
{
    // "*.*" is taken as every name, including names without a dot. Any other pattern goes to the
    // matcher.
    return Pattern == QLatin1String("*.*") || TQelMatch::SimpleMatch(Name, Pattern, true, false);
}

QString JoinPath(const QString& Directory, const QString& Name)
{
    // Avoids a doubled slash when the directory is the root "/".
    return Directory.endsWith(u'/') ? Directory + Name : Directory + u'/' + Name;
}

bool CanEnter(const QFileInfo& Info)
{
    // A folder must be both readable and executable for its entries to be listed.
    return Info.isDir() && Info.isReadable() && Info.isExecutable();
}

int AddSaturated(int Total, int Hits)
{
    // Clamps at INT_MAX instead of overflowing. For example, Total INT_MAX-1 plus 5 gives INT_MAX.
    // Hits are expected to be zero or more.
    return Hits > INT_MAX - Total ? INT_MAX : Total + Hits;
}

void PrepareMatch(TQelMatch& Match, bool CaseSensitive, bool HitsCountEnabled, bool SkipBinaryFile,
                  const QString& MatchString)
{
    Match.SetCaseSensitive(CaseSensitive);
    Match.SetHitsCountEnabled(HitsCountEnabled);
    Match.SetSkipBinaryFile(SkipBinaryFile);
    Match.SetPattern(MatchString);
}

// The walk over start directories and patterns, shared by Execute and the worker thread.
struct TFindWalk {
    QObject* Sender;
    TChangeDirectoryEvent ChangeDirectory;
    quint16 FileMask;
    quint16 DirMask;
    bool Recursive;
    bool MatchContent;
    TQelMatch& Match;
    QStringList& FilesFound;
    QStringList& HitsCountList;
    int& HitsCount;
    std::function<bool()> StopRequested;

    void Run(const QStringList& StartDirs, const QStringList& Patterns)
    {
        // Start directories that cannot be entered are skipped without notice. Each pattern starts
        // a fresh walk with a fresh Visited set, so a file that matches two patterns is listed
        // twice.
        for (const QString& StartDir : StartDirs) {
            const QFileInfo Info(StartDir);
            if (!CanEnter(Info)) continue;
            for (const QString& Pattern : Patterns) {
                if (StopRequested()) return;
                // Seeds the start folder so that a link inside the tree pointing back to it is not
                // followed.
                QSet<QString> Visited{Info.canonicalFilePath()};
                Visit(StartDir, Pattern, Visited);
            }
        }
    }

    // Works in two passes over one listing. All matching entries of a folder are taken first, in
    // name order, and only then are its subfolders walked. So a folder's hits come before those of
    // its subfolders.
    void Visit(const QString& Directory, const QString& Pattern, QSet<QString>& Visited)
    {
        // Called before the listing is read. Under ThreadExecute this runs on the worker thread.
        if (ChangeDirectory) ChangeDirectory(Sender, Directory);
        const QFileInfoList Entries = QDir(Directory).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& Entry : Entries) {
            if (StopRequested()) return;
            // Folders are taken like files when they pass FileMask, which needs ftDirectory in
            // FileType.
            if (PassesMask(Attributes(Entry), FileMask) && NameMatches(Entry.fileName(), Pattern))
                Take(JoinPath(Directory, Entry.fileName()));
        }
        if (!Recursive) return;
        for (const QFileInfo& Entry : Entries) {
            if (StopRequested()) return;
            const quint16 EntryAttributes = Attributes(Entry);
            // Adding faDirectory to DirMask means the directory bit itself never blocks descent.
            // Only hidden or system bits outside DirType do, so a dot-folder is entered only when
            // DirType includes ftHidden.
            if (!(EntryAttributes & faDirectory) || !PassesMask(EntryAttributes, DirMask | faDirectory) ||
                !CanEnter(Entry))
                continue;
            // A link back up the tree would otherwise be walked for ever.
            const QString Canonical = Entry.canonicalFilePath();
            if (Visited.contains(Canonical)) continue;
            Visited.insert(Canonical);
            Visit(JoinPath(Directory, Entry.fileName()), Pattern, Visited);
        }
    }

    // With content matching on, a file whose content does not match is dropped. Otherwise its hit
    // count is recorded as 0.
    void Take(const QString& Path)
    {
        int Hits = 0;
        if (MatchContent) {
            // Handed over as a list so that a ";" in the path is not taken as a separator.
            Match.SetSourceList({Path});
            if (!Match.Match()) return;
            Hits = Match.HitsCount();
        }
        // Out of memory while growing either list becomes EQelFileFindOutOfResources. The total is
        // only raised after both appends succeed, so the lists and the total stay in step.
        try {
            FilesFound.append(Path);
            try {
                HitsCountList.append(QString::number(Hits));
            } catch (const std::bad_alloc&) {
                FilesFound.removeLast(); // keep the two lists parallel
                throw;
            }
        } catch (const std::bad_alloc&) {
            throw EQelFileFindOutOfResources(TQelFileFind::TooManyFilesMessage());
        }
        HitsCount = AddSaturated(HitsCount, Hits);
    }
};

QString DirectoryPart(const QString& Path)
{
    // Keeps the trailing slash: "/a/b.txt" gives "/a/". A path without a slash gives an empty
    // string.
    return Path.left(Path.lastIndexOf(u'/') + 1);
}

// Levels of a path: the path itself when it is a folder, else the folder holding it.
int Depth(const QString& Path)
{
    // For example, the file "/data/x/f.txt" gives "/data/x/", which has 2 levels. The folder
    // "/data/x" also has 2 levels.
    const QString Folder = QFileInfo(Path).isDir() ? Path : DirectoryPart(Path);
    return static_cast<int>(Folder.split(u'/', Qt::SkipEmptyParts).size());
}

bool IsSameOrBelow(const QString& Path, const QString& Folder)
{
    // The character check stops "/data/ab" from counting as below "/data/a", while "/data/a/b"
    // does.
    return Path.startsWith(Folder) &&
           (Path.size() == Folder.size() || Folder.endsWith(u'/') || Path[Folder.size()] == u'/');
}

// The deepest folder two paths share. A path that merely begins with the other's text
// ("/data/ab" and "/data/a") does not lie inside it.
QString CommonRoot(const QString& Root, const QString& Other)
{
    // When one path lies inside the other, the outer one is the answer.
    if (IsSameOrBelow(Other, Root)) return Root;
    if (IsSameOrBelow(Root, Other)) return Other;
    qsizetype Common = 0;
    while (Common < Root.size() && Common < Other.size() && Root[Common] == Other[Common])
        ++Common;
    // For "/data/ab" and "/data/a", 7 characters are shared. The last slash at or before index 6
    // is at 5, so the result is "/data/".
    const qsizetype LastSlash = Common > 0 ? Root.lastIndexOf(u'/', Common - 1) : -1;
    return LastSlash < 0 ? Root : Root.left(LastSlash + 1);
}

} // namespace

// The worker of ThreadExecute. It collects into lists of its own, which the owner takes
// over on its own thread when the worker has ended, so nothing is shared while it runs.
class TFindThread : public QThread {
public:
    // Takes a copy of the settings at start, so changing the finder's properties during the run
    // has no effect. The matcher is the exception: it is the owner's own object, driven from this
    // thread.
    explicit TFindThread(TQelFileFind& Owner)
        : FOwner(&Owner)
        , FChangeDirectory(Owner.FChangeDirectory)
        , FDirTypeWord(Owner.FDirTypeWord)
        , FFilePattern(Owner.FFilePattern)
        , FFileTypeWord(Owner.FFileTypeWord)
        , FMatch(*Owner.FMatch)
        , FMatchCaseSensitive(Owner.FMatchCaseSensitive)
        , FMatchEnabled(Owner.FMatchEnabled)
        , FMatchHitsCountEnabled(Owner.FMatchHitsCountEnabled)
        , FMatchSkipBinaryFile(Owner.FMatchSkipBinaryFile)
        , FMatchString(Owner.FMatchString)
        , FRecursive(Owner.FRecursive)
        , FStartDir(Owner.FStartDir)
    {
    }

    QStringList FilesFound;
    QStringList MatchHitsCountList;
    int MatchHitsCount = 0;

protected:
    void run() override
    {
        // The matcher is configured here on the worker, not by ThreadExecute, and stays in use
        // until run() returns.
        PrepareMatch(FMatch, FMatchCaseSensitive, FMatchHitsCountEnabled, FMatchSkipBinaryFile, FMatchString);
        TFindWalk Walk{FOwner,
                       FChangeDirectory,
                       FFileTypeWord,
                       FDirTypeWord,
                       FRecursive,
                       FMatchEnabled && !FMatchString.isEmpty(),
                       FMatch,
                       FilesFound,
                       MatchHitsCountList,
                       MatchHitsCount,
                       [this] { return isInterruptionRequested(); }};
        try {
            Walk.Run(FStartDir, FFilePattern);
        } catch (...) {
            // Nothing may leave a thread's run(): an error ends the search, and the owner still
            // hears of the end and keeps what was found.
        }
    }

private:
    QObject* FOwner;
    TChangeDirectoryEvent FChangeDirectory;
    quint16 FDirTypeWord;
    QStringList FFilePattern;
    quint16 FFileTypeWord;
    TQelMatch& FMatch;
    bool FMatchCaseSensitive;
    bool FMatchEnabled;
    bool FMatchHitsCountEnabled;
    bool FMatchSkipBinaryFile;
    QString FMatchString;
    bool FRecursive;
    QStringList FStartDir;
};

quint16 FileTypeMask(const TFileType& FileType)
{
    quint16 Mask = 0;
    // ftNormal adds no bit, so the default FileType {ftNormal} gives 0. With that mask, only
    // entries with none of the filtered attributes pass. ftReadOnly and ftArchive add bits outside
    // faFiltered and so never widen a listing.
    for (TFileAttr Attr : FileType) {
        switch (Attr) {
        case ftReadOnly:
            Mask |= faReadOnly;
            break;
        case ftHidden:
            Mask |= faHidden;
            break;
        case ftSystem:
            Mask |= faSystem;
            break;
        case ftVolumeID:
            Mask |= faVolumeID;
            break;
        case ftDirectory:
            Mask |= faDirectory;
            break;
        case ftArchive:
            Mask |= faArchive;
            break;
        case ftNormal:
            break;
        }
    }
    return Mask;
}

TQelFileFind::TQelFileFind(QObject* AOwner)
    : QObject(AOwner)
    , FConvert(new TQelBreakApart(this))
    , FMatch(new TQelMatch(this))
{
    // These defaults give DirMask 16 and FileMask 0. By default, non-hidden folders are walked,
    // while folders and hidden or special files are not listed.
    SetDirType({ftDirectory});
    SetFileType({ftNormal});
    FConvert->SetBreakString(QStringLiteral(";"));
    FMatch->SetSourceIsFile(true);
}

TQelFileFind::~TQelFileFind()
{
    // Stops and joins a running worker before the members go, because the worker still uses the
    // matcher. The queued FindThreadEnded then never runs.
    if (FThreadID) {
        FThreadID->requestInterruption();
        FThreadID->wait();
        delete FThreadID;
        FThreadID = nullptr;
    }
}

void TQelFileFind::SetDirType(const TFileType& Value)
{
    FDirType = Value;
    FDirTypeWord = FileTypeMask(Value);
}

void TQelFileFind::SetFileType(const TFileType& Value)
{
    FFileType = Value;
    FFileTypeWord = FileTypeMask(Value);
}

void TQelFileFind::SetLangType(TLangType Value)
{
    FLangType = Value;
    // The language is also stored globally, so the last finder to set a language decides the "too
    // many files" text for all finders.
    GLangType = Value;
}

QString TQelFileFind::TooManyFilesMessage()
{
    return GLangType == ltFrench ? QStringLiteral("Trop de fichiers") : QStringLiteral("Too many files");
}

QStringList TQelFileFind::SplitList(const QString& Value) const
{
    // The converter is shared by split and join, so each call resets every setting it relies on.
    // Empty pieces are dropped.
    FConvert->SetBreakString(QStringLiteral(";"));
    FConvert->SetAllowEmptyString(false);
    FConvert->SetDoubleQuoteMode(false);
    FConvert->SetBaseString(Value);
    FConvert->BreakApart();
    return FConvert->StringList();
}

QString TQelFileFind::JoinList(const QStringList& List) const
{
    FConvert->SetBreakString(QStringLiteral(";"));
    FConvert->SetAllowEmptyString(false);
    FConvert->SetDoubleQuoteMode(false);
    FConvert->SetStringList(List);
    FConvert->ReverseBreakApart();
    return FConvert->BaseString();
}

QString TQelFileFind::FilePattern() const
{
    return JoinList(FFilePattern);
}

void TQelFileFind::SetFilePattern(const QString& Value)
{
    FFilePattern = SplitList(Value);
}

QString TQelFileFind::StartDir() const
{
    return JoinList(FStartDir);
}

void TQelFileFind::SetStartDir(const QString& Value)
{
    FStartDir.clear();
    // Folders that do not exist are dropped silently. Relative ones are made absolute against the
    // current directory at the time of setting, and a trailing slash is removed except for "/".
    // For example, "work/;/nope" gives just the absolute path of "work".
    for (QString Directory : SplitList(Value)) {
        if (!QFileInfo(Directory).isDir()) continue;
        if (QFileInfo(Directory).isRelative()) Directory = QDir::current().absoluteFilePath(Directory);
        if (Directory.size() > 1 && Directory.endsWith(u'/')) Directory.chop(1);
        FStartDir.append(Directory);
    }
}

void TQelFileFind::RefuseWhileRunning() const
{
    // The worker drives the shared matcher; a second search at the same time would race it.
    if (FThreadID)
        throw EQelFileFind(FLangType == ltFrench ? QStringLiteral("Une recherche est déjà en cours")
                                                 : QStringLiteral("A search is already running"));
}

void TQelFileFind::Execute()
{
    // The lists are cleared first. If the walk throws, they keep what was found up to that point.
    RefuseWhileRunning();
    FStartTime.start();
    FFilesFound.clear();
    FMatchHitsCountList.clear();
    FMatchHitsCount = 0;
    PrepareMatch(*FMatch, FMatchCaseSensitive, FMatchHitsCountEnabled, FMatchSkipBinaryFile, FMatchString);

    // The destructor records ExecutionTime even when the walk throws.
    struct TRecordTime {
        TQelFileFind& Finder;
        ~TRecordTime() { Finder.FExecutionTime = Finder.FStartTime.elapsed(); }
    } RecordTime{*this};

    TFindWalk Walk{this,
                   FChangeDirectory,
                   FFileTypeWord,
                   FDirTypeWord,
                   FRecursive,
                   FMatchEnabled && !FMatchString.isEmpty(),
                   *FMatch,
                   FFilesFound,
                   FMatchHitsCountList,
                   FMatchHitsCount,
                   [] { return false; }};
    Walk.Run(FStartDir, FFilePattern);
}

void TQelFileFind::ThreadExecute()
{
    RefuseWhileRunning();
    FStartTime.start();
    FFilesFound.clear();
    FMatchHitsCountList.clear();
    FMatchHitsCount = 0;
    auto* Thread = new TFindThread(*this);
    // Queued so that the results are moved on the finder's thread, after the worker's run() has
    // returned.
    connect(Thread, &QThread::finished, this, &TQelFileFind::FindThreadEnded, Qt::QueuedConnection);
    // Set before start so that RefuseWhileRunning blocks another search until FindThreadEnded
    // clears it.
    FThreadID = Thread;
    Thread->start(FThreadPriority);
}

void TQelFileFind::FindThreadEnded()
{
    TFindThread* Thread = FThreadID;
    if (!Thread) return;
    // Makes sure run() has fully returned before its lists are taken.
    Thread->wait();
    FFilesFound = std::move(Thread->FilesFound);
    FMatchHitsCountList = std::move(Thread->MatchHitsCountList);
    FMatchHitsCount = Thread->MatchHitsCount;
    FExecutionTime = FStartTime.elapsed();
    // Cleared before OnTerminate, so the handler may start a new search.
    FThreadID = nullptr;
    delete Thread;
    if (FOnTerminate) FOnTerminate(this);
}

void TQelFileFind::ThreadTerminate()
{
    // Only asks the worker to stop. FindThreadEnded records the time again when it ends. Without a
    // prior start, the time is 0.
    FExecutionTime = FStartTime.isValid() ? FStartTime.elapsed() : 0;
    if (FThreadID) FThreadID->requestInterruption();
}

void TQelFileFind::RemoveFound(qsizetype Index)
{
    FFilesFound.removeAt(Index);
    // The lists may have been set apart from a search; never index past the shorter one.
    if (Index < FMatchHitsCountList.size()) {
        // Clamped at zero because the total may have saturated at INT_MAX and so be smaller than
        // the sum of the entries.
        FMatchHitsCount = std::max(0, FMatchHitsCount - FMatchHitsCountList.at(Index).toInt());
        FMatchHitsCountList.removeAt(Index);
    }
}

int TQelFileFind::FilterFilesFoundBackup()
{
    int Removed = 0;
    // Walks from the end so that a removal does not shift entries not yet seen.
    for (qsizetype I = FFilesFound.size() - 1; I >= 0; --I) {
        const QString& Path = FFilesFound.at(I);
        const QString Name = Path.mid(Path.lastIndexOf(u'/') + 1);
        const qsizetype Dot = Name.lastIndexOf(u'.');
        // Only the last extension counts. "unit.~pas" is removed, while "unit.pas~" and "a.~b.txt"
        // are kept.
        if (Dot >= 0 && Name.mid(Dot).startsWith(QLatin1String(".~"))) {
            RemoveFound(I);
            ++Removed;
        }
    }
    return Removed;
}

int TQelFileFind::FilterFilesFoundDepth(int MinDepth, int MaxDepth)
{
    // With several start folders, depth is measured from the deepest folder they share. With none,
    // the root is empty and has depth 0.
    QString Root = FStartDir.isEmpty() ? QString() : FStartDir.first();
    for (qsizetype I = 1; I < FStartDir.size(); ++I)
        Root = CommonRoot(Root, FStartDir.at(I));
    const int RootDepth = Depth(Root);

    int Removed = 0;
    for (qsizetype I = FFilesFound.size() - 1; I >= 0; --I) {
        // With "/data" as root, a file directly in it has depth 0, and "/data/x/f.txt" gives 2 - 1
        // = 1. A found folder counts at its own level, so "/data/x" is also 1.
        const int EntryDepth = Depth(FFilesFound.at(I)) - RootDepth;
        if (EntryDepth < MinDepth || EntryDepth > MaxDepth) {
            RemoveFound(I);
            ++Removed;
        }
    }
    return Removed;
}
