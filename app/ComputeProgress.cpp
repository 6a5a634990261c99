// The delayed progress box of a long compute and its Cancel.
#include "ComputeProgress.h"

#include "ProgressText.h"

#include <QApplication>
#include <QProgressDialog>

// Swallows the user's input to every window but the box (clicks, keys, shortcuts, drops), as a
// modal box would, while close requests and repaints go through.
class TComputeProgressBox::TInputBlocker : public QObject {
public:
    explicit TInputBlocker(QWidget* Box)
        : fBox(Box)
    {
        qApp->installEventFilter(this);
    }
    ~TInputBlocker() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        switch (Event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            return !InBox(Watched);
        default:
            return false;
        }
    }

private:
    bool InBox(const QObject* Object) const
    {
        for (; Object; Object = Object->parent())
            if (Object == fBox) return true;
        return false;
    }

    QWidget* fBox;
};

TComputeProgressBox::TComputeProgressBox(QWidget* Owner)
    : fOwner(Owner)
    , fShowAfterMs(progress::ShowAfterMs)
{
}

TComputeProgressBox::~TComputeProgressBox()
{
    delete fBlocker;
    delete fBox;
}

bool TComputeProgressBox::Report(qint64 Done, qint64 Total)
{
    if (!fClock.isValid()) {
        fClock.start();
        fCancelled = false;
    }
    const qint64 elapsed = fClock.elapsed();
    if (!fBox && elapsed >= fShowAfterMs) CreateBox();
    if (fBox) {
        if (Total > 0) fBox->setValue(progress::Percent(Done, Total));
        fBox->setLabelText(progress::Text(Done, Total, elapsed));
    }
    // Until the box is up, repaint without taking clicks or keys meant for the window.
    QCoreApplication::processEvents(fBox ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    return !fCancelled;
}

void TComputeProgressBox::End()
{
    fClock.invalidate();
    delete fBlocker;
    fBlocker = nullptr;
    delete fBox;
    if (fCursorChanged && QApplication::overrideCursor()) QApplication::changeOverrideCursor(Qt::WaitCursor);
    fCursorChanged = false;
}

void TComputeProgressBox::CreateBox()
{
    fBox = new QProgressDialog(fOwner);
    fBox->setWindowTitle(QStringLiteral("Computing"));
    fBox->setWindowModality(Qt::NonModal);
    fBox->setCancelButtonText(QStringLiteral("Cancel"));
    fBox->setAutoClose(false);
    fBox->setAutoReset(false);
    fBox->setMinimumDuration(0);
    fBox->setRange(0, 100);
    fBox->setMinimumWidth(360);
    QObject::connect(fBox, &QProgressDialog::canceled, fBox, [this] { fCancelled = true; });
    // The wait cursor would hide that Cancel can be clicked.
    if (QApplication::overrideCursor()) {
        QApplication::changeOverrideCursor(Qt::BusyCursor);
        fCursorChanged = true;
    }
    fBlocker = new TInputBlocker(fBox);
    fBox->show();
    fBox->raise();
    fBox->activateWindow();
}
