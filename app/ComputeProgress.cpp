#include "ComputeProgress.h"

#include "ProgressText.h"

#include <QApplication>
#include <QProgressDialog>

TComputeProgressBox::TComputeProgressBox(QWidget* Owner) : fOwner(Owner), fShowAfterMs(progress::ShowAfterMs) {}

TComputeProgressBox::~TComputeProgressBox() { delete fBox; }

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
    delete fBox;
    if (fCursorChanged && QApplication::overrideCursor()) QApplication::changeOverrideCursor(Qt::WaitCursor);
    fCursorChanged = false;
}

void TComputeProgressBox::CreateBox()
{
    fBox = new QProgressDialog(fOwner);
    fBox->setWindowTitle(QStringLiteral("Computing"));
    fBox->setWindowModality(Qt::ApplicationModal);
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
    fBox->show();
}
