// The "Select File" chooser offered when a hash file's data file is missing.
#include "SelectFileDialog.h"

#include "MainWindow.h"
#include "PrintableText.h"
#include "QelCommonUnit.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

TForm3::TForm3(TForm1& MainForm, const QStringList& Arguments)
    : QDialog(&MainForm)
    , fMainForm(MainForm)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Select File"));
    setModal(true);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // Sorted in Choose: alphabetically whatever the letter case, which Qt's own sort does not do.
    ListBox1->setSortingEnabled(false);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setTextElideMode(Qt::ElideMiddle);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    OKButton->setEnabled(false);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    CheckAllButton = new QPushButton(QStringLiteral("Check All"), this);
    CheckAllButton->setObjectName(QStringLiteral("CheckAllButton"));
    CheckAllButton->setAutoDefault(false);
    CheckAllButton->setToolTip(QStringLiteral("Check every file of the list"));
    CheckAllButton->hide();
    connect(CheckAllButton, &QPushButton::clicked, this, [this] { done(CheckAllResult); });
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Keyboard moves count as clicks too, so OK follows the selection however it changes.
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] { ListBox1Click(); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckAllButton);
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListBox1, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    fMainForm.SetSelectFileForm(this);
    FormCreate(Arguments);
}

TForm3::~TForm3()
{
    fMainForm.SetSelectFileForm(nullptr);
}

void TForm3::FormCreate(const QStringList& Arguments)
{
    QelSetStandardFont(this);
    fMainForm.Workbench().ResolveCommandLine(Arguments);
}

std::optional<QString> TForm3::Choose(const QStringList& Names)
{
    const auto [result, name] = Offer(Names, false);
    return result == QDialog::Accepted ? name : std::nullopt;
}

TListChoice TForm3::ChooseListEntry(const QStringList& Names)
{
    const auto [result, name] = Offer(Names, true);
    if (result == CheckAllResult) return {TListChoice::CheckAll, {}};
    if (result == QDialog::Accepted && name) return {TListChoice::Entry, *name};
    return {};
}

std::pair<int, std::optional<QString>> TForm3::Offer(const QStringList& Names, bool CheckAll)
{
    CheckAllButton->setVisible(CheckAll);
    QStringList sorted = Names;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    ListBox1->clear();
    // Control characters a list's names may hold are shown escaped; the name itself is answered.
    for (const QString& name : sorted) {
        auto* item = new QListWidgetItem(PrintableText(name), ListBox1);
        item->setData(Qt::UserRole, name);
    }
    ListBox1->clearSelection();
    ListBox1->setCurrentItem(nullptr);
    OKButton->setEnabled(false);
    // Wide enough for the longest name, up to the screen; a name wider still shows both its
    // ends, and the whole of it in its tooltip.
    ListBox1->setMinimumWidth(0);
    const QScreen* screen = fMainForm.screen() ? fMainForm.screen() : QGuiApplication::primaryScreen();
    const int chrome = 2 * ListBox1->frameWidth() + ListBox1->verticalScrollBar()->sizeHint().width() + 8;
    const QMargins margins = layout()->contentsMargins();
    // The window's own frame, which the dialog does not know before it is shown.
    constexpr int FrameAllowance = 16;
    const int widest = screen ? screen->availableGeometry().width() - margins.left() - margins.right() - FrameAllowance
                              : QWIDGETSIZE_MAX;
    ListBox1->setMinimumWidth(std::min(ListBox1->sizeHintForColumn(0) + chrome, widest));
    for (int i = 0; i < ListBox1->count(); ++i)
        ListBox1->item(i)->setToolTip(ListBox1->item(i)->text());
    // Centred on the main window by hand: Qt centres a dialog only over a parent already on
    // screen, which the main window is not yet while the command line is resolved at start-up.
    adjustSize();
    move(fMainForm.frameGeometry().center() - rect().center());
    const int result = fMainForm.Prompts().RunModal(*this);
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    if (selected.isEmpty()) return {result, std::nullopt};
    return {result, selected.first()->data(Qt::UserRole).toString()};
}

void TForm3::ListBox1Click()
{
    OKButton->setEnabled(!ListBox1->selectedItems().isEmpty());
}

void TForm3::ListBox1DblClick()
{
    if (!ListBox1->selectedItems().isEmpty()) accept();
}
