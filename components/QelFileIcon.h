// TQelFileIcon: an icon location (file name and index) with the icon image loaded from it.
// Shortcut files own one for their icon location.
#pragma once

#include <QIcon>
#include <QString>

class TQelFileIcon
{
public:
    TQelFileIcon() = default;
    // Copying the image along would be surprising: only the location is assigned, on purpose.
    TQelFileIcon(const TQelFileIcon&) = delete;
    TQelFileIcon& operator=(const TQelFileIcon&) = delete;
    virtual ~TQelFileIcon() = default;

    // Copies IconFileName and IconIndex, not the image.
    void Assign(const TQelFileIcon& Source);

    const QIcon& Icon() const { return FIcon; }
    void SetIcon(const QIcon& Value) { FIcon = Value; }

    QString IconFileName() const { return FIconFileName; }
    void SetIconFileName(const QString& Value) { FIconFileName = Value; }

    qint32 IconIndex() const { return FIconIndex; }
    void SetIconIndex(qint32 Value) { FIconIndex = Value; }

private:
    QIcon FIcon;
    QString FIconFileName;
    qint32 FIconIndex = 0;
};
