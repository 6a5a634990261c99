// The files window: the run's rows as they come, progress, Cancel, the list and the hash files.
#include "FilesWindow.h"

#include "AppImages.h"
#include "FilesOutput.h"
#include "FileNames.h"
#include "HashFiles.h"
#include "PrintableText.h"
#include "ProgressText.h"
#include "QelCommonUnit.h"
#include "QelListView.h"
#include "QelTextFile.h"
#include "QelWidgetPrompts.h"
#include "VerdictDelegate.h"
#include "Workbench.h"
#include "WorkbenchSettings.h"

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Walks the catalogue in its own order and keeps each type whose setting is checked; a setting
// with no value counts as unchecked, and nothing checked gives an empty list.
std::vector<THashType> SelectedTypes(const IWorkbenchSettings& Settings)
{
    std::vector<THashType> types;
    for (const THashTypeInfo& info : HashCatalogue())
        if (Settings.HashTypeChecked(QLatin1String(info.Name)).value_or(false)) types.push_back(info.Type);
    return types;
}

} // namespace

// The run is built first, since the title needs its common folder; the run, the clock and the
// timer start last, once every widget and connection exists.
TFilesWindow::TFilesWindow(const QStringList& Names, const IWorkbenchSettings& Settings, IQelWidgetPrompts& Prompts,
                           QWidget* Parent)
    : QWidget(Parent, Qt::Window)
    , fSettings(Settings)
    , fPrompts(Prompts)
{
    setObjectName(QStringLiteral("FilesWindow"));
    // Closing deletes the window, so Close, Escape and the title bar all end in the destructor.
    setAttribute(Qt::WA_DeleteOnClose);

    fRun = std::make_unique<TFilesRun>(Names, SelectedTypes(Settings), Settings.HashCase());
    setWindowTitle(QStringLiteral("%1 - Tessaly").arg(PrintableText(fRun->CommonFolder())));

    fModel = new TFilesModel(this);
    FileList = new TQelListView(fPrompts, this);
    FileList->setObjectName(QStringLiteral("FileList"));
    FileList->setModel(fModel);
    // Each row's text colour comes from its verdict image index through VerdictColour.
    FileList->setItemDelegate(new TVerdictDelegate(
        [](const QModelIndex& index, const QPalette& palette) {
            return appimages::VerdictColour(index.data(TFilesModel::ImageIndexRole).toInt(), palette);
        },
        TFilesModel::ImageIndexRole, FileList));
    FileList->setRootIsDecorated(false);
    FileList->setUniformRowHeights(true);
    FileList->setAllColumnsShowFocus(true);
    FileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FileList->setIconSize(QSize(16, 16));
    FileList->setTextElideMode(Qt::ElideMiddle);
    FileList->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    FileList->setAccessibleName(QStringLiteral("Files and their hashes"));
    FileList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The wiring runs both ways: the model asks the list for the order of a column's texts, and
    // the list has the model sort when the user picks a column.
    fModel->SetSortOrder([this](int column, const std::vector<QString>& texts, bool ascending) {
        return FileList->SortOrder(column, texts, ascending);
    });
    FileList->SortRows = [this](int column, bool ascending) { fModel->Sort(column, ascending); };
    // Widths from the longest hash of the selected types, set once: measuring 100,000 rows as
    // they come would cost more than the hashing.
    int digits = 8;
    for (const THashType type : fRun->Types())
        digits = std::max(digits, GetHashLengthFromHashType(type));
    int digitWidth = 0;
    for (const QChar digit : QStringLiteral("0123456789ABCDEF"))
        digitWidth = std::max(digitWidth, FileList->fontMetrics().horizontalAdvance(digit));
    const int hashWidth = std::min(digitWidth * digits + 16, 640);
    // One width per model column, in column order; two take hashWidth, the second no wider than
    // 280.
    const int widths[TFilesModel::ColumnCount] = {260, 80, 80, hashWidth, std::min(hashWidth, 280), 70, 240};
    for (int c = 0; c < TFilesModel::ColumnCount; ++c)
        FileList->setColumnWidth(c, widths[c]);
    // The verdict before the hashes, which are often wider than the window: it stays in sight.
    FileList->header()->moveSection(TFilesModel::colMismatch, TFilesModel::colComputed);

    SummaryLabel = new QLabel(this);
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    SummaryLabel->setTextFormat(Qt::PlainText);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressLabel = new QLabel(this);
    ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    ProgressLabel->setTextFormat(Qt::PlainText);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    SaveListButton = new QPushButton(QStringLiteral("&Save Checksum List..."), this);
    SaveListButton->setObjectName(QStringLiteral("SaveListButton"));
    GenerateButton = new QPushButton(QStringLiteral("&Generate Hash Files"), this);
    GenerateButton->setObjectName(QStringLiteral("GenerateButton"));

    PopupMenu = new QMenu(this);
    CopyHashAction = PopupMenu->addAction(appimages::PopupImage(appimages::piCopy),
                                          QStringLiteral("Copy Hash (Computed) to Clipboard"));
    CopyRowsAction = PopupMenu->addAction(QStringLiteral("Copy Rows"));
    CopyRowsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    // Added to the window and scoped to it and its children, Ctrl+C and Ctrl+F work with focus
    // anywhere inside and the menu closed.
    CopyRowsAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    FindAction = PopupMenu->addAction(QStringLiteral("Find..."));
    FindAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    FindAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(CopyRowsAction);
    addAction(FindAction);
    connect(CopyRowsAction, &QAction::triggered, this, [this] { CopyRows(); });
    connect(CopyHashAction, &QAction::triggered, this, [this] {
        const QModelIndex current = FileList->currentIndex();
        // Rows whose file could not be read have no computed hash; the clipboard is then left as
        // it was.
        if (current.isValid() && !fModel->Row(current.row()).Computed.isEmpty())
            QGuiApplication::clipboard()->setText(fModel->Row(current.row()).Computed);
    });
    connect(FindAction, &QAction::triggered, this, [this] { FileList->Find(); });
    connect(FileList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu->popup(FileList->viewport()->mapToGlobal(at)); });
    connect(FileList, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) emit OpenFile(fModel->Row(index.row()).Path);
    });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ProgressBar, 1);
    bottom->addWidget(ProgressLabel, 2);
    bottom->addWidget(CancelButton);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SummaryLabel, 1);
    buttons->addWidget(SaveListButton);
    buttons->addWidget(GenerateButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FileList, 1);
    layout->addLayout(buttons);
    layout->addLayout(bottom);
    QelSetStandardFont(this);
    resize(1000, 520);

    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    connect(SaveListButton, &QPushButton::clicked, this, [this] { SaveListButtonClick(); });
    connect(GenerateButton, &QPushButton::clicked, this, [this] { GenerateButtonClick(); });

    fTimer = new QTimer(this);
    // Every 100 ms the timer pulls finished rows; fRunning is set and the clock started before the
    // run, so elapsed time covers all of it.
    fTimer->setInterval(100);
    connect(fTimer, &QTimer::timeout, this, [this] { TakeRows(); });
    fRunning = true;
    fClock.start();
    fRun->Start();
    fTimer->start();
    UpdateButtons();
    ShowSummary();
}

TFilesWindow::~TFilesWindow() = default;

void TFilesWindow::TakeRows()
{
    TFileRows rows;
    // Take fills rows only with those finished since the last call, so they are counted from 0 and
    // appended; it returns false once no more will come.
    const bool more = fRun->Take(rows);
    Count(rows, 0);
    fModel->Append(rows);
    const TFilesRun::TProgress progress = fRun->Progress();
    // fRunning guards the finishing steps, so they run once even if TakeRows is called again after
    // the end.
    if (!more && fRunning) {
        fRunning = false;
        fTimer->stop();
        fCancelled = fRun->Cancelled();
        // Rows came in the order files finished: one sort puts them in the order the user chose,
        // else in the walk's.
        if (FileList->LastSortIndex() >= 0)
            FileList->SortAsIs();
        else
            fModel->SortByWalk();
        CancelButton->setText(QStringLiteral("Close"));
        CancelButton->setEnabled(true);
        const QStringList errors = fRun->ReadErrors();
        // At most the first 10 read errors are shown, one per line.
        if (!errors.isEmpty()) fPrompts.ShowError(errors.mid(0, 10).join(QLatin1Char('\r')));
    }
    // The byte total is known only once the walk is done; until then it is -1 and the bar follows
    // files. A finished run that was not cancelled shows 100, a cancelled one keeps its part; 3 of
    // 12 files gives Percent(3, 12), and the max with 1 keeps 0 found from dividing by zero.
    const qint64 total = progress.WalkDone ? progress.BytesFound : -1;
    ProgressBar->setValue(!fRunning && !fCancelled ? 100
                          : total > 0
                              ? progress::Percent(progress.BytesDone, total)
                              : progress::Percent(progress.FilesDone, std::max<qint64>(progress.FilesFound, 1)));
    QString text = progress::ListText(std::size_t(progress.FilesDone), std::size_t(progress.FilesFound),
                                      progress.BytesDone, total, fClock.elapsed());
    // The time left is added only while the run goes on.
    if (fRunning) text += progress::TimeLeftText(progress.BytesDone, total, fClock.elapsed());
    ProgressLabel->setText(text);
    UpdateButtons();
    ShowSummary();
}

void TFilesWindow::Count(const TFileRows& Rows, std::size_t From)
{
    // Unreadable rows count only as Unreadable. Files counts only rows of the first type, one per
    // file: 10 files with 2 types give Files 10 and Hashed 20.
    for (std::size_t i = From; i < Rows.size(); ++i) {
        const TFileRow& row = Rows[i];
        if (row.Unreadable()) {
            ++fCounts.Unreadable;
            continue;
        }
        // Every file read has a row of each type.
        if (row.Type == fRun->Types().front()) ++fCounts.Files;
        // The conditional below picks the figure to raise: Match, Mismatch, or NoFiled for any
        // other verdict.
        ++fCounts.Hashed;
        (row.Verdict == TVerdict::Match      ? fCounts.Match
         : row.Verdict == TVerdict::Mismatch ? fCounts.Mismatch
                                             : fCounts.NoFiled)++;
    }
}

void TFilesWindow::ShowSummary()
{
    // Files and matches always show, the other figures only when non-zero, as in "12 files, 10
    // match, 2 MISMATCH".
    QStringList parts{QStringLiteral("%1 files").arg(fCounts.Files)};
    parts << QStringLiteral("%1 match").arg(fCounts.Match);
    if (fCounts.Mismatch) parts << QStringLiteral("%1 MISMATCH").arg(fCounts.Mismatch);
    if (fCounts.NoFiled) parts << QStringLiteral("%1 without a filed hash").arg(fCounts.NoFiled);
    if (fCounts.Unreadable) parts << QStringLiteral("%1 could not be read").arg(fCounts.Unreadable);
    const QString counts = parts.join(QStringLiteral(", "));
    SummaryLabel->setText(fCancelled ? QStringLiteral("Cancelled after %1").arg(counts) : counts);
}

void TFilesWindow::UpdateButtons()
{
    // Both writers need a finished run and at least one hashed row.
    SaveListButton->setEnabled(!fRunning && fCounts.Hashed > 0);
    GenerateButton->setEnabled(!fRunning && fCounts.Hashed > 0);
}

void TFilesWindow::CancelButtonClick()
{
    if (!fRunning) {
        close();
        return;
    }
    // Cancel only asks the run to stop; TakeRows turns the button into an enabled Close once the
    // run ends.
    fRun->Cancel();
    CancelButton->setEnabled(false);
}

void TFilesWindow::keyPressEvent(QKeyEvent* Event)
{
    // Escape cancels a running run and closes in either case; other keys go to the base class.
    if (Event->key() == Qt::Key_Escape) {
        if (fRunning) fRun->Cancel();
        close();
        return;
    }
    QWidget::keyPressEvent(Event);
}

void TFilesWindow::CopyRows()
{
    QModelIndexList selected = FileList->selectionModel()->selectedRows();
    // Sorted so the lines follow the model's row order rather than the order rows were picked; an
    // empty selection leaves the clipboard alone, and every line, the last included, ends with a
    // newline.
    std::sort(selected.begin(), selected.end());
    QStringList lines;
    for (const QModelIndex& index : selected)
        lines << fModel->RowText(index.row());
    if (!lines.isEmpty()) QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void TFilesWindow::SaveListButtonClick()
{
    std::vector<THashType> types;
    // The types that have at least one computed hash, in first-seen order, name the default file.
    for (const TFileRow& row : fModel->Rows())
        if (!row.Computed.isEmpty() && std::find(types.begin(), types.end(), row.Type) == types.end())
            types.push_back(row.Type);
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SaveListDialog"));
    dialog.setWindowTitle(QStringLiteral("Save Checksum List"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Replacing is asked below, through the program's own prompts.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(fRun->CommonFolder());
    dialog.selectFile(filesoutput::DefaultListName(types));
    // A dialog that is cancelled or returns no file ends here without writing.
    if (fPrompts.RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString target = dialog.selectedFiles().first();

    int left = 0;
    // Called for the count in left: the rows without a computed hash that the list leaves out.
    filesoutput::ListText(fModel->Rows(), target, left);
    if (left > 0 &&
        !fPrompts.AskQuestion(
            QStringLiteral("%1 of the rows have no computed hash (their files could not be read) and are left out "
                           "of the list. Save it anyway?")
                .arg(left)))
        return;
    // Declining either question returns without writing; the left-out question comes before the
    // replace one.
    if (hashfile::FileExists(target) &&
        !fPrompts.AskQuestion(
            QStringLiteral("\"%1\" already exists. Do you want to replace it?").arg(PrintableText(target))))
        return;
    try {
        filesoutput::SaveList(fModel->Rows(), target);
    } catch (const EQelFileError& error) {
        fPrompts.ShowError(TWorkbench::CannotWriteMessage(PrintableText(target), error.Reason()));
    }
}

void TFilesWindow::GenerateButtonClick()
{
    // Only rows with a computed hash get a hash file; existing counts the companions already on
    // disk, for the question.
    qint64 count = 0, existing = 0;
    for (const TFileRow& row : fModel->Rows()) {
        if (row.Computed.isEmpty()) continue;
        ++count;
        if (hashfile::FileExists(filesoutput::CompanionOf(row))) ++existing;
    }
    // With no hashed rows, nothing is asked or written.
    if (count == 0) return;
    QString question = QStringLiteral("Write %1 hash files, one beside each file for each type?").arg(count);
    if (existing)
        question += QStringLiteral(" %1 of them already exist; each is replaced and its old content kept as a backup.")
                        .arg(existing);
    if (!fPrompts.AskQuestion(question)) return;

    // GenerateHashFiles works on a copy taken just now, so its row i matches model row i; only
    // rows whose FiledFrom it changed are set back.
    TFileRows rows = fModel->Rows();
    const std::vector<filesoutput::TWriteFailure> failures = filesoutput::GenerateHashFiles(
        rows, fSettings.IncludeFileNameInHashFile(), fSettings.IgnoreBinaryModeInHashFile());
    for (int i = 0; i < int(rows.size()); ++i)
        if (rows[std::size_t(i)].FiledFrom != fModel->Row(i).FiledFrom) fModel->SetRow(i, rows[std::size_t(i)]);
    // The figures are counted again from zero, since rows set back may differ from when they were
    // first counted.
    fCounts = {};
    Count(fModel->Rows(), 0);
    ShowSummary();
    if (failures.empty()) {
        fPrompts.ShowInformation(QStringLiteral("%1 hash files were written.").arg(count));
        return;
    }
    // With 5 hash files and 2 failures this reads "3 of 5 hash files were written", followed by a
    // line per failure.
    QStringList lines{QStringLiteral("%1 of %2 hash files were written. These could not be:")
                          .arg(count - qint64(failures.size()))
                          .arg(count)};
    for (const filesoutput::TWriteFailure& failure : failures)
        lines << QStringLiteral("%1: %2").arg(PrintableText(failure.HashFile), failure.Reason);
    fPrompts.ShowError(lines.join(QLatin1Char('\r')));
}
