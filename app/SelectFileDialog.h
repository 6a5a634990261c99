// TForm3, "Select File": the small chooser offered when a hash file's data file is not found
// and several candidates exist, and by manifest verification. Created last at start-up, it
// resolves the command line (or the remembered last file) when it is created.
#pragma once

#include <QDialog>
#include <QStringList>

#include <optional>
#include <utility>

#include "WorkbenchUi.h"

class QListWidget;
class QPushButton;
class TForm1;

class TForm3 : public QDialog {
    Q_OBJECT
public:
    // Arguments: the program's command-line arguments without the program itself.
    TForm3(TForm1& MainForm, const QStringList& Arguments);
    ~TForm3() override;

    // Offers Names, sorted, with OK disabled until one is picked; the picked name, or nothing
    // when the dialog was cancelled or closed without a selection.
    std::optional<QString> Choose(const QStringList& Names);
    // The same for a checksum list's names, with "Check All" beside OK.
    TListChoice ChooseListEntry(const QStringList& Names);

    QListWidget* ListBox1 = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    // Shown only for a checksum list.
    QPushButton* CheckAllButton = nullptr;

    void ListBox1Click();
    void ListBox1DblClick();

private:
    void FormCreate(const QStringList& Arguments);
    // Shows the dialog over Names: its result code and the picked name, if any.
    std::pair<int, std::optional<QString>> Offer(const QStringList& Names, bool CheckAll);

    static constexpr int CheckAllResult = 2;

    TForm1& fMainForm;
};
