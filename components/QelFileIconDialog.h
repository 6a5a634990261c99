// TQelFileIconDlg: the "Change Icon" dialog. The user names a file that holds icons (typed,
// or chosen with the browse button), picks one in the icon list and confirms with OK.
#pragma once

#include "QelLangType.h"

#include <QDialog>
#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class IQelWidgetPrompts;
class TQelFileIcon;
class TQelIconListBox;

class TQelFileIconDlg : public QDialog {
    Q_OBJECT

public:
    // Prompts shows the warnings and the file chooser; it must outlive the dialog.
    explicit TQelFileIconDlg(IQelWidgetPrompts& Prompts, QWidget* Parent = nullptr);
    ~TQelFileIconDlg() override;

    // The dialog's own choice: shown when the dialog opens, set when it closes with OK.
    TQelFileIcon* FileIcon() const { return FFileIcon.get(); }

    // Switches the texts of every icon dialog; they are applied when a dialog is shown.
    TLangType LangType() const { return FLangType; }
    void SetLangType(TLangType Value);

    // The texts of the current language.
    static QString CaptionText();
    static QString FileNotFoundText();
    static QString FileText();
    static QString NoIconText();
    static QString LookForLabelText();
    static QString SelectLabelText();
    static QString CancelText();
    // In the "description|patterns|..." form; see QtNameFilters.
    static QString FilterText();
    // A "description|patterns|..." filter as file-dialog name filters: patterns separated by
    // ";" become space-separated, and "*.*" matches every name.
    static QStringList QtNameFilters(const QString& Filter);

    // Confirms the choice when the named file exists and an icon is selected; otherwise
    // warns and stays open.
    void OkButtonClick();
    // Lets the user choose the icon file.
    void BrowseButtonClick();

    QLabel* Label1 = nullptr;
    QLineEdit* FileNameEdit = nullptr;
    QToolButton* BrowseButton = nullptr;
    QLabel* Label2 = nullptr;
    TQelIconListBox* IconList = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    IQelWidgetPrompts& FPrompts;
    std::unique_ptr<TQelFileIcon> FFileIcon;
    TLangType FLangType = ltEnglish;
};
