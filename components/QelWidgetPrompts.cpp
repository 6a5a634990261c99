// Qt's message boxes, modal runs, clipboard and default programs behind the prompts.
#include "QelWidgetPrompts.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QIcon>
#include <QMimeData>
#include <QPixmap>
#include <QStyle>
#include <QUrl>

namespace {

// Qt 6.4 draws a box's standard icon at the style's size for a scale of 1, so at 200 % it is blown
// up and pixelated. The picture is drawn here at the box's own scale: the desktop theme's (drawn
// at any size), else the style's, smoothed up when it has no larger drawing.
void SetSharpIcon(QMessageBox& Box, QMessageBox::Icon Icon)
{
    // Each of the four icons Qt draws maps to a style picture and a desktop-theme name; NoIcon and
    // any other value take the default branch and leave the box's icon untouched.
    QStyle::StandardPixmap Which;
    const char* ThemeName;
    switch (Icon) {
    case QMessageBox::Information:
        Which = QStyle::SP_MessageBoxInformation;
        ThemeName = "dialog-information";
        break;
    case QMessageBox::Warning:
        Which = QStyle::SP_MessageBoxWarning;
        ThemeName = "dialog-warning";
        break;
    case QMessageBox::Critical:
        Which = QStyle::SP_MessageBoxCritical;
        ThemeName = "dialog-error";
        break;
    case QMessageBox::Question:
        Which = QStyle::SP_MessageBoxQuestion;
        ThemeName = "dialog-question";
        break;
    default:
        return;
    }
    QStyle* Style = Box.style();
    // The theme's picture is tried first because it can be drawn at any size; the style's icon is
    // the fallback, and with neither the box keeps Qt's own icon.
    QIcon Picture = QIcon::fromTheme(QLatin1String(ThemeName));
    if (Picture.isNull()) Picture = Style->standardIcon(Which, nullptr, &Box);
    if (Picture.isNull()) return;
    // The pixmap is asked for at the style's logical icon size and the box's device pixel ratio,
    // so at 200 % and an extent of 32 it should come back as 64 by 64 device pixels.
    const int Extent = Style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &Box);
    const qreal Scale = Box.devicePixelRatioF();
    QPixmap Drawn = Picture.pixmap(QSize(Extent, Extent), Scale);
    // A lower ratio means the icon had no drawing for this scale: a 32 by 32 pixmap at ratio 1 is
    // smoothed up to 64 by 64 and marked as ratio 2, so it still fills 32 logical pixels.
    if (Drawn.devicePixelRatio() < Scale) {
        const QSize Logical = Drawn.deviceIndependentSize().toSize();
        Drawn = Drawn.scaled(Logical * Scale, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        Drawn.setDevicePixelRatio(Scale);
    }
    Box.setIconPixmap(Drawn);
}

} // namespace

TQelModalResult TQelWidgetPrompts::MessageDlg(const QString& Msg, TQelMsgDlgType DlgType, TQelMsgDlgButtons Buttons)
{
    // Any type other than error, confirmation and plain keeps the information icon and title.
    QMessageBox::Icon Icon = QMessageBox::Information;
    QString Title = QStringLiteral("Information");
    if (DlgType == TQelMsgDlgType::mtError) {
        Icon = QMessageBox::Critical;
        Title = QStringLiteral("Error");
    } else if (DlgType == TQelMsgDlgType::mtConfirmation) {
        Icon = QMessageBox::Question;
        Title = QStringLiteral("Confirm");
    } else if (DlgType == TQelMsgDlgType::mtPlain) {
        Icon = QMessageBox::NoIcon;
        Title = QGuiApplication::applicationDisplayName();
    }
    // A CR separates lines in the program's texts; the label wants LF.
    QString Shown = Msg;
    // CR LF is replaced first so it becomes one LF; doing the lone CR first would turn "a\r\nb"
    // into "a\n\nb".
    Shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const bool YesNo = Buttons == TQelMsgDlgButtons::mbYesNo;
    // The QPointer reads as null once the window is destroyed; a hidden or missing parent leaves
    // the box without a parent.
    QMessageBox Box(Icon, Title, Shown, YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                    FParent && FParent->isVisible() ? FParent.data() : nullptr);
    SetSharpIcon(Box, Icon);
    // A wait cursor would hide that the box waits for an answer.
    const bool Waiting = QApplication::overrideCursor() != nullptr;
    // setOverrideCursor pushes onto Qt's cursor stack and restoreOverrideCursor pops it, so the
    // caller's cursor returns after the answer.
    if (Waiting) QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int Result = RunModal(Box);
    if (Waiting) QApplication::restoreOverrideCursor();
    // An OK-only box reports mrOK however it was closed; in a Yes/No box anything but Yes, such as
    // Escape, counts as No.
    if (!YesNo) return TQelModalResult::mrOK;
    return Result == QMessageBox::Yes ? TQelModalResult::mrYes : TQelModalResult::mrNo;
}

std::optional<QString> TQelWidgetPrompts::ClipboardText()
{
    const QClipboard* Clipboard = QGuiApplication::clipboard();
    const QMimeData* Data = Clipboard ? Clipboard->mimeData() : nullptr;
    // Nothing at all when there is no clipboard, no data or no text format; an empty text is still
    // returned as a value.
    if (!Data || !Data->hasText()) return std::nullopt;
    return Data->text();
}

void TQelWidgetPrompts::OpenDocument(const QString& UrlOrPath)
{
    // An existing path becomes a file URL directly; anything else is left to Qt's guess at what
    // the user typed. An invalid URL is ignored, and the result of openUrl is not checked.
    const QUrl Url = QFileInfo::exists(UrlOrPath) ? QUrl::fromLocalFile(UrlOrPath) : QUrl::fromUserInput(UrlOrPath);
    if (Url.isValid()) QDesktopServices::openUrl(Url);
}

int TQelWidgetPrompts::RunModal(QDialog& Dialog)
{
    return Dialog.exec();
}

void TQelWidgetPrompts::WarnOver(QWidget* Parent, const QString& Text)
{
    QMessageBox Box(QMessageBox::Warning, QStringLiteral("Warning"), Text, QMessageBox::Ok, Parent);
    SetSharpIcon(Box, QMessageBox::Warning);
    RunModal(Box);
}

void TQelWidgetPrompts::InformOver(QWidget* Parent, const QString& Title, const QString& Text)
{
    QMessageBox Box(QMessageBox::NoIcon, Title, Text, QMessageBox::Ok, Parent);
    // Plain text keeps Qt from reading Text as rich text when it happens to look like markup.
    Box.setTextFormat(Qt::PlainText);
    RunModal(Box);
}

QString TQelWidgetPrompts::ChooseFileToOpen(QWidget* Parent, const QString& Directory, const QString& FileName,
                                            const QStringList& Filters)
{
    QFileDialog Dialog(Parent, QString(), Directory);
    Dialog.setFileMode(QFileDialog::ExistingFile);
    Dialog.setNameFilters(Filters);
    if (!FileName.isEmpty()) Dialog.selectFile(FileName);
    // value(0) gives an empty string if the accepted dialog somehow selected nothing.
    return RunModal(Dialog) == QDialog::Accepted ? Dialog.selectedFiles().value(0) : QString();
}

QMargins TQelWidgetPrompts::FrameMargins(const QWidget* Form)
{
    if (!Form) return {};
    const QRect Outer = Form->frameGeometry();
    const QRect Inner = Form->geometry();
    // Each side is the distance between the framed and the inner rectangle: framed
    // (100,50)-(900,650) around inner (108,80)-(892,642) gives 8, 30, 8, 8.
    return QMargins(Inner.left() - Outer.left(), Inner.top() - Outer.top(), Outer.right() - Inner.right(),
                    Outer.bottom() - Inner.bottom());
}
