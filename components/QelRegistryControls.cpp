// TQelRegistryEnhanced: the state of controls, key content files and .reg export.
#include "QelRegistryEnhanced.h"

#include "QelConvert.h"
#include "QelTextFile.h"
#include "RegistryStore.h"

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QMessageBox>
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

std::function<QMargins(const QWidget*)>& FrameMarginsSource()
{
    static std::function<QMargins(const QWidget*)> Source;
    return Source;
}

bool IsNormal(const QWidget* Form)
{
    return !(Form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

// The available areas of the screens, the primary screen's first.
QList<QRect> AvailableAreas()
{
    QList<QRect> Areas;
    if (const QScreen* Primary = QGuiApplication::primaryScreen())
        Areas << Primary->availableGeometry();
    for (const QScreen* Screen : QGuiApplication::screens())
        if (Screen != QGuiApplication::primaryScreen())
            Areas << Screen->availableGeometry();
    return Areas;
}

// Gives a window its stored outer placement once the window manager has framed it. Before the
// window is first shown its frame is unknown, so the stored outer size can only be set as the
// inner size; left at that, the window would grow by its frame at every start.
class TPlacementKeeper : public QObject
{
public:
    TPlacementKeeper(QWidget* Form, const QRect& Outer) : QObject(Form), FForm(Form), FOuter(Outer)
    {
        if (TPlacementKeeper* Older = Of(Form))
            delete Older;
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
        return static_cast<TPlacementKeeper*>(Form->findChild<QObject*>(QString::fromLatin1(Name), Qt::FindDirectChildrenOnly));
    }

    // The outer placement still to be given, for a window that has not been framed while normal.
    bool Pending() const { return !FDone; }
    QRect Outer() const { return FOuter; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched != FForm)
            return false;
        switch (Event->type()) {
        case QEvent::Show:
            if (!FPoll.isActive())
                FPoll.start();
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
        if (FDone || FScheduled || !Ready())
            return;
        FScheduled = true;
        QTimer::singleShot(0, this, [this] {
            FScheduled = false;
            if (FDone || !Ready())
                return;
            const QRect Inner = FOuter.marginsRemoved(QelFrameMargins(FForm));
            // Leaving the maximised state, the window can be normal while the frame still
            // reads as the maximised one: the placement is finished only once it has held
            // for several looks, and set again if the frame turns out different.
            if (FForm->geometry() == Inner && FApplied > 0) {
                if (++FHeld >= 6)
                    Finish();
                return;
            }
            FHeld = 0;
            if (++FApplied > 3) {
                Finish();
                return;
            }
            FForm->setGeometry(Inner);
            if (!FPoll.isActive())
                FPoll.start();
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
    bool Ready() const { return FForm->isVisible() && IsNormal(FForm) && !QelFrameMargins(FForm).isNull(); }

    static constexpr char Name[] = "QelPlacementKeeper";

    QWidget* FForm;
    QRect FOuter;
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
class TNormalFrameRecorder : public QObject
{
public:
    static void Attach(QWidget* Form)
    {
        if (!Of(Form))
            new TNormalFrameRecorder(Form);
    }

    static const TNormalFrameRecorder* Of(const QWidget* Form)
    {
        return static_cast<TNormalFrameRecorder*>(Form->findChild<QObject*>(QString::fromLatin1(Name), Qt::FindDirectChildrenOnly));
    }

    // Null until the window has been seen normal with a frame.
    QMargins Frame() const { return FFrame; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched != FForm)
            return false;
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
    explicit TNormalFrameRecorder(QWidget* Form) : QObject(Form), FForm(Form)
    {
        setObjectName(QString::fromLatin1(Name));
        Form->installEventFilter(this);
        // A window manager sends the new frame, the new size and the new state one after the
        // other, so a window being maximised can look normal with the maximised frame for a
        // moment: the frame is read only once the window has been still for a while.
        FSettle.setSingleShot(true);
        FSettle.setInterval(100);
        connect(&FSettle, &QTimer::timeout, this, [this] {
            if (!FForm->isVisible() || !IsNormal(FForm))
                return;
            if (const QMargins Frame = QelFrameMargins(FForm); !Frame.isNull())
                FFrame = Frame;
        });
    }

    static constexpr char Name[] = "QelNormalFrameRecorder";

    QWidget* FForm;
    QTimer FSettle;
    QMargins FFrame;
};

} // namespace

QMargins QelFrameMargins(const QWidget* Form)
{
    if (!Form)
        return {};
    if (FrameMarginsSource())
        return FrameMarginsSource()(Form);
    const QRect Outer = Form->frameGeometry();
    const QRect Inner = Form->geometry();
    return QMargins(Inner.left() - Outer.left(), Inner.top() - Outer.top(), Outer.right() - Inner.right(),
                    Outer.bottom() - Inner.bottom());
}

void QelSetFrameMarginsSource(std::function<QMargins(const QWidget* Form)> Source)
{
    FrameMarginsSource() = std::move(Source);
}

QRect QelFitPlacement(const QRect& Outer, const QList<QRect>& Available)
{
    if (Available.isEmpty())
        return Outer;
    QRect Area = Available.first();
    qint64 Best = 0;
    for (const QRect& Candidate : Available) {
        const QRect Common = Candidate.intersected(Outer);
        const qint64 Shared = qint64(Common.width()) * Common.height();
        if (Shared > Best) {
            Best = Shared;
            Area = Candidate;
        }
    }
    QRect Fitted(Outer.topLeft(), Outer.size().boundedTo(Area.size()));
    if (Fitted.right() > Area.right())
        Fitted.moveRight(Area.right());
    if (Fitted.bottom() > Area.bottom())
        Fitted.moveBottom(Area.bottom());
    if (Fitted.left() < Area.left())
        Fitted.moveLeft(Area.left());
    if (Fitted.top() < Area.top())
        Fitted.moveTop(Area.top());
    return Fitted;
}

namespace {

QString PlacementState(const QWidget* Form)
{
    if (Form->windowState() & Qt::WindowMinimized)
        return {};
    if (Form->windowState() & Qt::WindowMaximized)
        return QStringLiteral("wsMaximized");
    return QStringLiteral("wsNormal");
}

QString FontStyles(const QFont& Font)
{
    QStringList Styles;
    if (Font.bold())
        Styles << QStringLiteral("Bold");
    if (Font.italic())
        Styles << QStringLiteral("Italic");
    if (Font.underline())
        Styles << QStringLiteral("Underline");
    if (Font.strikeOut())
        Styles << QStringLiteral("Strikeout");
    return Styles.join(QLatin1Char('|'));
}

int FontPointSize(const QFont& Font)
{
    if (Font.pointSize() > 0)
        return Font.pointSize();
    if (Font.pointSizeF() > 0)
        return qRound(Font.pointSizeF());
    return Font.pixelSize() > 0 ? qRound(Font.pixelSize() * 72.0 / 96.0) : 0;
}

// Text from From up to (not including) To; empty when To comes first.
QString Between(const QString& Text, qsizetype From, qsizetype To)
{
    return To > From ? Text.mid(From, To - From) : QString();
}

QString DoubleBackslashes(const QString& Text)
{
    QString Out = Text;
    return Out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
}

bool WriteTextFile(const QString& FileName, const QString& Text)
{
    try {
        QelWriteTextFile(FileName, Text);
        return true;
    } catch (const EQelFileError&) {
        return false;
    }
}

void AppendRegKey(QString& Out, const QString& Root, const QString& Path, const TRegistryKeyTree& Tree)
{
    Out += QLatin1String("\r\n[") + Root + Path + QLatin1String("]\r\n");
    for (const TRegistryValue& Value : Tree.Values) {
        Out += Value.Name.isEmpty() ? QStringLiteral("@") : QLatin1Char('"') + DoubleBackslashes(Value.Name) + QLatin1Char('"');
        Out += QLatin1Char('=');
        switch (Value.Type) {
        case RegistryType::String:
        case RegistryType::ExpandString:
            Out += QLatin1Char('"') + DoubleBackslashes(Value.AsString()) + QLatin1Char('"');
            break;
        case RegistryType::DWord:
            Out += QLatin1String("dword:") + QStringLiteral("%1").arg(Value.AsDWord(), 8, 16, QLatin1Char('0')).toUpper();
            break;
        case RegistryType::Binary:
            Out += QLatin1String("hex:") + RegistryHexBytes(Value.Data);
            break;
        default:
            Out += QLatin1String("\"\"");
            break;
        }
        Out += QLatin1String("\r\n");
    }
    for (const TRegistryKeyTree& Sub : Tree.SubKeys)
        AppendRegKey(Out, Root, Path + QLatin1Char('\\') + Sub.Name, Sub);
}

} // namespace

// Deletes the subkey with everything beneath it and creates it again. An empty subkey
// would address the store's whole key, so it is refused.
bool TQelRegistryEnhanced::ReplaceSubKey(const QString& SubKey, TRegistryKey& Reg)
{
    if (FKey.isEmpty() || NormalizeKey(SubKey).isEmpty())
        return false;
    if (CanWrite())
        HiveStore().DeleteKey(FullKey(SubKey));
    return OpenKey(Reg, FullKey(SubKey), true);
}

// ---------------------------------------------------------------------------------------
// Form placement

namespace {

// Sets a window's outer placement. While the frame is not known yet (the window has not been
// shown), the size is set as the inner size and corrected once the window is framed.
void PlaceOuter(QWidget* Form, const QRect& Outer)
{
    const QMargins Frame = QelFrameMargins(Form);
    if (!Frame.isNull()) {
        Form->setGeometry(Outer.marginsRemoved(Frame));
        return;
    }
    // Placed by the same arithmetic as it is stored, not by the platform's own idea of the
    // frame, so that what is stored comes back unchanged.
    Form->setGeometry(Outer);
    new TPlacementKeeper(Form, Outer);
}

} // namespace

void TQelRegistryEnhanced::SetFormInfo(const QString& ValuePath, QWidget* Form)
{
    if (FKey.isEmpty() || !Form)
        return;
    const TValuePath Path = SplitValuePath(ValuePath);
    TRegistryKey Reg;
    if (!OpenKey(Reg, FullKey(Path.KeyPart), true))
        return;
    // The outer size is the inner size and the frame as measured while the window was shown.
    // A maximised or minimised window is stored with its normal placement, so that leaving
    // that state after the next start gives back the window the user had.
    QRect Inner = Form->geometry();
    QMargins Frame = QelFrameMargins(Form);
    if (!IsNormal(Form)) {
        if (Form->normalGeometry().isValid())
            Inner = Form->normalGeometry();
        if (const TNormalFrameRecorder* Recorder = TNormalFrameRecorder::Of(Form); Recorder && !Recorder->Frame().isNull())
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

void TQelRegistryEnhanced::GetFormInfo(const QString& ValuePath, QWidget* Form, bool CenterDefault)
{
    if (FKey.isEmpty() || !Form)
        return;
    TNormalFrameRecorder::Attach(Form);
    const TValuePath Path = SplitValuePath(ValuePath);
    TRegistryKey Reg;
    if (OpenKey(Reg, FullKey(Path.KeyPart), false)) {
        const QVariant Designed = Form->property(QelPositionDesignedProperty);
        if (Designed.isValid() && !Designed.toBool()) {
            const QString ClassName = QString::fromLatin1(Form->metaObject()->className());
            const QString Text = QStringLiteral("This warning indicates that position of ") + ClassName
                                 + QStringLiteral(" will not be restored as ") + ClassName
                                 + QStringLiteral(".Position <> poDesigned.");
            if (WarningBox)
                WarningBox(Form, Text);
            else
                QMessageBox::warning(Form, QStringLiteral("Warning"), Text);
        }
        const QString Placement = Reg.ReadString(Path.Name);
        if (!Placement.isEmpty()) {
            FBrkApart->SetAllowEmptyString(true);
            FBrkApart->SetBreakString(QStringLiteral(", "));
            FBrkApart->SetDoubleQuoteMode(false);
            FBrkApart->SetBaseString(Placement);
            FBrkApart->BreakApart();
            const QStringList Pieces = FBrkApart->StringList();
            if (Pieces.size() != 5)
                return;
            const int Height = QelStrToInt(Pieces.at(0));
            const int Left = QelStrToInt(Pieces.at(1));
            const int Top = QelStrToInt(Pieces.at(2));
            const int Width = QelStrToInt(Pieces.at(3));
            // Qt drops the maximised state when a window is resized, so the state is put
            // back afterwards; leaving it first keeps the stored size from being replaced by
            // the size the window had before it was maximised.
            const Qt::WindowStates OldState = Form->windowState();
            const Qt::WindowStates Normal = OldState & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
            if (Pieces.at(4) == QLatin1String("wsNormal"))
                Form->setWindowState(Normal);
            PlaceOuter(Form, QelFitPlacement(QRect(Left, Top, Width, Height), AvailableAreas()));
            if (Pieces.at(4) == QLatin1String("wsMaximized"))
                Form->setWindowState(Normal | Qt::WindowMaximized);
            else if (Pieces.at(4) != QLatin1String("wsNormal"))
                Form->setWindowState(OldState);
            return;
        }
    }
    if (CenterDefault) {
        const QScreen* Screen = QGuiApplication::primaryScreen();
        if (!Screen)
            return;
        const QSize ScreenSize = Screen->geometry().size();
        const QSize Outer = Form->frameGeometry().size();
        const QRect Centred(QPoint((ScreenSize.width() - Outer.width()) / 2, (ScreenSize.height() - Outer.height()) / 2), Outer);
        // A window larger than the screen is fitted onto it rather than left hanging off it.
        const QRect Fitted = QelFitPlacement(Centred, {Screen->availableGeometry()});
        if (Fitted == Centred)
            Form->move(Centred.topLeft());
        else
            PlaceOuter(Form, Fitted);
    }
}

void TQelRegistryEnhanced::ImportFormInfo(const QString& OldSubKey, const QString& NewValuePath, bool DeleteSubKey)
{
    if (FKey.isEmpty() || !KeyExists(OldSubKey))
        return;
    QString Placement;
    for (const char* Name : {"Height", "Left", "Top", "Width"}) {
        const QVariant Value = GetValueDefault(OldSubKey + QLatin1Char('\\') + QLatin1String(Name), QStringLiteral("0"));
        if (Value.metaType().id() != QMetaType::QString)
            throw EQelConvertError(QStringLiteral("The old value \"%1\" is not text").arg(QLatin1String(Name)));
        Placement += Value.toString() + QStringLiteral(", ");
    }
    const QVariant State = GetValueDefault(OldSubKey + QStringLiteral("\\WindowState"), QStringLiteral("1"));
    bool IsZero = false;
    if (State.metaType().id() == QMetaType::QString) {
        bool Ok = false;
        IsZero = State.toString().toInt(&Ok) == 0 && Ok;
    } else {
        IsZero = State.isValid() && State.toLongLong() == 0;
    }
    Placement += IsZero ? QStringLiteral("wsMaximized") : QStringLiteral("wsNormal");
    if (DeleteSubKey)
        DeleteKey(OldSubKey);
    SetValue(NewValuePath, Placement);
}

// ---------------------------------------------------------------------------------------
// Check lists

void TQelRegistryEnhanced::SetCheckListBox(const QString& SubKey, QListWidget* CheckListBox)
{
    if (!CheckListBox)
        return;
    TRegistryKey Reg;
    if (!ReplaceSubKey(SubKey, Reg))
        return;
    for (int i = 0; i < CheckListBox->count(); ++i) {
        const QListWidgetItem* Item = CheckListBox->item(i);
        Reg.WriteInteger(Item->text(), Item->checkState() == Qt::Checked ? 1 : 0);
    }
}

QListWidget* TQelRegistryEnhanced::GetCheckListBox(const QString& SubKey, QListWidget* CheckListBox, bool CheckAllFirstTime)
{
    if (FKey.isEmpty() || !CheckListBox)
        return CheckListBox;
    TRegistryKey Reg;
    if (OpenKey(Reg, FullKey(SubKey), false)) {
        CheckListBox->clear();
        for (const QString& Name : Reg.ValueNames()) {
            auto* Item = new QListWidgetItem(Name);
            Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
            Item->setCheckState(Qt::Unchecked);
            CheckListBox->addItem(Item);
        }
        if (CheckListBox->isSortingEnabled())
            CheckListBox->sortItems();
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

void TQelRegistryEnhanced::SetListViewInfo(const QString& ValuePath, QTreeView* ListView)
{
    if (FKey.isEmpty() || !ListView)
        return;
    const TValuePath Path = SplitValuePath(ValuePath);
    TRegistryKey Reg;
    if (!OpenKey(Reg, FullKey(Path.KeyPart), true))
        return;
    QStringList Widths;
    for (int i = 0; i < ListView->header()->count(); ++i)
        Widths << QString::number(ListView->columnWidth(i));
    Reg.WriteString(Path.Name, Widths.join(QStringLiteral(", ")));
}

void TQelRegistryEnhanced::GetListViewInfo(const QString& ValuePath, QTreeView* ListView)
{
    if (FKey.isEmpty() || !ListView)
        return;
    const TValuePath Path = SplitValuePath(ValuePath);
    TRegistryKey Reg;
    if (!OpenKey(Reg, FullKey(Path.KeyPart), false))
        return;
    const QString Widths = Reg.ReadString(Path.Name);
    if (Widths.isEmpty())
        return;
    FBrkApart->SetAllowEmptyString(true);
    FBrkApart->SetBreakString(QStringLiteral(", "));
    FBrkApart->SetDoubleQuoteMode(false);
    FBrkApart->SetBaseString(Widths);
    FBrkApart->BreakApart();
    const QStringList Pieces = FBrkApart->StringList();
    // Widths beyond the columns the view has are checked but have nowhere to go.
    for (int i = 0; i < Pieces.size(); ++i) {
        const int Width = QelStrToInt(Pieces.at(i));
        if (i < ListView->header()->count())
            ListView->setColumnWidth(i, Width);
    }
}

void TQelRegistryEnhanced::ImportListViewInfo(const QString& OldSubKey, const QString& NewValuePath, bool DeleteSubKey)
{
    if (FKey.isEmpty() || !KeyExists(OldSubKey))
        return;
    const QString Widths = GetValueDefault(OldSubKey + QStringLiteral("\\Columns\\Sizes"), QString()).toString();
    if (DeleteSubKey)
        DeleteKey(OldSubKey);
    FBrkApart->SetAllowEmptyString(true);
    FBrkApart->SetBreakString(QStringLiteral(","));
    FBrkApart->SetDoubleQuoteMode(false);
    FBrkApart->SetBaseString(Widths);
    FBrkApart->BreakApart();
    FBrkApart->SetBreakString(QStringLiteral(", "));
    FBrkApart->ReverseBreakApart();
    SetValue(NewValuePath, FBrkApart->BaseString());
}

// ---------------------------------------------------------------------------------------
// Fonts

void TQelRegistryEnhanced::SetFont(const QString& ValuePath, const QFont& Font, TQelColor Color)
{
    if (FKey.isEmpty())
        return;
    const TValuePath Path = SplitValuePath(ValuePath);
    TRegistryKey Reg;
    if (!OpenKey(Reg, FullKey(Path.KeyPart), true))
        return;
    Reg.WriteString(Path.Name, QStringLiteral("\"%1\", %2, [%3], [%4]")
                                   .arg(Font.family())
                                   .arg(FontPointSize(Font))
                                   .arg(FontStyles(Font), QelColorToString(Color)));
}

QFont TQelRegistryEnhanced::GetFont(const QString& ValuePath, QFont& Font, TQelColor& Color)
{
    if (FKey.isEmpty())
        return Font;
    const TValuePath Path = SplitValuePath(ValuePath);
    TRegistryKey Reg;
    if (!OpenKey(Reg, FullKey(Path.KeyPart), false))
        return Font;
    const QString Text = Reg.ReadString(Path.Name);
    if (Text.isEmpty())
        return Font;
    // Positional, as the string is written: "Name", Size, [Styles], [Color].
    const qsizetype Comma1 = Text.indexOf(QLatin1Char(','));
    const qsizetype Comma2 = Comma1 < 0 ? -1 : Text.indexOf(QLatin1Char(','), Comma1 + 1);
    const qsizetype Comma3 = Comma2 < 0 ? -1 : Text.indexOf(QLatin1Char(','), Comma2 + 1);
    if (Comma3 < 0)
        throw EQelConvertError(QStringLiteral("'%1' is not a valid font").arg(Text));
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

void TQelRegistryEnhanced::SetMenu(const QString& SubKey, QWidget* Menu)
{
    if (!Menu)
        return;
    TRegistryKey Reg;
    if (!ReplaceSubKey(SubKey, Reg))
        return;
    const QList<QAction*> Items = Menu->actions();
    Reg.WriteInteger(QStringLiteral("Count"), qint32(Items.size()));
    for (int n = 0; n < Items.size(); ++n)
        Reg.WriteString(ItemName(n), Items.at(n)->isSeparator() ? QStringLiteral("-") : Items.at(n)->text());
}

QWidget* TQelRegistryEnhanced::GetMenu(const QString& SubKey, QWidget* Menu, const std::function<void(QAction*)>& OnClick)
{
    if (FKey.isEmpty() || !Menu)
        return Menu;
    TRegistryKey Reg;
    if (!OpenKey(Reg, FullKey(SubKey), false))
        return Menu;
    for (QAction* Item : Menu->actions()) {
        Menu->removeAction(Item);
        // Items that belong to someone else (a main window's shared action) are only removed.
        if (!Item->parent() || Item->parent() == Menu || Item->parent() == this)
            delete Item;
    }
    const qint32 Count = qMin(Reg.ReadInteger(QStringLiteral("Count")), MaxStoredItems);
    for (qint32 n = 0; n < Count; ++n) {
        const QString Caption = Reg.ReadString(ItemName(n));
        auto* Item = new QAction(Caption, this);
        Item->setSeparator(Caption == QLatin1String("-"));
        if (OnClick)
            connect(Item, &QAction::triggered, this, [OnClick, Item] { OnClick(Item); });
        Menu->addAction(Item);
    }
    return Menu;
}

void TQelRegistryEnhanced::SetComboBox(const QString& SubKey, QComboBox* ComboBox, bool ShowText)
{
    if (!ComboBox)
        return;
    TRegistryKey Reg;
    if (!ReplaceSubKey(SubKey, Reg))
        return;
    Reg.WriteInteger(QStringLiteral("Count"), ComboBox->count());
    Reg.WriteString(QStringLiteral("Text"), ShowText ? ComboBox->currentText() : QString());
    for (int n = 0; n < ComboBox->count(); ++n)
        Reg.WriteString(ItemName(n), ComboBox->itemText(n));
}

QComboBox* TQelRegistryEnhanced::GetComboBox(const QString& SubKey, QComboBox* ComboBox, bool ShowText)
{
    if (FKey.isEmpty() || !ComboBox)
        return ComboBox;
    TRegistryKey Reg;
    if (!OpenKey(Reg, FullKey(SubKey), false))
        return ComboBox;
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

// ---------------------------------------------------------------------------------------
// Key content files and .reg export

void TQelRegistryEnhanced::SaveKeyContentToFile(const QString& SubKey, const QString& FileName, const QString& Separator)
{
    if (FKey.isEmpty() || FAccess == kWrite)
        return;
    const std::optional<TRegistryKeyTree> Tree = HiveStore().ReadTree(FullKey(SubKey));
    if (!Tree)
        return;
    QString Text;
    for (const TRegistryValue& Value : Tree->Values) {
        Text += Value.Name + Separator;
        if (Value.Type == RegistryType::String || Value.Type == RegistryType::ExpandString)
            Text += Value.AsString();
        else if (Value.Type == RegistryType::DWord)
            Text += QString::number(qint32(Value.AsDWord()));
        Text += QLatin1String("\r\n");
    }
    if (!WriteTextFile(FileName, Text) && FRaiseExceptions)
        throw ERegistryEnhanced(CantOpenFileMessage());
}

void TQelRegistryEnhanced::LoadKeyContentFromFile(const QString& SubKey, const QString& FileName, const QString& Separator)
{
    if (FKey.isEmpty())
        return;
    // Only a regular file: a FIFO would block for ever, a device such as /dev/zero never end.
    if (!QFileInfo(FileName).isFile()) {
        if (FRaiseExceptions)
            throw ERegistryEnhanced(CantOpenFileMessage());
        return;
    }
    TRegistryKey Reg;
    try {
        // Line by line, so a huge file is never held in memory as a whole.
        TQelTextLineReader Reader(FileName);
        QString Line;
        while (Reader.ReadLine(Line)) {
            FBrkApart->SetAllowEmptyString(true);
            FBrkApart->SetBreakString(Separator);
            FBrkApart->SetCaseSensitive(false);
            FBrkApart->SetDoubleQuoteMode(false);
            FBrkApart->SetBaseString(Line);
            FBrkApart->BreakApart();
            const QStringList Pieces = FBrkApart->StringList();
            if (Pieces.size() != 2)
                continue;
            const QString Name = SplitValuePath(Pieces.at(0)).Name;
            if (!Reg.IsOpen() && !OpenKey(Reg, FullKey(SubKey), true))
                return;
            Reg.WriteString(Name, Pieces.at(1));
        }
    } catch (const EQelFileError&) {
        if (FRaiseExceptions)
            throw ERegistryEnhanced(CantOpenFileMessage());
    }
}

void TQelRegistryEnhanced::ExportKeyToRegFile(const QString& SubKey, const QString& FileName)
{
    if (FKey.isEmpty() || FAccess == kWrite)
        return;
    const QString Path = FullKey(SubKey);
    const std::optional<TRegistryKeyTree> Tree = HiveStore().ReadTree(Path);
    if (!Tree)
        return;
    QString Text = QStringLiteral("REGEDIT4\r\n");
    AppendRegKey(Text, RegistryHiveName(Hive()), Path, *Tree);
    WriteTextFile(FileName, Text);
}
