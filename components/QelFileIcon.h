// TQelFileIcon: an icon location (file name and index) with the icon image loaded from it.
// Shortcut files own one for their icon location; ShowDialogBox lets the user change it.
#pragma once

#include "QelLangType.h"

#include <QIcon>
#include <QString>

class IQelWidgetPrompts;

class TQelFileIcon {
public:
    TQelFileIcon() = default;
    // Copying the image along would be surprising: only the location is assigned, on purpose.
    TQelFileIcon(const TQelFileIcon&) = delete;
    TQelFileIcon& operator=(const TQelFileIcon&) = delete;
    virtual ~TQelFileIcon() = default;

    // Copies IconFileName and IconIndex, not the image.
    void Assign(const TQelFileIcon& Source);

    // Opens the "Change Icon" dialog on this location, in ALangType, through Prompts. Returns 1
    // when the user confirmed (the chosen file and index are taken over and Icon is loaded from
    // them), 2 when the dialog was cancelled (nothing changes).
    int ShowDialogBox(IQelWidgetPrompts& Prompts, TLangType ALangType = ltEnglish);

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
