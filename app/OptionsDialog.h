// TForm2, "Advanced Options": every user setting of the workbench. Created once at start-up and
// kept, hidden, until the program ends; its controls are the live settings that the workbench
// reads at the moment of use.
#pragma once

#include "WorkbenchSettings.h"

#include <QDialog>

#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TForm1;

class TForm2 : public QDialog, public IWorkbenchSettings {
    Q_OBJECT
public:
    explicit TForm2(TForm1& MainForm);
    ~TForm2() override;

    // Store to controls, controls to store, controls to the update checker.
    void LoadOptionsFromRegistry();
    void SaveOptionsToRegistry();
    void ActivateOptions();

    // One letter per item of the hash type list, in list order, then one per check box of the
    // newer types: "U" unchecked, "C" checked, "G" greyed.
    QString HashTypeCheckStates() const;

    // Shown, the dialog puts the focus on OK.
    void setVisible(bool Visible) override;

    // Controls.
    QTabWidget* PageControl1 = nullptr;
    QWidget* PreferencesTabSheet = nullptr;
    QWidget* HashTabSheet = nullptr;
    QWidget* UpdateTabSheet = nullptr;
    QCheckBox* RememberLastOpenedFileCheckBox = nullptr;
    QSpinBox* FileSizeWarningThresoldUpDown = nullptr;
    QLineEdit* FileSizeWarningThresoldEdit = nullptr;
    QListWidget* HashTypesCheckListBox = nullptr;
    QMenu* HashTypesPopupMenu = nullptr;
    QAction* HashTypesCheckAll = nullptr;
    QAction* HashTypesUncheckAll = nullptr;
    // The types added after the first twelve, one check box each, in catalogue order.
    QGroupBox* MoreHashTypesGroupBox = nullptr;
    std::vector<QCheckBox*> MoreHashTypeCheckBoxes;
    QGroupBox* HashCaseRadioGroup = nullptr;
    QButtonGroup* HashCaseButtons = nullptr;
    QCheckBox* IncludeFileNameInHashFileCheckBox = nullptr;
    QCheckBox* IgnoreBinaryModeInHashFileCheckBox = nullptr;
    QPushButton* HashDefaultButton = nullptr;
    QCheckBox* UseProxyServerCheckBox = nullptr;
    QLineEdit* ProxyAddressEdit = nullptr;
    QLineEdit* ProxyPortEdit = nullptr;
    QPushButton* UpdateIEButton = nullptr;
    QPushButton* UpdateDefaultButton = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    int HashCaseItemIndex() const;
    void SetHashCaseItemIndex(int Index);

    // Handlers.
    void HashTypesCheckListBoxClick();
    void HashTypesPopupMenuPopup();
    void HashTypesCheckAllClick();
    void HashTypesUncheckAllClick();
    void HashDefaultButtonClick();
    void UseProxyServerCheckBoxClick();
    void UpdateIEButtonClick();
    void UpdateDefaultButtonClick();

    // The live settings.
    std::optional<bool> HashTypeChecked(const QString& Name) const override;
    THashCase HashCase() const override { return HashCaseFromIndex(HashCaseItemIndex()); }
    int FileSizeWarningThreshold() const override;
    bool IncludeFileNameInHashFile() const override;
    bool IgnoreBinaryModeInHashFile() const override;
    bool RememberLastOpenedFile() const override;
    QString LastOpenedFile() const override;

private:
    void CreateControls();
    void FormCreate();
    void FormDestroy();

    TForm1& fMainForm;
};
