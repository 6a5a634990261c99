// TQelRegistryControls: the state of controls in the settings store.
#include "QelRegistryControls.h"

#include "QelConvert.h"
#include "RegistryStore.h"

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

namespace {

// More items than this in a stored menu or combo box can only come from a damaged store.
constexpr qint32 MaxStoredItems = 10000;

QString ItemName(int Index)
{
    return QStringLiteral("Item%1").arg(Index);
}

bool IsNormal(const QWidget* Form)
{
    return !(Form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

// The available areas of the screens, the primary screen's first.
QList<QRect> AvailableAreas()
{
    QList<QRect> Areas;
    if (const QScreen* Primary = QGuiApplication::primaryScreen()) Areas << Primary->availableGeometry();
    for (const QScreen* Screen : QGuiApplication::screens())
        if (Screen != QGuiApplication::primaryScreen()) Areas << Screen->availableGeometry();
    return Areas;
}

// Gives a window its stored outer placement once the window manager has framed it. Before the
// window is first shown its frame is unknown, so the stored outer size can only be set as the
// inner size; left at that, the window would grow by its frame at every start.
class TPlacementKeeper : public QObject {
public:
    TPlacementKeeper(QWidget* Form, const QRect& Outer, IQelWidgetPrompts& Frames)
        : QObject(Form)
        , FForm(Form)
        , FOuter(Outer)
        , FFrames(Frames)
    {
        if (TPlacementKeeper* Older = Of(Form)) delete Older;
        setObjectName(QString::fromLatin1(Name));
        Form->installEventFilter(this);
        // Some window managers frame a window without moving or resizing it: look again for a
        // while after it is shown.
        FPoll.setInterval(50);
        connect(&FPoll, &QTimer::timeout, this, [this] {
            // A window that never gets a frame keeps the size it was given.
            if (FForm->isVisible() && IsNormal(FForm) && ++FPolls > 60) {
                Finish();
            } else {
                Apply();
            }
        });
    }

    // The keeper of a window, if it has one (the class has no meta-object of its own, so it is
    // found by name).
    static TPlacementKeeper* Of(const QWidget* Form)
    {
        return static_cast<TPlacementKeeper*>(
            Form->findChild<QObject*>(QString::fromLatin1(Name), Qt::FindDirectChildrenOnly));
    }

    // The outer placement still to be given, for a window that has not been framed while normal.
    bool Pending() const { return !FDone; }
    QRect Outer() const { return FOuter; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched != FForm) return false;
        switch (Event->type()) {
        case QEvent::Show:
            if (!FPoll.isActive()) FPoll.start();
            Apply();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
        case QEvent::WindowStateChange:
            Apply();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Called on every event that may follow the framing. The placement is set once the events
    // of the moment have been handled, and checked again at the next look: the platform may
    // still be restoring a geometry of its own (leaving the maximised state).
    void Apply()
    {
        if (FDone || FScheduled || !Ready()) return;
        FScheduled = true;
        QTimer::singleShot(0, this, [this] {
            FScheduled = false;
            if (FDone || !Ready()) return;
            const QRect Inner = FOuter.marginsRemoved(FFrames.FrameMargins(FForm));
            // Leaving the maximised state, the window can be normal while the frame still
            // reads as the maximised one: the placement is finished only once it has held
            // for several looks, and set again if the frame turns out different.
            if (FForm->geometry() == Inner && FApplied > 0) {
                if (++FHeld >= 6) Finish();
                return;
            }
            FHeld = 0;
            if (++FApplied > 3) {
                Finish();
                return;
            }
            FForm->setGeometry(Inner);
            if (!FPoll.isActive()) FPoll.start();
        });
    }

    void Finish()
    {
        FDone = true;
        FForm->removeEventFilter(this);
        FPoll.stop();
        deleteLater();
    }

    // A maximised window keeps its normal placement for later; it is set once it is normal.
    bool Ready() const { return FForm->isVisible() && IsNormal(FForm) && !FFrames.FrameMargins(FForm).isNull(); }

    static constexpr char Name[] = "QelPlacementKeeper";

    QWidget* FForm;
    QRect FOuter;
    IQelWidgetPrompts& FFrames;
    QTimer FPoll;
    int FPolls = 0;
    int FApplied = 0;
    int FHeld = 0;
    bool FDone = false;
    bool FScheduled = false;
};

// Remembers the frame a window had when it was last seen normal. Window managers frame a
// maximised window differently (often without borders), so its normal placement is stored with
// the frame it has when normal; the maximised frame would shrink the window at every restart.
class TNormalFrameRecorder : public QObject {
public:
    static void Attach(QWidget* Form, IQelWidgetPrompts& Frames)
    {
        if (!Of(Form)) new TNormalFrameRecorder(Form, Frames);
    }

    static const TNormalFrameRecorder* Of(const QWidget* Form)
    {
        return static_cast<TNormalFrameRecorder*>(
            Form->findChild<QObject*>(QString::fromLatin1(Name), Qt::FindDirectChildrenOnly));
    }

    // Null until the window has been seen normal with a frame.
    QMargins Frame() const { return FFrame; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched != FForm) return false;
        switch (Event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
        case QEvent::WindowStateChange:
            FSettle.start();
            break;
        default:
            break;
        }
        return false;
    }

private:
    TNormalFrameRecorder(QWidget* Form, IQelWidgetPrompts& Frames)
        : QObject(Form)
        , FForm(Form)
        , FFrames(Frames)
    {
        setObjectName(QString::fromLatin1(Name));
        Form->installEventFilter(this);
        // A window manager sends the new frame, the new size and the new state one after the
        // other, so a window being maximised can look normal with the maximised frame for a
        // moment: the frame is read only once the window has been still for a while.
        FSettle.setSingleShot(true);
        FSettle.setInterval(100);
        connect(&FSettle, &QTimer::timeout, this, [this] {
            if (!FForm->isVisible() || !IsNormal(FForm)) return;
            if (const QMargins Frame = FFrames.FrameMargins(FForm); !Frame.isNull()) FFrame = Frame;
        });
    }

    static constexpr char Name[] = "QelNormalFrameRecorder";

    QWidget* FForm;
    IQelWidgetPrompts& FFrames;
    QTimer FSettle;
    QMargins FFrame;
};

} // namespace

namespace {

QString PlacementState(const QWidget* Form)
{
    if (Form->windowState() & Qt::WindowMinimized) return {};
    if (Form->windowState() & Qt::WindowMaximized) return QStringLiteral("wsMaximized");
    return QStringLiteral("wsNormal");
}

QString FontStyles(const QFont& Font)
{
    QStringList Styles;
    if (Font.bold()) Styles << QStringLiteral("Bold");
    if (Font.italic()) Styles << QStringLiteral("Italic");
    if (Font.underline()) Styles << QStringLiteral("Underline");
    if (Font.strikeOut()) Styles << QStringLiteral("Strikeout");
    return Styles.join(QLatin1Char('|'));
}

// Text from From up to (not including) To; empty when To comes first.
QString Between(const QString& Text, qsizetype From, qsizetype To)
{
    return To > From ? Text.mid(From, To - From) : QString();
}

int FontPointSize(const QFont& Font)
{
    if (Font.pointSize() > 0) return Font.pointSize();
    if (Font.pointSizeF() > 0) return qRound(Font.pointSizeF());
    return Font.pixelSize() > 0 ? qRound(Font.pixelSize() * 72.0 / 96.0) : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Form placement

namespace {

// Sets a window's outer placement. While the frame is not known yet (the window has not been
// shown), the size is set as the inner size and corrected once the window is framed.
void PlaceOuter(QWidget* Form, const QRect& Outer, IQelWidgetPrompts& Frames)
{
    const QMargins Frame = Frames.FrameMargins(Form);
    if (!Frame.isNull()) {
        Form->setGeometry(Outer.marginsRemoved(Frame));
        return;
    }
    // Placed by the same arithmetic as it is stored, not by the platform's own idea of the
    // frame, so that what is stored comes back unchanged.
    Form->setGeometry(Outer);
    new TPlacementKeeper(Form, Outer, Frames);
}

} // namespace

void TQelRegistryControls::SetFormInfo(const QString& ValuePath, QWidget* Form)
{
    if (FRegistry.FKey.isEmpty() || !Form) return;
    const TQelRegistryEnhanced::TValuePath Path = FRegistry.SplitValuePath(ValuePath);
    TRegistryKey Reg;
    if (!FRegistry.OpenKey(Reg, FRegistry.FullKey(Path.KeyPart), true)) return;
    // The outer size is the inner size and the frame as measured while the window was shown.
    // A maximised or minimised window is stored with its normal placement, so that leaving
    // that state after the next start gives back the window the user had.
    QRect Inner = Form->geometry();
    QMargins Frame = FPrompts.FrameMargins(Form);
    if (!IsNormal(Form)) {
        if (Form->normalGeometry().isValid()) Inner = Form->normalGeometry();
        if (const TNormalFrameRecorder* Recorder = TNormalFrameRecorder::Of(Form);
            Recorder && !Recorder->Frame().isNull())
            Frame = Recorder->Frame();
    }
    QRect Outer = Inner.marginsAdded(Frame);
    // Kept maximised since the start, the window never had its normal placement framed.
    if (!IsNormal(Form))
        if (const TPlacementKeeper* Keeper = TPlacementKeeper::Of(Form); Keeper && Keeper->Pending())
            Outer = Keeper->Outer();
    Reg.WriteString(Path.Name, QStringLiteral("%1, %2, %3, %4, %5")
                                   .arg(Outer.height())
                                   .arg(Outer.x())
                                   .arg(Outer.y())
                                   .arg(Outer.width())
                                   .arg(PlacementState(Form)));
}

void TQelRegistryControls::GetFormInfo(const QString& ValuePath, QWidget* Form, bool CenterDefault)
{
    if (FRegistry.FKey.isEmpty() || !Form) return;
    TNormalFrameRecorder::Attach(Form, FPrompts);
    const TQelRegistryEnhanced::TValuePath Path = FRegistry.SplitValuePath(ValuePath);
    TRegistryKey Reg;
    if (FRegistry.OpenKey(Reg, FRegistry.FullKey(Path.KeyPart), false)) {
        const QVariant Designed = Form->property(QelPositionDesignedProperty);
        if (Designed.isValid() && !Designed.toBool()) {
            const QString ClassName = QString::fromLatin1(Form->metaObject()->className());
            const QString Text = QStringLiteral("This warning indicates that position of ") + ClassName +
                                 QStringLiteral(" will not be restored as ") + ClassName +
                                 QStringLiteral(".Position <> poDesigned.");
            FPrompts.WarnOver(Form, Text);
        }
        const QString Placement = Reg.ReadString(Path.Name);
        if (!Placement.isEmpty()) {
            FRegistry.FBrkApart->SetAllowEmptyString(true);
            FRegistry.FBrkApart->SetBreakString(QStringLiteral(", "));
            FRegistry.FBrkApart->SetDoubleQuoteMode(false);
            FRegistry.FBrkApart->SetBaseString(Placement);
            FRegistry.FBrkApart->BreakApart();
            const QStringList Pieces = FRegistry.FBrkApart->StringList();
            if (Pieces.size() != 5) return;
            const int Height = QelStrToInt(Pieces.at(0));
            const int Left = QelStrToInt(Pieces.at(1));
            const int Top = QelStrToInt(Pieces.at(2));
            const int Width = QelStrToInt(Pieces.at(3));
            // Qt drops the maximised state when a window is resized, so the state is put
            // back afterwards; leaving it first keeps the stored size from being replaced by
            // the size the window had before it was maximised.
            const Qt::WindowStates OldState = Form->windowState();
            const Qt::WindowStates Normal =
                OldState & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
            if (Pieces.at(4) == QLatin1String("wsNormal")) Form->setWindowState(Normal);
            PlaceOuter(Form, QelFitPlacement(QRect(Left, Top, Width, Height), AvailableAreas()), FPrompts);
            if (Pieces.at(4) == QLatin1String("wsMaximized"))
                Form->setWindowState(Normal | Qt::WindowMaximized);
            else if (Pieces.at(4) != QLatin1String("wsNormal"))
                Form->setWindowState(OldState);
            return;
        }
    }
    if (CenterDefault) {
        const QScreen* Screen = QGuiApplication::primaryScreen();
        if (!Screen) return;
        const QSize ScreenSize = Screen->geometry().size();
        const QSize Outer = Form->frameGeometry().size();
        const QRect Centred(
            QPoint((ScreenSize.width() - Outer.width()) / 2, (ScreenSize.height() - Outer.height()) / 2), Outer);
        // A window larger than the screen is fitted onto it rather than left hanging off it.
        const QRect Fitted = QelFitPlacement(Centred, {Screen->availableGeometry()});
        if (Fitted == Centred)
            Form->move(Centred.topLeft());
        else
            PlaceOuter(Form, Fitted, FPrompts);
    }
}

void TQelRegistryControls::ImportFormInfo(const QString& OldSubKey, const QString& NewValuePath, bool DeleteSubKey)
{
    if (FRegistry.FKey.isEmpty() || !FRegistry.KeyExists(OldSubKey)) return;
    QString Placement;
    for (const char* Name : {"Height", "Left", "Top", "Width"}) {
        const QVariant Value =
            FRegistry.GetValueDefault(OldSubKey + QLatin1Char('\\') + QLatin1String(Name), QStringLiteral("0"));
        if (Value.metaType().id() != QMetaType::QString)
            throw EQelConvertError(QStringLiteral("The old value \"%1\" is not text").arg(QLatin1String(Name)));
        Placement += Value.toString() + QStringLiteral(", ");
    }
    const QVariant State = FRegistry.GetValueDefault(OldSubKey + QStringLiteral("\\WindowState"), QStringLiteral("1"));
    bool IsZero = false;
    if (State.metaType().id() == QMetaType::QString) {
        bool Ok = false;
        IsZero = State.toString().toInt(&Ok) == 0 && Ok;
    } else {
        IsZero = State.isValid() && State.toLongLong() == 0;
    }
    Placement += IsZero ? QStringLiteral("wsMaximized") : QStringLiteral("wsNormal");
    if (DeleteSubKey) FRegistry.DeleteKey(OldSubKey);
    FRegistry.SetValue(NewValuePath, Placement);
}

// ---------------------------------------------------------------------------------------
// Check lists

void TQelRegistryControls::SetCheckListBox(const QString& SubKey, QListWidget* CheckListBox)
{
    if (!CheckListBox) return;
    TRegistryKey Reg;
    if (!FRegistry.ReplaceSubKey(SubKey, Reg)) return;
    for (int i = 0; i < CheckListBox->count(); ++i) {
        const QListWidgetItem* Item = CheckListBox->item(i);
        Reg.WriteInteger(Item->text(), Item->checkState() == Qt::Checked ? 1 : 0);
    }
}

QListWidget* TQelRegistryControls::GetCheckListBox(const QString& SubKey, QListWidget* CheckListBox,
                                                   bool CheckAllFirstTime)
{
    if (FRegistry.FKey.isEmpty() || !CheckListBox) return CheckListBox;
    TRegistryKey Reg;
    if (FRegistry.OpenKey(Reg, FRegistry.FullKey(SubKey), false)) {
        CheckListBox->clear();
        for (const QString& Name : Reg.ValueNames()) {
            auto* Item = new QListWidgetItem(Name);
            Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
            Item->setCheckState(Qt::Unchecked);
            CheckListBox->addItem(Item);
        }
        if (CheckListBox->isSortingEnabled()) CheckListBox->sortItems();
        for (int i = 0; i < CheckListBox->count(); ++i) {
            QListWidgetItem* Item = CheckListBox->item(i);
            Item->setCheckState(Reg.ReadInteger(Item->text()) != 0 ? Qt::Checked : Qt::Unchecked);
        }
    } else if (CheckAllFirstTime) {
        for (int i = 0; i < CheckListBox->count(); ++i)
            CheckListBox->item(i)->setCheckState(Qt::Checked);
    }
    return CheckListBox;
}

// ---------------------------------------------------------------------------------------
// List view columns

void TQelRegistryControls::SetListViewInfo(const QString& ValuePath, QTreeView* ListView)
{
    if (FRegistry.FKey.isEmpty() || !ListView) return;
    const TQelRegistryEnhanced::TValuePath Path = FRegistry.SplitValuePath(ValuePath);
    TRegistryKey Reg;
    if (!FRegistry.OpenKey(Reg, FRegistry.FullKey(Path.KeyPart), true)) return;
    QStringList Widths;
    for (int i = 0; i < ListView->header()->count(); ++i)
        Widths << QString::number(ListView->columnWidth(i));
    Reg.WriteString(Path.Name, Widths.join(QStringLiteral(", ")));
}

void TQelRegistryControls::GetListViewInfo(const QString& ValuePath, QTreeView* ListView)
{
    if (FRegistry.FKey.isEmpty() || !ListView) return;
    const TQelRegistryEnhanced::TValuePath Path = FRegistry.SplitValuePath(ValuePath);
    TRegistryKey Reg;
    if (!FRegistry.OpenKey(Reg, FRegistry.FullKey(Path.KeyPart), false)) return;
    const QString Widths = Reg.ReadString(Path.Name);
    if (Widths.isEmpty()) return;
    FRegistry.FBrkApart->SetAllowEmptyString(true);
    FRegistry.FBrkApart->SetBreakString(QStringLiteral(", "));
    FRegistry.FBrkApart->SetDoubleQuoteMode(false);
    FRegistry.FBrkApart->SetBaseString(Widths);
    FRegistry.FBrkApart->BreakApart();
    const QStringList Pieces = FRegistry.FBrkApart->StringList();
    // Widths beyond the columns the view has are checked but have nowhere to go.
    for (int i = 0; i < Pieces.size(); ++i) {
        const int Width = QelStrToInt(Pieces.at(i));
        if (i < ListView->header()->count()) ListView->setColumnWidth(i, Width);
    }
}

void TQelRegistryControls::ImportListViewInfo(const QString& OldSubKey, const QString& NewValuePath, bool DeleteSubKey)
{
    if (FRegistry.FKey.isEmpty() || !FRegistry.KeyExists(OldSubKey)) return;
    const QString Widths =
        FRegistry.GetValueDefault(OldSubKey + QStringLiteral("\\Columns\\Sizes"), QString()).toString();
    if (DeleteSubKey) FRegistry.DeleteKey(OldSubKey);
    FRegistry.FBrkApart->SetAllowEmptyString(true);
    FRegistry.FBrkApart->SetBreakString(QStringLiteral(","));
    FRegistry.FBrkApart->SetDoubleQuoteMode(false);
    FRegistry.FBrkApart->SetBaseString(Widths);
    FRegistry.FBrkApart->BreakApart();
    FRegistry.FBrkApart->SetBreakString(QStringLiteral(", "));
    FRegistry.FBrkApart->ReverseBreakApart();
    FRegistry.SetValue(NewValuePath, FRegistry.FBrkApart->BaseString());
}

// ---------------------------------------------------------------------------------------
// Fonts

void TQelRegistryControls::SetFont(const QString& ValuePath, const QFont& Font, TQelColor Color)
{
    if (FRegistry.FKey.isEmpty()) return;
    const TQelRegistryEnhanced::TValuePath Path = FRegistry.SplitValuePath(ValuePath);
    TRegistryKey Reg;
    if (!FRegistry.OpenKey(Reg, FRegistry.FullKey(Path.KeyPart), true)) return;
    Reg.WriteString(Path.Name, QStringLiteral("\"%1\", %2, [%3], [%4]")
                                   .arg(Font.family())
                                   .arg(FontPointSize(Font))
                                   .arg(FontStyles(Font), QelColorToString(Color)));
}

QFont TQelRegistryControls::GetFont(const QString& ValuePath, QFont& Font, TQelColor& Color)
{
    if (FRegistry.FKey.isEmpty()) return Font;
    const TQelRegistryEnhanced::TValuePath Path = FRegistry.SplitValuePath(ValuePath);
    TRegistryKey Reg;
    if (!FRegistry.OpenKey(Reg, FRegistry.FullKey(Path.KeyPart), false)) return Font;
    const QString Text = Reg.ReadString(Path.Name);
    if (Text.isEmpty()) return Font;
    // Positional, as the string is written: "Name", Size, [Styles], [Color].
    const qsizetype Comma1 = Text.indexOf(QLatin1Char(','));
    const qsizetype Comma2 = Comma1 < 0 ? -1 : Text.indexOf(QLatin1Char(','), Comma1 + 1);
    const qsizetype Comma3 = Comma2 < 0 ? -1 : Text.indexOf(QLatin1Char(','), Comma2 + 1);
    if (Comma3 < 0) throw EQelConvertError(QStringLiteral("'%1' is not a valid font").arg(Text));
    const QString Name = Between(Text, 1, Comma1 - 1);
    const qint32 Size = QelStrToInt(Between(Text, Comma1 + 2, Comma2));
    const QString Styles = Between(Text, Comma2 + 3, Comma3 - 1);
    const TQelColor NewColor = QelStringToColor(Between(Text, Comma3 + 3, Text.size() - 1));

    Font.setFamily(Name);
    if (Size > 0)
        Font.setPointSize(Size);
    else if (Size < 0)
        Font.setPixelSize(-Size);
    const QString Marked = QLatin1Char('|') + Styles;
    Font.setBold(Marked.contains(QLatin1String("|Bold")));
    Font.setItalic(Marked.contains(QLatin1String("|Italic")));
    Font.setUnderline(Marked.contains(QLatin1String("|Underline")));
    Font.setStrikeOut(Marked.contains(QLatin1String("|Strikeout")));
    Color = NewColor;
    return Font;
}

// ---------------------------------------------------------------------------------------
// Menus and combo boxes

void TQelRegistryControls::SetMenu(const QString& SubKey, QWidget* Menu)
{
    if (!Menu) return;
    TRegistryKey Reg;
    if (!FRegistry.ReplaceSubKey(SubKey, Reg)) return;
    const QList<QAction*> Items = Menu->actions();
    Reg.WriteInteger(QStringLiteral("Count"), qint32(Items.size()));
    for (int n = 0; n < Items.size(); ++n)
        Reg.WriteString(ItemName(n), Items.at(n)->isSeparator() ? QStringLiteral("-") : Items.at(n)->text());
}

QWidget* TQelRegistryControls::GetMenu(const QString& SubKey, QWidget* Menu,
                                       const std::function<void(QAction*)>& OnClick)
{
    if (FRegistry.FKey.isEmpty() || !Menu) return Menu;
    TRegistryKey Reg;
    if (!FRegistry.OpenKey(Reg, FRegistry.FullKey(SubKey), false)) return Menu;
    for (QAction* Item : Menu->actions()) {
        Menu->removeAction(Item);
        // Items that belong to someone else (a main window's shared action) are only removed.
        if (!Item->parent() || Item->parent() == Menu || Item->parent() == &FRegistry) delete Item;
    }
    const qint32 Count = qMin(Reg.ReadInteger(QStringLiteral("Count")), MaxStoredItems);
    for (qint32 n = 0; n < Count; ++n) {
        const QString Caption = Reg.ReadString(ItemName(n));
        auto* Item = new QAction(Caption, &FRegistry);
        Item->setSeparator(Caption == QLatin1String("-"));
        if (OnClick) QObject::connect(Item, &QAction::triggered, &FRegistry, [OnClick, Item] { OnClick(Item); });
        Menu->addAction(Item);
    }
    return Menu;
}

void TQelRegistryControls::SetComboBox(const QString& SubKey, QComboBox* ComboBox, bool ShowText)
{
    if (!ComboBox) return;
    TRegistryKey Reg;
    if (!FRegistry.ReplaceSubKey(SubKey, Reg)) return;
    Reg.WriteInteger(QStringLiteral("Count"), ComboBox->count());
    Reg.WriteString(QStringLiteral("Text"), ShowText ? ComboBox->currentText() : QString());
    for (int n = 0; n < ComboBox->count(); ++n)
        Reg.WriteString(ItemName(n), ComboBox->itemText(n));
}

QComboBox* TQelRegistryControls::GetComboBox(const QString& SubKey, QComboBox* ComboBox, bool ShowText)
{
    if (FRegistry.FKey.isEmpty() || !ComboBox) return ComboBox;
    TRegistryKey Reg;
    if (!FRegistry.OpenKey(Reg, FRegistry.FullKey(SubKey), false)) return ComboBox;
    ComboBox->clear();
    const QString Text = ShowText ? Reg.ReadString(QStringLiteral("Text")) : QString();
    const qint32 Count = qMin(Reg.ReadInteger(QStringLiteral("Count")), MaxStoredItems);
    for (qint32 n = 0; n < Count; ++n)
        ComboBox->addItem(Reg.ReadString(ItemName(n)));
    // Set after the items: a combo box that receives its first item selects it, which
    // would replace the text.
    if (ComboBox->isEditable())
        ComboBox->setEditText(Text);
    else
        ComboBox->setCurrentIndex(ComboBox->findText(Text));
    return ComboBox;
}
