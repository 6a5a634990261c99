// TQelIconListBox: a multi-column list that shows every icon of a file, one item per icon,
// each drawn centred in a cell of the system icon size plus a margin.
#pragma once

#include <QIcon>
#include <QListWidget>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TQelIconFile;

// A named file that is there and is not a folder: what the icon controls can load from.
bool QelIconFileExists(const QString& FileName);

using TNotifyEvent = std::function<void(QObject* Sender)>;

class TQelIconListBox : public QListWidget {
    Q_OBJECT

public:
    explicit TQelIconListBox(QWidget* AOwner = nullptr);
    ~TQelIconListBox() override;

    // Setting a new name loads its icons (items "0" to "n-1", item 0 selected), then calls
    // OnFileChange.
    QString FileName() const { return FFileName; }
    void SetFileName(const QString& Value);

    // When true the list is enabled only while FileName names an existing file.
    bool AutoDisable() const { return FAutoDisable; }
    void SetAutoDisable(bool Value);

    // When true an item's image is extracted the first time it is drawn (or asked for);
    // switching it off reloads the file with every image extracted at once.
    bool EnableCaching() const { return FEnableCaching; }
    void SetEnableCaching(bool Value);

    // Icons in the loaded file; -1 when no file is loaded.
    qint32 NumberOfIcons() const { return FNumberOfIcons; }

    // Space around each icon: the item height and the column width are the system icon size
    // plus Margin.
    qint32 Margin() const { return FMargin; }
    void SetMargin(qint32 Value);

    TNotifyEvent OnFileChange() const { return FOnFileChange; }
    void SetOnFileChange(TNotifyEvent Value) { FOnFileChange = std::move(Value); }

    // The icon of item Index at the system icon size, extracted now when it is not held yet;
    // null when out of range or when the image cannot be read.
    QIcon Icon(int Index);
    // Whether item Index already holds its image (extracted, or found unreadable).
    bool HasIcon(int Index) const;

    int ItemHeight() const;
    int ColumnWidth() const;
    // The edge of the square an icon is drawn in.
    int SystemIconSize() const;

private:
    void LoadIcons();
    void UpdateEnabled();
    void UpdateLayout();

    QString FFileName;
    bool FAutoDisable = true;
    bool FEnableCaching = true;
    qint32 FNumberOfIcons = -1;
    qint32 FMargin = 5;
    TNotifyEvent FOnFileChange;
    // The loaded file's directory, kept for lazy extraction, and each item's image once read.
    std::unique_ptr<TQelIconFile> FIconFile;
    std::vector<std::optional<QIcon>> FImages;
};
