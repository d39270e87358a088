#pragma once
// The maintenance dialogs of the template hierarchy, the phrase bank and the
// report item captions, each a configuration of the list-and-edit dialog.
#include "listeditdialog.h"

class ComboBox;

// Examination parts (MR_bodypart), "检查部位设置".
class FrmMBpart : public ListEditDialog {
    Q_OBJECT
public:
    explicit FrmMBpart(const WindowSkin &skin, QWidget *parent = nullptr);
};

// Part classes (MR_assortpart), "检查部位分类设置": the part list Text2,
// whose entries keep the parts' ids (PartIds).
class FrmMBassort : public ListEditDialog {
    Q_OBJECT
public:
    explicit FrmMBassort(const WindowSkin &skin, QWidget *parent = nullptr);
    ComboBox *Text2() const { return ListBox(1); }
    const QVector<qlonglong> &PartIds() const { return ListIds(1); }
};

// Phrase bank (MR_zymc), "词库维护".
class Frmck : public ListEditDialog {
    Q_OBJECT
public:
    explicit Frmck(const WindowSkin &skin, QWidget *parent = nullptr);
};

// Report item captions (MR_bgxm), "报告项目名称设置": Update, Save and Quit only.
class Frmbgxm : public ListEditDialog {
    Q_OBJECT
public:
    explicit Frmbgxm(const WindowSkin &skin, QWidget *parent = nullptr);
};

// Installs the main window's openers of these dialogs and of the template
// manager (also its window opener "FrmMBmanager" for the report editor).
void InstallTemplateCommands();
