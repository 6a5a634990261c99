// The files window: several files and folders handed over at once, one row per file and selected
// type with its computed and filed hash and the verdict in the main list's colours and pictures.
// The work runs on threads of its own (TFilesRun), with progress and Cancel; rows fill in as files
// finish. "Save Checksum List..." and "Generate Hash Files" write what the window shows.
#pragma once

#include "FilesModel.h"

#include <QElapsedTimer>
#include <QWidget>

#include <memory>

class IQelWidgetPrompts;
class IWorkbenchSettings;
class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class TQelListView;

class TFilesWindow : public QWidget {
    Q_OBJECT
public:
    // Starts the work on Names at once, with the types, case and hash-file rules of Settings.
    TFilesWindow(const QStringList& Names, const IWorkbenchSettings& Settings, IQelWidgetPrompts& Prompts,
                 QWidget* Parent = nullptr);
    // Cancels a run still going and waits for its threads.
    ~TFilesWindow() override;

    bool Running() const { return fRunning; }
    bool Cancelled() const { return fCancelled; }
    TFilesModel& Model() { return *fModel; }
    const TFilesRun& Run() const { return *fRun; }

    TQelListView* FileList = nullptr;
    QLabel* SummaryLabel = nullptr;
    QLabel* ProgressLabel = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* SaveListButton = nullptr;
    QPushButton* GenerateButton = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* CopyRowsAction = nullptr;
    QAction* CopyHashAction = nullptr;
    QAction* FindAction = nullptr;

    void CancelButtonClick();
    void SaveListButtonClick();
    void GenerateButtonClick();
    // Puts the selected rows on the clipboard, a line each, their cells separated by tabs.
    void CopyRows();

    // The rows finished since the last call; the timer calls it while the run goes on.
    void TakeRows();

signals:
    // A double-clicked row's file, to be opened in the main window.
    void OpenFile(const QString& Path);

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    // Counts the rows in Rows[From..] into the summary's figures.
    void Count(const TFileRows& Rows, std::size_t From);
    void ShowSummary();
    void UpdateButtons();

    const IWorkbenchSettings& fSettings;
    IQelWidgetPrompts& fPrompts;
    TFilesModel* fModel = nullptr;
    std::unique_ptr<TFilesRun> fRun;
    QTimer* fTimer = nullptr;
    QElapsedTimer fClock;
    bool fRunning = false;
    bool fCancelled = false;
    // The summary's figures, kept as rows come rather than counted again each time.
    struct TCounts {
        qint64 Files = 0, Match = 0, Mismatch = 0, NoFiled = 0, Unreadable = 0, Hashed = 0;
    } fCounts;
};
