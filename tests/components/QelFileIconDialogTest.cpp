/*
 * Exercises the icon picker: TQelIconListBox loading and drawing the icons of a file,
 * TQelFileIconDlg checking the typed file on OK and browsing for another, and
 * TQelFileIcon::ShowDialogBox copying a confirmed choice back. Each test writes its own files into
 * a temporary folder through the IconPicker fixture. The fixture's TRecordingPrompts sits between
 * the dialog and the user: it collects warnings, answers the file chooser with a preset name, and
 * hands modal runs to a per-test function. Tests drive the dialog with simulated mouse clicks or
 * by calling OkButtonClick directly, then read its public widgets, its result and its FileIcon.
 */
#include "IconFixtures.h"
#include "QelFileIcon.h"
#include "QelFileIconDialog.h"
#include "QelIconCtls.h"
#include "QelIconExtract.h"
#include "QelShellLink.h"
#include "QelWidgetPrompts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

// gtest picks up this overload for QString arguments, so failed comparisons print the text in
// quotes instead of raw bytes.
void PrintTo(const QString& Text, std::ostream* Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

using namespace IconFixtures;

namespace {

const QRgb Colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};

// A library with Count icons, icon I a solid square of Colours[I % 4].
QByteArray Library(int Count)
{
    TPeFixture F;
    for (int I = 0; I < Count; ++I) {
        F.Icons.append(std::make_pair(quint16(I + 1), Dib(32, 32, 8, Solid(Colours[I % 4]))));
        F.Groups.append(TGroup{quint16(100 + I), {quint16(I + 1)}});
    }
    return PeFile(F);
}

// Every test gets a fresh temporary folder holding the three files written in SetUp, plus empty
// recording lists.
class IconPicker : public ::testing::Test {
protected:
    // Writes three files: a single-image .ico in Colours[2], a three-icon library, and a text file
    // with no icons. A failed write aborts the test before any check runs on a missing file.
    void SetUp() override
    {
        ASSERT_TRUE(WriteFile(Ico, IcoFile({Dib(32, 32, 24, Solid(Colours[2]))})));
        ASSERT_TRUE(WriteFile(Dll, Library(3)));
        ASSERT_TRUE(WriteFile(Text, "no icons in here"));
    }
    // A language set through one dialog is seen by later dialogs and by the static FilterText, as
    // the browse test shows. Resetting it to English here means every test starts from the English
    // texts.
    void TearDown() override { TQelFileIconDlg(Prompts).SetLangType(ltEnglish); }

    // The dialogs' prompts on record: warnings kept, the file chooser answered with Chosen, a
    // modal dialog handed to Run.
    struct TRecordingPrompts : TQelWidgetPrompts {
        // Stores only a reference to the fixture, so it can be built before the fixture's other
        // members exist.
        explicit TRecordingPrompts(IconPicker& Test)
            : FTest(Test)
        {
        }
        // Keeps every warning, so a test can check for exactly one warning by comparing the whole
        // list.
        void WarnOver(QWidget*, const QString& Text) override { FTest.Warnings << Text; }
        QString ChooseFileToOpen(QWidget*, const QString& Directory, const QString& FileName,
                                 const QStringList& Filters) override
        {
            // Appends the directory and then the file name, so each browse adds one pair to Asked.
            FTest.Asked << Directory << FileName;
            FTest.AskedFilters = Filters;
            // Chosen starts empty, and an empty answer leaves the edit box unchanged, which acts
            // as a cancelled chooser.
            return FTest.Chosen;
        }
        // Run must be set before any code path reaches RunModal, because calling an empty
        // std::function throws std::bad_function_call.
        int RunModal(QDialog& Dialog) override { return Run(Dialog); }

        std::function<int(QDialog&)> Run;

    private:
        IconPicker& FTest;
    };

    TRecordingPrompts Prompts{*this};
    // Must be declared before the three paths: members are initialised in declaration order, and
    // the paths call Dir.filePath.
    QTemporaryDir Dir;
    const QString Ico = Dir.filePath("single.ico");
    const QString Dll = Dir.filePath("three.dll");
    const QString Text = Dir.filePath("plain.txt");
    QStringList Warnings;
    QStringList Asked;
    QStringList AskedFilters;
    QString Chosen;
};

} // namespace

// ---------------------------------------------------------------------------------------
// Icon list

TEST_F(IconPicker, ListLoadsOneItemPerIconAndReportsTheChange)
{
    // -1 means no file has been loaded yet, which is different from a loaded file with zero icons.
    TQelIconListBox List;
    EXPECT_EQ(List.NumberOfIcons(), -1);
    EXPECT_FALSE(List.isEnabled()); // no file yet
    QStringList Changes;
    // Records the name together with the icon count, which shows the list is already reloaded when
    // the callback runs.
    List.SetOnFileChange([&](QObject* Sender) {
        EXPECT_EQ(Sender, &List);
        Changes << List.FileName() + "=" + QString::number(List.NumberOfIcons());
    });

    struct TCase {
        QString FileName;
        int Icons;
        bool Enabled;
    };
    // The enabled state follows whether a file was loaded, not how many icons it holds. The text
    // file stays enabled with 0 icons, while a missing path or a folder gives -1 and disabled.
    const TCase Cases[] = {
        {Dll, 3, true},
        {Ico, 1, true},
        {Text, 0, true},                          // exists, holds no icon
        {Dir.filePath("missing.dll"), -1, false}, // nothing loaded
        {Dir.path(), -1, false},                  // a folder is no file
        {Dll, 3, true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.FileName.toStdString());
        List.SetFileName(C.FileName);
        EXPECT_EQ(List.NumberOfIcons(), C.Icons);
        // A count of -1 shows as zero items. The first row is selected only when there are icons.
        EXPECT_EQ(List.count(), std::max(C.Icons, 0));
        EXPECT_EQ(List.currentRow(), C.Icons > 0 ? 0 : -1);
        EXPECT_EQ(List.isEnabled(), C.Enabled);
    }
    // Each item is labelled with its zero-based index, so item 2 reads "2".
    EXPECT_EQ(List.item(2)->text(), "2");
    List.SetFileName(Dll); // the same name again: nothing happens
    // Six entries, one per case. The final Dll case follows the folder, so it counts as a change,
    // but the repeated Dll just above adds nothing.
    EXPECT_EQ(Changes, (QStringList{Dll + "=3", Ico + "=1", Text + "=0", Dir.filePath("missing.dll") + "=-1",
                                    Dir.path() + "=-1", Dll + "=3"}));

    List.SetFileName(Dir.filePath("missing.dll"));
    // With auto-disable off, the list is enabled even with nothing loaded. Switching it back on
    // applies the rule again at once.
    List.SetAutoDisable(false);
    EXPECT_TRUE(List.isEnabled());
    List.SetAutoDisable(true);
    EXPECT_FALSE(List.isEnabled());
}

TEST_F(IconPicker, CachingExtractsOnFirstDrawOtherwiseAtOnce)
{
    ASSERT_TRUE(WriteFile(Dll, Library(12)));
    TQelIconListBox List;
    // At 90x90 only a few of the 12 cells are visible, which makes it possible to tell lazy
    // extraction apart from eager extraction.
    List.resize(90, 90);
    List.SetFileName(Dll);
    ASSERT_EQ(List.count(), 12);
    for (int I = 0; I < 12; ++I)
        EXPECT_FALSE(List.HasIcon(I)) << I;

    // Drawing extracts the items on screen, and draws each icon centred in its cell.
    List.show();
    // Grabbing the viewport forces a paint, and only the items painted get extracted.
    const QImage Shot = List.viewport()->grab().toImage();
    EXPECT_TRUE(List.HasIcon(0));
    EXPECT_FALSE(List.HasIcon(11)); // far outside the visible columns
    const QRect Cell = List.visualItemRect(List.item(1));
    EXPECT_EQ(Shot.pixel(Cell.center()), Colours[1]);
    EXPECT_NE(Shot.pixel(Cell.topLeft()), Colours[1]); // the margin around the icon
    // Asking for Icon(11) directly extracts it on demand. The colour is Colours[3] because 11 % 4
    // = 3.
    EXPECT_EQ(List.Icon(11).pixmap(32, 32).toImage().pixel(1, 1), Colours[3]);
    EXPECT_TRUE(List.HasIcon(11));

    // Switching caching off reloads with every image at once.
    List.SetEnableCaching(false);
    // Turning caching off reloads the file and extracts all 12 icons at once. The selection also
    // goes back to row 0.
    for (int I = 0; I < 12; ++I)
        EXPECT_TRUE(List.HasIcon(I)) << I;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr); // the hourglass is gone again
    EXPECT_EQ(List.currentRow(), 0);
    TQelIconListBox Eager;
    // Caching is switched off before the name is set, so the very first load is already eager.
    Eager.SetEnableCaching(false);
    Eager.SetFileName(Dll);
    EXPECT_TRUE(Eager.HasIcon(11));
    // Valid indices run from 0 to 11, so index 12 gives a null icon rather than an error.
    EXPECT_TRUE(Eager.Icon(12).isNull());
}

TEST_F(IconPicker, ItemsRunInColumnsSizedByTheMargin)
{
    ASSERT_TRUE(WriteFile(Dll, Library(10)));
    TQelIconListBox List;
    // By default, item height, column width and the font's pixel size all equal the system icon
    // size plus the margin of 5.
    EXPECT_EQ(List.Margin(), 5);
    const int Icon = List.SystemIconSize();
    EXPECT_EQ(List.ItemHeight(), Icon + 5);
    EXPECT_EQ(List.ColumnWidth(), Icon + 5);
    EXPECT_EQ(List.font().family(), "Arial");
    EXPECT_EQ(List.font().pixelSize(), Icon + 5);

    List.SetMargin(11);
    EXPECT_EQ(List.ItemHeight(), Icon + 11);
    EXPECT_EQ(List.ColumnWidth(), Icon + 11);
    // The height fits three rows of Icon + 11 plus the frame and 4 spare pixels, so ten items
    // cannot fit in one column.
    List.resize(400, 3 * (Icon + 11) + 2 * List.frameWidth() + 4);
    List.SetFileName(Dll);
    List.show();
    QApplication::processEvents();
    // Down the first column as far as it reaches, then on to the next.
    const QRect First = List.visualItemRect(List.item(0));
    int Rows = 1;
    // Walks down the items until one has the same top as item 0. That item starts the second
    // column, so Rows ends up as the number of items per column.
    while (Rows < List.count() && List.visualItemRect(List.item(Rows)).top() != First.top())
        ++Rows;
    // At least two rows and fewer than all items, which proves the layout really wraps into a
    // second column.
    ASSERT_GE(Rows, 2);
    ASSERT_LT(Rows, List.count());
    EXPECT_EQ(First.size(), QSize(Icon + 11, Icon + 11));
    for (int Row = 1; Row < Rows; ++Row) {
        const QRect Cell = List.visualItemRect(List.item(Row));
        EXPECT_EQ(Cell.left(), First.left());
        // Row R sits R row pitches below the first. For example, with a 32-pixel icon, row 2 is 2
        // * 43 = 86 pixels lower.
        EXPECT_EQ(Cell.top(), First.top() + Row * (Icon + 11));
    }
    const QRect NextColumn = List.visualItemRect(List.item(Rows));
    EXPECT_EQ(NextColumn.top(), First.top());
    EXPECT_EQ(NextColumn.left(), First.left() + Icon + 11);
}

// ---------------------------------------------------------------------------------------
// Dialog

TEST_F(IconPicker, ShownDialogTakesTheLocationAndTheLanguageTexts)
{
    struct TCase {
        TLangType Lang;
        const char* Caption;
        const char* Label1;
        const char* Label2;
        const char* Cancel;
    };
    const TCase Cases[] = {
        {ltEnglish, "Change Icon", "Look for icons in this file :", "Select an icon from the list below :", "Cancel"},
        {ltFrench, "Changement d'Icône",
         "Chercher les icônes dans ce fichier :", "Selectionner une icône dans la liste ci-dessous :", "Annuler"},
    };
    for (const TCase& C : Cases) {
        TQelFileIconDlg Dialog(Prompts);
        Dialog.SetLangType(C.Lang);
        // The location is set on FileIcon before show. Showing copies it into the edit box and the
        // list and selects the stored index.
        Dialog.FileIcon()->SetIconFileName(Dll);
        Dialog.FileIcon()->SetIconIndex(2);
        Dialog.show();
        EXPECT_EQ(Dialog.windowTitle(), QString::fromUtf8(C.Caption));
        EXPECT_EQ(Dialog.Label1->text(), QString::fromUtf8(C.Label1));
        EXPECT_EQ(Dialog.Label2->text(), QString::fromUtf8(C.Label2));
        EXPECT_EQ(Dialog.CancelButton->text(), QString::fromUtf8(C.Cancel));
        EXPECT_EQ(Dialog.OkButton->text(), "OK");
        EXPECT_EQ(Dialog.FileNameEdit->text(), Dll);
        EXPECT_EQ(Dialog.IconList->FileName(), Dll);
        EXPECT_EQ(Dialog.IconList->currentRow(), 2);
    }

    // An index the file does not have leaves the first icon selected.
    TQelFileIconDlg Dialog(Prompts);
    Dialog.FileIcon()->SetIconFileName(Dll);
    // The library has only icons 0..2, so index 7 falls back to row 0.
    Dialog.FileIcon()->SetIconIndex(7);
    Dialog.show();
    EXPECT_EQ(Dialog.IconList->currentRow(), 0);
    // Editing the name reloads the list.
    Dialog.FileNameEdit->setText(Ico);
    EXPECT_EQ(Dialog.IconList->FileName(), Ico);
    EXPECT_EQ(Dialog.IconList->count(), 1);
}

TEST_F(IconPicker, OkWarnsAboutMissingFilesAndFilesWithoutIcons)
{
    const QString Missing = Dir.filePath("gone.ico");
    struct TCase {
        TLangType Lang;
        QString FileName;
        QString Warning; // empty: accepted
    };
    // A folder counts as a missing file, and an empty name still produces the warning, with empty
    // quotes. Only the library is accepted.
    const TCase Cases[] = {
        {ltEnglish, Missing, "Unable to find the file \"" + Missing + "\"."},
        {ltFrench, Missing, "Impossible de trouver le fichier \"" + Missing + "\"."},
        {ltEnglish, Text, "The file \"" + Text + "\" doesn't contain any icon."},
        {ltFrench, Text, QString::fromUtf8("Le fichier \"") + Text + QString::fromUtf8("\" ne contient pas d'icône.")},
        {ltEnglish, Dir.path(), "Unable to find the file \"" + Dir.path() + "\"."},
        {ltEnglish, QString(), "Unable to find the file \"\"."},
        {ltEnglish, Dll, QString()},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.FileName.toStdString());
        Warnings.clear();
        TQelFileIconDlg Dialog(Prompts);
        Dialog.SetLangType(C.Lang);
        Dialog.show();
        Dialog.FileNameEdit->setText(C.FileName);
        // After a warning, the dialog stays open and FileIcon keeps its empty file name, so a
        // rejected OK stores nothing.
        QTest::mouseClick(Dialog.OkButton, Qt::LeftButton);
        if (C.Warning.isEmpty()) {
            EXPECT_TRUE(Warnings.isEmpty());
            EXPECT_EQ(Dialog.result(), QDialog::Accepted);
            EXPECT_FALSE(Dialog.isVisible());
        } else {
            EXPECT_EQ(Warnings, QStringList{C.Warning});
            EXPECT_TRUE(Dialog.isVisible());
            EXPECT_EQ(Dialog.FileIcon()->IconFileName(), QString());
        }
    }

    // The selection becomes the dialog's choice; a double click acts as OK.
    TQelFileIconDlg Dialog(Prompts);
    // Sized so that item 1 is laid out on screen and can be clicked.
    Dialog.resize(400, 300);
    Dialog.FileIcon()->SetIconFileName(Dll);
    Dialog.show();
    QApplication::processEvents();
    const QRect Cell = Dialog.IconList->visualItemRect(Dialog.IconList->item(1));
    // The events of a double click as the window system delivers them.
    QWidget* Viewport = Dialog.IconList->viewport();
    // The first click selects item 1. The double-click event then acts as OK and stores the
    // library together with index 1.
    QTest::mouseClick(Viewport, Qt::LeftButton, {}, Cell.center());
    QTest::mousePress(Viewport, Qt::LeftButton, {}, Cell.center());
    QMouseEvent Double(QEvent::MouseButtonDblClick, Cell.center(), Viewport->mapToGlobal(Cell.center()), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport, &Double);
    EXPECT_EQ(Dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Dialog.FileIcon()->IconFileName(), Dll);
    EXPECT_EQ(Dialog.FileIcon()->IconIndex(), 1);
    EXPECT_TRUE(Warnings.isEmpty());
}

TEST_F(IconPicker, BrowseStartsAtTheTypedFileAndTakesTheChoice)
{
    TQelFileIconDlg Dialog(Prompts);
    Dialog.show();

    // Nothing typed: the root, no name. Cancelled: nothing changes.
    QTest::mouseClick(Dialog.BrowseButton, Qt::LeftButton);
    EXPECT_EQ(Asked, (QStringList{"/", ""}));
    // The filters come in a fixed order: icons, programs, libraries, then all files.
    EXPECT_EQ(AskedFilters, (QStringList{"Icon files (*.ico)", "Program files (*.exe)", "Library files (*.dll *.icl)",
                                         "All files (*)"}));
    EXPECT_EQ(Dialog.FileNameEdit->text(), QString());

    // A typed name: its folder, the name preselected; the choice is loaded, first icon selected.
    Dialog.FileNameEdit->setText(Dll);
    // Row 2 is selected before browsing so the test can show that loading the chosen file resets
    // the selection to 0.
    Dialog.IconList->setCurrentRow(2);
    Asked.clear();
    Chosen = Ico;
    QTest::mouseClick(Dialog.BrowseButton, Qt::LeftButton);
    // The chooser is given the folder of the typed path and the bare file name.
    EXPECT_EQ(Asked, (QStringList{Dir.path(), "three.dll"}));
    EXPECT_EQ(Dialog.FileNameEdit->text(), Ico);
    EXPECT_EQ(Dialog.IconList->FileName(), Ico);
    EXPECT_EQ(Dialog.IconList->currentRow(), 0);

    Dialog.SetLangType(ltFrench);
    QTest::mouseClick(Dialog.BrowseButton, Qt::LeftButton);
    EXPECT_EQ(AskedFilters, (QStringList{QString::fromUtf8("Fichiers icône (*.ico)"), "Fichiers programme (*.exe)",
                                         "Fichiers librairie (*.dll *.icl)", "Tous fichiers (*)"}));
    // FilterText uses a different format from the list passed to the chooser: description|pattern
    // pairs joined by bars, with semicolons between patterns and *.* for all files.
    EXPECT_EQ(TQelFileIconDlg::FilterText(),
              QString::fromUtf8("Fichiers icône (*.ico)|*.ico|Fichiers programme (*.exe)|*.exe|Fichiers librairie "
                                "(*.dll;*.icl)|*.dll;*.icl|Tous fichiers (*.*)|*.*"));
}

// ---------------------------------------------------------------------------------------
// ShowDialogBox

TEST_F(IconPicker, ShowDialogBoxConfirmedTakesTheChoiceCancelledChangesNothing)
{
    TQelFileIcon FileIcon;
    FileIcon.SetIconFileName(Ico);
    FileIcon.SetIconIndex(0);
    // The cast relies on ShowDialogBox handing its TQelFileIconDlg to RunModal.
    Prompts.Run = [&](QDialog& Shown) {
        auto& Dialog = static_cast<TQelFileIconDlg&>(Shown);
        Dialog.show();
        EXPECT_EQ(Dialog.LangType(), ltFrench);
        EXPECT_EQ(Dialog.windowTitle(), QString::fromUtf8("Changement d'Icône"));
        EXPECT_TRUE(Dialog.BrowseButton->isEnabled());
        Dialog.FileNameEdit->setText(Dll);
        Dialog.IconList->setCurrentRow(2);
        Dialog.OkButtonClick();
        return Dialog.result();
    };
    // ShowDialogBox returns 1 when confirmed and 2 when cancelled, even though Run returns the
    // dialog's own result.
    EXPECT_EQ(FileIcon.ShowDialogBox(Prompts, ltFrench), 1);
    EXPECT_EQ(FileIcon.IconFileName(), Dll);
    EXPECT_EQ(FileIcon.IconIndex(), 2);
    // The stored image is reloaded from the new location, icon 2 in Colours[2].
    EXPECT_EQ(FileIcon.Icon().pixmap(32, 32).toImage().pixel(4, 4), Colours[2]);

    Prompts.Run = [&](QDialog& Shown) {
        auto& Dialog = static_cast<TQelFileIconDlg&>(Shown);
        Dialog.show();
        // The second run opens on the location confirmed in the first one. Cancelling then
        // discards the edited name.
        EXPECT_EQ(Dialog.FileNameEdit->text(), Dll);
        EXPECT_EQ(Dialog.IconList->currentRow(), 2);
        Dialog.FileNameEdit->setText(Ico);
        QTest::mouseClick(Dialog.CancelButton, Qt::LeftButton);
        return Dialog.result();
    };
    EXPECT_EQ(FileIcon.ShowDialogBox(Prompts), 2);
    EXPECT_EQ(FileIcon.IconFileName(), Dll);
    EXPECT_EQ(FileIcon.IconIndex(), 2);

    // A web address cannot be browsed.
    for (const QString& Name : {QStringLiteral("http://example.org/app.ico"), QStringLiteral("see HTTP://x/y.exe")}) {
        FileIcon.SetIconFileName(Name);
        bool Browsable = true;
        Prompts.Run = [&](QDialog& Shown) {
            auto& Dialog = static_cast<TQelFileIconDlg&>(Shown);
            Browsable = Dialog.BrowseButton->isEnabled();
            // Returns without showing the dialog. ShowDialogBox still reports a cancel with 2.
            return int(QDialog::Rejected);
        };
        EXPECT_EQ(FileIcon.ShowDialogBox(Prompts), 2);
        EXPECT_FALSE(Browsable) << Name.toStdString();
    }
}

TEST_F(IconPicker, AssigningCopiesTheLocationNotTheImage)
{
    TQelFileIcon Source;
    Source.SetIconFileName(Dll);
    Source.SetIconIndex(1);
    Source.SetIcon(QelExtractIcon(Dll, 1));
    TQelFileIcon Target;
    Target.Assign(Source);
    EXPECT_EQ(Target.IconFileName(), Dll);
    EXPECT_EQ(Target.IconIndex(), 1);
    // Assign copies the file name and index but leaves the image empty.
    EXPECT_TRUE(Target.Icon().isNull());

    // A shortcut's icon location opens the same way.
    TQelShellLink Link;
    Link.SetFileIcon(&Source);
    // The dialog opened through the link preselects row 1, taken from Source's index. OK then
    // loads Colours[1].
    Prompts.Run = [](QDialog& Shown) {
        auto& Dialog = static_cast<TQelFileIconDlg&>(Shown);
        Dialog.show();
        EXPECT_EQ(Dialog.IconList->currentRow(), 1);
        Dialog.OkButtonClick();
        return Dialog.result();
    };
    EXPECT_EQ(Link.FileIcon()->ShowDialogBox(Prompts), 1);
    EXPECT_EQ(Link.FileIcon()->Icon().pixmap(32, 32).toImage().pixel(0, 0), Colours[1]);
}
