// The state of controls kept in the settings store: a form's placement, the check marks of a
// check list, a list view's column widths, a font, a menu's and a combo box's items. The values
// go through a TQelRegistryEnhanced (its key, access and messages); this half needs Qt Widgets.
#pragma once

#include "QelColor.h"
#include "QelRegistryEnhanced.h"
#include "QelWidgetPrompts.h"

#include <QFont>
#include <QMargins>
#include <QString>

#include <functional>

class QAction;
class QComboBox;
class QListWidget;
class QTreeView;
class QWidget;

// The name of the dynamic property by which a form tells whether its position is the one it
// was designed with. A form without the property counts as designed; a form that sets it to
// false gets a warning from GetFormInfo, whose restore would fight its own placement.
inline constexpr char QelPositionDesignedProperty[] = "PositionDesigned";

class TQelRegistryControls {
public:
    // Works through Registry, which must outlive it. Prompts shows GetFormInfo's warning and
    // measures window frames; it must outlive every form placed, which keeps asking it for a while.
    TQelRegistryControls(TQelRegistryEnhanced& Registry, IQelWidgetPrompts& Prompts)
        : FRegistry(Registry)
        , FPrompts(Prompts)
    {
    }

    void SetFormInfo(const QString& ValuePath, QWidget* Form);
    void GetFormInfo(const QString& ValuePath, QWidget* Form, bool CenterDefault);
    void ImportFormInfo(const QString& OldSubKey, const QString& NewValuePath, bool DeleteSubKey);
    void SetCheckListBox(const QString& SubKey, QListWidget* CheckListBox);
    QListWidget* GetCheckListBox(const QString& SubKey, QListWidget* CheckListBox, bool CheckAllFirstTime);
    void SetListViewInfo(const QString& ValuePath, QTreeView* ListView);
    void GetListViewInfo(const QString& ValuePath, QTreeView* ListView);
    void ImportListViewInfo(const QString& OldSubKey, const QString& NewValuePath, bool DeleteSubKey);
    void SetFont(const QString& ValuePath, const QFont& Font, TQelColor Color);
    QFont GetFont(const QString& ValuePath, QFont& Font, TQelColor& Color);
    // A menu is any widget whose actions are its top-level items (QMenu, QMenuBar).
    void SetMenu(const QString& SubKey, QWidget* Menu);
    QWidget* GetMenu(const QString& SubKey, QWidget* Menu, const std::function<void(QAction*)>& OnClick);
    void SetComboBox(const QString& SubKey, QComboBox* ComboBox, bool ShowText);
    QComboBox* GetComboBox(const QString& SubKey, QComboBox* ComboBox, bool ShowText);

    TQelRegistryEnhanced& Registry() const { return FRegistry; }

private:
    TQelRegistryEnhanced& FRegistry;
    IQelWidgetPrompts& FPrompts;
};
