// TQelAppUpdateCheckBox: the "Checking for Updates" box that stands over the program while a
// check fetches the update descriptor and the readme, with a Cancel button that ends the check.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class TQelAppUpdateCheckBox : public QDialog {
    Q_OBJECT

public:
    explicit TQelAppUpdateCheckBox(QWidget* AOwner = nullptr);
    ~TQelAppUpdateCheckBox() override;

    QLabel* StatusLabel;
    QProgressBar* ProgressBar1;
    QPushButton* CancelButton;

    // Shows the box after DelayMs unless Finish comes first: a quick check never flashes it.
    void Start(int DelayMs = ShowDelayMs);
    void Finish();
    bool Cancelled() const { return FCancelled; }

    void CancelButtonClick();

    static constexpr int ShowDelayMs = 500;

signals:
    // The user asked to end the check; the running request is to be aborted.
    void CancelRequested();

protected:
    // Escape and the window's close button cancel the check.
    void reject() override;

private:
    QTimer* FShowTimer;
    bool FCancelled = false;
};
