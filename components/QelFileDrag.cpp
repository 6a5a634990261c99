// Accepting local files dropped on the owner widget and reporting them with the drop point.
#include "QelFileDrag.h"

#include "FileNames.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

TQelFileDrag::TQelFileDrag(QObject* AOwner)
    : QObject(AOwner)
    , FOwner(qobject_cast<QWidget*>(AOwner))
{
    if (!FOwner) {
        FEnabled = false;
        return;
    }
    FOwner->setAcceptDrops(FEnabled);
    // Watching the application lets drops on child widgets reach the owner.
    qApp->installEventFilter(this);
}

TQelFileDrag::~TQelFileDrag()
{
    if (qApp) qApp->removeEventFilter(this);
    if (FOwner) FOwner->setAcceptDrops(false);
}

void TQelFileDrag::SetEnabled(bool Value)
{
    FEnabled = Value;
    if (FOwner) FOwner->setAcceptDrops(Value);
}

QStringList TQelFileDrag::LocalFiles(const QDropEvent* Event)
{
    QStringList Paths;
    const QMimeData* Data = Event->mimeData();
    if (!Data || !Data->hasUrls()) return Paths;
    for (const QUrl& Url : Data->urls()) {
        if (!Url.isLocalFile()) continue;
        // The path's bytes, percent-decoded by hand: Qt's own decoding turns the bytes of a name
        // that is not UTF-8 into U+FFFD, which names another file or none.
        QString Path = Url.host().isEmpty()
                           ? filenames::Decode(QByteArray::fromPercentEncoding(Url.path(QUrl::FullyEncoded).toLatin1()))
                           : Url.toLocalFile();
        // A folder may come with a trailing slash; the paths are reported without one.
        while (Path.size() > 1 && Path.endsWith(u'/'))
            Path.chop(1);
        if (!Path.isEmpty()) Paths << Path;
    }
    return Paths;
}

bool TQelFileDrag::IsOwnWidget(QObject* Watched) const
{
    if (!FOwner || !Watched->isWidgetType()) return false;
    auto* Widget = static_cast<QWidget*>(Watched);
    return Widget == FOwner || FOwner->isAncestorOf(Widget);
}

bool TQelFileDrag::eventFilter(QObject* Watched, QEvent* Event)
{
    const QEvent::Type Type = Event->type();
    if (Type != QEvent::DragEnter && Type != QEvent::DragMove && Type != QEvent::Drop) return false;
    if (!FEnabled || !IsOwnWidget(Watched)) return false;
    auto* DropEvent = static_cast<QDropEvent*>(Event);
    const QStringList Paths = LocalFiles(DropEvent);
    if (Paths.isEmpty()) return false; // not files: the widget handles it as usual

    DropEvent->acceptProposedAction();
    if (Type != QEvent::Drop) return true;

    const QPoint Point = static_cast<QWidget*>(Watched)->mapTo(FOwner, DropEvent->position().toPoint());
    FNameWithPath = Paths;
    FNumDropped = static_cast<int>(Paths.size());
    QMetaObject::invokeMethod(
        this,
        [this, Point] {
            if (OnDrop) OnDrop(this, Point.x(), Point.y());
        },
        Qt::QueuedConnection);
    return true;
}
