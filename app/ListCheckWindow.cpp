// The list window: every entry of a checksum list with its verdict as its file is done, a summary,
// progress and Cancel.
#include "ListCheckWindow.h"

#include "AppImages.h"
#include "HashFiles.h"
#include "PrintableText.h"
#include "ProgressText.h"
#include "QelCommonUnit.h"
#include "SignatureBanner.h"
#include "Workbench.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace {

// Maps a verdict to the shared image index that data() uses for both the picture and the text
// colour. Ok gives the match image and Failed the mismatch image. Missing, Unreadable and any
// value the switch does not list fall through to the not-available image.
int VerdictImage(TEntryVerdict Verdict)
{
    switch (Verdict) {
    case TEntryVerdict::Ok:
        return viMatch;
    case TEntryVerdict::Failed:
        return viMismatch;
    case TEntryVerdict::Missing:
    case TEntryVerdict::Unreadable:
        break;
    }
    return viNotAvailable;
}

} // namespace

// All old entries and results are dropped in one model reset. Rows start in list order, and every
// result is nullopt, so each row shows no verdict until SetResult reaches it. A sort made before
// this call is not kept.
void TListCheckModel::SetEntries(std::vector<TListEntry> Entries)
{
    beginResetModel();
    fEntries = std::move(Entries);
    fResults.assign(fEntries.size(), std::nullopt);
    fOrder.resize(fEntries.size());
    // fOrder starts as the identity (row i shows entry i), and fRowOf is its inverse. For example,
    // three entries give fOrder {0,1,2} and fRowOf {0,1,2}.
    std::iota(fOrder.begin(), fOrder.end(), std::size_t(0));
    fRowOf.assign(fOrder.begin(), fOrder.end());
    endResetModel();
}

// Index is the entry's position in the list, as the checker reports it, not a view row. fRowOf
// finds the row where the entry now sits, so the right row repaints after a sort. An index past
// the end is ignored. All columns are marked changed because the foreground colour of every column
// depends on the result.
void TListCheckModel::SetResult(std::size_t Index, const TEntryResult& Result)
{
    if (Index >= fResults.size()) return;
    fResults[Index] = Result;
    const int row = fRowOf[Index];
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

// A column outside the table, such as the -1 sort indicator set in the window's constructor,
// leaves the order untouched. Otherwise the method reorders fOrder by each row's shown text,
// rebuilds fRowOf and moves the persistent indexes, all between the layout-change signals.
void TListCheckModel::sort(int Column, Qt::SortOrder Order)
{
    if (Column < 0 || Column >= ColumnCount) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The persistent indexes are taken before fOrder changes, because their rows still refer to
    // the old order.
    const QModelIndexList before = persistentIndexList();
    // The keys are indexed by entry, not by row, because the comparator receives entry indices
    // from fOrder. They come from data(), so the sort uses exactly the shown text; an unchecked
    // row's verdict and reason sort as empty strings.
    std::vector<QString> keys(fEntries.size());
    for (int row = 0; row < rowCount(); ++row)
        keys[fOrder[std::size_t(row)]] = data(index(row, Column), Qt::DisplayRole).toString();
    const std::vector<std::size_t> oldOrder = fOrder;
    // The stable sort keeps list order among equal keys, in either direction, because descending
    // only flips the test on the comparison result.
    std::stable_sort(fOrder.begin(), fOrder.end(), [&](std::size_t a, std::size_t b) {
        const int c = keys[a].localeAwareCompare(keys[b]);
        return Order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    for (std::size_t row = 0; row < fOrder.size(); ++row)
        fRowOf[fOrder[row]] = int(row);
    QModelIndexList after;
    for (const QModelIndex& old : before)
        after << index(fRowOf[oldOrder[std::size_t(old.row())]], old.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The model is a flat table: any valid parent has no children, so the tree view shows no
// expandable items.
int TListCheckModel::rowCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : int(fEntries.size());
}

int TListCheckModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : ColumnCount;
}

QVariant TListCheckModel::data(const QModelIndex& Index, int Role) const
{
    // Index.row() is a view row; Entry() and Result() map it through fOrder to the entry.
    if (!Index.isValid() || Index.row() >= rowCount()) return {};
    const TListEntry& entry = Entry(Index.row());
    const std::optional<TEntryResult>& result = Result(Index.row());
    switch (Role) {
    case Qt::DisplayRole:
        switch (Index.column()) {
        case colName:
            return PrintableText(entry.Name);
        case colType:
            return GetHashNameFromHashType(entry.Type);
        case colVerdict:
            // The verdict and reason stay empty while the entry's result is still nullopt.
            return result ? checksumlist::VerdictText(result->Verdict) : QString();
        case colReason:
            return result ? PrintableText(result->Reason) : QString();
        }
        break;
    case Qt::ToolTipRole:
        if (Index.column() == colName) return PrintableText(entry.Name);
        if (Index.column() == colReason && result) return PrintableText(result->Reason);
        break;
    case Qt::ForegroundRole:
        // A checked row takes its verdict's colour in every column; an unchecked row keeps the
        // view's default colour.
        if (result) return appimages::VerdictColour(VerdictImage(result->Verdict), QGuiApplication::palette());
        break;
    case Qt::DecorationRole:
        if (Index.column() == colVerdict && result) return appimages::SharedImage(VerdictImage(result->Verdict));
        break;
    }
    return {};
}

// Only horizontal display text is given; every other role and orientation gets an empty QVariant.
QVariant TListCheckModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole) return {};
    switch (Section) {
    case colName:
        return QStringLiteral("File");
    case colType:
        return QStringLiteral("Hash Type");
    case colVerdict:
        return QStringLiteral("Verdict");
    case colReason:
        return QStringLiteral("Reason");
    }
    return {};
}

TListCheckWindow::TListCheckWindow(const QString& ListFile, const TChecksumList& List, QWidget* Parent,
                                   const TSigningContext* Signing)
    : QWidget(Parent, Qt::Window)
    , fListFile(ListFile)
{
    setObjectName(QStringLiteral("ListCheckWindow"));
    // With WA_DeleteOnClose, closing the window deletes it, so the destructor's cancel and join
    // run on every close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("%1 - Check All").arg(hashfile::NameOf(ListFile)));

    fModel = new TListCheckModel(this);
    EntryList = new QTreeView(this);
    EntryList->setObjectName(QStringLiteral("EntryList"));
    EntryList->setModel(fModel);
    EntryList->setRootIsDecorated(false);
    EntryList->setUniformRowHeights(true);
    EntryList->setAllColumnsShowFocus(true);
    EntryList->setAccessibleName(QStringLiteral("Entries of the checksum list"));
    // Sorted by a header click (the one FAILED row among hundreds); in list order until then.
    EntryList->header()->setSortIndicator(-1, Qt::AscendingOrder);
    // Turning sorting on makes the view sort at once by the indicator's section. With section -1,
    // sort() returns without changing the order.
    EntryList->setSortingEnabled(true);
    EntryList->header()->setSectionResizeMode(TListCheckModel::colName, QHeaderView::Interactive);
    EntryList->header()->resizeSection(TListCheckModel::colName, 320);
    SummaryLabel = new QLabel(this);
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    SummaryLabel->setTextFormat(Qt::PlainText);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    // The bar holds the percentage that TakeReports computes.
    ProgressBar->setRange(0, 100);
    ProgressLabel = new QLabel(this);
    ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    ProgressLabel->setTextFormat(Qt::PlainText);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ProgressBar, 1);
    bottom->addWidget(ProgressLabel, 2);
    bottom->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    // A signing context adds the banner, and the banner's presence later picks StartSigned over
    // Start.
    if (Signing) {
        SignatureBanner = new TSignatureBanner(*Signing, this);
        layout->addWidget(SignatureBanner);
    }
    layout->addWidget(EntryList, 1);
    layout->addWidget(SummaryLabel);
    layout->addLayout(bottom);
    QelSetStandardFont(this);
    resize(720, 420);

    // The handler either cancels a running check or closes the window, depending on Running().
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    connect(EntryList, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        // The row is mapped through the model's current order, so a sorted view still opens the
        // entry that was clicked.
        if (index.isValid()) emit OpenEntry(fListFile, fModel->Entry(index.row()).Name);
    });
    // The timer polls the check thread's reports at the checker's own progress interval. Start
    // starts it, and TakeReports stops it once the thread is done.
    fTimer = new QTimer(this);
    fTimer->setInterval(checksumlist::TListChecker::ProgressIntervalMs);
    connect(fTimer, &QTimer::timeout, this, [this] { TakeReports(); });
    if (SignatureBanner)
        StartSigned(ListFile, List);
    else
        Start(List);
}

void TListCheckWindow::StartSigned(const QString& ListFile, const TChecksumList& List)
{
    // The entries show at once; those of a signed list are replaced by its signed part's when
    // the signature is known, and only then is any file checked.
    fModel->SetEntries(List.Entries);
    // This text stands until Finished arrives, and no checker thread runs meanwhile.
    SummaryLabel->setText(QStringLiteral("Checking the signature..."));
    // While this flag is set, Running() is true, so Cancel sets fCancel instead of closing the
    // window.
    fAwaitingSignature = true;
    // List is captured by copy, so the handler can still start the check after the constructor's
    // caller has returned.
    connect(SignatureBanner, &TSignatureBanner::Finished, this, [this, List] {
        fAwaitingSignature = false;
        // If Cancel was pressed during the signature check, no file is checked. The button turns
        // to Close, and the summary reads "Cancelled after" with zero counts.
        if (fCancel) {
            fCancelled = true;
            CancelButton->setText(QStringLiteral("Close"));
            CancelButton->setEnabled(true);
            ShowSummary();
            return;
        }
        // A signed list is checked from the bytes its signature was checked against, and only
        // its signed part.
        if (fSignedLines)
            Start(checksumlist::FromLines(std::move(*fSignedLines), fListFile));
        else
            Start(List);
    });
    SignatureBanner->Start(
        [this, ListFile](const signing::TSigningSetup& setup) {
            // This runs in the banner's work, off the window's thread. VerifyList reads the list
            // file again, so the lines it returns are the bytes that were verified.
            signing::TSignedList signedList = signing::VerifyList(ListFile, {}, setup);
            fSignedLines = std::move(signedList.Lines); // read on the window's thread only after Finished
            return signedList.Verification;
        },
        true);
}

TListCheckWindow::~TListCheckWindow()
{
    // Its check's thread writes into this window: it goes, waiting for that thread, first.
    delete SignatureBanner;
    // Setting fCancel makes the progress callback return false, which stops the checker. The join
    // must follow, because destroying a joinable std::thread calls std::terminate.
    fCancel = true;
    if (fThread.joinable()) fThread.join();
}

void TListCheckWindow::Start(const TChecksumList& List)
{
    // An empty list starts no thread, so Running() stays false and the button, now reading Close,
    // closes the window.
    if (List.Entries.empty()) {
        SummaryLabel->setText(TWorkbench::NoChecksumLinesMessage(fListFile));
        ProgressBar->hide();
        CancelButton->setText(QStringLiteral("Close"));
        return;
    }
    fSummary.Malformed = List.Malformed;
    // In the signed case this call replaces the entries shown earlier with those of the signed
    // part.
    fModel->SetEntries(List.Entries);
    // fClock measures the elapsed time that the progress text uses to show speed.
    fClock.start();
    // The thread gets its own copy of the entries. Its callbacks touch only fPending and
    // fProgress, always under fLock; all widget updates happen in TakeReports on the window's
    // thread.
    fThread = std::thread([this, entries = List.Entries] {
        checksumlist::TListChecker checker;
        // Every entry is on screen: a verdict shows as soon as its file is done.
        checker.SetReportAsFinished(true);
        checker.Run(
            fListFile, entries,
            [this](std::size_t index, const TEntryResult& result) {
                const std::lock_guard<std::mutex> guard(fLock);
                fPending.emplace_back(index, result);
            },
            [this](const checksumlist::TListProgress& progress) {
                const std::lock_guard<std::mutex> guard(fLock);
                fProgress = progress;
                // The returned value is the only way a cancel reaches the running checker.
                return !fCancel;
            });
        const std::lock_guard<std::mutex> guard(fLock);
        // fDone is set under the lock after Run has returned, so when TakeReports sees it, every
        // result has already been queued.
        fDone = true;
    });
    fTimer->start();
    ShowSummary();
}

void TListCheckWindow::TakeReports()
{
    std::vector<std::pair<std::size_t, TEntryResult>> pending;
    checksumlist::TListProgress progress;
    bool done;
    {
        const std::lock_guard<std::mutex> guard(fLock);
        // The swap keeps the lock held only briefly. The model updates after it run without
        // blocking the thread.
        pending.swap(fPending);
        progress = fProgress;
        done = fDone;
    }
    for (const auto& [index, result] : pending) {
        fSummary.Add(result.Verdict);
        fModel->SetResult(index, result);
    }
    // The files counted are the verdicts shown, whatever the checker has finished meanwhile, of
    // every entry the window lists.
    progress.FilesDone = std::size_t(fSummary.Ok + fSummary.Failed + fSummary.Missing + fSummary.Unreadable);
    progress.FilesTotal = std::size_t(fModel->rowCount());
    if (done) {
        // The thread has finished its work, so join returns at once. Afterwards fThread is no
        // longer joinable, so Running() is false and Cancel closes the window.
        fThread.join();
        fTimer->stop();
        fCancelled = fCancel;
        // After a complete run the byte count is forced to the total, so the bar ends full.
        if (!fCancelled) progress.BytesDone = progress.BytesTotal;
        CancelButton->setText(QStringLiteral("Close"));
        CancelButton->setEnabled(true);
    }
    // The percentage comes from bytes when the byte total is known. Otherwise it comes from the
    // file counts, for example 3 of 4 files when BytesTotal is 0.
    ProgressBar->setValue(progress.BytesTotal > 0
                              ? progress::Percent(progress.BytesDone, progress.BytesTotal)
                              : progress::Percent(qint64(progress.FilesDone), qint64(progress.FilesTotal)));
    ProgressLabel->setText(progress::ListText(progress.FilesDone, progress.FilesTotal, progress.BytesDone,
                                              progress.BytesTotal, fClock.elapsed()));
    ShowSummary();
}

void TListCheckWindow::ShowSummary()
{
    const QString counts = fSummary.Text(true);
    // The "Cancelled after" prefix appears only once a cancelled run has ended.
    SummaryLabel->setText(fCancelled ? QStringLiteral("Cancelled after %1").arg(counts) : counts);
}

void TListCheckWindow::keyPressEvent(QKeyEvent* Event)
{
    // close() deletes the window (WA_DeleteOnClose), and the destructor cancels and joins any
    // check.
    if (Event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(Event);
}

void TListCheckWindow::CancelButtonClick()
{
    // When no check is running (it finished, was cancelled, or the list was empty), the button
    // reads Close and closes the window.
    if (!Running()) {
        close();
        return;
    }
    fCancel = true;
    // The button stays disabled until TakeReports or the signature handler re-enables it as Close.
    CancelButton->setEnabled(false);
}
