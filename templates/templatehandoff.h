#pragma once
// What the template manager "模板管理" needs of the report editor, and how the
// editor opens it.
//
// The editor implements TemplateLoadTarget (the report editor window itself, so
// the manager finds it as the owner it is shown over). The manager opened as
// the picker ("载入模板") reads and writes the editor's four controls through
// it when its load button runs; it keeps no other hold on the editor.
//
// The editor opens the manager by design name through the window hand-off
// registry (mainwindow/maincommands.h), after its own checks, handing on its
// session (SetSessionArg: the user's right 6, the skin, the form skin):
//   "载入模板": OpenWindowByName("FrmMBmanager", editor, {{"OpenStatus", "load"}, session})
//   "设为模板": OpenWindowByName("FrmMBmanager", editor,
//              {{"OpenStatus", ""}, {"Savebj", "insert"},
//               {"Text1", Text14}, {"Text2", Text15}, {"Text3", Text16}, session})
// InstallTemplateCommands() installs that opener; it applies the opener's
// settings (buttons by right 6, members, boxes) and shows the manager modal.
// Nothing is read back. With "load", an owner that is no TemplateLoadTarget
// gets a picker whose load button writes nothing.
#include <QString>

// The editor's controls that a loaded template writes.
enum class TemplateTargetControl {
    Combopart,   // the report's parts joined by "," (MR_reports.part)
    Text14,      // checkname, the report item at list position 21
    Text15,      // findings (checksymptom), multi-line
    Text16,      // diagnosis (checkconclusion), multi-line
};

class TemplateLoadTarget {
public:
    virtual ~TemplateLoadTarget() = default;
    // The control's current text; Text15 and Text16 in their stored form
    // (CR LF line ends, as MultiLineTextBox::Text()).
    virtual QString TemplateTargetText(TemplateTargetControl control) const = 0;
    // Sets the control's text as code does, so that the editor's own change
    // reaction runs (Combopart records the new text in its Tag; the text boxes'
    // phrase look-up does not start, the caret standing at the start).
    virtual void SetTemplateTargetText(TemplateTargetControl control, const QString &text) = 0;
};
