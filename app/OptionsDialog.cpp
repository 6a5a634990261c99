// The "Advanced Options" form: its controls and how they map to the workbench settings.
#include "OptionsDialog.h"

#include "AppImages.h"
#include "MainWindow.h"
#include "QelCommonUnit.h"
#include "QelInternetUnit.h"

#include "HashCatalogue.h"
#include "OptionDefaults.h"
#include "QelAppUpdate.h"
#include "QelFlatFile.h"
#include "QelRegistryEnhanced.h"
#include "StoredSettings.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Tab into a group of choices lands on the one that is chosen, as in every desktop toolkit; the
// arrow keys still move between them.
class TTabToChecked : public QObject {
public:
    // Holds the group by reference, so the group must outlive the filter; here both are children
    // of the dialog.
    TTabToChecked(QButtonGroup& Group, QObject* Parent)
        : QObject(Parent)
        , fGroup(Group)
    {
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // Only focus-in matters, and every path returns false, so the button still receives the
        // event and takes the focus first.
        if (Event->type() != QEvent::FocusIn) return false;
        const auto reason = static_cast<QFocusEvent*>(Event)->reason();
        QAbstractButton* checked = fGroup.checkedButton();
        // Any other reason, such as a click, keeps its target. With nothing checked, or with the
        // checked button already the target, the focus stays put; the second test also stops the
        // redirected focus-in from redirecting again.
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && checked && checked != Watched)
            checked->setFocus(reason);
        return false;
    }

private:
    QButtonGroup& fGroup;
};

// At a fractional scale (150 %) a widget can start half a device pixel into the window; the
// style's one-pixel frame lines, drawn without smoothing, then fall between device pixels and
// vanish. The hash-type list draws its frame and its items from the nearest whole device pixel.
void SnapToDevicePixels(QPainter& Painter)
{
    // Only translations and scales are snapped; a rotated, sheared or projected painter is left
    // alone. The offset is measured in device pixels and divided by the scale to get logical
    // units: at scale 1.5 with dx 10.5, std::round gives 11, so the shift is 0.5 device pixels and
    // the painter moves 0.5/1.5 ≈ 0.333 logical pixels.
    const QTransform device = Painter.deviceTransform();
    if (device.type() > QTransform::TxScale) return;
    const qreal dx = std::round(device.dx()) - device.dx();
    const qreal dy = std::round(device.dy()) - device.dy();
    if (dx != 0 || dy != 0) Painter.translate(dx / device.m11(), dy / device.m22());
}

class TSnappedItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // Saved and restored around each item, so one item's snap does not add to the next one's
        // on a shared painter.
        Painter->save();
        SnapToDevicePixels(*Painter);
        QStyledItemDelegate::paint(Painter, Option, Index);
        Painter->restore();
    }
};

class TSnappedListWidget : public QListWidget {
public:
    // The delegate is parented to the list, which deletes it.
    TSnappedListWidget() { setItemDelegate(new TSnappedItemDelegate(this)); }

protected:
    bool event(QEvent* Event) override
    {
        // The frame around the viewport; the items are the delegate's.
        if (Event->type() != QEvent::Paint) return QListWidget::event(Event);
        // Only a paint event of the list widget itself, not of its viewport, reaches here, so
        // replacing it changes only the frame; returning true marks it handled without the base
        // paint.
        QPainter painter(this);
        SnapToDevicePixels(painter);
        drawFrame(&painter);
        return true;
    }
};

} // namespace

// Has no parent widget. CreateControls must run first: the tooltips of the extra hash types read
// the main form's HashTypesQelFlatFile, and once SetOptionsForm hands the form over, the getters
// below dereference the controls. FormCreate then loads the stored values into them.
TForm2::TForm2(TForm1& MainForm)
    : QDialog(nullptr)
    , fMainForm(MainForm)
{
    setObjectName(QStringLiteral("Form2"));
    CreateControls();
    fMainForm.SetOptionsForm(this);
    FormCreate();
}

// FormDestroy runs while the child controls still exist, since Qt deletes children only after this
// body; the form is then withdrawn, so the main form no longer holds a pointer to it.
TForm2::~TForm2()
{
    FormDestroy();
    fMainForm.SetOptionsForm(nullptr);
}

void TForm2::CreateControls()
{
    setWindowTitle(QStringLiteral("Advanced Options"));
    setWindowIcon(appimages::ApplicationIcon());
    setModal(true);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // "Preferences"
    PreferencesTabSheet = new QWidget;
    PreferencesTabSheet->setObjectName(QStringLiteral("PreferencesTabSheet"));
    RememberLastOpenedFileCheckBox = new QCheckBox(QStringLiteral("Remember last opened file"));
    RememberLastOpenedFileCheckBox->setObjectName(QStringLiteral("RememberLastOpenedFileCheckBox"));
    FileSizeWarningThresoldUpDown = new QSpinBox;
    FileSizeWarningThresoldUpDown->setObjectName(QStringLiteral("FileSizeWarningThresoldUpDown"));
    // The range runs from 0 to the defaults' maximum, and the default stands until
    // LoadOptionsFromRegistry sets the stored value. Without group separators the number shows as
    // plain digits, 1000 rather than 1,000.
    FileSizeWarningThresoldUpDown->setRange(0, optiondefaults::FileSizeWarningThresholdMax);
    FileSizeWarningThresoldUpDown->setValue(optiondefaults::FileSizeWarningThreshold);
    FileSizeWarningThresoldUpDown->setGroupSeparatorShown(false);
    // The spin box's inner line edit gets its own object name; findChild can return null, hence
    // the test.
    FileSizeWarningThresoldEdit = FileSizeWarningThresoldUpDown->findChild<QLineEdit*>();
    if (FileSizeWarningThresoldEdit)
        FileSizeWarningThresoldEdit->setObjectName(QStringLiteral("FileSizeWarningThresoldEdit"));
    auto* thresholdLabel = new QLabel(QStringLiteral("File size warning thresold (MB) :"));
    thresholdLabel->setBuddy(FileSizeWarningThresoldUpDown);
    auto* preferences = new QVBoxLayout(PreferencesTabSheet);
    preferences->addWidget(RememberLastOpenedFileCheckBox);
    auto* thresholdRow = new QHBoxLayout;
    thresholdRow->addWidget(thresholdLabel);
    thresholdRow->addWidget(FileSizeWarningThresoldUpDown);
    thresholdRow->addStretch(1);
    preferences->addLayout(thresholdRow);
    preferences->addStretch(1);
    PageControl1->addTab(PreferencesTabSheet, QStringLiteral("Preferences"));

    // "Hash"
    HashTabSheet = new QWidget;
    HashTabSheet->setObjectName(QStringLiteral("HashTabSheet"));
    auto* typesLabel = new QLabel(QStringLiteral("Hash Types :"));
    HashTypesCheckListBox = new TSnappedListWidget;
    HashTypesCheckListBox->setObjectName(QStringLiteral("HashTypesCheckListBox"));
    // Sorting keeps the items in text order whatever the catalogue order is; SaveOptionsToRegistry
    // and HashTypeCheckStates walk them in that displayed order.
    HashTypesCheckListBox->setSortingEnabled(true);
    HashTypesCheckListBox->setContextMenuPolicy(Qt::CustomContextMenu);
    // Its items come with the stored options (LoadOptionsFromRegistry).
    typesLabel->setBuddy(HashTypesCheckListBox);
    HashTypesPopupMenu = new QMenu(this);
    HashTypesPopupMenu->setObjectName(QStringLiteral("HashTypesPopupMenu"));
    HashTypesCheckAll =
        HashTypesPopupMenu->addAction(appimages::PopupImage(appimages::piCheckAll), QStringLiteral("Check All"));
    HashTypesCheckAll->setObjectName(QStringLiteral("HashTypesCheckAll"));
    HashTypesUncheckAll =
        HashTypesPopupMenu->addAction(appimages::PopupImage(appimages::piUncheckAll), QStringLiteral("Uncheck All"));
    HashTypesUncheckAll->setObjectName(QStringLiteral("HashTypesUncheckAll"));
    connect(HashTypesCheckAll, &QAction::triggered, this, [this] { HashTypesCheckAllClick(); });
    connect(HashTypesUncheckAll, &QAction::triggered, this, [this] { HashTypesUncheckAllClick(); });
    // The enabled states of Check All and Uncheck All are refreshed before the menu shows; the
    // request position is in viewport coordinates, hence the mapping from the viewport.
    connect(HashTypesCheckListBox, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        HashTypesPopupMenuPopup();
        HashTypesPopupMenu->popup(HashTypesCheckListBox->viewport()->mapToGlobal(at));
    });
    // Selection changes, by mouse or keyboard, and plain clicks both refresh the list's tooltip
    // for the current item.
    connect(HashTypesCheckListBox, &QListWidget::itemSelectionChanged, this, [this] { HashTypesCheckListBoxClick(); });
    connect(HashTypesCheckListBox, &QListWidget::itemClicked, this, [this] { HashTypesCheckListBoxClick(); });

    HashCaseRadioGroup = new QGroupBox(QStringLiteral("Hash Case"));
    HashCaseRadioGroup->setObjectName(QStringLiteral("HashCaseRadioGroup"));
    HashCaseButtons = new QButtonGroup(this);
    auto* caseLayout = new QVBoxLayout(HashCaseRadioGroup);
    // Button ids are the positions, Lowercase 0 and Uppercase 1; they are what HashCaseItemIndex
    // returns and what is stored as the case index.
    int index = 0;
    for (const char* caption : {"Lowercase", "Uppercase"}) {
        auto* radio = new QRadioButton(QLatin1String(caption));
        HashCaseButtons->addButton(radio, index++);
        caseLayout->addWidget(radio);
    }
    // One filter, owned by the dialog, watches both buttons.
    auto* tabToChecked = new TTabToChecked(*HashCaseButtons, this);
    for (QAbstractButton* radio : HashCaseButtons->buttons())
        radio->installEventFilter(tabToChecked);
    // A starting choice until the stored one is loaded.
    SetHashCaseItemIndex(optiondefaults::DefaultButtonCaseIndex);
    IncludeFileNameInHashFileCheckBox = new QCheckBox(QStringLiteral("Include file name in hash file"));
    IncludeFileNameInHashFileCheckBox->setObjectName(QStringLiteral("IncludeFileNameInHashFileCheckBox"));
    IncludeFileNameInHashFileCheckBox->setChecked(optiondefaults::IncludeFileNameInHashFile);
    IgnoreBinaryModeInHashFileCheckBox = new QCheckBox(QStringLiteral("Ignore binary mode in hash file"));
    IgnoreBinaryModeInHashFileCheckBox->setObjectName(QStringLiteral("IgnoreBinaryModeInHashFileCheckBox"));
    IgnoreBinaryModeInHashFileCheckBox->setChecked(optiondefaults::IgnoreBinaryModeInHashFile);
    HashDefaultButton = new QPushButton(QStringLiteral("Default"));
    HashDefaultButton->setObjectName(QStringLiteral("HashDefaultButton"));
    HashDefaultButton->setAutoDefault(false);
    connect(HashDefaultButton, &QPushButton::clicked, this, [this] { HashDefaultButtonClick(); });
    MoreHashTypesGroupBox = new QGroupBox(QStringLiteral("More hash types"));
    MoreHashTypesGroupBox->setObjectName(QStringLiteral("MoreHashTypesGroupBox"));
    auto* moreGrid = new QGridLayout(MoreHashTypesGroupBox);
    // Each catalogue type outside the original list gets its own check box, three to a row: the
    // fifth box, index 4, lands in row 1, column 1. Its tooltip is the flat file's entry for the
    // name up to the first '|', or the whole entry when there is no '|'.
    for (const THashTypeInfo& info : HashCatalogue()) {
        if (IsOriginalHashType(info.Type)) continue;
        auto* box = new QCheckBox(QLatin1String(info.Name));
        box->setObjectName(QLatin1String(info.Name) + QStringLiteral("CheckBox"));
        box->setToolTip(fMainForm.HashTypesQelFlatFile->GetValueData(box->text()).section(QLatin1Char('|'), 0, 0));
        const int index = int(MoreHashTypeCheckBoxes.size());
        moreGrid->addWidget(box, index / 3, index % 3);
        MoreHashTypeCheckBoxes.push_back(box);
    }
    auto* hash = new QVBoxLayout(HashTabSheet);
    auto* hashColumns = new QHBoxLayout;
    auto* typesColumn = new QVBoxLayout;
    typesColumn->addWidget(typesLabel);
    typesColumn->addWidget(HashTypesCheckListBox, 1);
    auto* optionsColumn = new QVBoxLayout;
    optionsColumn->addWidget(HashCaseRadioGroup);
    optionsColumn->addWidget(IncludeFileNameInHashFileCheckBox);
    optionsColumn->addWidget(IgnoreBinaryModeInHashFileCheckBox);
    optionsColumn->addStretch(1);
    optionsColumn->addWidget(HashDefaultButton, 0, Qt::AlignRight);
    hashColumns->addLayout(typesColumn, 1);
    hashColumns->addLayout(optionsColumn);
    hash->addLayout(hashColumns, 1);
    hash->addWidget(MoreHashTypesGroupBox);
    PageControl1->addTab(HashTabSheet, QStringLiteral("Hash"));

    // "Update"
    UpdateTabSheet = new QWidget;
    UpdateTabSheet->setObjectName(QStringLiteral("UpdateTabSheet"));
    UseProxyServerCheckBox = new QCheckBox(QStringLiteral("Use proxy server"));
    UseProxyServerCheckBox->setObjectName(QStringLiteral("UseProxyServerCheckBox"));
    ProxyAddressEdit = new QLineEdit;
    ProxyAddressEdit->setObjectName(QStringLiteral("ProxyAddressEdit"));
    ProxyAddressEdit->setEnabled(false);
    // The port is kept as text; the validator lets through digits only, the empty string included.
    // Both edits start disabled and follow the proxy box through UseProxyServerCheckBoxClick.
    ProxyPortEdit = new QLineEdit(QString::number(optiondefaults::ProxyPort));
    ProxyPortEdit->setObjectName(QStringLiteral("ProxyPortEdit"));
    ProxyPortEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ProxyPortEdit));
    ProxyPortEdit->setEnabled(false);
    // The proxy comes from the system's settings (the http_proxy environment), not a browser's.
    UpdateIEButton = new QPushButton(QStringLiteral("System"));
    UpdateIEButton->setObjectName(QStringLiteral("UpdateIEButton"));
    UpdateIEButton->setToolTip(QStringLiteral("Use the system's proxy settings (http_proxy)"));
    UpdateIEButton->setAutoDefault(false);
    UpdateDefaultButton = new QPushButton(QStringLiteral("Default"));
    UpdateDefaultButton->setObjectName(QStringLiteral("UpdateDefaultButton"));
    UpdateDefaultButton->setAutoDefault(false);
    // stateChanged fires on setChecked as well as on a click, so the edits follow the box however
    // it changes.
    connect(UseProxyServerCheckBox, &QCheckBox::stateChanged, this, [this] { UseProxyServerCheckBoxClick(); });
    connect(UpdateIEButton, &QPushButton::clicked, this, [this] { UpdateIEButtonClick(); });
    connect(UpdateDefaultButton, &QPushButton::clicked, this, [this] { UpdateDefaultButtonClick(); });
    auto* update = new QVBoxLayout(UpdateTabSheet);
    update->addWidget(UseProxyServerCheckBox);
    auto* proxyForm = new QFormLayout;
    proxyForm->addRow(QStringLiteral("Proxy address :"), ProxyAddressEdit);
    proxyForm->addRow(QStringLiteral("Proxy port :"), ProxyPortEdit);
    update->addLayout(proxyForm);
    auto* updateButtons = new QHBoxLayout;
    updateButtons->addStretch(1);
    updateButtons->addWidget(UpdateIEButton);
    updateButtons->addWidget(UpdateDefaultButton);
    update->addLayout(updateButtons);
    update->addStretch(1);
    PageControl1->addTab(UpdateTabSheet, QStringLiteral("Update"));

    OKButton = new QPushButton(QStringLiteral("OK"));
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    // OK and Cancel only end the dialog with Accepted or Rejected. OK is the default button, so
    // Enter means OK; the other buttons have autoDefault off, so Enter does not press them when
    // they have the focus.
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    resize(440, 330);
    // The size is fixed at the layout's size hint, never below 440 by 330, and the dialog is then
    // centred on the primary screen's free area; with no primary screen the position is left as it
    // is.
    setFixedSize(sizeHint().expandedTo(QSize(440, 330)));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TForm2::setVisible(bool Visible)
{
    // Runs after the base call, so the window is shown before the focus is set; hiding does
    // nothing more.
    QDialog::setVisible(Visible);
    if (!Visible) return;
    // The dialog opens on its default button, and shows it as focused: styles draw a button's
    // focus only in a window where the keyboard has moved the focus, so a focus given here would
    // otherwise look like none.
    setAttribute(Qt::WA_KeyboardFocusChange);
    OKButton->setFocus(Qt::OtherFocusReason);
}

void TForm2::FormCreate()
{
    // The proxy is pushed to the updater only after the stored values are loaded, so it sees them
    // rather than the control defaults.
    LoadOptionsFromRegistry();
    ActivateOptions();
    QelSetStandardFont(this);
}

void TForm2::FormDestroy()
{
    // With remembering off, or no file box on the main form, an empty string is stored, which
    // clears any path kept from before.
    QString last = RememberLastOpenedFileCheckBox->isChecked() && fMainForm.FileButtonedEdit
                       ? fMainForm.FileButtonedEdit->text()
                       : QString();
    // Absolute, so the next start finds the file whatever folder it starts in.
    if (!last.isEmpty()) last = QFileInfo(last).absoluteFilePath();
    fMainForm.QelRegistryEnhanced1->SetValue(QStringLiteral("LastOpenedFile"), last);
}

// ---------------------------------------------------------------------------------------
// Settings

void TForm2::LoadOptionsFromRegistry()
{
    TQelRegistryEnhanced& store = *fMainForm.QelRegistryEnhanced1;
    // The stored layout, its defaults and the first-run rule are kept in one place.
    const TStoredSettings stored(store);

    RememberLastOpenedFileCheckBox->setChecked(stored.RememberLastFile);
    FileSizeWarningThresoldUpDown->setValue(stored.Threshold);

    // Held until the function returns: rebuilding the list would otherwise fire
    // itemSelectionChanged into the tooltip handler midway.
    const QSignalBlocker blocker(HashTypesCheckListBox);
    HashTypesCheckListBox->clear();
    // Always the first twelve types: a stored list that lacks one (a damaged or hand-edited store)
    // would otherwise make every compute run report it as unknown; a type missing from the
    // store is unchecked, and stored names that are no type are dropped.
    for (const THashTypeInfo& info : HashCatalogue()) {
        // Types that are not original have their own check boxes and stay out of the list.
        if (!IsOriginalHashType(info.Type)) continue;
        const QString name = QLatin1String(info.Name);
        auto* item = new QListWidgetItem(name);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const std::optional<bool> checked = stored.HashTypeChecked(name);
        item->setCheckState(checked.value_or(false) ? Qt::Checked : Qt::Unchecked);
        HashTypesCheckListBox->addItem(item);
    }
    HashTypesCheckListBox->sortItems();
    // The extra boxes are likewise unchecked for a name the store lacks.
    for (QCheckBox* box : MoreHashTypeCheckBoxes)
        box->setChecked(stored.HashTypeChecked(box->text()).value_or(false));

    SetHashCaseItemIndex(stored.CaseIndex);
    IncludeFileNameInHashFileCheckBox->setChecked(stored.IncludeFileName);
    IgnoreBinaryModeInHashFileCheckBox->setChecked(stored.IgnoreBinaryMode);

    bool useProxy = optiondefaults::UseProxyServer;
    QString address;
    int port = optiondefaults::ProxyPort;
    GetBrowserProxy(QStringLiteral("http"), useProxy, address, port);
    UseProxyServerCheckBox->setChecked(
        store.GetValueDefault(QStringLiteral("Options\\UseProxyServer"), useProxy).toBool());
    ProxyAddressEdit->setText(store.GetValueDefault(QStringLiteral("Options\\ProxyAddress"), address).toString());
    ProxyPortEdit->setText(
        store.GetValueDefault(QStringLiteral("Options\\ProxyPort"), QString::number(port)).toString());
    // Brings the enabled state of the address and port edits in line with the loaded box.
    UseProxyServerCheckBoxClick();
}

void TForm2::SaveOptionsToRegistry()
{
    TQelRegistryEnhanced& store = *fMainForm.QelRegistryEnhanced1;
    // Every field is set from the controls below: nothing to read first.
    TStoredSettings stored(store, TStoredSettings::TNoLoad{});
    stored.RememberLastFile = RememberLastOpenedFileCheckBox->isChecked();
    stored.Threshold = FileSizeWarningThresoldUpDown->value();
    // Names are written in the list's displayed order; a partially checked item is saved as
    // unchecked.
    for (int i = 0; i < HashTypesCheckListBox->count(); ++i) {
        const QListWidgetItem* item = HashTypesCheckListBox->item(i);
        stored.TypeNames << item->text();
        stored.TypeChecked[item->text()] = item->checkState() == Qt::Checked;
    }
    for (const QCheckBox* box : MoreHashTypeCheckBoxes)
        stored.MoreTypeChecked[box->text()] = box->isChecked();
    stored.CaseIndex = HashCaseItemIndex();
    stored.IncludeFileName = IncludeFileNameInHashFileCheckBox->isChecked();
    stored.IgnoreBinaryMode = IgnoreBinaryModeInHashFileCheckBox->isChecked();
    stored.Save();
    // The proxy stays outside TStoredSettings; the port is saved as typed, so it may be empty.
    store.SetValue(QStringLiteral("Options\\UseProxyServer"), UseProxyServerCheckBox->isChecked());
    store.SetValue(QStringLiteral("Options\\ProxyAddress"), ProxyAddressEdit->text());
    store.SetValue(QStringLiteral("Options\\ProxyPort"), ProxyPortEdit->text());
}

// Uses the controls as they stand, not the store. With the proxy box off, the updater gets an
// empty address and the default port, whatever the edits hold.
void TForm2::ActivateOptions()
{
    TQelAppUpdate& update = *fMainForm.QelAppUpdate1;
    if (UseProxyServerCheckBox->isChecked()) {
        update.SetProxyAddress(ProxyAddressEdit->text());
        update.SetProxyPort(ProxyPortEdit->text());
    } else {
        update.SetProxyAddress(QString());
        update.SetProxyPort(QString::number(optiondefaults::ProxyPort));
    }
}

// One letter per list item in displayed order, then one per extra box in catalogue order: C
// checked, G partially checked, U unchecked. Three items checked, unchecked and checked, plus one
// unchecked box, give CUCU; the extra boxes never give G.
QString TForm2::HashTypeCheckStates() const
{
    QString states;
    for (int i = 0; i < HashTypesCheckListBox->count(); ++i) {
        switch (HashTypesCheckListBox->item(i)->checkState()) {
        case Qt::Checked:
            states += QLatin1Char('C');
            break;
        case Qt::PartiallyChecked:
            states += QLatin1Char('G');
            break;
        default:
            states += QLatin1Char('U');
            break;
        }
    }
    for (const QCheckBox* box : MoreHashTypeCheckBoxes)
        states += QLatin1Char(box->isChecked() ? 'C' : 'U');
    return states;
}

int TForm2::HashCaseItemIndex() const
{
    // checkedId gives -1 when no button is checked, which SetHashCaseItemIndex leaves for an index
    // other than 0 or 1.
    return HashCaseButtons->checkedId();
}

void TForm2::SetHashCaseItemIndex(int Index)
{
    if (QAbstractButton* button = HashCaseButtons->button(Index)) {
        button->setChecked(true);
        return;
    }
    // An index that names no item leaves none chosen, which counts as upper case.
    HashCaseButtons->setExclusive(false);
    for (QAbstractButton* button : HashCaseButtons->buttons())
        button->setChecked(false);
    HashCaseButtons->setExclusive(true);
}

std::optional<bool> TForm2::HashTypeChecked(const QString& Name) const
{
    // The list is searched before the extra boxes; a partially checked item reads as false, and a
    // name in neither gives nullopt.
    for (int i = 0; i < HashTypesCheckListBox->count(); ++i)
        if (HashTypesCheckListBox->item(i)->text() == Name)
            return HashTypesCheckListBox->item(i)->checkState() == Qt::Checked;
    for (const QCheckBox* box : MoreHashTypeCheckBoxes)
        if (box->text() == Name) return box->isChecked();
    return std::nullopt;
}

int TForm2::FileSizeWarningThreshold() const
{
    // These getters read the controls as they stand, not the store.
    return FileSizeWarningThresoldUpDown->value();
}
bool TForm2::IncludeFileNameInHashFile() const
{
    return IncludeFileNameInHashFileCheckBox->isChecked();
}
bool TForm2::IgnoreBinaryModeInHashFile() const
{
    return IgnoreBinaryModeInHashFileCheckBox->isChecked();
}
bool TForm2::RememberLastOpenedFile() const
{
    return RememberLastOpenedFileCheckBox->isChecked();
}

QString TForm2::LastOpenedFile() const
{
    // Unlike the getters above, this reads the store: the path FormDestroy last saved, empty when
    // none was saved.
    return fMainForm.QelRegistryEnhanced1->GetValueDefault(QStringLiteral("LastOpenedFile"), QString()).toString();
}

// ---------------------------------------------------------------------------------------
// Handlers

void TForm2::HashTypesCheckListBoxClick()
{
    // The tooltip belongs to the whole list: it shows the flat file's entry for the current item
    // up to the first '|', and is cleared when no item is both current and selected.
    QString hint;
    if (const QListWidgetItem* item = HashTypesCheckListBox->currentItem(); item && item->isSelected()) {
        hint = fMainForm.HashTypesQelFlatFile->GetValueData(item->text());
        const qsizetype bar = hint.indexOf(QLatin1Char('|'));
        if (bar >= 0) hint.truncate(bar);
    }
    HashTypesCheckListBox->setToolTip(hint);
}

void TForm2::HashTypesPopupMenuPopup()
{
    // Check All is offered only when some item is unchecked, and Uncheck All only when some item
    // is checked; partially checked items count toward neither.
    bool anyChecked = false, anyUnchecked = false;
    for (int i = 0; i < HashTypesCheckListBox->count(); ++i) {
        if (HashTypesCheckListBox->item(i)->checkState() == Qt::Checked)
            anyChecked = true;
        else if (HashTypesCheckListBox->item(i)->checkState() == Qt::Unchecked)
            anyUnchecked = true;
    }
    HashTypesCheckAll->setEnabled(anyUnchecked);
    HashTypesUncheckAll->setEnabled(anyChecked);
}

void TForm2::HashTypesCheckAllClick()
{
    for (int i = 0; i < HashTypesCheckListBox->count(); ++i)
        HashTypesCheckListBox->item(i)->setCheckState(Qt::Checked);
}

void TForm2::HashTypesUncheckAllClick()
{
    for (int i = 0; i < HashTypesCheckListBox->count(); ++i)
        HashTypesCheckListBox->item(i)->setCheckState(Qt::Unchecked);
}

void TForm2::HashDefaultButtonClick()
{
    // Resets only the Hash tab: the original types all checked, the extra boxes all cleared, and
    // the case and the two hash-file options back to their defaults.
    HashTypesCheckAllClick();
    // The types added since are off unless chosen, as on a first run.
    for (QCheckBox* box : MoreHashTypeCheckBoxes)
        box->setChecked(false);
    SetHashCaseItemIndex(optiondefaults::DefaultButtonCaseIndex);
    IncludeFileNameInHashFileCheckBox->setChecked(optiondefaults::IncludeFileNameInHashFile);
    IgnoreBinaryModeInHashFileCheckBox->setChecked(optiondefaults::IgnoreBinaryModeInHashFile);
}

void TForm2::UseProxyServerCheckBoxClick()
{
    const bool use = UseProxyServerCheckBox->isChecked();
    ProxyAddressEdit->setEnabled(use);
    ProxyPortEdit->setEnabled(use);
}

void TForm2::UpdateIEButtonClick()
{
    // The fields start at the defaults before GetBrowserProxy fills them, and then overwrite the
    // box and both edits.
    bool useProxy = optiondefaults::UseProxyServer;
    QString address;
    int port = optiondefaults::ProxyPort;
    GetBrowserProxy(QStringLiteral("http"), useProxy, address, port);
    UseProxyServerCheckBox->setChecked(useProxy);
    ProxyAddressEdit->setText(address);
    ProxyPortEdit->setText(QString::number(port));
    UseProxyServerCheckBoxClick();
}

void TForm2::UpdateDefaultButtonClick()
{
    // Unlike the System button, this empties the address rather than reading the system's.
    UseProxyServerCheckBox->setChecked(optiondefaults::UseProxyServer);
    ProxyAddressEdit->clear();
    ProxyPortEdit->setText(QString::number(optiondefaults::ProxyPort));
    UseProxyServerCheckBoxClick();
}
