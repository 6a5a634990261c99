// The "Change Icon" dialog's layout, its texts in both languages and its checks before OK.
#include "QelFileIconDialog.h"

#include "QelFileIcon.h"
#include "QelIconCtls.h"
#include "QelWidgetPrompts.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One language's texts, kept as UTF-8 literals and turned into QString only when a static accessor
// asks for them. Filter holds "description|patterns" pairs joined by "|".
struct TIconDialogTexts {
    const char* Caption;
    const char* FileNotFound;
    const char* File;
    const char* NoIcon;
    const char* LookFor;
    const char* Select;
    const char* Cancel;
    const char* Filter;
};

const TIconDialogTexts EnglishTexts{
    "Change Icon",
    "Unable to find the file",
    "The file",
    "doesn't contain any icon.",
    "Look for icons in this file :",
    "Select an icon from the list below :",
    "Cancel",
    "Icon files (*.ico)|*.ico|Program files (*.exe)|*.exe|Library files (*.dll;*.icl)|*.dll;*.icl|All files (*.*)|*.*",
};

// Several of these texts hold non-ASCII letters, so the accessors must decode them with fromUtf8
// rather than as Latin-1.
const TIconDialogTexts FrenchTexts{
    "Changement d'Icône",
    "Impossible de trouver le fichier",
    "Le fichier",
    "ne contient pas d'icône.",
    "Chercher les icônes dans ce fichier :",
    "Selectionner une icône dans la liste ci-dessous :",
    "Annuler",
    "Fichiers icône (*.ico)|*.ico|Fichiers programme (*.exe)|*.exe|Fichiers librairie (*.dll;*.icl)|*.dll;*.icl|"
    "Tous fichiers (*.*)|*.*",
};

// One set of texts for all dialogs, switched by whichever dialog last set its language.
const TIconDialogTexts* CurrentTexts = &EnglishTexts;

} // namespace

// Each accessor reads CurrentTexts when it is called. A text fetched before a later SetLangType
// stays in the old language.
QString TQelFileIconDlg::CaptionText()
{
    return QString::fromUtf8(CurrentTexts->Caption);
}
QString TQelFileIconDlg::FileNotFoundText()
{
    return QString::fromUtf8(CurrentTexts->FileNotFound);
}
QString TQelFileIconDlg::FileText()
{
    return QString::fromUtf8(CurrentTexts->File);
}
QString TQelFileIconDlg::NoIconText()
{
    return QString::fromUtf8(CurrentTexts->NoIcon);
}
QString TQelFileIconDlg::LookForLabelText()
{
    return QString::fromUtf8(CurrentTexts->LookFor);
}
QString TQelFileIconDlg::SelectLabelText()
{
    return QString::fromUtf8(CurrentTexts->Select);
}
QString TQelFileIconDlg::CancelText()
{
    return QString::fromUtf8(CurrentTexts->Cancel);
}
QString TQelFileIconDlg::FilterText()
{
    return QString::fromUtf8(CurrentTexts->Filter);
}

// Example: "Icon files (*.ico)|*.ico|All files (*.*)|*.*" becomes "Icon files (*.ico)" and "All
// files (*)". The old "(…)" is cut from each description and rebuilt from its patterns, joined by
// spaces.
QStringList TQelFileIconDlg::QtNameFilters(const QString& Filter)
{
    QStringList Result;
    const QStringList Parts = Filter.split(QLatin1Char('|'));
    // Parts are taken two at a time, so a trailing description with no pattern part after it is
    // dropped.
    for (qsizetype I = 0; I + 1 < Parts.size(); I += 2) {
        QStringList Patterns = Parts[I + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& Pattern : Patterns)
            if (Pattern == QLatin1String("*.*")) Pattern = QStringLiteral("*");
        QString Description = Parts[I];
        // The file dialog reads the patterns from the parentheses at the end of the text.
        const qsizetype Open = Description.lastIndexOf(QLatin1Char('('));
        // The text is cut only when it ends with a parenthesised group. "Icons (old) set" keeps
        // its "(old)" and gets the patterns appended.
        if (Open >= 0 && Description.endsWith(QLatin1Char(')'))) Description.truncate(Open);
        Result << Description.trimmed() + QStringLiteral(" (") + Patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return Result;
}

// All widgets are children of the dialog, and Qt deletes them with it. FFileIcon is the dialog's
// own copy, separate from the caller's icon.
TQelFileIconDlg::TQelFileIconDlg(IQelWidgetPrompts& Prompts, QWidget* Parent)
    : QDialog(Parent)
    , FPrompts(Prompts)
    , FFileIcon(std::make_unique<TQelFileIcon>())
{
    Label1 = new QLabel(this);
    FileNameEdit = new QLineEdit(this);
    BrowseButton = new QToolButton(this);
    BrowseButton->setText(QStringLiteral("..."));
    Label2 = new QLabel(this);
    IconList = new TQelIconListBox(this);
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(this);
    Label1->setBuddy(FileNameEdit);
    Label2->setBuddy(IconList);

    auto* FileRow = new QHBoxLayout;
    FileRow->addWidget(FileNameEdit, 1);
    FileRow->addWidget(BrowseButton);
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    Buttons->addWidget(OkButton);
    Buttons->addWidget(CancelButton);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(Label1);
    Layout->addLayout(FileRow);
    Layout->addWidget(Label2);
    Layout->addWidget(IconList, 1);
    Layout->addLayout(Buttons);
    resize(400, 300);

    // Each edit of the name, typed or set in code, makes the list load the icons of that name.
    connect(FileNameEdit, &QLineEdit::textChanged, this, [this](const QString& Text) { IconList->SetFileName(Text); });
    connect(BrowseButton, &QToolButton::clicked, this, &TQelFileIconDlg::BrowseButtonClick);
    // A double-click goes through the same checks as OK, so it cannot close the dialog on a
    // missing file.
    connect(IconList, &QListWidget::itemDoubleClicked, this, &TQelFileIconDlg::OkButtonClick);
    connect(OkButton, &QPushButton::clicked, this, &TQelFileIconDlg::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

TQelFileIconDlg::~TQelFileIconDlg() = default;

void TQelFileIconDlg::SetLangType(TLangType Value)
{
    FLangType = Value;
    // CurrentTexts is shared, so this switches the texts of every icon dialog, not only this one.
    CurrentTexts = Value == ltFrench ? &FrenchTexts : &EnglishTexts;
}

// The texts are applied on every show, so a language set after construction still takes effect the
// next time the dialog opens.
void TQelFileIconDlg::showEvent(QShowEvent* Event)
{
    // setText signals only a change; the list is told the name either way.
    FileNameEdit->setText(FFileIcon->IconFileName());
    // setText emits textChanged only when the text differs, so the list would keep a stale name if
    // the edit already held it.
    IconList->SetFileName(FileNameEdit->text());
    // An index the file does not have leaves the first icon selected rather than none.
    if (FFileIcon->IconIndex() >= 0 && FFileIcon->IconIndex() < IconList->count())
        IconList->setCurrentRow(FFileIcon->IconIndex());
    setWindowTitle(CaptionText());
    Label1->setText(LookForLabelText());
    Label2->setText(SelectLabelText());
    CancelButton->setText(CancelText());
    QDialog::showEvent(Event);
}

void TQelFileIconDlg::OkButtonClick()
{
    const QString Shown = FileNameEdit->text();
    // Existence is checked on the name the list loaded. The warning quotes the text shown in the
    // edit.
    if (!QelIconFileExists(IconList->FileName())) {
        FPrompts.WarnOver(this, FileNotFoundText() + QStringLiteral(" \"") + Shown + QStringLiteral("\"."));
        return;
    }
    // With no row selected, the user is told the file holds no icon.
    if (IconList->currentRow() < 0) {
        FPrompts.WarnOver(this, FileText() + QStringLiteral(" \"") + Shown + QStringLiteral("\" ") + NoIconText());
        return;
    }
    // The edit's text is stored as the file name, and the selected row becomes the icon index.
    FFileIcon->SetIconFileName(Shown);
    FFileIcon->SetIconIndex(IconList->currentRow());
    accept();
}

void TQelFileIconDlg::BrowseButtonClick()
{
    const QString Current = FileNameEdit->text();
    // With an empty name the chooser opens at the filesystem root. Otherwise it opens in the
    // folder of the current name, with that file preselected.
    QString Directory = QDir::rootPath();
    QString Name;
    if (!Current.isEmpty()) {
        const QFileInfo Info(Current);
        Directory = Info.path();
        Name = Info.fileName();
    }
    const QString Chosen = FPrompts.ChooseFileToOpen(this, Directory, Name, QtNameFilters(FilterText()));
    // An empty result means the chooser was cancelled, and name and selection stay as they were.
    if (Chosen.isEmpty()) return;
    IconList->setCurrentRow(0);
    FileNameEdit->setText(Chosen);
}
