// Icon extraction: the number of icons in a file and the icon image at an index.
//
// Two kinds of file hold icons:
// - an icon file (ICONDIR): one icon, made of every image of its directory, so the picker
//   shows the file once and the icon is drawn from the image that best fits the size asked;
// - a PE program or library (.exe, .dll, .icl): one icon per icon-group resource, in the order
//   of the resource directory, each made of the icon resources its group names;
// - a 16-bit NE program or library (most .icl icon libraries): the same from its resource table.
// The kind is told by the content, not by the extension. Anything else holds no icon.
//
// Every count, offset and size read from the file is checked against the file's length and
// against fixed caps before it is used, so a damaged or hostile file yields fewer icons (or
// none), never a read outside the file or an allocation it dictates. An icon is counted only
// when at least one of its images has a well-formed header whose sizes fit in the data.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class TQelIconFile {
public:
    // Caps that keep a hostile file from dictating work or memory.
    static constexpr int MaxIcons = 8192;        // icons listed per file
    static constexpr int MaxImagesPerIcon = 256; // directory entries read per icon
    // An icon image is at most 256 pixels a side (its directory entry cannot say more), so a
    // stored image past 1 MiB is no icon image.
    static constexpr int MaxImageSide = 256;
    static constexpr qint64 MaxImageBytes = 1 << 20;
    // Bytes read and decoded per icon: far above a full set of sizes up to 256x256.
    static constexpr qint64 MaxIconBytes = 16 << 20;

    // Reads the file's directory; the images are read when asked for.
    explicit TQelIconFile(const QString& FileName);
    // The same over bytes in memory.
    explicit TQelIconFile(const QByteArray& Data);
    ~TQelIconFile();
    TQelIconFile(const TQelIconFile&) = delete;
    TQelIconFile& operator=(const TQelIconFile&) = delete;

    int Count() const { return int(FIcons.size()); }
    // The images of the icon at Index, largest first, one per size: the one with the most
    // colours that decodes. Empty when Index is out of range or the file changed under us.
    QList<QImage> Images(int Index) const;
    // The icon at Index holding all of Images(Index); a null icon when there is none.
    QIcon Icon(int Index) const;

    // Decodes one stored icon image: a device-independent bitmap with its AND mask (1, 4, 8,
    // 16, 24 or 32 bits a pixel, uncompressed) or a PNG image. A null image when malformed.
    static QImage DecodeImage(const QByteArray& Data);

    class TSource;
    struct TSpan {
        qint64 Offset = 0;
        qint64 Size = 0;
    };

private:
    // Where an icon's images are: an icon file lists them directly; a PE or NE file names a
    // group directory whose entries refer to icon resources by identifier.
    struct TIconEntry {
        std::vector<TSpan> Images;
        TSpan Group;
    };

    void LoadDirectory();
    bool LoadIconFile();
    bool LoadPeFile();
    bool LoadNeFile();
    void SortIconResources();
    // Adds the icon of a group directory when one of its images is usable; false once the
    // file has as many icons as are listed.
    bool AddGroup(const TSpan& Group);
    std::vector<TSpan> ImageSpans(const TIconEntry& Entry) const;

    std::unique_ptr<TSource> FSource;
    std::vector<TIconEntry> FIcons;
    bool FByResource = false;
    // Icon resource identifier -> its data, for group entries to refer to.
    std::vector<std::pair<quint16, TSpan>> FIconResources;
};

// The two operations the picker relies on.
int QelIconCount(const QString& FileName);
QIcon QelExtractIcon(const QString& FileName, int Index);
