/*
 * Checks TQelFileDrag, which makes its owning widget accept drops of local files, keeps their
 * paths and reports each drop through OnDrop. The helpers build drag data and send the enter and
 * drop events a desktop drag delivers, then let queued work run, since the handler is expected
 * only after the drop has been answered. The fixture puts a line edit inside a window, attaches
 * the component to the window and records every OnDrop call. Tests cover path decoding, later
 * drops replacing earlier ones, drops on a child, enabling, owners that are not widgets, and
 * freeing before a queued handler runs.
 */
#include "QelFileDrag.h"
#include "FileNames.h"

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

// Prints QString values as quoted text in gtest failure messages instead of raw bytes.
void PrintTo(const QString& Text, std::ostream* Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

namespace {

// What the fixture's OnDrop handler last saw, plus how many times it ran.
struct TDropped {
    int Calls = 0;
    QObject* Sender = nullptr;
    QPoint Point;
    QStringList Files;
};

// Sends the enter and drop events a desktop drag would deliver to Target; true when the drop was accepted.
bool DropData(QWidget* Target, QMimeData& Data, QPoint Point)
{
    QDragEnterEvent Enter(Point, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Target, &Enter);
    QDropEvent Drop(QPointF(Point), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Target, &Drop);
    // Acceptance is read before the event loop runs; a drop counts only when both the enter and
    // the drop event were accepted.
    const bool Accepted = Enter.isAccepted() && Drop.isAccepted();
    // The handler runs once the drop event has been answered.
    QCoreApplication::processEvents();
    return Accepted;
}

bool DropUrls(QWidget* Target, const QList<QUrl>& Urls, QPoint Point)
{
    QMimeData Data;
    Data.setUrls(Urls);
    return DropData(Target, Data, Point);
}

// Turns plain paths into file URLs, as a file manager puts them into drag data.
QList<QUrl> LocalUrls(const QStringList& Paths)
{
    QList<QUrl> Urls;
    for (const QString& Path : Paths)
        Urls << QUrl::fromLocalFile(Path);
    return Urls;
}

class FileDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window starts at the origin and the edit at (50, 40), so a point inside the edit
        // maps to the window by adding (50, 40).
        Window.setGeometry(0, 0, 400, 300);
        Edit = new QLineEdit(&Window);
        Edit->setGeometry(50, 40, 200, 24);
        Drag = new TQelFileDrag(&Window);
        // The handler reads Files() when it runs, so Dropped.Files shows the list as it stands at
        // that moment.
        Drag->OnDrop = [this](QObject* Sender, int X, int Y) {
            ++Dropped.Calls;
            Dropped.Sender = Sender;
            Dropped.Point = QPoint(X, Y);
            Dropped.Files = Drag->Files();
        };
    }
    QWidget Window;
    QLineEdit* Edit = nullptr;
    TQelFileDrag* Drag = nullptr;
    TDropped Dropped;
};

TEST_F(FileDrag, DropsReportPathsAndPoint)
{
    EXPECT_TRUE(Drag->Enabled());
    EXPECT_TRUE(Window.acceptDrops());
    EXPECT_EQ(Drag->FileCount(), 0);

    // The paths hold a space and a non-ASCII letter, which file URLs percent-encode, so the
    // expected list also proves the decoding.
    const QStringList Three = {"/tmp/a b.txt", QString::fromUtf8("/tmp/é/setup.exe.sha256"), "/tmp/folder"};
    QList<QUrl> Urls = LocalUrls(Three);
    // The folder's URL ends in a slash, yet Files() must give it without one.
    Urls[2] = QUrl("file:///tmp/folder/"); // a folder with a trailing slash
    EXPECT_TRUE(DropUrls(&Window, Urls, QPoint(12, 34)));
    EXPECT_EQ(Drag->FileCount(), 3);
    EXPECT_EQ(Drag->Files(), Three);
    EXPECT_EQ(Dropped.Calls, 1);
    EXPECT_EQ(Dropped.Sender, Drag);
    EXPECT_EQ(Dropped.Point, QPoint(12, 34));
    EXPECT_EQ(Dropped.Files, Three);

    // A second drop replaces the first; a long path comes whole.
    const QString Long = "/tmp/" + QString(300, u'x') + ".iso";
    EXPECT_TRUE(DropUrls(&Window, LocalUrls({Long}), QPoint(1, 2)));
    EXPECT_EQ(Drag->FileCount(), 1);
    EXPECT_EQ(Drag->Files(), QStringList({Long}));
    EXPECT_EQ(Dropped.Calls, 2);

    // Only local files count; a drop without any is left to the widget.
    EXPECT_TRUE(
        DropUrls(&Window, {QUrl("https://example.org/x.md5"), QUrl::fromLocalFile("/tmp/y.md5")}, QPoint(3, 3)));
    EXPECT_EQ(Drag->Files(), QStringList({"/tmp/y.md5"}));
    // A drop holding only a web URL is refused: the handler count stays at 3 and the previous file
    // list is kept.
    EXPECT_FALSE(DropUrls(&Window, {QUrl("https://example.org/x.md5")}, QPoint(3, 3)));
    EXPECT_EQ(Dropped.Calls, 3);
    EXPECT_EQ(Drag->Files(), QStringList({"/tmp/y.md5"}));
}

TEST_F(FileDrag, ANameThatIsNotUtf8KeepsItsBytes)
{
    // A file manager percent-encodes a name's bytes as they are; a Latin-1 "é" is the byte E9.
    QMimeData Data;
    // The first name's E9 byte is not valid UTF-8; filenames::Encode must turn the stored path
    // back into that exact byte, while the second name's UTF-8 bytes decode to an ordinary "é".
    Data.setData(QStringLiteral("text/uri-list"), "file:///tmp/caf%E9%20x.bin\r\nfile:///tmp/caf%C3%A9.bin\r\n");
    ASSERT_TRUE(DropData(&Window, Data, QPoint(1, 1)));
    ASSERT_EQ(Drag->FileCount(), 2);
    EXPECT_EQ(filenames::Encode(Drag->Files()[0]), QByteArray("/tmp/caf\xE9 x.bin"));
    EXPECT_EQ(Drag->Files()[1], QString::fromUtf8("/tmp/caf\xC3\xA9.bin"));
}

TEST_F(FileDrag, DropOnAChildCountsForTheOwner)
{
    Edit->setText("kept");
    // The drop lands on the edit at (5, 6); the component must still take it and report (5+50,
    // 6+40) = (55, 46).
    EXPECT_TRUE(DropUrls(Edit, LocalUrls({"/tmp/z.lnk"}), QPoint(5, 6)));
    EXPECT_EQ(Drag->Files(), QStringList({"/tmp/z.lnk"}));
    EXPECT_EQ(Dropped.Point, QPoint(55, 46)); // in the owner's coordinates
    // The edit's text is unchanged, so the drop did not also reach the edit as pasted text.
    EXPECT_EQ(Edit->text(), "kept");

    // Another window's widgets are not ours.
    QWidget Other;
    QLineEdit OtherEdit(&Other);
    // The result is ignored: the point is only that the handler count stays at 1.
    DropUrls(&OtherEdit, LocalUrls({"/tmp/other"}), QPoint(1, 1));
    EXPECT_EQ(Dropped.Calls, 1);
}

TEST_F(FileDrag, DisabledWindowTakesNoDrops)
{
    // Disabling clears the window's acceptDrops, so the enter event is refused and neither the
    // handler nor the file list changes.
    Drag->SetEnabled(false);
    EXPECT_FALSE(Window.acceptDrops());
    EXPECT_FALSE(DropUrls(&Window, LocalUrls({"/tmp/a"}), QPoint(1, 1)));
    EXPECT_EQ(Dropped.Calls, 0);
    EXPECT_EQ(Drag->FileCount(), 0);

    Drag->SetEnabled(true);
    EXPECT_TRUE(Window.acceptDrops());
    EXPECT_TRUE(DropUrls(&Window, LocalUrls({"/tmp/a"}), QPoint(1, 1)));
    EXPECT_EQ(Dropped.Calls, 1);
}

TEST(FileDragOwner, OwnerKindsAndLifetime)
{
    QObject NotAWidget;
    // With an owner that is not a widget, or no owner, there is nothing to take drops and Enabled
    // reads false.
    TQelFileDrag Plain(&NotAWidget);
    EXPECT_FALSE(Plain.Enabled());
    TQelFileDrag None;
    EXPECT_FALSE(None.Enabled());

    // Freeing the component stops the window taking drops.
    QWidget Window;
    auto* Drag = new TQelFileDrag(&Window);
    EXPECT_TRUE(Window.acceptDrops());
    // Deleting the component must clear acceptDrops on the window it was attached to.
    delete Drag;
    EXPECT_FALSE(Window.acceptDrops());
    EXPECT_FALSE(DropUrls(&Window, LocalUrls({"/tmp/a"}), QPoint(1, 1)));

    // A component freed with its window, before its queued handler ran, calls nothing.
    int Calls = 0;
    {
        // The events are sent by hand so that the drop is stored at once while the handler stays
        // queued.
        auto* Owner = new QWidget;
        auto* Owned = new TQelFileDrag(Owner);
        Owned->OnDrop = [&](QObject*, int, int) { ++Calls; };
        QMimeData Data;
        Data.setUrls(LocalUrls({"/tmp/b"}));
        QDragEnterEvent Enter(QPoint(1, 1), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Owner, &Enter);
        QDropEvent Drop(QPointF(1, 1), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Owner, &Drop);
        EXPECT_EQ(Owned->FileCount(), 1);
        // Deleting the owner also deletes its child component, so the queued handler must find
        // nothing to call.
        delete Owner;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(Calls, 0);
}

} // namespace
