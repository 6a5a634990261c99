// The main window: its controls, menus, commands and the result list.
#include "MainWindow.h"

#include "AppImages.h"
#include "BackgroundWork.h"
#include "HashFiles.h"
#include "FilesWindow.h"
#include "ListCheckWindow.h"
#include "AppVersion.h"
#include "ComputeProgress.h"
#include "OptionsDialog.h"
#include "QelCommonUnit.h"
#include "QelInternetUnit.h"
#include "SelectFileDialog.h"
#include "SignatureBanner.h"
#include "TrustedSigners.h"
#include "VerdictDelegate.h"

#include "QelAboutDialog.h"
#include "QelAppUpdate.h"
#include "QelFileDrag.h"
#include "QelFlatFile.h"
#include "QelListView.h"
#include "QelRegistryControls.h"
#include "StoredSettings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QStandardPaths>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace {

// The settings key under which FormCreate reads the window's placement and FormDestroy stores it.
constexpr char MainWindowPlacement[] = "FormInfo\\Main Window";

// The columns' widths before anything is computed.
constexpr int ColumnWidths[] = {100, 275, 275, 100};

// The Open dialog's filter; the last entry ("All files") is preselected.
const char* const OpenFilters[] = {"Program files (*.exe)", "MF files (*.mf)",   "MSI files (*.msi)",
                                   "RAR files (*.rar)",     "ZIP files (*.zip)", "All files (*.*)"};

} // namespace

// Forwards to the options dialog's controls once it exists.
class TForm1::TLiveSettings : public IWorkbenchSettings {
public:
    // Each setting is read through Live() at the moment it is asked for, so the workbench sees the
    // options dialog's current state.
    std::optional<bool> HashTypeChecked(const QString& Name) const override { return Live().HashTypeChecked(Name); }
    THashCase HashCase() const override { return Live().HashCase(); }
    int FileSizeWarningThreshold() const override { return Live().FileSizeWarningThreshold(); }
    bool IncludeFileNameInHashFile() const override { return Live().IncludeFileNameInHashFile(); }
    bool IgnoreBinaryModeInHashFile() const override { return Live().IgnoreBinaryModeInHashFile(); }
    bool RememberLastOpenedFile() const override { return Live().RememberLastOpenedFile(); }
    QString LastOpenedFile() const override { return Live().LastOpenedFile(); }

    TForm2* Form = nullptr;

private:
    // Live() returns the options form once SetOptionsForm has supplied one, and the fixed
    // first-run settings before that. This lets the workbench ask for settings before the dialog
    // exists.
    const IWorkbenchSettings& Live() const
    {
        if (Form) return *Form;
        return fFirstRun;
    }
    TFixedSettings fFirstRun;
};

TForm1::TForm1(TRegistryStores& Stores, IQelWidgetPrompts& Prompts, TQelUpdateLauncher& UpdateLauncher, QWidget* Parent)
    : QWidget(Parent)
    , fSettings(std::make_unique<TLiveSettings>())
    , fPrompts(Prompts)
{
    setObjectName(QStringLiteral("Form1"));
    fResults = new TResultModel(this);
    // The workbench takes the settings, this window as its user interface, and the results model
    // by reference, so all three must exist first; fSettings is built in the initializer list.
    fWorkbench = std::make_unique<TWorkbench>(*fSettings, *this, *fResults);
    fProgressBox = std::make_unique<TComputeProgressBox>(this);

    QelRegistryEnhanced1 = new TQelRegistryEnhanced(Stores, this);
    QelRegistryEnhanced1->setObjectName(QStringLiteral("QelRegistryEnhanced1"));
    // The program key is opened before FormCreate reads or writes any value in it.
    TStoredSettings::OpenProgramKey(*QelRegistryEnhanced1);
    QelAppUpdate1 = new TQelAppUpdate({fPrompts, UpdateLauncher}, this);
    QelAppUpdate1->setObjectName(QStringLiteral("QelAppUpdate1"));
    QelAppUpdate1->ConfigureForMainWindow();
    // Every box of the program sits over this window.
    fPrompts.SetDialogParent(this);
    // The hash type definitions are tab-separated with '*' as the wildcard. FormCreate sets the
    // file name and loads it.
    HashTypesQelFlatFile = new TQelFlatFile(this);
    HashTypesQelFlatFile->setObjectName(QStringLiteral("HashTypesQelFlatFile"));
    HashTypesQelFlatFile->SetSeparator(QStringLiteral("\t"));
    HashTypesQelFlatFile->SetWildcard(QLatin1Char('*'));
    QelAboutDialog1 = new TQelAboutDialog(fPrompts, this);
    QelAboutDialog1->setObjectName(QStringLiteral("QelAboutDialog1"));
    TQelAboutDialogOptions aboutOptions{
        opEnableVersionInfo, opFormatVersionInfo, opShowAuthor, opShowBuild64bit, opShowBuildNumber,
        opShowToolLogo,      opShowEmail,         opShowOSInfo, opShowText,       opShowURL};
    QelAboutDialog1->SetOptions(aboutOptions);
    QelAboutDialog1->SetVersionInfo({appversion::FileDescription(), appversion::FileVersion(),
                                     appversion::LegalCopyright(), appversion::CompanyName()});
    QelAboutDialog1->SetAuthor(appversion::CompanyName());
    QelAboutDialog1->SetCopyright(appversion::Copyright());
    QelAboutDialog1->SetEmail(QStringLiteral(TESSALY_CONTACT_EMAIL));
    QelAboutDialog1->SetURL(QStringLiteral(TESSALY_WEB_PAGE));

    // The controls must exist before FormCreate restores the window's placement and fonts onto
    // them.
    CreateControls();
    FormCreate();
}

TForm1::~TForm1()
{
    FormDestroy();
    // Override cursors stack, so a wait cursor still set at destruction is removed here.
    if (fWaitCursor) QApplication::restoreOverrideCursor();
}

void TForm1::SetOptionsForm(TForm2* Form)
{
    fForm2 = Form;
    // Passing the form to fSettings switches every later settings read from the fixed defaults to
    // the dialog.
    fSettings->Form = Form;
}

void TForm1::SetSelectFileForm(TForm3* Form)
{
    fForm3 = Form;
}

void TForm1::CreateControls()
{
    setWindowTitle(QStringLiteral("Tessaly"));
    setWindowIcon(appimages::ApplicationIcon());
    resize(975, 548);

    auto* fileLabel = new QLabel(QStringLiteral("File :"), this);
    FileButtonedEdit = new QLineEdit(this);
    FileButtonedEdit->setObjectName(QStringLiteral("FileButtonedEdit"));
    fileLabel->setBuddy(FileButtonedEdit);
    FileButtonedEditRightButton =
        FileButtonedEdit->addAction(appimages::SharedImage(appimages::siBrowse), QLineEdit::TrailingPosition);
    FileButtonedEditRightButton->setObjectName(QStringLiteral("FileButtonedEditRightButton"));
    // Every edit of the box, keystroke by keystroke, gives the workbench the new file name.
    connect(FileButtonedEdit, &QLineEdit::textChanged, this, [this] { FileButtonedEditChange(); });
    connect(FileButtonedEditRightButton, &QAction::triggered, this, [this] { FileButtonedEditRightButtonClick(); });

    QelListView1 = new TQelListView(fPrompts, this);
    QelListView1->setObjectName(QStringLiteral("QelListView1"));
    QelListView1->setModel(fResults);
    // The delegate asks this window for each row's colour, so the colour follows the row's
    // verdict.
    QelListView1->setItemDelegate(new TVerdictDelegate(
        [this](const QModelIndex& index, const QPalette&) { return QelListView1AdvancedCustomDrawItem(index.row()); },
        TResultModel::ImageIndexRole, QelListView1));
    QelListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QelListView1->setIconSize(QSize(16, 16));
    QelListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // With no stretched last section, the widths come only from ColumnWidths and FitHashColumns.
    QelListView1->header()->setStretchLastSection(false);
    for (int c = 0; c < TResultModel::ColumnCount; ++c)
        QelListView1->setColumnWidth(c, ColumnWidths[c]);
    QelListView1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // FitHashColumns' own width changes also emit sectionResized; fFittingColumns tells them
    // apart, so only columns the user resizes are marked and later left alone.
    connect(QelListView1->header(), &QHeaderView::sectionResized, this, [this](int column) {
        if (!fFittingColumns) fUserSizedColumns.insert(column);
    });
    // Every change of the rows may bring a longer hash: a compute, a hash filed, a case change.
    connect(fResults, &QAbstractItemModel::modelReset, this, [this] { FitHashColumns(); });
    connect(fResults, &QAbstractItemModel::layoutChanged, this, [this] { FitHashColumns(); });
    connect(fResults, &QAbstractItemModel::rowsInserted, this, [this] { FitHashColumns(); });
    connect(fResults, &QAbstractItemModel::dataChanged, this, [this] { FitHashColumns(); });
    // Rows of a new file: its own signature, if it has one, is checked beside them.
    connect(fResults, &QAbstractItemModel::modelReset, this, [this] { CheckFileSignature(); });
    connect(fResults, &QAbstractItemModel::rowsInserted, this, [this] { CheckFileSignature(); });
    // The viewport filter catches resizes (for the verdict column's place) and double-clicks (to
    // copy the hash).
    QelListView1->viewport()->installEventFilter(this);
    // The rows are sorted by the model with the view's comparison, in the view's direction.
    fResults->SetCompare([this](const QString& a, const QString& b) { return QelListView1->Compare(a, b); });
    QelListView1->SortRows = [this](int column, bool ascending) { fResults->Sort(column, ascending); };

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    CopyHashComputedtoClipboard1 = PopupMenu1->addAction(appimages::PopupImage(appimages::piCopy),
                                                         QStringLiteral("Copy Hash (Computed) to Clipboard"));
    CopyHashComputedtoClipboard1->setObjectName(QStringLiteral("CopyHashComputedtoClipboard1"));
    CopyHashComputedtoClipboard1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    PopupMenu1->setDefaultAction(CopyHashComputedtoClipboard1);
    CopyHashFiledtoClipboard1 = PopupMenu1->addAction(appimages::PopupImage(appimages::piCopy),
                                                      QStringLiteral("Copy Hash (Filed) to Clipboard"));
    CopyHashFiledtoClipboard1->setObjectName(QStringLiteral("CopyHashFiledtoClipboard1"));
    PopupMenu1->addSeparator();
    GenerateHashFiledFromHashComputed1 = PopupMenu1->addAction(
        appimages::PopupImage(appimages::piGenerate), QStringLiteral("Generate Hash (Filed) from Hash (Computed)"));
    GenerateHashFiledFromHashComputed1->setObjectName(QStringLiteral("GenerateHashFiledFromHashComputed1"));
    GenerateHashFiledfromClipboard1 = PopupMenu1->addAction(appimages::PopupImage(appimages::piGenerate),
                                                            QStringLiteral("Generate Hash (Filed) from Clipboard"));
    GenerateHashFiledfromClipboard1->setObjectName(QStringLiteral("GenerateHashFiledfromClipboard1"));
    GenerateHashFiledfromClipboard1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    PopupMenu1->addSeparator();
    CompareWithClipboard1 = PopupMenu1->addAction(QStringLiteral("Compare with Clipboard"));
    CompareWithClipboard1->setObjectName(QStringLiteral("CompareWithClipboard1"));
    CompareWithClipboard1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    // The shortcuts work while the list has the focus, under the same enabling rules as the menu.
    for (QAction* action : PopupMenu1->actions()) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        QelListView1->addAction(action);
    }
    connect(CopyHashComputedtoClipboard1, &QAction::triggered, this, [this] { CopyHashComputedtoClipboard1Click(); });
    connect(CopyHashFiledtoClipboard1, &QAction::triggered, this, [this] { CopyHashFiledtoClipboard1Click(); });
    connect(GenerateHashFiledFromHashComputed1, &QAction::triggered, this,
            [this] { GenerateHashFiledFromHashComputed1Click(); });
    connect(GenerateHashFiledfromClipboard1, &QAction::triggered, this,
            [this] { GenerateHashFiledfromClipboard1Click(); });
    connect(CompareWithClipboard1, &QAction::triggered, this, [this] { fWorkbench->CompareWithClipboard(); });
    // The enabling is refreshed just before the menu opens, so it matches the current selection
    // and clipboard.
    connect(QelListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu1Popup();
        PopupMenu1->popup(QelListView1->viewport()->mapToGlobal(at));
    });
    // The same enabling governs the list's shortcuts, so it is recomputed on every change of the
    // selection, rows or clipboard.
    connect(QelListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { PopupMenu1Popup(); });
    connect(fResults, &QAbstractItemModel::dataChanged, this, [this] { PopupMenu1Popup(); });
    connect(fResults, &QAbstractItemModel::modelReset, this, [this] { PopupMenu1Popup(); });
    // If there is no clipboard object, no connection is made; PopupMenu1Popup then treats the
    // clipboard as holding no text.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, [this] { PopupMenu1Popup(); });

    auto speedButton = [this](const char* name, const QIcon& icon, const char* hint) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setAutoRaise(true);
        button->setIcon(icon);
        button->setIconSize(QSize(24, 24));
        button->setToolTip(QLatin1String(hint));
        // Reached with Tab, not taken by a click, so clicking does not move the focus away
        // from the list; a screen reader names the picture by its hint.
        button->setFocusPolicy(Qt::TabFocus);
        button->setAccessibleName(QLatin1String(hint));
        return button;
    };
    AdvancedOptionsSpeedButton =
        speedButton("AdvancedOptionsSpeedButton", appimages::AdvancedOptionsImage(), "Advanced Options");
    CheckForUpdatesSpeedButton =
        speedButton("CheckForUpdatesSpeedButton", appimages::CheckForUpdatesImage(), "Check for Updates");
    AboutSpeedButton = speedButton("AboutSpeedButton", appimages::AboutImage(), "About");
    connect(AdvancedOptionsSpeedButton, &QToolButton::clicked, this, [this] { AdvancedOptionsSpeedButtonClick(); });
    connect(CheckForUpdatesSpeedButton, &QToolButton::clicked, this, [this] { CheckForUpdatesSpeedButtonClick(); });
    connect(AboutSpeedButton, &QToolButton::clicked, this, [this] { AboutSpeedButtonClick(); });

    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        // With auto-default and default off, Enter in the file box or list does not press any of
        // these buttons.
        b->setAutoDefault(false);
        b->setDefault(false);
        return b;
    };
    ComputeButton = button("ComputeButton", "Compute");
    GenerateButton = button("GenerateButton", "Generate");
    ClearButton = button("ClearButton", "Clear");
    ExitButton = button("ExitButton", "Exit");
    // These three stay disabled until the workbench enables them through SetCommandStates.
    ComputeButton->setEnabled(false);
    GenerateButton->setEnabled(false);
    ClearButton->setEnabled(false);
    connect(ComputeButton, &QPushButton::clicked, this, [this] { ComputeButtonClick(); });
    connect(GenerateButton, &QPushButton::clicked, this, [this] { GenerateButtonClick(); });
    connect(ClearButton, &QPushButton::clicked, this, [this] { ClearButtonClick(); });
    connect(ExitButton, &QPushButton::clicked, this, [this] { ExitButtonClick(); });
    // Escape presses Clear only: Generate also cancels in name, but a key that means "cancel"
    // must never write hash files.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        if (ClearButton->isEnabled()) ClearButton->click();
    });

    auto* top = new QHBoxLayout;
    top->addWidget(fileLabel);
    top->addWidget(FileButtonedEdit, 1);
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(16, 0, 16, 0);
    middle->addWidget(QelListView1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(AdvancedOptionsSpeedButton);
    bottom->addWidget(CheckForUpdatesSpeedButton);
    bottom->addWidget(AboutSpeedButton);
    bottom->addStretch(1);
    bottom->addWidget(ComputeButton);
    bottom->addWidget(GenerateButton);
    bottom->addWidget(ClearButton);
    bottom->addWidget(ExitButton);
    SignatureBanner = new TSignatureBanner(SigningContext(), this);
    auto* banner = new QHBoxLayout;
    banner->setContentsMargins(16, 0, 16, 0);
    banner->addWidget(SignatureBanner);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(banner);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    // The list reaches 16 pixels from the window's sides; the bands keep the window's margins.
    layout->setContentsMargins(0, 12, 0, 12);
    top->setContentsMargins(16, 0, 16, 0);
    bottom->setContentsMargins(16, 0, 16, 0);

    // The file box's button is drawn inside the box; it takes the focus from the keyboard like
    // any other button, after the box, and shows it.
    FileButtonedEditRightButton->setToolTip(QStringLiteral("Open File (Ctrl+O)"));
    // The tool button that QLineEdit creates for the trailing action is found as a child. If none
    // is found, the focus and frame handling below is skipped.
    BrowseButton = FileButtonedEdit->findChild<QToolButton*>();
    if (BrowseButton) {
        BrowseButton->setObjectName(QStringLiteral("FileButtonedEditRightButtonWidget"));
        BrowseButton->setFocusPolicy(Qt::TabFocus);
        BrowseButton->setAccessibleName(QStringLiteral("Open File"));
        BrowseButton->installEventFilter(this);
    }
    QelListView1->setAccessibleName(QStringLiteral("Hashes"));

    // Tab follows the window from top to bottom, left to right.
    QList<QWidget*> order{FileButtonedEdit};
    if (BrowseButton) order << BrowseButton;
    order << QelListView1 << AdvancedOptionsSpeedButton << CheckForUpdatesSpeedButton << AboutSpeedButton
          << ComputeButton << GenerateButton << ClearButton << ExitButton;
    // Each widget is chained to the next, giving the Tab order listed above.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The keys desktop programs use for these commands; each acts as its button does.
    auto shortcut = [this](const char* name, std::initializer_list<QKeySequence> keys, auto handler) {
        for (const QKeySequence& key : keys) {
            auto* sc = new QShortcut(key, this);
            sc->setObjectName(QLatin1String(name));
            connect(sc, &QShortcut::activated, this, handler);
        }
    };
    shortcut("OpenShortcut", {QKeySequence(Qt::CTRL | Qt::Key_O)}, [this] { FileButtonedEditRightButtonClick(); });
    shortcut("AboutShortcut", {QKeySequence(Qt::Key_F1)}, [this] { AboutSpeedButton->click(); });
    shortcut("AdvancedOptionsShortcut", {QKeySequence(Qt::CTRL | Qt::Key_Comma), QKeySequence(Qt::CTRL | Qt::Key_P)},
             [this] { AdvancedOptionsSpeedButton->click(); });
    shortcut("ExitShortcut", {QKeySequence(Qt::CTRL | Qt::Key_Q)}, [this] { ExitButton->click(); });
    // F5 works only while Compute is enabled, like the button.
    shortcut("ComputeShortcut", {QKeySequence(Qt::Key_F5)}, [this] {
        if (ComputeButton->isEnabled()) ComputeButton->click();
    });

    QelListView1->setFocus();
    // The menu's initial enabling is computed before any row or selection exists.
    PopupMenu1Popup();
}

void TForm1::FormCreate()
{
    QelAboutDialog1->SetText(QStringLiteral("Built with C++20 and Qt %1").arg(QLatin1String(QT_VERSION_STR)));

    // Another version ran last (or none did): placements stored by a layout older than the
    // hash type list are dropped, and the program's version and folder are noted.
    const QString version = QelAboutDialog1->ExtractVersion(true);
    if (QelRegistryEnhanced1->GetValueDefault(QStringLiteral("Version"), QString()).toString() != version) {
        if (!QelRegistryEnhanced1->KeyExists(QStringLiteral("HashTypes")))
            QelRegistryEnhanced1->DeleteKey(QStringLiteral("FormInfo"));
        QelRegistryEnhanced1->SetValue(QStringLiteral("ApplicationPath"),
                                       QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) +
                                           QLatin1Char('/'));
        QelRegistryEnhanced1->SetValue(QStringLiteral("Version"), version);
    }

    HashTypesQelFlatFile->SetFileName(TQelFlatFile::LocateDataFile(QStringLiteral("HashTypes.def")));
    // A load error thrown by Initialize is swallowed here.
    try {
        HashTypesQelFlatFile->Initialize();
    } catch (const std::exception&) {
        // Without the definitions the hash type hints stay empty; nothing else needs them.
    }

    // The stored placement is applied to the fully built window.
    TQelRegistryControls(*QelRegistryEnhanced1, fPrompts)
        .GetFormInfo(QString::fromLatin1(MainWindowPlacement), this, true);

    QelSetStandardFont(this);
    QFont aboutFont = QelAboutDialog1->Font();
    QelSetStandardFont(aboutFont, fcStandard);
    QelAboutDialog1->SetFont(aboutFont);
    QelSetStandardFont(*QelAppUpdate1);

    // The drag handler is created last, so a drop can only reach a workbench and controls that are
    // ready.
    QelFileDrag1 = new TQelFileDrag(this);
    QelFileDrag1->setObjectName(QStringLiteral("QelFileDrag1"));
    QelFileDrag1->OnDrop = [this](QObject* sender, int x, int y) { QelFileDrag1Drop(sender, x, y); };
}

void TForm1::FormDestroy()
{
    // The placement is saved under the same key that FormCreate reads.
    TQelRegistryControls(*QelRegistryEnhanced1, fPrompts).SetFormInfo(QString::fromLatin1(MainWindowPlacement), this);
}

// ---------------------------------------------------------------------------------------
// File box

void TForm1::FileButtonedEditChange()
{
    fWorkbench->SetFileName(FileButtonedEdit->text());
}

void TForm1::FileButtonedEditRightButtonClick()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // OpenDialogStartFolder chooses the start folder from the typed name, the browser download
    // folder and the documents folder.
    const QString start = OpenDialogStartFolder(FileButtonedEdit->text(), GetBrowserDownloadFolder(), documents);

    QFileDialog OpenDialog1(this);
    OpenDialog1.setObjectName(QStringLiteral("OpenDialog1"));
    // Only the non-native dialog has a QFileSystemModel child, which everyName below needs in
    // order to change the name filter.
    OpenDialog1.setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog1.setAcceptMode(QFileDialog::AcceptOpen);
    // Several files may be picked; more than one opens the files window instead of the workbench.
    OpenDialog1.setFileMode(QFileDialog::ExistingFiles);
    OpenDialog1.setDefaultSuffix(QStringLiteral("exe"));
    QStringList filters;
    for (const char* filter : OpenFilters)
        filters << QLatin1String(filter);
    OpenDialog1.setNameFilters(filters);
    OpenDialog1.selectNameFilter(filters.last());
    OpenDialog1.setDirectory(start);
    // "*.*" means every name here, with or without a dot.
    auto everyName = [&OpenDialog1, all = filters.last()](const QString& filter) {
        if (filter != all) return;
        if (auto* model = OpenDialog1.findChild<QFileSystemModel*>()) model->setNameFilters({QStringLiteral("*")});
    };
    // The connection is queued, so the '*' filter is set after the dialog's own handling of the
    // selected filter has returned.
    connect(&OpenDialog1, &QFileDialog::filterSelected, &OpenDialog1, everyName, Qt::QueuedConnection);
    // The preselected "All files" filter gets the same treatment, since no filterSelected signal
    // fires for it.
    everyName(filters.last());

    if (fPrompts.RunModal(OpenDialog1) != QDialog::Accepted) return;
    const QStringList chosen = OpenDialog1.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) return;
    if (chosen.size() > 1) {
        ShowFiles(chosen);
        return;
    }
    // The dialog adds its default suffix to a name without one, also to an existing file's
    // ("SHA256SUMS" would become "SHA256SUMS.exe"): the file picked is the one that exists.
    QString file = chosen.first();
    const QString suffix = QLatin1Char('.') + OpenDialog1.defaultSuffix();
    // The suffix is removed only when the suffixed name does not exist and the bare name does. A
    // real "setup.exe" is kept as it is.
    if (!hashfile::FileExists(file) && file.endsWith(suffix) && hashfile::FileExists(file.chopped(suffix.size())))
        file.chop(suffix.size());
    // A hash file, manifest or checksum list is resolved as when it is given at start or dropped.
    fWorkbench->ResolveNamedFile(file);
}

// ---------------------------------------------------------------------------------------
// Drops

void TForm1::QelFileDrag1Drop(QObject* Sender, int X, int Y)
{
    Q_UNUSED(Sender);
    Q_UNUSED(X);
    Q_UNUSED(Y);
    // The dropped files' list goes to the workbench whole; the drop position is not used.
    fWorkbench->ResolveDrop(QelFileDrag1->Files());
}

// ---------------------------------------------------------------------------------------
// Result list, popup menu and clipboard

int TForm1::SelectedRow() const
{
    // This returns the topmost selected row, or -1 when nothing is selected. With extended
    // selection, every single-row command acts on the topmost row.
    const QModelIndexList rows = QelListView1->selectionModel()->selectedRows();
    int first = -1;
    for (const QModelIndex& index : rows)
        if (first < 0 || index.row() < first) first = index.row();
    return first;
}

void TForm1::FitHashColumns()
{
    // A 128-digit hash is wider than most windows: the column takes it whole and the list
    // scrolls sideways, rather than every long hash ending in an ellipsis.
    const QScopedValueRollback<bool> fitting(fFittingColumns, true);
    for (const int column : {int(TResultModel::colComputed), int(TResultModel::colFiled)}) {
        if (fUserSizedColumns.contains(column)) continue;
        // A column never shrinks below its starting width. For example, a starting width of 275
        // and a content width of 900 give 900, while 200 gives 275.
        QelListView1->setColumnWidth(column, std::max(ColumnWidths[column], QelListView1->ContentWidth(column)));
    }
    // Changing the hash widths changes whether the verdict still fits, so its place is decided
    // again.
    PlaceVerdictColumn();
}

void TForm1::PlaceVerdictColumn()
{
    // Where the hashes are wider than the list (128 digits), the verdict comes before them, so it
    // stays in sight; where they fit, the columns keep their order.
    // In its place, the verdict needs its column's start and its longest word in sight.
    QHeaderView* header = QelListView1->header();
    // The widths are summed over logical columns before the verdict column, wherever the verdict
    // currently sits.
    int before = 0;
    for (int c = 0; c < TResultModel::colMismatch; ++c)
        before += header->sectionSize(c);
    int verdict = 0;
    for (const TVerdict v : {TVerdict::Match, TVerdict::Mismatch, TVerdict::NotAvailable})
        verdict = std::max(verdict, QelListView1->fontMetrics().horizontalAdvance(VerdictText(v)) + 12);
    // For example, if the earlier columns total 650 pixels and the widest word needs 70, a
    // 700-pixel viewport moves the verdict to visual position 1, while an 800-pixel one returns it
    // to its logical place.
    const int wanted = before + verdict > QelListView1->viewport()->width() ? 1 : int(TResultModel::colMismatch);
    if (const int at = header->visualIndex(TResultModel::colMismatch); at != wanted) header->moveSection(at, wanted);
}

void TForm1::PopupMenu1Popup()
{
    const int row = SelectedRow();
    const bool selected = row >= 0 && row < fResults->Count();
    // The copy and generate commands follow the topmost selected row, and each needs that row's
    // hash to be non-empty.
    const bool computed = selected && !fResults->Row(row).Computed.isEmpty();
    const bool filed = selected && !fResults->Row(row).Filed.isEmpty();
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    CopyHashComputedtoClipboard1->setEnabled(computed);
    GenerateHashFiledFromHashComputed1->setEnabled(computed);
    CopyHashFiledtoClipboard1->setEnabled(filed);
    // Generating from the clipboard needs both a selected row and text on the clipboard.
    GenerateHashFiledfromClipboard1->setEnabled(selected && data && data->hasText());
    // Compares with every row, whichever is selected.
    CompareWithClipboard1->setEnabled(fResults->Count() > 0 && data && data->hasText());
}

void TForm1::CopyHashComputedtoClipboard1Click()
{
    const int row = SelectedRow();
    if (row < 0 || row >= fResults->Count()) return;
    const QString hash = fResults->Row(row).Computed;
    // An empty hash leaves the clipboard as it was.
    if (!hash.isEmpty()) QGuiApplication::clipboard()->setText(hash);
}

void TForm1::CopyHashFiledtoClipboard1Click()
{
    const int row = SelectedRow();
    if (row < 0 || row >= fResults->Count()) return;
    const QString hash = fResults->Row(row).Filed;
    if (!hash.isEmpty()) QGuiApplication::clipboard()->setText(hash);
}

void TForm1::GenerateHashFiledFromHashComputed1Click()
{
    // The topmost selected row, or -1 when none is selected, goes to the workbench as it is.
    fWorkbench->GenerateHashFiledFromHashComputed(SelectedRow());
}

void TForm1::GenerateHashFiledfromClipboard1Click()
{
    fWorkbench->GenerateHashFiledFromClipboard(SelectedRow());
}

QColor TForm1::QelListView1AdvancedCustomDrawItem(int Row) const
{
    // A row outside the model is drawn in the palette's plain text colour.
    if (Row < 0 || Row >= fResults->Count()) return palette().color(QPalette::Text);
    // The verdict images share their order with the shared image list.
    return appimages::VerdictColour(VerdictImage(fResults->Row(Row).Verdict), palette());
}

bool TForm1::eventFilter(QObject* Watched, QEvent* Event)
{
    // The button inside the file box draws only its picture: a focus frame is drawn over it.
    if (Watched == BrowseButton && Event->type() == QEvent::Paint && BrowseButton->hasFocus() && !fPaintingBrowse) {
        {
            const QScopedValueRollback<bool> painting(fPaintingBrowse, true);
            // The button first paints its picture through a direct send. The focus frame is then
            // drawn on top, and returning true keeps the original event from being painted a
            // second time.
            QCoreApplication::sendEvent(BrowseButton, Event);
        }
        QPainter painter(BrowseButton);
        QStyleOptionFocusRect frame;
        frame.initFrom(BrowseButton);
        frame.backgroundColor = palette().color(QPalette::Base);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, BrowseButton);
        return true;
    }
    // A wider or narrower viewport can change whether the verdict column fits in its place.
    if (Watched == QelListView1->viewport() && Event->type() == QEvent::Resize) PlaceVerdictColumn();
    // A double-click anywhere on the list copies the computed hash of the selected row.
    if (Watched == QelListView1->viewport() && Event->type() == QEvent::MouseButtonDblClick)
        CopyHashComputedtoClipboard1Click();
    // All other events continue to their targets.
    return QWidget::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------------------------------
// Buttons

void TForm1::ComputeButtonClick()
{
    fWorkbench->ComputeTypedFile();
}

void TForm1::GenerateButtonClick()
{
    fWorkbench->GenerateButtonClick();
}

void TForm1::ClearButtonClick()
{
    // The rows and the box are emptied first, and then the workbench is told that there is no
    // file.
    fResults->Clear();
    FileButtonedEdit->clear();
    // An empty box may already have been empty, so the change handler need not have run.
    fWorkbench->SetFileName(QString());
    // Clear disables itself until the workbench enables it again.
    ClearButton->setEnabled(false);
}

void TForm1::ExitButtonClick()
{
    close();
}

void TForm1::closeEvent(QCloseEvent* Event)
{
    // Closing during a compute only cancels it. EndProgress closes the window once the run has
    // ended.
    if (fProgressBox->Running()) {
        fProgressBox->Cancel();
        fCloseAfterCompute = true;
        Event->ignore();
        return;
    }
    QWidget::closeEvent(Event);
    // Closing the main window ends the program even while another window (a find dialog, an
    // update box) is still open.
    if (Event->isAccepted()) QCoreApplication::quit();
}

void TForm1::AdvancedOptionsSpeedButtonClick()
{
    if (!fForm2) return;
    // The dialog always opens on its first page.
    fForm2->PageControl1->setCurrentIndex(0);
    // The hash type and case choices are recorded before the dialog runs, so the changes can be
    // found afterwards.
    const QString states = fForm2->HashTypeCheckStates();
    const int caseIndex = fForm2->HashCaseItemIndex();

    // On cancel, the stored options are reloaded and reactivated, so the live settings drop the
    // edits that were abandoned.
    if (fPrompts.RunModal(*fForm2) != QDialog::Accepted) {
        fForm2->LoadOptionsFromRegistry();
        fForm2->ActivateOptions();
        return;
    }
    fForm2->ActivateOptions();
    fForm2->SaveOptionsToRegistry();

    // A different selection of hash types recomputes the file.
    if (fForm2->HashTypeCheckStates() != states) ComputeButtonClick();

    // The last sort is repeated. If there was none, non-empty results are sorted by the first
    // column, ascending.
    if (QelListView1->LastSortIndex() >= 0)
        QelListView1->Sort(QelListView1->LastSortIndex(), QelListView1->LastSortAscending());
    else if (fResults->Count() > 0)
        QelListView1->Sort(0, true);

    // A change of case rewrites every computed and filed hash of every row.
    if (fForm2->HashCaseItemIndex() != caseIndex) {
        for (int i = 0; i < fResults->Count(); ++i) {
            TResultRow row = fResults->Row(i);
            row.Computed = fWorkbench->HashCase(row.Computed);
            row.Filed = fWorkbench->HashCase(row.Filed);
            fResults->SetRow(i, row);
        }
    }
}

void TForm1::CheckForUpdatesSpeedButtonClick()
{
    QelAppUpdate1->SetVersion(QelAboutDialog1->ExtractVersion(false));
    try {
        QelAppUpdate1->Execute(false);
    } catch (const QelAppUpdate::EQelAppUpdate& error) {
        // An update failure is reported with the error's message.
        ShowError(error.Message());
    }
}

void TForm1::AboutSpeedButtonClick()
{
    QelAboutDialog1->Execute();
}

// ---------------------------------------------------------------------------------------
// The workbench's user interface

TQelModalResult TForm1::MessageDlg(const QString& Msg, TQelMsgDlgType DlgType, TQelMsgDlgButtons Buttons)
{
    return fPrompts.MessageDlg(Msg, DlgType, Buttons);
}

std::optional<QString> TForm1::ChooseFile(const QStringList& Names)
{
    // Without the select-file form, no file and no list entry can be chosen.
    if (!fForm3) return std::nullopt;
    return fForm3->Choose(Names);
}

TListChoice TForm1::ChooseListEntry(const QStringList& Names)
{
    if (!fForm3) return {};
    return fForm3->ChooseListEntry(Names);
}

TSigningContext TForm1::SigningContext()
{
    TSigningContext context;
    context.Prompts = &fPrompts;
    // Setup reads the pinned signers and the key folder each time it is called, so a pin or a new
    // key counts from the next verification on.
    context.Setup = [this] {
        signing::TSigningSetup setup;
        setup.Pinned = trustedsigners::Load(*QelRegistryEnhanced1);
        setup.Keys = signing::LoadKeyFolder(signing::TrustedKeysFolder());
        return setup;
    };
    // Pin records a fingerprint as trusted in the program's settings.
    context.Pin = [this](const QString& fingerprint) { trustedsigners::Add(*QelRegistryEnhanced1, fingerprint); };
    return context;
}

void TForm1::CheckFileSignature()
{
    // With no rows, the file counts as none, which clears the banner.
    const QString file = fResults->Count() > 0 ? fWorkbench->FileName() : QString();
    // Model resets and row insertions often repeat the same file; the check then runs only once.
    if (file == fSignatureFile) return;
    fSignatureFile = file;
    // An empty name or a file that is not regular clears the banner and drops any list signature
    // work.
    if (file.isEmpty() || !hashfile::IsRegularFile(file)) {
        SignatureBanner->Clear();
        if (fListSignatures) fListSignatures->Drop();
        return;
    }
    SignatureBanner->Start(
        [file](const signing::TSigningSetup& setup) { return signing::VerifyDataFile(file, {}, setup); }, false);
    CheckListSignatures(file);
}

namespace {

// What a filed hash's tooltip says of the signature of the list it was read from.
QString ListSignatureNote(const signing::TVerification& Verification)
{
    // A verification without a decisive report gives no note.
    const signing::TSignatureReport* report = Verification.Decisive();
    if (!report) return {};
    switch (report->Status) {
    case signing::TSignatureStatus::Good:
        // A good signature names its signer and fingerprint, and says whether the key is trusted
        // here.
        return report->Trusted
                   ? QStringLiteral("signed by %1 (fingerprint %2)").arg(report->Signer, report->Fingerprint)
                   : QStringLiteral("signed by %1, a key not trusted here (fingerprint %2)")
                         .arg(report->Signer, report->Fingerprint);
    case signing::TSignatureStatus::Bad:
        return QStringLiteral("whose signature is BAD: the list was changed after it was signed");
    default:
        return QStringLiteral("whose signature: %1").arg(signing::ReportText(*report));
    }
}

} // namespace

void TForm1::CheckListSignatures(const QString& DataFile)
{
    // The lists the rows' filed hashes come from; a companion hash file is no list.
    QStringList lists;
    for (const TResultRow& row : fResults->Rows())
        if (!row.FiledFrom.isEmpty() && checksumlist::IsListName(row.FiledFrom) && !lists.contains(row.FiledFrom))
            lists << row.FiledFrom;
    if (lists.isEmpty()) return;
    // The background worker is created on first use and reused after that.
    if (!fListSignatures) fListSignatures = new TBackgroundWork(this);
    // The setup is read here, before the work starts, and given to the work by copy.
    const signing::TSigningSetup setup = SigningContext().Setup();
    // The data file's absolute path is compared with each list entry's resolved path.
    const QString dataFile = hashfile::AbsolutePath(DataFile);
    // The work verifies each list and returns the step that writes the notes into the rows.
    fListSignatures->Start([this, lists, setup, dataFile]() -> std::function<void()> {
        // Per list: the note, and the hashes its signed part files for the data file (a line
        // outside a clear-signed block is signed by nobody).
        std::map<QString, std::pair<QString, QStringList>> notes;
        for (const QString& list : lists) {
            signing::TSignedList signedList = signing::VerifyList(list, {}, setup);
            // A list with no decisive report gets no entry in notes, so its rows keep their note.
            if (!signedList.Verification.Decisive()) continue;
            QStringList hashes;
            if (signedList.Lines)
                for (const TListEntry& entry : checksumlist::FromLines(std::move(*signedList.Lines), list).Entries)
                    if (hashfile::AbsolutePath(checksumlist::ResolveName(list, entry.Name)) == dataFile)
                        hashes << entry.Hash.toUpper();
            notes[list] = {ListSignatureNote(signedList.Verification), hashes};
        }
        return [this, notes] {
            for (int i = 0; i < fResults->Count(); ++i) {
                TResultRow row = fResults->Row(i);
                const auto found = notes.find(row.FiledFrom);
                if (found == notes.end()) continue;
                const auto& [note, hashes] = found->second;
                // For example, if the signed part of a list files hash AB12 for this file, a row
                // whose filed hash is ab12 gets the signature note. A row from that list with any
                // other filed hash gets the "outside the signed part" note, as does every row of a
                // list with no signed lines.
                row.FiledNote = hashes.contains(row.Filed.toUpper())
                                    ? note
                                    : QStringLiteral("a line outside the list's signed part, signed by nobody");
                fResults->SetRow(i, row);
            }
        };
    });
}

void TForm1::ShowListCheck(const QString& ListFile, const TChecksumList& List)
{
    const TSigningContext signing = SigningContext();
    // The constructor uses the signing context while it runs, so the local variable is enough. The
    // window, made a top-level window by its constructor, deletes itself when closed.
    auto* window = new TListCheckWindow(ListFile, List, this, &signing);
    connect(window, &TListCheckWindow::OpenEntry, this, [this](const QString& list, const QString& name) {
        // In front of the list window, where the user looks next.
        raise();
        activateWindow();
        fWorkbench->OpenListEntry(list, name);
    });
    window->show();
}

void TForm1::ShowFiles(const QStringList& Names)
{
    // The files window gets the live settings and this window's prompts.
    auto* window = new TFilesWindow(Names, *fSettings, fPrompts, this);
    connect(window, &TFilesWindow::OpenFile, this, [this](const QString& path) {
        raise();
        activateWindow();
        // An opened file is resolved as if it had been dropped or picked.
        fWorkbench->ResolveNamedFile(path);
    });
    window->show();
}

std::optional<QString> TForm1::ClipboardText()
{
    return fPrompts.ClipboardText();
}

void TForm1::OpenDocument(const QString& UrlOrPath)
{
    fPrompts.OpenDocument(UrlOrPath);
}

void TForm1::SetWaitCursor(bool Waiting)
{
    // The cursor is changed only on a real change, so override cursors never stack; the destructor
    // relies on fWaitCursor.
    if (Waiting == fWaitCursor) return;
    fWaitCursor = Waiting;
    if (Waiting)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool TForm1::ShowProgress(qint64 Done, qint64 Total)
{
    // The progress box's answer is passed back to the workbench unchanged.
    return fProgressBox->Report(Done, Total);
}

void TForm1::EndProgress()
{
    fProgressBox->End();
    if (fCloseAfterCompute) {
        // The flag is cleared before the deferred close, so that close goes through closeEvent
        // normally.
        fCloseAfterCompute = false;
        // Once the workbench has finished with the run.
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

void TForm1::SortResults(TResultModel& Results, int Column, bool Ascending)
{
    // Through the view: the one sort of the run, which the view keeps as its last, with the
    // arrow in the header.
    if (&Results == fResults)
        QelListView1->Sort(Column, Ascending);
    else
        Results.Sort(Column, Ascending);
}

void TForm1::SetCommandStates(bool ComputeEnabled, bool GenerateEnabled, bool ClearEnabled)
{
    // The workbench reports every change of its file name through here, including the ones it
    // makes itself (a drop, a manifest, the command line), so the box shows what it computes.
    if (FileButtonedEdit->text() != fWorkbench->FileName()) {
        // Blocking the box's signals keeps its textChanged from handing the same name back to the
        // workbench.
        const QSignalBlocker blocker(FileButtonedEdit);
        FileButtonedEdit->setText(fWorkbench->FileName());
    }
    ComputeButton->setEnabled(ComputeEnabled);
    GenerateButton->setEnabled(GenerateEnabled);
    ClearButton->setEnabled(ClearEnabled);
}
