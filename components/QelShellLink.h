// TQelShellLink: a shell shortcut file (".lnk") as a component: description, target, working
// directory, arguments, show command, hot key and icon location, read and written through the
// format in QelShellLinkFile.h, with the special folders a shortcut may be placed in.
#pragma once

#include "QelLangType.h"
#include "QelShellLinkFile.h"

#include <QKeySequence>
#include <QObject>
#include <QString>

#include <memory>
#include <stdexcept>

class TQelFileIcon;

enum TShellFolder {
    sfNone,
    sfDesktop,
    sfFavorites,
    sfFonts,
    sfPersonal,
    sfPrograms,
    sfRecent,
    sfSendTo,
    sfStartMenu,
    sfStartup,
    sfTemplates
};

class TQelShellLink : public QObject {
    Q_OBJECT

public:
    explicit TQelShellLink(QObject* AOwner = nullptr);
    ~TQelShellLink() override;

    // Forced to the ".lnk" extension, and into ShellFolder when one is set.
    QString FileName() const { return FFileName; }
    void SetFileName(const QString& Value);

    // Switches the message language of every shortcut component.
    TLangType LangType() const { return FLangType; }
    void SetLangType(TLangType Value);

    QString Target() const { return FTarget; }
    void SetTarget(const QString& Value) { FTarget = Value; }

    QString WorkingDir() const { return FWorkingDir; }
    void SetWorkingDir(const QString& Value) { FWorkingDir = Value; }

    QString Description() const { return FDescription; }
    void SetDescription(const QString& Value) { FDescription = Value; }

    QString Arguments() const { return FArguments; }
    void SetArguments(const QString& Value) { FArguments = Value; }

    // The stored show command as a window state: 3 maximised, 7 minimised, anything else normal.
    // Setting stores 1, 7 or 3.
    Qt::WindowState WindowState() const;
    void SetWindowState(Qt::WindowState Value);

    // The stored shell hot key as a shortcut (empty when none or when the key has no
    // counterpart). Setting converts the first key of the sequence.
    QKeySequence HotKey() const { return ShellHotKeyToShortCut(FHotKey); }
    void SetHotKey(const QKeySequence& Value) { FHotKey = ShortCutToShellHotKey(Value); }

    // Owned; setting copies the icon file name and index of Value.
    TQelFileIcon* FileIcon() const { return FFileIcon.get(); }
    void SetFileIcon(const TQelFileIcon* Value);

    // Setting a folder other than sfNone moves the current FileName into it.
    TShellFolder ShellFolder() const { return FShellFolder; }
    void SetShellFolder(TShellFolder Value);

    // Loads every property above (except FileName, LangType and ShellFolder) from FileName.
    // Raises "Link not found." when no file is there and "Read error." when it cannot be read
    // or is not a well-formed shortcut; a failed Read changes no property.
    void Read();
    // Writes FileName from the properties, replacing it atomically; raises "Write error.".
    void Write();

    // The folder a special folder stands for: the user's XDG folders where they exist,
    // otherwise a folder of the same purpose under the data or configuration home.
    static QString ShellFolderPath(TShellFolder Folder);

    // Shell hot key (virtual key in the low byte; 1 Shift, 2 Ctrl, 4 Alt in the high byte)
    // to and from a shortcut; keys without a counterpart give an empty sequence or 0.
    static QKeySequence ShellHotKeyToShortCut(quint16 HotKey);
    static quint16 ShortCutToShellHotKey(const QKeySequence& ShortCut);

    // Files larger than this are not shortcuts; Read refuses them unread.
    static constexpr qint64 MaxFileSize = QelShellLinkMaxFileSize;

private:
    QString FFileName;
    TLangType FLangType = ltEnglish;
    QString FTarget;
    QString FWorkingDir;
    QString FDescription;
    QString FArguments;
    quint32 FWindowState = 0;
    quint16 FHotKey = 0;
    std::unique_ptr<TQelFileIcon> FFileIcon;
    TShellFolder FShellFolder = sfNone;
};
