// The list window: every entry of a checksum list checked against its file, with the verdicts in
// the main list's colours and pictures, a summary, progress with speed and Cancel. The check runs
// on a thread of its own, so the window and the main window stay usable meanwhile.
#pragma once

#include "ListCheck.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QWidget>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeView;
class TSignatureBanner;
struct TSigningContext;

// The entries and their verdicts, as the window's list shows them.
class TListCheckModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { colName, colType, colVerdict, colReason, ColumnCount };

    explicit TListCheckModel(QObject* Parent = nullptr)
        : QAbstractTableModel(Parent)
    {
    }

    void SetEntries(std::vector<TListEntry> Entries);
    // The result of the entry at Index in the list (wherever a sort has put its row).
    void SetResult(std::size_t Index, const TEntryResult& Result);
    const TListEntry& Entry(int Row) const { return fEntries[fOrder[std::size_t(Row)]]; }
    // Nothing while the entry is still to be checked.
    const std::optional<TEntryResult>& Result(int Row) const { return fResults[fOrder[std::size_t(Row)]]; }
    // Sorts the rows by a column's text; rows that compare equal keep the list's order.
    void sort(int Column, Qt::SortOrder Order = Qt::AscendingOrder) override;

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

private:
    std::vector<TListEntry> fEntries;
    std::vector<std::optional<TEntryResult>> fResults;
    std::vector<std::size_t> fOrder; // row -> entry
    std::vector<int> fRowOf;         // entry -> row
};

class TListCheckWindow : public QWidget {
    Q_OBJECT
public:
    // Starts checking the entries of List, read from ListFile, at once; with Signing, the list's
    // signature first (on a thread), and then the entries of its signed part only.
    TListCheckWindow(const QString& ListFile, const TChecksumList& List, QWidget* Parent = nullptr,
                     const TSigningContext* Signing = nullptr);
    // Cancels a check still running and waits for its thread.
    ~TListCheckWindow() override;

    QString ListFile() const { return fListFile; }
    bool Running() const { return fThread.joinable() || fAwaitingSignature; }
    TListCheckModel& Model() { return *fModel; }

    TSignatureBanner* SignatureBanner = nullptr; // with a signing context only
    QTreeView* EntryList = nullptr;
    QLabel* SummaryLabel = nullptr;
    QLabel* ProgressLabel = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* CancelButton = nullptr;

    void CancelButtonClick();

protected:
    // Escape closes the window (a check still running is cancelled).
    void keyPressEvent(QKeyEvent* Event) override;

signals:
    // A double-clicked entry, to be opened in the main window.
    void OpenEntry(const QString& ListFile, const QString& Name);

private:
    void Start(const TChecksumList& List);
    // Once the signature is known: the entries of the signed part, or those read, are checked.
    void StartSigned(const QString& ListFile, const TChecksumList& List);
    std::optional<std::vector<QByteArray>> fSignedLines; // set by the signature check's thread
    bool fAwaitingSignature = false;
    // Takes what the check's thread has reported since the last call; at the end, joins it.
    void TakeReports();
    void ShowSummary();

    QString fListFile;
    TListCheckModel* fModel = nullptr;
    TListSummary fSummary;
    bool fCancelled = false;
    QTimer* fTimer = nullptr;
    QElapsedTimer fClock;

    // Shared with the check's thread.
    std::thread fThread;
    std::mutex fLock;
    std::vector<std::pair<std::size_t, TEntryResult>> fPending;
    checksumlist::TListProgress fProgress;
    bool fDone = false;
    std::atomic<bool> fCancel{false};
};
