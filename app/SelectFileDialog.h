// TForm3, "Select File": the small chooser offered when a hash file's data file is not found
// and several candidates exist, and by manifest verification. Created last at start-up, it
// resolves the command line (or the remembered last file) when it is created.
#pragma once

#include <QDialog>
#include <QStringList>

#include <optional>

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

    QListWidget* ListBox1 = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    void ListBox1Click();
    void ListBox1DblClick();

private:
    void FormCreate(const QStringList& Arguments);

    TForm1& fMainForm;
};
