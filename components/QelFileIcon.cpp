#include "QelFileIcon.h"

#include "QelFileIconDialog.h"
#include "QelIconExtract.h"

#include <QToolButton>

void TQelFileIcon::Assign(const TQelFileIcon& Source)
{
    FIconFileName = Source.FIconFileName;
    FIconIndex = Source.FIconIndex;
}

int TQelFileIcon::ShowDialogBox(TLangType ALangType)
{
    TQelFileIconDlg Dialog;
    Dialog.FileIcon()->Assign(*this);
    Dialog.SetLangType(ALangType);
    // A web address is no file to browse from.
    Dialog.BrowseButton->setEnabled(!FIconFileName.toLower().contains(QStringLiteral("http://")));
    const int Result = ExecDialog ? ExecDialog(Dialog) : Dialog.exec();
    if (Result != QDialog::Accepted)
        return 2;
    Assign(*Dialog.FileIcon());
    SetIcon(QelExtractIcon(FIconFileName, FIconIndex));
    return 1;
}
