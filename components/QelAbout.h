// TQelAboutBox: the modal About box that TQelAboutDialog fills and shows; on creation it fills
// the operating-system line, the physical memory and the program icon's hint itself.
#pragma once

#include "QelAboutDialog.h"

#include <QColor>
#include <QDialog>
#include <QPalette>

class QFrame;
class QLabel;
class QPushButton;

class TQelAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TQelAboutBox(const TQelAboutServices& Services, QWidget* Parent = nullptr);

    // "Debian GNU/Linux 12 (bookworm) 64-bit (Build 6.1.0-18-amd64)": the product name (or
    // "Linux"), the word size, then the kernel version in the place of the build number.
    static QString OSInfoText(const QString& ProductName, const QString& KernelVersion, bool Is64Bit);
    // Kilobytes of TotalBytes grouped by thousands with the user's separator, a blank and the unit.
    static QString MemoryText(quint64 TotalBytes, const QString& Unit);
    // The program's readme: ModulePath with its extension changed to ".txt"; when that is missing,
    // an installed one, "../share/doc/<program name>/README.txt" from the program's folder.
    static QString ReadmePath();
    // The links' colour: navy, or a light blue where the box's background is dark and navy
    // would not be read.
    static QColor LinkColour(const QPalette& Palette);

    QLabel* ProgramIconImage;
    QLabel* ToolLogoImage;
    QLabel* ApplicationLabel;
    QLabel* VersionLabel;
    QLabel* CopyrightLabel;
    QLabel* TextLabel;
    QLabel* AuthorLabel;
    QLabel* EmailLabel;
    QLabel* URLLabel;
    QFrame* Bevel;
    QLabel* PhysicalMemoryLabel;
    QLabel* PhysMem;
    QLabel* OSInfoLabel;
    QLabel* WindowsLogoImage;
    QPushButton* OKButton;

    void URLLabelClick();
    void EmailLabelClick();
    void ProgramIconImageDblClick();
    void ToolLogoImageDblClick();
    void WindowsLogoImageDblClick();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void FormCreate();

    TQelAboutServices FServices;
};
