// The progress box of a long compute: it appears once a run has lasted a moment, shows the
// bytes, the percentage and the speed, and offers Cancel. Between reports the windows repaint;
// user input reaches only the box. The box is not modal: a modal window makes the platform drop
// the close request of the window below it, so the title bar's close button would do nothing.
// Input to the other windows is held back by a filter instead, which lets close requests pass.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QtGlobal>

class QWidget;

class TComputeProgressBox {
public:
    explicit TComputeProgressBox(QWidget* Owner);
    ~TComputeProgressBox();
    TComputeProgressBox(const TComputeProgressBox&) = delete;
    TComputeProgressBox& operator=(const TComputeProgressBox&) = delete;

    // One report of a run (the first one starts it); false once the user cancelled.
    bool Report(qint64 Done, qint64 Total);
    // The run is over: the box goes away.
    void End();
    // Cancels the run in progress, as the Cancel button does.
    void Cancel() { fCancelled = true; }

    bool Running() const { return fClock.isValid(); }
    QProgressDialog* Box() const { return fBox; }
    // How long a run goes before the box appears (tests make it appear at once).
    void SetShowAfterMs(qint64 Ms) { fShowAfterMs = Ms; }

private:
    class TInputBlocker;
    void CreateBox();

    QWidget* fOwner;
    QElapsedTimer fClock;
    QPointer<QProgressDialog> fBox;
    TInputBlocker* fBlocker = nullptr;
    bool fCancelled = false;
    bool fCursorChanged = false;
    qint64 fShowAfterMs;
};
