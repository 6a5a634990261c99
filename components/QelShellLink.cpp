// The shortcut component: its properties loaded from and saved to a shortcut file, and the special folders.
#include "QelShellLink.h"

#include "QelFileIcon.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

// Each new instance calls QelSetShellLinkLangType with English, while FLangType keeps its own
// default; SetLangType is the way to change both together.
TQelShellLink::TQelShellLink(QObject* AOwner)
    : QObject(AOwner)
    , FFileIcon(std::make_unique<TQelFileIcon>())
{
    QelSetShellLinkLangType(ltEnglish);
}

TQelShellLink::~TQelShellLink() = default;

void TQelShellLink::SetLangType(TLangType Value)
{
    FLangType = Value;
    QelSetShellLinkLangType(Value);
}

// Only two stored show commands have a Qt counterpart: maximized and minimized-without-activation.
// Every other code, normal included, reads as Qt::WindowNoState, so reading a link and writing it
// back through SetWindowState turns any other show command into the normal one.
Qt::WindowState TQelShellLink::WindowState() const
{
    switch (FWindowState) {
    case QelShowMaximized:
        return Qt::WindowMaximized;
    case QelShowMinNoActive:
        return Qt::WindowMinimized;
    default:
        return Qt::WindowNoState;
    }
}

// Qt states other than minimized and maximized, such as full screen or active, are stored as the
// normal show command.
void TQelShellLink::SetWindowState(Qt::WindowState Value)
{
    switch (Value) {
    case Qt::WindowMinimized:
        FWindowState = QelShowMinNoActive;
        break;
    case Qt::WindowMaximized:
        FWindowState = QelShowMaximized;
        break;
    default:
        FWindowState = QelShowNormal;
        break;
    }
}

// The given icon's contents are copied into the owned icon, and ownership stays with the caller. A
// null pointer, or the component's own icon, leaves it unchanged, so assigning the icon to itself
// copies nothing.
void TQelShellLink::SetFileIcon(const TQelFileIcon* Value)
{
    if (Value && Value != FFileIcon.get()) FFileIcon->Assign(*Value);
}

namespace {

// The value's file name placed in Folder; an unknown folder leaves the value where it is.
QString MoveIntoFolder(const QString& Value, const QString& Folder)
{
    // An empty Folder means ShellFolderPath could not resolve the folder. The name is whatever
    // follows the last '/', or the whole value when there is none; for example, "/a/b/x.lnk" with
    // "/home/u/Desktop" gives "/home/u/Desktop/x.lnk".
    if (Value.isEmpty() || Folder.isEmpty()) return Value;
    const QString Name = Value.mid(Value.lastIndexOf(u'/') + 1);
    return Folder + (Folder.endsWith(u'/') ? QString() : QStringLiteral("/")) + Name;
}

QString ForceLinkExtension(const QString& Value)
{
    // A dot before NameStart sits in a directory part, or is absent (-1), so the name has no
    // extension: "/a.b/c" becomes "/a.b/c.lnk". ".LNK" in any case is kept, and any other
    // extension is replaced: "x.txt" becomes "x.lnk", and ".profile" becomes ".lnk".
    const qsizetype NameStart = Value.lastIndexOf(u'/') + 1;
    const qsizetype Dot = Value.lastIndexOf(u'.');
    if (Dot < NameStart) return Value + QStringLiteral(".lnk");
    if (Value.mid(Dot).toLower() == QStringLiteral(".lnk")) return Value;
    return Value.left(Dot) + QStringLiteral(".lnk");
}

} // namespace

void TQelShellLink::SetFileName(const QString& Value)
{
    // The raw value is compared with the stored, already adjusted name, so setting the same raw
    // text again still runs both adjustments. Folder placement comes before the extension, and an
    // empty name stays empty.
    if (Value == FFileName) return;
    QString Name = Value;
    if (FShellFolder != sfNone) Name = MoveIntoFolder(Name, ShellFolderPath(FShellFolder));
    if (!Name.isEmpty()) Name = ForceLinkExtension(Name);
    FFileName = Name;
}

void TQelShellLink::SetShellFolder(TShellFolder Value)
{
    // Choosing a folder moves the current file name into it. Returning to sfNone leaves the name
    // in the folder it was last moved to.
    if (Value == FShellFolder) return;
    FShellFolder = Value;
    if (Value != sfNone) FFileName = MoveIntoFolder(FFileName, ShellFolderPath(Value));
}

namespace {

// A folder named in the XDG user-dirs file ("$HOME/..." or absolute), else Fallback below home.
QString XdgUserDir(const QByteArray& Key, const QString& Fallback)
{
    // Only the first 64 KiB are read. A line such as XDG_TEMPLATES_DIR="$HOME/Templates" matches;
    // the slice skips the key, '=' and the opening quote, and its length also drops the closing
    // quote. Lines that are commented out, unquoted, or still relative after the $HOME expansion
    // are skipped.
    QFile Dirs(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/user-dirs.dirs"));
    if (Dirs.open(QIODevice::ReadOnly)) {
        const QByteArray Content = Dirs.read(64 * 1024);
        for (QByteArray Line : Content.split('\n')) {
            Line = Line.trimmed();
            if (!Line.startsWith(Key + "=\"") || !Line.endsWith('"')) continue;
            QString Path = QString::fromUtf8(Line.mid(Key.size() + 2, Line.size() - Key.size() - 3));
            if (Path.startsWith(QStringLiteral("$HOME"))) Path = QDir::homePath() + Path.mid(5);
            if (Path.startsWith(u'/')) return QDir::cleanPath(Path);
        }
    }
    return QDir::homePath() + u'/' + Fallback;
}

} // namespace

// Returns empty for sfNone and whenever Qt has no writable location for the base, which Under
// passes on. An empty path makes SetFileName and SetShellFolder leave the file name where it is.
// sfPrograms and sfStartMenu share the applications location.
QString TQelShellLink::ShellFolderPath(TShellFolder Folder)
{
    const auto Location = [](QStandardPaths::StandardLocation Type) { return QStandardPaths::writableLocation(Type); };
    const auto Under = [&](QStandardPaths::StandardLocation Type, const QString& Name) {
        const QString Base = Location(Type);
        return Base.isEmpty() ? QString() : Base + u'/' + Name;
    };
    switch (Folder) {
    case sfNone:
        return {};
    case sfDesktop:
        return Location(QStandardPaths::DesktopLocation);
    case sfFavorites:
        return Under(QStandardPaths::GenericDataLocation, QStringLiteral("Favorites"));
    case sfFonts:
        return Location(QStandardPaths::FontsLocation);
    case sfPersonal:
        return Location(QStandardPaths::DocumentsLocation);
    case sfPrograms:
    case sfStartMenu:
        return Location(QStandardPaths::ApplicationsLocation);
    case sfRecent:
        return Under(QStandardPaths::GenericDataLocation, QStringLiteral("RecentDocuments"));
    case sfSendTo:
        return Under(QStandardPaths::GenericDataLocation, QStringLiteral("SendTo"));
    case sfStartup:
        return Under(QStandardPaths::GenericConfigLocation, QStringLiteral("autostart"));
    case sfTemplates:
        return XdgUserDir("XDG_TEMPLATES_DIR", QStringLiteral("Templates"));
    }
    return {};
}

namespace {

// Keypad marks the numeric-keypad twin of a key that also exists on the main keyboard, such as
// Minus at 0x6D versus 0xBD.
struct TKeyPair {
    quint8 VirtualKey;
    Qt::Key Key;
    bool Keypad;
};

// Virtual keys whose Qt key is not simply the same code (letters and digits are).
constexpr TKeyPair KeyPairs[] = {
    {0x08, Qt::Key_Backspace, false},  {0x09, Qt::Key_Tab, false},          {0x0C, Qt::Key_Clear, false},
    {0x0D, Qt::Key_Return, false},     {0x13, Qt::Key_Pause, false},        {0x14, Qt::Key_CapsLock, false},
    {0x1B, Qt::Key_Escape, false},     {0x20, Qt::Key_Space, false},        {0x21, Qt::Key_PageUp, false},
    {0x22, Qt::Key_PageDown, false},   {0x23, Qt::Key_End, false},          {0x24, Qt::Key_Home, false},
    {0x25, Qt::Key_Left, false},       {0x26, Qt::Key_Up, false},           {0x27, Qt::Key_Right, false},
    {0x28, Qt::Key_Down, false},       {0x29, Qt::Key_Select, false},       {0x2B, Qt::Key_Execute, false},
    {0x2C, Qt::Key_Print, false},      {0x2D, Qt::Key_Insert, false},       {0x2E, Qt::Key_Delete, false},
    {0x2F, Qt::Key_Help, false},       {0x5D, Qt::Key_Menu, false},         {0x5F, Qt::Key_Sleep, false},
    {0x6A, Qt::Key_Asterisk, true},    {0x6B, Qt::Key_Plus, true},          {0x6D, Qt::Key_Minus, true},
    {0x6E, Qt::Key_Period, true},      {0x6F, Qt::Key_Slash, true},         {0x90, Qt::Key_NumLock, false},
    {0x91, Qt::Key_ScrollLock, false}, {0xBA, Qt::Key_Semicolon, false},    {0xBB, Qt::Key_Equal, false},
    {0xBC, Qt::Key_Comma, false},      {0xBD, Qt::Key_Minus, false},        {0xBE, Qt::Key_Period, false},
    {0xBF, Qt::Key_Slash, false},      {0xC0, Qt::Key_QuoteLeft, false},    {0xDB, Qt::Key_BracketLeft, false},
    {0xDC, Qt::Key_Backslash, false},  {0xDD, Qt::Key_BracketRight, false}, {0xDE, Qt::Key_Apostrophe, false},
};

// These flags occupy the high byte of a hot key; any other bits there are ignored on reading and
// never produced on writing.
constexpr quint16 HotKeyShift = 0x01;
constexpr quint16 HotKeyControl = 0x02;
constexpr quint16 HotKeyAlt = 0x04;

} // namespace

// The low byte is the virtual key and the high byte holds the flags. For example, 0x0341 has flags
// 0x03 (Shift and Control) and key 0x41, which is 'A', giving Ctrl+Shift+A. Keypad digits
// 0x60–0x69 become digits with KeypadModifier, and 0x70–0x87 become F1–F24. A virtual key that
// maps to nothing yields an empty sequence, whatever its flags.
QKeySequence TQelShellLink::ShellHotKeyToShortCut(quint16 HotKey)
{
    const quint8 VirtualKey = HotKey & 0xFF;
    const quint8 Flags = HotKey >> 8;
    std::optional<Qt::Key> Key;
    Qt::KeyboardModifiers Modifiers;
    if ((VirtualKey >= '0' && VirtualKey <= '9') || (VirtualKey >= 'A' && VirtualKey <= 'Z'))
        Key = Qt::Key(VirtualKey);
    else if (VirtualKey >= 0x60 && VirtualKey <= 0x69) {
        Key = Qt::Key(Qt::Key_0 + (VirtualKey - 0x60));
        Modifiers |= Qt::KeypadModifier;
    } else if (VirtualKey >= 0x70 && VirtualKey <= 0x87)
        Key = Qt::Key(Qt::Key_F1 + (VirtualKey - 0x70));
    else
        for (const TKeyPair& Pair : KeyPairs)
            if (Pair.VirtualKey == VirtualKey) {
                Key = Pair.Key;
                if (Pair.Keypad) Modifiers |= Qt::KeypadModifier;
                break;
            }
    if (!Key) return {};
    if (Flags & HotKeyShift) Modifiers |= Qt::ShiftModifier;
    if (Flags & HotKeyControl) Modifiers |= Qt::ControlModifier;
    if (Flags & HotKeyAlt) Modifiers |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(Modifiers, *Key));
}

// Only the first combination of the sequence is used, and Meta is dropped. For example, Ctrl+F2
// gives 0x71 with flag 0x02, which is 0x0271. Enter is stored as 0x0D, the same as Return, so it
// reads back as Return. A key with no mapping gives 0 even when modifiers are present.
quint16 TQelShellLink::ShortCutToShellHotKey(const QKeySequence& ShortCut)
{
    if (ShortCut.isEmpty()) return 0;
    const QKeyCombination Combination = ShortCut[0];
    const int Key = Combination.key();
    const Qt::KeyboardModifiers Modifiers = Combination.keyboardModifiers();
    const bool Keypad = Modifiers & Qt::KeypadModifier;
    quint16 VirtualKey = 0;
    if (Key >= Qt::Key_0 && Key <= Qt::Key_9)
        VirtualKey = Keypad ? quint16(0x60 + (Key - Qt::Key_0)) : quint16(Key);
    else if (Key >= Qt::Key_A && Key <= Qt::Key_Z)
        VirtualKey = quint16(Key);
    else if (Key >= Qt::Key_F1 && Key <= Qt::Key_F24)
        VirtualKey = quint16(0x70 + (Key - Qt::Key_F1));
    else if (Key == Qt::Key_Enter)
        VirtualKey = 0x0D;
    else {
        // Keypad keys first when the keypad flag is set; the main-keyboard key otherwise,
        // and the keypad key when the main keyboard has none ("*", "+").
        for (const bool WantKeypad : {Keypad, !Keypad})
            for (const TKeyPair& Pair : KeyPairs)
                if (!VirtualKey && Pair.Key == Key && Pair.Keypad == WantKeypad) VirtualKey = Pair.VirtualKey;
    }
    if (!VirtualKey) return 0;
    quint16 Flags = 0;
    if (Modifiers & Qt::ShiftModifier) Flags |= HotKeyShift;
    if (Modifiers & Qt::ControlModifier) Flags |= HotKeyControl;
    if (Modifiers & Qt::AltModifier) Flags |= HotKeyAlt;
    return quint16(Flags << 8 | VirtualKey);
}

// Every property is replaced from the file at FFileName, and the show command is taken as stored,
// without mapping. The icon's file name and index go into the owned icon.
void TQelShellLink::Read()
{
    const TQelShellLinkData Link = QelReadShellLink(FFileName);
    FTarget = Link.Target;
    FDescription = Link.Description;
    FWorkingDir = Link.WorkingDir;
    FArguments = Link.Arguments;
    FWindowState = Link.ShowCommand;
    FHotKey = Link.HotKey;
    FFileIcon->SetIconFileName(Link.IconFileName);
    FFileIcon->SetIconIndex(Link.IconIndex);
}

// Writes to FFileName, which SetFileName has already placed in the chosen folder and given the
// .lnk extension. The icon fields come from the owned icon, not from any icon assigned later.
void TQelShellLink::Write()
{
    TQelShellLinkData Link;
    Link.Target = FTarget;
    Link.Description = FDescription;
    Link.WorkingDir = FWorkingDir;
    Link.Arguments = FArguments;
    Link.ShowCommand = FWindowState;
    Link.HotKey = FHotKey;
    Link.IconFileName = FFileIcon->IconFileName();
    Link.IconIndex = FFileIcon->IconIndex();
    QelWriteShellLink(FFileName, Link);
}
