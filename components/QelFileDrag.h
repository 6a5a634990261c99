// TQelFileDrag: makes its owner widget accept local files dropped from the desktop and reports
// each drop with the dropped paths and the drop point.
//
// Drops on the owner's child widgets (a line edit, for instance) count as drops on the owner,
// as the desktop shell treats a window that accepts files. The drop handler runs after the drop
// event has been answered, so a message box inside it never holds the dragging program.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QDropEvent;
class QWidget;

// (Sender, X, Y): the drop point in the owner's coordinates.
using TDropEvent = std::function<void(QObject* Sender, int X, int Y)>;

class TQelFileDrag : public QObject {
    Q_OBJECT

public:
    // The owner must be a widget to receive drops; with any other owner Enabled is false.
    explicit TQelFileDrag(QObject* AOwner = nullptr);
    ~TQelFileDrag() override;

    // Full paths of the last drop, in the order the drop gave them.
    const QStringList& Files() const { return FNameWithPath; }
    int FileCount() const { return FNumDropped; }

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);

    TDropEvent OnDrop;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    static QStringList LocalFiles(const QDropEvent* Event);
    bool IsOwnWidget(QObject* Watched) const;

    QStringList FNameWithPath;
    int FNumDropped = 0;
    bool FEnabled = true;
    QPointer<QWidget> FOwner;
};
