// TForm1, the main window: the file box, the result list with its popup menu, the command
// buttons, and the owner of the workbench, the settings store and the other non-visual parts.
// The logic lives in TWorkbench; the handlers here are thin calls into it.
#pragma once

#include "ResultModel.h"
#include "Workbench.h"
#include "WorkbenchSettings.h"
#include "WorkbenchUi.h"
#include "QelWidgetPrompts.h"

#include <QSet>
#include <QWidget>

#include <memory>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class TBackgroundWork;
class TComputeProgressBox;
class TSignatureBanner;
struct TSigningContext;
class TForm2;
class TForm3;
class TQelAboutDialog;
class TQelAppUpdate;
class TQelFileDrag;
class TQelFlatFile;
class TQelListView;
class TQelRegistryEnhanced;
class TRegistryStores;
class TQelUpdateLauncher;

class TForm1 : public QWidget, public IWorkbenchUi {
    Q_OBJECT
public:
    // Settings are read from and written to Stores, which must outlive the form.
    // Stores: the user's settings; Prompts: how the program shows boxes and dialogs;
    // UpdateLauncher: how a downloaded update ends the program and starts its setup. All three
    // must outlive the form.
    TForm1(TRegistryStores& Stores, IQelWidgetPrompts& Prompts, TQelUpdateLauncher& UpdateLauncher,
           QWidget* Parent = nullptr);
    ~TForm1() override;

    // The options dialog holds the live settings; until it exists the workbench reads those of
    // a first run.
    void SetOptionsForm(TForm2* Form);
    void SetSelectFileForm(TForm3* Form);

    TWorkbench& Workbench() { return *fWorkbench; }
    IQelWidgetPrompts& Prompts() { return fPrompts; }
    TComputeProgressBox& ProgressBox() { return *fProgressBox; }
    TResultModel& Results() { return *fResults; }

    // Controls.
    QLineEdit* FileButtonedEdit = nullptr;
    QAction* FileButtonedEditRightButton = nullptr;
    // The button that shows FileButtonedEditRightButton inside the file box.
    QToolButton* BrowseButton = nullptr;
    // A data file's own signature (FILE.sig, ...), above the list when there is one.
    TSignatureBanner* SignatureBanner = nullptr;
    TQelListView* QelListView1 = nullptr;
    QToolButton* AdvancedOptionsSpeedButton = nullptr;
    QToolButton* CheckForUpdatesSpeedButton = nullptr;
    QToolButton* AboutSpeedButton = nullptr;
    QPushButton* ComputeButton = nullptr;
    QPushButton* GenerateButton = nullptr;
    QPushButton* ClearButton = nullptr;
    QPushButton* ExitButton = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* CopyHashComputedtoClipboard1 = nullptr;
    QAction* CopyHashFiledtoClipboard1 = nullptr;
    QAction* GenerateHashFiledFromHashComputed1 = nullptr;
    QAction* CompareWithClipboard1 = nullptr;
    QAction* GenerateHashFiledfromClipboard1 = nullptr;

    // Non-visual members.
    TQelRegistryEnhanced* QelRegistryEnhanced1 = nullptr;
    TQelAppUpdate* QelAppUpdate1 = nullptr;
    TQelFlatFile* HashTypesQelFlatFile = nullptr;
    TQelFileDrag* QelFileDrag1 = nullptr;
    TQelAboutDialog* QelAboutDialog1 = nullptr;

    // The first selected row, -1 when none.
    int SelectedRow() const;
    // Widens the two hash columns to their longest hash, but never one the user has sized.
    void FitHashColumns();
    // Puts the Mismatch column after the type when the columns do not fit the list, else in its place.
    void PlaceVerdictColumn();

    // Handlers.
    void FileButtonedEditChange();
    void FileButtonedEditRightButtonClick();
    void QelFileDrag1Drop(QObject* Sender, int X, int Y);
    void PopupMenu1Popup();
    void CopyHashComputedtoClipboard1Click();
    void CopyHashFiledtoClipboard1Click();
    void GenerateHashFiledFromHashComputed1Click();
    void GenerateHashFiledfromClipboard1Click();
    // The text colour of a row: red for a mismatch, grey when no comparison was possible.
    QColor QelListView1AdvancedCustomDrawItem(int Row) const;
    void ComputeButtonClick();
    void GenerateButtonClick();
    void ClearButtonClick();
    void ExitButtonClick();
    void AdvancedOptionsSpeedButtonClick();
    void CheckForUpdatesSpeedButtonClick();
    void AboutSpeedButtonClick();

    // The workbench's ways of reaching the user.
    TQelModalResult MessageDlg(const QString& Msg, TQelMsgDlgType DlgType, TQelMsgDlgButtons Buttons) override;
    void OpenDocument(const QString& UrlOrPath) override;
    std::optional<QString> ChooseFile(const QStringList& Names) override;
    bool OffersListEntries() const override { return true; }
    TListChoice ChooseListEntry(const QStringList& Names) override;
    // Opens a list window over ListFile; a double-clicked entry opens here.
    void ShowListCheck(const QString& ListFile, const TChecksumList& List) override;
    // Opens a files window over Names; a double-clicked file opens here.
    void ShowFiles(const QStringList& Names) override;
    std::optional<QString> ClipboardText() override;
    void SetWaitCursor(bool Waiting) override;
    bool ShowProgress(qint64 Done, qint64 Total) override;
    void EndProgress() override;
    void SetCommandStates(bool ComputeEnabled, bool GenerateEnabled, bool ClearEnabled) override;
    void SortResults(TResultModel& Results, int Column, bool Ascending) override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    class TLiveSettings;

    void CreateControls();
    // What a signature check trusts and how a signer is pinned: the settings store and the prompts.
    TSigningContext SigningContext();
    // Checks the signature beside the file the rows are of, once per file, and those of the lists
    // its filed hashes come from (said in their tooltips).
    void CheckFileSignature();
    void CheckListSignatures(const QString& DataFile);
    QString fSignatureFile;
    TBackgroundWork* fListSignatures = nullptr;
    void FormCreate();
    void FormDestroy();

    std::unique_ptr<TLiveSettings> fSettings;
    IQelWidgetPrompts& fPrompts;
    TResultModel* fResults = nullptr;
    std::unique_ptr<TWorkbench> fWorkbench;
    TForm2* fForm2 = nullptr;
    TForm3* fForm3 = nullptr;
    // Columns the user has sized by hand keep their width for the session.
    QSet<int> fUserSizedColumns;
    bool fFittingColumns = false;
    bool fPaintingBrowse = false;
    bool fWaitCursor = false;
    std::unique_ptr<TComputeProgressBox> fProgressBox;
    // Closing the window while a compute runs cancels it; the window closes when it has ended.
    bool fCloseAfterCompute = false;
};
