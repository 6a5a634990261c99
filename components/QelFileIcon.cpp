// An icon location and its image; the "Change Icon" dialog run on it.
#include "QelFileIcon.h"

#include "QelFileIconDialog.h"
#include "QelIconExtract.h"
#include "QelWidgetPrompts.h"

#include <QToolButton>

void TQelFileIcon::Assign(const TQelFileIcon& Source)
{
    FIconFileName = Source.FIconFileName;
    FIconIndex = Source.FIconIndex;
}

int TQelFileIcon::ShowDialogBox(IQelWidgetPrompts& Prompts, TLangType ALangType)
{
    TQelFileIconDlg Dialog(Prompts);
    Dialog.FileIcon()->Assign(*this);
    Dialog.SetLangType(ALangType);
    // A web address is no file to browse from.
    Dialog.BrowseButton->setEnabled(!FIconFileName.toLower().contains(QStringLiteral("http://")));
    const int Result = Prompts.RunModal(Dialog);
    if (Result != QDialog::Accepted) return 2;
    Assign(*Dialog.FileIcon());
    SetIcon(QelExtractIcon(FIconFileName, FIconIndex));
    return 1;
}
