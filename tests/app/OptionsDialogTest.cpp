// The options dialog: loading with the first-run rule, OK and Cancel through the main window's
// button, the recompute and re-case rules, hints, and the proxy controls.
#include "FormsFixture.h"

#include "QelAppUpdate.h"
#include "QelListView.h"

#include <QAction>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QStyleOptionButton>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <cmath>

namespace {

const QByteArray kData = "abc";

void Check(TForm2& options, const QString& name, bool checked)
{
    const QList<QListWidgetItem*> items = options.HashTypesCheckListBox->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << name.toStdString();
    items.first()->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

QStringList CheckedTypes(const TForm2& options)
{
    QStringList names;
    for (int i = 0; i < options.HashTypesCheckListBox->count(); ++i)
        if (options.HashTypesCheckListBox->item(i)->checkState() == Qt::Checked)
            names << options.HashTypesCheckListBox->item(i)->text();
    return names;
}

TEST_F(FormsTest, FirstRunLoadsDefaultsAndTheOlderPerTypeValues)
{
    Store().SetValue(QStringLiteral("Options\\MD5"), false);
    Start();
    TForm2& options = *form2;
    EXPECT_EQ(options.windowTitle(), "Advanced Options");
    EXPECT_EQ(options.PageControl1->tabText(0), "Preferences");
    EXPECT_EQ(options.PageControl1->tabText(1), "Hash");
    EXPECT_EQ(options.PageControl1->tabText(2), "Update");
    EXPECT_EQ(options.HashTypesCheckListBox->count(), 12);
    EXPECT_EQ(options.HashTypesCheckListBox->item(0)->text(), "CRC16");
    EXPECT_EQ(options.HashTypesCheckListBox->item(11)->text(), "Tiger");
    EXPECT_EQ(CheckedTypes(options), (QStringList{"CRC32", "SHA1"}));
    EXPECT_FALSE(Store().ValueExists(QStringLiteral("Options\\MD5")));
    EXPECT_EQ(options.HashCaseItemIndex(), 1);
    EXPECT_EQ(options.FileSizeWarningThresoldUpDown->value(), 10);
    EXPECT_TRUE(options.IncludeFileNameInHashFileCheckBox->isChecked());
    EXPECT_TRUE(options.IgnoreBinaryModeInHashFileCheckBox->isChecked());
    EXPECT_FALSE(options.RememberLastOpenedFileCheckBox->isChecked());
    EXPECT_FALSE(options.UseProxyServerCheckBox->isChecked());
    EXPECT_FALSE(options.ProxyAddressEdit->isEnabled());
    EXPECT_EQ(options.ProxyPortEdit->text(), "80");
    EXPECT_FALSE(Store().KeyExists(QStringLiteral("HashTypes")));
}

TEST_F(FormsTest, CancelRestoresTheStoredOptionsAndOkSavesThemAndRecomputes)
{
    const QString data = Write(QStringLiteral("data.bin"), kData);
    Start();
    form1->FileButtonedEdit->setText(data);
    form1->ComputeButtonClick();
    ASSERT_EQ(Captions(), (QStringList{"CRC32", "MD5", "SHA1"}));
    TForm2& options = *form2;

    // Cancel after unchecking every type: the stored selection comes back, nothing recomputes.
    options.PageControl1->setCurrentIndex(2);
    Then([&](QDialog& dialog) {
        EXPECT_EQ(&dialog, &options);
        EXPECT_EQ(options.PageControl1->currentIndex(), 0);
        options.HashTypesUncheckAllClick();
        options.FileSizeWarningThresoldUpDown->setValue(99);
        QTest::mouseClick(options.CancelButton, Qt::LeftButton);
        return options.result();
    });
    QTest::mouseClick(form1->AdvancedOptionsSpeedButton, Qt::LeftButton);
    EXPECT_EQ(CheckedTypes(options), (QStringList{"CRC32", "MD5", "SHA1"}));
    EXPECT_EQ(options.FileSizeWarningThresoldUpDown->value(), 10);
    EXPECT_EQ(form1->Results().Count(), 3);

    // OK with Tiger added and lower case: saved, recomputed at once, and in the new case.
    Then([&](QDialog&) {
        Check(options, "Tiger", true);
        Check(options, "CRC32", false);
        options.SetHashCaseItemIndex(0);
        QTest::mouseClick(options.OKButton, Qt::LeftButton);
        return options.result();
    });
    form1->AdvancedOptionsSpeedButtonClick();
    EXPECT_EQ(Captions(), (QStringList{"MD5", "SHA1", "Tiger"}));
    EXPECT_EQ(form1->Results().Row(0).Computed, "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_TRUE(Store().KeyExists(QStringLiteral("HashTypes")));
    EXPECT_EQ(Store().GetValueDefault(QStringLiteral("HashTypes\\Tiger"), 0).toInt(), 1);
    EXPECT_EQ(Store().GetValueDefault(QStringLiteral("HashTypes\\CRC32"), 1).toInt(), 0);
    EXPECT_EQ(Store().GetValueDefault(QStringLiteral("Options\\HashCase"), 1).toInt(), 0);

    // Only the case changed: no recompute (the file is gone, which a recompute would report),
    // but both hash columns of every row follow the case, and the user's sort stays.
    Write(QStringLiteral("data.bin.md5"), "900150983cd24fb0d6963f7d28e17f72");
    form1->ComputeButtonClick();
    // Two clicks on the "Mismatch" header: sorted by it, descending.
    QHeaderView* header = form1->QelListView1->header();
    const QPoint mismatchHeader(header->sectionViewportPosition(3) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, mismatchHeader);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, mismatchHeader);
    ASSERT_EQ(form1->QelListView1->LastSortIndex(), 3);
    ASSERT_FALSE(form1->QelListView1->LastSortAscending());
    ASSERT_EQ(VerdictText(form1->Results().Row(0).Verdict), "No");
    const QStringList order = Captions();
    QFile::remove(data);
    Then([&](QDialog&) {
        options.SetHashCaseItemIndex(1);
        return int(QDialog::Accepted);
    });
    form1->AdvancedOptionsSpeedButtonClick();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(Captions(), order);
    const TResultRow& md5 = form1->Results().Row(RowOf("MD5"));
    EXPECT_EQ(md5.Computed, "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(md5.Filed, "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(VerdictText(md5.Verdict), "No");
}

TEST_F(FormsTest, OkWithEveryTypeUncheckedRecomputesToAnEmptyList)
{
    const QString data = Write(QStringLiteral("data.bin"), kData);
    Start();
    form1->FileButtonedEdit->setText(data);
    form1->ComputeButtonClick();
    Then([&](QDialog&) {
        form2->HashTypesPopupMenuPopup();
        EXPECT_TRUE(form2->HashTypesCheckAll->isEnabled());
        EXPECT_TRUE(form2->HashTypesUncheckAll->isEnabled());
        form2->HashTypesUncheckAll->trigger();
        form2->HashTypesPopupMenuPopup();
        EXPECT_TRUE(form2->HashTypesCheckAll->isEnabled());
        EXPECT_FALSE(form2->HashTypesUncheckAll->isEnabled());
        return int(QDialog::Accepted);
    });
    form1->AdvancedOptionsSpeedButtonClick();
    EXPECT_EQ(form1->Results().Count(), 0);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(FormsTest, DefaultButtonsHintsAndProxyHandOver)
{
    Start();
    TForm2& options = *form2;
    options.HashDefaultButton->click();
    EXPECT_EQ(CheckedTypes(options).size(), 12);
    EXPECT_EQ(options.HashCaseItemIndex(), 0);

    // The hint is the definition's text before its first "|"; none without a selection.
    options.HashTypesCheckListBox->setCurrentRow(4);
    options.HashTypesCheckListBoxClick();
    EXPECT_TRUE(options.HashTypesCheckListBox->toolTip().startsWith("MD5: 128-bit message digest"))
        << options.HashTypesCheckListBox->toolTip().toStdString();
    options.HashTypesCheckListBox->clearSelection();
    options.HashTypesCheckListBoxClick();
    EXPECT_TRUE(options.HashTypesCheckListBox->toolTip().isEmpty());

    // The proxy reaches the update checker only while "Use proxy server" is on.
    options.UseProxyServerCheckBox->setChecked(true);
    EXPECT_TRUE(options.ProxyAddressEdit->isEnabled());
    EXPECT_TRUE(options.ProxyPortEdit->isEnabled());
    options.ProxyAddressEdit->setText("proxy.example");
    options.ProxyPortEdit->setText("3128");
    options.ActivateOptions();
    EXPECT_EQ(form1->QelAppUpdate1->ProxyAddress(), "proxy.example");
    EXPECT_EQ(form1->QelAppUpdate1->ProxyPort(), "3128");
    options.UseProxyServerCheckBox->setChecked(false);
    options.ActivateOptions();
    EXPECT_EQ(form1->QelAppUpdate1->ProxyAddress(), "");
    EXPECT_EQ(form1->QelAppUpdate1->ProxyPort(), "80");

    options.UseProxyServerCheckBox->setChecked(true);
    options.UpdateDefaultButton->click();
    EXPECT_FALSE(options.UseProxyServerCheckBox->isChecked());
    EXPECT_TRUE(options.ProxyAddressEdit->text().isEmpty());
    EXPECT_FALSE(options.ProxyAddressEdit->isEnabled());
    EXPECT_EQ(options.ProxyPortEdit->text(), "80");

    // "System" takes the desktop's proxy from the environment, and says so.
    EXPECT_EQ(options.UpdateIEButton->text(), "System");
    EXPECT_TRUE(options.UpdateIEButton->toolTip().contains("http_proxy"));
    qputenv("http_proxy", "http://cache.example:8080/");
    options.UpdateIEButton->click();
    qunsetenv("http_proxy");
    EXPECT_TRUE(options.UseProxyServerCheckBox->isChecked());
    EXPECT_EQ(options.ProxyAddressEdit->text(), "cache.example");
    EXPECT_EQ(options.ProxyPortEdit->text(), "8080");
    // Nothing of this is stored before OK.
    EXPECT_FALSE(Store().ValueExists(QStringLiteral("Options\\UseProxyServer")));
}

TEST_F(FormsTest, OptionsSurviveARestart)
{
    Start();
    Then([&](QDialog&) {
        form2->RememberLastOpenedFileCheckBox->setChecked(true);
        form2->FileSizeWarningThresoldUpDown->setValue(250);
        Check(*form2, "SHA512", true);
        form2->IgnoreBinaryModeInHashFileCheckBox->setChecked(false);
        form2->UseProxyServerCheckBox->setChecked(true);
        form2->ProxyAddressEdit->setText("10.0.0.1");
        form2->ProxyPortEdit->setText("8000");
        return int(QDialog::Accepted);
    });
    form1->AdvancedOptionsSpeedButtonClick();
    Stop();
    Start();
    EXPECT_TRUE(form2->RememberLastOpenedFileCheckBox->isChecked());
    EXPECT_EQ(form2->FileSizeWarningThresoldUpDown->value(), 250);
    EXPECT_EQ(CheckedTypes(*form2), (QStringList{"CRC32", "MD5", "SHA1", "SHA512"}));
    EXPECT_FALSE(form2->IgnoreBinaryModeInHashFile());
    EXPECT_TRUE(form2->UseProxyServerCheckBox->isChecked());
    EXPECT_TRUE(form2->ProxyAddressEdit->isEnabled());
    EXPECT_EQ(form1->QelAppUpdate1->ProxyAddress(), "10.0.0.1");
    EXPECT_EQ(form1->QelAppUpdate1->ProxyPort(), "8000");
}

} // namespace

namespace {

TEST_F(FormsTest, DamagedHashTypeListStillOffersEveryTypeAndComputesWithoutComplaint)
{
    Store().SetValue(QStringLiteral("HashTypes\\MD5"), 1);
    Store().SetValue(QStringLiteral("HashTypes\\Bogus"), 1);
    const QString data = Write(QStringLiteral("data.bin"), "abc");
    Start({data});
    EXPECT_EQ(form2->HashTypesCheckListBox->count(), 12);
    EXPECT_EQ(CheckedTypes(*form2), QStringList{"MD5"});
    EXPECT_EQ(Captions(), QStringList{"MD5"});
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(FormsTest, MoreHashTypesHaveTheirOwnGroupStoredBesideTheTwelve)
{
    const QString data = Write(QStringLiteral("data.bin"), kData);
    Start();
    TForm2& options = *form2;
    EXPECT_EQ(options.MoreHashTypesGroupBox->title(), "More hash types");
    QStringList names;
    for (const QCheckBox* box : options.MoreHashTypeCheckBoxes) {
        names << box->text();
        EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
    }
    EXPECT_EQ(names, (QStringList{"SHA224", "SHA3-224", "SHA3-256", "SHA3-384", "SHA3-512", "BLAKE2b", "BLAKE2s",
                                  "BLAKE3", "XXH128"}));
    EXPECT_EQ(options.HashTypesCheckListBox->count(), 12);
    EXPECT_TRUE(options.MoreHashTypeCheckBoxes[7]->toolTip().startsWith("BLAKE3: 256-bit"))
        << options.MoreHashTypeCheckBoxes[7]->toolTip().toStdString();

    // Checked, saved beside the twelve and computed with them.
    form1->FileButtonedEdit->setText(data);
    form1->ComputeButtonClick();
    Then([&](QDialog&) {
        options.MoreHashTypeCheckBoxes[7]->setChecked(true); // BLAKE3
        options.MoreHashTypeCheckBoxes[8]->setChecked(true); // XXH128
        return int(QDialog::Accepted);
    });
    form1->AdvancedOptionsSpeedButtonClick();
    EXPECT_EQ(Captions(), (QStringList{"BLAKE3", "CRC32", "MD5", "SHA1", "XXH128"}));
    EXPECT_EQ(form1->Results().Row(RowOf("XXH128")).Computed, "06B05AB6733A618578AF5F94892F3950");
    EXPECT_EQ(Store().GetValueDefault(QStringLiteral("MoreHashTypes"), QString()).toString(), "BLAKE3,XXH128");
    QStringList stored;
    Store().GetValueNames(QStringLiteral("HashTypes"), stored);
    EXPECT_EQ(stored.size(), 12);
    EXPECT_FALSE(stored.contains("BLAKE3"));

    Stop();
    Start();
    EXPECT_EQ(form2->HashTypeChecked("BLAKE3"), true);
    EXPECT_EQ(form2->HashTypeChecked("XXH128"), true);
    EXPECT_EQ(form2->HashTypeChecked("SHA224"), false);
    EXPECT_EQ(CheckedTypes(*form2), (QStringList{"CRC32", "MD5", "SHA1"}));
    // The Default button leaves the newer types off, as a first run does.
    form2->HashDefaultButton->click();
    for (const QCheckBox* box : form2->MoreHashTypeCheckBoxes)
        EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
}

} // namespace

namespace {

// Tab into the Hash Case group lands on the chosen case, from either side.
TEST_F(FormsTest, TabIntoTheCaseGroupLandsOnTheCheckedChoice)
{
    Start();
    form2->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form2.get()));
    QAbstractButton* lower = form2->HashCaseButtons->button(0);
    QAbstractButton* upper = form2->HashCaseButtons->button(1);
    upper->setChecked(true);
    for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::BacktabFocusReason}) {
        form2->HashTypesCheckListBox->setFocus();
        lower->setFocus(reason); // where the focus chain would put it
        EXPECT_TRUE(QTest::qWaitFor([upper] { return upper->hasFocus(); }, 2000));
    }
    // A click still goes where it is aimed.
    lower->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(lower->hasFocus());
    form2->hide();
}

// Advanced Options opens on OK, its default button, and the style is told to draw that focus
// (a focus the keyboard did not move is drawn as none); again after the focus went elsewhere.
TEST_F(FormsTest, OptionsOpenOnAFocusedDefaultOK)
{
    Start();
    form2->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form2.get()));
    EXPECT_TRUE(QTest::qWaitFor([this] { return form2->OKButton->hasFocus(); }, 2000));
    EXPECT_TRUE(form2->OKButton->isDefault());
    QStyleOptionButton option;
    option.initFrom(form2->OKButton);
    EXPECT_TRUE(option.state & QStyle::State_HasFocus);
    EXPECT_TRUE(option.state & QStyle::State_KeyboardFocusChange);

    form2->HashTypesCheckListBox->setFocus(Qt::MouseFocusReason);
    form2->hide();
    form2->show();
    // The offscreen platform does not activate a window shown again; OK is where the focus goes.
    EXPECT_EQ(form2->focusWidget(), form2->OKButton);
    EXPECT_TRUE(form2->OKButton->isDefault());
    form2->hide();
}

// The hash-type list keeps its frame lines where it lands half a device pixel into the window,
// as it can at 150 % (app_OptionsHashTypesAt150 runs this at QT_SCALE_FACTOR=1.5).
TEST_F(FormsTest, HashTypeListKeepsItsFrameAtAFractionalScale)
{
    Start();
    QListWidget& list = *form2->HashTypesCheckListBox;
    const qreal scale = list.devicePixelRatioF();
    if (scale == std::floor(scale)) GTEST_SKIP() << "needs a fractional scale (QT_SCALE_FACTOR=1.5)";
    list.resize(160, 200);
    // The first opaque pixel from the left edge along the middle row and from the top edge along
    // the middle column: the frame lines, drawn at a whole (0) and at a fractional (1) offset.
    const auto edges = [&](int offset) {
        QPixmap picture((QSizeF(list.size() + QSize(2, 2)) * scale).toSize());
        picture.setDevicePixelRatio(scale);
        picture.fill(Qt::transparent);
        list.render(&picture, QPoint(offset, offset));
        const QImage image = picture.toImage();
        QList<QRgb> found;
        for (const bool across : {true, false}) {
            QRgb first = 0;
            for (int at = 0; at < 8 && !first; ++at) {
                const QRgb pixel = across ? image.pixel(at, image.height() / 2) : image.pixel(image.width() / 2, at);
                if (qAlpha(pixel) == 255) first = pixel;
            }
            found << first;
        }
        return found;
    };
    const QList<QRgb> whole = edges(0);
    const QList<QRgb> half = edges(1);
    ASSERT_EQ(whole.size(), 2);
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "left" : "top");
        ASSERT_NE(whole[side], 0u);
        // A frame line darker than the list's base, and the same wherever the list starts.
        EXPECT_LT(qGray(whole[side]), qGray(list.palette().color(QPalette::Base).rgb()));
        EXPECT_EQ(qGray(half[side]), qGray(whole[side]));
    }
}

} // namespace
