// The About box's layout, its system line and its links to the web page, the mail address and the readme.
#include "QelAbout.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QSysInfo>

namespace {

const QString ToolWebPage = QStringLiteral("https://www.qt.io/");
const QString SystemWebPage = QStringLiteral("https://www.kernel.org/");

// Loads the tool logo from a Qt resource path; when that pixmap is null it paints a 40 by 40
// filled square with the text "Qt" instead, so the label never shows an empty picture.
QPixmap ToolLogoPicture()
{
    QPixmap Logo(QStringLiteral(":/qt-project.org/qmessagebox/images/qtlogo-64.png"));
    if (!Logo.isNull()) return Logo;
    Logo = QPixmap(40, 40);
    Logo.fill(QColor(0x41, 0xCD, 0x52));
    QPainter Painter(&Logo);
    Painter.setPen(Qt::white);
    Painter.drawText(Logo.rect(), Qt::AlignCenter, QStringLiteral("Qt"));
    return Logo;
}

// Takes the desktop theme's "computer" icon at 40 by 40; when the theme has none it paints a small
// picture on a transparent background, so the hidden-by-default system logo still has an image if
// Execute shows it.
QPixmap SystemLogoPicture()
{
    const QIcon Icon = QIcon::fromTheme(QStringLiteral("computer"));
    if (!Icon.isNull()) return Icon.pixmap(40, 40);
    QPixmap Picture(40, 40);
    Picture.fill(Qt::transparent);
    QPainter Painter(&Picture);
    Painter.setPen(Qt::darkGray);
    Painter.setBrush(QColor(0x30, 0x60, 0xA0));
    Painter.drawRect(4, 6, 31, 21);
    Painter.drawRect(14, 30, 11, 4);
    return Picture;
}

} // namespace

TQelAboutBox::TQelAboutBox(const TQelAboutServices& Services, QWidget* Parent)
    : QDialog(Parent)
    , FServices(Services)
{
    setWindowTitle(QStringLiteral("About"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    ProgramIconImage = new QLabel(this);
    ProgramIconImage->setObjectName(QStringLiteral("ProgramIconImage"));
    ProgramIconImage->setFixedSize(40, 40);
    ProgramIconImage->setAlignment(Qt::AlignCenter);
    ProgramIconImage->setScaledContents(true);

    ToolLogoImage = new QLabel(this);
    ToolLogoImage->setObjectName(QStringLiteral("ToolLogoImage"));
    ToolLogoImage->setPixmap(ToolLogoPicture());
    ToolLogoImage->setToolTip(QStringLiteral("Built with Qt"));

    // Every text label is plain text, so strings the host supplies (author, mail, URL, free text)
    // are never read as rich text or HTML.
    const auto MakeLabel = [this](const char* Name) {
        auto* Label = new QLabel(this);
        Label->setObjectName(QLatin1String(Name));
        Label->setTextFormat(Qt::PlainText);
        return Label;
    };
    ApplicationLabel = MakeLabel("ApplicationLabel");
    VersionLabel = MakeLabel("VersionLabel");
    CopyrightLabel = MakeLabel("CopyrightLabel");
    TextLabel = MakeLabel("TextLabel");
    AuthorLabel = MakeLabel("AuthorLabel");
    EmailLabel = MakeLabel("EmailLabel");
    URLLabel = MakeLabel("URLLabel");
    // QLabel has no click signal, so the two link labels only look like links here; the clicks
    // themselves arrive through eventFilter. Execute sets their font and colour again after it
    // changes the box's font.
    for (QLabel* Link : {EmailLabel, URLLabel}) {
        Link->setCursor(Qt::PointingHandCursor);
        QPalette Palette = Link->palette();
        Palette.setColor(QPalette::WindowText, LinkColour(Palette));
        Link->setPalette(Palette);
        QFont Font = Link->font();
        Font.setUnderline(true);
        Link->setFont(Font);
    }

    Bevel = new QFrame(this);
    Bevel->setObjectName(QStringLiteral("Bevel"));
    Bevel->setFrameShape(QFrame::HLine);
    Bevel->setFrameShadow(QFrame::Sunken);

    PhysicalMemoryLabel = MakeLabel("PhysicalMemoryLabel");
    PhysMem = MakeLabel("PhysMem");
    PhysMem->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    OSInfoLabel = MakeLabel("OSInfoLabel");

    WindowsLogoImage = new QLabel(this);
    WindowsLogoImage->setObjectName(QStringLiteral("WindowsLogoImage"));
    WindowsLogoImage->setFixedSize(40, 40);
    WindowsLogoImage->setPixmap(SystemLogoPicture());
    WindowsLogoImage->setToolTip(QStringLiteral("Designed for Linux"));
    // Hidden until Execute makes it visible with opShowWindowsLogo.
    WindowsLogoImage->hide();

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    // Clicking OK accepts the dialog, which is what makes Execute return true.
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* Lines = new QVBoxLayout;
    for (QLabel* Label : {ApplicationLabel, VersionLabel, CopyrightLabel, TextLabel, AuthorLabel, EmailLabel, URLLabel})
        Lines->addWidget(Label);
    auto* Top = new QHBoxLayout;
    Top->addWidget(ProgramIconImage, 0, Qt::AlignTop);
    Top->addLayout(Lines, 1);
    Top->addWidget(ToolLogoImage, 0, Qt::AlignTop | Qt::AlignRight);
    auto* Memory = new QHBoxLayout;
    Memory->addWidget(PhysicalMemoryLabel);
    Memory->addStretch();
    Memory->addWidget(PhysMem);
    auto* Bottom = new QHBoxLayout;
    Bottom->addWidget(WindowsLogoImage, 0, Qt::AlignBottom | Qt::AlignLeft);
    Bottom->addStretch();
    Bottom->addWidget(OKButton, 0, Qt::AlignBottom | Qt::AlignRight);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(10, 10, 10, 10);
    // With a fixed-size constraint the dialog takes the size its layout asks for, so labels that
    // Execute hides leave no gap.
    Layout->setSizeConstraint(QLayout::SetFixedSize);
    Layout->addLayout(Top);
    Layout->addWidget(Bevel);
    Layout->addLayout(Memory);
    Layout->addWidget(OSInfoLabel);
    Layout->addLayout(Bottom);

    // Routes mouse events of the three pictures and the two link labels through eventFilter, which
    // turns them into the double-click and click handlers.
    for (QWidget* Watched :
         {static_cast<QWidget*>(ProgramIconImage), static_cast<QWidget*>(ToolLogoImage),
          static_cast<QWidget*>(WindowsLogoImage), static_cast<QWidget*>(EmailLabel), static_cast<QWidget*>(URLLabel)})
        Watched->installEventFilter(this);

    // Runs last, after every widget exists, because it writes into OSInfoLabel, PhysMem and
    // ProgramIconImage.
    FormCreate();
}

// Example: an empty or "unknown" product name, kernel "6.1.0" and a 64-bit CPU give "Linux 64-bit
// (Build 6.1.0)". When the kernel version is empty, only the name and word size are returned.
QString TQelAboutBox::OSInfoText(const QString& ProductName, const QString& KernelVersion, bool Is64Bit)
{
    const TQelAboutTexts& T = TQelAboutDialog::Texts();
    QString Name = ProductName.trimmed();
    if (Name.isEmpty() || Name.compare(QLatin1String("unknown"), Qt::CaseInsensitive) == 0)
        Name = QStringLiteral("Linux");
    if (Is64Bit) Name += QStringLiteral(" 64-bit");
    if (KernelVersion.isEmpty()) return Name;
    return QStringLiteral("%1 (%2 %3)").arg(Name, T.Build, KernelVersion);
}

// Trace: 17179869184 bytes / 1024 = 16777216, eight digits; a separator goes before indexes 2 and
// 5, where the digits left are a multiple of three, giving "16,777,216 KB" with a comma separator.
// Bytes below a whole kilobyte are dropped.
QString TQelAboutBox::MemoryText(quint64 TotalBytes, const QString& Unit)
{
    // The "#,###" pattern: groups of three with the user's separator, no digits at all for zero.
    const QString Digits = TotalBytes / 1024 == 0 ? QString() : QString::number(TotalBytes / 1024);
    const QString Separator = QLocale().groupSeparator();
    QString Grouped;
    for (qsizetype I = 0; I < Digits.size(); ++I) {
        if (I > 0 && (Digits.size() - I) % 3 == 0) Grouped += Separator;
        Grouped += Digits[I];
    }
    return Grouped + u' ' + Unit;
}

QColor TQelAboutBox::LinkColour(const QPalette& Palette)
{
    // A Window colour with lightness under 128 counts as a dark background and gets the light
    // blue; any other gets navy.
    if (Palette.color(QPalette::Window).lightness() < 128) return QColor(120, 170, 255);
    return QColor(0, 0, 128);
}

QString TQelAboutBox::ReadmePath()
{
    const QString Module = TQelAboutDialog::ModulePath();
    const qsizetype Slash = Module.lastIndexOf(u'/');
    const qsizetype Dot = Module.lastIndexOf(u'.');
    // The extension is cut only when the last dot comes after the last slash, so a dot in a folder
    // name ("/opt/app.d/tool") leaves the stem as the whole path.
    const QString Stem = Dot > Slash ? Module.left(Dot) : Module;
    const QString Beside = Stem + QStringLiteral(".txt");
    if (QFileInfo(Beside).isFile()) return Beside;
    // An installed program keeps its readme with the other documents, <prefix>/share/doc/<name>,
    // rather than among the executables.
    const QString Name = Stem.mid(Slash + 1);
    // Trace: for "/usr/bin/tool" the stem is the whole path and Name is "tool"; cleanPath turns
    // "/usr/bin/../share/doc/tool/README.txt" into "/usr/share/doc/tool/README.txt".
    const QString Installed = QDir::cleanPath(Module.left(Slash + 1) + QStringLiteral("../share/doc/") + Name +
                                              QStringLiteral("/README.txt"));
    // The installed path is used only when the module path has a folder and a name and that file
    // exists; otherwise the readme next to the program is returned even if it is missing, so
    // callers check that it exists.
    return Slash >= 0 && !Name.isEmpty() && QFileInfo(Installed).isFile() ? Installed : Beside;
}

void TQelAboutBox::FormCreate()
{
    const TQelAboutTexts& T = TQelAboutDialog::Texts();
    // A CPU architecture name containing "64" counts as 64-bit.
    OSInfoLabel->setText(OSInfoText(QSysInfo::prettyProductName(), QSysInfo::kernelVersion(),
                                    QSysInfo::currentCpuArchitecture().contains(QLatin1String("64"))));

    quint64 TotalBytes = 0;
    QString ErrorText;
    // An empty PhysicalMemory function skips the query and leaves the memory figure blank. On
    // failure the error is shown while the box is still being built, before it appears, and the
    // figure stays blank.
    if (FServices.PhysicalMemory) {
        if (FServices.PhysicalMemory(TotalBytes, ErrorText))
            PhysMem->setText(MemoryText(TotalBytes, T.Kilobyte));
        else
            FServices.Prompts.MessageDlg(ErrorText, TQelMsgDlgType::mtPlain, TQelMsgDlgButtons::mbOK);
    }

    const QFileInfo Readme(ReadmePath());
    // The hint appears only when double-clicking the icon would open something, which is the same
    // test ProgramIconImageDblClick makes.
    ProgramIconImage->setToolTip(Readme.exists() && !Readme.isDir() ? T.IconHint : QString());
}

bool TQelAboutBox::eventFilter(QObject* Watched, QEvent* Event)
{
    // Double-clicks go to the picture handlers; a left-button release counts as a click on a link
    // label. The event is then handed to QDialog anyway, so the labels still receive it.
    if (Event->type() == QEvent::MouseButtonDblClick) {
        if (Watched == ProgramIconImage)
            ProgramIconImageDblClick();
        else if (Watched == ToolLogoImage)
            ToolLogoImageDblClick();
        else if (Watched == WindowsLogoImage)
            WindowsLogoImageDblClick();
    } else if (Event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        if (Watched == URLLabel)
            URLLabelClick();
        else if (Watched == EmailLabel)
            EmailLabelClick();
    }
    return QDialog::eventFilter(Watched, Event);
}

void TQelAboutBox::keyPressEvent(QKeyEvent* Event)
{
    // Esc closes the box as the OK button does.
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
        // accept, not the reject that QDialog would do on Esc, so Execute returns true for Esc
        // too.
        accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TQelAboutBox::URLLabelClick()
{
    FServices.Prompts.OpenDocument(URLLabel->text());
}

void TQelAboutBox::EmailLabelClick()
{
    FServices.Prompts.OpenDocument(QStringLiteral("mailto:") + EmailLabel->text());
}

void TQelAboutBox::ProgramIconImageDblClick()
{
    const QFileInfo Readme(ReadmePath());
    // The absolute path is passed so the document opener does not depend on the current directory.
    if (Readme.exists() && !Readme.isDir()) FServices.Prompts.OpenDocument(Readme.absoluteFilePath());
}

void TQelAboutBox::ToolLogoImageDblClick()
{
    FServices.Prompts.OpenDocument(ToolWebPage);
}

void TQelAboutBox::WindowsLogoImageDblClick()
{
    FServices.Prompts.OpenDocument(SystemWebPage);
}
