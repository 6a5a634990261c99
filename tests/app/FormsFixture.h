// The three forms over a temporary folder and a settings store of their own, with every modal
// dialog answered by a script instead of a user.
#pragma once

#include "QtPrinters.h"
#include "TestFiles.h"

#include "MainWindow.h"
#include "QelAppUpdateServices.h"
#include "QelWidgetPrompts.h"
#include "OptionsDialog.h"
#include "SelectFileDialog.h"

#include "QelRegistryEnhanced.h"
#include "RegistryStore.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>

// The program's own prompts, with every modal dialog handed to the test instead of a user, and
// the window manager's frames given by Frames when it is set.
class TScriptedPrompts : public TQelWidgetPrompts {
public:
    explicit TScriptedPrompts(std::function<int(QDialog&)> Answer)
        : fAnswer(std::move(Answer))
    {
    }
    int RunModal(QDialog& Dialog) override { return fAnswer(Dialog); }
    QMargins FrameMargins(const QWidget* Form) override
    {
        return Frames ? Frames(Form) : TQelWidgetPrompts::FrameMargins(Form);
    }

    std::function<QMargins(const QWidget* Form)> Frames;

private:
    std::function<int(QDialog&)> fAnswer;
};

class FormsTest : public ::testing::Test {
protected:
    using TStep = std::function<int(QDialog&)>;

    FormsTest() { ClearStore(); }

    ~FormsTest() override
    {
        Stop();
        QGuiApplication::clipboard()->clear();
    }

    void ClearStore()
    {
        TQelRegistryEnhanced parent(stores);
        parent.SetKey(QStringLiteral("Software\\Norvane"));
        parent.DeleteKey(QStringLiteral("Tessaly"));
    }

    TQelRegistryEnhanced& Store()
    {
        store.SetKey(QStringLiteral("Software\\Norvane\\Tessaly"));
        return store;
    }

    // Creates the three forms in the program's order, as main() does.
    void Start(const QStringList& Arguments = {})
    {
        form1 = std::make_unique<TForm1>(stores, prompts, updateLauncher);
        form2 = std::make_unique<TForm2>(*form1);
        form3 = std::make_unique<TForm3>(*form1, Arguments);
    }

    // Destroys them in reverse order, as the program does at exit.
    void Stop()
    {
        form3.reset();
        form2.reset();
        form1.reset();
    }

    int Answer(QDialog& dialog)
    {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            Messages << box->windowTitle() + QStringLiteral(": ") + box->text();
            if (OnMessageBox) OnMessageBox(*box);
            return box->standardButtons() & QMessageBox::Yes ? (AnswerYes ? QMessageBox::Yes : QMessageBox::No)
                                                             : QMessageBox::Ok;
        }
        if (steps.empty()) {
            ADD_FAILURE() << "unexpected dialog " << dialog.windowTitle().toStdString();
            return QDialog::Rejected;
        }
        const TStep step = steps.front();
        steps.pop_front();
        return step(dialog);
    }

    void Then(TStep step) { steps.push_back(std::move(step)); }

    QString Path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }

    QString Write(const QString& name, const QByteArray& content) { return WriteTestFile(Path(name), content); }
    static QByteArray Read(const QString& path) { return ReadTestFile(path); }

    static QString Hex(const QByteArray& content, QCryptographicHash::Algorithm algorithm)
    {
        return QString::fromLatin1(QCryptographicHash::hash(content, algorithm).toHex().toUpper());
    }

    // The rows as "caption computed filed verdict" lines.
    QStringList Rows() const
    {
        QStringList rows;
        const TResultModel& model = form1->Results();
        for (int i = 0; i < model.Count(); ++i) {
            const TResultRow& row = model.Row(i);
            rows << QStringList{row.Caption, row.Computed, row.Filed, VerdictText(row.Verdict)}.join(QLatin1Char(' '));
        }
        return rows;
    }

    QStringList Captions() const
    {
        QStringList captions;
        for (const TResultRow& row : form1->Results().Rows())
            captions << row.Caption;
        return captions;
    }

    int RowOf(const QString& caption) const { return form1->Results().FindListItem(caption, 0); }

    // Each case on its own settings folder, shared by the forms and the case, as main() shares the user's.
    QTemporaryDir settingsDir;
    TRegistryStores stores{settingsDir.path()};
    TQelRegistryEnhanced store{stores};
    QTemporaryDir dir;
    TScriptedPrompts prompts{[this](QDialog& dialog) { return Answer(dialog); }};
    TQelDesktopUpdateLauncher updateLauncher;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm3> form3;
    std::deque<TStep> steps;
    QStringList Messages;
    // Looks at each message box before it is answered.
    std::function<void(QMessageBox&)> OnMessageBox;
    bool AnswerYes = true;
};
