// The "Checking for Updates" box shown while a check runs.
#include "QelAppUpdateCheckBox.h"

#include "QelAppUpdateDownloadLogic.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TQelAppUpdateCheckBox::TQelAppUpdateCheckBox(QWidget* AOwner)
    : QDialog(AOwner)
{
    setWindowTitle(QStringLiteral("Checking for Updates"));
    // Modal while shown, so the program's own Check for Updates cannot be pressed again.
    setWindowModality(Qt::ApplicationModal);

    StatusLabel = new QLabel(QStringLiteral("Looking for a new version..."), this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 0); // how long a check takes is not known
    ProgressBar1->setMinimumWidth(320);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setDefault(true);
    FShowTimer = new QTimer(this);
    FShowTimer->setSingleShot(true);

    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(CancelButton);
    auto* Main = new QVBoxLayout(this);
    Main->addWidget(StatusLabel);
    Main->addWidget(ProgressBar1);
    Main->addLayout(Buttons);
    Main->setSizeConstraint(QLayout::SetFixedSize);

    connect(CancelButton, &QPushButton::clicked, this, &TQelAppUpdateCheckBox::CancelButtonClick);
    connect(FShowTimer, &QTimer::timeout, this, [this] {
        if (!FCancelled) show();
    });
}

TQelAppUpdateCheckBox::~TQelAppUpdateCheckBox() = default;

void TQelAppUpdateCheckBox::Start(int DelayMs)
{
    FCancelled = false;
    FShowTimer->start(std::max(DelayMs, 0));
}

void TQelAppUpdateCheckBox::Finish()
{
    FShowTimer->stop();
    hide();
}

void TQelAppUpdateCheckBox::CancelButtonClick()
{
    if (FCancelled) return;
    FCancelled = true;
    CancelButton->setEnabled(false);
    StatusLabel->setText(QStringLiteral("Cancelling..."));
    emit CancelRequested();
}

void TQelAppUpdateCheckBox::reject()
{
    CancelButtonClick();
    // The program is ending: the box must not hold it.
    if (QelAppUpdate::UpdatesAbandoned()) hide();
}
